/*
 * Holds one process-wide mouse record that SDL events write and callers poll. HandleEvent folds
 * motion, button and wheel events into the record behind Data(), GetState returns its accumulated
 * state, and TakeRelativeMotion drains a separate motion sum. Cursor visibility and relative mode
 * are not stored here but asked of SDL each time.
 */
#include "Mouse.h"

#include <SDL.h>

namespace Framework {

namespace {

struct MouseData {
    MouseState state;
    Point motion;
    Uint32 windowId = 0; // by id: the window may be destroyed behind our back
    bool captured = false;
};

MouseData& Data()
{
    // Built on the first call, so it is ready even if another static initialiser asks for it.
    static MouseData data;
    return data;
}

// Null for a button without a field; HandleEvent then skips the button but still takes the event's
// position.
ButtonState* ButtonOf(MouseState& s, Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return &s.LeftButton;
    case SDL_BUTTON_MIDDLE: return &s.MiddleButton;
    case SDL_BUTTON_RIGHT: return &s.RightButton;
    case SDL_BUTTON_X1: return &s.XButton1;
    case SDL_BUTTON_X2: return &s.XButton2;
    default: return nullptr;
    }
}

} // namespace

MouseState Mouse::GetState() { return Data().state; }

void Mouse::SetPosition(int x, int y)
{
    MouseData& d = Data();
    // Written before the warp and even without a window, so GetState reports the new position at
    // once.
    d.state.X = x;
    d.state.Y = y;
    if (SDL_Window* window = Window())
        SDL_WarpMouseInWindow(window, x, y);
}

void Mouse::SetWindow(SDL_Window* window) { Data().windowId = window ? SDL_GetWindowID(window) : 0; }
// Null when no window was set or when SDL no longer knows the id, so callers test the result on
// each use.
SDL_Window* Mouse::Window() { return Data().windowId ? SDL_GetWindowFromID(Data().windowId) : nullptr; }

bool Mouse::IsVisible() { return SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE; }
void Mouse::SetVisible(bool visible) { SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE); }

bool Mouse::SetRelativeMode(bool enabled)
{
    return SDL_SetRelativeMouseMode(enabled ? SDL_TRUE : SDL_FALSE) == 0;
}
bool Mouse::IsRelativeMode() { return SDL_GetRelativeMouseMode() == SDL_TRUE; }

void Mouse::SetCaptured(bool captured)
{
    MouseData& d = Data();
    // Kept even when there is no window, so IsCaptured answers with the last request, not with
    // SDL's own grab state.
    d.captured = captured;
    if (SDL_Window* window = Window())
        SDL_SetWindowMouseGrab(window, captured ? SDL_TRUE : SDL_FALSE);
}
bool Mouse::IsCaptured() { return Data().captured; }

Point Mouse::TakeRelativeMotion()
{
    const Point m = Data().motion;
    // Clearing after the copy means each movement is handed out once; a second call with no event
    // between gives zero.
    Data().motion = {};
    return m;
}

void Mouse::Reset()
{
    // The window id and the capture flag survive a reset.
    MouseData& d = Data();
    d.state = MouseState{};
    d.motion = {};
}

void Mouse::HandleEvent(const SDL_Event& event)
{
    MouseData& d = Data();
    switch (event.type) {
    case SDL_MOUSEMOTION:
        d.state.X = event.motion.x;
        d.state.Y = event.motion.y;
        // Summed, since several events can arrive between two reads: xrel 3 and then -1 leave 2.
        d.motion += Point(event.motion.xrel, event.motion.yrel);
        break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        if (ButtonState* b = ButtonOf(d.state, event.button.button))
            *b = event.type == SDL_MOUSEBUTTONDOWN ? ButtonState::Pressed : ButtonState::Released;
        d.state.X = event.button.x;
        d.state.Y = event.button.y;
        break;
    case SDL_MOUSEWHEEL: {
        // A cumulative counter wraps around on very long sessions; unsigned arithmetic keeps
        // that defined.
        const bool flipped = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED;
        auto travel = [flipped](Sint32 notches) {
            // A notch of -1 becomes 2^32 - 120, and adding that to 240 wraps round to 120, the
            // same as subtracting.
            const unsigned u = static_cast<unsigned>(notches) * 120u;
            return flipped ? 0u - u : u;
        };
        d.state.ScrollWheelValue =
            static_cast<int>(static_cast<unsigned>(d.state.ScrollWheelValue) + travel(event.wheel.y));
        d.state.HorizontalScrollWheelValue =
            static_cast<int>(static_cast<unsigned>(d.state.HorizontalScrollWheelValue) + travel(event.wheel.x));
        break;
    }
    default:
        break;
    }
}

} // namespace Framework
