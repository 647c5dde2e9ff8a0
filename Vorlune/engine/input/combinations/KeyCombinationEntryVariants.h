#pragma once
// One action: its bindings (usually keyboard-and-mouse, then gamepad) and what they read
// this step for the device family in use.
#include "engine/input/InputType.h"
#include "KeyCombinationEntry.h"

#include "Vector2.h"

#include <initializer_list>
#include <vector>

namespace Zividuz::Engine {

class GameInput;
class IGlyphedText;

class KeyCombinationEntryVariants {
public:
    KeyCombinationEntryVariants(std::initializer_list<KeyCombinationEntry> entries) : entries(entries) {}
    KeyCombinationEntryVariants(const KeyCombinationEntryVariants&) = delete;
    KeyCombinationEntryVariants& operator=(const KeyCombinationEntryVariants&) = delete;

    void AddTo(std::vector<KeyCombinationEntry*>& collection);
    void UpdateState(const GameInput& input);
    void Reset()
    {
        axis = {};
        isTriggered = false;
    }

    bool IsTriggered() const { return isTriggered; }
    float Value() const { return axis.X; }
    Framework::Vector2 Axis2D() const { return axis; }

    void GetCodeToGlyphedString(IGlyphedText& text, bool gamepad) const;
    // The binding of the first entry of the given families; nothing when none is.
    void GetCodeToGlyphedString(IGlyphedText& text, InputType types) const;

    // The vector is sized once: entries keep their addresses.
    std::vector<KeyCombinationEntry> entries;

private:
    bool isTriggered = false;
    Framework::Vector2 axis;
};

} // namespace Zividuz::Engine
