/*
 * Hands an action's bindings to the scheme and sums up what they read. UpdateState runs after the
 * tree has been polled and counts only bindings of the device family in use that the last build
 * gave a state; their axes add up, and one trigger is enough. The glyph text shows the first
 * matching binding only.
 */
#include "KeyCombinationEntryVariants.h"

#include "engine/input/GameInput.h"
#include "KeyCombinationState.h"

namespace Zividuz::Engine {

void KeyCombinationEntryVariants::AddTo(std::vector<KeyCombinationEntry*>& collection)
{
    // The scheme writes each entry's state through these pointers, so the entries must not move.
    for (KeyCombinationEntry& entry : entries)
        collection.push_back(&entry);
}

void KeyCombinationEntryVariants::UpdateState(const GameInput& input)
{
    axis = {};
    isTriggered = false;
    for (const KeyCombinationEntry& entry : entries) {
        if (!entry.state || !input.IsInputType(entry.inputType))
            continue;
        // The current reading, whatever the poll mode and even when a longer combination
        // claimed the key.
        axis += entry.state->Axis();
        isTriggered = isTriggered || entry.state->IsTriggered();
    }
}

void KeyCombinationEntryVariants::GetCodeToGlyphedString(IGlyphedText& text, bool gamepad) const
{
    GetCodeToGlyphedString(text, gamepad ? InputType::GAMEPAD : InputType::KEYBOARD_AND_MOUSE);
}

void KeyCombinationEntryVariants::GetCodeToGlyphedString(IGlyphedText& text, InputType types) const
{
    for (const KeyCombinationEntry& entry : entries)
        if (SharesFlag(entry.inputType, types)) {
            entry.combination.AppendToGlyphedString(text);
            return;
        }
}

} // namespace Zividuz::Engine
