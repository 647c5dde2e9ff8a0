#pragma once
// The reading of one key code in this step, shared by every scheme and binding that uses it.
#include "graphics/glyphs/GameKeyCode.h"

#include "Vector2.h"

namespace Zividuz::Engine {

class GameInput;

class RawInputState {
public:
    explicit RawInputState(GameKeyCode code) : code(code) {}
    RawInputState(const RawInputState&) = delete;
    RawInputState& operator=(const RawInputState&) = delete;

    // Reads the device once per step.
    void Update(GameInput& input);
    // A new step: this step's press becomes the previous one.
    void Reset();

    GameKeyCode code;
    int level = 0; // deepest combination level that claimed the key this step
    bool state = false;
    bool oldState = false;
    Framework::Vector2 axis;
    bool updated = false;
};

} // namespace Zividuz::Engine
