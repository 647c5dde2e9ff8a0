/*
 * Shows one configuration field as an entry of a value list and steps it through that list. Update
 * turns navigation or a press on an arrow into a step; StepBy moves along the list, and
 * ChangeSetting writes the field and raises "setting_change". UpdateValue goes the other way, from
 * the field to the shown entry, and also runs when layout or drawing finds that the two differ.
 * Two separate timers govern the step size and the arrow highlight. The void specialization is the
 * common base that lets a page handle rows of different value types alike.
 */
#pragma once
// A row of an options page: one setting's value shown as an entry of its value list, stepped
// with the left and right arrows (a yes/no setting toggles on action and has no arrows). A
// held direction moves one entry at a time for ten quick steps, then five.
#include "engine/configuration/ConfigurationField.h"
#include "engine/configuration/ConfigurationFieldValues.h"
#include "engine/services/ISoundSystem.h"
#include "engine/time/TimeTracker.h"
#include "engine/ui/Button.h"
#include "engine/ui/Caption.h"
#include "engine/ui/IUIHost.h"
#include "engine/ui/InputState.h"
#include "engine/ui/style/SoundStyleDescription.h"
#include "engine/ui/style/StyleDescription.h"
#include "engine/ui/style/Stylesheet.h"

#include <string>
#include <type_traits>

namespace Zividuz::Menu::Controls {

// Declared ahead of both versions because the general template derives from its own void
// specialization.
template <class T = void>
class SettingsItem;

// What an options page asks of each of its rows, whatever the row's value type.
template <>
class SettingsItem<void> : public Engine::UI::BasicControls::Button {
public:
    SettingsItem(Engine::UI::IUIHost& manager, Engine::LocToken caption) : Button(manager, std::move(caption)) {}

    virtual void RestoreDefaults() = 0;
    virtual void UpdateValue() = 0;
};

template <class T>
class SettingsItem final : public SettingsItem<> {
public:
    using Values = Engine::ConfigurationFieldValues<T>;
    using Value = typename Values::Value;
    // Compared with consecutiveChangesCounter, which leaves out the step that opens a burst.
    static constexpr int32_t maxChangesCount = 10;
    static constexpr float changePeriod = 0.1133333f;
    static constexpr float arrowPeriod = 0.2f;

    SettingsItem(Engine::UI::IUIHost& manager, const Engine::IEngineTime& clock, Engine::LocToken caption,
                   Engine::ConfigurationField<T>& field, const Values& values, bool trySetting, bool isLooping)
        : SettingsItem<>(manager, std::move(caption)),
          field(field),
          values(values),
          isLooping(isLooping),
          trySetting(trySetting),
          lastChange(clock, changePeriod),
          arrowStyleUpdate(clock, arrowPeriod)
    {
        OnMouseMove.Add([this](Engine::UI::InputState&) { UpdateArrowStyles(); });
        // The handler is attached for every value type, but only a yes/no row acts on it. Going
        // past the last entry wraps only with isLooping set, so a yes/no row needs that flag to
        // switch back.
        OnAction.Add([this](Engine::UI::InputState&) {
            if (isCheckbox)
                Increment();
        });
        UpdateValue();
    }

    // Both return whether the entry moved. At the end of a list that does not loop they return
    // false and the field is not written.
    bool Increment() { return StepBy(true); }
    bool Decrement() { return StepBy(false); }

    // Expects current to hold the new entry already. The field is written before any event goes
    // out, so listeners that read it find the new value.
    void ChangeSetting()
    {
        field.SetValue(current.value);
        events.Raise("setting_change", &manager.Input(), false);
        if (trySetting)
            field.RaiseEvent();
        // Matches once more, so a listener that altered the field in the meantime is reflected in
        // the row.
        UpdateValue();
    }

    void RestoreDefaults() override
    {
        // Has to be read before the reset, after which the old state is lost. It keeps the field's
        // event from being raised when nothing changed.
        const bool changed = !field.IsDefault();
        field.RestoreDefaults();
        if (trySetting && changed)
            field.RaiseEvent();
        UpdateValue();
    }

    // A stored value the list lacks (a size the adapter no longer offers) is matched again at
    // every draw; the shown entry is kept then, so drawing allocates nothing.
    void UpdateValue() override
    {
        const Value& matched = values.Match(field.Value());
        // Index and token count as well as the value, since a list that was rebuilt can keep a
        // value but move or rename its entry.
        if (!(matched.index == current.index && matched.value == current.value && matched.token == current.token)) {
            current = matched;
            SetLayoutDirty();
        }
        // The text is resolved only for a new token. hasText covers the first call, when the
        // entry's token could equal the default one in textToken.
        if (!(current.token == textToken) || !hasText) {
            textToken = current.token;
            currentText = ResolveCaption(manager, textToken);
            hasText = true;
            SetLayoutDirty();
        }
        UpdateArrowStyles();
    }

    void ReloadLocale(bool refresh) override
    {
        // After a locale change the token is the same but its text is not, so UpdateValue would
        // keep the old text; it is resolved here directly.
        currentText = ResolveCaption(manager, current.token);
        textToken = current.token;
        hasText = true;
        SettingsItem<>::ReloadLocale(refresh);
    }

    void Update(Engine::UI::InputState& input) override
    {
        SettingsItem<>::Update(input);
        if (isCheckbox)
            return;
        // Ends the highlight once arrowPeriod has passed since the last successful step. The
        // rectangles are computed again because the next style can have other measures.
        if (arrowStyleDirty && arrowStyleUpdate.IsFinished()) {
            isLeftArrowActive = isRightArrowActive = false;
            arrowStyleDirty = false;
            UpdateArrowStyles();
            ComputeArrowStyle();
        }
        if (!IsSelected())
            return;
        using Engine::UI::UINavigation;
        const bool mouse = HasFlag(input.Navigation, UINavigation::MOUSE_PRESSED);
        // Left is tested first, so input that carries both directions steps to the left.
        if (HasFlag(input.Navigation, UINavigation::LEFT) || (mouse && Contains(absoluteLeftRect, input.MousePosition))) {
            // An arrow lights up only if the step moved the entry, so it stays unlit at the end of
            // a list that does not loop.
            if (Decrement())
                HighlightArrow(isLeftArrowActive);
        } else if (HasFlag(input.Navigation, UINavigation::RIGHT) ||
                   (mouse && Contains(absoluteRightRect, input.MousePosition))) {
            if (Increment())
                HighlightArrow(isRightArrowActive);
        }
    }

    void LoadStyles(Engine::UI::Stylesheet& stylesheet) override
    {
        const Engine::UI::StylesheetContext context = manager.StyleContext();
        const auto get = [&](const char* name) { return &stylesheet.GetStyle(name, context); };
        regularStyle = get("settings_item");
        selectedStyle = get("settings_item_selected");
        activeStyle = get("settings_item_active");
        disabledStyle = get("settings_item_disabled");
        soundStyle = stylesheet.GetSoundStyle("settings_item_sounds", context);
        valueStyleRegular = get("settings_item_value");
        valueStyleSelected = get("settings_item_value_selected");
        valueStyleActive = get("settings_item_value_active");
        valueStyleDisabled = get("settings_item_value_disabled");
        leftArrowRegular = get("settings_item_left_arrow");
        leftArrowActive = get("settings_item_left_arrow_active");
        leftArrowHover = get("settings_item_left_arrow_hover");
        leftArrowDisabled = get("settings_item_left_arrow_disabled");
        rightArrowRegular = get("settings_item_right_arrow");
        rightArrowActive = get("settings_item_right_arrow_active");
        rightArrowHover = get("settings_item_right_arrow_hover");
        rightArrowDisabled = get("settings_item_right_arrow_disabled");
    }

    void UpdateStyle() override
    {
        SettingsItem<>::UpdateStyle();
        valueStyle = isDisabled ? valueStyleDisabled
                     : IsActive ? valueStyleActive
                     : IsSelected() ? valueStyleSelected
                                    : valueStyleRegular;
        UpdateArrowStyles();
    }

    void UpdateArrowStyles()
    {
        if (isCheckbox)
            return;
        // A row that is not selected shows both arrows as disabled and drops a running highlight,
        // so it does not reappear on the next selection.
        if (isDisabled || !IsSelected()) {
            isLeftArrowActive = isRightArrowActive = false;
            arrowStyleDirty = false;
            leftArrowStyle = leftArrowDisabled;
            rightArrowStyle = rightArrowDisabled;
            return;
        }
        const Engine::UI::InputState& input = manager.Input();
        const auto pick = [&](bool atEnd, const Framework::Rectangle& area, bool pressed, Engine::UI::StyleDescription* regular,
                              Engine::UI::StyleDescription* hover, Engine::UI::StyleDescription* active,
                              Engine::UI::StyleDescription* disabled) {
            // The end of the list outranks everything else; after that a pressed arrow wins over a
            // hovered one, and that over the regular style.
            if (atEnd)
                return disabled;
            Engine::UI::StyleDescription* chosen = regular;
            // The pointer counts only while the mouse is in use, so a cursor left lying over an
            // arrow does not light it during keyboard or gamepad navigation.
            if (input.IsMouseUsed && Contains(area, input.MousePosition))
                chosen = hover;
            if (pressed)
                chosen = active;
            return chosen;
        };
        // A looping list has no end. Otherwise, in a list with indexes 0 to 4, the left arrow is
        // disabled at 0 and the right one at 4.
        leftArrowStyle = pick(!isLooping && current.index == values.First().index, absoluteLeftRect, isLeftArrowActive,
                              leftArrowRegular, leftArrowHover, leftArrowActive, leftArrowDisabled);
        rightArrowStyle = pick(!isLooping && current.index == values.Last().index, absoluteRightRect,
                               isRightArrowActive, rightArrowRegular, rightArrowHover, rightArrowActive,
                               rightArrowDisabled);
    }

    void ComputeCustomStyle(const Framework::Rectangle& parentArea) override
    {
        // Must come before the measuring below, or valueRect would be computed for the text of an
        // outdated entry.
        if (!(current.value == field.Value()))
            UpdateValue();
        SettingsItem<>::ComputeCustomStyle(parentArea);
        if (valueStyle)
            valueStyle->ComputeFontStyle(currentText, valueRect, clientRect);
        ComputeArrowStyle();
    }

    void ComputeArrowStyle()
    {
        if (isCheckbox)
            return;
        // The arrows are laid out against the whole row with its corner at 0, 0, not against the
        // client area that holds the value.
        const Framework::Rectangle row{0, 0, rect.Width, rect.Height};
        if (leftArrowStyle)
            leftArrowStyle->ComputeStyle(leftRect, leftClientRect, row);
        if (rightArrowStyle)
            rightArrowStyle->ComputeStyle(rightRect, rightClientRect, row);
        // Highlighting calls this outside a layout pass, so the absolute rectangles used for
        // drawing and hit tests have to be brought up to date here.
        ComputeCustomRectangles();
    }

    void ComputeCustomRectangles() override
    {
        absoluteValueRect = Moved(valueRect, absoluteClientRect);
        // An arrow at X 10 in a row at absolute X 300 ends up at 310. The arrows add absoluteRect
        // while the value adds absoluteClientRect, matching the areas they were laid out in.
        absoluteLeftRect = Moved(leftRect, absoluteRect);
        absoluteRightRect = Moved(rightRect, absoluteRect);
    }

    void OnDraw(Graphics::BatchManager& batches) override
    {
        // Picks up a field written elsewhere or a value list that reports a change before anything
        // of the row is drawn.
        if (!(current.value == field.Value()) || values.NeedsUpdate())
            UpdateValue();
        SettingsItem<>::OnDraw(batches);
        if (valueStyle)
            valueStyle->DrawText(currentText, absoluteValueRect, batches);
        if (isCheckbox)
            return;
        if (leftArrowStyle)
            leftArrowStyle->Draw(absoluteLeftRect, Moved(leftClientRect, absoluteLeftRect), batches);
        if (rightArrowStyle)
            rightArrowStyle->Draw(absoluteRightRect, Moved(rightClientRect, absoluteRightRect), batches);
    }

    const Value& Current() const { return current; }
    const std::string& CurrentText() const { return currentText; }
    int32_t DynamicStep() const { return dynamicStep; }
    bool IsLooping() const { return isLooping; }
    bool IsCheckbox() const { return isCheckbox; }
    bool IsLeftArrowActive() const { return isLeftArrowActive; }
    bool IsRightArrowActive() const { return isRightArrowActive; }
    const Engine::UI::StyleDescription* LeftArrowStyle() const { return leftArrowStyle; }
    const Engine::UI::StyleDescription* RightArrowStyle() const { return rightArrowStyle; }
    const Engine::UI::StyleDescription* ValueStyle() const { return valueStyle; }
    const Framework::Rectangle& AbsoluteLeftRect() const { return absoluteLeftRect; }
    const Framework::Rectangle& AbsoluteRightRect() const { return absoluteRightRect; }
    Engine::ConfigurationField<T>& Field() const { return field; }

    // x in [left, left + width), y in [top, top + height).
    static bool Contains(const Framework::Rectangle& area, Framework::Point point)
    {
        // With X 10 and width 20, the points 10 to 29 are inside; an area of zero width contains
        // none.
        return point.X >= area.X && point.X - area.X < area.Width && point.Y >= area.Y && point.Y - area.Y < area.Height;
    }

private:
    static Framework::Rectangle Moved(const Framework::Rectangle& area, const Framework::Rectangle& by)
    {
        return {area.X + by.X, area.Y + by.Y, area.Width, area.Height};
    }

    bool StepBy(bool forward)
    {
        // Sets the dynamicStep that the loop below uses, so it comes first. Attempts at the end of
        // the list count towards the burst too.
        DetermineStep();
        // The sound plays before the outcome is known, so it is also heard when the entry cannot
        // move.
        if (soundStyle) {
            const Engine::SoundDescription& sound = forward ? soundStyle->onAction : soundStyle->onAltAction;
            if (Engine::ISoundSystem* system = manager.SoundSystem(); system && sound)
                system->PlayOneShot({0.0f, 0.0f}, 1.0f, sound);
        }
        bool changed = false;
        // Entries are taken one by one, so a step of five stops at the last entry or wraps. In a
        // looping list of three, five steps forward from index 1 pass 2, 0, 1, 2 and end at 0.
        for (int32_t i = 0; i < dynamicStep; ++i) {
            Value next;
            if (forward ? values.Next(current, next) : values.Previous(current, next)) {
                current = next;
                changed = true;
            } else if (isLooping) {
                current = forward ? values.First() : values.Last();
                changed = true;
            }
        }
        if (changed)
            ChangeSetting();
        if (!forward)
            UpdateValue();
        return changed;
    }

    // A step taken at least one period after the last starts counting again, whatever the
    // step was, so bursts apart do not add up.
    void DetermineStep()
    {
        // After a pause the first step sets the counter to 0 and the next nine raise it to 9, all
        // moving one entry. The eleventh reaches 10 and is the first to move five.
        if (lastChange.IsFinished()) {
            dynamicStep = 1;
            consecutiveChangesCounter = 0;
        } else if (dynamicStep == 1 && consecutiveChangesCounter < maxChangesCount) {
            if (++consecutiveChangesCounter == maxChangesCount)
                dynamicStep = 5;
        }
        // Restarted on every step, so the period measures the gap between two steps and not the
        // length of the burst.
        lastChange.Set();
    }

    void HighlightArrow(bool& flag)
    {
        // The flag is one of the two arrow members and must be set before UpdateArrowStyles reads
        // it.
        flag = true;
        UpdateArrowStyles();
        ComputeArrowStyle();
        arrowStyleDirty = true;
        // Each successful step restarts the period, so the highlight lasts while steps follow one
        // another quickly.
        arrowStyleUpdate.Set();
    }

    Engine::UI::StyleDescription* valueStyle = nullptr;
    Engine::UI::StyleDescription* valueStyleRegular = nullptr;
    Engine::UI::StyleDescription* valueStyleActive = nullptr;
    Engine::UI::StyleDescription* valueStyleDisabled = nullptr;
    Engine::UI::StyleDescription* valueStyleSelected = nullptr;
    Engine::UI::StyleDescription* leftArrowStyle = nullptr;
    Engine::UI::StyleDescription* leftArrowRegular = nullptr;
    Engine::UI::StyleDescription* leftArrowHover = nullptr;
    Engine::UI::StyleDescription* leftArrowActive = nullptr;
    Engine::UI::StyleDescription* leftArrowDisabled = nullptr;
    Engine::UI::StyleDescription* rightArrowStyle = nullptr;
    Engine::UI::StyleDescription* rightArrowRegular = nullptr;
    Engine::UI::StyleDescription* rightArrowHover = nullptr;
    Engine::UI::StyleDescription* rightArrowActive = nullptr;
    Engine::UI::StyleDescription* rightArrowDisabled = nullptr;
    // The field and the value list are borrowed and must outlive the row.
    Engine::ConfigurationField<T>& field;
    const Values& values;
    int32_t consecutiveChangesCounter = 0;
    int32_t dynamicStep = 1;
    Framework::Rectangle valueRect, absoluteValueRect;
    // For each arrow: its place within the row, its inner area relative to that place, and its
    // place on screen.
    Framework::Rectangle leftRect, leftClientRect, absoluteLeftRect;
    Framework::Rectangle rightRect, rightClientRect, absoluteRightRect;
    bool isLeftArrowActive = false;
    bool isRightArrowActive = false;
    bool arrowStyleDirty = false;
    bool isLooping;
    bool isCheckbox = std::is_same_v<T, bool>;
    // When set, each change also raises the field's own event at once, in addition to
    // "setting_change".
    bool trySetting;
    Engine::TimeTracker lastChange;
    Engine::TimeTracker arrowStyleUpdate;
    // The entry on display; it can lag behind the field until the next UpdateValue.
    Value current;
    // The token whose text currentText holds.
    Engine::LocToken textToken;
    std::string currentText;
    bool hasText = false;
};

} // namespace Zividuz::Menu::Controls
