// The verlet chain: how it is built, pinned and shaped, its burning, its collision tint and sound.
#include "ChainWorld.h"

#include "engine/errors/EngineException.h"
#include "gameplay/objects/creature/CreatureData.h"
#include "gameplay/objects/verlets/VerletObjectSystem.h"
#include "../saves/SaveRoundTrip.h"
#include "saves/CopiedDataFormatters.h"
#include "saves/DataInstances.h"
#include "saves/SaveAllowList.h"
#include "saves/SavedTypes.h"
#include "scene/objects/ObjectCreators.h"
#include "scene/objects/ObjectLayers.h"

#include "JsonSerializer.h"

#include "engine/objects/HurtType.h"
#include "gameplay/objects/verlets/VerletObject.h"
#include "physics/collision/BodyCollision.h"
#include "physics/joints/DistanceJoint.h"
#include "physics/joints/FuzzyAngleJoint.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using namespace CreatureTesting;
namespace Saves = Zividuz::Saves;
using Objects::VerletMode;
using Objects::VerletObject;
using Objects::VerletObjectSettings;
using Physics::CollisionMask;

namespace {

// Each test gets a freshly loaded creature room, a chain world on top of it, and the chains it
// builds. Members are destroyed in reverse order, so the chains go before the two worlds they were
// built in.
struct Chains : ::testing::Test {
    CreatureWorld world;
    ChainWorld chains{world};
    // Holding the chains by pointer keeps the references returned by Make valid when a later Make
    // grows the vector. Several tests keep two or more chains at once and depend on this.
    std::vector<std::unique_ptr<VerletObject>> made;

    void SetUp() override { ASSERT_TRUE(world.Load("creature_room")); }
    // The physics is synchronized first, so that no chain is disposed while a step may still be
    // using its bodies and joints. Disposal happens here, while world and chains are still alive.
    void TearDown() override
    {
        world.physics.SynchronizeWithMainThread();
        for (auto& chain : made)
            chain->Dispose();
    }

    // The chain is stored before it is initialized, so TearDown disposes it even if Initialize
    // throws.
    VerletObject& Make(Vector2 begin, Vector2 end, VerletObjectSettings settings)
    {
        made.push_back(std::make_unique<VerletObject>());
        return made.back()->Initialize(chains, begin, end, settings);
    }
    // Without the catenary the start layout is a plain even spacing, so tests can compute
    // positions by hand. The fixed seed makes the random parts repeatable; tests about drawn seeds
    // set it back to -1.
    static VerletObjectSettings Straight(VerletMode mode = VerletMode::ROPE)
    {
        VerletObjectSettings s = VerletObjectSettings::defaultSettings;
        s.isCatenary = false;
        s.mode = mode;
        s.seed = 42;
        return s;
    }
    // The game's order: the chains before the physics step.
    void Step(VerletObject& chain, int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            // Time moves on before the update, because the chain's collision sounds are spaced by
            // this clock. The synchronize that follows ends the previous round's physics before
            // the chain touches its points.
            world.clock.time += Engine::IEngineTime::fixedStepSeconds;
            world.physics.SynchronizeWithMainThread();
            chain.Update();
            world.physics.Update();
        }
        // Closes the last physics step, so the caller can read positions and velocities as soon as
        // Step returns.
        world.physics.SynchronizeWithMainThread();
    }
};

} // namespace

TEST_F(Chains, TheDefaultsAreTheChainsOwn)
{
    const VerletObjectSettings& d = VerletObjectSettings::defaultSettings;
    EXPECT_EQ(d.customLength, -1.0f);
    EXPECT_EQ(d.segmentLength, 8);
    EXPECT_EQ(d.hardness, 0.8f);
    // A seed of -1 asks the chain to draw one itself when it is built; the leaf test below shows
    // the drawn value replacing it in the settings.
    EXPECT_EQ(d.seed, -1);
    EXPECT_EQ(d.leafProbability, 0.5f);
    EXPECT_EQ(d.spring, 0.5f);
    EXPECT_EQ(d.massMultiplier, 1.0f);
    EXPECT_EQ(d.mode, VerletMode::ROPE);
    EXPECT_FALSE(d.isWeightEquallyDistributed);
    EXPECT_TRUE(d.isCatenary);
    EXPECT_TRUE(d.canBiomassColor);
    EXPECT_EQ(d.buoyancyMultiplier, 0.5f);
    EXPECT_EQ(d.windMultiplier, 0.1f);
    // Compared as a raw number, so a shifted bit in the collision enum fails here even if the mask
    // is still composed of the same names. The save test restores this same value.
    EXPECT_EQ(static_cast<uint64_t>(VerletObject::backgroundVerletMask), 0x91001u);
}

TEST_F(Chains, PointCountsFollowTheLengthTheSegmentAndTheMode)
{
    // The point count is the length divided by the segment length of 8, rounded down: 80 gives 10
    // and 20 gives 2 (from 2.5). A length of 400 would give 50, but a plant stops at 16. A rope
    // has one joint per gap; a plant has a second, angular one, so 16 points give 15 + 15 = 30.
    const struct {
        const char* name;
        Vector2 end;
        VerletMode mode;
        int32_t points, joints;
    } cases[] = {
        {"a rope of ten segments", {80, 0}, VerletMode::ROPE, 10, 9},
        {"a rope under three segments", {20, 0}, VerletMode::ROPE, 2, 1},
        {"a plant capped at sixteen points", {400, 0}, VerletMode::PLANT, 16, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VerletObject& chain = Make({0, 0}, c.end, Straight(c.mode));
        ASSERT_EQ(chain.Count(), c.points);
        EXPECT_EQ(chain.joints.size(), static_cast<std::size_t>(c.joints));
        // Colors belong to the segments between points, so there is one fewer than there are
        // points, while burn life is kept per point.
        EXPECT_EQ(chain.colors.size(), static_cast<std::size_t>(c.points - 1));
        EXPECT_EQ(chain.burnLife, std::vector<float>(static_cast<std::size_t>(c.points), 1.0f));
        // Straight chains start spaced evenly from the beginning, one spacing short of the end.
        for (int32_t i = 0; i < c.points; ++i)
            EXPECT_NEAR(chain.Item(i)->Position().X, c.end.X * i / c.points, 1e-3f) << i;
        // Indexes just past either end give null instead of reading out of range.
        EXPECT_EQ(chain.Item(c.points), nullptr);
        EXPECT_EQ(chain.Item(-1), nullptr);
        EXPECT_EQ(chain.A(), chain.Item(0));
        EXPECT_EQ(chain.B(), chain.Item(c.points - 1));
        const auto& body = *chain.bodies[0];
        EXPECT_FLOAT_EQ(body.radius, 5.1f);
        EXPECT_FLOAT_EQ(body.repel, 0.05f);
        EXPECT_FLOAT_EQ(body.sponge, c.mode == VerletMode::PLANT ? 0.08f : 0.05f);
        EXPECT_FLOAT_EQ(body.BuoyancyCoef(), 0.5f);
        // The body's user data is the way back from a physics body to the chain that owns it.
        EXPECT_EQ(dynamic_cast<VerletObject::VerletUserData*>(body.userData)->parent, &chain);
    }
}

TEST_F(Chains, JointsKeepTheStartDistancesAndAPlantsBaseIsHeavy)
{
    VerletObject& rope = Make({0, 0}, {80, 0}, Straight());
    auto* first = dynamic_cast<Physics::DistanceJoint*>(rope.joints[0].get());
    ASSERT_NE(first, nullptr);
    // The 80 pixels are split over ten points, so neighbours start 8 apart, and that start
    // distance becomes the joint's rest length.
    EXPECT_FLOAT_EQ(first->Distance(), 8.0f);
    EXPECT_FLOAT_EQ(first->hardness, 0.8f);
    EXPECT_FLOAT_EQ(rope.A()->mass, 0.1f);

    VerletObject& plant = Make({0, 0}, {0, -80}, Straight(VerletMode::PLANT));
    const int32_t n = plant.Count();
    ASSERT_EQ(n, 10);
    // w = 0.8 n (1 - i/n) + 0.1, mass w × 0.1.
    EXPECT_FLOAT_EQ(plant.A()->mass, (0.8f * n + 0.1f) * 0.1f);
    // With n = 10 the base weighs (8 + 0.1) × 0.1 = 0.81 and the tip (0.8 + 0.1) × 0.1 = 0.09, so
    // the base is nine times as heavy as the tip.
    EXPECT_FLOAT_EQ(plant.B()->mass, (0.8f * n * (1.0f - 9.0f / n) + 0.1f) * 0.1f);
    // Joints lie in one list: first the n - 1 distance joints, then the angle joints. Code that
    // looks for a bend has to add this offset, as the save test does.
    EXPECT_EQ(plant.angleJointsStart, n - 1);
    for (int32_t i = 0; i < n - 1; ++i) {
        auto* angle = dynamic_cast<Physics::FuzzyAngleJoint*>(plant.joints[static_cast<std::size_t>(n - 1 + i)].get());
        ASSERT_NE(angle, nullptr) << i;
        // Every third bend, at i = 2, 5 and 8, gets the limit 0.7; the others get -1.5.
        EXPECT_FLOAT_EQ(angle->breakLimit, i % 3 == 2 ? 0.7f : -1.5f) << i;
        // Stiffness falls from base to tip: i = 0 gives 1.3875 × 0.8 = 1.11, and i = 8 gives
        // 0.8875 × 0.8 = 0.71. The last factor is the hardness from the settings.
        EXPECT_FLOAT_EQ(angle->hardness, ((1.0f - static_cast<float>(i) / n) * 0.625f + 0.7625f) * 0.8f) << i;
    }
    EXPECT_GE(plant.colorVariation, 0.7f);
    EXPECT_LT(plant.colorVariation, 1.0f);
}

TEST_F(Chains, APlantsLeavesComeFromItsSeedNeverAtTheBaseAlwaysAtTheTip)
{
    VerletObjectSettings s = Straight(VerletMode::PLANT);
    s.seed = -1;
    s.leafProbability = 1.0f;
    // A twin of the game's generator. The match below holds only if the chain takes the first draw
    // after seeding with 1234, so an earlier draw added to the setup would break this test.
    Engine::EngineRandom expected(1234);
    VerletObject& plant = Make({0, 0}, {0, -120}, s);
    EXPECT_EQ(plant.settings.seed, expected.InternalSample()) << "drawn from the game's generator and kept";
    const std::size_t n = static_cast<std::size_t>(plant.Count());
    // The base stays bare even though the leaf probability is 1, and the tip gets a leaf between
    // 0.8 and 0.9 that points up, along the plant.
    EXPECT_EQ(plant.leaves[0], 0.0f);
    EXPECT_GE(plant.leaves[n - 1], 0.8f);
    EXPECT_LE(plant.leaves[n - 1], 0.9f);
    EXPECT_EQ(plant.leafAngles[n - 1], Vector2(0, -1));
    EXPECT_EQ(plant.aabbMargin, 24.0f);

    // These settings now carry the drawn seed instead of -1, so a second build repeats the leaves
    // exactly. Saving relies on this to rebuild leaves from the seed.
    VerletObject& again = Make({0, 0}, {0, -120}, plant.settings);
    EXPECT_EQ(again.leaves, plant.leaves);
    EXPECT_EQ(again.leafAngles, plant.leafAngles);
    // The margin around the points is smaller for a rope, which has no leaves to make room for.
    EXPECT_EQ(Make({0, 0}, {80, 0}, Straight()).aabbMargin, 4.0f);
}

TEST_F(Chains, PinsHoldTheirEndsFromTheNextUpdateAndLoosingLetsThemFall)
{
    VerletObject& rope = Make({0, 0}, {80, 0}, Straight());
    // Fixing an end just records the pin. The last point still stands at 72, one spacing short of
    // 80, until an update moves it.
    rope.FixA({0, 0});
    rope.FixB({80, 0});
    EXPECT_NEAR(rope.B()->Position().X, 72.0f, 1e-4f) << "not before the update";
    rope.Update();
    EXPECT_EQ(rope.B()->Position(), Vector2(80, 0));
    // A pinned end has its gravity switched off; the check after LooseB shows it coming back.
    EXPECT_EQ(rope.B()->gravityMultiplier, 0.0f);
    Step(rope, 30);
    // Y grows downward, so a positive value means the point has dropped below the line between the
    // pins.
    EXPECT_GT(rope.Item(5)->Position().Y, 0.0f) << "the middle sags";
    // Each update puts the pinned ends back before the physics step.
    rope.Update();
    EXPECT_EQ(rope.A()->Position(), Vector2(0, 0));
    EXPECT_EQ(rope.B()->Position(), Vector2(80, 0));
    EXPECT_EQ(rope.B()->Velocity(), Vector2(0, 0));
    // The other end stays pinned, so the rope now swings from A while B falls.
    rope.LooseB();
    Step(rope, 30);
    EXPECT_EQ(rope.B()->gravityMultiplier, 1.0f);
    EXPECT_GT(rope.B()->Position().Y, 1.0f);
    EXPECT_TRUE(rope.AABB().Contains(rope.B()->Position()));
}

TEST_F(Chains, ShapingMovesThePointsTowardTheirTargets)
{
    VerletObject& rope = Make({0, 0}, {80, 0}, Straight());
    const int32_t n = rope.Count();
    // Both ends are reached here: ten points over 90 pixels stand 10 apart, with the last at 90.
    // The start layout and the equidistant spread below divide by n instead and stop one spacing
    // short.
    rope.MoveToBetween({0, 100}, {90, 100});
    for (int32_t i = 0; i < n; ++i)
        EXPECT_NEAR(rope.Item(i)->Position().X, 90.0f * i / (n - 1), 1e-3f) << i;
    EXPECT_EQ(rope.B()->Velocity(), Vector2(0, 0));

    // With 0 as the last argument the points land on their targets in a single call.
    rope.SpreadEquidistantially({0, 0}, {100, 0}, 0.0f);
    for (int32_t i = 0; i < n; ++i)
        EXPECT_NEAR(Vector2::Distance(rope.Item(i)->Position(), Vector2(100.0f * i / n, 0)), 0.0f, 1e-4f) << i;

    // Both ends pinned: a squeeze of 0 lays the points straight between the pins.
    rope.FixA({0, 50});
    rope.FixB({90, 50});
    // Gives the damping something to remove: for d = 0 the factor clamp(-1, 0, 1) is 0, so the
    // whole velocity goes.
    rope.Item(4)->SetVelocity({3, 0});
    rope.Squeeze(0.0f);
    for (int32_t i = 0; i < n; ++i)
        EXPECT_NEAR(rope.Item(i)->Position().Y, 50.0f, 1e-3f) << i;
    EXPECT_EQ(rope.Item(4)->Velocity(), Vector2(0, 0)) << "damped by clamp(2d - 1, 0, 1)";
    // One pin: every point is drawn toward it; s = d^0.25 keeps 1/2 of the offset at d = 1/16.
    rope.LooseB();
    // Places the point 40 to the right of the remaining pin at (0, 50), so half of the offset
    // leaves it at 20.
    rope.Item(4)->SetPosition({40, 50});
    rope.Squeeze(1.0f / 16.0f);
    EXPECT_NEAR(rope.Item(4)->Position().X, 20.0f, 1e-3f);
    // Damping multiplies the velocity by its argument: 4 × 0.25 = 1.
    rope.Item(4)->SetVelocity({4, 0});
    rope.DampVelocities(0.25f);
    EXPECT_EQ(rope.Item(4)->Velocity(), Vector2(1, 0));
}

TEST_F(Chains, MasksGoToEveryBodyButAPlantsRootedBase)
{
    VerletObject& rope = Make({0, 0}, {80, 0}, Straight());
    rope.SetCollideWith(VerletObject::backgroundVerletMask);
    rope.SetCollisionFlags(CollisionMask::DESTRUCTIBLE_BG);
    for (const auto& body : rope.bodies)
        EXPECT_EQ(body->collideWith, VerletObject::backgroundVerletMask);
    EXPECT_EQ(rope.CollisionFlags(), CollisionMask::DESTRUCTIBLE_BG);

    VerletObject& plant = Make({0, 0}, {0, -80}, Straight(VerletMode::PLANT));
    plant.SetCollideWith(VerletObject::backgroundVerletMask);
    // The first three bodies of a plant keep colliding with nothing, whatever mask is set, while a
    // rope takes the mask on its whole length.
    for (std::size_t i = 0; i < plant.bodies.size(); ++i)
        EXPECT_EQ(plant.bodies[i]->collideWith, i < 3 ? CollisionMask::NONE : VerletObject::backgroundVerletMask) << i;
}

TEST_F(Chains, APlantPointBurnsAboveAHundredLosesItsLifeInTwentyFiveStepsAndWaterPutsItOut)
{
    VerletObject& rope = Make({0, 0}, {80, 0}, Straight());
    // Burning depends on the mode: a rope's points do not offer the hurtable interface, and a
    // direct Burn call has no effect on them either.
    EXPECT_FALSE(rope.userData[2]->Is(Engine::Interface::HURTABLE));
    rope.Burn(2, nullptr);
    EXPECT_FALSE(rope.IsBurning()) << "a rope does not burn";

    VerletObject& plant = Make({0, 0}, {0, -80}, Straight(VerletMode::PLANT));
    plant.FixA({0, 0});
    auto& point = *plant.userData[4];
    // Sends the hits through the same entry point a weapon would use. The rope is passed as the
    // source, which is how it later turns up as the flames' burner.
    const auto flame = [&](Engine::GameObject& hit, int times) {
        for (int i = 0; i < times; ++i)
            hit._Hurtable_Hurt(Engine::HurtType::FLAME, &rope, 1, {}, {}, nullptr);
    };
    EXPECT_TRUE(point.Is(Engine::Interface::HURTABLE));
    // A flame adds 12, so eight of them bring the point to 96; the explosion that follows adds
    // nothing.
    flame(point, 8);
    point._Hurtable_Hurt(Engine::HurtType::EXPLOSION, &rope, 1, {}, {}, nullptr);
    EXPECT_EQ(plant.burnProgress[4], 96) << "only flames heat";
    Step(plant);
    EXPECT_EQ(plant.burnLife[4], 1.0f) << "96 is not above 100";
    // The step took the heat from 96 to 95, and 95 + 12 = 107 crosses the threshold of 100. The
    // next step then takes 0.04 off the life.
    flame(point, 1);
    EXPECT_EQ(plant.burnProgress[4], 107) << "nine hits, less one per step";
    Step(plant);
    EXPECT_FLOAT_EQ(plant.burnLife[4], 0.96f);

    // Kept above 100 (the cap is 700), the point burns out in 25 steps, with a flame at each
    // progress that is a multiple of 20: 700 and 680.
    flame(point, 60);
    EXPECT_EQ(plant.burnProgress[4], 700);
    // Undoes the loss from the step above, so the count starts at a full life: 25 × 0.04 = 1.
    plant.burnLife[4] = 1.0f;
    int steps = 0;
    // The bound of 100 ends the loop with a failed check instead of hanging if the life stops
    // falling.
    while (plant.burnLife[4] > 0 && steps < 100) {
        Step(plant);
        ++steps;
    }
    EXPECT_EQ(steps, 25);
    EXPECT_TRUE(point.get__Hurtable_IsDead());
    EXPECT_EQ(plant.colors[3], Framework::Color(255, 255, 255, 255));
    // The heat runs from 700 down to 676 over these steps, so 660 is not reached and the count
    // stays at two. The earlier step at 107 made no flame.
    ASSERT_EQ(chains.flames.size(), 2u);
    EXPECT_EQ(chains.flames[0].burner, &rope);
    EXPECT_LE(chains.flames[0].velocity.Y, -0.1f);
    EXPECT_GE(chains.flames[0].velocity.Y, -0.2f);
    const int32_t progress = plant.burnProgress[4];
    flame(point, 1);
    EXPECT_EQ(plant.burnProgress[4], progress) << "a burnt point ignores further hits";

    // A spent point still counts as burning while its heat lasts; water ends that in one step by
    // setting the heat to 0.
    EXPECT_TRUE(plant.IsBurning());
    Physics::FluidSubmergence wet;
    wet.depth = 4;
    plant.bodies[4]->SetFluidSubmergence(wet);
    Step(plant);
    EXPECT_EQ(plant.burnProgress[4], 0);
    EXPECT_FALSE(plant.IsBurning());
}

TEST_F(Chains, TouchingBiomassTintsASegmentAndCollisionsSoundAtMostEveryTenthOfASecond)
{
    VerletObjectSettings s = Straight();
    s.sprite = "Monsters/monster_tendril_large_2";
    VerletObject& rope = Make({0, 0}, {80, 0}, s);
    // The sound's name is built from the sprite's, under a common prefix, and is looked up while
    // the chain is being built.
    EXPECT_EQ(chains.lookedUp.front(), "sounds/verlet/Monsters/monster_tendril_large_2");
    ASSERT_NE(rope.Sprite(), nullptr);
    Physics::PhysicalPoint other({40, 0}, 1, 1, 1);
    Physics::Bodies::SinglePointBody biomass(&world.physics, &other, 4, 1, false, 1);
    biomass.collisionFlags = CollisionMask::LIGHT_BIOMASS;
    rope.Item(3)->SetPosition({24, 0});

    // The first hit is too slow to sound and does not start the waiting time, or the one at 0.01
    // would be silent too. The hit at 0.06 comes 0.05 s after that sound and is dropped. It does
    // not restart the wait either, since 0.12 is just 0.06 s later but 0.11 s after the last
    // sound.
    const struct {
        double at;
        float speed;
        bool sounds;
        float volume;
    } hits[] = {
        {0.00, 1.5f, false, 0},
        {0.01, 3.5f, true, 0.3f},
        {0.06, 9.0f, false, 0},
        {0.12, 10.0f, true, 1.0f},
    };
    const double start = world.clock.time;
    std::size_t expected = 0;
    for (const auto& hit : hits) {
        SCOPED_TRACE(hit.at);
        world.clock.time = start + hit.at;
        rope.OnBodyCollision(Physics::BodyCollision(rope.bodies[3].get(), &biomass, Vector2(hit.speed, 0), Vector2()));
        if (hit.sounds) {
            ++expected;
            ASSERT_EQ(chains.sounds.size(), expected);
            EXPECT_NEAR(chains.sounds.back().second, hit.volume, 1e-5f);
            // The sound is placed at the biomass's point, not at (24, 0), where the rope's own
            // point is.
            EXPECT_EQ(chains.sounds.back().first, Vector2(40, 0));
        }
        EXPECT_EQ(chains.sounds.size(), expected);
    }
    // Four touches of biomass, each 1 % of the way to (255, 102, 102).
    const Framework::Color tinted = rope.colors[3];
    // Red already equals the target's 255, so the tint shows in green. Hits that made no sound
    // tinted the segment as well, and the neighbouring segment keeps its white.
    EXPECT_EQ(tinted.R, 255);
    EXPECT_LT(tinted.G, 255);
    EXPECT_EQ(rope.colors[2], Framework::Color(255, 255, 255, 255));
    // The body lives on this function's stack but is known to the physics world, which outlives
    // it, so it is taken out before it is destroyed.
    biomass.Deactivate();
}

TEST_F(Chains, WindPushesEachPointByItsOwnFieldOnlyWhenThereIsWind)
{
    VerletObjectSettings s = Straight();
    s.windMultiplier = 0.25f;
    // The rope runs diagonally, so its points differ in both coordinates and a field that varies
    // with position gives them different forces.
    VerletObject& rope = Make({0, -40}, {80, 40}, s);
    chains.wind = Vector2(3, -1);
    world.physics.SynchronizeWithMainThread();
    rope.Update();
    for (int32_t i = 0; i < rope.Count(); ++i)
        EXPECT_EQ(rope.Item(i)->Force(), Vector2(0, 0)) << "no wind strength, no force: " << i;
    chains.windStrength = 0.5f;
    // No physics step runs between the updates, so the points have not moved and Force holds what
    // the chain itself applied.
    rope.Update();
    for (int32_t i = 0; i < rope.Count(); ++i) {
        // The force is the field at the point times the wind multiplier times twice the body
        // radius: 0.25 × 5.1 × 2 = 2.55.
        const Vector2 expected = chains.Wind(rope.Item(i)->Position()) * (0.25f * 5.1f * 2.0f);
        EXPECT_NEAR(rope.Item(i)->Force().X, expected.X, 1e-4f) << i;
        EXPECT_NEAR(rope.Item(i)->Force().Y, expected.Y, 1e-4f) << i;
    }
    EXPECT_NE(rope.Item(0)->Force(), rope.Item(rope.Count() - 1)->Force()) << "each point reads the field where it is";
}

// The point count is a length divided by the segment length, so a segment of 0 has no usable
// result. The settings must be refused before anything is built from them.
TEST_F(Chains, ASegmentUnderOneOrAMassMultiplierOfZeroIsRefusedNamingTheChainAndTheKey)
{
    struct Case {
        const char* name;
        VerletMode mode;
        bool catenary;
        float segment, mass;
        const char* key;
    } cases[] = {
        {"a straight rope of segment 0", VerletMode::ROPE, false, 0, 1, "\"SegmentLength\" of at least 1, not 0"},
        {"a catenary rope of segment 0", VerletMode::ROPE, true, 0, 1, "\"SegmentLength\""},
        {"a plant of segment 0", VerletMode::PLANT, false, 0, 1, "\"SegmentLength\""},
        {"a segment of half a pixel", VerletMode::ROPE, false, 0.5f, 1, "\"SegmentLength\""},
        {"a mass multiplier of 0", VerletMode::PLANT, false, 8, 0, "positive \"MassMultiplier\", not 0"},
        {"a negative mass multiplier", VerletMode::ROPE, false, 8, -1, "\"MassMultiplier\""},
        {"a mass multiplier that is no number", VerletMode::ROPE, false, 8, std::nanf(""), "\"MassMultiplier\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VerletObjectSettings s = Straight(c.mode);
        s.isCatenary = c.catenary;
        s.segmentLength = c.segment;
        // NaN compares false with everything, so a check written as "not above 0" catches it while
        // "0 or less" would let it through.
        s.massMultiplier = c.mass;
        s.sprite = "Objects/cobweb";
        made.push_back(std::make_unique<VerletObject>());
        try {
            made.back()->Initialize(chains, {10, 20}, {90, 20}, s);
            ADD_FAILURE() << "built";
        } catch (const Zividuz::Scene::ObjectArgumentsException& e) {
            // The message has to lead a level's author to the chain, so it must hold the sprite,
            // both ends and the offending key.
            const std::string message = e.what();
            EXPECT_NE(message.find(c.key), std::string::npos) << message;
            EXPECT_NE(message.find("verlet chain of \"Objects/cobweb\" from (10, 20) to (90, 20)"), std::string::npos)
                << message;
        }
        EXPECT_EQ(made.back()->Count(), 0) << "nothing was built";
    }

    // A refused rebuild keeps the chain it had, bodies and joints included.
    VerletObject& rope = Make({0, 0}, {80, 0}, Straight());
    const auto* first = rope.Item(0);
    // Changing the settings directly and rebuilding tests the order inside InitializeCore: the
    // check comes before the old points are dropped, so the first point is still the same object.
    rope.settings.segmentLength = 0;
    EXPECT_THROW(rope.InitializeCore(chains), Zividuz::Scene::ObjectArgumentsException);
    EXPECT_EQ(rope.Count(), 10);
    EXPECT_EQ(rope.Item(0), first);
}

TEST_F(Chains, ChainsFromLevelsAndSavesHoldAtMost4096PointsThoseBuiltInCodeAnyNumber)
{
    made.push_back(std::make_unique<VerletObject>());
    VerletObject& read = *made.back();
    // The limit is a field of the chain, set by whoever reads one from data. Chains made through
    // Make leave it alone, which is why the last line can build 5000 points.
    read.pointLimit = VerletObject::maxReadPoints;
    try {
        read.Initialize(chains, {0, 0}, {8.0f * 4097, 0}, Straight());
        ADD_FAILURE() << "built";
    } catch (const Zividuz::Scene::ObjectArgumentsException& e) {
        EXPECT_NE(std::string(e.what()).find("more than the 4096"), std::string::npos) << e.what();
    }
    // The limit is inclusive: 4096 points pass where 4097 were refused, and the same object can be
    // initialized again after a refusal.
    read.Initialize(chains, {0, 0}, {8.0f * 4096, 0}, Straight());
    EXPECT_EQ(read.Count(), 4096);
    VerletObjectSettings plant = Straight(VerletMode::PLANT);
    // A plant's cap of 16 is applied before the limit is checked, so a length worth 5000 segments
    // is no error.
    read.Initialize(chains, {0, 0}, {8.0f * 5000, 0}, plant);
    EXPECT_EQ(read.Count(), 16) << "a plant stays within its own cap";
    EXPECT_EQ(Make({0, 0}, {8.0f * 5000, 0}, Straight()).Count(), 5000);
}

TEST_F(Chains, ASpriteSetDirectlyIsNotKeptInTheSettings)
{
    VerletObjectSettings s = Straight();
    s.sprite = "Monsters/monster_tendril_large_2";
    VerletObject& rope = Make({0, 0}, {80, 0}, s);
    Zividuz::Graphics::Sprite* sprite = rope.Sprite();
    // Even the sprite the chain already uses counts as set directly: its name is cleared from the
    // settings, so a rebuild has nothing to look it up by.
    rope.SetSprite(sprite);
    EXPECT_EQ(rope.Sprite(), sprite);
    EXPECT_TRUE(rope.settings.sprite.empty());
    rope.InitializeForLoad(chains);
    EXPECT_EQ(rope.Sprite(), nullptr) << "rebuilt from the settings, without a strip sprite";
}

namespace {

struct ChainSaves : Chains {
    Saves::DataModelCache cache;

    void SetUp() override
    {
        // This override replaces the base fixture's SetUp, so it has to call it, or no room would
        // be loaded. The saved types are registered before the cache is built from their list.
        Chains::SetUp();
        Objects::RegisterSavedTypes();
        cache.Initialize(Saves::SavedTypes::Types());
    }
    // Through the save serializer and back, ready to restore over the test's chain world.
    Saves::DataInstances Serialized(const Saves::DataInstances& table, bool binary)
    {
        Saves::DataInstances read = TestSupport::SaveRoundTrip(table, binary, cache);
        // A restored chain needs a world to build its bodies in, and a save does not contain one.
        // It is handed over before the records are read.
        read.Provide<Objects::IVerletWorld>(&chains);
        read.InitializeRead(nullptr);
        return read;
    }
};

// Takes a restored chain out of the physics before its table frees it.
struct DisposedChain {
    CreatureWorld* world;
    VerletObject* chain = nullptr;
    ~DisposedChain()
    {
        // The same order as in the fixture's TearDown. A failed load leaves the pointer null, and
        // then there is nothing to dispose.
        world->physics.SynchronizeWithMainThread();
        if (chain)
            chain->Dispose();
    }
};

} // namespace

TEST_F(ChainSaves, AHalfBurntPlantComesBackWithItsPointsBurningTintsAndBrokenBends)
{
    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        VerletObjectSettings settings = Straight(VerletMode::PLANT);
        // Makes the plant draw its own seed, so the test fails if the save stores -1 and the
        // rebuild draws different leaves.
        settings.seed = -1;
        VerletObject& plant = Make(Vector2(100, 200), Vector2(100, 120), settings);
        plant.FixA(Vector2(100, 200));
        plant.limitDisplayedLength = true;
        plant.SetCollisionFlags(CollisionMask::DESTRUCTIBLE_BG);
        plant.SetCollideWith(static_cast<CollisionMask>(0x91001));
        // A few steps move the points off their start layout; otherwise a rebuild from the
        // settings alone could pass for a restored position.
        Step(plant, 5);
        plant.burnLife[4] = 0;
        plant.burnLife[5] = 0.5f;
        plant.burnProgress[5] = 150;
        plant.isBurning = true;
        plant.colors[2] = Framework::Color(255, 102, 102);
        // The third angle joint, one of those with the breaking limit 0.7. It is set as broken by
        // hand, and the loop at the end checks that no other bend comes back broken.
        const std::size_t bend = static_cast<std::size_t>(plant.angleJointsStart) + 2;
        static_cast<Physics::FuzzyAngleJoint&>(*plant.joints[bend]).isBroken = true;
        plant.Item(3)->SetVelocity(Vector2(1.5f, -2));

        Saves::DataInstances table(&cache);
        // The first object saved gets the number 1, which is what Load asks for below; its record
        // sits at index 0 of the table.
        ASSERT_EQ(table.Save(&plant), 1);
        Saves::DataInstances read = Serialized(table, binary);
        VerletObject* back = read.Load<VerletObject>(1);
        ASSERT_NE(back, nullptr);
        // Declared after the table, so it is destroyed first and the chain leaves the physics
        // while its memory is still owned.
        DisposedChain restored{&world, back};

        EXPECT_EQ(back->settings.seed, plant.settings.seed) << "the drawn seed is kept";
        EXPECT_EQ(back->settings.mode, VerletMode::PLANT);
        EXPECT_TRUE(back->IsFixedA());
        EXPECT_EQ(back->fixA, Vector2(100, 200));
        EXPECT_FALSE(back->IsFixedB());
        EXPECT_TRUE(back->limitDisplayedLength);
        EXPECT_EQ(back->CollisionFlags(), CollisionMask::DESTRUCTIBLE_BG);
        EXPECT_EQ(static_cast<uint64_t>(back->CollideWith()), 0x91001u);
        EXPECT_EQ(back->colors, plant.colors);
        EXPECT_EQ(back->leaves, plant.leaves) << "the same seed rebuilds the same leaves";
        ASSERT_EQ(back->Count(), plant.Count());
        for (int32_t i = 0; i < plant.Count(); ++i) {
            EXPECT_EQ(back->Item(i)->Position(), plant.Item(i)->Position()) << i;
            EXPECT_EQ(back->Item(i)->Velocity(), plant.Item(i)->Velocity()) << i;
            EXPECT_EQ(back->Item(i)->mass, plant.Item(i)->mass) << i;
        }
        EXPECT_EQ(back->burnLife, plant.burnLife);
        EXPECT_EQ(back->burnProgress, plant.burnProgress);
        EXPECT_TRUE(back->IsBurning());
        for (std::size_t j = static_cast<std::size_t>(back->angleJointsStart); j < back->joints.size(); ++j)
            EXPECT_EQ(static_cast<Physics::FuzzyAngleJoint&>(*back->joints[j]).isBroken, j == bend) << j;
        // Restored chains wait for their chamber.
        EXPECT_FALSE(back->bodies[1]->IsActive());
    }
}

TEST_F(ChainSaves, ARecordThatDoesNotFitItsRebuiltChainIsRefused)
{
    VerletObject& rope = Make(Vector2(100, 100), Vector2(180, 100), Straight());
    // Each case damages one field of a good record and names the text expected after
    // "VerletObject+Data." in the error, so the message has to point at the damaged field.
    struct Case {
        const char* what;
        std::function<void(VerletObject::Data&)> edit;
    };
    // The rope has ten points, so one point fewer or one color more no longer fits. The last two
    // cases fail in the rebuild itself: a segment of 0, and a length of 40000, which makes 5000
    // points against the limit of 4096 for chains that are read.
    const Case cases[] = {
        {"points", [](VerletObject::Data& d) { d.points.pop_back(); }},
        {"colors", [](VerletObject::Data& d) { d.colors.push_back(Framework::Color::White()); }},
        {"burnLife", [](VerletObject::Data& d) { d.burnLife.clear(); }},
        {"points[0]", [](VerletObject::Data& d) { d.points[0].p.X = std::numeric_limits<float>::infinity(); }},
        {"settings.mode", [](VerletObject::Data& d) { d.settings.mode = static_cast<VerletMode>(7); }},
        {"isBroken", [](VerletObject::Data& d) { d.isBroken.push_back(true); }},
        {"settings: A verlet chain", [](VerletObject::Data& d) { d.settings.segmentLength = 0; }},
        {"settings: A verlet chain", [](VerletObject::Data& d) { d.end = Vector2(100 + 8 * 5000, 100); }},
    };
    for (const Case& c : cases) {
        // A new table per case keeps the damage of one from reaching the next; the rope itself is
        // not changed.
        Saves::DataInstances table(&cache);
        table.Save(&rope);
        c.edit(static_cast<VerletObject::Data&>(*table.data[0]));
        Saves::DataInstances read = Serialized(table, false);
        try {
            DisposedChain restored{&world, read.Load<VerletObject>(1)};
            ADD_FAILURE() << c.what << " loaded";
        } catch (const Zividuz::Engine::EngineException& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(std::string("VerletObject+Data.") + c.what), std::string::npos) << message;
        }
    }
}

TEST_F(ChainSaves, TheSystemStepsActivatesDrawsAndSavesItsChains)
{
    VerletObject& a = Make(Vector2(100, 100), Vector2(180, 100), Straight());
    VerletObject& b = Make(Vector2(100, 150), Vector2(180, 150), Straight());
    Objects::VerletObjectSystem system;
    EXPECT_EQ(system.mainOrder, Scene::ObjectTypeOrder::VERLET);
    EXPECT_EQ(system.usedLayers, (std::vector<Scene::ObjectLayers>{Scene::ObjectLayers::UPDATE, Scene::ObjectLayers::BG1}));
    EXPECT_EQ(system.LayerOrder(Scene::ObjectLayers::BG1), static_cast<int32_t>(Scene::ObjectTypeOrder::VERLET));
    // The chain creates the kind of system it belongs to, and the caller owns the result.
    std::unique_ptr<Scene::ObjectSystem> made(a.CreateParentObjectSystem(nullptr, 0));
    EXPECT_NE(dynamic_cast<Objects::VerletObjectSystem*>(made.get()), nullptr);
    system.Add(static_cast<Engine::GameObject&>(a));
    system.Add(static_cast<Engine::GameObject&>(b));
    EXPECT_EQ(system.EntitiesCount(), 2);

    a.FixB(Vector2(200, 100));
    b.FixB(Vector2(200, 150));
    // The pins above take hold in an update, so finding both ends moved proves that the system
    // passed its update on to both chains. No physics step follows, so the positions match
    // exactly.
    world.physics.SynchronizeWithMainThread();
    system.Update();
    EXPECT_EQ(a.B()->Position(), Vector2(200, 100)) << "the pin took effect in the system's update";
    EXPECT_EQ(b.B()->Position(), Vector2(200, 150));
    // Leaving the chamber takes the chains' bodies out of action and entering it brings them back;
    // this is the activation that restored chains wait for.
    system.OnChamberDeactivate();
    EXPECT_FALSE(a.bodies[0]->IsActive());
    EXPECT_FALSE(b.bodies[0]->IsActive());
    system.OnChamberActivate();
    EXPECT_TRUE(a.bodies[0]->IsActive());
    EXPECT_TRUE(b.bodies[0]->IsActive());

    Saves::DataInstances table(&cache);
    ASSERT_EQ(table.Save(&system), 1);
    const auto& record = static_cast<Objects::VerletObjectSystem::Data&>(*table.data[0]);
    ASSERT_EQ(record.entities.size(), 2u);
    // The system's record refers to its chains by number, and two chains must not share one, or
    // loading would give the same chain twice.
    EXPECT_NE(record.entities[0].i, record.entities[1].i);
}
