// Lamps and lamp strips over the headless creature world: the cord, body, joint and light a
// lamp is built with, tearing, breaking, holding, flicker and brightness, and the strip's bulbs,
// ties and nodes.
#include "LampWorld.h"
#include "../saves/SaveRoundTrip.h"

#include "engine/errors/EngineException.h"
#include "engine/objects/HurtType.h"
#include "gameplay/objects/scenery/Lamp.h"
#include "gameplay/objects/scenery/VerletLampStrip.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/joints/DistanceJoint.h"
#include "gameplay/objects/creature/CreatureData.h"
#include "saves/DataInstances.h"
#include "saves/DataModelCache.h"
#include "saves/SavedTypes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace LampTesting;
using Objects::Lamp;
using Objects::VerletLampStrip;
using Framework::Color;
using Physics::CollisionMask;

constexpr Color warm{255, 220, 160, 255};

// Builds lamps in a loaded room and steps them by hand. LampWorld records the sounds, sparks and
// hurts that the lamps cause, and the tests read them from there.
struct Lamps : ::testing::Test {
    CreatureWorld world;
    LampWorld lamps{world};

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        // Frames 2 and 3 are the broken looks, so "lamp" with four frames can break while "two"
        // has none to show.
        world.sprites.AddSpritesheet("LampTest", CreatureWorld::TestSheet({{"lamp", 12, 12, 4}, {"two", 12, 12, 2}}));
    }

    // The hook is straight above the lamp at y 16. The chamber is activated here, which puts the
    // body into physics; Fixed leaves that call out.
    std::unique_ptr<Lamp> Hanging(float initState = 1, float flickering = 0, Vector2 at = {100, 80})
    {
        auto lamp = std::make_unique<Lamp>();
        lamp->Initialize(lamps, Vector2(at.X, 16), at, warm, 1, 64, 16, false, "LampTest/lamp", true, initState,
                         flickering);
        lamp->OnChamberActivate();
        return lamp;
    }
    std::unique_ptr<Lamp> Fixed(float intensity, float initState = 1)
    {
        auto lamp = std::make_unique<Lamp>();
        lamp->Initialize(lamps, Vector2(300, 16), Vector2(300, 24), warm, intensity, 64, 16, true, "LampTest/lamp",
                         false, initState, 0);
        return lamp;
    }
    // All lamps update before the one physics step they share. The order matters, because a lamp
    // sets its hook pin and tests its cord in Update, ahead of the solve.
    void Step(std::initializer_list<Lamp*> each, int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            for (Lamp* l : each)
                l->Update();
            lamps.Step();
        }
    }
};

TEST_F(Lamps, AHangingLampHangsOnAStraightCordPinnedAtItsHook)
{
    auto lamp = Hanging();
    // The lamp is 80 - 16 = 64 px below its hook and the cord stops 8 px short of that length: 56
    // / 8 = 7 points, at y 16, 24 and so on to 64.
    Objects::VerletObject& cord = *lamp->Cord();
    // 56 px from the hook to one segment short of the lamp, in 8-px segments from the hook.
    ASSERT_EQ(cord.Count(), 7);
    EXPECT_EQ(cord.A()->Position(), Vector2(100, 16));
    EXPECT_EQ(cord.B()->Position(), Vector2(100, 64));
    EXPECT_TRUE(cord.IsFixedA());
    EXPECT_FALSE(cord.IsFixedB());
    EXPECT_EQ(cord.CollideWith(), static_cast<CollisionMask>(0x189843));
    // The cord belongs to no collision category of its own, although it has a mask of what it
    // collides with.
    EXPECT_EQ(cord.CollisionFlags(), CollisionMask::NONE);

    const auto& body = *lamp->LampBody();
    EXPECT_EQ(body.radius, 6.0f);
    EXPECT_EQ(body.collisionFlags, CollisionMask::DYNAMIC_OBSTACLE);
    EXPECT_EQ(body.collideWith, static_cast<CollisionMask>(0x1c92cb));
    EXPECT_EQ(body.grabImportance, Physics::GrabPriority::BACKGROUND);
    EXPECT_FLOAT_EQ(body.restitution, 0.1f);
    EXPECT_FLOAT_EQ(body.repel, 0.1f);
    EXPECT_TRUE(body.IsDynamic());

    // The joint keeps the distance it was made at.
    EXPECT_FLOAT_EQ(lamp->CordJoint()->Distance(), 16.0f);
    EXPECT_FLOAT_EQ(lamp->cordJointDistance, 16.0f);
    EXPECT_FLOAT_EQ(lamp->CordJoint()->hardness, 1.0f);
    ASSERT_TRUE(lamp->Light().has_value());
    EXPECT_FALSE(lamp->Light()->IsCastingShadows());

    // It hangs from its hook: the pin is set before each physics step, whose solve gives it a
    // few pixels under the lamp's weight.
    Step({lamp.get()}, 60);
    EXPECT_LT((lamp->Cord()->A()->Position() - Vector2(100, 16)).Length(), 6.0f);
    EXPECT_GT(lamp->LampPoint().Position().Y, 70.0f);
    EXPECT_FALSE(lamp->get_IsCordCutOff());
}

TEST_F(Lamps, ASpriteWithoutABrokenFrameFailsTheBuildNamingTheSpriteAndTheLamp)
{
    Lamp lamp;
    try {
        lamp.Initialize(lamps, Vector2(100, 16), Vector2(100, 80), warm, 1, 64, 16, false, "LampTest/two", true, 1, 0);
        // FAIL returns from the test and doesn't throw, so the handler below can't swallow it.
        FAIL() << "a two-frame lamp was built";
    } catch (const std::exception& e) {
        const std::string m = e.what();
        // The message must name both the sprite and the lamp's position, so that a bad lamp can be
        // found in a level.
        EXPECT_NE(m.find("LampTest/two"), std::string::npos) << m;
        EXPECT_NE(m.find("lamp at (100, 80)"), std::string::npos) << m;
    }
    Lamp missing;
    EXPECT_ANY_THROW(missing.Initialize(lamps, Vector2(100, 16), Vector2(100, 80), warm, 1, 64, 16, false,
                                        "LampTest/none", true, 1, 0));
}

TEST_F(Lamps, AFastPullBelowTheHookTearsTheCord)
{
    auto lamp = Hanging();
    Step({lamp.get()}, 2);
    // Exactly 8 px a step holds.
    lamp->Cord()->Item(1)->SetVelocity(Vector2(8, 0));
    // Update runs straight after the velocity is set, with no physics step between, so the test
    // sees exactly this speed at the first point below the hook.
    lamp->Update();
    EXPECT_FALSE(lamp->get_IsCordCutOff());
    lamps.Step();

    lamp->Cord()->Item(1)->SetVelocity(Vector2(12, 0));
    lamp->Update();
    EXPECT_TRUE(lamp->get_IsCordCutOff());
    EXPECT_FALSE(lamp->Cord()->IsFixedA());
    ASSERT_EQ(lamps.Count("sounds/demolition/cable_pull"), 1);
    EXPECT_EQ(lamps.heard.back().volume, 1.0f);
    EXPECT_EQ(lamps.heard.back().type, Zividuz::Sounds::AISoundType::ENVIRONMENT);
    // Tearing widens the mask by one bit: 0x1c92cb already contains 0x40000 and 0x8, so of 0x4000c
    // only 0x4 is new.
    EXPECT_EQ(lamp->LampBody()->collideWith, static_cast<CollisionMask>(0x1c92cb | 0x4000c));

    // Sparks leave the hook end on every 10th step of the 0.1 s effect (6 steps), then the lamp
    // falls and breaks on the floor at y 240.
    lamps.sparks.clear();
    // The cap of 200 steps ends the loop if the lamp never lands; the check on IsDestroyed then
    // fails.
    for (int i = 0; i < 200 && !lamp->IsDestroyed(); ++i)
        Step({lamp.get()});
    // A 6-step effect contains at most one 10th step, and breaking adds one burst of its own,
    // hence two at most.
    EXPECT_LE(lamps.sparks.size(), 2u);
    EXPECT_TRUE(lamp->IsDestroyed()) << "the torn lamp breaks when it strikes the floor";
    EXPECT_EQ(lamps.Count("sounds/demolition/lamp_hit"), 1);
    EXPECT_GE(lamp->BrokenSprite(), 2);
    EXPECT_LT(lamp->BrokenSprite(), 4);
}

TEST_F(Lamps, OnlyATornLampHurtsWhatItFallsOn)
{
    // A person standing under each lamp: a static body of the CHARACTER category.
    struct Person {
        // The point is declared before the body because the body is constructed with its address.
        Physics::PhysicalPoint point;
        Physics::Bodies::SinglePointBody body;
        Person(Physics::PhysicsSystem& physics, Vector2 at)
            : point(at, 1.0f, 1.0f, 0.0f), body(&physics, &point, 8.0f, 1.0f, false, 1.0f)
        {
            // The person's category and mask match the lamp body's DYNAMIC_OBSTACLE flag, so
            // contacts with a lamp can be reported.
            body.collisionFlags = CollisionMask::CHARACTER;
            body.collideWith = CollisionMask::DYNAMIC_OBSTACLE;
            body.Activate();
        }
        // The body leaves physics before it and its point are destroyed.
        ~Person() { body.RemoveReferences(); }
    };
    auto torn = Hanging(1, 0, Vector2(100, 80));
    auto intact = Hanging(1, 0, Vector2(300, 80));
    Person under(world.physics, Vector2(100, 180));
    // Only 12 px from the intact lamp, less than the two radii of 8 and 6 together, so they touch
    // without any fall.
    Person beside(world.physics, Vector2(312, 80));
    // 12 px a step is over the limit of 8 and tears this cord, while the other lamp only gets a
    // push of 3 towards its neighbour.
    torn->Cord()->Item(1)->SetVelocity(Vector2(0, 12));
    intact->LampPoint().SetVelocity(Vector2(3, 0));
    for (int i = 0; i < 90; ++i)
        Step({torn.get(), intact.get()});
    ASSERT_TRUE(torn->get_IsCordCutOff());
    // Needed before the loop, which would pass without checking anything if no hurt had been
    // recorded.
    ASSERT_FALSE(lamps.hurts.empty()) << "the falling lamp struck the person under it";
    for (const auto& hurt : lamps.hurts) {
        EXPECT_EQ(hurt.aggressor, torn.get()) << "a lamp on its cord hurts nobody";
        EXPECT_EQ(hurt.target, &under.body);
        EXPECT_EQ(hurt.modifier, 1.0f);
    }
}

TEST_F(Lamps, BreakingNeedsMoreThanFourAndHappensOnce)
{
    auto lamp = Hanging();
    lamp->TestDestroy(Vector2(4, 0));
    EXPECT_FALSE(lamp->IsDestroyed()) << "exactly 4 does not break";
    // The length decides, not a single component: (3, 2.9) is about 4.17 long, although neither
    // part exceeds 4.
    lamp->TestDestroy(Vector2(3, 2.9f));
    EXPECT_TRUE(lamp->IsDestroyed());
    ASSERT_EQ(lamps.sparks.size(), 1u);
    EXPECT_EQ(lamps.sparks[0].count, 40);
    EXPECT_EQ(lamps.sparks[0].speed, 3.0f);
    EXPECT_EQ(lamps.Count("sounds/demolition/lamp_hit"), 1);
    EXPECT_TRUE(lamp->get__Hurtable_IsDead());
    // A broken lamp gives no halo and absorbs no more shots.
    Step({lamp.get()}, 3);
    EXPECT_EQ(lamp->Halo()->Intensity(), 0.0f);
    EXPECT_FALSE(lamp->_Hurtable_AbsorbsDamage(Engine::HurtType::MACHINE_GUN, nullptr));
    // Goes past the absorb check and hits the broken lamp directly; the sound count must stay at
    // 1.
    lamp->_Hurtable_Hurt(Engine::HurtType::MACHINE_GUN, nullptr, 1, {}, {}, nullptr);
    EXPECT_EQ(lamps.Count("sounds/demolition/lamp_hit"), 1) << "it never breaks again";
}

TEST_F(Lamps, OnlyAMachineGunBreaksALampAndIsAbsorbed)
{
    struct Case {
        Engine::HurtType type;
        bool breaks;
    };
    for (const Case c : {Case{Engine::HurtType::FLAME, false}, Case{Engine::HurtType::EXPLOSION, false},
                         Case{Engine::HurtType::MACHINE_GUN, true}}) {
        // A new lamp for each case, because a broken one would refuse later damage whatever its
        // type.
        auto lamp = Hanging();
        EXPECT_EQ(lamp->_Hurtable_AbsorbsDamage(c.type, nullptr), c.breaks);
        lamp->_Hurtable_Hurt(c.type, nullptr, 1, {}, {}, nullptr);
        EXPECT_EQ(lamp->IsDestroyed(), c.breaks) << static_cast<int>(c.type);
    }
}

TEST_F(Lamps, TheBrokenFrameIsNeverTheLampOrItsGlow)
{
    std::set<int32_t> frames;
    // The frame is drawn at random, so many lamps are broken and the set must end up with exactly
    // the two allowed values.
    for (int i = 0; i < 40; ++i) {
        auto lamp = Hanging();
        lamp->Destroy();
        frames.insert(lamp->BrokenSprite());
    }
    EXPECT_EQ(frames, (std::set<int32_t>{2, 3}));
}

TEST_F(Lamps, AHeldLampPassesThroughTheCreatureForSixtySteps)
{
    auto lamp = Hanging();
    Physics::Body* held = lamp->_Holdable_Hold(nullptr, nullptr, Vector2(110, 80), Vector2(1, 0),
                                               Engine::HoldType{}, -1);
    EXPECT_EQ(held, lamp->LampBody());
    EXPECT_EQ(lamp->LampBody()->collisionFlags, CollisionMask::NONE);
    // Only the BIOMASS bit is tested here; the full masks are compared after the hold has run out.
    EXPECT_EQ(lamp->LampBody()->collideWith & CollisionMask::BIOMASS, CollisionMask::NONE);
    EXPECT_EQ(lamp->Cord()->CollideWith() & CollisionMask::BIOMASS, CollisionMask::NONE);
    // Step 59 is the last one without collision and step 60 restores it, which pins the limit from
    // both sides.
    Step({lamp.get()}, 59);
    EXPECT_EQ(lamp->LampBody()->collisionFlags, CollisionMask::NONE);
    Step({lamp.get()});
    EXPECT_EQ(lamp->LampBody()->collisionFlags, CollisionMask::DYNAMIC_OBSTACLE);
    // Body and cord return to the same masks they were built with, so nothing of the hold is left
    // behind.
    EXPECT_EQ(lamp->LampBody()->collideWith, static_cast<CollisionMask>(0x1c92cb));
    EXPECT_EQ(lamp->Cord()->CollideWith(), static_cast<CollisionMask>(0x189843));
}

TEST_F(Lamps, BrightnessFollowsTheNodeAndAFixedLampsIntensity)
{
    // A node value of 0.02 counts as dark, and a full value gives full brightness.
    EXPECT_EQ(Lamp::Brightness(0.02f), 0.0f);
    EXPECT_FLOAT_EQ(Lamp::Brightness(1.0f), 1.0f);
    auto dark = Hanging(0.02f);
    auto half = Fixed(0.5f);
    auto full = Fixed(1.0f);
    auto bright = Hanging(1.0f, 0, Vector2(200, 80));
    bright->intensity = 0.25f; // a hanging lamp's halo ignores it
    // One step is enough for Update to carry the brightness to the halo: node value 1 times
    // intensity 0.5 gives 0.5 for the half lamp.
    Step({dark.get(), half.get(), full.get(), bright.get()});
    EXPECT_EQ(dark->Halo()->Intensity(), 0.0f);
    EXPECT_FLOAT_EQ(half->Halo()->Intensity(), 0.5f);
    EXPECT_FLOAT_EQ(full->Halo()->Intensity(), 1.0f);
    EXPECT_FLOAT_EQ(bright->Halo()->Intensity(), 1.0f);
}

TEST_F(Lamps, FlickeringDimsForTwoStepsInBursts)
{
    auto steady = Hanging(1, 0);
    auto flicker = Hanging(1, 2, Vector2(200, 80));
    // Runs of dimmed steps are counted in a row; a single step at full brightness ends a run.
    int dimmed = 0, longestRun = 0, run = 0;
    for (int i = 0; i < 600; ++i) {
        Step({steady.get(), flicker.get()});
        // The steady lamp shares every step with the flickering one and serves as the control.
        EXPECT_EQ(steady->FlickerMultiplier(), 1.0f);
        const float m = flicker->FlickerMultiplier();
        if (m < 1.0f) {
            // The multiplier lies between 0.7 and 0.9; the small margin allows for float rounding.
            EXPECT_GE(m, 0.7f - 1e-5f);
            EXPECT_LE(m, 0.9f + 1e-5f);
            ++dimmed;
            longestRun = std::max(longestRun, ++run);
        } else {
            run = 0;
        }
    }
    EXPECT_GT(dimmed, 20) << "the lamp flickers";
    // A flicker lasts two steps; the next one comes 0.06 s or more later.
    EXPECT_EQ(longestRun, 2);
}

TEST_F(Lamps, AFixedLampsBodyIsNeverActivated)
{
    auto lamp = Fixed(1);
    // Activating the chamber must leave a fixed lamp's body out of physics, unlike the hanging
    // lamp further down, whose body follows the chamber.
    lamp->OnChamberActivate();
    EXPECT_FALSE(lamp->LampBody()->IsActive());
    EXPECT_EQ(lamp->Cord(), nullptr);
    auto hanging = Hanging();
    hanging->OnChamberDeactivate();
    EXPECT_FALSE(hanging->LampBody()->IsActive());
    hanging->OnChamberActivate();
    EXPECT_TRUE(hanging->LampBody()->IsActive());
}

// Adds lamp strips: a cord fixed at both ends with small lamps tied to its inner points.
struct LampStrips : Lamps {
    std::unique_ptr<VerletLampStrip> Strip(bool isOn, Vector2 begin, Vector2 end)
    {
        auto strip = std::make_unique<VerletLampStrip>();
        // Each colour has its own red value, so a bulb's red tells which of the six it received.
        const Color c[6] = {{10, 0, 0, 255}, {20, 0, 0, 255}, {30, 0, 0, 255},
                            {40, 0, 0, 255}, {50, 0, 0, 255}, {60, 0, 0, 255}};
        strip->Initialize(lamps, isOn, begin, end, c[0], c[1], c[2], c[3], c[4], c[5]);
        // The ends are pinned after Initialize, at the same places the cord was built between.
        strip->FixA(begin);
        strip->FixB(end);
        return strip;
    }
    // Only the strip is updated here; it updates its bulbs itself.
    void StepStrip(VerletLampStrip& strip, int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            strip.Update();
            lamps.Step();
        }
    }
};

TEST_F(LampStrips, InnerPointsCarryBulbsColouredFromB)
{
    auto strip = Strip(true, Vector2(100, 60), Vector2(172, 60));
    ASSERT_EQ(strip->Cord()->Count(), 9);
    ASSERT_EQ(strip->Bulbs().size(), 7u);
    // Bulb i takes colour (i + 1) mod 6: bulb 0 gets the second colour with red 20, bulb 5 wraps
    // to the first with red 10, and bulb 6 starts over at 20.
    const uint8_t expected[7] = {20, 30, 40, 50, 60, 10, 20};
    for (size_t i = 0; i < 7; ++i) {
        const Lamp& bulb = *strip->Bulbs()[i];
        EXPECT_EQ(bulb.color.R, expected[i]) << i;
        EXPECT_EQ(bulb.radius, 32.0f);
        EXPECT_EQ(bulb.bleeding, 16.0f);
        EXPECT_EQ(bulb.spriteName, "Objects/smaller_lightbulb");
        EXPECT_FLOAT_EQ(bulb.state->Value(), 0.6f);
        ASSERT_EQ(bulb.Cord()->Count(), 2);
        // Bulb i hangs from cord point i + 1, since point 0 is the fixed end and carries no bulb.
        const Vector2 tie = strip->Cord()->Item(static_cast<int32_t>(i + 1))->Position();
        EXPECT_EQ(bulb.Cord()->A()->Position(), tie);
        EXPECT_LT(bulb.Cord()->B()->Position().X, tie.X) << "the bulb's cord runs to the left";
        EXPECT_EQ(bulb.Cord()->B()->Position().Y, tie.Y);
        EXPECT_FALSE(bulb.Cord()->IsFixedA()) << "the strip's tie holds the bulb, not a hook";
        // Tie and bulb cord begin at the same place, so the joint is made with length zero.
        EXPECT_FLOAT_EQ(strip->Joints()[i]->Distance(), 0.0f);
        EXPECT_FALSE(strip->IsTied(i)) << "ties wait for the chamber";
    }
    strip->OnChamberActivate();
    for (size_t i = 0; i < 7; ++i)
        EXPECT_TRUE(strip->IsTied(i));

    // At 8 px the cord has just its two end points, so there is no inner point to carry a bulb.
    auto bare = Strip(true, Vector2(100, 100), Vector2(108, 100));
    EXPECT_EQ(bare->Cord()->Count(), 2);
    EXPECT_TRUE(bare->Bulbs().empty());
}

TEST_F(LampStrips, IsOnSetsTheMainNodeWhichDrivesTheSixBulbNodes)
{
    for (const bool on : {false, true}) {
        auto strip = Strip(on, Vector2(100, 60), Vector2(132, 60));
        EXPECT_EQ(strip->MainState()->IsOn(), on);
        const Zividuz::Gameplay::Logic::CircuitNode* nodes[6] = {strip->get_BulbA(), strip->get_BulbB(),
                                                                 strip->get_BulbC(), strip->get_BulbD(),
                                                                 strip->get_BulbE(), strip->get_BulbF()};
        // Each of the six nodes has a single source, and its state follows the strip's switch in
        // both cases.
        for (const auto* node : nodes) {
            EXPECT_EQ(node->IsOn(), on);
            EXPECT_EQ(node->Sources().size(), 1u);
        }
        // The bulbs shine whatever the strip's nodes carry.
        for (const Lamp* bulb : strip->Bulbs())
            EXPECT_TRUE(bulb->state->IsOn());
    }
}

TEST_F(LampStrips, ATornBulbFallsAloneAndBreaks)
{
    auto strip = Strip(true, Vector2(100, 60), Vector2(172, 60));
    strip->OnChamberActivate();
    // Lets the strip sag and settle first, so that the tear comes from the speed set below and not
    // from the start.
    StepStrip(*strip, 30);
    Lamp& torn = *strip->Bulbs()[3];
    // Point 1 is the free end of the bulb's two-point cord; 12 px a step exceeds the tearing limit
    // of 8.
    torn.Cord()->Item(1)->SetVelocity(Vector2(0, 12));
    StepStrip(*strip);
    EXPECT_TRUE(torn.get_IsCordCutOff());
    EXPECT_TRUE(strip->IsTied(3)) << "the strip lets go of a torn bulb in its next step";
    // The cord was cut in the previous step, and the strip reacts to it one step later by
    // releasing the joint.
    StepStrip(*strip);
    EXPECT_FALSE(strip->IsTied(3));
    for (int i = 0; i < 240 && !torn.IsDestroyed(); ++i)
        StepStrip(*strip);
    EXPECT_TRUE(torn.IsDestroyed()) << "the bulb fell to the floor and broke";
    // The floor is at y 240, so a bulb broken below y 200 really fell and didn't break up at the
    // strip.
    EXPECT_GT(torn.LampPoint().Position().Y, 200.0f);
    for (size_t i = 0; i < strip->Bulbs().size(); ++i) {
        if (i == 3)
            continue;
        EXPECT_TRUE(strip->IsTied(i));
        EXPECT_FALSE(strip->Bulbs()[i]->IsDestroyed());
        // The strip was built at y 60; a bulb above y 120 has swung or sagged but not fallen.
        EXPECT_LT(strip->Bulbs()[i]->LampPoint().Position().Y, 120.0f) << "bulb " << i << " still hangs";
    }
}

// Takes what a table restored out of the physics before the table frees it.
struct Restored {
    CreatureWorld* world;
    // Must list cords as well as lamps, because each is disposed of separately. The pointers are
    // borrowed; the table keeps ownership.
    std::vector<Engine::GameObject*> objects;
    // The guard is declared after the table it watches, so it is destroyed first and the objects
    // are still alive here.
    ~Restored()
    {
        world->physics.SynchronizeWithMainThread();
        for (Engine::GameObject* o : objects)
            o->Dispose();
    }
};

struct LampSaves : LampStrips {
    Zividuz::Saves::DataModelCache cache;

    void SetUp() override
    {
        // The base loads the room and the lamp sheet before the save types are set up.
        LampStrips::SetUp();
        Objects::RegisterSavedTypes();
        Zividuz::Gameplay::Logic::RegisterSavedTypes();
        Objects::RegisterLampSavedTypes();
        // Comes after the registrations, because the cache is built from the list of types known
        // at this moment.
        cache.Initialize(Zividuz::Saves::SavedTypes::Types());
    }
    // Sends the table through its written form and gives the result back ready to load. The worlds
    // are provided before reading begins, because restored lamps and chains need them to rebuild
    // their bodies and cords.
    Zividuz::Saves::DataInstances Serialized(const Zividuz::Saves::DataInstances& table)
    {
        Zividuz::Saves::DataInstances read = TestSupport::SaveRoundTrip(table, false, cache);
        read.Provide<Objects::ILampWorld>(&lamps);
        read.Provide<Objects::IVerletWorld>(&lamps.chains);
        read.InitializeRead(nullptr);
        return read;
    }
};

TEST_F(LampSaves, ATornBrokenLampComesBackWithItsPointJointAndBrokenFrame)
{
    auto lamp = Hanging();
    Step({lamp.get()}, 5);
    lamp->Cord()->Item(1)->SetVelocity(Vector2(12, 0));
    Step({lamp.get()}, 3);
    lamp->Destroy();
    // Differs from the 16 the lamp was built with, so a joint that measured its distance anew
    // could not pass for a restored one.
    lamp->cordJointDistance = 9.5f;
    lamp->LampPoint().SetVelocity(Vector2(1.5f, -2));
    // Taken from the broken lamp without another step, so the restored position can be compared
    // exactly.
    const Vector2 at = lamp->LampPoint().Position();

    Zividuz::Saves::DataInstances table(&cache);
    // The first object saved gets index 1, the index Load is called with below.
    ASSERT_EQ(table.Save(lamp.get()), 1);
    Zividuz::Saves::DataInstances read = Serialized(table);
    Lamp* back = read.Load<Lamp>(1);
    ASSERT_NE(back, nullptr);
    Restored restored{&world, {back, back->Cord()}};
    EXPECT_TRUE(back->IsHanging());
    EXPECT_TRUE(back->IsDestroyed());
    EXPECT_TRUE(back->get_IsCordCutOff());
    EXPECT_FALSE(back->Cord()->IsFixedA()) << "a torn cord stays off its hook";
    EXPECT_EQ(back->BrokenSprite(), lamp->BrokenSprite());
    EXPECT_FLOAT_EQ(back->CordJoint()->Distance(), 9.5f) << "the saved rest length, not the present distance";
    EXPECT_EQ(back->LampPoint().Position(), at);
    EXPECT_EQ(back->LampPoint().Velocity(), Vector2(1.5f, -2));
    EXPECT_EQ(back->spriteName, "LampTest/lamp");
    EXPECT_FLOAT_EQ(back->state->Value(), 1.0f);
}

TEST_F(LampSaves, AStripComesBackTiedAndARecordThatDoesNotFitItsCordIsRefused)
{
    auto strip = Strip(true, Vector2(100, 60), Vector2(172, 60));
    strip->OnChamberActivate();
    StepStrip(*strip, 10);
    {
        Zividuz::Saves::DataInstances table(&cache);
        ASSERT_EQ(table.Save(strip.get()), 1);
        Zividuz::Saves::DataInstances read = Serialized(table);
        VerletLampStrip* back = read.Load<VerletLampStrip>(1);
        ASSERT_NE(back, nullptr);
        Restored restored{&world, {back, back->Cord()}};
        ASSERT_EQ(back->Bulbs().size(), 7u);
        // Every bulb adds itself and its cord, so seven bulbs bring the list from 2 entries to 16.
        for (Lamp* bulb : back->Bulbs())
            restored.objects.insert(restored.objects.end(), {bulb, bulb->Cord()});
        EXPECT_EQ(back->colors, strip->colors);
        EXPECT_TRUE(back->get_BulbC()->IsOn());
        for (size_t i = 0; i < 7; ++i) {
            EXPECT_FLOAT_EQ(back->Joints()[i]->Distance(), strip->Joints()[i]->Distance()) << i;
            // Compares pointers: the joint must hold the point of the restored cord itself, not
            // merely one at the same position.
            EXPECT_EQ(back->Joints()[i]->b, back->Bulbs()[i]->Cord()->A()) << "tied to the restored bulb's cord";
        }
        back->OnChamberActivate();
        EXPECT_TRUE(back->IsTied(6));
    }
    struct Case {
        const char* what;
        // Changes one list of the saved record so that its length no longer fits the strip.
        std::function<void(VerletLampStrip::Data&)> edit;
    };
    // Lamps and joints each drop to six for seven inner points, and the states get one entry too
    // many; each case damages just one list.
    const Case cases[] = {
        {"lamps", [](VerletLampStrip::Data& d) { d.lamps.pop_back(); }},
        {"states", [](VerletLampStrip::Data& d) { d.states.push_back(d.states.front()); }},
        {"joints", [](VerletLampStrip::Data& d) { d.joints.pop_back(); }},
    };
    for (const Case& c : cases) {
        Zividuz::Saves::DataInstances table(&cache);
        table.Save(strip.get());
        // Record 1 sits at position 0 of the table's data. The edit is made before the round trip,
        // so the damaged record is also the one that gets written and read.
        c.edit(static_cast<VerletLampStrip::Data&>(*table.data[0]));
        Zividuz::Saves::DataInstances read = Serialized(table);
        try {
            read.Load<VerletLampStrip>(1);
            // Not fatal, so the remaining cases still run after one that loads by mistake.
            ADD_FAILURE() << c.what << " loaded";
        } catch (const Zividuz::Engine::EngineException& e) {
            // The refusal must name the record type, which shows that the strip itself was
            // rejected and not one of the lamps inside it.
            const std::string message = e.what();
            EXPECT_NE(message.find("Corrupted save: Zividuz.Gameplay.Objects.VerletLampStrip+Data"), std::string::npos)
                << message;
        }
        // The bulbs restored before the refusal stay with the table.
        world.physics.SynchronizeWithMainThread();
    }
}

} // namespace
