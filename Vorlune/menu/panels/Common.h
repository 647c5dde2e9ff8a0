#pragma once
// The item actions that start a level: after asking when a checkpoint save would be lost, or
// at once.
#include "engine/ui/UIEventArgs.h"

#include <string>

namespace Zividuz::Menu {
class IMenuServices;
}

namespace Zividuz::Menu::Panels {

class Common {
public:
    // With the checkpoint save present, Yes to "popup_new_game_are_you_sure" clears the last
    // checkpoint and starts the level; anything else keeps the menu as it is.
    static Engine::UI::UIEventHandler StartGame(IMenuServices& services, std::string levelName);
    // The last checkpoint stays as it was.
    static Engine::UI::UIEventHandler StartGameNoPrompt(IMenuServices& services, std::string levelName);
};

} // namespace Zividuz::Menu::Panels
