// Laser tripwires over the headless creature room: the receiver's ray, the six settling steps,
// crossings by the visible creature only, the second ray, switching off, the flicker, the
// "Direction" check and the record.
#include "PortalLaserWorld.h"

#include "../saves/SaveRoundTrip.h"

#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/mechanisms/LaserBeam.h"
#include "gameplay/objects/mechanisms/MechanismSavedTypes.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicsSystem.h"
#include "saves/DataModelCache.h"
#include "saves/SavedTypes.h"
#include "scene/objects/ObjectCreationArguments.h"
#include "scene/objects/ObjectCreators.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

using namespace MechanismTesting;
using Objects::LaserBeam;
using Zividuz::Physics::CollisionMask;
namespace Saves = Zividuz::Saves;

namespace {

// Places laser beams in the headless room, advances them one step at a time and reads what their
// output node reports. Make initializes a beam against the shared devices and keeps it in the
// lasers list; Run then steps it and samples its output after every step. Power goes in and the
// beam's report comes out through the same BeamCrossed node, so both are handled in one place.
// Cloak decides whether the creature can cut a beam. The last test sends a fading beam through a
// save and compares the restored one with the original.
struct Lasers : PortalLaserRoom {
    std::vector<Engine::Owned<LaserBeam>> lasers;

    // The base setup has to run first. After it, the beam sprite and twelve side sprites (three
    // prefixes for each of four sides) all share one sheet.
    void SetUp() override
    {
        PortalLaserRoom::SetUp();
        world.Sprites("Objects/laser_beam").SetSpriteSheet(&sheet);
        for (const char* side : {"left", "up", "right", "down"})
            for (const std::string prefix : {"Objects/laser_", "Objects/laser_receiver_", "Objects/laser_beam_progress_"})
                world.Sprites(prefix + side).SetSpriteSheet(&sheet);
    }
    // Directions follow the order of the sides in SetUp: the ray tests show 0 running towards
    // smaller X, 2 towards larger X and 3 towards larger Y. By default the beam runs right and is
    // powered.
    LaserBeam& Make(Vector2 at, int32_t direction = 2, bool on = true)
    {
        lasers.push_back(Engine::MakeOwned<LaserBeam>());
        return lasers.back()->Initialize(devices, nullptr, at, direction, on);
    }
    // Across the creature's middle, from the room's left wall.
    Vector2 ThroughCreature() const { return Vector2(24, creature->CurrentPosition().Y); }
    float Output(const LaserBeam& l) const { return l.get_BeamCrossed()->Output(); }
    // The output after each of n steps.
    std::vector<float> Run(LaserBeam& laser, int n)
    {
        std::vector<float> out;
        for (int i = 0; i < n; ++i) {
            // The sample is taken after the step, so element i holds the output at the end of step
            // i + 1. A further Run carries on from the beam's present state, which is why the
            // tests add up steps over several calls.
            StepWith(1, laser);
            out.push_back(Output(laser));
        }
        return out;
    }
    void Cloak(bool on)
    {
        // Current and target are set together, so no gap is left to blend across and the creature
        // counts as fully cloaked or fully visible from the next step.
        creature->invisibility->current = creature->invisibility->target = on ? 1.0f : 0.0f;
    }
};

} // namespace

TEST_F(Lasers, TheReceiverLiesOnTheFirstWallOrAThousandPixelsAway)
{
    const LaserBeam& right = Make(Vector2(24, 40), 2);
    EXPECT_NEAR(right.ReceiverPosition().X, 496.0f, 0.01f);
    EXPECT_EQ(right.ReceiverPosition().Y, 40.0f);
    const LaserBeam& down = Make(Vector2(40, 24), 3);
    EXPECT_NEAR(down.ReceiverPosition().Y, 240.0f, 0.01f);
    // Nothing stands out here, so the receiver falls back to the full length: 5000 - 1000 = 4000
    // on X. The beam then stops at the receiver itself, unlike a beam that meets a wall.
    const LaserBeam& outside = Make(Vector2(5000, 5000), 0);
    EXPECT_EQ(outside.ReceiverPosition(), Vector2(4000, 5000));
    EXPECT_EQ(outside.BeamStopPosition(), outside.ReceiverPosition());
}

TEST_F(Lasers, APoweredLaserReportsIntactFromItsSeventhVisibleStepAndAnOpenBeamAtOnce)
{
    LaserBeam& laser = Make(Vector2(24, 40));
    // Six steps report 0 and the seventh is the first to report 1. The eighth is there so that the
    // counter check below can show it does not climb past six.
    EXPECT_EQ(Run(laser, 8), (std::vector<float>{0, 0, 0, 0, 0, 0, 1, 1}));
    EXPECT_EQ(laser.CollisionCounter(), 6) << "held at six";
    EXPECT_NEAR(laser.BeamStopPosition().X, 496.0f - 6.0f, 0.01f) << "6 px before the wall";
    LaserBeam& open = Make(Vector2(5000, 5000), 0);
    EXPECT_EQ(Run(open, 1), (std::vector<float>{1})) << "rays that meet nothing need no settling";
}

TEST_F(Lasers, ALaserMadeOffIsInvisibleUntilASignalAboveTheThresholdPowersIt)
{
    LaserBeam& laser = Make(Vector2(24, 40), 2, false);
    EXPECT_FALSE(laser.get_IsVisible());
    EXPECT_TRUE(laser.WasCrossed());
    // The threshold lies between this input, which leaves the laser off, and 0.03, which powers
    // it. Ten steps are more than the seven that settling takes, so ten zeros cannot be mistaken
    // for a beam still settling.
    laser.get_BeamCrossed()->SetInput(0.02f);
    EXPECT_EQ(Run(laser, 10), std::vector<float>(10, 0.0f));
    EXPECT_FALSE(laser.get_IsVisible());
    laser.get_BeamCrossed()->SetInput(0.03f);
    StepWith(1, laser);
    EXPECT_TRUE(laser.get_IsVisible()) << "re-armed at once";
    EXPECT_FALSE(laser.WasCrossed());
    // One step has already run since power came on, so these seven end on the eighth, just past
    // the first intact report.
    EXPECT_EQ(Run(laser, 7).back(), 1.0f);
}

TEST_F(Lasers, TheVisibleCreatureCutsTheBeamWithSparksWhileCloakedItAndHumansPassUnseen)
{
    LaserBeam& laser = Make(ThroughCreature());
    Cloak(true);
    StepWith(3, laser);
    const std::vector<float> cloaked = Run(laser, 8);
    EXPECT_EQ(cloaked.back(), 1.0f) << "a cloaked creature walks through";
    EXPECT_TRUE(devices.bursts.empty());

    Cloak(false);
    const std::size_t before = devices.bursts.size();
    // Uncloaking cuts a beam that had settled. The first step resets the counter from six and
    // three steps bring it to 3, still short of six, so the output stays 0 throughout.
    EXPECT_EQ(Run(laser, 3), (std::vector<float>{0, 0, 0}));
    ASSERT_EQ(devices.bursts.size() - before, 3u) << "every step the creature stays";
    const MechanismBurst& burst = devices.bursts.back();
    EXPECT_EQ(burst.system, Objects::IMechanismWorld::Particles::SPARKS);
    EXPECT_EQ(burst.count, 2);
    EXPECT_EQ(burst.color, Framework::Color(255, 220, 100, 255));
    EXPECT_EQ(burst.position, laser.BeamStopPosition());
    // The beam now ends near the creature instead of just before the right wall, at about X 490.
    EXPECT_LT(laser.BeamStopPosition().X, creature->CurrentPosition().X + 40);
    EXPECT_EQ(laser.CollisionCounter(), 3) << "reset by the first crossing; the same spot does not reset it";
    EXPECT_FALSE(laser.WasCrossed()) << "cleared at the end of every powered step";
    EXPECT_TRUE(laser.get_IsVisible());

    // A human's body stands in a beam of its own and changes nothing.
    Engine::GameObject human(0);
    LaserBeam& guarded = Make(Vector2(24, 60));
    StandingBody body(world.physics, Vector2(200, 60), human, CollisionMask::CHARACTER, 8);
    EXPECT_EQ(Run(guarded, 8).back(), 1.0f);
}

TEST_F(Lasers, TheParallelRayIsCastOnlyWhenTheFirstMeetsNothing)
{
    std::vector<Zividuz::Physics::PhysicsSystem::CastRecord> casts;
    world.physics.castLog = &casts;
    LaserBeam& walled = Make(Vector2(24, 40));
    // Clearing the log after Make drops any casts made while the beam was set up, so only those of
    // the single Update are counted.
    casts.clear();
    walled.Update();
    EXPECT_EQ(casts.size(), 1u);
    LaserBeam& open = Make(Vector2(5000, 5000), 0);
    casts.clear();
    open.Update();
    ASSERT_EQ(casts.size(), 2u);
    EXPECT_EQ(casts[0].ray.start, Vector2(5016, 5004)) << "4 px to one side, 16 px behind the emitter";
    // The beam runs left, so behind the emitter means larger X: 5000 + 16. This ray starts at 5000
    // - 4 on Y, 8 px across from the first one.
    EXPECT_EQ(casts[1].ray.start, Vector2(5016, 4996));
    EXPECT_EQ(casts[0].mask, LaserBeam::beamMask);
    // The log is a local vector while the physics world belongs to the fixture, so the pointer has
    // to be dropped before the vector goes out of scope.
    world.physics.castLog = nullptr;
}

TEST_F(Lasers, LosingPowerFadesTheBeamOutWhichLeavingTheChamberFinishes)
{
    LaserBeam& laser = Make(Vector2(24, 40));
    Run(laser, 8);
    laser.get_BeamCrossed()->SetInput(0);
    StepWith(1, laser);
    EXPECT_EQ(Output(laser), 0.0f);
    EXPECT_TRUE(laser.WasCrossed());
    EXPECT_TRUE(laser.get_IsVisible()) << "fading";
    StepWith(10, laser);
    EXPECT_TRUE(laser.get_IsVisible());
    // Eleven steps after the power loss the beam still shows, and after seventeen it is gone, so
    // the fade ends somewhere between the two.
    StepWith(6, laser);
    EXPECT_FALSE(laser.get_IsVisible()) << "0.25 s later";

    laser.get_BeamCrossed()->SetInput(1);
    Run(laser, 8);
    laser.get_BeamCrossed()->SetInput(0);
    StepWith(1, laser);
    ASSERT_TRUE(laser.get_IsVisible());
    Objects::LaserBeamSystem system;
    system.Add(static_cast<Engine::GameObject&>(laser));
    // Only one step of this second fade has run, so the beam can be invisible here only because
    // deactivation ended the fade at once.
    system.OnChamberDeactivate();
    EXPECT_FALSE(laser.get_IsVisible());
}

TEST_F(Lasers, TheLightAndBeamFlickerFallFromTheirTopEveryTenthOfASecond)
{
    for (const double t : {0.0, 0.05, 0.0999, 1.23}) {
        // std::fmod keeps the sign of its first argument, so f runs from 0 down towards -0.1 and
        // then jumps back to 0. At t = 0.05, f is -0.05, giving a light of 0.6 - 0.1 = 0.5 and a
        // brightness of 1 - 0.2 = 0.8.
        const double f = std::fmod(-t, 0.1);
        EXPECT_FLOAT_EQ(LaserBeam::LightIntensity(t), 0.6f + 2.0f * static_cast<float>(f)) << t;
        EXPECT_FLOAT_EQ(LaserBeam::BeamBrightness(t), 1.0f + 4.0f * static_cast<float>(f)) << t;
    }
    EXPECT_FLOAT_EQ(LaserBeam::LightIntensity(0.0), 0.6f);
    EXPECT_NEAR(LaserBeam::LightIntensity(0.0999), 0.4f, 1e-3f);
    EXPECT_NEAR(LaserBeam::BeamBrightness(0.05), 0.8f, 1e-4f);
}

TEST_F(Lasers, TheReceiversLightShinesOnlyWhileTheBeamReportsIntact)
{
    if (!world.Lighting())
        GTEST_SKIP() << "no lighting";
    LaserBeam& laser = Make(Vector2(24, 40));
    // A null light counts as unlit; otherwise the light is looked up by address in the queue.
    const auto lit = [&](const Zividuz::Scene::Lighting::Light* light) {
        const auto& queued = world.lighting->QueuedLights();
        return light && std::find(queued.begin(), queued.end(), light) != queued.end();
    };
    StepWith(1, laser);
    laser.Draw();
    EXPECT_TRUE(lit(laser.EmitterLight()));
    EXPECT_FALSE(lit(laser.ReceiverLight())) << "not while settling";
    // One step has already run, so these seven take the beam past its seventh. The receiver's
    // light was not queued before, so finding it now means the second Draw added it.
    Run(laser, 7);
    laser.Draw();
    EXPECT_TRUE(lit(laser.ReceiverLight()));
    laser.DrawAdditive();
}

TEST_F(Lasers, ADirectionOutsideZeroToThreeIsRefusedNamingItsSource)
{
    for (const int32_t bad : {-1, 4, 1000}) {
        // The exception is caught by hand because its text is checked too; ADD_FAILURE reports the
        // case where nothing is thrown.
        try {
            LaserBeam::Validate(bad, "portal_laser.json");
            ADD_FAILURE() << bad;
        } catch (const Zividuz::Scene::ObjectArgumentsException& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find("portal_laser.json"), std::string::npos) << what;
            EXPECT_NE(what.find("\"Direction\""), std::string::npos) << what;
            EXPECT_NE(what.find(std::to_string(bad)), std::string::npos) << what;
        }
    }
    for (int32_t good = 0; good < 4; ++good)
        EXPECT_NO_THROW(LaserBeam::Validate(good, "x"));
    // Through the level's creator table the refusal also names the object.
    try {
        Zividuz::Scene::LaserBeamArguments a;
        a.direction = 4;
        Zividuz::Scene::ObjectCreators::Default().Create(nullptr, a, Zividuz::Scene::CreationSite{7, "Objects", "trip"});
        ADD_FAILURE() << "made";
    } catch (const Zividuz::Scene::LevelException& e) {
        const std::string what = e.what();
        EXPECT_NE(what.find("object 7 \"trip\" in layer Objects"), std::string::npos) << what;
        EXPECT_NE(what.find("\"Direction\" is 4"), std::string::npos) << what;
    }
    lasers.push_back(Engine::MakeOwned<LaserBeam>());
    // Initialize makes the same check itself. The refused laser stays in the list, so it must also
    // survive being destroyed after a failed Initialize.
    EXPECT_THROW(lasers.back()->Initialize(devices, nullptr, Vector2(24, 40), 4, true),
                 Zividuz::Scene::ObjectArgumentsException);
}

TEST_F(Lasers, ALaserComesBackMidFadeAndARecordWithABadDirectionIsRefused)
{
    Saves::DataModelCache cache;
    Objects::RegisterMechanismSavedTypes();
    Logic::RegisterSavedTypes();
    // Both registrations come first because the cache is built from the types known at this
    // moment.
    cache.Initialize(Saves::SavedTypes::Types());
    LaserBeam& laser = Make(Vector2(24, 40));
    Run(laser, 8);
    laser.get_BeamCrossed()->SetInput(0);
    // Five steps stop the fade partway. The two asserts on progress make sure of that, since a
    // beam at either end could match a restored one by default values alone.
    StepWith(5, laser);
    const float progress = laser.StateSwitchCooldown().Progress();
    ASSERT_GT(progress, 0.0f);
    ASSERT_LT(progress, 1.0f);
    Objects::LaserBeamSystem system;
    system.Add(static_cast<Engine::GameObject&>(laser));
    Saves::DataInstances table(&cache);
    ASSERT_EQ(table.Save(&system), 1);
    Saves::DataInstances read = TestSupport::SaveRoundTrip(table, true, cache);
    read.Provide<Objects::IMechanismWorld>(&devices);
    read.InitializeRead(nullptr);
    auto* back = read.Load<Objects::LaserBeamSystem>(1);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->entities.size(), 1u);
    const LaserBeam& b = *back->entities[0];
    EXPECT_EQ(b.Direction(), 2);
    EXPECT_EQ(b.EmitterPosition(), laser.EmitterPosition());
    EXPECT_EQ(b.ReceiverPosition(), laser.ReceiverPosition());
    EXPECT_TRUE(b.WasCrossed());
    EXPECT_TRUE(b.get_IsVisible()) << "still fading";
    EXPECT_NEAR(b.StateSwitchCooldown().Progress(), progress, 1e-4f);
    EXPECT_EQ(b.get_BeamCrossed()->Input(), 0.0f);

    Objects::LaserBeam::Data bad;
    bad.direction = 7;
    // A record built by hand skips Initialize and Validate, so this shows that loading checks the
    // direction as well.
    LaserBeam target;
    EXPECT_THROW(bad.OnLoad(read, nullptr, target), Zividuz::Scene::ObjectArgumentsException);
}
