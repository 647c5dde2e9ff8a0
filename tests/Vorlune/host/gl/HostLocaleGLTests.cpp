// The real host loads the game's texts at the start, in the settings' language, and plots the
// performance graph through its batch manager.
#include "../HostDoubles.h"

#include "CLIParser.h"
#include "ContentManager.h"
#include "ContentReaderRegistry.h"
#include "ContentWriter.h"
#include "SpriteFont.h"
#include "engine/localization/Localization.h"
#include "engine/display/PerformanceGraph.h"

#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>

using namespace HostTest;
using Zividuz::CLIParser;
namespace Engine = Zividuz::Engine;

namespace {

class HostLocaleGL : public testing::Test {
protected:
    // The host may be missing here: a test can leave before Start(), or unload and reset the host
    // itself, as the loop over the languages does.
    ~HostLocaleGL() override
    {
        if (host) {
            host->UnloadContent();
            host.reset();
        }
    }

    // Loads with the settings' language; `root` replaces the game's content folder.
    void Start(const std::string& language, const std::filesystem::path& root = {})
    {
        CLIParser::Parse({});
        EngineOptions o;
        o.dataRoot = dir.Path();
        o.adapterDescription = [] { return std::optional<std::string>("Test Adapter"); };
        o.createPlatform = [this] { return std::make_unique<Platform>(calls, dir.Path(), true); };
        // The engine takes ownership of the settings, and the plain pointer is kept so that a test
        // can reach their listener. It is valid only as long as the host lives.
        auto made = std::make_unique<Settings>(calls);
        made->language = language;
        settings = made.get();
        o.services.settings = std::move(made);
        host = std::make_unique<EngineSystem>(std::move(o));
        host->Initialize();
        // Must come between Initialize() and the loading loop: the texts are read during the loop,
        // so a later change of folder would miss them.
        if (!root.empty())
            host->Content().SetRootDirectory(root.string());
        EXPECT_TRUE(RunUntilLoaded(*host));
    }

    // A copy of the game's content whose texts come in English and in French, where
    // "splash_loading" reads "Chargement".
    std::filesystem::path ContentInTwoLanguages()
    {
        // Works on a copy inside the temporary folder, so the game's own content is never written
        // to.
        const auto root = dir.Path() / "Content";
        std::filesystem::copy(TestSupport::SourceDir() / "Content", root, std::filesystem::copy_options::recursive);
        // A small content manager of its own, with just the reader for the texts. No host exists
        // yet, because this function runs to supply an argument of Start().
        Framework::ContentReaderRegistry readers;
        Engine::Localization::Register(readers);
        Framework::ContentManager game((TestSupport::SourceDir() / "Content").string(), nullptr, &readers);
        // A reference into an asset that belongs to game, so it can be used only inside this
        // function.
        const Engine::LocaleEntry& english = game.Load<Engine::Localization>(Engine::Localization::assetName).Locales()[0];
        std::vector<std::vector<std::string>> parts;
        std::vector<std::vector<uint8_t>> indices;
        for (int32_t i = 0; i < english.Count(); ++i) {
            const std::vector<std::string>* pieces = nullptr;
            const std::vector<uint8_t>* gaps = nullptr;
            // Points pieces and gaps at the entry's own lists. They are copied, so changing one
            // text leaves the English untouched.
            english.GetParts(i, pieces, gaps);
            parts.push_back(*pieces);
            indices.push_back(*gaps);
        }
        // A token's index is also its place in these lists. Only the pieces are replaced; the gaps
        // stay those of the English text.
        parts[static_cast<size_t>(Engine::LocToken::Create("splash_loading").index)] = {"Chargement"};
        std::vector<Engine::LocaleEntry> entries;
        entries.push_back(english);
        // Built from all the English texts, so it has the same count and every token index is
        // valid in both languages. Apart from the one replaced, its texts read as in English.
        entries.emplace_back("FR", std::move(parts), std::move(indices));
        Framework::ContentWriter out;
        Engine::Localization(std::move(entries)).ToBinary(out);
        const auto file = root / "General" / "Localization.loc";
        std::filesystem::remove(file);
        // The stream is a temporary and closes at the end of this statement, so the file is
        // complete before its folder is handed to the host.
        std::ofstream(file, std::ios::binary)
            .write(reinterpret_cast<const char*>(out.Data().data()), static_cast<std::streamsize>(out.Data().size()));
        return root;
    }

    TestSupport::TempDir dir;
    Calls calls;
    Settings* settings = nullptr;
    std::unique_ptr<EngineSystem> host;
};

} // namespace

TEST_F(HostLocaleGL, TheGamesTextsLoadInTheSettingsLanguageAndEnglishStandsInForAMissingOne)
{
    // The game's content has no German, so the second round has to give the same results as the
    // first.
    for (const char* language : {"EN", "GER"}) {
        Start(language);
        const Engine::Localization* texts = host->Localization();
        ASSERT_NE(texts, nullptr) << language;
        ASSERT_NE(texts->CurrentLocale(), nullptr) << language;
        EXPECT_EQ(texts->CurrentLocale()->Name(), "EN") << language;
        EXPECT_EQ(texts->Translate(Engine::LocToken::Create("splash_loading")), "Loading") << language;
        EXPECT_EQ(texts->DefaultFont(), &host->Content().Load<Framework::SpriteFont>("Fonts/DefaultFont")) << language;
        host->UnloadContent();
        EXPECT_EQ(host->Localization(), nullptr) << "the unloaded texts are no longer handed out";
        // Ends this engine completely before the next round starts another on the same folder.
        host.reset();
    }
}

TEST_F(HostLocaleGL, ASettingsLanguageChangeReachesTheTexts)
{
    Start("FR", ContentInTwoLanguages());
    // Held across all the changes below: the language is switched inside this object, and the
    // texts are not loaded anew.
    const Engine::Localization& texts = *host->Localization();
    const Engine::LocToken loading = Engine::LocToken::Create("splash_loading");
    EXPECT_EQ(texts.Translate(loading), "Chargement");
    // Calls the listener directly, as the settings would on a change. The language stored in the
    // settings stays "FR", so the effect comes from the call alone.
    settings->listener->Language_OnChanged("EN");
    EXPECT_EQ(texts.Translate(loading), "Loading");
    settings->listener->Language_OnChanged("FR");
    EXPECT_EQ(texts.Translate(loading), "Chargement");
    // The language before this was French, so ending in English shows that an unknown one falls
    // back and does not simply keep the last.
    settings->listener->Language_OnChanged("KO"); // none: English
    EXPECT_EQ(texts.CurrentLocale()->Name(), "EN");
}

TEST_F(HostLocaleGL, TheGraphDrawsThroughTheBatchManagerUnderTheOverlay)
{
    Start("EN");
    host->SetDebugInfo(true);
    host->SetGraphVisible(true);
    ASSERT_NE(host->Graph(), nullptr);
    // Uneven frame times, so that the plotted line has different heights.
    for (int64_t ticks : {100'000, 170'000, 120'000, 250'000}) {
        host->Update(Frame(ticks));
        EXPECT_NO_THROW(host->Draw(Frame(ticks))) << ticks;
    }
    // One entry for each of the four updates; the draws in between add none.
    EXPECT_EQ(host->Graph()->Updates().count, 4);
}
