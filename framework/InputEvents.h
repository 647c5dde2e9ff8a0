#pragma once

union SDL_Event;

namespace Framework {

// The one door through which SDL's input events reach Keyboard, Mouse, GamePad and
// TextInput: Process takes one event. A Game follows the events its loop polls
// (FollowSystemEvents); tests poll and hand events over themselves.
class InputEvents {
public:
    // Starts SDL's game-controller support (pads present now announce themselves as events).
    static void Initialize();
    // Initialize, then process every event the game loop announces (SystemEvents).
    static void FollowSystemEvents();
    // Closes every pad and forgets all input state.
    static void Shutdown();
    static void Process(const SDL_Event& event);
};

} // namespace Framework
