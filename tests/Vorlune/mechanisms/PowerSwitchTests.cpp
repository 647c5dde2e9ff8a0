// Power switches over the headless creature room: their looks by variant, the pull that flips
// only at the end of the travel and only through its three gates, one-shot, toggle and timed
// switches, the long cooldown, the possessed human's flip, and the record after a load.
#include "PowerWorld.h"

#include "../saves/SaveRoundTrip.h"
#include "gameplay/objects/mechanisms/MechanismSavedTypes.h"
#include "physics/CollisionMask.h"
#include "saves/DataModelCache.h"
#include "saves/SavedTypes.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace MechanismTesting;
using Zividuz::Physics::CollisionMask;
namespace Saves = Zividuz::Saves;

namespace {

// The gates on a flip show up in the tests as three things: the enabled state, the grip still
// catching up with its target, and the change cooldown. Most tests therefore call Hold between two
// pulls, which clears the last two.
struct PowerSwitches : PowerRoom {
    // One step of the tentacle holding the grip with this pull; true when it is made to let go.
    bool Pull(PowerSwitch& s, Vector2 pull)
    {
        // Starts false on every call, so the answer is what this one step asked for and nothing
        // left over from an earlier one.
        bool release = false;
        s._Interactive_OnContinueInteraction(Node(), &s.GripBody(), pull, release);
        return release;
    }
    // Holds the grip (frames drawn) until it rests at its target and the cooldown has run out.
    void Hold(PowerSwitch& s, int most = 120)
    {
        // The zero pull in each round keeps the tentacle holding; without it the grip would spring
        // back after five steps. The frame must be drawn too, because the grip travels there. The
        // limit of 120 steps is 2 s, just enough for the longest cooldown used here.
        for (int i = 0; i < most; ++i) {
            Pull(s, Vector2());
            StepAndDraw();
            // Both conditions matter: a 2 s cooldown can outlast the travel, and either one still
            // open would make the next pull do nothing.
            if (s.GripSweep().current == s.GripSweep().target && s.ChangeCooldown().IsFinished())
                return;
        }
        // FAIL returns from Hold only. The calling test records the failure and carries on with
        // its next line.
        FAIL() << "the grip never came to rest";
    }
    static bool Grabbable(const PowerSwitch& s)
    {
        // Compares against the whole mask, so sharing just some of its bits would not count as
        // grabbable.
        return (s.GripBody().collisionFlags & CollisionMask::INTERACTIVE) == CollisionMask::INTERACTIVE;
    }
    bool Lit(const PowerSwitch& s) const
    {
        const auto& queued = world.lighting->QueuedLights();
        // Looks for this switch's own light by address, after checking that it has one. Other
        // switches of the same test may have lights in the queue as well, and those must not
        // count.
        return s.SwitchLight() && std::find(queued.begin(), queued.end(), &*s.SwitchLight()) != queued.end();
    }
};

} // namespace

TEST_F(PowerSwitches, EachVariantTakesItsLookTravelAndLampsAndAnUnknownOneIsTheSlide)
{
    // DERELICT shares the lever's background and direction and differs from it here by its missing
    // lamps. The last two rows cast values outside the enum, one above and one below, and expect
    // the same row as SLIDE.
    const struct {
        PowerSwitchVariant variant;
        Vector2 normal;
        bool lamps;
        const char* background;
    } cases[] = {
        {PowerSwitchVariant::SLIDE, Vector2(0, 1), true, "Objects/switch_background"},
        {PowerSwitchVariant::LEVER, Vector2(-1, 0), true, "Objects/switch_background_lever"},
        {PowerSwitchVariant::DETONATOR, Vector2(0, 1), false, "Objects/switch_background_detonator"},
        {PowerSwitchVariant::DERELICT, Vector2(-1, 0), false, "Objects/switch_background_lever"},
        {static_cast<PowerSwitchVariant>(7), Vector2(0, 1), true, "Objects/switch_background"},
        {static_cast<PowerSwitchVariant>(-1), Vector2(0, 1), true, "Objects/switch_background"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.variant));
        // Switches from earlier rounds stay in the fixture and are stepped and drawn along with
        // this one.
        PowerSwitch& s = MakeSwitch(c.variant);
        EXPECT_EQ(s.interfaces, 0x20700u);
        EXPECT_EQ(s.gripMovementNormal, c.normal);
        EXPECT_EQ(s.HasLamps(), c.lamps);
        EXPECT_EQ(s.settings.backgroundSprite, c.background);
        EXPECT_TRUE(s.GripBody().IsActive());
        StepAndDraw();
        EXPECT_EQ(Lit(s), c.lamps) << "no lamps, no light";
    }
}

TEST_F(PowerSwitches, NeighbouringSwitchesAlternateTheirCountdowns)
{
    // Variants 0, 1, 2, 3 must give paths 0, 1, 0, 1, since only the remainder by 2 picks the
    // sound.
    for (const int32_t variant : {0, 1, 2, 3}) {
        PowerSwitch& s = MakeSwitch(PowerSwitchVariant::SLIDE, false, true, 5, false, 0.5f, variant);
        ASSERT_NE(s.TimerSound(), nullptr);
        EXPECT_EQ(s.TimerSound()->Path(), PowerSwitch::timerPaths[static_cast<size_t>(variant % 2)]);
    }
}

TEST_F(PowerSwitches, AOneShotSlideFlipsAtTheEndOfItsTravelThenGoesDarkUntilTheCircuitPutsItBack)
{
    PowerSwitch& s = MakeSwitch();
    Hold(s);
    // Half of a full pull: 5 / 10 x 12 = 6, short of the end at 12, so nothing flips yet.
    Pull(s, Vector2(0, 5));
    EXPECT_FLOAT_EQ(s.FeedbackPosition().current, 6.0f) << "dot / 10 x 12";
    EXPECT_FALSE(s.StateNode()->IsOn());
    StepAndDraw();
    // Travel adds up from pull to pull, so an accepted second pull of 5 would reach 12 and flip
    // the switch. Staying at 6 shows that it was dropped while the grip was behind its target.
    Pull(s, Vector2(0, 5));
    EXPECT_FLOAT_EQ(s.FeedbackPosition().current, 6.0f) << "the grip is still travelling";
    Hold(s);
    // 50 / 10 x 12 is 60, far past the end, which also checks that overshooting still counts as
    // arriving.
    Pull(s, Vector2(0, 50));
    EXPECT_EQ(s.FeedbackPosition().current, 12.0f) << "clamped";
    EXPECT_TRUE(s.StateNode()->IsOn());
    // The state flips inside the pull, but the switch locks itself in its update, so a step is
    // needed before looking.
    Step();
    EXPECT_EQ(s.internalEnabled, 0.0f);
    EXPECT_EQ(s.EnabledSweep().target, 0.0f) << "its lamps fade out";
    EXPECT_FALSE(Grabbable(s));
    Hold(s);
    // The grip is at rest and the cooldown is over after Hold, so what refuses this pull is the
    // one-shot lock.
    Pull(s, Vector2(0, -50));
    EXPECT_TRUE(s.StateNode()->IsOn()) << "it stays";

    s.StateNode()->SetState(0.0f);
    Step();
    EXPECT_EQ(s.internalEnabled, 1.0f);
    EXPECT_TRUE(Grabbable(s));
}

TEST_F(PowerSwitches, ADisabledSwitchDoesNotMove)
{
    PowerSwitch& s = MakeSwitch();
    s.get_EnabledState()->SetState(0.0f);
    Hold(s);
    Pull(s, Vector2(0, 50));
    EXPECT_FALSE(s.StateNode()->IsOn());
    // The position stays at 0, so a disabled switch refuses the travel itself and not merely the
    // flip at its end.
    EXPECT_EQ(s.FeedbackPosition().current, 0.0f);
    Step();
    EXPECT_FALSE(Grabbable(s));
}

TEST_F(PowerSwitches, AToggleLeverGoesBackAndForthEachPullTravellingEndToEnd)
{
    PowerSwitch& s = MakeSwitch(PowerSwitchVariant::LEVER, false, false, 5, true);
    Hold(s);
    // The lever's direction is (-1, 0), so this pull has a dot of 10 and covers the full 12 in one
    // go.
    Pull(s, Vector2(-10, 0));
    ASSERT_TRUE(s.StateNode()->IsOn());
    EXPECT_TRUE(s.isNormalOn) << "its new rest";
    Hold(s);
    // Now the dot is -10 and the travel -12. From rest at +12 that ends at 0, so switching back
    // takes two full pulls where the first flip from the middle took one.
    Pull(s, Vector2(10, 0));
    EXPECT_TRUE(s.StateNode()->IsOn()) << "from +12 to 0: half the way";
    Hold(s);
    Pull(s, Vector2(10, 0));
    EXPECT_FALSE(s.StateNode()->IsOn());
    EXPECT_FALSE(s.isNormalOn);
    Step();
    EXPECT_EQ(s.internalEnabled, 1.0f) << "a toggle never locks";
    EXPECT_TRUE(Grabbable(s));
}

TEST_F(PowerSwitches, ATimedSwitchCountsDownBlinksAndReturnsByItself)
{
    PowerSwitch& s = MakeSwitch(PowerSwitchVariant::SLIDE, false, true, 3);
    // The flag starts true so that an idle switch has no countdown to play; the flip clears it.
    EXPECT_TRUE(s.IsTimerSoundPlayed()) << "nothing before the first pull";
    Hold(s);
    Pull(s, Vector2(0, 10));
    ASSERT_TRUE(s.StateNode()->IsOn());
    EXPECT_FALSE(s.IsTimerSoundPlayed());
    // At 60 steps a second, 59 steps leave 2.02 s of the 3 s, and the two after them leave 1.98 s,
    // just past the 2 s mark where the countdown sounds.
    Step(59);
    EXPECT_FALSE(s.IsTimerSoundPlayed()) << "more than 2 s left";
    Step(2);
    EXPECT_TRUE(s.IsTimerSoundPlayed());
    // 59 + 2 + 116 = 177 steps, three short of the 180 that make 3 s. The next four go one past
    // it.
    Step(60 * 2 - 4);
    EXPECT_TRUE(s.StateNode()->IsOn());
    Step(4);
    EXPECT_FALSE(s.StateNode()->IsOn()) << "back after 3 s";
    EXPECT_EQ(s.internalEnabled, 1.0f);

    // The samples alternate by tenths of a second: 1.9 and 0.1 are lit, 1.8 and 0.0 are dark. 1.9
    // and 1.89 sit on either side of one change.
    const struct {
        float remaining, intensity;
    } blinks[] = {{1.99f, 1}, {1.9f, 1}, {1.89f, 0}, {1.8f, 0}, {0.15f, 1}, {0.05f, 0}};
    for (const auto& b : blinks)
        EXPECT_EQ(PowerSwitch::BlinkIntensity(b.remaining), b.intensity) << b.remaining;

    PowerSwitch& quick = MakeSwitch(PowerSwitchVariant::SLIDE, false, true, 1.5f);
    Hold(quick);
    Pull(quick, Vector2(0, 10));
    Step();
    EXPECT_TRUE(quick.IsTimerSoundPlayed()) << "under 2 s it counts down at once";
}

TEST_F(PowerSwitches, ALongCooldownDarkensTheLampsAndMakesTheTentacleLetGoFromSixTenths)
{
    PowerSwitch& s = MakeSwitch(PowerSwitchVariant::SLIDE, false, false, 5, true, 2.0f);
    Hold(s);
    EXPECT_FALSE(Pull(s, Vector2(0, 10)));
    ASSERT_TRUE(s.StateNode()->IsOn());
    Step();
    EXPECT_EQ(s.EnabledSweep().target, 0.0f) << "dark while it runs";
    // With the step above, 35 steps have run, or 0.583 s; two more make 0.617 s and cross the 0.6
    // s mark. The 80 after that reach 1.95 s, still inside the 2 s cooldown, and the last four end
    // it.
    Step(34);
    // A zero pull moves nothing here and is used just to read the release answer.
    EXPECT_FALSE(Pull(s, Vector2()));
    Step(2);
    EXPECT_TRUE(Pull(s, Vector2())) << "let go from 0.6 s";
    Step(80);
    EXPECT_TRUE(Pull(s, Vector2()));
    Step(4);
    EXPECT_FALSE(Pull(s, Vector2())) << "the cooldown is over";
    EXPECT_EQ(s.EnabledSweep().target, 1.0f);
}

TEST_F(PowerSwitches, APossessedHumanFlipsItInOneCallOnceTheCooldownIsOver)
{
    PowerSwitch& s = MakeSwitch(PowerSwitchVariant::LEVER, false, false, 5, true);
    EXPECT_TRUE(s.get__ImpersonationInteractive_CanDisplayPrompt());
    // The pull is zero, so this flip does not depend on any travel of the grip.
    s._ImpersonationInteractive_OnImpersonationInteraction(nullptr, Vector2());
    ASSERT_TRUE(s.StateNode()->IsOn());
    s._ImpersonationInteractive_OnImpersonationInteraction(nullptr, Vector2());
    EXPECT_TRUE(s.StateNode()->IsOn()) << "the cooldown runs";
    // No step has run between the first two calls. Hold supplies the steps that let the cooldown
    // run out.
    Hold(s);
    s._ImpersonationInteractive_OnImpersonationInteraction(nullptr, Vector2());
    EXPECT_FALSE(s.StateNode()->IsOn());
}

TEST_F(PowerSwitches, TheGripSpringsBackOnceTheTentacleHasLetGoForFiveSteps)
{
    PowerSwitch& s = MakeSwitch();
    Hold(s);
    Pull(s, Vector2(0, 5));
    // Hold cannot be used for waiting here, since its zero pulls would count as the tentacle still
    // holding.
    for (int i = 0; i < 4; ++i) {
        StepAndDraw();
        EXPECT_FLOAT_EQ(s.FeedbackPosition().current, 6.0f) << i;
    }
    StepAndDraw();
    // The fifth step is the first to move the grip, by 15 / 60 = 0.25, from 6 to 5.75.
    EXPECT_NEAR(s.FeedbackPosition().current, 6.0f - 15.0f / 60.0f, 1e-5f);
}

// ---- Records ----

TEST_F(PowerSwitches, ARestoredSwitchIsRebuiltThenTakesItsSavedTimers)
{
    Saves::DataModelCache cache;
    // Registration comes before Initialize, which is handed the list of types as it stands at that
    // moment.
    Objects::RegisterMechanismSavedTypes();
    Logic::RegisterSavedTypes();
    cache.Initialize(Saves::SavedTypes::Types());
    // Variant, timeout, cooldown and sound all differ from the MakeSwitch defaults, so a value
    // lost on the way would show.
    PowerSwitch& s = MakeSwitch(PowerSwitchVariant::DETONATOR, false, true, 4, false, 2.0f, 5);
    Hold(s);
    Pull(s, Vector2(0, 10));
    ASSERT_TRUE(s.StateNode()->IsOn());
    // Half a second leaves both timers partway: a quarter of the 2 s cooldown and an eighth of the
    // 4 s timeout.
    Step(30);
    Objects::PowerSwitchSystem system;
    system.Add(static_cast<Engine::GameObject&>(s));
    Saves::DataInstances table(&cache);
    ASSERT_EQ(table.Save(&system), 1);
    Saves::DataInstances read = TestSupport::SaveRoundTrip(table, true, cache);
    // The world has to be provided before reading, because a switch is set up against one when it
    // is rebuilt.
    read.Provide<Objects::IMechanismWorld>(&mech);
    read.InitializeRead(nullptr);
    auto* back = read.Load<Objects::PowerSwitchSystem>(1);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->entities.size(), 1u);
    const PowerSwitch& b = *back->entities[0];
    EXPECT_EQ(b.settings, s.settings);
    EXPECT_EQ(b.gripMovementNormal, s.gripMovementNormal);
    EXPECT_EQ(b.position, s.position);
    EXPECT_TRUE(b.StateNode()->IsOn());
    EXPECT_EQ(b.timeout, 4.0f);
    EXPECT_EQ(b.soundVariant, 5);
    EXPECT_TRUE(b.isTimed);
    EXPECT_EQ(b.ChangeCooldown().Period(), 2.0f) << "the saved timer over the 0.5 s rebuild";
    EXPECT_NEAR(b.ChangeCooldown().Progress(), s.ChangeCooldown().Progress(), 1e-4f);
    EXPECT_NEAR(b.TimeoutTracker().Progress(), s.TimeoutTracker().Progress(), 1e-4f);
    EXPECT_EQ(b.TimerSound()->Path(), PowerSwitch::timerPaths[1]);
    const PowerSwitch::Data fresh;
    EXPECT_EQ(fresh.changeCooldown.p, 0.5f);
}
