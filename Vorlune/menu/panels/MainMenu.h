#pragma once
// The front end's first screen: continue, new game, credits, demo, load, options, the mod
// choice and exit. Which items show, and which is selected, is decided on every visit.
#include "menu/controls/MenuPanel.h"

#include <string>

namespace Zividuz::Menu {
class IMenuServices;
}

namespace Zividuz::Menu::Controls {
class MainMenuItem;
}

namespace Zividuz::Menu::Panels {

class MainMenu final : public Controls::MenuPanel {
public:
    static constexpr int32_t margin = 2;
    static constexpr const char* gameFirstLevel = "lab";
    static constexpr const char* creditsLevel = "ending";
    static constexpr const char* demoLevel = "demo";

    MainMenu(Engine::UI::UIStates& states, Engine::UI::IUIHost& manager, IMenuServices& services);

    void Continue();
    void Exit();
    void LoadMod();
    void OnNavigate();

    const std::string& FirstLevel() const { return firstLevel; }
    Controls::MainMenuItem& ContinueButton() const { return continueButton; }
    Controls::MainMenuItem& NewGameButton() const { return newGameButton; }
    Controls::MainMenuItem& CreditsButton() const { return creditsButton; }
    Controls::MainMenuItem& DemoButton() const { return demoButton; }

private:
    IMenuServices& services;
    std::string firstLevel;
    Controls::MainMenuItem& continueButton;
    Controls::MainMenuItem& newGameButton;
    Controls::MainMenuItem& creditsButton;
    Controls::MainMenuItem& demoButton;
};

} // namespace Zividuz::Menu::Panels
