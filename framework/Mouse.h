#pragma once
#include "Point.h"

struct SDL_Window;
union SDL_Event;

namespace Framework {

enum class ButtonState { Released = 0, Pressed = 1 };

struct MouseState {
    int X = 0; // window client coordinates
    int Y = 0;
    ButtonState LeftButton = ButtonState::Released;
    ButtonState MiddleButton = ButtonState::Released;
    ButtonState RightButton = ButtonState::Released;
    ButtonState XButton1 = ButtonState::Released;
    ButtonState XButton2 = ButtonState::Released;
    // Cumulative wheel travel, 120 per notch; up and right are positive.
    int ScrollWheelValue = 0;
    int HorizontalScrollWheelValue = 0;

    Point Position() const { return {X, Y}; }
    friend bool operator==(const MouseState&, const MouseState&) = default;
};

class Mouse {
public:
    static MouseState GetState();
    // Moves the system cursor inside the game window (and the reported position with it).
    static void SetPosition(int x, int y);

    // The window whose cursor is shown, moved and captured (the game sets it).
    static void SetWindow(SDL_Window* window);
    static SDL_Window* Window();

    static bool IsVisible();
    static void SetVisible(bool visible);
    // Relative mode hides the cursor and reports unbounded motion; false when the video
    // driver cannot do it.
    static bool SetRelativeMode(bool enabled);
    static bool IsRelativeMode();
    // Keeps the cursor inside the window.
    static void SetCaptured(bool captured);
    static bool IsCaptured();
    // Motion reported since the last call (what relative mode is read through).
    static Point TakeRelativeMotion();

    static void HandleEvent(const SDL_Event& event);
    static void Reset();
};

} // namespace Framework
