#pragma once
// A binding row: the action's key combination drawn as key and button pictures, changed
// through the key prompt. The rows of one page and device share a validator, which keeps
// their bindings distinct by handing a taken combination's old owner the changed row's
// previous binding.
#include "engine/configuration/KeyBindingField.h"
#include "engine/input/InputType.h"
#include "engine/ui/popups/PopupTypes.h"
#include "graphics/GlyphedString.h"
#include "menu/controls/SettingsItem.h"

#include <array>
#include <memory>

namespace Zividuz::Menu {
class IMenuServices;
}

namespace Zividuz::Menu::Controls {

class KeyBindingConfigValidator {
public:
    static constexpr int32_t maxFieldsPerContext = 10;

    void Clear();
    // Fails on an eleventh field, which no page has.
    void AddField(Engine::KeyBindingField& field);
    // Any other field of the group that now equals the changed one, and is not already the
    // old binding, takes the old binding.
    void Validate(const Engine::KeyCombinationValue& oldBinding, Engine::KeyBindingField& changed);
    int32_t Count() const { return count; }

private:
    std::array<Engine::KeyBindingField*, maxFieldsPerContext> configFieldsAffected{};
    int32_t count = 0;
};

class KeyBindingItem final : public SettingsItem<> {
public:
    KeyBindingItem(Engine::UI::IUIHost& manager, IMenuServices& services, Engine::LocToken caption,
                   Engine::InputType inputType, Engine::KeyBindingField& field, KeyBindingConfigValidator& validator);

    void KeyPromptHandler(Engine::UI::Popups::KeyPromptState state, Engine::KeyCombinationValue combination);
    void ChangeSetting();

    void ReloadLocale(bool refresh) override;
    void OnDraw(Graphics::BatchManager& batches) override;
    void ComputeCustomStyle(const Framework::Rectangle& parentArea) override;
    void ComputeCustomRectangles() override;
    void LoadStyles(Engine::UI::Stylesheet& stylesheet) override;
    void UpdateStyle() override;
    void RestoreDefaults() override;
    void UpdateValue() override;

    const Engine::KeyCombinationValue& CurrentValue() const { return currentValue; }
    Engine::KeyBindingField& Field() const { return field; }
    const Engine::GlyphedString* ValueDisplay() const { return valueDisplay.get(); }
    const Engine::UI::StyleDescription* ValueStyle() const { return valueStyle; }

private:
    void KeyBindingToGlyphedString();

    Engine::UI::StyleDescription* valueStyle = nullptr;
    Engine::UI::StyleDescription* valueStyleRegular = nullptr;
    Engine::UI::StyleDescription* valueStyleActive = nullptr;
    Engine::UI::StyleDescription* valueStyleDisabled = nullptr;
    Engine::UI::StyleDescription* valueStyleSelected = nullptr;
    IMenuServices& services;
    Engine::KeyBindingField& field;
    KeyBindingConfigValidator& validator;
    Engine::KeyCombinationValue currentValue;
    Framework::Rectangle valueRect, absoluteValueRect;
    // None without a glyph host (the binding is then not drawn).
    std::unique_ptr<Engine::GlyphedString> valueDisplay;
    Engine::InputType inputType;
};

} // namespace Zividuz::Menu::Controls
