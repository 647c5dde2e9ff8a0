#pragma once
// A set of actions with their bindings and the key-combination scheme built from them.
// Bindings taken from the settings follow their fields: a change marks the layout, and the
// owner rebuilds it at its next update.
#include "engine/input/combinations/KeyCombinationEntryVariants.h"
#include "engine/input/combinations/KeyCombinationScheme.h"

#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace Zividuz::Engine {

class GameInput;
class IGlyphedText;
class KeyBindingField;
class KeyCombinationManager;

class ControlsLayout {
public:
    // One binding of an action: taken from a settings field, or fixed.
    struct Binding {
        InputType inputType;
        KeyBindingField* field = nullptr;
        KeyCombinationValue fixed;
        KeyPollMode pollMode = KeyPollMode::IS_PRESSED;
    };
    static Binding Setting(InputType type, KeyBindingField& field, KeyPollMode mode) { return {type, &field, {}, mode}; }
    static Binding Fixed(InputType type, KeyCombinationValue keys, KeyPollMode mode) { return {type, nullptr, keys, mode}; }

    explicit ControlsLayout(KeyCombinationManager& manager);
    virtual ~ControlsLayout();
    ControlsLayout(const ControlsLayout&) = delete;
    ControlsLayout& operator=(const ControlsLayout&) = delete;

    virtual void BuildCombinations();

    void Rebuild()
    {
        BuildCombinations();
        MustRebuild = false;
    }
    void RemoveListeners();
    // The action's binding for one device family; nothing for an unknown name.
    void GetCodeToGlyphedString(const std::string& actionName, IGlyphedText& text, bool gamepad) const;
    KeyCombinationEntryVariants* FindAction(const std::string& actionName) const;

    KeyCombinationScheme& Scheme() { return *scheme; }
    bool MustRebuild = false;

protected:
    // Creates an action and registers it under its name; setting bindings follow their fields.
    KeyCombinationEntryVariants& AddAction(const std::string& name, std::initializer_list<Binding> bindings);
    // Calls back on every change of the field, until RemoveListeners.
    template <class Field, class Callback>
    void ConnectConfig(Field& field, Callback callback)
    {
        const auto token = field.Subscribe(std::move(callback));
        unsubscribers.push_back([&field, token] { field.Unsubscribe(token); });
    }

    std::unordered_map<std::string, KeyCombinationEntryVariants*> nameToControlSetting;
    KeyCombinationManager& manager;
    GameInput& input;

private:
    std::vector<std::unique_ptr<KeyCombinationEntryVariants>> actions;
    std::vector<KeyCombinationEntryVariants*> actionList;
    std::vector<std::function<void()>> unsubscribers;
    std::unique_ptr<KeyCombinationScheme> scheme;
};

} // namespace Zividuz::Engine
