/*
 * Feeds hand-made SDL mouse events through the queue and compares what Mouse then reports. A test
 * pushes one or more events, pumps once to have them handled, and only then reads Mouse's static
 * state. Position and buttons show the latest event, while wheel values and relative motion add
 * up. The last test needs a real window, so it starts SDL video itself and shuts it down again.
 */
#include "InputEventsFixture.h"
#include "Mouse.h"

using namespace Framework;

namespace {

class MouseTest : public InputEventsFixture {
protected:
    static SDL_Event Button(Uint32 type, Uint8 button)
    {
        SDL_Event e{};
        e.type = type;
        e.button.button = button;
        // The state is derived from the type, so a made-up press or release cannot contradict
        // itself.
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = 10;
        e.button.y = 20;
        return e;
    }
    static SDL_Event Wheel(Sint32 x, Sint32 y, Uint32 direction = SDL_MOUSEWHEEL_NORMAL)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.x = x;
        e.wheel.y = y;
        e.wheel.direction = direction;
        return e;
    }
};

} // namespace

TEST_F(MouseTest, MotionMovesThePositionAndAddsRelativeMotion)
{
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.x = 100;
    e.motion.y = 50;
    e.motion.xrel = 4;
    e.motion.yrel = -3;
    Push(e);
    // Only the changed fields are edited, so y stays 50. Position is absolute and the last event
    // wins (103, 50), but relative motion sums over both events: 4 + 3 = 7 and -3 + 0 = -3.
    e.motion.x = 103;
    e.motion.xrel = 3;
    e.motion.yrel = 0;
    Push(e);
    Pump();
    EXPECT_EQ(Mouse::GetState().Position(), Point(103, 50));
    EXPECT_EQ(Mouse::TakeRelativeMotion(), Point(7, -3));
    // Taking the motion also resets it, so a second take with no new event gives zero.
    EXPECT_EQ(Mouse::TakeRelativeMotion(), Point(0, 0));
}

TEST_F(MouseTest, EachButtonHasItsOwnState)
{
    struct Case { Uint8 sdl; ButtonState MouseState::*field; };
    const Case cases[] = {
        {SDL_BUTTON_LEFT, &MouseState::LeftButton},   {SDL_BUTTON_MIDDLE, &MouseState::MiddleButton},
        {SDL_BUTTON_RIGHT, &MouseState::RightButton}, {SDL_BUTTON_X1, &MouseState::XButton1},
        {SDL_BUTTON_X2, &MouseState::XButton2},
    };
    for (const Case& c : cases) {
        Push(Button(SDL_MOUSEBUTTONDOWN, c.sdl));
        Pump();
        MouseState s = Mouse::GetState();
        EXPECT_EQ(s.*c.field, ButtonState::Pressed) << int(c.sdl);
        // Counting over all five fields catches a press that also sets a neighbour's field. The
        // count can only be 1 in the next round because this round ends by releasing its button.
        int pressed = 0;
        for (const Case& other : cases)
            pressed += s.*other.field == ButtonState::Pressed;
        EXPECT_EQ(pressed, 1) << int(c.sdl);
        EXPECT_EQ(s.Position(), Point(10, 20));
        Push(Button(SDL_MOUSEBUTTONUP, c.sdl));
        Pump();
        EXPECT_EQ(Mouse::GetState().*c.field, ButtonState::Released) << int(c.sdl);
    }
}

TEST_F(MouseTest, TheWheelCountsOneHundredTwentyPerNotch)
{
    Push(Wheel(0, 2));
    Push(Wheel(-1, 0));
    Pump();
    EXPECT_EQ(Mouse::GetState().ScrollWheelValue, 240);
    EXPECT_EQ(Mouse::GetState().HorizontalScrollWheelValue, -120);
    // The wheel value carries on from the previous pump: 240 - 120 = 120.
    Push(Wheel(0, 1, SDL_MOUSEWHEEL_FLIPPED)); // natural scrolling reports the other way
    Pump();
    EXPECT_EQ(Mouse::GetState().ScrollWheelValue, 120);
}

TEST_F(MouseTest, CursorVisibilityAndWarpingInAWindow)
{
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    SDL_Window* window = SDL_CreateWindow("mouse", 0, 0, 64, 48, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    Mouse::SetWindow(window);
    Mouse::SetVisible(false);
    EXPECT_FALSE(Mouse::IsVisible());
    Mouse::SetVisible(true);
    EXPECT_TRUE(Mouse::IsVisible());
    Mouse::SetPosition(32, 24);
    Pump();
    EXPECT_EQ(Mouse::GetState().Position(), Point(32, 24));
    Mouse::SetCaptured(true);
    EXPECT_TRUE(Mouse::IsCaptured());
    Mouse::SetCaptured(false);
    // Mouse is detached first, so that it is not left pointing at a destroyed window.
    Mouse::SetWindow(nullptr);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
