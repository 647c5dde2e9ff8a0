#pragma once
// The triggered flag of one leaf of a key-combination tree: the last key of a combination.
#include "graphics/glyphs/GameKeyCode.h"
#include "engine/input/InputType.h"
#include "KeyPollMode.h"

#include "Vector2.h"

#include <cstdint>

namespace Zividuz::Engine {

class GameInput;
class KeyCombinationManager;
class RawInputState;

class KeyCombinationState {
public:
    // Takes a reference on the code in the manager; the owner releases it (Free).
    KeyCombinationState(KeyCombinationManager& manager, KeyPollMode pollMode, GameKeyCode code, uint8_t level,
                        InputType ownType);
    KeyCombinationState(const KeyCombinationState&) = delete;
    KeyCombinationState& operator=(const KeyCombinationState&) = delete;

    // Whether the key is held; sets isTriggered by the poll mode unless a longer combination
    // claimed the key this step.
    bool Poll();
    void Reset() { isTriggered = false; }
    void AddInputType(InputType type) { ownType = ownType | type; }

    float Value() const;
    Framework::Vector2 Axis() const;
    bool IsTriggered() const { return isTriggered; }
    KeyPollMode PollMode() const { return pollMode; }
    InputType OwnType() const { return ownType; }
    GameKeyCode Code() const { return code; }

private:
    GameKeyCode code;
    uint8_t level;
    KeyPollMode pollMode;
    bool isTriggered = false;
    InputType ownType;
    RawInputState* rawState;
    GameInput& input;
};

} // namespace Zividuz::Engine
