// The obstacle's recipe and its strength table, the grab's force track and the impact sound.
#include "../creature/ObstacleWorld.h"

#include "gameplay/objects/components/GrabForceTrack.h"
#include "gameplay/objects/components/ImpactSound.h"
#include "gameplay/objects/props/ObstacleConfig.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/bodies/WaterBody.h"

#include <gtest/gtest.h>

namespace {

using namespace CreatureTesting;
using Objects::Obstacle;
using Objects::ObstacleConfig;
using Objects::Components::GrabForceTrack;
using Objects::Components::ImpactSound;
using Zividuz::Sounds::AISoundType;

TEST(ObstacleComponents, TheRecipeDefaultsToTheVentAndItsCloneStandsAlone)
{
    // A default-built recipe is compared field by field because obstacles made from a plain
    // ObstacleConfig inherit these values wherever a test or a map leaves them alone. Changing a
    // default therefore changes those obstacles too.
    const ObstacleConfig c;
    EXPECT_FALSE(c.allowGlobalOffset);
    EXPECT_TRUE(c.marginIsInward);
    EXPECT_TRUE(c.startWithEnabledPhysics);
    EXPECT_FALSE(c.drawSingleSprite);
    EXPECT_EQ(c.maxHealth, 30);
    EXPECT_EQ(c.destructionParticle, Objects::ObstacleDestructionParticle::RUBBLE);
    EXPECT_EQ(c.marginSizeX, 9);
    EXPECT_EQ(c.marginSizeY, -1);
    EXPECT_EQ(c.spacing, 0);
    EXPECT_EQ(c.spriteNormal, "Objects/obstacle1");
    EXPECT_EQ(c.spriteDamaged, "Objects/obstacle1_damaged");
    EXPECT_EQ(c.spriteDemolished, "Objects/obstacle1_destroyed");
    EXPECT_EQ(c.poundWeakSound, "sounds/demolition/obstacles/vent_pound_weak");
    EXPECT_EQ(c.poundStrongSound, "sounds/demolition/obstacles/vent_pound_strong");
    EXPECT_EQ(c.demolitionWeakSound, "sounds/demolition/obstacles/vent_tearoff_weak");
    EXPECT_EQ(c.demolitionStrongSound, "sounds/demolition/obstacles/vent_tearoff_strong");
    EXPECT_TRUE(c.damagedDestructionSound.empty());
    EXPECT_EQ(c.spriteVariant, 0);
    EXPECT_EQ(c.minDeformation, 0.5f);
    EXPECT_EQ(c.maxDeformation, 1.5f);
    EXPECT_EQ(c.buoyancy, 0.1f);
    EXPECT_EQ(c.mass, 1.0f);
    EXPECT_EQ(c.sponge, 1.0f);
    EXPECT_EQ(c.restitution, 0.0f);
    EXPECT_EQ(c.destructionForceMultiplier, 1.0f);
    EXPECT_EQ(c.unitRadius, 8.0f);
    EXPECT_EQ(c.unitRealRadius, 12.0f);
    EXPECT_EQ(c.speedHurtModifier, 1.0f);

    // Clone yields a separate recipe that can be edited without touching its source. The recipes
    // in the strength table are shared pointers, so varying one for a single obstacle has to start
    // from a copy.
    const auto copy = c.Clone();
    copy->spriteNormal = "Objects/obstacle2";
    EXPECT_EQ(c.spriteNormal, "Objects/obstacle1");

    // -1 means as wide as the side strips; 0 means none.
    ObstacleConfig m;
    // marginSizeY still holds its default of -1 here, so MarginY answers with the side margin, 4.
    // An explicit 0 is a real value and is not replaced.
    m.marginSizeX = 4;
    EXPECT_EQ(m.MarginY(), 4);
    m.marginSizeY = 0;
    EXPECT_EQ(m.MarginY(), 0);
}

TEST(ObstacleComponents, TheStrengthTablePicksSharedRecipes)
{
    struct Case {
        int32_t strength;
        int32_t margin;
        float buoyancy, mass;
        const char* sprite;
        const char* material;
    };
    // Strengths 2, 3 and 4 have rows of their own; 0, 1, -3 and 5 all land on the vent's row, so a
    // strength outside the table still yields a usable recipe. The vent's side margin is 2 here,
    // not the 9 of a plain ObstacleConfig.
    for (const Case& c : {Case{0, 2, 1.0f, 1.0f, "Objects/obstacle1", "vent"}, Case{1, 2, 1.0f, 1.0f, "Objects/obstacle1", "vent"},
                          Case{-3, 2, 1.0f, 1.0f, "Objects/obstacle1", "vent"}, Case{5, 2, 1.0f, 1.0f, "Objects/obstacle1", "vent"},
                          Case{2, 0, 2.0f, 1.0f, "Objects/obstacle2", "wood"}, Case{3, 5, 0.1f, 1.5f, "Objects/obstacle3", "brick"},
                          Case{4, 6, 0.1f, 2.0f, "Objects/obstacle4", "reinforced"}}) {
        SCOPED_TRACE(c.strength);
        const auto& config = Obstacle::ConfigForStrength(c.strength);
        EXPECT_TRUE(config->allowGlobalOffset);
        EXPECT_EQ(config->marginSizeX, c.margin);
        EXPECT_EQ(config->buoyancy, c.buoyancy);
        EXPECT_EQ(config->mass, c.mass);
        EXPECT_EQ(config->spriteNormal, c.sprite);
        EXPECT_EQ(config->spriteDamaged, std::string(c.sprite) + "_damaged");
        EXPECT_EQ(config->spriteDemolished, std::string(c.sprite) + "_destroyed");
        const std::string sounds = std::string("sounds/demolition/obstacles/") + c.material;
        EXPECT_EQ(config->poundWeakSound, sounds + "_pound_weak");
        EXPECT_EQ(config->poundStrongSound, sounds + "_pound_strong");
        EXPECT_EQ(config->demolitionWeakSound, sounds + "_tearoff_weak");
        EXPECT_EQ(config->demolitionStrongSound, sounds + "_tearoff_strong");
    }
    // Pointers are compared, not contents: strengths without a row of their own share one default
    // object, and strength 3 hands out the table's own entry. Writing through such a pointer would
    // alter each obstacle that uses the recipe.
    EXPECT_EQ(Obstacle::ConfigForStrength(0).get(), Obstacle::defaultConfig.get());
    EXPECT_EQ(Obstacle::ConfigForStrength(1).get(), Obstacle::defaultConfig.get());
    EXPECT_EQ(Obstacle::ConfigForStrength(9).get(), Obstacle::defaultConfig.get());
    EXPECT_EQ(Obstacle::ConfigForStrength(3).get(), Obstacle::obstacleConfigs[3].get());
}

TEST(ObstacleComponents, ADefaultTrackTearsAfterThirteenPullsOfTwoAndForgetsAStoppedPull)
{
    GrabForceTrack track;
    EXPECT_FALSE(track.IsAxisLimited());
    EXPECT_EQ(track.MaxInteractionForce(), 5.0f);
    EXPECT_EQ(track.InteractionScale(), 0.01f);
    EXPECT_EQ(track.TearoffForce(), 0.05f);
    // Each pull adds 2 x 0.01 = 0.02. Twelve make 0.24 and do not tear, thirteen make 0.26 and do;
    // the product of maximum and tear-off share, 5 x 0.05 = 0.25, lies between them.
    for (int step = 1; step <= 13; ++step) {
        track.TrackForce(Vector2(0, 2));
        track.Update(0);
        if (step == 12) {
            EXPECT_NEAR(track.Force(), 0.24f, 1e-5f);
            EXPECT_FALSE(track.CanTearOff());
        }
    }
    EXPECT_NEAR(track.Force(), 0.26f, 1e-5f);
    EXPECT_TRUE(track.CanTearOff());
    // The pull is held while it is renewed and gone one update after it stops.
    track.Update(0);
    EXPECT_EQ(track.Force(), 0.0f);

    // Past the maximum it is pulled a tenth of the way back.
    GrabForceTrack big;
    // 700 x 0.01 = 7 is 2 above the maximum of 5, and a tenth of that excess is taken off in one
    // update: 7 - 0.2 = 6.8. Without an axis the maximum is thus a soft limit that a hard pull can
    // exceed for a while.
    big.TrackForce(Vector2(700, 0));
    big.Update(0);
    EXPECT_NEAR(big.Force(), 7.0f - 0.2f, 1e-5f);
}

TEST(ObstacleComponents, AnAxisTrackDropsBackwardPullsCapsForwardOnesAndRestsAtItsPosition)
{
    GrabForceTrack track(Vector2(1, 0), 1.25f, 2.0f);
    EXPECT_TRUE(track.IsAxisLimited());
    EXPECT_EQ(track.InteractionScale(), 1.0f / 25.0f);
    // The scale is 1/25 = 0.04. The -10 runs against the axis and leaves 0, while the sideways 3
    // still counts as 3 x 0.04 = 0.12.
    track.TrackForce(Vector2(-10, 3));
    track.Update(0.5f);
    EXPECT_EQ(track.Force2f().X, 0.0f);
    EXPECT_NEAR(track.Force2f().Y, 0.12f, 1e-6f);
    // 100 x 0.04 = 4 is cut straight to the maximum of 1.25, unlike the gradual return of a track
    // without an axis.
    track.TrackForce(Vector2(100, 0));
    track.Update(0.5f);
    EXPECT_NEAR(track.Force(), 1.25f, 1e-6f);
    // With no new pull the force settles at the position handed to Update, as a share of the
    // maximum: 0.5 x 1.25 = 0.625. GetRelativeForce2f measures from that same rest point, so it
    // gives zero.
    track.Update(0.5f);
    EXPECT_EQ(track.Force2f(), Vector2(0.625f, 0));
    EXPECT_EQ(track.GetRelativeForce2f(0.5f), Vector2(0, 0));
    // The argument is a share of the maximum, not a force: 0.2 x 1.25 = 0.25.
    track.ResetToScaledForce(Vector2(0.2f, 0));
    EXPECT_EQ(track.Force2f(), Vector2(0.25f, 0));
    EXPECT_EQ(track.interactionCooldown, 0);
}

struct Impacts : ::testing::Test {
    CreatureWorld world;
    // Members are built in the order they are declared, so the world must stay above the obstacle
    // world that refers to it, and both above the sounds.
    ObstacleWorld obstacles{world};
    ImpactSound sound{obstacles, "sounds/demolition/obstacles/vent_pound_weak",
                      "sounds/demolition/obstacles/vent_pound_strong"};
    ImpactSound weakOnly{obstacles, "sounds/demolition/obstacles/vent_pound_weak"};
};

TEST_F(Impacts, TheSpeedPicksTheSoundItsVolumeAndLoudness)
{
    EXPECT_EQ(sound.weakSoundType, AISoundType::ENVIRONMENT);
    EXPECT_EQ(sound.strongSoundType, AISoundType::ENVIRONMENT);
    ASSERT_NE(sound.NormalImpact(), nullptr);
    ASSERT_NE(sound.StrongImpact(), nullptr);
    EXPECT_EQ(weakOnly.StrongImpact(), nullptr);
    struct Case {
        float speed;
        bool strong;
        const char* heard;
        float volume, loudness;
    };
    // 3.4 and 3.5 bracket the speed below which an impact is silent. At 20 the strong sound plays
    // if there is one; without it the weak sound takes over, with its volume growing past 1 to
    // 1.2151 while the loudness stays at 0.5.
    for (const Case& c : {Case{3.4f, true, nullptr, 0, 0}, Case{3.4f, false, nullptr, 0, 0},
                          Case{3.5f, true, "vent_pound_weak", 0.2558f, 0.5f},
                          Case{3.5f, false, "vent_pound_weak", 0.2558f, 0.5f},
                          Case{20.0f, true, "vent_pound_strong", 1.0f, 1.0f},
                          Case{20.0f, false, "vent_pound_weak", 1.2151f, 0.5f}}) {
        SCOPED_TRACE(testing::Message() << c.speed << (c.strong ? " strong set" : " weak only"));
        // A full second between cases outlasts the 0.1 s pause after a sound, so the speed alone
        // decides whether the next case is heard.
        world.clock.time += 1.0;
        obstacles.heard.clear();
        ImpactSound& s = c.strong ? sound : weakOnly;
        EXPECT_EQ(s.TryPlayImpact(nullptr, Vector2(10, 20), c.speed), c.heard != nullptr);
        if (!c.heard) {
            EXPECT_TRUE(obstacles.heard.empty());
            continue;
        }
        ASSERT_EQ(obstacles.heard.size(), 1u);
        EXPECT_EQ(obstacles.heard[0].path, std::string("sounds/demolition/obstacles/") + c.heard);
        EXPECT_NEAR(obstacles.heard[0].volume, c.volume, 1e-4f);
        EXPECT_EQ(obstacles.heard[0].loudness, c.loudness);
        EXPECT_EQ(obstacles.heard[0].position, Vector2(10, 20));
    }
}

TEST_F(Impacts, ASecondImpactWithinATenthIsSilentAndWaterNeverSounds)
{
    ASSERT_TRUE(sound.TryPlayImpact(nullptr, Vector2(), 5.0f));
    world.clock.time += 0.05;
    EXPECT_FALSE(sound.TryPlayImpact(nullptr, Vector2(), 5.0f));
    // The refused one did not restart the timer: 0.1 s after the first it sounds again.
    world.clock.time += 0.051;
    // The clock now stands 0.05 + 0.051 = 0.101 s after the first sound, but just 0.051 s after
    // the refused one. A timer restarted by the refusal would keep this impact silent.
    EXPECT_TRUE(sound.TryPlayImpact(nullptr, Vector2(), 5.0f));

    Physics::PhysicalPoint centre(Vector2(100, 100), 1.0f, 1.0f, 0.0f);
    Physics::Bodies::WaterBody pool(&world.physics, &centre, 64, 32);
    Physics::PhysicalPoint other(Vector2(0, 0), 1.0f, 1.0f, 0.0f);
    Physics::Bodies::SinglePointBody solid(&world.physics, &other, 4, 1, false, 1);
    world.clock.time += 1.0;
    obstacles.heard.clear();
    // The clock was moved on by a second, so the refusal comes from the water body and not from
    // the timer. The solid body then sounds at the very same moment, which shows that the refused
    // impact did not start the timer.
    EXPECT_FALSE(sound.TryPlayImpact(&pool, Vector2(), 30.0f));
    EXPECT_TRUE(sound.TryPlayImpact(&solid, Vector2(), 30.0f));
    EXPECT_EQ(obstacles.heard.size(), 1u);
}

} // namespace
