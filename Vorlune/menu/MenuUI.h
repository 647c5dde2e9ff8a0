#pragma once
// The front end's state machine: one screen per menu name, starting on the main menu. Back on
// the main menu keeps it.
#include "engine/ui/UIStates.h"

namespace Zividuz::Engine::UI {
class IUIHost;
}

namespace Zividuz::Menu {

class IMenuServices;

namespace Panels {
class MainMenu;
}

class MenuUI final : public Engine::UI::UIStates {
public:
    MenuUI(Engine::UI::IUIHost& manager, IMenuServices& services);

    bool IsMainMenu() const;
    Panels::MainMenu& MainMenuPanel() const { return mainMenu; }

protected:
    void OnInitialize() override;
    void OnNavigateBack(Engine::UI::UIContainer* reached) override;

private:
    Panels::MainMenu& mainMenu;
};

} // namespace Zividuz::Menu
