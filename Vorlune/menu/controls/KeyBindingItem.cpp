/*
 * Shows one key binding per row, changes it through a key prompt and resolves conflicts within a
 * group by swapping. A finished prompt writes the field, then ChangeSetting refreshes the row's
 * cached value, lets the validator pass the old binding to a conflicting field and raises
 * "setting_change". A row whose field was written elsewhere, for example by the validator, finds
 * out in OnDraw by comparing the field with its cached value.
 */
#include "menu/controls/KeyBindingItem.h"

#include "engine/errors/EngineException.h"
#include "graphics/BatchManagerDrawing.h"
#include "graphics/IGlyphedStringHost.h"
#include "menu/IMenuServices.h"

namespace Zividuz::Menu::Controls {

using namespace Engine::UI;

// Needed before a group is filled again, because AddField only appends and would otherwise run
// into the limit.
void KeyBindingConfigValidator::Clear()
{
    configFieldsAffected.fill(nullptr);
    count = 0;
}

// Only the address is stored, so the field must stay alive for as long as Validate can be called
// on this group.
void KeyBindingConfigValidator::AddField(Engine::KeyBindingField& field)
{
    if (count >= maxFieldsPerContext)
        throw Engine::EngineException("A binding group holds at most " + std::to_string(maxFieldsPerContext) +
                                      " fields.");
    configFieldsAffected[static_cast<size_t>(count++)] = &field;
}

void KeyBindingConfigValidator::Validate(const Engine::KeyCombinationValue& oldBinding, Engine::KeyBindingField& changed)
{
    for (int32_t i = 0; i < count; ++i) {
        Engine::KeyBindingField& other = *configFieldsAffected[static_cast<size_t>(i)];
        if (&other == &changed)
            continue;
        // With one row on Space and another on E, setting the first to E makes the second take
        // Space. If the new binding equals the old one, the second test prevents a pointless
        // write.
        if (other.Value() == changed.Value() && !(other.Value() == oldBinding))
            other.SetValue(oldBinding);
    }
}

KeyBindingItem::KeyBindingItem(IUIHost& manager, IMenuServices& services, Engine::LocToken caption,
                               Engine::InputType inputType, Engine::KeyBindingField& field,
                               KeyBindingConfigValidator& validator)
    : SettingsItem<>(manager, std::move(caption)),
      services(services),
      field(field),
      validator(validator),
      inputType(inputType)
{
    if (Engine::IGlyphedStringHost* host = services.GlyphHost())
        valueDisplay = std::make_unique<Engine::GlyphedString>(*host, 3);
    // The prompt's callback holds a bare this, so the row must still exist when the prompt reports
    // back. The this-> is needed because the constructor's parameters of the same names are not
    // captured.
    OnAction.Add([this](InputState&) {
        this->services.ShowKeyPrompt(CaptionID(), this->inputType,
                                     [this](Popups::KeyPromptState state, Engine::KeyCombinationValue combination) {
                                         KeyPromptHandler(state, combination);
                                     });
    });
    validator.AddField(field);
    UpdateValue();
}

void KeyBindingItem::KeyPromptHandler(Popups::KeyPromptState state, Engine::KeyCombinationValue combination)
{
    if (state != Popups::KeyPromptState::FINISHED)
        return;
    field.SetValue(combination);
    ChangeSetting();
}

void KeyBindingItem::ChangeSetting()
{
    // The field already holds the new binding here, so the cached value is the last trace of the
    // previous one and must be copied before UpdateValue overwrites it.
    const Engine::KeyCombinationValue oldBinding = currentValue;
    UpdateValue();
    validator.Validate(oldBinding, field);
    events.Raise("setting_change", &manager.Input(), false);
}

void KeyBindingItem::UpdateValue()
{
    currentValue = field.Value();
    KeyBindingToGlyphedString();
    SetLayoutDirty();
}

void KeyBindingItem::KeyBindingToGlyphedString()
{
    if (!valueDisplay)
        return;
    const Engine::IGlyphedStringHost* host = services.GlyphHost();
    valueDisplay->Begin(host ? host->DefaultFont() : nullptr);
    currentValue.AppendToGlyphedString(valueDisplay->Sink());
}

void KeyBindingItem::ReloadLocale(bool refresh)
{
    KeyBindingToGlyphedString();
    SettingsItem<>::ReloadLocale(refresh);
}

void KeyBindingItem::RestoreDefaults()
{
    field.RestoreDefaults();
    // Refreshing the cache at once means OnDraw sees no difference, so a reset neither swaps other
    // bindings nor raises "setting_change".
    UpdateValue();
}

void KeyBindingItem::LoadStyles(Stylesheet& stylesheet)
{
    const StylesheetContext context = manager.StyleContext();
    regularStyle = &stylesheet.GetStyle("key_binding_item", context);
    selectedStyle = &stylesheet.GetStyle("key_binding_item_selected", context);
    activeStyle = &stylesheet.GetStyle("key_binding_item_active", context);
    disabledStyle = &stylesheet.GetStyle("key_binding_item_disabled", context);
    soundStyle = stylesheet.GetSoundStyle("key_binding_item_sounds", context);
    valueStyleRegular = &stylesheet.GetStyle("key_binding_item_value", context);
    valueStyleSelected = &stylesheet.GetStyle("key_binding_item_value_selected", context);
    valueStyleActive = &stylesheet.GetStyle("key_binding_item_value_active", context);
    valueStyleDisabled = &stylesheet.GetStyle("key_binding_item_value_disabled", context);
}

void KeyBindingItem::UpdateStyle()
{
    SettingsItem<>::UpdateStyle();
    // Disabled wins over active and active over selected.
    valueStyle = isDisabled ? valueStyleDisabled
                 : IsActive ? valueStyleActive
                 : IsSelected() ? valueStyleSelected
                                : valueStyleRegular;
}

void KeyBindingItem::ComputeCustomStyle(const Framework::Rectangle& parentArea)
{
    SettingsItem<>::ComputeCustomStyle(parentArea);
    // No text is measured here, since the binding consists of glyphs whose width OnDraw takes from
    // Measurement().
    if (valueStyle)
        valueStyle->ComputeFontStyle(std::string_view(), valueRect, clientRect);
}

void KeyBindingItem::ComputeCustomRectangles()
{
    absoluteValueRect = {valueRect.X + absoluteClientRect.X, valueRect.Y + absoluteClientRect.Y, valueRect.Width,
                         valueRect.Height};
}

void KeyBindingItem::OnDraw(Graphics::BatchManager& batches)
{
    // Catches a swap made by another row's validation; the row then runs the same steps as for its
    // own change.
    if (!(field.Value() == currentValue))
        ChangeSetting();
    SettingsItem<>::OnDraw(batches);
    if (!valueDisplay || !valueDisplay->Font())
        return;
    Graphics::BatchManagerDrawing drawing(batches);
    const float width = valueDisplay->Measurement().X;
    // Aligned to the right edge: an area at X 400 with width 200 and a 60 wide binding starts at
    // 540.
    valueDisplay->Draw(drawing,
                       {static_cast<float>(absoluteValueRect.X + absoluteValueRect.Width) - width,
                        static_cast<float>(absoluteValueRect.Y + 2)},
                       Framework::Color::White());
}

} // namespace Zividuz::Menu::Controls
