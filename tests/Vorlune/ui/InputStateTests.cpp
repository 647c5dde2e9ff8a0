#include "UITestSupport.h"

#include "../input/InputTestSupport.h"

#include "engine/input/layouts/UIControlsLayout.h"

#include <gtest/gtest.h>

using namespace UITesting;
using N = UINavigation;

namespace {

// Steps of 1/60 s in the engine's game time, as the host's clock keeps it.
struct StepClock {
    TestSupport::ManualEngineTime time;
    int64_t ticks = 0;
    void Advance(int64_t by = 166'666)
    {
        ticks += by;
        time.time = static_cast<double>(ticks) * 1e-7;
    }
};

} // namespace

TEST(StrokeDelay, AHeldKeyStrokesOnPressAfterAThirdThenEveryTwelfth)
{
    StepClock clock;
    int held = 0; // the key held, 0 for none
    StrokeDelay<int> delay(
        clock.time, [&](int key) { return key != 0 && key == held; }, [](int a, int b) { return a == b; });

    held = 1;
    std::vector<int64_t> strokes;
    for (int step = 0; step < 70; ++step) {
        if (delay.ProcessStroke(1))
            strokes.push_back(clock.ticks);
        clock.Advance(100'000);
    }
    // At 0, then in the first step past 3,333,333, then each first step past 833,333 more.
    EXPECT_EQ(strokes, (std::vector<int64_t>{0, 3'400'000, 4'300'000, 5'200'000, 6'100'000}));

    // A different key does not stroke while the first is held; after release it does at once.
    EXPECT_FALSE(delay.ProcessStroke(2));
    held = 2;
    delay.CleanUp();
    EXPECT_EQ(delay.LastKey(), 0);
    EXPECT_TRUE(delay.ProcessStroke(2));
    EXPECT_FALSE(delay.ProcessStroke(2));
}

TEST(StrokeDelay, RepeatFollowsTheScaledGameTime)
{
    StepClock clock;
    StrokeDelay<int> delay(
        clock.time, [](int key) { return key == 7; }, [](int a, int b) { return a == b; });
    EXPECT_TRUE(delay.ProcessStroke(7));
    clock.Advance(3'333'333); // exactly the delay: not yet
    EXPECT_FALSE(delay.ProcessStroke(7));
    clock.Advance(1);
    EXPECT_TRUE(delay.ProcessStroke(7));
    clock.Advance(833'333);
    EXPECT_FALSE(delay.ProcessStroke(7));
    clock.Advance(1);
    EXPECT_TRUE(delay.ProcessStroke(7));
}

namespace {

class InputStateTest : public InputTesting::InputFixture {
protected:
    void SetUp() override
    {
        InputFixture::SetUp();
        if (HasFatalFailure())
            return;
        layout = std::make_unique<UIControlsLayout>(*manager);
        state = std::make_unique<InputState>(clock.time);
    }
    void TearDown() override
    {
        state.reset();
        layout.reset();
        InputFixture::TearDown();
    }
    // One game step: the devices, the trees, the layout's scheme, then the input state.
    N GameStep()
    {
        clock.Advance();
        Step();
        layout->Scheme().Poll();
        state->UpdatePhysicsFrame(*input, *layout);
        return state->Navigation;
    }
    static bool Has(N set, N bit) { return HasFlag(set, bit); }

    StepClock clock;
    std::unique_ptr<UIControlsLayout> layout;
    std::unique_ptr<InputState> state;
};

} // namespace

TEST_F(InputStateTest, HeldDownRepeatsInTheEnginesTime)
{
    Key(SDLK_DOWN, true);
    std::vector<int> steps;
    for (int step = 0; step < 40; ++step)
        if (Has(GameStep(), N::DOWN))
            steps.push_back(step);
    // 3,333,333 ticks are 20 steps exactly, so the repeat comes one step later; 833,333 ticks
    // are five steps, so each repeat comes after six.
    EXPECT_EQ(steps, (std::vector<int>{0, 21, 27, 33, 39}));
}

// Held entries as the layout reads them, stepped through the engine's time.
TEST(InputState, StrokesFollowTheOrderOfTheEntries)
{
    StepClock clock;
    InputState state(clock.time);
    InputState::Held held;
    auto step = [&] {
        clock.Advance();
        state.UpdatePhysicsFrame(held);
        return state.Navigation;
    };
    auto has = [](N set, N bit) { return HasFlag(set, bit); };

    // Holding action and pressing down: down waits until action is released.
    held.action = true;
    N n = step();
    EXPECT_TRUE(has(n, N::ACTION));
    EXPECT_TRUE(has(n, N::ACTION_DOWN));
    held.down = 1.0f;
    for (int i = 0; i < 30; ++i) {
        n = step();
        EXPECT_FALSE(has(n, N::DOWN)) << i;
        EXPECT_FALSE(has(n, N::ACTION_DOWN)) << i;
    }
    EXPECT_TRUE(has(state.LowLevelNavigation(), N::DOWN));
    held.action = false;
    n = step();
    EXPECT_TRUE(has(n, N::ACTION_UP));
    EXPECT_TRUE(has(n, N::DOWN));

    // Holding down and then pressing action: action strokes at once and down stops repeating;
    // action repeats at the stroke rate meanwhile.
    held.action = true;
    n = step();
    EXPECT_TRUE(has(n, N::ACTION));
    EXPECT_FALSE(has(n, N::DOWN));
    int actions = 0;
    for (int i = 0; i < 30; ++i) {
        n = step();
        EXPECT_FALSE(has(n, N::DOWN)) << i;
        actions += has(n, N::ACTION) ? 1 : 0;
    }
    EXPECT_EQ(actions, 2); // 21 steps after the press, then 6 more

    // Releasing action and pressing back in one step: back strokes at once.
    held.down = 0.0f;
    step();
    held.action = false;
    held.back = true;
    n = step();
    EXPECT_TRUE(has(n, N::BACK));
    EXPECT_TRUE(has(n, N::ACTION_UP));
    EXPECT_FALSE(has(n, N::ALT_ACTION));
    EXPECT_EQ(state.Strokes().LastKey(), N::BACK);
}

// The real layout: the action entry triggers on the press only, the mouse button while held.
TEST_F(InputStateTest, TheLayoutsEntriesDriveTheState)
{
    Key(SDLK_RETURN, true);
    N n = GameStep();
    EXPECT_TRUE(Has(n, N::ACTION_DOWN));
    EXPECT_TRUE(Has(n, N::ACTION));
    n = GameStep();
    EXPECT_TRUE(Has(n, N::ACTION_UP));
    EXPECT_FALSE(Has(n, N::ACTION));
    Key(SDLK_RETURN, false);

    // A held mouse button strokes first and keeps a direction from stroking.
    MouseButton(SDL_BUTTON_LEFT, true);
    EXPECT_TRUE(Has(GameStep(), N::MOUSE_PRESSED));
    Key(SDLK_DOWN, true);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(Has(GameStep(), N::DOWN)) << i;
    MouseButton(SDL_BUTTON_LEFT, false);
    EXPECT_TRUE(Has(GameStep(), N::DOWN));
    Key(SDLK_DOWN, false);
    GameStep();
    Key(SDLK_ESCAPE, true);
    EXPECT_TRUE(Has(GameStep(), N::BACK));
}

TEST_F(InputStateTest, TheOppositeOfAReleasedDirectionWaitsFourSteps)
{
    Key(SDLK_UP, true);
    EXPECT_TRUE(Has(GameStep(), N::UP));
    Key(SDLK_UP, false);
    Key(SDLK_DOWN, true);
    for (int step = 0; step < 3; ++step) {
        EXPECT_FALSE(Has(GameStep(), N::DOWN)) << step;
        EXPECT_FALSE(Has(state->LowLevelNavigation(), N::DOWN)) << step;
    }
    EXPECT_TRUE(Has(GameStep(), N::DOWN));
}

TEST_F(InputStateTest, ADirectionCountsAsHeldAboveHalf)
{
    const SDL_JoystickID pad = AttachPad("Xbox Wireless Controller");
    for (const auto& [value, held] : {std::pair{0.5f, false}, {0.6f, true}}) {
        PadAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, value);
        GameStep();
        EXPECT_EQ(Has(state->LowLevelNavigation(), N::RIGHT), held) << value;
        PadAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
        for (int step = 0; step < 5; ++step)
            GameStep();
    }
}

TEST_F(InputStateTest, BothMouseButtonsGiveOneBitAndTheirOwnEdges)
{
    static_assert(static_cast<int32_t>(N::MOUSE_PRESSED) == 512);
    static_assert(N::ALT_MOUSE_PRESSED == N::MOUSE_PRESSED);

    MouseButton(SDL_BUTTON_RIGHT, true);
    N n = GameStep();
    EXPECT_TRUE(Has(n, N::MOUSE_PRESSED));
    EXPECT_TRUE(state->IsAltMouseClickDown);
    EXPECT_FALSE(state->IsMouseClickDown);
    EXPECT_FALSE(Has(n, N::ALT_ACTION));
    GameStep();
    EXPECT_FALSE(state->IsAltMouseClickDown);
    MouseButton(SDL_BUTTON_RIGHT, false);
    GameStep();
    EXPECT_TRUE(state->IsAltMouseClickUp);

    MouseButton(SDL_BUTTON_LEFT, true);
    EXPECT_TRUE(Has(GameStep(), N::MOUSE_PRESSED));
    EXPECT_TRUE(state->IsMouseClickDown);
    EXPECT_FALSE(state->IsMouseClickUp);
    MouseButton(SDL_BUTTON_LEFT, false);
    GameStep();
    EXPECT_TRUE(state->IsMouseClickUp);
    EXPECT_FALSE(state->IsMouseClickDown);
    GameStep();
    EXPECT_FALSE(state->IsMouseClickUp);
}

TEST_F(InputStateTest, MouseMovesAreNoticedOncePerStep)
{
    state->MousePosition = {10, 20};
    GameStep();
    EXPECT_TRUE(state->IsMouseUpdated);
    EXPECT_EQ(state->MouseDelta, Framework::Point(10, 20));
    GameStep();
    EXPECT_FALSE(state->IsMouseUpdated);
    EXPECT_EQ(state->MouseDelta, Framework::Point(0, 0));

    // The frame's update takes the picture position and whether the mouse was used last.
    MouseMoveTo(400, 300);
    Step();
    state->UpdateFrame(*input);
    EXPECT_TRUE(state->IsMouseUsed); // keyboard and mouse until a pad is used
    MouseButton(SDL_BUTTON_LEFT, true);
    GameStep();
    state->UpdateFrame(*input);
    EXPECT_TRUE(state->IsMouseUsed);
    const Framework::Vector2 screen = input->ScreenMousePosition();
    EXPECT_EQ(state->MousePosition, Framework::Point(static_cast<int>(screen.X), static_cast<int>(screen.Y)));
}

// A pointer resting where it was when the interface first read it hovers over nothing until it
// moves or clicks, so keyboard and mouse in use from the start cannot let it take a selection.
TEST_F(InputStateTest, ARestingPointerWakesWhenItMovesOrClicks)
{
    MouseMoveTo(400, 300);
    Step();
    state->UpdateFrame(*input);
    EXPECT_FALSE(state->IsPointerAwake) << "the first reading is where it rests";
    GameStep();
    state->UpdateFrame(*input);
    EXPECT_FALSE(state->IsPointerAwake) << "still resting";
    MouseMoveTo(410, 300);
    GameStep();
    state->UpdateFrame(*input);
    EXPECT_TRUE(state->IsPointerAwake);

    InputState clicked(clock.time);
    clicked.UpdateFrame(*input);
    EXPECT_FALSE(clicked.IsPointerAwake);
    MouseButton(SDL_BUTTON_LEFT, true);
    clock.Advance();
    Step();
    layout->Scheme().Poll();
    clicked.UpdatePhysicsFrame(*input, *layout);
    EXPECT_TRUE(clicked.IsPointerAwake) << "a click at rest wakes it too";
}
