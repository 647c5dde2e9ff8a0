/*
 * Turns the raw state of one key into a trigger flag by poll mode and settles which combination
 * may use that key. The constructor caches a pointer to the manager's raw state, so that state
 * must outlive this object. Poll compares levels first, then refreshes the raw state and claims
 * it.
 */
#include "KeyCombinationState.h"

#include "engine/input/GameInput.h"
#include "KeyCombinationManager.h"
#include "engine/input/RawInputState.h"

namespace Zividuz::Engine {

KeyCombinationState::KeyCombinationState(KeyCombinationManager& manager, KeyPollMode pollMode, GameKeyCode code,
                                         uint8_t level, InputType ownType)
    : code(code), level(level), pollMode(pollMode), ownType(ownType),
      rawState(&manager.GetInputStateForCode(code)), input(manager.Input())
{
}

bool KeyCombinationState::Poll()
{
    // A longer combination ending in this key was pressed this step.
    if (rawState->level > level)
        return false;
    rawState->Update(input);
    const bool pressed = rawState->state;
    const bool was = rawState->oldState;
    switch (pollMode) {
    case KeyPollMode::IS_PRESSED: isTriggered = pressed; break;
    case KeyPollMode::IS_DOWN: isTriggered = pressed && !was; break;
    case KeyPollMode::IS_UP: isTriggered = was && !pressed; break;
    }
    if (isTriggered && ownType != InputType::NONE)
        input.SetTypeUsed(ownType);
    // Claims the key: once level 2 is stored, a Poll at level 1 returns false, so longer
    // combinations have to be polled first.
    if (pressed)
        rawState->level = level;
    return pressed;
}

float KeyCombinationState::Value() const { return rawState->axis.X; }
Framework::Vector2 KeyCombinationState::Axis() const { return rawState->axis; }

} // namespace Zividuz::Engine
