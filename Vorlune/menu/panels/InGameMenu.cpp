/*
 * Builds the pause screen as a label and five items, then leaves the work to others: navigation
 * handlers switch the state, an event announces the return to the game, and the services load the
 * main menu. The only item remembered after construction is the save item, because its enabled
 * state depends on the services and is refreshed in SelectFirst.
 */
#include "menu/panels/InGameMenu.h"

#include "engine/ui/Centered.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UILocalization.h"
#include "engine/ui/UIStates.h"
#include "menu/IMenuServices.h"
#include "menu/MenuStates.h"
#include "menu/controls/MainMenuItem.h"
#include "menu/controls/MenuLabel.h"

namespace Zividuz::Menu::Panels {

using namespace Engine::UI;
using Controls::MainMenuItem;

namespace {

MainMenuItem& AddItem(InGameMenu& panel, IUIHost& manager, const Engine::LocToken& caption, UIEventHandler action)
{
    // The panel takes ownership of the item; the reference is good for as long as the panel keeps
    // that child.
    return panel.AddChild(std::make_unique<MainMenuItem>(manager, caption, std::move(action)));
}

} // namespace

InGameMenu::InGameMenu(UIStates& states, IUIHost& manager, IMenuServices& services)
    : MenuPanel(states, manager, "menu_panel"), services(services)
{
    AddChild(std::make_unique<Controls::MenuLabel>(manager, UILocalization::MENU_PAUSE_LABEL()));
    AddItem(*this, manager, UILocalization::MENU_PAUSE_RETURN(), [this](UIControl&, UIEventArgs&) { Return(); });
    saveButton = &AddItem(*this, manager, UILocalization::MENU_PAUSE_SAVE_LAST_CHECKPOINT(),
                          states.CreateNavigate(std::string(MenuStates::saveGame)));
    AddItem(*this, manager, UILocalization::MENU_PAUSE_LOAD_GAME(),
            states.CreateNavigate(std::string(MenuStates::loadGame)));
    AddItem(*this, manager, UILocalization::MENU_PAUSE_OPTIONS(), states.CreateNavigate(std::string(MenuStates::options)));
    AddItem(*this, manager, UILocalization::MENU_PAUSE_EXIT_TO_MENU(), [this](UIControl&, UIEventArgs&) { Exit(); });
    SetLayout(std::make_unique<Centered>(*this, margin, 0));
}

void InGameMenu::SelectFirst()
{
    // The front selectable child is the first item added that can be selected, so adding another
    // one ahead of Return in the constructor would change what opens selected.
    if (!SelectableChildren().empty())
        SelectableChildren().front()->SetIsSelected(true);
    // Asked anew on each call, since a checkpoint can appear between two openings of the menu.
    saveButton->SetIsDisabled(!services.HasLastCheckpoint());
}

void InGameMenu::Return()
{
    // The panel does not close itself here; it only raises the event for a listener to act on.
    Events().Raise(returnEvent, nullptr, false);
}

void InGameMenu::Exit()
{
    services.LoadMenu();
}

} // namespace Zividuz::Menu::Panels
