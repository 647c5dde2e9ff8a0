#pragma once
// The names of the menu screens, shared by the front end's state machine and the pause menu's.
#include <array>
#include <string_view>

namespace Zividuz::Menu {

class MenuStates {
public:
    static constexpr std::string_view mainMenu = "main_menu";
    // Registered and never entered; camel case as it always was.
    static constexpr std::string_view levelMenu = "levelMenu";
    static constexpr std::string_view options = "options";
    static constexpr std::string_view optionsControls = "options_controls";
    static constexpr std::string_view optionsControlsGeneral = "options_controls_general";
    static constexpr std::string_view optionsControlsMonsterKb = "options_controls_monster_kb";
    static constexpr std::string_view optionsControlsHumanKb = "options_controls_human_kb";
    static constexpr std::string_view optionsControlsMonsterPad = "options_controls_monster_pad";
    static constexpr std::string_view optionsControlsHumanPad = "options_controls_human_pad";
    static constexpr std::string_view optionsVideo = "options_video";
    static constexpr std::string_view optionsAudio = "options_audio";
    static constexpr std::string_view optionsGameplay = "options_gameplay";
    static constexpr std::string_view loadGame = "load_game";
    static constexpr std::string_view saveGame = "save_game";
    static constexpr std::string_view inGameMenu = "in_game_menu";

    // The screens that both machines hold (the options pages and the load page).
    static constexpr std::array<std::string_view, 11> optionsPages{
        options,     optionsControls, optionsControlsGeneral, optionsControlsMonsterKb, optionsControlsHumanKb,
        optionsControlsMonsterPad, optionsControlsHumanPad, optionsAudio, optionsVideo, optionsGameplay, loadGame};
};

} // namespace Zividuz::Menu
