/*
 * Checks how a mod is read from disk and laid over the game's content, from its settings and logo
 * to its assets and shader includes. The tests build small folder trees in a temporary directory
 * and hand them to the loaders. Assets and includes are looked for in the mod folder, then in the
 * mod's own content folder, then in the game's. The content tests that use relative roots change
 * the process's working directory and put it back at the end.
 */
#include "HostDoubles.h"

#include "engine/errors/EngineException.h"
#include "engine/mods/ModConfig.h"
#include "engine/mods/ModContentManager.h"
#include "engine/mods/ModSelector.h"
#include "engine/output/ConsoleOutput.h"
#include "engine/output/Out.h"

#include "EffectSource.h"
#include "GraphicsException.h"
#include "TestSupport.h"

#include <cmath>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace Zividuz::Engine;

namespace {

// Creates the parent folders as needed and replaces earlier contents, so a test can write the same
// file several times.
void WriteFile(const std::filesystem::path& file, std::string_view text)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

// Each call overwrites the one settings file and loads it again. The add-on flag travels in the
// ModPath, not in the JSON.
ModConfig LoadFrom(const TestSupport::TempDir& dir, std::string_view settings, bool dlc = false)
{
    WriteFile(dir.Path() / "mod" / "settings.json", settings);
    return ModConfig::LoadModData({(dir.Path() / "mod").string(), dlc});
}

// The JSON deliberately sets isLoaded, isDLC and directory to values that differ from what the
// loader knows. The loader's values must win, so a mod cannot pass itself off as an add-on or
// point to another folder.
TEST(ModConfig, KeysAreTheFieldNamesAndTheLoaderSetsItsOwn)
{
    TestSupport::TempDir dir;
    const ModConfig mod = LoadFrom(dir, R"({"id": 18446744073709551615, "title": "Snow", "savePrefix": "snow_1",
        "firstLevel": "Lab", "menuTheme": "XMAS", "menuLayout": 1, "menuOffset": -12,
        "menuColors": {"normal": {"R": 1.0, "G": 0.5, "B": 0, "A": 1}},
        "description": "x", "visibility": 2, "tags": ["a", "b"],
        "isLoaded": false, "isDLC": true, "directory": "/elsewhere"})");
    // This is 2^64 - 1, the largest unsigned 64-bit value. Passing it through a double or a signed
    // integer on the way would change it.
    EXPECT_EQ(mod.id, 18446744073709551615ull);
    EXPECT_EQ(mod.title, "Snow");
    EXPECT_EQ(mod.savePrefix, "snow_1");
    EXPECT_EQ(mod.firstLevel, "Lab");
    EXPECT_EQ(mod.menuTheme, ModMenuMode::XMAS);
    EXPECT_EQ(mod.menuLayout, ModMenuLayout::BOTTOM);
    EXPECT_EQ(mod.menuOffset, -12);
    // 0.5 x 255 = 127.5 is cut to 127, not rounded up.
    EXPECT_EQ(mod.menuColors.normal.ToColor(), Framework::Color(255, 127, 0, 255));
    EXPECT_TRUE(mod.isLoaded);
    EXPECT_FALSE(mod.isDLC);
    EXPECT_EQ(mod.directory, (dir.Path() / "mod").string());

    // An enum may be given by number as well as by name; 1 and "XMAS" mean the same theme.
    EXPECT_EQ(LoadFrom(dir, R"({"menuTheme": 1})").menuTheme, ModMenuMode::XMAS);
    // An empty object is a valid mod: the texts are empty and the theme is NORMAL.
    const ModConfig empty = LoadFrom(dir, "{}", true);
    EXPECT_TRUE(empty.isLoaded);
    EXPECT_TRUE(empty.isDLC);
    EXPECT_EQ(empty.title, "");
    EXPECT_EQ(empty.savePrefix, "");
    EXPECT_EQ(empty.menuTheme, ModMenuMode::NORMAL);
    // The base game is told apart from a mod by this flag, which LoadModData sets to true.
    EXPECT_FALSE(ModConfig::BaseGame().isLoaded);
}

TEST(ModConfig, UnreadableSettingsAndBadSavePrefixesFailNamingTheFile)
{
    TestSupport::TempDir dir;
    // In turn: broken JSON, a save prefix that climbs out of its folder, one with a path
    // separator, and a theme name that does not exist. Each must surface as an EngineException
    // that names the settings file.
    for (const char* text : {"{", R"({"savePrefix": "../x"})", R"({"savePrefix": "a/b"})", R"({"menuTheme": "WINTER"})"}) {
        try {
            LoadFrom(dir, text);
            ADD_FAILURE() << text;
        } catch (const EngineException& failure) {
            EXPECT_NE(std::string(failure.what()).find("settings.json"), std::string::npos) << failure.what();
        }
    }
    // A folder that does not exist fails with the same exception type.
    EXPECT_THROW(ModConfig::LoadModData({(dir.Path() / "none").string(), false}), EngineException);
}

TEST(ModConfig, ColourConversions)
{
    struct Case {
        float value;
        uint8_t byte;
    };
    // Values above 1 stop at 255, negative ones at 0, and NaN becomes 0. C++ leaves the conversion
    // of an out-of-range float to an integer undefined, so these cases must be settled before the
    // cast.
    for (const Case c : {Case{1.0f, 255}, {0.5f, 127}, {2.0f, 255}, {-0.5f, 0}, {NAN, 0}, {0.0f, 0}}) {
        const ModColor colour{c.value, c.value, c.value, c.value};
        EXPECT_EQ(colour.ToColor(), Framework::Color(c.byte, c.byte, c.byte, c.byte)) << c.value;
    }
    // The way back divides by 255: 51 gives 0.2, and 128 gives about 0.502, not 0.5.
    const ModColor back = ModColor::FromColor(Framework::Color(255, 51, 0, 128));
    EXPECT_FLOAT_EQ(back.R, 1.0f);
    EXPECT_FLOAT_EQ(back.G, 0.2f);
    EXPECT_FLOAT_EQ(back.B, 0.0f);
    EXPECT_FLOAT_EQ(back.A, 128 / 255.0f);
}

// A platform whose workshop is supported or not, with a fixed list of subscribed folders.
struct WorkshopPlatform : HostTest::Platform {
    // Tests set the two fields, and Supported and GetSubscribedMods return them. The remaining
    // overrides do nothing or return an empty or false answer.
    struct Workshop : PlatformAPI::UGC {
        bool supported = false;
        std::vector<std::string> subscribed;
        bool IsUpdatingItem() override { return false; }
        bool Supported() override { return supported; }
        void CreateNewMod() override {}
        void StartModUpdate(std::uint64_t) override {}
        void SetModMetadata(const std::string&) override {}
        void SetModTitle(const std::string&) override {}
        void SetModDescription(const std::string&) override {}
        void SetModTags(const std::vector<std::string>&) override {}
        void SetModVisibility(PlatformAPI::ItemVisibility) override {}
        void SetModContentDirectory(const std::string&) override {}
        void SetModPreviewImage(const std::string&) override {}
        void CleanUpModUpdate() override {}
        void SubmitModUpdate(const std::string&) override {}
        PlatformAPI::ItemUploadStatus GetUploadStatus(std::uint64_t&, std::uint64_t&) override { return {}; }
        std::vector<std::string> GetSubscribedMods() override { return subscribed; }
    } workshop;
    using HostTest::Platform::Platform;
    // Returns the member itself, so a test can change the workshop between two calls on the same
    // platform.
    PlatformAPI::UGC& UGC() override { return workshop; }
};

TEST(ModPaths, AddOnThenSubscribedThenUserContent)
{
    TestSupport::TempDir dir;
    HostTest::Calls calls;
    WorkshopPlatform platform(calls, dir.Path() / "data", true);
    platform.workshop.subscribed = {"/workshop/1", "/workshop/2"};
    const auto program = dir.Path() / "program";
    // The leftover entry shows that GetModPaths replaces the list and does not append to it.
    std::vector<ModPath> paths{{"stale", false}};

    // Subscriptions are already set here, but they are ignored while the workshop reports itself
    // as unsupported.
    ModSelector::GetModPaths(platform, paths, program);
    EXPECT_TRUE(paths.empty()) << "nothing there and no workshop";

    std::filesystem::create_directories(program / "DLC/QZEL");
    std::filesystem::create_directories(program / "UserContent/mine");
    // A plain file among the user's mods must not be listed: one add-on, two subscriptions and one
    // user folder make four.
    WriteFile(program / "UserContent/file.txt", "not a folder");
    platform.workshop.supported = true;
    ModSelector::GetModPaths(platform, paths, program);
    ASSERT_EQ(paths.size(), 4u);
    EXPECT_EQ(paths[0].path, (program / "DLC/QZEL").generic_string());
    EXPECT_TRUE(paths[0].isDLC);
    EXPECT_EQ(paths[1].path, "/workshop/1");
    EXPECT_EQ(paths[2].path, "/workshop/2");
    EXPECT_EQ(paths[3].path, (program / "UserContent/mine").generic_string());
    // Starts at 1 because entry 0 is the add-on, the only one that may carry the flag.
    for (size_t i = 1; i < paths.size(); ++i)
        EXPECT_FALSE(paths[i].isDLC);
}

TEST(ModPaths, ALogoThatDeclaresMoreThan4096PixelsASideIsNotDecoded)
{
    TestSupport::TempDir dir;
    // A PNG signature and header chunk declaring 5000 x 10 pixels, and nothing after.
    std::string header("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\0\x13\x88\0\0\0\x0a", 24);
    // The string was built with an explicit length of 24 because it contains zero bytes, at which
    // a plain C string would end.
    WriteFile(dir.Path() / "logo.png", header);
    std::string problem;
    // No graphics device is passed. The declared size alone must lead to the refusal, and the
    // message states it.
    EXPECT_EQ(ModSelector::ReadLogo(nullptr, dir.Path(), &problem), nullptr);
    EXPECT_NE(problem.find("5000x10"), std::string::npos) << problem;
    // This text is longer than the 24 bytes above, so it is refused for its content and not for
    // being short.
    WriteFile(dir.Path() / "logo.png", "not a picture at all, not at all");
    EXPECT_EQ(ModSelector::ReadLogo(nullptr, dir.Path(), &problem), nullptr);
    EXPECT_NE(problem.find("is not a PNG picture"), std::string::npos) << problem;
    // Without a logo there is simply no picture: the answer is null and nothing is thrown.
    EXPECT_EQ(ModSelector::ReadLogo(nullptr, dir.Path() / "none", &problem), nullptr);
}

TEST(ModPaths, LinksOutOfTheModFolderAreRefusedUnread)
{
    TestSupport::TempDir dir;
    // A secret beside the mod, reached through links in it; a link inside the mod is the mod's own.
    WriteFile(dir.Path() / "secret.txt", "{\"title\": \"private words\"}");
    WriteFile(dir.Path() / "mod/real.json", "{\"title\": \"Snow\"}");
    std::filesystem::create_directories(dir.Path() / "mod");
    // Both files that are read from a mod folder here, the settings and the logo, are links to the
    // file beside it.
    std::filesystem::create_symlink(dir.Path() / "secret.txt", dir.Path() / "mod/settings.json");
    std::filesystem::create_symlink(dir.Path() / "secret.txt", dir.Path() / "mod/logo.png");
    try {
        ModConfig::LoadModData({(dir.Path() / "mod").string(), false});
        ADD_FAILURE() << "a linked settings.json was read";
    } catch (const EngineException& failure) {
        const std::string what = failure.what();
        EXPECT_NE(what.find("settings.json leads outside the mod folder"), std::string::npos) << what;
        // The message may name the link but must not quote what the file behind it contains.
        EXPECT_EQ(what.find("private"), std::string::npos) << what;
    }
    std::string problem;
    EXPECT_EQ(ModSelector::ReadLogo(nullptr, dir.Path() / "mod", &problem), nullptr);
    EXPECT_NE(problem.find("logo.png leads outside the mod folder"), std::string::npos) << problem;

    // Removing a symlink deletes the link and leaves its target alone.
    std::filesystem::remove(dir.Path() / "mod/settings.json");
    // A relative target is resolved from the link's own folder, so this leads to mod/real.json. It
    // stays inside the mod and is therefore followed.
    std::filesystem::create_symlink("real.json", dir.Path() / "mod/settings.json");
    EXPECT_EQ(ModConfig::LoadModData({(dir.Path() / "mod").string(), false}).title, "Snow");
}

// Content of a text type: the file's bytes.
class ModContent : public testing::Test {
protected:
    ModContent()
    {
        // The reader takes all remaining bytes, so a loaded string can be compared directly with
        // what was written to the file.
        readers.Register<std::string>("txt", [](Framework::ContentReader& input) {
            auto bytes = input.ReadBytes(input.Remaining());
            return std::make_unique<std::string>(bytes.begin(), bytes.end());
        });
        game = std::make_unique<Framework::ContentManager>((dir.Path() / "Content").string(), nullptr, &readers);
        // The name a exists in both the game and the mod, while b and c start out in the game
        // alone. The text of each file says where it came from.
        WriteFile(dir.Path() / "Content/a.txt", "game a");
        WriteFile(dir.Path() / "Content/b.txt", "game b");
        WriteFile(dir.Path() / "Content/c.txt", "game c");
        WriteFile(dir.Path() / "Mod/a.txt", "mod a");
        // Warnings are echoed into a string stream, where the tests can read them.
        console = std::make_unique<ConsoleOutput>(nullptr, &echo, false);
        Out::AttachConsoleDisplay(console.get());
    }
    // Out keeps using the attached console, so it is detached before the member is destroyed.
    ~ModContent() override { Out::DetachConsoleDisplay(console.get()); }

    TestSupport::TempDir dir;
    // Declared before the content manager that gets its address, so it outlives that manager.
    Framework::ContentReaderRegistry readers;
    std::unique_ptr<Framework::ContentManager> game;
    std::ostringstream echo;
    std::unique_ptr<ConsoleOutput> console;
};

TEST_F(ModContent, TheModFolderThenItsContentThenTheGames)
{
    // The mod's "Content" is the mod folder joined with the game's root, as given.
    game->SetRootDirectory("Content");
    WriteFile(dir.Path() / "Mod/Content/b.txt", "mod content b");
    // Both roots are relative here, so the working directory decides where they lead. It belongs
    // to the whole process and is put back at the end.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    ModContentManager mod(*game, "Mod");
    EXPECT_EQ(mod.Load<std::string>("a"), "mod a");
    // A hit in the first place looked at gives no warning.
    EXPECT_EQ(echo.str(), "");
    // Mod/b.txt does not exist, so the search goes on to Mod/Content/b.txt. The game's own b is
    // not reached.
    EXPECT_EQ(mod.Load<std::string>("b"), "mod content b");
    // The warning shows full paths without the file extension, although the mod was given as the
    // relative "Mod".
    const std::string line = "Warning: path " + (dir.Path() / "Mod/b").generic_string() + " not found, trying " +
                             (dir.Path() / "Mod/Content/b").generic_string();
    EXPECT_NE(echo.str().find(line), std::string::npos) << echo.str();
    EXPECT_EQ(mod.Load<std::string>("c"), "game c");
    // Cached under the file it came from.
    EXPECT_EQ(&mod.Load<std::string>("a"), &mod.Load<std::string>("a"));
    // The game's manager is not affected by the mod laid over it and still returns its own a.
    EXPECT_EQ(game->Load<std::string>("a"), "game a");
    std::filesystem::current_path(cwd);
}

TEST_F(ModContent, NamesThatEscapeAndLinksLeadingOutAreRefused)
{
    game->SetRootDirectory("Content");
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    WriteFile(dir.Path() / "secret.txt", "secret");
    std::filesystem::create_symlink(dir.Path() / "secret.txt", dir.Path() / "Mod/link.txt");
    ModContentManager mod(*game, "Mod");
    // A climb at the start, an absolute path, a climb hidden in the middle and an empty name are
    // all refused.
    for (const char* name : {"../secret", "/etc/passwd", "a/../../secret", ""})
        EXPECT_THROW(mod.Load<std::string>(name), Framework::ContentLoadException) << name;
    // The link's name is harmless, so the refusal has to come from where it leads. The message
    // must say so, and not just report a missing asset.
    try {
        mod.Load<std::string>("link");
        ADD_FAILURE();
    } catch (const Framework::ContentLoadException& failure) {
        EXPECT_NE(std::string(failure.what()).find("leads outside"), std::string::npos) << failure.what();
    }
    std::filesystem::current_path(cwd);
}

TEST_F(ModContent, AModsEffectIncludesFromTheModThenItsContentThenTheGame)
{
    game->SetRootDirectory("Content");
    // Shared exists in the game and in the mod's content, Only in the game, and Top directly in
    // the mod. Each include below can thus be traced to one root.
    WriteFile(dir.Path() / "Content/Effects/Common/Shared.glsl", "float game_shared;");
    WriteFile(dir.Path() / "Content/Effects/Common/Only.glsl", "float game_only;");
    WriteFile(dir.Path() / "Mod/Content/Effects/Common/Shared.glsl", "float mod_shared;");
    WriteFile(dir.Path() / "Mod/Effects/Common/Top.glsl", "float mod_top;");
    WriteFile(dir.Path() / "outside.glsl", "float outside;");
    std::filesystem::create_symlink(dir.Path() / "outside.glsl", dir.Path() / "Mod/Effects/Common/Link.glsl");
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    ModContentManager mod(*game, "Mod");
    const std::vector<std::filesystem::path> roots = mod.IncludeRoots();
    const auto parse = [&](const std::string& includes) {
        // The includes are placed in the common section, so their expanded text turns up in the
        // common field of the result.
        return Framework::EffectSource::Parse("#common\n" + includes, "Glow", dir.Path() / "Mod/Effects/Glow.glsl",
                                              roots);
    };
    const Framework::EffectSource parsed = parse("#include \"Effects/Common/Top.glsl\"\n"
                                                 "#include \"Effects/Common/Shared.glsl\"\n"
                                                 "#include \"Effects/Common/Only.glsl\"\n");
    for (const char* text : {"mod_top", "mod_shared", "game_only"})
        EXPECT_NE(parsed.common.find(text), std::string::npos) << text << " in " << parsed.common;
    // The first root that has the file wins; the game's Shared must not be added after the mod's.
    EXPECT_EQ(parsed.common.find("game_shared"), std::string::npos) << parsed.common;
    // Each root keeps its own files in: neither ".." nor a link leads out of them.
    EXPECT_THROW(parse("#include \"../outside.glsl\"\n"), Framework::GraphicsException);
    EXPECT_THROW(parse("#include \"Effects/Common/Link.glsl\"\n"), Framework::GraphicsException);
    try {
        parse("#include \"Effects/Common/None.glsl\"\n");
        ADD_FAILURE();
    } catch (const Framework::GraphicsException& failure) {
        // An include found in none of the roots fails with the path as written in the source.
        EXPECT_NE(std::string(failure.what()).find("Effects/Common/None.glsl"), std::string::npos) << failure.what();
    }
    std::filesystem::current_path(cwd);
}

} // namespace
