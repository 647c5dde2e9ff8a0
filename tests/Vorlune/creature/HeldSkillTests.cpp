/*
 * Tests two skills that last while a button is held: an armour and a camouflage. Each test feeds
 * button states to the skill's Update through Tick, which moves the clock by a sixtieth of a
 * second per call and runs no physics, so positions and charge change just where a test or the
 * skill changes them. Results are read from the creature's flags and from the sounds, vibrations,
 * rubble and sparks the world records. The fixtures give the skill level 1 and some charge first,
 * since a press needs both. A skill remembers the button of its last update, so a new press needs
 * a release before it.
 */
#include "CreatureWorld.h"

#include "engine/input/VibrationCurves.h"
#include "engine/math/EngineMath.h"
#include "engine/objects/Interface.h"
#include "gameplay/objects/skills/KeratosisSkill.h"
#include "gameplay/objects/skills/LightBendingSkill.h"
#include "physics/bodies/SinglePointBody.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace CreatureTesting;
using Objects::KeratosisSkill;
using Objects::LightBendingSkill;
using Objects::SkillUpgradeType;
using Curves = Engine::VibrationCurves;

namespace {

// The held skills driven directly, one step of the clock per update and no physics between.
struct HeldSkills : ::testing::Test {
    // The test framework runs this once for each suite that inherits it, before that suite's first
    // world is built.
    static void SetUpTestSuite() { Engine::EngineMath::InitLookupTables(); }
    CreatureWorld world;
    Creature* c = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        // Three nodes, which the rubble counts below rely on. Sounds made while the creature
        // settles are dropped, so the tests see those of the skill.
        c = &world.Players().SpawnMonster(3, Vector2(100, 200), false);
        world.Settle();
        world.played.clear();
    }
    // A reference to the world's own value, so a test can drain or refill the charge without going
    // through the skill.
    int32_t& Charge() { return world.light.charge; }
    // The level is written straight into the table, indexed by the enum's value, so no upgrade
    // logic runs.
    void Level(SkillUpgradeType type, int level) { world.light.skillLevels[static_cast<int>(type)] = level; }
    template <class Skill>
    void Tick(Skill& skill, bool pressed, int steps = 1)
    {
        // The clock moves before the update, so a timer started in one call has run 1/60 s by the
        // next.
        for (int i = 0; i < steps; ++i) {
            world.clock.time += 1.0 / 60;
            skill.Update(nullptr, pressed, false);
        }
    }
    std::vector<std::string> Sounds() const
    {
        std::vector<std::string> paths;
        for (const PlayedSound& s : world.played)
            paths.push_back(s.path);
        return paths;
    }
    // Gives the curves in the order they were played and checks on the way that each was played at
    // full strength.
    std::vector<const Engine::VibrationSetting*> Vibrations() const
    {
        std::vector<const Engine::VibrationSetting*> curves;
        for (const auto& [curve, strength] : world.vibrations) {
            EXPECT_EQ(strength, 1.0f);
            curves.push_back(curve);
        }
        return curves;
    }
};

struct Keratosis : HeldSkills {
    KeratosisSkill* skill = nullptr;
    void SetUp() override
    {
        HeldSkills::SetUp();
        skill = c->ClassSkills().GetSkillByType<KeratosisSkill>(SkillUpgradeType::KERATOSIS);
        ASSERT_NE(skill, nullptr);
        Level(SkillUpgradeType::KERATOSIS, 1);
        Charge() = 100;
    }
};

struct LightBending : HeldSkills {
    LightBendingSkill* skill = nullptr;
    void SetUp() override
    {
        HeldSkills::SetUp();
        skill = c->ClassSkills().GetSkillByType<LightBendingSkill>(SkillUpgradeType::LIGHT_BENDING);
        ASSERT_NE(skill, nullptr);
        Level(SkillUpgradeType::LIGHT_BENDING, 1);
        Charge() = 200;
        // Settling may have moved the creature. Even coordinates put it on the edge of a two-pixel
        // cell, here cell (50, 100), so the costs below can be counted exactly.
        c->currentPosition = Vector2(100, 200);
    }
};

// A body of a character or a vehicle touching the creature.
struct Toucher : Engine::GameObject {
    // The point is declared before the body because the body takes its address; members are built
    // in declaration order and destroyed in reverse. The user data leads from the body back to
    // this object and its flags.
    Toucher(CreatureWorld& w, uint32_t flags) : GameObject(flags), point(Vector2(0, 0), Vector2(), 1, 1, 0), body(&w.physics, &point, 4, 1, false, 1)
    {
        body.userData = this;
    }
    int32_t get__HasPassengers_PassengerCount() override { return passengers; }
    // Zero stands for an empty vehicle, which must not reveal the creature.
    int32_t passengers = 0;
    Physics::PhysicalPoint point;
    Physics::Bodies::SinglePointBody body;
};

} // namespace

TEST_F(Keratosis, ANewSkillAndItsContent)
{
    EXPECT_TRUE(skill->IsHeldSkill());
    EXPECT_EQ(&skill->UnlockedSprite(), &world.Sprites("Menu/skill_keratosis"));
    EXPECT_EQ(skill->keratosisArmor->Count(), 4);
    EXPECT_EQ(skill->turnOnProcess.Period(), 0.5f);
    // A timer that was never set counts as finished, so it holds back nothing before the first
    // press.
    EXPECT_TRUE(skill->turnOnProcess.IsFinished());
}

TEST_F(Keratosis, APressArmoursTheCreatureUntilReleaseAfterHalfASecond)
{
    Tick(*skill, true);
    EXPECT_TRUE(skill->IsBeingUsed());
    EXPECT_TRUE(c->isArmored);
    EXPECT_EQ(Sounds(), std::vector<std::string>{"sounds/skills/keratosis_on"});
    EXPECT_EQ(Vibrations(), std::vector<const Engine::VibrationSetting*>{&Curves::keratosis});
    // Released at once: it stays for 0.5 s (30 steps of the clock, give or take its rounding).
    Tick(*skill, false, 29);
    // 29 steps are 0.483 s and 31 are 0.517 s, so the two checks lie on either side of the half
    // second without depending on rounding.
    EXPECT_TRUE(c->isArmored);
    Tick(*skill, false, 2);
    EXPECT_FALSE(c->isArmored);
    EXPECT_FALSE(skill->IsBeingUsed());
    EXPECT_EQ(Sounds(), (std::vector<std::string>{"sounds/skills/keratosis_on", "sounds/skills/keratosis_off"}));
    EXPECT_EQ(Vibrations(), (std::vector<const Engine::VibrationSetting*>{&Curves::keratosis, &Curves::keratosisOff}));
    // Six rubble particles per node, at speed 5 and in the armour's colour.
    ASSERT_EQ(world.rubble.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(world.rubble[i].position, c->allNodes[i]->center->Position());
        EXPECT_EQ(world.rubble[i].count, 6);
        EXPECT_EQ(world.rubble[i].speed, 5.0f);
        EXPECT_EQ(world.rubble[i].velocity, Vector2());
        EXPECT_EQ(world.rubble[i].color, Framework::Color(255, 204, 204, 255));
    }
}

TEST_F(Keratosis, HoldingKeepsItAndItFallsOffWithTheChargeOrWhenClearedElsewhere)
{
    // Two seconds, far past the half-second minimum, so the held button alone keeps the armour on.
    Tick(*skill, true, 120);
    EXPECT_TRUE(c->isArmored);
    // A hit drained the charge: off in the next update, held or not.
    Charge() = 0;
    Tick(*skill, true);
    EXPECT_FALSE(c->isArmored);
    EXPECT_FALSE(skill->IsBeingUsed());
    // Held on: no new press, nothing happens.
    Charge() = 50;
    // The charge is back, but the button was never released, so the skill sees no new press. The
    // release and press that follow start it again.
    Tick(*skill, true, 5);
    EXPECT_FALSE(skill->IsBeingUsed());
    Tick(*skill, false);
    Tick(*skill, true);
    EXPECT_TRUE(c->isArmored);
    // Something other than the skill takes the armour away; the next update notices and ends the
    // skill, although the button is held and charge is left.
    c->isArmored = false;
    Tick(*skill, true);
    EXPECT_FALSE(skill->IsBeingUsed());
    // Two endings with three nodes each: the armour sheds rubble both when the charge runs out and
    // when the flag is cleared elsewhere.
    EXPECT_EQ(world.rubble.size(), 6u);
}

TEST_F(Keratosis, WithoutChargeThePressFailsQuietly)
{
    Charge() = 0;
    Tick(*skill, true);
    EXPECT_FALSE(skill->IsBeingUsed());
    EXPECT_FALSE(c->isArmored);
    EXPECT_FALSE(skill->WasSuccessfullyUsed());
    EXPECT_TRUE(c->lastSkillHadNoAmmo);
    EXPECT_TRUE(world.vibrations.empty());
    EXPECT_TRUE(world.played.empty());
    // A one-step tap with one unit of charge gives half a second of armour.
    Charge() = 1;
    // The failed press left the button down in the skill's memory, so a release has to come before
    // the next press counts.
    Tick(*skill, false);
    Tick(*skill, true);
    Tick(*skill, false, 29);
    EXPECT_TRUE(c->isArmored);
    Tick(*skill, false, 2);
    EXPECT_FALSE(c->isArmored);
}

TEST_F(Keratosis, LevelZeroOnlyStopsTheSkill)
{
    Tick(*skill, true);
    Level(SkillUpgradeType::KERATOSIS, 0);
    Tick(*skill, false);
    EXPECT_FALSE(skill->IsBeingUsed());
    // At level 0 the update ends the skill before it handles the armour or the button. The flag
    // therefore stays, and the remembered trigger is still the old press although the button is
    // up.
    EXPECT_TRUE(c->isArmored);
    EXPECT_TRUE(skill->oldTrigger);
    EXPECT_EQ(Sounds().back(), "sounds/skills/keratosis_off");
    EXPECT_TRUE(world.rubble.empty());
}

TEST_F(Keratosis, ASweepThatTakesTheControlsKeepsTheButtonAsItWas)
{
    world.controlsSweep = true;
    Tick(*skill, true, 10);
    EXPECT_FALSE(skill->IsBeingUsed());
    world.controlsSweep = false;
    // The step after the sweep still counts as the sweep; then the held button is a press.
    Tick(*skill, true);
    EXPECT_FALSE(skill->IsBeingUsed());
    Tick(*skill, true);
    EXPECT_TRUE(skill->IsBeingUsed());
    // Armoured through a sweep: releasing during it changes nothing.
    world.controlsSweep = true;
    // A full second without the button, longer than the minimum, yet the armour stays because the
    // button is not looked at during the sweep. Of the two steps afterwards the first still
    // belongs to the sweep and the second sees the release.
    Tick(*skill, false, 60);
    EXPECT_TRUE(c->isArmored);
    world.controlsSweep = false;
    Tick(*skill, false, 2);
    EXPECT_FALSE(c->isArmored);
}

TEST_F(Keratosis, ResetClearsTheArmourWithTheOffSoundOnly)
{
    Tick(*skill, true);
    // Drops the vibration of the press, so an empty list afterwards shows that Reset adds none.
    world.vibrations.clear();
    skill->Reset();
    EXPECT_FALSE(c->isArmored);
    EXPECT_FALSE(skill->IsBeingUsed());
    EXPECT_EQ(Sounds().back(), "sounds/skills/keratosis_off");
    EXPECT_TRUE(world.vibrations.empty());
    EXPECT_TRUE(world.rubble.empty());
}

TEST_F(Keratosis, TheArmourFrameGrowsWithTimeAndCharge)
{
    // The charge sets which frame is reached in the end and the time how much of the way is done:
    // at charge 180 the frame is 1 after 0.45 s and 2 after 0.9 s, while at charge 1 it is still 0
    // after 0.9 s. The result stops at the last frame, so two frames give at most 1, and a charge
    // of zero or less gives 0.
    const struct {
        double seconds;
        int32_t charge, frames, frame;
    } cases[] = {{1, 81, 4, 1},    {1, 161, 4, 2},    {1, 241, 4, 3},  {5, 241, 4, 3},  {1, 1000, 4, 3},
                 {0.9, 1, 4, 0},   {0.44, 180, 4, 0}, {0.45, 180, 4, 1}, {0.88, 180, 4, 1}, {0.9, 180, 4, 2},
                 {0.45, 180, 2, 1}, {1, 180, 2, 1},   {1, 0, 4, 0},    {1, -50, 4, 0},  {0.5, 81, 1, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.seconds << " s, charge " << k.charge << ", " << k.frames << " frames");
        EXPECT_EQ(KeratosisSkill::ArmorFrame(k.seconds, k.charge, k.frames), k.frame);
    }
}

TEST_F(Keratosis, SavingKeepsWhetherItIsOn)
{
    Tick(*skill, true);
    const Objects::KeratosisSkillData data = skill->Save();
    // Resetting before the load makes sure the state comes from the record and is not left over.
    skill->Reset();
    skill->Load(data);
    EXPECT_TRUE(skill->IsBeingUsed());
    skill->Load({false});
    EXPECT_FALSE(skill->IsBeingUsed());
}

TEST_F(LightBending, APressCamouflagesTheCreature)
{
    EXPECT_TRUE(skill->IsHeldSkill());
    EXPECT_EQ(&skill->UnlockedSprite(), &world.Sprites("Menu/skill_light_bending"));
    EXPECT_EQ(skill->aura, world.Sprites("Monsters/monster_aura").LastSprite());
    EXPECT_NE(skill->proximityRandom, 0u);
    // Odd coordinates show that halving drops the fraction: (101, 203) falls in cell (50, 101).
    c->currentPosition = Vector2(101, 203);
    // A reveal is made to run first, so the check below shows that the press ends it.
    c->invisibilityBypass->Set();
    Tick(*skill, true);
    EXPECT_TRUE(skill->IsBeingUsed());
    EXPECT_EQ(skill->oldPosition, Vector2(50, 101));
    EXPECT_EQ(c->invisibility->target, 1.0f);
    EXPECT_TRUE(c->invisibilityBypass->IsFinished());
    EXPECT_EQ(Sounds(), std::vector<std::string>{"sounds/skills/cloak_on"});
    EXPECT_EQ(Vibrations(), std::vector<const Engine::VibrationSetting*>{&Curves::lightBending});
    // Switching on is free; the charge goes down through movement or contact.
    EXPECT_EQ(Charge(), 200);
    // A tap keeps it for half a second.
    Tick(*skill, false, 29);
    EXPECT_TRUE(skill->IsBeingUsed());
    Tick(*skill, false, 2);
    EXPECT_FALSE(skill->IsBeingUsed());
    EXPECT_EQ(c->invisibility->target, 0.0f);
    EXPECT_EQ(Sounds().back(), "sounds/skills/cloak_off");
    EXPECT_EQ(Vibrations().back(), &Curves::lightBendingOff);
}

TEST_F(LightBending, MovingCostsOneChargePerTwoPixelCell)
{
    Tick(*skill, true);
    // Ten pixels are five cells, from 50 to 55, so 200 becomes 195.
    c->currentPosition += Vector2(10, 0);
    Tick(*skill, true);
    EXPECT_EQ(Charge(), 195);
    EXPECT_EQ(skill->oldPosition, Vector2(55, 100));
    // One pixel: within the cell it is free, across a cell edge it costs 1.
    c->currentPosition += Vector2(1, 0);
    Tick(*skill, true);
    EXPECT_EQ(Charge(), 195);
    // From x = 111 to 112 the cell goes from 55 to 56, which costs the one charge that the pixel
    // before did not.
    c->currentPosition += Vector2(1, 0);
    Tick(*skill, true);
    EXPECT_EQ(Charge(), 194);
    // A diagonal cell costs 1 (the length truncated).
    c->currentPosition += Vector2(2, 2);
    Tick(*skill, true);
    EXPECT_EQ(Charge(), 193);
    // During a sweep that takes the controls moving is free, but the cell still follows.
    world.controlsSweep = true;
    // The creature is at x = 134 after this, which is cell 67. Because the remembered cell
    // follows, the distance is not charged once the sweep is over.
    c->currentPosition += Vector2(20, 0);
    Tick(*skill, true);
    EXPECT_EQ(Charge(), 193);
    EXPECT_EQ(skill->oldPosition, Vector2(67, 101));
}

TEST_F(LightBending, RunningOutOfChargeSwitchesItOffInTheNextStep)
{
    Tick(*skill, true);
    Charge() = 3;
    // Five cells are asked for with three charges left. The charge stops at 0, the request is
    // still remembered as 5, and the skill notices the empty charge in its next update.
    c->currentPosition += Vector2(10, 0);
    Tick(*skill, true);
    EXPECT_EQ(Charge(), 0);
    EXPECT_EQ(skill->LastRequestedEnergy(), 5);
    EXPECT_TRUE(skill->IsBeingUsed());
    Tick(*skill, true);
    EXPECT_FALSE(skill->IsBeingUsed());
    EXPECT_EQ(c->invisibility->target, 0.0f);
    // No charge: a press fails for lack of it.
    Tick(*skill, false);
    Tick(*skill, true);
    EXPECT_FALSE(skill->WasSuccessfullyUsed());
    EXPECT_TRUE(c->lastSkillHadNoAmmo);
}

TEST_F(LightBending, DroppingTheCamouflageFromOutsideEndsTheSkill)
{
    Tick(*skill, true, 3);
    // The press had set the target to 1. Finding it lowered, the skill ends itself and takes the
    // target the rest of the way to 0.
    c->invisibility->target = 0.5f;
    Tick(*skill, true);
    EXPECT_FALSE(skill->IsBeingUsed());
    EXPECT_EQ(c->invisibility->target, 0.0f);
    EXPECT_EQ(Vibrations().back(), &Curves::lightBendingOff);
}

TEST_F(LightBending, TouchingACharacterOrAnOccupiedVehicleRevealsAndCostsTwoPerStep)
{
    Toucher human(world, Engine::Interface::CHARACTER);
    Toucher empty(world, Engine::Interface::HAS_PASSENGERS);
    Toucher vehicle(world, Engine::Interface::HAS_PASSENGERS);
    vehicle.passengers = 2;
    Physics::Body& own = c->allNodes[0]->Body();
    // Not camouflaged: nothing.
    skill->OnBodyCollision(own, human.body);
    EXPECT_TRUE(c->invisibilityBypass->IsFinished());

    Tick(*skill, true);
    skill->OnBodyCollision(own, empty.body);
    EXPECT_TRUE(c->invisibilityBypass->IsFinished());
    skill->OnBodyCollision(own, vehicle.body);
    EXPECT_FALSE(c->invisibilityBypass->IsFinished());
    // Ends the vehicle's reveal, so the next check depends on the contact with the character
    // alone.
    c->invisibilityBypass->Finish();
    skill->OnBodyCollision(own, human.body);
    EXPECT_FALSE(c->invisibilityBypass->IsFinished());
    // 1.5 s of reveal at 2 a step: at most 180 from one reveal.
    Charge() = 1000;
    // A reveal of 1.5 s covers 90 of these 120 steps, and 90 times 2 is 180. The creature does not
    // move meanwhile, so no movement cost is mixed in.
    Tick(*skill, true, 120);
    EXPECT_EQ(Charge(), 1000 - 180);
    // A reveal with less than 2 left empties the charge.
    skill->OnBodyCollision(own, human.body);
    // The step would take 2; the charge ends at 0 and not at -1.
    Charge() = 1;
    Tick(*skill, true);
    EXPECT_EQ(Charge(), 0);
}

TEST_F(LightBending, ChargeTakesSparkAtANodeOfTheSecondHalf)
{
    // With one or two nodes the second half holds a single node, so the spark's exact place can be
    // checked.
    const struct {
        int nodes;
        std::size_t node;
    } cases[] = {{1, 0}, {2, 1}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.nodes);
        Creature& d = world.Players().SpawnMonster(k.nodes, Vector2(200, 100), false);
        world.Settle();
        auto* s = d.ClassSkills().GetSkillByType<LightBendingSkill>(SkillUpgradeType::LIGHT_BENDING);
        world.dischargeParticles.clear();
        // The calls draw random numbers, hence the wide limits: 200 sparks are expected, and 50
        // either way is five standard deviations of a fair draw.
        for (int i = 0; i < 400; ++i)
            s->ChargeDepletionFeedback();
        // About half the calls.
        EXPECT_GT(world.dischargeParticles.size(), 150u);
        EXPECT_LT(world.dischargeParticles.size(), 250u);
        for (const DischargeRecord& p : world.dischargeParticles) {
            EXPECT_NEAR(p.velocity.Length(), 1.0f, 1e-3f);
            // A spark starts eight pixels from the node's centre in the direction in which it
            // flies; its velocity has length 1 and so serves as that direction.
            EXPECT_NEAR(Vector2::Distance(p.position, d.allNodes[k.node]->center->Position() + p.velocity * 8.0f), 0.0f, 1e-3f);
            EXPECT_EQ(p.lifeMultiplier, 2.0f);
        }
    }
}

TEST_F(LightBending, LevelZeroResetAndSaving)
{
    Tick(*skill, true);
    const Objects::LightBendingSkillData data = skill->Save();
    EXPECT_TRUE(data.isBeingUsed);
    world.vibrations.clear();
    skill->Reset();
    EXPECT_FALSE(skill->IsBeingUsed());
    EXPECT_EQ(c->invisibility->target, 0.0f);
    EXPECT_TRUE(world.vibrations.empty());
    skill->Load(data);
    EXPECT_TRUE(skill->IsBeingUsed());
    // Level 0 only stops it: the camouflage target stays.
    c->invisibility->target = 1;
    Level(SkillUpgradeType::LIGHT_BENDING, 0);
    Tick(*skill, false);
    EXPECT_FALSE(skill->IsBeingUsed());
    EXPECT_EQ(c->invisibility->target, 1.0f);
}

TEST_F(LightBending, TheAuraFlaresAsTheCamouflageBuildsAndStaysFaint)
{
    // The alpha rises from 0 to its peak of 1 at about 0.554 of the camouflage and falls back to
    // roughly 0.35 when it is complete.
    EXPECT_FLOAT_EQ(LightBendingSkill::AuraAlpha(0), 0.0f);
    EXPECT_NEAR(LightBendingSkill::AuraAlpha(1 / 1.8062f), 1.0f, 1e-6f);
    EXPECT_NEAR(LightBendingSkill::AuraAlpha(1), 0.35f, 0.005f);
}
