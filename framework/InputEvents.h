#pragma once

union SDL_Event;

namespace Framework {

// The one door through which SDL's input events reach Keyboard, Mouse, GamePad and
// TextInput. The game loop hands every polled event to Process.
class InputEvents {
public:
    // Starts SDL's game-controller support (pads present now announce themselves as events).
    static void Initialize();
    // Closes every pad and forgets all input state.
    static void Shutdown();
    static void Process(const SDL_Event& event);
};

} // namespace Framework
