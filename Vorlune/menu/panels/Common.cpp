/*
 * Builds click handlers that hold their own copy of the level name but only a reference to the
 * services, which must therefore outlive the menu items.
 */
#include "menu/panels/Common.h"

#include "engine/ui/UILocalization.h"
#include "menu/IMenuServices.h"

namespace Zividuz::Menu::Panels {

using Engine::UI::Popups::ModalPopupResult;

Engine::UI::UIEventHandler Common::StartGame(IMenuServices& services, std::string levelName)
{
    return [&services, levelName = std::move(levelName)](Engine::UI::UIControl&, Engine::UI::UIEventArgs&) {
        // Copies the name again, since the popup may answer after the click handler has returned.
        // The checkpoint is cleared before the level is loaded.
        auto closed = [&services, levelName](ModalPopupResult result) {
            if (result != ModalPopupResult::YES)
                return;
            services.ClearLastCheckpoint();
            services.LoadLevel(levelName);
        };
        // With nothing to lose, the same callback runs at once as if the player had said Yes.
        if (services.CheckpointExists())
            services.AskYesNo(Engine::UI::UILocalization::POPUP_NEW_GAME_ARE_YOU_SURE(), closed);
        else
            closed(ModalPopupResult::YES);
    };
}

Engine::UI::UIEventHandler Common::StartGameNoPrompt(IMenuServices& services, std::string levelName)
{
    return [&services, levelName = std::move(levelName)](Engine::UI::UIControl&, Engine::UI::UIEventArgs&) {
        services.LoadLevel(levelName);
    };
}

} // namespace Zividuz::Menu::Panels
