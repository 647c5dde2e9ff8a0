/*
 * Builds the pages for input settings: a hub, a general page and the key binding pages for the
 * human and the monster. The binding pages share a base that holds the input type, the two
 * validators and the helpers that add rows; each derived constructor calls GenerateItems once that
 * base is ready. Rows work directly on fields of the shared configuration. The general page also
 * listens to the vibration field while it is open, and the binding pages watch the gamepad vendor
 * in Update.
 */
#include "menu/panels/OptionsControls.h"

#include "engine/configuration/AllConfigFieldValues.h"
#include "engine/configuration/ConfigurationFile.h"
#include "engine/ui/Centered.h"
#include "engine/ui/UILocalization.h"
#include "engine/ui/UIStates.h"
#include "menu/IMenuServices.h"
#include "menu/MenuStates.h"
#include "menu/controls/MenuItem.h"
#include "menu/controls/MenuLabel.h"
#include "menu/controls/KeyBindingItem.h"
#include "menu/controls/SettingsItem.h"

namespace Zividuz::Menu::Panels {

using namespace Engine::UI;
using Controls::MenuItem;
using Controls::MenuLabel;

// Only navigation is set up here, so the hub needs neither the settings nor the services.
OptionsControls::OptionsControls(UIStates& states, IUIHost& manager) : MenuPanel(states, manager, "menu_panel")
{
    // A null caption makes a label with an empty token, which serves as a blank line between
    // groups.
    const auto label = [&](const char* caption) {
        AddChild(std::make_unique<MenuLabel>(manager, caption ? Engine::LocToken::Create(caption) : Engine::LocToken()));
    };
    // The lambda captures by reference and is used only inside this constructor; the handler it
    // creates gets its own string with the state name.
    const auto item = [&](const char* caption, std::string_view state) {
        AddChild(std::make_unique<MenuItem>(manager, Engine::LocToken::Create(caption),
                                            states.CreateNavigate(std::string(state))));
    };
    label("menu_options_controls_label");
    item("menu_options_controls_general", MenuStates::optionsControlsGeneral);
    label(nullptr);
    label("menu_options_keyboard_mouse_controls");
    // The monster and human captions appear twice, under the keyboard and the gamepad heading.
    // Only the state name tells the pages apart, so keep each pair under its own heading.
    item("menu_options_monster_controls", MenuStates::optionsControlsMonsterKb);
    item("menu_options_human_controls", MenuStates::optionsControlsHumanKb);
    label(nullptr);
    label("menu_options_gamepad_controls");
    item("menu_options_monster_controls", MenuStates::optionsControlsMonsterPad);
    item("menu_options_human_controls", MenuStates::optionsControlsHumanPad);
    label(nullptr);
    AddChild(std::make_unique<MenuItem>(manager, UILocalization::MENU_OPTIONS_BACK(), states.CreateBack()));
    SetLayout(std::make_unique<Centered>(*this, 2, 0));
}

// The base receives the settings and value lists that GenerateSettingsItems reads, so they are in
// place before the items are built.
OptionsControlsGeneral::OptionsControlsGeneral(const Engine::AllConfigFieldValues& values,
                                               Engine::ConfigurationFile& settings, UIStates& states,
                                               IUIHost& manager, IMenuServices& services)
    : OptionsSubmenu(values, settings, states, manager, services)
{
    SetLayout(std::make_unique<Centered>(*this, 2, 0));
    // Called here and not in the base constructor, because a virtual call made while a base is
    // being constructed cannot reach an override in this class.
    GenerateItems();
    // Ends the vibration subscription when the page is left, so changes made elsewhere do not
    // shake the controller.
    Events().AddListener("navigate_away", [this](UIControl&, UIEventArgs&) { Unsubscribe(); });
}

// The settings hold a callback that captures this page. It has to be removed before the page is
// gone, even if no "navigate_away" event came first.
OptionsControlsGeneral::~OptionsControlsGeneral()
{
    Unsubscribe();
}

// Each row joins one configuration field to the list of values it may take. The label goes first
// because children are shown in the order they are added.
void OptionsControlsGeneral::GenerateSettingsItems()
{
    using Controls::SettingsItem;
    AddChild(std::make_unique<MenuLabel>(manager, Engine::LocToken::Create("menu_options_controls_general_label")));
    AddChild(std::make_unique<SettingsItem<int32_t>>(manager, services,
                                                     Engine::LocToken::Create("menu_options_vibration_xbox"),
                                                     settings.controllerVibration, fieldValues.vibrationValues, true,
                                                     false));
    // Smoothing takes its choices from volumeValues, so a change to that list changes this row
    // too.
    AddChild(std::make_unique<SettingsItem<int32_t>>(manager, services,
                                                     Engine::LocToken::Create("menu_options_gamepad_smoothing"),
                                                     settings.controllerSmoothing, fieldValues.volumeValues, false,
                                                     false));
    AddChild(std::make_unique<SettingsItem<int32_t>>(manager, services,
                                                     Engine::LocToken::Create("menu_options_controls_compatibility"),
                                                     settings.controllerVendor, fieldValues.gamepadVendors, false,
                                                     true));
}

// Subscribes only when no subscription is held, so entering twice without leaving does not play
// the vibration twice for one change.
void OptionsControlsGeneral::OnNavigateInto()
{
    if (controllerVibrationDelegate == 0)
        controllerVibrationDelegate =
            settings.controllerVibration.Subscribe([this](Engine::ConfigurationField<int32_t>&) {
                // Lets the player feel the new strength at once. The changed field is not needed,
                // as the services take no argument here.
                services.PlayTestVibration();
            });
}

// May run as well as the "navigate_away" listener; the second call finds the handle at 0 and does
// nothing.
void OptionsControlsGeneral::OnNavigateAway()
{
    Unsubscribe();
}

// A handle of 0 means not subscribed. Resetting it makes repeated calls harmless and lets
// OnNavigateInto subscribe again on the next visit.
void OptionsControlsGeneral::Unsubscribe()
{
    if (controllerVibrationDelegate != 0)
        settings.controllerVibration.Unsubscribe(controllerVibrationDelegate);
    controllerVibrationDelegate = 0;
}

} // namespace Zividuz::Menu::Panels

namespace Zividuz::Menu::Panels {

using Controls::KeyBindingConfigValidator;
using Controls::KeyBindingItem;

// Both validators are created whatever the input type, so the references handed to rows and
// returned by Validator have an object behind them. No items are made here: that is left to the
// derived constructors, which know their rows.
OptionsControlsBindings::OptionsControlsBindings(const Engine::AllConfigFieldValues& values,
                                                 Engine::ConfigurationFile& settings, UIStates& states,
                                                 IUIHost& manager, IMenuServices& services,
                                                 Engine::InputType inputType)
    : OptionsSubmenu(values, settings, states, manager, services),
      inputType(inputType),
      kbValidator(std::make_unique<KeyBindingConfigValidator>()),
      gamepadValidator(std::make_unique<KeyBindingConfigValidator>())
{
    SetLayout(std::make_unique<Centered>(*this, 2, 0));
}

// Defined here, where the validator type is complete, as the owning pointers need that to delete
// their objects.
OptionsControlsBindings::~OptionsControlsBindings() = default;

// Picks the same validator that GenerateSettingsItems fills for this input type. Every type other
// than keyboard and mouse counts as gamepad, which matches the branch taken there.
const KeyBindingConfigValidator& OptionsControlsBindings::Validator() const
{
    return inputType == Engine::InputType::KEYBOARD_AND_MOUSE ? *kbValidator : *gamepadValidator;
}

void OptionsControlsBindings::AddLabel(const char* caption)
{
    AddChild(std::make_unique<MenuLabel>(manager, Engine::LocToken::Create(caption)));
}

// The row gets the page's input type along with the field, so the field passed must belong to that
// type. All binding rows of a page share one validator, which is how a row can be checked against
// the others.
void OptionsControlsBindings::AddControlsConfig(const char* caption, Engine::KeyBindingField& field,
                                                KeyBindingConfigValidator& validator)
{
    AddChild(std::make_unique<KeyBindingItem>(manager, services, Engine::LocToken::Create(caption), inputType, field,
                                              validator));
}

// Sticks are chosen from a fixed list of values instead of being captured as a key press. These
// rows are not given a validator, so they stay out of the checks among binding rows.
void OptionsControlsBindings::AddStick(const char* caption, Engine::KeyBindingField& field,
                                       const Engine::ConfigurationFieldValues<Engine::KeyCombinationValue>& values)
{
    AddChild(std::make_unique<Controls::SettingsItem<Engine::KeyCombinationValue>>(
        manager, services, Engine::LocToken::Create(caption), field, values, false, true));
}

// Follows a change of gamepad while the page is open, so that texts depending on the vendor can be
// refreshed.
void OptionsControlsBindings::Update(InputState& input)
{
    OptionsSubmenu::Update(input);
    const int32_t vendor = services.GamepadVendor();
    if (vendor != gamepadVendor) {
        // Stored before the reload, so one change causes one reload: going from 1 to 2 reloads
        // once, and the next update compares 2 with 2 and does nothing.
        gamepadVendor = vendor;
        ReloadLocale(true);
    }
}

OptionsControlsHuman::OptionsControlsHuman(const Engine::AllConfigFieldValues& values,
                                           Engine::ConfigurationFile& settings, UIStates& states, IUIHost& manager,
                                           IMenuServices& services, Engine::InputType inputType)
    : OptionsControlsBindings(values, settings, states, manager, services, inputType)
{
    // Must come after the base constructor, since GenerateSettingsItems reads inputType and
    // dereferences the validators set up there.
    GenerateItems();
}

// One class serves two pages. The input type chosen at construction decides between nine keyboard
// rows and, for the gamepad, two stick rows followed by five binding rows.
void OptionsControlsHuman::GenerateSettingsItems()
{
    Engine::ConfigurationFile& s = settings;
    if (inputType == Engine::InputType::KEYBOARD_AND_MOUSE) {
        AddLabel("menu_options_human_kb_label");
        // Emptied before the rows are added, so a page built again does not start with entries
        // from its former rows. Clearing after them would drop what the new rows had entered.
        kbValidator->Clear();
        AddControlsConfig("controls_human_walk_left", s.controlsKbHumanMoveLeft, *kbValidator);
        AddControlsConfig("controls_human_walk_right", s.controlsKbHumanMoveRight, *kbValidator);
        AddControlsConfig("controls_human_climb_up", s.controlsKbHumanMoveUp, *kbValidator);
        AddControlsConfig("controls_human_climb_down", s.controlsKbHumanMoveDown, *kbValidator);
        AddControlsConfig("controls_human_run", s.controlsKbHumanRun, *kbValidator);
        AddControlsConfig("controls_human_interact", s.controlsKbHumanInteract, *kbValidator);
        AddControlsConfig("controls_human_offensive", s.controlsKbHumanOffensive, *kbValidator);
        AddControlsConfig("controls_human_defensive", s.controlsKbHumanDefensive, *kbValidator);
        AddControlsConfig("controls_human_end_impersonation", s.controlsKbHumanEndImpersonation, *kbValidator);
        // The gamepad rows below must not be added to the keyboard page.
        return;
    }
    AddLabel("menu_options_human_gamepad_label");
    // Moving accepts the d-pad or a stick, while looking is offered sticks only, hence the two
    // different value lists.
    AddStick("controls_human_move_climb", s.controlsGamepadHumanMoveClimb, fieldValues.gamepadDpadOrStickValues);
    AddStick("controls_human_look", s.controlsGamepadHumanLook, fieldValues.gamepadStickValues);
    gamepadValidator->Clear();
    AddControlsConfig("controls_human_run", s.controlsGamepadHumanRun, *gamepadValidator);
    AddControlsConfig("controls_human_interact", s.controlsGamepadHumanInteract, *gamepadValidator);
    AddControlsConfig("controls_human_offensive", s.controlsGamepadHumanOffensive, *gamepadValidator);
    AddControlsConfig("controls_human_defensive", s.controlsGamepadHumanDefensive, *gamepadValidator);
    AddControlsConfig("controls_human_end_impersonation", s.controlsGamepadHumanEndImpersonation, *gamepadValidator);
    // Records the vendor the rows were built for, so the first Update reloads only if it has
    // changed since.
    gamepadVendor = services.GamepadVendor();
}

OptionsControlsMonster::OptionsControlsMonster(const Engine::AllConfigFieldValues& values,
                                               Engine::ConfigurationFile& settings, UIStates& states,
                                               IUIHost& manager, IMenuServices& services, Engine::InputType inputType)
    : OptionsControlsBindings(values, settings, states, manager, services, inputType)
{
    // Placed last for the same reason as on the human page: the base must have set the input type
    // and validators before rows are built.
    GenerateItems();
}

// Follows the same plan as the human page with the monster's own fields: seven keyboard rows, or
// three stick rows and six binding rows for the gamepad. A new action needs a row in both branches
// if both devices are to offer it.
void OptionsControlsMonster::GenerateSettingsItems()
{
    Engine::ConfigurationFile& s = settings;
    if (inputType == Engine::InputType::KEYBOARD_AND_MOUSE) {
        AddLabel("menu_options_monster_kb_label");
        kbValidator->Clear();
        // Moving is a single binding here, unlike the human page with one row for each direction.
        AddControlsConfig("controls_monster_move", s.controlsKbMonsterMove, *kbValidator);
        AddControlsConfig("controls_monster_grab_tentacle", s.controlsKbMonsterGrabTentacle, *kbValidator);
        AddControlsConfig("controls_monster_interact", s.controlsKbMonsterInteract, *kbValidator);
        AddControlsConfig("controls_monster_offensive", s.controlsKbMonsterOffensive, *kbValidator);
        AddControlsConfig("controls_monster_defensive", s.controlsKbMonsterDefensive, *kbValidator);
        AddControlsConfig("controls_monster_impersonation", s.controlsKbMonsterImpersonation, *kbValidator);
        AddControlsConfig("controls_monster_roar", s.controlsKbMonsterRoar, *kbValidator);
        return;
    }
    AddLabel("menu_options_monster_gamepad_label");
    // The monster's three sticks all draw on the stick-only list; the d-pad is not offered, unlike
    // for human movement.
    AddStick("controls_monster_move", s.controlsGamepadMonsterMove, fieldValues.gamepadStickValues);
    AddStick("controls_monster_look", s.controlsGamepadMonsterLook, fieldValues.gamepadStickValues);
    AddStick("controls_monster_tentacle", s.controlsGamepadMonsterTentacle, fieldValues.gamepadStickValues);
    // Only the validator of the active input type is cleared and filled; the other is left
    // untouched on this page.
    gamepadValidator->Clear();
    AddControlsConfig("controls_monster_grab", s.controlsGamepadMonsterGrab, *gamepadValidator);
    AddControlsConfig("controls_monster_interact", s.controlsGamepadMonsterInteract, *gamepadValidator);
    AddControlsConfig("controls_monster_offensive", s.controlsGamepadMonsterOffensive, *gamepadValidator);
    AddControlsConfig("controls_monster_defensive", s.controlsGamepadMonsterDefensive, *gamepadValidator);
    AddControlsConfig("controls_monster_impersonation", s.controlsGamepadMonsterImpersonation, *gamepadValidator);
    AddControlsConfig("controls_monster_roar", s.controlsGamepadMonsterRoar, *gamepadValidator);
    // Set at the end of the gamepad branch only, as the keyboard branch has already returned.
    gamepadVendor = services.GamepadVendor();
}

} // namespace Zividuz::Menu::Panels
