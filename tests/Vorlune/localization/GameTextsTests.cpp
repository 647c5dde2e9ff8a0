/*
 * Checks the game's real token table and localization asset, read from the source tree's Content
 * folder, against what the engine expects of them. The token table is loaded first, then the
 * localization asset through a content manager whose fonts are replaced by fixed ones. Because
 * real content is read, editing the texts, the token list or the font files can break these tests
 * without a code change.
 */
#include "LocalizationTestSupport.h"
#include "engine/localization/FontLocalization.h"
#include "engine/localization/Localization.h"

#include <gtest/gtest.h>

using namespace Zividuz::Engine;

// The game's own texts as the loading sequence meets them.
class GameTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        LocalizationTokens::Load(TestSupport::SourceDir() / "Content" / LocalizationTokens::tokenFile);
        // Each ".font" asset loads as the same fixed font, whatever its file holds, so fonts can
        // be told apart by address but not by look.
        readers.Register<Framework::SpriteFont>(Framework::SpriteFont::FileExtension, [](Framework::ContentReader&) {
            return TestSupport::MakeFixedFont();
        });
        Localization::Register(readers);
        content = std::make_unique<Framework::ContentManager>((TestSupport::SourceDir() / "Content").string(), nullptr,
                                                              &readers);
    }
    // Declared before the content manager, which keeps a pointer to it, so that it is destroyed
    // after the manager.
    Framework::ContentReaderRegistry readers;
    std::unique_ptr<Framework::ContentManager> content;
};

TEST_F(GameTexts, FontTokensFormOneBlockNamingFontsOfTheContent)
{
    const int32_t first = LocalizationTokens::FirstFontIndex();
    EXPECT_EQ(LocalizationTokens::FontsCount(), 4);
    EXPECT_EQ(FontLocalization::FONT_DEFAULT().index, first);
    EXPECT_EQ(FontLocalization::FONT_MENU_LARGE().index, first + 1);
    EXPECT_EQ(FontLocalization::FONT_MENU_SMALL().index, first + 2);
    EXPECT_EQ(FontLocalization::FONT_SMALL().index, first + 3);

    auto& loc = content->Load<Localization>(Localization::assetName);
    for (const LocaleEntry& entry : loc.Locales())
        for (int32_t i = 0; i < 4; ++i) {
            // A locale's text for a font token is an asset name, so the file is found by adding
            // the extension. Loading would not check the font's contents here, hence the look at
            // the disk.
            const auto font = TestSupport::SourceDir() / "Content" / (entry.GetString(first + i) + ".font");
            EXPECT_TRUE(std::filesystem::is_regular_file(font)) << entry.Name() << " " << font;
        }
}

TEST_F(GameTexts, ANonEnglishPlatformLanguageStartsInEnglish)
{
    auto& loc = content->Load<Localization>(Localization::assetName);
    const std::string_view german = Localization::PlatformLanguageToString(PlatformAPI::PlatformLanguage::German);
    // False reports that German was not available, although a locale is active afterwards.
    EXPECT_FALSE(loc.SelectLocale(*content, german));
    ASSERT_NE(loc.CurrentLocale(), nullptr);
    EXPECT_EQ(loc.CurrentLocale()->Name(), "EN");
    EXPECT_EQ(loc.DefaultFont(), &content->Load<Framework::SpriteFont>("Fonts/DefaultFont"));

    GarbageFreeString text(64);
    loc.TranslateFormat(text, LocToken::Create("splash_loading_audio_progress"), "42");
    // The percent sign belongs to the locale's text; the parameter is just the number.
    EXPECT_EQ(text.ToString(), "Loading audio 42%");
}

TEST_F(GameTexts, EveryLoadingAndModChooserTokenHasAText)
{
    for (const char* name :
         {"splash_loading", "splash_loading_audio", "splash_loading_audio_progress", "splash_initializing_systems",
          "splash_loading_sprite_tex", "splash_loading_character_anims", "splash_loading_level_tex",
          "splash_loading_level", "splash_finalizing", "splash_platform_auth", "splash_platform_auth_failed",
          "splash_finished_loading", "ugc_base_game", "ugc_navigate_and_select", "ugc_load_mod"}) {
        SCOPED_TRACE(name);
        // An unknown name gives -1. At run time it would raise no error: the raw name would appear
        // on screen.
        EXPECT_GE(LocalizationTokens::TokenToIndex(name), 0);
    }
    for (int slot = 1; slot <= 8; ++slot)
        EXPECT_GE(LocalizationTokens::TokenToIndex("savefile_save_" + std::to_string(slot)), 0) << slot;
}
