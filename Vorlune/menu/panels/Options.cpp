/*
 * Builds a hub whose items do nothing but switch to another menu state. A label comes first, then
 * one item for each table entry, then a way back.
 */
#include "menu/panels/Options.h"

#include "engine/ui/Centered.h"
#include "engine/ui/UILocalization.h"
#include "engine/ui/UIStates.h"
#include "menu/MenuStates.h"
#include "menu/controls/MainMenuItem.h"
#include "menu/controls/MenuLabel.h"

namespace Zividuz::Menu::Panels {

using namespace Engine::UI;
using Controls::MainMenuItem;

Options::Options(UIStates& states, IUIHost& manager) : MenuPanel(states, manager, "menu_panel")
{
    AddChild(std::make_unique<Controls::MenuLabel>(manager, Engine::LocToken::Create("menu_options_label")));
    // Table order is display order. To add a page, add its caption key and state name here; the
    // state must also be known to the state machine for navigation to reach it.
    const std::pair<const char*, std::string_view> items[] = {{"menu_options_controls", MenuStates::optionsControls},
                                                              {"menu_options_video", MenuStates::optionsVideo},
                                                              {"menu_options_audio", MenuStates::optionsAudio},
                                                              {"menu_options_gameplay", MenuStates::optionsGameplay}};
    // The state name is a view, so it is copied into a string for the navigation handler.
    for (const auto& [caption, state] : items)
        AddChild(std::make_unique<MainMenuItem>(manager, Engine::LocToken::Create(caption),
                                                states.CreateNavigate(std::string(state))));
    AddChild(std::make_unique<MainMenuItem>(manager, UILocalization::MENU_OPTIONS_BACK(), states.CreateBack()));
    SetLayout(std::make_unique<Centered>(*this, 2, 0));
}

} // namespace Zividuz::Menu::Panels
