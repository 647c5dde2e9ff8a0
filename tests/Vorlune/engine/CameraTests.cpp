/*
 * A fake host supplies the clock, the screen and the fade, and these tests move a camera through
 * time by hand and check where it looks. A followed object gives the position to aim at. Update
 * and PostUpdate run once per fixed step, and UpdateInDraw then leads, smooths, shakes and clips
 * the view for the frame. The level supplies chambers, and a change of chamber waits until the
 * fade is fully black, so fade level, current chamber and camera position are checked together.
 * Shakes and timers read the host's clock, which stands still until a test advances it. The last
 * test repeats the same calls while counting memory allocations.
 */
#include "CameraTestSupport.h"

#include "engine/output/IConsoleDisplay.h"
#include "engine/output/Out.h"

#include "alloc/AllocationCounter.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Zividuz::Engine;
using Framework::Rectangle;
using Framework::Vector2;
using TestSupport::FollowedObject;

namespace {

// Copies each text into its own string, because the view passed in need not outlive the call.
struct ErrorLines : IConsoleDisplay {
    std::vector<std::string> lines;
    void Parse(std::string_view text, bool) override { lines.emplace_back(text); }
};

// At 1e7 ticks per second this is 0.0166666 s, a hair under 1/60 s. Expected values are therefore
// computed from the ticks and not from an exact sixtieth.
constexpr int64_t stepTicks = 166666;

// Gives each test a fresh camera with a 640 × 360 picture. The host must stay declared before the
// camera, because members are built in declaration order and the camera's constructor takes the
// host.
class CameraTest : public ::testing::Test {
protected:
    CameraTest() : camera(host) { camera.SetFrustum({0, 0, 640, 360}); }

    // One fixed step followed by one drawn frame, as the game world runs them.
    void Step()
    {
        // The clock moves first, so all three calls of a step see the same time.
        host.clock.time += IEngineTime::fixedStepSeconds;
        camera.Update();
        camera.PostUpdate();
        camera.UpdateInDraw(0.0f, stepTicks);
    }
    // Level start: fade black, no chamber; steps until the first chamber is live and clear.
    void EnterFirstChamber()
    {
        // The limit of 100 steps keeps a camera that never gets a clear chamber from hanging the
        // test; the checks below then report it.
        for (int i = 0; i < 100 && (!camera.CurrentChamber() || camera.FadeLevel() > 0.0f); ++i)
            Step();
        // A failed ASSERT returns from this helper alone, and the calling test carries on after
        // it.
        ASSERT_NE(camera.CurrentChamber(), nullptr);
        ASSERT_EQ(camera.FadeLevel(), 0.0f);
    }

    TestSupport::CameraTestHost host;
    Camera camera;
    TestSupport::TestLevel level;
    FollowedObject object;
};

TEST_F(CameraTest, ClampingKeepsTheViewInsideTheChamber)
{
    std::vector<std::string> calls;
    struct Case {
        ChamberMargin margin;
        Vector2 in;
        Vector2 out;
    };
    // 600 × 400 with a 640 × 360 picture: x has an empty range (its middle), y lies in [180, 220].
    const Case cases[] = {
        {{}, {10, 0}, {300, 180}},
        {{}, {900, 1000}, {300, 220}},
        {{}, {300, 200}, {300, 200}},
        // Margins let the view reach past the box: x now ranges over [300, 320] and y [130, 270].
        {{20, 40, 50, 50}, {0, 0}, {300, 130}},
        {{20, 40, 50, 50}, {1000, 1000}, {320, 270}},
    };
    for (const Case& c : cases) {
        TestSupport::TestChamber chamber("A", {0, 0, 600, 400}, c.margin, calls);
        // ClampPosition changes its argument in place, so each case clamps a copy. With margins
        // {20, 40, 50, 50} the smallest x is 0 - 20 + 320 = 300 and the largest 600 + 40 - 320 =
        // 320, while y runs from 0 - 50 + 180 = 130 to 400 + 50 - 180 = 270.
        Vector2 p = c.in;
        camera.ClampPosition(p, &chamber);
        EXPECT_EQ(p, c.out) << c.in.X << "," << c.in.Y;
    }

    TestSupport::TestChamber chamber("A", {0, 0, 600, 400}, {}, calls);
    Vector2 p(10, 0);
    // Without a chamber there is nothing to clamp to, and the point stays as it was.
    camera.ClampPosition(p, nullptr);
    EXPECT_EQ(p, Vector2(10, 0));
    // Record mode switches clamping off even with a chamber given; otherwise (10, 0) would become
    // (300, 180), as in the first case above.
    host.recordMode = true;
    camera.ClampPosition(p, &chamber);
    EXPECT_EQ(p, Vector2(10, 0));
}

TEST_F(CameraTest, FollowingAFollowableObjectJumpsToIt)
{
    object.MoveTo({120, 80});
    // Following starts with a jump, not a sweep: the sweep's two ends, the centre and the world
    // position all agree at once, before any update has run.
    camera.SetFollowed(&object);
    EXPECT_EQ(camera.Followed(), &object);
    EXPECT_EQ(camera.FollowSweep().current, Vector2(120, 80));
    EXPECT_EQ(camera.FollowSweep().target, Vector2(120, 80));
    EXPECT_EQ(camera.CenterPosition(), Vector2(120, 80));
    EXPECT_EQ(camera.WorldPosition(), Vector2(120, 80));

    // A recycled object reads as none.
    object.IncrementGeneration();
    // The object is still alive and the camera was told nothing, so the changed generation alone
    // must turn the result into null.
    EXPECT_EQ(camera.Followed(), nullptr);
}

TEST_F(CameraTest, AnObjectThatCantBeFollowedEmptiesTheTarget)
{
    object.MoveTo({120, 80});
    camera.SetFollowed(&object);
    // Built with 0, this object lacks what the camera asks for, while the default-built one is
    // accepted.
    FollowedObject plain(0);
    ErrorLines console;
    Out::AttachConsoleDisplay(&console);
    // A refused object replaces the earlier target with none; the camera does not go on following
    // the old one.
    camera.SetFollowed(&plain);
    EXPECT_EQ(camera.Followed(), nullptr);
    camera.SetFollowed(&object);
    // Null takes the same path as a refused object and logs the same error, hence two lines in the
    // console.
    camera.SetFollowed(nullptr);
    // The display is a local variable, so it is detached before the first ASSERT that could leave
    // the test early.
    Out::DetachConsoleDisplay(&console);
    ASSERT_EQ(console.lines.size(), 2u);
    for (const std::string& line : console.lines)
        EXPECT_NE(line.find("ERROR: Can't follod an object that doesn't implement 32"), std::string::npos) << line;

    // Without a target the drawing update does nothing at all, not even the fade.
    const Rectangle bounds = camera.BoundsWithinChamber();
    camera.UpdateInDraw(0.5f, stepTicks);
    // The centre still holds the place of the last accepted object, since dropping the target does
    // not move the camera.
    EXPECT_EQ(camera.CenterPosition(), Vector2(120, 80));
    EXPECT_EQ(camera.BoundsWithinChamber(), bounds);
    EXPECT_TRUE(host.screen.scheduled.empty());
}

TEST_F(CameraTest, TheDrawingUpdateLeadsAndSmoothsWhileTheFadeIsClear)
{
    object.MoveTo({100, 100});
    camera.SetFollowed(&object);
    host.fade->SetLevel(0.0f);
    camera.PostUpdate();
    object.velocity = {6, 0};
    camera.PostUpdate();
    // Setting the two positions apart makes the interpolation visible: half way between 100 and
    // 110 is 105.
    object.previous = {100, 100};
    object.position = {110, 100};

    camera.UpdateInDraw(0.5f, stepTicks);
    // Target at the half step, led by velocity × (ticks / 1e7 × 60) × 0.2.
    const float lead = 6.0f * static_cast<float>(stepTicks / 1e7 * 60.0) * 0.2f;
    EXPECT_FLOAT_EQ(camera.WorldPosition().X, 105.0f + lead);
    EXPECT_EQ(camera.WorldPosition().Y, 100.0f);
    // Asymptotic at speed 4 over the frame's scaled time (1/60 s).
    const double k = 4.0 * (stepTicks * 1e-7);
    EXPECT_FLOAT_EQ(camera.FollowSweep().current.X, static_cast<float>(100.0 + k * (105.0f + lead - 100.0)));
    EXPECT_EQ(camera.CenterPosition(), camera.FollowSweep().current);
    // The fade is scheduled every frame.
    camera.UpdateInDraw(0.5f, stepTicks);
    ASSERT_EQ(host.screen.scheduled.size(), 2u);
    EXPECT_EQ(host.screen.scheduled[0], &camera.FadeOut());
}

TEST_F(CameraTest, WhileTheFadeDarkensTheCameraFreezesAndDoesNotLead)
{
    object.MoveTo({100, 100});
    camera.SetFollowed(&object);
    object.velocity = {6, 0};
    camera.PostUpdate();
    object.MoveTo({150, 100});
    // The fade starts black (level 1, target 1): no lead, no smoothing.
    camera.UpdateInDraw(0.0f, stepTicks);
    // The world position goes on tracking the object, but the centre stays where SetFollowed put
    // it, so nothing slides into view while the picture goes dark.
    EXPECT_EQ(camera.WorldPosition(), Vector2(150, 100));
    EXPECT_EQ(camera.CenterPosition(), Vector2(100, 100));
}

TEST_F(CameraTest, BoundsAndViewportAreClippedToTheChamber)
{
    level.Add("A", {0, 0, 2000, 1000});
    camera.SetLevel(&level);
    object.MoveTo({700.7f, 500.2f});
    camera.SetFollowed(&object);
    // The bounds are cut by the current chamber, so one has to be entered before clipping can be
    // seen.
    EnterFirstChamber();
    // Where the view fits the chamber: the whole picture.
    camera.SetWorldPosition({700.7f, 500.2f});
    // The lock keeps UpdateInDraw from replacing the hand-set world position with the object's.
    camera.isLocked = true;
    camera.UpdateInDraw(0.0f, stepTicks);
    // The whole-number position drops the fraction of 700.7 and 500.2, while the float version
    // below keeps it.
    EXPECT_EQ(camera.DisplayPosition(), Framework::Point(700 - 320, 500 - 180));
    EXPECT_EQ(camera.DisplayPositionFloat(), Vector2(700.7f - 320, 500.2f - 180));
    EXPECT_EQ(camera.BoundsWithinChamber(), Rectangle(380, 320, 640, 360));
    EXPECT_EQ(camera.Viewport(), Rectangle(0, 0, 640, 360));
    EXPECT_EQ(camera.PointPosition(), Framework::Point(380, 320));
    // WorldToScreen subtracts the float position: 400.7 - 380.7 = 20. With the whole-number
    // position the result would be 20.7.
    EXPECT_NEAR(camera.WorldToScreen({400.7f, 330.2f}).X, 20.0f, 1e-4f);
    EXPECT_NEAR(camera.WorldToScreen({400.7f, 330.2f}).Y, 10.0f, 1e-4f);

    // Near the corner, in record mode (no clamping): the bounds are cut by the chamber's box.
    host.recordMode = true;
    camera.SetWorldPosition({100.7f, 50.2f});
    camera.UpdateInDraw(0.0f, stepTicks);
    // The centre counts as (100, 50), so the view spans -220 to 420 across and -130 to 230 down.
    // Cutting it at 0 leaves 420 × 230, and the viewport starts 220 and 130 pixels in, by just the
    // part cut off.
    EXPECT_EQ(camera.BoundsWithinChamber(), Rectangle(0, 0, 420, 230));
    EXPECT_EQ(camera.Viewport(), Rectangle(220, 130, 420, 230));

    EXPECT_TRUE(camera.IsVisible(AABB{-10, -10, 0, 0}));  // touches the corner
    EXPECT_TRUE(camera.IsVisible(AABB{420, 230, 430, 240}));
    EXPECT_FALSE(camera.IsVisible(AABB{421, 0, 430, 10}));
    // Points follow a half-open rule: 0 is inside and 420 is outside. Boxes differ, as one that
    // merely touches the edge at 420 still counts as visible.
    EXPECT_TRUE(camera.IsVisible(Vector2{0, 0}));
    EXPECT_TRUE(camera.IsVisible(Vector2{419.5f, 229.5f}));
    EXPECT_FALSE(camera.IsVisible(Vector2{420, 10}));
    // These are the chamber's own bounds, not the part of it now in view.
    EXPECT_EQ(camera.ChamberBounds().maxX, 2000.0f);
}

TEST_F(CameraTest, WithoutAChamberTheBoundsAreUnbounded)
{
    EXPECT_TRUE(std::isinf(camera.ChamberBounds().minX));
    EXPECT_TRUE(std::isinf(camera.ChamberBounds().maxY));
    // The fade starts out black, yet that alone is not a transition.
    EXPECT_FALSE(camera.IsTransition());
}

TEST_F(CameraTest, AWeakerShakeNeverCutsAStrongerOneShort)
{
    camera.Shake(10, 1);
    host.clock.time += 0.5;
    TestSupport::CameraTestHost otherHost;
    // After half of its second the first shake is down to 5, which beats 3. The 5 is kept and gets
    // the new full second to die away.
    camera.Shake(3, 1);
    EXPECT_FLOAT_EQ(camera.ShakeAmplitude(), 5.0f);
    host.clock.time += 0.5;
    camera.Shake(0, 1);
    EXPECT_FLOAT_EQ(camera.ShakeAmplitude(), 2.5f); // decaying over the second after the renewal

    // This camera has its own host, so its clock starts afresh. Its first shake is also down to 5
    // after half a second, and this time the new strength of 8 wins.
    Camera fresh(otherHost);
    fresh.Shake(10, 1);
    otherHost.clock.time += 0.5;
    fresh.Shake(8, 1);
    EXPECT_FLOAT_EQ(fresh.ShakeAmplitude(), 8.0f);
}

TEST_F(CameraTest, ShakeOffsetsComeAtRandomIntervalsAndBlend)
{
    object.MoveTo({100, 100});
    camera.SetFollowed(&object);
    host.fade->SetLevel(0.0f);
    camera.PostUpdate();

    // No shake: nothing is added.
    camera.UpdateInDraw(0.0f, stepTicks);
    EXPECT_EQ(camera.ShakeOffset(), Vector2(0, 0));
    EXPECT_EQ(camera.OldShake(), Vector2(0, 0));
    EXPECT_EQ(camera.CenterPosition(), camera.FollowSweep().current);

    // A fixed seed makes the random intervals and directions the same on each run.
    camera.ShakeRandom() = EngineRandom(17);
    camera.Shake(10, 1);
    int renewals = 0;
    for (int frame = 0; frame < 40; ++frame) {
        const double before = camera.ShakeRandomTimer().StartTime();
        camera.UpdateInDraw(0.0f, stepTicks);
        // A changed start time is the sign that the timer was restarted and a new offset drawn.
        if (camera.ShakeRandomTimer().StartTime() != before) {
            ++renewals;
            // The length check below can use the clock directly because the shake began at time 0
            // and lasts one second: an offset drawn at 0.2 s has length 10 × 0.8 = 8.
            EXPECT_GE(camera.ShakeRandomTimer().Period(), 0.04f);
            EXPECT_LE(camera.ShakeRandomTimer().Period(), 0.1f);
            // The amplitude shrinks with the shake's progress.
            EXPECT_NEAR(camera.ShakeOffset().Length(), 10.0f * (1.0f - static_cast<float>(host.clock.time)), 1e-3f);
        }
        const Vector2 old = camera.OldShake();
        // The view glides from the old offset to the new one as the timer runs, scaled by 0.07.
        // Half way from (0, 0) to (10, 0) this gives 5 × 0.07 = 0.35.
        const Vector2 offset = (old + (camera.ShakeOffset() - old) * camera.ShakeRandomTimer().Progress()) * 0.07f;
        // The shake is added to the centre alone. The sweep's current position stays free of it,
        // so shaking never feeds back into the following.
        EXPECT_EQ(camera.CenterPosition(), camera.FollowSweep().current + offset);
        // The clock moves after the checks, so the timer progress read above is the same one the
        // drawing update used.
        host.clock.time += 0.01;
    }
    // 0.4 s of shaking at most every 0.1 s, at least every 0.04 s.
    EXPECT_GE(renewals, 4);
    EXPECT_LE(renewals, 10);
    // Once it is over, the offset goes back to nothing.
    host.clock.time += 2;
    camera.UpdateInDraw(0.0f, stepTicks);
    EXPECT_EQ(camera.ShakeOffset(), Vector2(0, 0));
}

TEST_F(CameraTest, ADirectionalShakeKeepsTheStrongerDirection)
{
    camera.DirectionalShake({10, 0}, 1);
    host.clock.time += 0.5;
    camera.DirectionalShake({3, 0}, 1);
    // At half time (10, 0) has shrunk to (5, 0), still longer than (3, 0), so the remainder is
    // kept.
    EXPECT_EQ(camera.DirectionalShakeVector(), Vector2(5, 0));
    camera.DirectionalShake({0, 8}, 1);
    // Lengths decide, 8 against 5, and the winner replaces the whole vector; the two shakes are
    // not added together.
    EXPECT_EQ(camera.DirectionalShakeVector(), Vector2(0, 8));
}

TEST_F(CameraTest, LeavingTheChamberFadesSwitchesAndFadesBackIn)
{
    level.Add("A", {0, 0, 1000, 600});
    level.Add("B", {1000, 0, 2000, 600});
    camera.SetLevel(&level);
    object.MoveTo({500, 300});
    camera.SetFollowed(&object);

    // Level start: black and no chamber, so the first chamber is entered the same way.
    Step();
    // The first step finds the chamber and the next one switches to it, so a switch comes at least
    // one step after its chamber is found.
    EXPECT_EQ(camera.CurrentChamber(), nullptr);
    Step();
    ASSERT_EQ(camera.CurrentChamber(), level.chambers[0].get());
    EXPECT_EQ(level.calls, (std::vector<std::string>{"A.Activate"}));
    EnterFirstChamber();

    // Half outside: the chamber's box still overlaps the object's, so nothing happens.
    object.MoveTo({1003, 300});
    Step();
    EXPECT_EQ(camera.FadeOut().Target(), 0.0f);

    object.MoveTo({1500, 300});
    host.clock.time += IEngineTime::fixedStepSeconds;
    camera.Update();
    camera.PostUpdate();
    camera.UpdateInDraw(0.0f, stepTicks);
    EXPECT_EQ(camera.FadeOut().Target(), 1.0f);
    EXPECT_TRUE(camera.IsTransition());
    // Taken once the fade has begun to darken: from here until black the centre must not move.
    const Vector2 frozen = camera.CenterPosition();

    // 5/60 per step: twelve steps give 0.99999988 in single precision, the 13th is black.
    int steps = 0;
    while (camera.CurrentChamber() == level.chambers[0].get() && steps < 20) {
        Step();
        ++steps;
        // The chamber is tested again because the step that makes the switch also moves the
        // camera, and the checks inside would not hold for it.
        if (camera.CurrentChamber() == level.chambers[0].get()) {
            EXPECT_LT(camera.FadeLevel(), 1.0f);
            EXPECT_EQ(camera.CenterPosition(), frozen);
        }
    }
    EXPECT_EQ(steps, 13);
    // The old chamber is shut down before the new one takes over and starts. A had no chamber
    // before it, so it was activated without a TakeOver.
    EXPECT_EQ(level.calls, (std::vector<std::string>{"A.Activate", "A.Deactivate", "B.TakeOver", "B.Activate"}));
    // Jumped inside the new chamber (x range [1320, 1680], y range [180, 420]).
    EXPECT_EQ(camera.FollowSweep().current, Vector2(1500, 300));
    // The picture stays black for these frames after the switch, before the fade in begins.
    EXPECT_EQ(camera.PreFadeInDeadFrames(), 10);

    int black = 0;
    while (camera.FadeLevel() == 1.0f && black < 20) {
        Step();
        // Counts the steps that end fully black. Ten are expected, and the eleventh step brings
        // the first lighter level and ends the loop.
        if (camera.FadeLevel() == 1.0f)
            ++black;
    }
    EXPECT_EQ(black, 10);
    EXPECT_FALSE(camera.IsTransition());
    EXPECT_EQ(camera.FadeOut().Target(), 0.0f);
    // Fading back in sends the chambers no further calls.
    EXPECT_EQ(level.calls.size(), 4u);
}

TEST_F(CameraTest, ALockedCameraKeepsItsWorldPosition)
{
    object.MoveTo({100, 100});
    camera.SetFollowed(&object);
    host.fade->SetLevel(0.0f);
    object.velocity = {30, 0};
    camera.PostUpdate();
    // The lock has to hold in both Update and UpdateInDraw, since each of them writes the world
    // position of an unlocked camera.
    camera.isLocked = true;
    object.MoveTo({400, 100});
    camera.Update();
    EXPECT_EQ(camera.WorldPosition(), Vector2(100, 100));
    camera.UpdateInDraw(1.0f, stepTicks);
    EXPECT_EQ(camera.WorldPosition(), Vector2(100, 100)); // no lead either
    camera.isLocked = false;
    // Once unlocked, a single Update takes the world position straight to the object, with no
    // drawn frame needed.
    camera.Update();
    EXPECT_EQ(camera.WorldPosition(), Vector2(400, 100));
}

TEST_F(CameraTest, WritingTheCentreTakesTheViewsTopLeft)
{
    // Half the picture is added to the given corner: (10 + 320, 20 + 180) = (330, 200). The sweep
    // is set to the same point, so no smoothing follows.
    camera.SetCenterPosition({10, 20});
    EXPECT_EQ(camera.CenterPosition(), Vector2(330, 200));
    EXPECT_EQ(camera.FollowSweep().current, Vector2(330, 200));
    EXPECT_EQ(camera.FollowSweep().target, Vector2(330, 200));
    camera.SetPositionX(12.75f);
    EXPECT_EQ(camera.PositionX(), 12.75f);
    // The bounds follow at once, without a drawing update, and drop the fraction of 12.75.
    EXPECT_EQ(camera.BoundsWithinChamber().X, 12);
}

TEST_F(CameraTest, AnotherLevelForgetsTheChamber)
{
    level.Add("A", {0, 0, 1000, 600});
    camera.SetLevel(&level);
    object.MoveTo({500, 300});
    camera.SetFollowed(&object);
    EnterFirstChamber();
    // Setting the same level again must keep the chamber; it is a different level that clears it,
    // and at once, before any step.
    camera.SetLevel(&level);
    EXPECT_NE(camera.CurrentChamber(), nullptr);
    TestSupport::TestLevel other;
    camera.SetLevel(&other);
    EXPECT_EQ(camera.CurrentChamber(), nullptr);
    EXPECT_EQ(camera.Level(), &other);
}

TEST_F(CameraTest, AChamberFoundInTheOldLevelIsNeverEnteredAfterTheLevelChanges)
{
    level.Add("A", {0, 0, 1000, 600});
    camera.SetLevel(&level);
    object.MoveTo({500, 300});
    camera.SetFollowed(&object);
    Step(); // finds A; the switch would come with the next step
    TestSupport::TestLevel other;
    // Changing the level must also drop the chamber that was found but not yet entered. If it
    // stayed pending, the next step would activate A from a level no longer in use.
    camera.SetLevel(&other);
    Step();
    EXPECT_EQ(camera.CurrentChamber(), nullptr);
    EXPECT_TRUE(level.calls.empty());
}

TEST_F(CameraTest, DisposingTheCameraDisposesItsFade)
{
    // The pointer is read after Dispose, so the fade object itself has to outlive that call.
    TestSupport::TestFade* fade = host.fade;
    camera.Dispose();
    EXPECT_TRUE(fade->disposed);
}

} // namespace

namespace {

// The per-step and per-frame calls allocate nothing, shaking, sweeping or switching chambers.
TEST(CameraFrames, StepsAndFramesAllocateNothing)
{
    TestSupport::CameraTestHost host;
    // The fake screen and level append to lists of their own. Room is set aside here so that their
    // growth is not counted against the camera.
    host.screen.scheduled.reserve(1000);
    Camera camera(host);
    camera.SetFrustum({0, 0, 640, 360});
    TestSupport::TestLevel level;
    level.Add("A", {0, 0, 1000, 600});
    level.Add("B", {1000, 0, 2000, 600});
    level.calls.reserve(100);
    camera.SetLevel(&level);
    FollowedObject object;
    object.MoveTo({500, 300});
    object.velocity = {3, 1};
    camera.SetFollowed(&object);
    CameraSweep script;
    script.SweepTo(Vector2(600, 300), 1);

    // The frame number restarts with each call, so the single warm-up frame sets off none of these
    // events and the counted run sets off each of them once.
    const auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            host.clock.time += IEngineTime::fixedStepSeconds;
            camera.Update();
            camera.PostUpdate();
            camera.UpdateInDraw(0.5f, 166666);
            if (i == 40)
                camera.Shake(4, 0.5f);
            if (i == 50)
                camera.DirectionalShake({2, 2}, 0.5f);
            if (i == 60)
                camera.sweep.Sweep(camera, script);
            // Leaves 99 frames for the fade to black and the switch, which needs far fewer at 13
            // steps to black.
            if (i == 150)
                object.MoveTo({1500, 300});
        }
    };
    run(1); // the first step reserves nothing further
    const TestSupport::AllocationCounter counter;
    run(250);
    EXPECT_EQ(counter.Allocations(), 0);
    // Proves that the switch to B took place inside the counted run; without it a count of zero
    // would say less.
    EXPECT_EQ(camera.CurrentChamber(), level.chambers[1].get());
}

} // namespace
