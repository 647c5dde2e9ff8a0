/*
 * Checks that the localization keys follow their declared order, take their index from the loaded
 * token table, have English text in the game's data, and show as their own name when the table
 * lacks them. The table and the keys built from it are static state shared by the tests, so a test
 * loads a table first and then calls Build. The test that swaps in a reduced table loads the
 * shipped one again at its end. The last test instead checks that using a key loads the table
 * without either call.
 */
#include "../localization/LocalizationTestSupport.h"

#include "ContentReader.h"
#include "engine/localization/Localization.h"
#include "engine/localization/LocalizationTokens.h"
#include "engine/objects/GameObject.h"
#include "gameplay/PlayerLocalization.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

using namespace Zividuz::Engine;
using Zividuz::Gameplay::PlayerLocalization;

namespace {

// The order counts, because the names are compared by position with PlayerLocalization::Members().
// Counting from 0, SKILL_GRAB is 23 and CLASS_DARK_BEHEMOTH is 68, and the test below uses both
// numbers directly. A key added in the middle shifts them and changes the expected total of 69.
const char* const declared = R"(
LEVEL_GATES LEVEL_JARS LEVEL_SUMMARY LEVEL_SECURE LEVEL_BREACHED LEVEL_DESTROYED LEVEL_OPTIONAL
SKILL_UPGRADE_NOTIFICATION SKILL_UPGRADE_UNKNOWN SKILL_MORPHING_IN_WATER SKILL_MORPHING_IN_WATER_DESC1
SKILL_ENERGY_LEVEL SKILL_ENERGY_LEVEL_DESC1 SKILL_ENERGY_LEVEL_DESC2 SKILL_ENERGY_LEVEL_DESC3 SKILL_ENERGY_LEVEL_DESC4
SKILL_FIRE_RESISTANCE SKILL_FIRE_RESISTANCE_DESC2 SKILL_IMPERSONATION SKILL_IMPERSONATION_DESC1 SKILL_IMPERSONATION_DESC2
SKILL_ECHOLOCATION SKILL_ECHOLOCATION_DESC1 SKILL_GRAB SKILL_GRAB_DESC1 SKILL_GRAB_DESC2 SKILL_GRAB_DESC3
SKILL_LIGHT_BENDING SKILL_LIGHT_BENDING_DESC1 SKILL_COBWEB_SHOOTING SKILL_COBWEB_SHOOTING_DESC1
SKILL_SPIKE_ARMOR SKILL_SPIKE_ARMOR_DESC1 SKILL_DASH SKILL_DASH_DESC1 SKILL_DASH_DESC2 SKILL_DASH_DESC3
SKILL_KERATOSIS SKILL_KERATOSIS_DESC1 SKILL_KERATOSIS_DESC2 SKILL_TENTACLE_VORTEX SKILL_TENTACLE_VORTEX_DESC1
INTERACTION_UNSPECIFIED INTERACTION_DEPOSIT_BIOMASS INTERACTION_ACTIVATE_CHECKPOINT INTERACTION_SAVE_GAME_BIOMASS
INTERACTION_SAVE_GAME INTERACTION_USE_CORE INTERACTION_END_LEVEL INTERACTION_PORTAL INTERACTION_UPGRADE
INTERACTION_SEQUENCE_ENTRANCE INTERACTION_END_GAME INTERACTION_GET_IN INTERACTION_OPEN INTERACTION_CLOSE
INTERACTION_EXAMINE CLASS_ANY CLASS_UNKNOWN CLASS_TADPOLE CLASS_INFILTRATOR CLASS_ENFORCER CLASS_EXTERMINATOR
CLASS_BEHEMOTH CLASS_DARK_TADPOLE CLASS_DARK_INFILTRATOR CLASS_DARK_ENFORCER CLASS_DARK_EXTERMINATOR CLASS_DARK_BEHEMOTH
)";

std::vector<std::string> DeclaredMembers()
{
    std::istringstream in(declared);
    std::vector<std::string> names;
    // Extraction skips spaces and newlines alike, so the line breaks in the list carry no meaning.
    for (std::string name; in >> name;)
        names.push_back(name);
    return names;
}

std::string Lower(std::string s)
{
    // The lambda takes unsigned char because std::tolower is undefined for negative values other
    // than EOF, which a plain char can hold.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

std::filesystem::path GameContent() { return TestSupport::SourceDir() / "Content"; }

// Load has to come first: Build takes each key's index from the table that is loaded at that
// moment.
void UseShippedTable()
{
    LocalizationTokens::Load(GameContent() / LocalizationTokens::tokenFile);
    PlayerLocalization::Build();
}

// The game's own locale data with its English texts active (fonts are stand-ins).
struct ShippedEnglish {
    // Declared before the content manager, which is given its address, so it is destroyed after
    // it.
    Framework::ContentReaderRegistry readers;
    std::unique_ptr<Framework::ContentManager> content;
    std::unique_ptr<Localization> localization;

    ShippedEnglish()
    {
        // The reader ignores its input and returns a fixed font, so the locale's fonts load
        // although the content manager has no graphics device (nullptr below).
        readers.Register<Framework::SpriteFont>(Framework::SpriteFont::FileExtension,
                                                [](Framework::ContentReader&) { return TestSupport::MakeFixedFont(); });
        content = std::make_unique<Framework::ContentManager>(GameContent().string(), nullptr, &readers);
        std::ifstream in(GameContent() / "General" / "Localization.loc", std::ios::binary);
        // The extra parentheses around the first iterator keep this from being parsed as a
        // function declaration.
        const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Framework::ContentReader input(bytes, Localization::assetName);
        localization = Localization::FromBinary(input);
        localization->SelectLocale(*content, "EN");
    }
};

} // namespace

TEST(PlayerLocalization, TheTokensInDeclarationOrderNamedInLowerCase)
{
    UseShippedTable();
    const std::vector<std::string> names = DeclaredMembers();
    // Both sizes are asserted, not just expected, because the loop indexes both lists and must not
    // run past either end.
    ASSERT_EQ(names.size(), 69u);
    const auto members = PlayerLocalization::Members();
    ASSERT_EQ(members.size(), 69u);
    for (size_t i = 0; i < names.size(); ++i) {
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(members[i].name, names[i]);
        EXPECT_EQ(members[i].token->token, Lower(names[i]));
        // The index is compared with a lookup by name, so the shipped token file may hold its
        // tokens in any order.
        EXPECT_EQ(members[i].token->index, LocalizationTokens::TokenToIndex(Lower(names[i])));
    }
    EXPECT_EQ(PlayerLocalization::SKILL_GRAB().token, "skill_grab");
    // Addresses are compared, not values: the accessor and the member list have to hand out the
    // same token object.
    EXPECT_EQ(&PlayerLocalization::SKILL_GRAB(), members[23].token);
    EXPECT_EQ(&PlayerLocalization::CLASS_DARK_BEHEMOTH(), members[68].token);
}

TEST(PlayerLocalization, EveryKeyHasAnEnglishTextInTheGamesOwnFiles)
{
    UseShippedTable();
    ShippedEnglish english;
    for (const PlayerLocalization::Member& member : PlayerLocalization::Members()) {
        SCOPED_TRACE(member.name);
        EXPECT_GE(member.token->index, 0);
        const std::string_view text = english.localization->Translate(*member.token);
        EXPECT_FALSE(text.empty());
        // A key without a text translates to its own name, so a non-empty result alone would not
        // prove that a text exists.
        EXPECT_NE(text, member.token->token);
    }
}

TEST(PlayerLocalization, AKeyMissingFromTheTokenFileShowsAsItself)
{
    TestSupport::LocaleContent locale;
    // The font token takes slot 0, which moves the first key, LEVEL_GATES, to index 1. With
    // INTERACTION_OPEN left out, the keys after it close up, so INTERACTION_CLOSE is at position
    // 55 here.
    std::vector<std::string> names = {"font_default"};
    for (const std::string& member : DeclaredMembers())
        if (member != "INTERACTION_OPEN")
            names.push_back(Lower(member));
    locale.UseTokens(names, 0, 1);
    // The keys still carry the indices of an earlier table until they are built again.
    PlayerLocalization::Build();

    const LocToken& open = PlayerLocalization::INTERACTION_OPEN();
    EXPECT_EQ(open.index, -1);
    EXPECT_EQ(open.token, "interaction_open");
    EXPECT_EQ(PlayerLocalization::LEVEL_GATES().index, 1);
    EXPECT_EQ(PlayerLocalization::INTERACTION_CLOSE().index, LocalizationTokens::TokenToIndex("interaction_close"));

    locale.AddFont("Fonts/F");
    // One row for each token, each with a single source string. Row 0 belongs to font_default and
    // so names the font asset added above instead of a text.
    TestSupport::Sources texts(names.size(), std::vector<std::string>{"text"});
    texts[0] = {"Fonts/F"};
    std::vector<LocaleEntry> entries;
    entries.emplace_back("EN", std::move(texts));
    Localization localization(std::move(entries));
    localization.SelectLocale(locale.Content(), "EN");
    // Index -1 points at no row, so the key's own name comes back, while its neighbour
    // INTERACTION_CLOSE still finds its text.
    EXPECT_EQ(localization.Translate(open), "interaction_open");
    EXPECT_EQ(localization.Translate(PlayerLocalization::INTERACTION_CLOSE()), "text");
    // The reduced table would otherwise stay in place for whatever runs next in this process.
    UseShippedTable();
}

TEST(PlayerLocalization, AnObjectWithoutItsOwnPromptShowsTheUnspecifiedInteraction)
{
    UseShippedTable();
    GameObject plain;
    // The object is given no prompt of its own, so this is the default token.
    const LocToken& token = plain.get__ImpersonationInteractive_InteractionToken();
    EXPECT_EQ(token, PlayerLocalization::INTERACTION_UNSPECIFIED());
    EXPECT_EQ(token.index, PlayerLocalization::INTERACTION_UNSPECIFIED().index);
    EXPECT_GE(token.index, 0);
    EXPECT_EQ(token.token, "interaction_unspecified");
    plain.Dispose();
}

// The first use reads the token file itself; run in a process of its own, where nothing has
// read it yet.
TEST(PlayerLocalizationDeathTest, TheFirstUseLoadsTheTokenFile)
{
    // The threadsafe style starts the test program again for the child, so its static state is
    // fresh. A plain fork would inherit a table that an earlier test had loaded.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Failed expectations inside the child do not reach the parent, so the outcome travels as the
    // exit code. The loaded flag is read before the accessor runs, since that call is what should
    // load the table.
    EXPECT_EXIT(
        {
            const bool before = LocalizationTokens::IsLoaded();
            const LocToken& grab = PlayerLocalization::SKILL_GRAB();
            const bool ok = !before && LocalizationTokens::IsLoaded() && grab.index >= 0 &&
                            grab.index == LocalizationTokens::TokenToIndex("skill_grab");
            std::_Exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}
