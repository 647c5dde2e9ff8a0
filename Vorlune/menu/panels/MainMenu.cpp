/*
 * Builds the front screen from the current mod and the services, and adjusts it on each "navigate"
 * event. The constructor fixes what holds for the panel's lifetime: the first level, the handlers,
 * the mod item and the layout. OnNavigate handles what can change between visits, namely which of
 * the continue, credits and demo items show and where the selection goes.
 */
#include "menu/panels/MainMenu.h"

#include "engine/localization/LocToken.h"
#include "engine/mods/ModConfig.h"
#include "engine/ui/Centered.h"
#include "engine/ui/UILocalization.h"
#include "engine/ui/UIStates.h"
#include "menu/IMenuServices.h"
#include "menu/MenuStates.h"
#include "menu/controls/MainMenuItem.h"
#include "menu/layouts/CenteredBottom.h"
#include "menu/panels/Common.h"

namespace Zividuz::Menu::Panels {

using namespace Engine::UI;
using Controls::MainMenuItem;

namespace {

// A loaded mod starts at its own first level; otherwise the result is "lab".
std::string FirstLevelOf(const Engine::ModConfig& mod)
{
    return mod.isLoaded ? mod.firstLevel : std::string(MainMenu::gameFirstLevel);
}

MainMenuItem& AddItem(MainMenu& panel, IUIHost& manager, const Engine::LocToken& caption, UIEventHandler action)
{
    return panel.AddChild(std::make_unique<MainMenuItem>(manager, caption, std::move(action)));
}

} // namespace

// Members are initialized in the order the class declares them, whatever the order written here.
// firstLevel must stay declared before newGameButton, whose handler copies it, and the order of
// the four button references is also their order on screen.
MainMenu::MainMenu(UIStates& states, IUIHost& manager, IMenuServices& services)
    : MenuPanel(states, manager, "main_menu_panel"),
      services(services),
      firstLevel(FirstLevelOf(services.CurrentMod())),
      continueButton(AddItem(*this, manager, UILocalization::MENU_CONTINUE(),
                             [this](UIControl&, UIEventArgs&) { Continue(); })),
      newGameButton(AddItem(*this, manager, UILocalization::MENU_NEW_GAME(), Common::StartGame(services, firstLevel))),
      creditsButton(AddItem(*this, manager, UILocalization::MENU_CREDITS(),
                            Common::StartGameNoPrompt(services, creditsLevel))),
      demoButton(AddItem(*this, manager, UILocalization::MENU_DEMO(), Common::StartGame(services, demoLevel)))
{
    AddItem(*this, manager, UILocalization::MENU_LOAD_GAME(), states.CreateNavigate(std::string(MenuStates::loadGame)));
    AddItem(*this, manager, UILocalization::MENU_OPTIONS(), states.CreateNavigate(std::string(MenuStates::options)));
    // Choosing a mod works by restarting the program, so the item is added only when mods are
    // installed and a restart is possible.
    if (services.AreModsInstalled() && services.CanRestart())
        AddItem(*this, manager, Engine::LocToken::Create("ugc_load_mod"), [this](UIControl&, UIEventArgs&) { LoadMod(); });
    AddItem(*this, manager, UILocalization::MENU_EXIT(), [this](UIControl&, UIEventArgs&) { Exit(); });
    Events().AddListener("navigate", [this](UIControl&, UIEventArgs&) { OnNavigate(); });

    const Engine::ModConfig& mod = services.CurrentMod();
    // The bottom layout needs a loaded mod that asks for it. The mod's offset also applies to the
    // centered layout, while without a mod the offset is 0.
    if (mod.isLoaded && mod.menuLayout == Engine::ModMenuLayout::BOTTOM)
        SetLayout(std::make_unique<Layouts::CenteredBottom>(*this, margin, mod.menuOffset));
    else
        SetLayout(std::make_unique<Centered>(*this, margin, mod.isLoaded ? mod.menuOffset : 0));
}

void MainMenu::OnNavigate()
{
    const bool checkpoint = services.CheckpointExists();
    // Credits and demo belong to the base game, so a loaded mod hides them even when ShowCredits
    // holds.
    const bool extras = services.ShowCredits() && !services.CurrentMod().isLoaded;
    const Selectable* remembered = LastSelected();
    // Demo goes with the checkpoint test here, not with the extras one.
    if (!checkpoint && (remembered == &continueButton || remembered == &demoButton))
        newGameButton.SetIsSelected(true);
    // Moves the selection off the credits item before it is hidden below.
    if (!extras && remembered == &creditsButton)
        newGameButton.SetIsSelected(true);
    // On a first visit nothing is remembered: continue is selected if there is a checkpoint,
    // otherwise new game.
    if (!remembered)
        (checkpoint ? continueButton : newGameButton).SetIsSelected(true);
    continueButton.SetIsVisible(checkpoint);
    creditsButton.SetIsVisible(extras);
    demoButton.SetIsVisible(extras);
}

void MainMenu::Continue()
{
    services.LoadCheckpointIfExistsSync();
}

void MainMenu::Exit()
{
    services.Exit();
}

void MainMenu::LoadMod()
{
    // The restart is requested before leaving, as this process ends through the same Exit call as
    // the exit item.
    services.Restart();
    services.Exit();
}

} // namespace Zividuz::Menu::Panels
