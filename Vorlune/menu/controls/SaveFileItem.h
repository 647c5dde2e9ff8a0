#pragma once
// A row of the load and save panels: the slot's name with the save's date and time beside it,
// or the empty or working marker with the unknown-time text.
#include "engine/ui/Button.h"
#include "saves/SaveManager.h"

#include <cstdint>
#include <string>

namespace Zividuz::Menu::Controls {

class SaveFileItem final : public Engine::UI::BasicControls::Button {
public:
    SaveFileItem(Engine::UI::IUIHost& manager, Engine::UI::UIEventHandler action, Saves::SaveStateType type,
                 int32_t number);

    // "MM/dd/yyyy HH:mm" (03/07/2024 14:05); false, with nothing written, for ticks outside
    // the years 1 to 9999.
    static bool FormatDate(int64_t ticks, std::string& text);

    void SetSave(const Saves::SaveFileInfo& info);
    void SetEmpty();
    void SetInitializing();

    void ReloadLocale(bool refresh) override;
    void OnDraw(Graphics::BatchManager& batches) override;
    void ComputeCustomStyle(const Framework::Rectangle& parentArea) override;
    void ComputeCustomRectangles() override;
    void LoadStyles(Engine::UI::Stylesheet& stylesheet) override;
    void UpdateStyle() override;

    bool IsEmpty() const { return isEmpty; }
    void SetIsEmpty(bool value) { isEmpty = value; }
    Saves::SaveStateType Type() const { return type; }
    int32_t Number() const { return number; }
    const std::string& Date() const { return date; }
    const Engine::UI::StyleDescription* DateStyle() const { return dateStyle; }

private:
    void ShowMarker(const char* caption);
    std::string UnknownTime() const;

    Engine::UI::StyleDescription* dateStyle = nullptr;
    Engine::UI::StyleDescription* dateStyleRegular = nullptr;
    Engine::UI::StyleDescription* dateStyleActive = nullptr;
    Engine::UI::StyleDescription* dateStyleDisabled = nullptr;
    Engine::UI::StyleDescription* dateStyleSelected = nullptr;
    Framework::Rectangle dateRect;
    Framework::Rectangle absoluteDateRect;
    std::string date;
    bool isEmpty = true;
    Saves::SaveStateType type;
    int32_t number;
};

} // namespace Zividuz::Menu::Controls
