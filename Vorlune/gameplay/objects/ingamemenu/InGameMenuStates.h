#pragma once
// The pause menu's screens: its first screen and one per options, controls, load and save name.
// The screens whose menus are not built yet are empty ones that Back leaves.
#include "engine/ui/UIStates.h"

#include <functional>

namespace Zividuz::Engine::UI {
class IUIHost;
}
namespace Zividuz::Menu {
class IMenuServices;
}
namespace Zividuz::Menu::Panels {
class InGameMenu;
}

namespace Zividuz::Gameplay::Objects::InGameMenu {

class InGameMenuStates final : public Engine::UI::UIStates {
public:
    // `close` shuts the menu; `dropNextFrames` keeps the elapsed time of the next frames out
    // of the clock; `collect` asks for the engine's deferred clean-up.
    struct Actions {
        std::function<void()> close;
        std::function<void()> dropNextFrames;
        std::function<void()> collect;
    };

    InGameMenuStates(Engine::UI::IUIHost& manager, Menu::IMenuServices& services, Actions actions);

    Menu::Panels::InGameMenu& MainMenu() const { return mainMenu; }
    Engine::UI::IUIHost& Manager() const { return manager; }

    void OnReturnToGame();

protected:
    void OnInitialize() override;
    void OnNavigateBack(Engine::UI::UIContainer* reached) override;

private:
    Engine::UI::IUIHost& manager;
    Actions actions;
    Menu::Panels::InGameMenu& mainMenu;
};

} // namespace Zividuz::Gameplay::Objects::InGameMenu
