// The lightning bolt over the headless world: charging, the flash sequence, thunder, the
// colours of the bolt's own chamber only, and the background bolt.
#include "SceneryWorld.h"

#include "gameplay/objects/scenery/LightningBolt.h"
#include "scene/Chamber.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace SceneryTesting;
using Objects::LightningBolt;

// Members are destroyed in reverse order of declaration, so the bolt, declared last, goes before
// the chamber, the scenery and the creature world it was set up with. Keep it last when adding
// members.
struct BoltRoom {
    BoltRoom()
    {
        loaded = world.Load("creature_room");
        own = world.level->GetChamber(Vector2(16, 16));
        // Built by the test and held by the room. It is never handed to the bolt, so any colour
        // that turns up in it is a leak from the bolt's own chamber.
        other = std::make_unique<Scene::Chamber>(99, nullptr, *world.level, Engine::AABB(2000, 0, 2600, 400),
                                                 std::nullopt, std::nullopt, "", "", "", false, "");
        scenery.chamber = own;
        // Both colours are set before Make, and the tests later overwrite them and expect exactly
        // these values back once a discharge is spent.
        own->skyColor = Framework::Color(10, 20, 30, 255);
        own->ambientColor = Framework::Color(40, 50, 60, 255);
    }
    LightningBolt& Make(float speed, float dischargeA, float dischargeB, bool background = false)
    {
        bolt = Engine::MakeOwned<LightningBolt>();
        // The single speed is passed for both ends of its range, and most tests pass equal
        // discharge values too. Equal ends leave nothing to chance, so exact charges can be
        // expected.
        bolt->Initialize(scenery, own, Vector2(100, 20), Vector2(300, 20), speed, speed, dischargeA, dischargeB,
                         Framework::Color(255, 255, 255, 255), background);
        return *bolt;
    }
    // One game step: the clock moves 1/60 s and the bolt updates.
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            // The clock moves before the update, so the bolt sees the new time when it measures
            // the gap between flashes and the delay of the thunder.
            world.clock.time += Engine::IEngineTime::fixedStepSeconds;
            bolt->Update();
        }
    }
    // Moves the clock without updating the bolt, so time passes while no charge is gained. A Step
    // has to follow before the bolt can react.
    void Wait(double seconds) { world.clock.time += seconds; }

    CreatureWorld world;
    SceneryWorld scenery{world};
    bool loaded = false;
    Scene::Chamber* own = nullptr;
    std::unique_ptr<Scene::Chamber> other;
    Engine::Owned<LightningBolt> bolt;
};

TEST(Lightning, TheUpdateThatReachesFullChargeOnlyStartsDischargingAndTheNextFlashes)
{
    BoltRoom room;
    ASSERT_TRUE(room.loaded);
    LightningBolt& bolt = room.Make(1.0f, 0.3f, 0.3f);
    // At speed 1 an update adds a quarter of the charge: three give 0.75 and the fourth reaches
    // 1.0.
    room.Step(3);
    EXPECT_FLOAT_EQ(bolt.CurrentCharge(), 0.75f);
    EXPECT_FALSE(bolt.IsDischarging());
    room.Step();
    EXPECT_TRUE(bolt.IsDischarging());
    EXPECT_FLOAT_EQ(bolt.CurrentCharge(), 1.0f);
    // The update that fills the charge changes the state but spends nothing; the first flash
    // belongs to the next update.
    EXPECT_FLOAT_EQ(bolt.DischargeIntensity(), 0.0f);
    room.Step();
    // A flash takes its intensity out of the charge: 1.0 − 0.3 = 0.7.
    EXPECT_FLOAT_EQ(bolt.DischargeIntensity(), 0.3f);
    EXPECT_FLOAT_EQ(bolt.CurrentCharge(), 0.7f);
    // The light moved onto the line.
    EXPECT_FLOAT_EQ(bolt.Light().Position().Y, 20.0f);
    // Both ends of the bolt have y = 20, so the height is exact, while x may be anywhere between
    // the ends at 100 and 300.
    EXPECT_GE(bolt.Light().Position().X, 100.0f);
    EXPECT_LE(bolt.Light().Position().X, 300.0f);
}

TEST(Lightning, FlashesComeEveryTenthOfASecondAndTheLastUsesWhatIsLeft)
{
    BoltRoom room;
    ASSERT_TRUE(room.loaded);
    // At speed 4 one update is enough for a full charge. Flashes of 0.4 then leave 0.6 and 0.2,
    // and the third flash can only take the remaining 0.2.
    LightningBolt& bolt = room.Make(4.0f, 0.4f, 0.4f);
    room.Step(2); // charged, then the first flash
    EXPECT_FLOAT_EQ(bolt.CurrentCharge(), 0.6f);
    room.Step(); // within 0.1 s: no flash
    EXPECT_FLOAT_EQ(bolt.CurrentCharge(), 0.6f);
    room.Wait(0.1);
    room.Step();
    EXPECT_FLOAT_EQ(bolt.CurrentCharge(), 0.2f);
    room.Wait(0.1);
    room.Step();
    EXPECT_FLOAT_EQ(bolt.DischargeIntensity(), 0.2f) << "the range above the charge flashes with what is left";
    EXPECT_FLOAT_EQ(bolt.CurrentCharge(), 0.0f);
    // Spent: the colours come back, a new charge begins and its flash step lights nothing.
    room.own->skyColor = Framework::Color(200, 200, 200, 255);
    // Overwriting both colours proves that the bolt writes back values it kept from earlier, and
    // does not merely leave the chamber alone.
    room.own->ambientColor = Framework::Color(200, 200, 200, 255);
    room.Wait(0.1);
    room.Step();
    EXPECT_FALSE(bolt.IsDischarging());
    EXPECT_FLOAT_EQ(bolt.DischargeIntensity(), 0.0f);
    EXPECT_EQ(room.own->skyColor, Framework::Color(10, 20, 30, 255));
    EXPECT_EQ(room.own->ambientColor, Framework::Color(40, 50, 60, 255));
}

TEST(Lightning, AFlashAddsItsFadingColourToItsOwnChamberOnly)
{
    BoltRoom room;
    ASSERT_TRUE(room.loaded);
    // Half the charge goes into the first flash, so 0.5 remains for the later part of this test,
    // where the bolt has to run dry.
    LightningBolt& bolt = room.Make(4.0f, 0.5f, 0.5f);
    room.Step(2);
    bolt.Draw();
    // b = (1 − 0) × 0.5 of white, on both the sky and the ambient colour.
    EXPECT_NEAR(room.own->addedSkyColor.X, 0.5f, 1e-4f);
    EXPECT_NEAR(room.own->addedAmbientColor.X, 0.5f, 1e-4f);
    // The light has a brightness of its own, 0.7 here, which differs from the 0.5 added to the
    // chamber's colours.
    EXPECT_NEAR(bolt.Light().intensity, 0.7f, 1e-4f);
    // Half of the 0.1 s between flashes has passed, so the colour fades to (1 − 0.5) × 0.5 = 0.25.
    // The sky is cleared first so that the value read comes from the second Draw alone.
    room.Wait(0.05);
    room.own->addedSkyColor = {};
    bolt.Draw();
    EXPECT_NEAR(room.own->addedSkyColor.X, 0.25f, 1e-3f);

    // Neither without a current chamber nor with the camera in another one may Draw add colour,
    // and that holds for both chambers.
    for (Scene::Chamber* camera : {static_cast<Scene::Chamber*>(nullptr), room.other.get()}) {
        room.own->addedSkyColor = room.own->addedAmbientColor = {};
        room.scenery.chamber = camera;
        bolt.Draw();
        EXPECT_EQ(room.own->addedSkyColor.X, 0.0f);
        EXPECT_EQ(room.own->addedAmbientColor.X, 0.0f);
        EXPECT_EQ(room.other->addedSkyColor.X, 0.0f);
        EXPECT_EQ(room.other->addedAmbientColor.X, 0.0f);
    }
    // Spent while the camera is elsewhere: the bolt's own chamber gets its colours back.
    room.own->skyColor = Framework::Color(1, 1, 1, 255);
    room.other->skyColor = Framework::Color(2, 2, 2, 255);
    // The first round spends the remaining 0.5, the second ends the discharge and restores the
    // colours, and the third shows that they stay restored. The camera is still in the other
    // chamber from the loop above.
    for (int i = 0; i < 3; ++i) {
        room.Wait(0.1);
        room.Step();
    }
    EXPECT_EQ(room.own->skyColor, Framework::Color(10, 20, 30, 255));
    EXPECT_EQ(room.other->skyColor, Framework::Color(2, 2, 2, 255));
}

TEST(Lightning, ABackgroundBoltTintsOnlyTheSkyAndNeverMovesItsLight)
{
    BoltRoom room;
    ASSERT_TRUE(room.loaded);
    LightningBolt& bolt = room.Make(4.0f, 0.5f, 0.5f, true);
    room.Step(2);
    bolt.Draw();
    EXPECT_NEAR(room.own->addedSkyColor.X, 0.5f, 1e-4f);
    EXPECT_EQ(room.own->addedAmbientColor.X, 0.0f);
    // The position and the intensity of 1 are the same after a flash and a Draw as on a light
    // nobody has touched, unlike the 0.7 of a foreground bolt.
    EXPECT_EQ(bolt.Light().Position(), Vector2(0, 0));
    EXPECT_FLOAT_EQ(bolt.Light().intensity, 1.0f);
}

TEST(Lightning, ThunderFollowsWithinTwoSecondsAtMostOnceInFiveAndOutlivesTheDischarge)
{
    BoltRoom room;
    ASSERT_TRUE(room.loaded);
    // Makes sure the headless banks know the thunder, so that this test covers the audible case;
    // the silent one has a test of its own.
    ASSERT_NE(room.scenery.FindSoundDescription("sounds/weather/thunder"), nullptr);
    LightningBolt& bolt = room.Make(4.0f, 1.0f, 1.0f);
    room.Step(2); // one flash spends the charge
    ASSERT_TRUE(bolt.IsThunderScheduled());
    EXPECT_FLOAT_EQ(bolt.CurrentCharge(), 0.0f);
    room.Wait(0.49);
    room.Step();
    EXPECT_TRUE(bolt.IsThunderScheduled()) << "never before half a second";
    EXPECT_FALSE(bolt.IsDischarging()) << "the discharge has ended";
    room.Wait(1.6);
    // The clock is now 0.49 + 1.6 s and two steps past the flash, about 2.12 s, which is beyond
    // the latest moment for the clap.
    room.Step();
    EXPECT_FALSE(bolt.IsThunderScheduled()) << "played by two seconds";
    // The next cell's flashes within 5 s schedule nothing.
    for (int i = 0; i < 20 && !bolt.IsDischarging(); ++i)
        room.Step();
    // The loop stops at the start of a discharge, so this step flashes. At most 21 steps, 0.35 s,
    // were added to the 2.12 s, which keeps the flash well inside the five seconds.
    room.Step();
    EXPECT_FALSE(bolt.IsThunderScheduled());
}

TEST(Lightning, AnUnknownThunderIsSilentAndTheClapStillPasses)
{
    // The world's banks without the thunder event.
    struct Silent : SceneryWorld {
        using SceneryWorld::SceneryWorld;
        Zividuz::Sounds::SoundDescription* FindSoundDescription(const std::string&) override { return nullptr; }
    };
    BoltRoom room;
    ASSERT_TRUE(room.loaded);
    // A second scenery over the same creature world, so it shares the clock that the room moves.
    // It is declared before the bolt and therefore outlives it.
    Silent silent(room.world);
    silent.chamber = room.own;
    LightningBolt bolt;
    bolt.Initialize(silent, room.own, Vector2(0, 0), Vector2(10, 0), 4, 4, 1, 1, Framework::Color(255, 255, 255, 255),
                    false);
    // Room.Step would update the room's own bolt, which this test never makes, so the clock and
    // the local bolt are moved by hand: one update to charge, one to flash.
    for (int i = 0; i < 2; ++i) {
        room.world.clock.time += Engine::IEngineTime::fixedStepSeconds;
        bolt.Update();
    }
    ASSERT_TRUE(bolt.IsThunderScheduled());
    // Past the two seconds in which thunder must fall. The schedule has to clear even though there
    // is no sound to play, or the bolt would stay waiting for its clap.
    room.Wait(2.1);
    bolt.Update();
    EXPECT_FALSE(bolt.IsThunderScheduled());
}

} // namespace
