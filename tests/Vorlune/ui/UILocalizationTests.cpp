/*
 * Compares the interface's text tokens with a list of their expected names, and their indices with
 * the token table that is loaded at the time. Loading a table and then building the members gives
 * each token its index, so the tests first choose a table, shipped or made up, and then read the
 * members. Both the table and the members are static state shared by the whole process. For that
 * reason the test with a shortened table puts the shipped one back, and the test of the very first
 * use runs in a separate process.
 */
#include "../localization/LocalizationTestSupport.h"

#include "engine/localization/LocalizationTokens.h"
#include "engine/ui/UILocalization.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

using namespace Zividuz::Engine;
using Zividuz::Engine::UI::UILocalization;

namespace {

// The members in their order of declaration, one line per group.
const char* const declared = R"(
SPLASH_LOADING SPLASH_LOADING_AUDIO SPLASH_LOADING_AUDIO_PROGRESS SPLASH_INITIALIZING_SYSTEMS SPLASH_LOADING_SPRITE_TEX SPLASH_LOADING_CHARACTER_ANIMS SPLASH_LOADING_LEVEL_TEX SPLASH_LOADING_LEVEL SPLASH_FINALIZING SPLASH_PLATFORM_AUTH SPLASH_PLATFORM_AUTH_FAILED SPLASH_FINISHED_LOADING
MENU_NEW_GAME MENU_CONTINUE MENU_CREDITS MENU_DEMO MENU_OPTIONS MENU_LOAD_GAME MENU_EXIT
MENU_OPTIONS_LABEL MENU_OPTIONS_CONTROLS MENU_OPTIONS_VIDEO MENU_OPTIONS_AUDIO MENU_OPTIONS_GAMEPLAY MENU_OPTIONS_BACK MENU_OPTIONS_RESTORE_DEFAULTS MENU_OPTIONS_APPLY MENU_OPTIONS_UNSAVED_CHANGES MENU_OPTIONS_KEY_PROMPT MENU_OPTIONS_GAMEPAD_PROMPT_XBOX MENU_OPTIONS_GAMEPAD_PROMPT_NSWITCH MENU_OPTIONS_GAMEPAD_PROMPT_NINTENDO MENU_OPTIONS_GAMEPAD_PROMPT_NSPRO MENU_OPTIONS_GAMEPAD_PROMPT_PS MENU_OPTIONS_CONTROLS_LABEL MENU_OPTIONS_MONSTER_CONTROLS MENU_OPTIONS_HUMAN_CONTROLS MENU_OPTIONS_KEYBOARD_MOUSE_CONTROLS MENU_OPTIONS_GAMEPAD_CONTROLS MENU_OPTIONS_CONTROLS_GENERAL MENU_OPTIONS_CONTROLS_GENERAL_LABEL MENU_OPTIONS_CONTROLS_COMPATIBILITY MENU_OPTIONS_VIBRATION_XBOX MENU_OPTIONS_VIBRATION_NSWITCH MENU_OPTIONS_VIBRATION_PS MENU_OPTIONS_MONSTER_KB_LABEL MENU_OPTIONS_HUMAN_KB_LABEL MENU_OPTIONS_GAMEPAD_SMOOTHING MENU_OPTIONS_MONSTER_GAMEPAD_LABEL MENU_OPTIONS_HUMAN_GAMEPAD_LABEL
CONTROLS_MONSTER_MOVE CONTROLS_MONSTER_LOOK CONTROLS_MONSTER_OFFENSIVE CONTROLS_MONSTER_DEFENSIVE CONTROLS_MONSTER_INTERACT CONTROLS_MONSTER_IMPERSONATION CONTROLS_MONSTER_GRAB CONTROLS_MONSTER_TENTACLE CONTROLS_MONSTER_GRAB_TENTACLE CONTROLS_MONSTER_ROAR CONTROLS_HUMAN_MOVE_CLIMB CONTROLS_HUMAN_WALK_LEFT CONTROLS_HUMAN_WALK_RIGHT CONTROLS_HUMAN_RUN CONTROLS_HUMAN_CLIMB_UP CONTROLS_HUMAN_CLIMB_DOWN CONTROLS_HUMAN_OFFENSIVE CONTROLS_HUMAN_DEFENSIVE CONTROLS_HUMAN_INTERACT CONTROLS_HUMAN_END_IMPERSONATION CONTROLS_HUMAN_LOOK
MENU_OPTIONS_AUDIO_LABEL MENU_OPTIONS_AUDIO_SOUND_VOLUME MENU_OPTIONS_AUDIO_MUSIC_VOLUME MENU_OPTIONS_AUDIO_DECOMPRESS_ON_LOAD MENU_OPTIONS_VIDEO_LABEL MENU_OPTIONS_VIDEO_RESOLUTION MENU_OPTIONS_VIDEO_FULLSCREEN MENU_OPTIONS_VIDEO_FULLSCREEN_HW MENU_OPTIONS_VIDEO_VSYNC MENU_OPTIONS_GAMEPLAY_LABEL MENU_OPTIONS_GAMEPLAY_HUD_ENABLED MENU_OPTIONS_GAMEPLAY_LANGUAGE MENU_OPTIONS_DEBUG_INFO_ENABLED
MENU_PAUSE_LABEL MENU_PAUSE_RETURN MENU_PAUSE_TOGGLE_DEBUG MENU_PAUSE_SAVE_LAST_CHECKPOINT MENU_PAUSE_LOAD_GAME MENU_PAUSE_OPTIONS MENU_PAUSE_EXIT_TO_MENU
MODAL_POPUP_OK MODAL_POPUP_CANCEL MODAL_POPUP_YES MODAL_POPUP_NO MODAL_POPUP_APPLY MODAL_POPUP_DISCARD
MENU_LOAD_LAST_CHECKPOINT MENU_LOAD_LABEL MENU_LOAD_BACK POPUP_LOAD_ARE_YOU_SURE POPUP_NEW_GAME_ARE_YOU_SURE MENU_SAVE_LAST_CHECKPOINT MENU_SAVE_BACK POPUP_SAVE_OVERWRITE SAVEFILE_CHECKPOINT SAVEFILE_BACKUP SAVEFILE_QUICKSAVE SAVEFILE_SAVE_SLOTS SAVEFILE_EMPTY SAVEFILE_WORKING SAVEFILE_UNKNOWN_TIME
HUD_BUTTON_HOLD MENU_XBOX_CONTROLLER_DISCONNECTED MENU_XBOX_START_GAME MENU_XBOX_IDENTIFIED_USER MENU_XBOX_CHANGE_USER CONTAINMENT_UNITS_COUNT
)";

// Extraction with >> skips spaces and line breaks alike, so the grouping into lines has no effect;
// only the order of the names counts.
std::vector<std::string> DeclaredMembers()
{
    std::istringstream in(declared);
    std::vector<std::string> names;
    for (std::string name; in >> name;)
        names.push_back(name);
    return names;
}

std::string Lower(std::string s)
{
    // The lambda takes an unsigned char because std::tolower is undefined for negative values
    // other than EOF, which a plain char could hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

void UseShippedTable()
{
    // Loading has to come before Build, which looks up the indices in the table present at that
    // moment; the other way round, the members would keep the indices of the earlier table.
    LocalizationTokens::Load(TestSupport::SourceDir() / "Content" / LocalizationTokens::tokenFile);
    UILocalization::Build();
}

} // namespace

TEST(UILocalization, MembersInDeclarationOrderNamedInLowerCase)
{
    UseShippedTable();
    const std::vector<std::string> names = DeclaredMembers();
    ASSERT_EQ(names.size(), 118u);
    const auto members = UILocalization::Members();
    // Stops the test on a mismatch, since the loop below uses one index for both lists.
    ASSERT_EQ(members.size(), 118u);
    size_t tokens = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(members[i].name, names[i]);
        // This member holds eight tokens instead of one and is checked separately below, which is
        // why the loop counts 118 − 1 = 117 tokens.
        if (names[i] == "SAVEFILE_SAVE_SLOTS")
            continue;
        ASSERT_EQ(members[i].tokens.size(), 1u);
        EXPECT_EQ(members[i].tokens[0].token, Lower(names[i]));
        ++tokens;
    }
    EXPECT_EQ(tokens, 117u);
    // Twelve splash names come first and MENU_EXIT is the seventh of the next group, so its
    // position is 12 + 6 = 18. Comparing addresses shows that the accessor and the member list
    // give out the same token object, not two equal copies.
    EXPECT_EQ(&UILocalization::MENU_EXIT(), &members[18].tokens[0]);
    EXPECT_EQ(UILocalization::MODAL_POPUP_OK().token, "modal_popup_ok");

    // The slot names count from 1 while the positions count from 0: slots[0] is "savefile_save_1"
    // and slots[7] is "savefile_save_8".
    const auto slots = UILocalization::SAVEFILE_SAVE_SLOTS();
    ASSERT_EQ(slots.size(), 8u);
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(slots[static_cast<size_t>(i)].token, "savefile_save_" + std::to_string(i + 1));
}

TEST(UILocalization, EveryTokenHasAnIndexInTheShippedTable)
{
    UseShippedTable();
    int count = 0;
    for (const UILocalization::Member& member : UILocalization::Members())
        for (const LocToken& token : member.tokens) {
            // The equality below cannot show by itself that a token was found, since two failed
            // lookups could agree; the index must also not be negative.
            EXPECT_GE(token.index, 0) << token.token;
            EXPECT_EQ(token.index, LocalizationTokens::TokenToIndex(token.token)) << token.token;
            ++count;
        }
    // 117 members with one token each and eight save slots make 117 + 8 = 125.
    EXPECT_EQ(count, 125);
}

TEST(UILocalization, ATokenMissingFromTheTableHasIndexMinusOne)
{
    TestSupport::LocaleContent locale;
    // The made-up table has the 118 members without MENU_EXIT and the slot member, 116 names at
    // indices 0 to 115, followed by the eight slots at 116 to 123.
    std::vector<std::string> names;
    for (const std::string& member : DeclaredMembers())
        if (member != "MENU_EXIT" && member != "SAVEFILE_SAVE_SLOTS")
            names.push_back(Lower(member));
    for (int slot = 1; slot <= 8; ++slot)
        names.push_back("savefile_save_" + std::to_string(slot));
    locale.UseTokens(names, 0, 0);
    UILocalization::Build();

    // A missing token keeps its name and gets −1, so the gap shows up in the index while the other
    // members still resolve.
    EXPECT_EQ(UILocalization::MENU_EXIT().index, -1);
    EXPECT_EQ(UILocalization::MENU_EXIT().token, "menu_exit");
    EXPECT_EQ(UILocalization::MENU_LOAD_GAME().index, LocalizationTokens::TokenToIndex("menu_load_game"));
    EXPECT_EQ(UILocalization::SPLASH_LOADING().index, 0);
    EXPECT_EQ(UILocalization::MENU_OPTIONS_LABEL().index, 18); // the one after "menu_exit" moved up
    EXPECT_EQ(UILocalization::SAVEFILE_SAVE_SLOTS()[7].index, 123);
    // The members are static, so without this the shortened table's indices would stay in place
    // for whatever runs next in this process.
    UseShippedTable();
}

// The first use reads the token file itself; run in a process of its own, where nothing has
// read it yet.
TEST(UILocalizationDeathTest, TheFirstUseLoadsTheTokenFile)
{
    // In this style the child starts the test program afresh and runs only this test. A plain fork
    // would inherit a table already loaded by an earlier test, and the check for "not loaded
    // before" would fail.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The loaded state is read before the first accessor call, because that call is what triggers
    // the loading. The child reports its result through the exit code, and std::_Exit ends it at
    // once without running static destructors.
    EXPECT_EXIT(
        {
            const bool before = LocalizationTokens::IsLoaded();
            const LocToken& exit = UILocalization::MENU_EXIT();
            const bool ok = !before && LocalizationTokens::IsLoaded() && exit.index >= 0 &&
                            exit.index == LocalizationTokens::TokenToIndex("menu_exit");
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
