/*
 * Owns a set of actions and keeps their combinations in step with the settings. AddAction creates
 * the actions, and BuildCombinations turns the collected list into the scheme. A changed setting
 * only updates its entry and raises MustRebuild, so the scheme is built from the new keys once
 * Rebuild runs.
 */
#include "ControlsLayout.h"

#include "engine/input/combinations/KeyCombinationManager.h"

#include "engine/configuration/KeyBindingField.h"

namespace Zividuz::Engine {

ControlsLayout::ControlsLayout(KeyCombinationManager& manager)
    : manager(manager), input(manager.Input()), scheme(std::make_unique<KeyCombinationScheme>(manager))
{
}

ControlsLayout::~ControlsLayout()
{
    // The callbacks hold this layout and raw entry pointers, so they are unsubscribed while both
    // still exist. The settings fields must outlive the layout for this to work.
    RemoveListeners();
    scheme.reset(); // before the actions its entries point into
}

void ControlsLayout::BuildCombinations() { scheme->Build(actionList); }

void ControlsLayout::RemoveListeners()
{
    for (auto& unsubscribe : unsubscribers)
        unsubscribe();
    unsubscribers.clear();
}

KeyCombinationEntryVariants& ControlsLayout::AddAction(const std::string& name, std::initializer_list<Binding> bindings)
{
    auto action = std::make_unique<KeyCombinationEntryVariants>(std::initializer_list<KeyCombinationEntry>{});
    action->entries.reserve(bindings.size());
    for (const Binding& b : bindings)
        action->entries.emplace_back(b.inputType, b.field ? b.field->Value() : b.fixed, b.pollMode);
    // A second pass, because each callback keeps the address of its entry: entries must not grow
    // after this point, or those pointers could dangle.
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        const Binding& b = bindings.begin()[i];
        if (!b.field)
            continue;
        KeyCombinationEntry* entry = &action->entries[i];
        ConnectConfig(*b.field, [this, entry](ConfigurationField<KeyCombinationValue>& field) {
            entry->combination = field.Value();
            MustRebuild = true;
        });
    }
    KeyCombinationEntryVariants& result = *action;
    // A repeated name redirects the lookup to the newer action, while the older one stays in
    // actionList.
    nameToControlSetting[name] = &result;
    actionList.push_back(&result);
    actions.push_back(std::move(action));
    return result;
}

KeyCombinationEntryVariants* ControlsLayout::FindAction(const std::string& actionName) const
{
    const auto it = nameToControlSetting.find(actionName);
    return it == nameToControlSetting.end() ? nullptr : it->second;
}

void ControlsLayout::GetCodeToGlyphedString(const std::string& actionName, IGlyphedText& text, bool gamepad) const
{
    if (const KeyCombinationEntryVariants* action = FindAction(actionName))
        action->GetCodeToGlyphedString(text, gamepad);
}

} // namespace Zividuz::Engine
