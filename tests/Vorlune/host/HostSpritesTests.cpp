// Sprite sheets the host loads: the start-up lists, a sheet under an alias, damaged and
// missing content (no graphics device here: sheets load without their page).
#include "HostDoubles.h"

#include "CLIParser.h"
#include "ContentLoadException.h"
#include "engine/errors/ArgumentException.h"
#include "engine/errors/KeyNotFoundException.h"
#include "graphics/sprites/SpritesheetContainer.h"

#include "TestSupport.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

using namespace HostTest;
using Zividuz::CLIParser;
using Zividuz::Graphics::SpritesheetContainer;

namespace {

// Builds a host that is initialised but has not been updated yet. Loading happens in the updates,
// so a test can still point the content root at a folder of its own first.
class HostSprites : public testing::Test {
protected:
    HostSprites()
    {
        CLIParser::Parse({});
        EngineOptions o;
        o.dataRoot = dir.Path();
        o.createWindow = false;
        o.adapterDescription = [] { return std::optional<std::string>("Test Adapter"); };
        // The factory captures this fixture and hands the platform the same call list that the
        // settings and sound doubles get.
        o.createPlatform = [this] { return std::make_unique<Platform>(calls, dir.Path(), true); };
        o.services.settings = std::make_unique<Settings>(calls);
        // The test content holds sheets only; the sound banks are not its subject.
        o.services.soundSystem = std::make_unique<Sound>(calls);
        // The options own the service doubles through unique pointers, so they have to be moved
        // into the host.
        host = std::make_unique<EngineSystem>(std::move(o));
        host->Initialize();
    }

    // A content folder holding the game's Buttons sheet.
    std::filesystem::path ContentWithButtons()
    {
        const auto root = dir.Path() / "Content";
        std::filesystem::create_directories(root / "Textures");
        // With nothing but Buttons in the folder, another listed sheet is the first thing the
        // start misses. The tests below rely on that sheet being Objects.
        for (const char* file : {"Buttons.sprites", "Buttons.png"})
            std::filesystem::copy_file(TestSupport::SourceDir() / "Content" / "Textures" / file,
                                       root / "Textures" / file);
        return root;
    }

    // Returns the whole log as one string, so a test can search it for words that must be absent.
    // A log that cannot be opened gives an empty string.
    std::string LogText()
    {
        std::ifstream in(dir.Path() / "gamelog.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // Members are destroyed in reverse order, so the host goes first, while the call list and the
    // folder it was given still exist.
    TestSupport::TempDir dir;
    Calls calls;
    std::unique_ptr<EngineSystem> host;
};

} // namespace

TEST_F(HostSprites, LoadingTakesEveryListedSheetAndSuite)
{
    // The asserts stop the test here on failure, because the lines below dereference both
    // containers.
    ASSERT_TRUE(RunUntilLoaded(*host));
    ASSERT_NE(host->Sprites(), nullptr);
    ASSERT_NE(host->TileSprites(), nullptr);
    const SpritesheetContainer& sprites = *host->Sprites();
    Zividuz::Graphics::Spritesheet* buttons = nullptr;
    ASSERT_TRUE(sprites.TryGetSpritesheet("Buttons", buttons));
    // Key caps are three frames: left, middle, right; the plain name is the Buttons sheet's.
    EXPECT_EQ(&sprites["key_released"], &sprites["Buttons/key_released"]);
    EXPECT_EQ(sprites["Buttons/key_released"].Count(), 3);
    EXPECT_EQ(sprites["Buttons/key_pressed_space"].Count(), 3);
    // The tile container exists after loading but holds no collections, unlike the sprite
    // container.
    EXPECT_TRUE(host->TileSprites()->Collections().empty());

    const std::string log = LogText();
    for (const char* sheet : {"Objects", "Monsters", "Particles", "Sequences", "Menu", "MenuJaw"}) {
        Zividuz::Graphics::Spritesheet* found = nullptr;
        EXPECT_TRUE(sprites.TryGetSpritesheet(sheet, found)) << sheet;
    }
    // The seasonal menu sheet is neither loaded nor mentioned in the log, as the last check of
    // this test confirms.
    Zividuz::Graphics::Spritesheet* xmas = nullptr;
    EXPECT_FALSE(sprites.TryGetSpritesheet("MenuXmas", xmas));
    // Every human sprite under each suite's name; a suite's names are not plain names.
    for (const char* suite : {"RegularMale", "RegularFemale", "SWATHuman", "ParkaHuman"}) {
        Zividuz::Graphics::Spritesheet* found = nullptr;
        EXPECT_TRUE(sprites.TryGetSpritesheet(suite, found)) << suite;
        // Three sprite names stand for the whole suite, each looked up as suite, slash, sprite,
        // for example "ParkaHuman/idle_torso". Each needs at least two frames.
        for (const char* sprite : {"idle_torso", "pistol_running_head_reversed", "ragdoll_front_arm"})
            EXPECT_GE(sprites[std::string(suite) + "/" + sprite].Count(), 2) << suite << "/" << sprite;
    }
    // The same sprite is reachable as "RegularMale/idle_torso", but without the suite's name the
    // lookup throws.
    EXPECT_THROW(sprites["idle_torso"], Zividuz::Engine::KeyNotFoundException);
    EXPECT_EQ(log.find("skipped"), std::string::npos);
    EXPECT_EQ(log.find("MenuXmas"), std::string::npos);
}

// Provides the full texture folder and three of the four suites, so that SWATHuman is the one
// thing left to fail on.
TEST_F(HostSprites, AListedSuiteTheContentLacksFailsTheStartNamingIt)
{
    const auto root = dir.Path() / "Content";
    std::filesystem::create_directories(root);
    // The sheets must load completely, otherwise the start would fail on a texture before it came
    // to the suites.
    std::filesystem::copy(TestSupport::SourceDir() / "Content" / "Textures", root / "Textures",
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(root / "Animations");
    for (const char* suite : {"RegularMale", "RegularFemale", "ParkaHuman"})
        std::filesystem::copy_file(TestSupport::SourceDir() / "Content" / "Animations" / (std::string(suite) + ".suite"),
                                   root / "Animations" / (std::string(suite) + ".suite"));
    host->Content().SetRootDirectory(root.string());
    try {
        RunUntilLoaded(*host);
        // Reached when nothing was thrown. The try block is used in place of EXPECT_THROW because
        // the message has to be inspected too.
        ADD_FAILURE();
    } catch (const Framework::ContentLoadException& failure) {
        EXPECT_NE(std::string(failure.what()).find("Animations/SWATHuman"), std::string::npos) << failure.what();
    }
    // The exception does not empty the container: a suite loaded before the failing one can still
    // be found.
    Zividuz::Graphics::Spritesheet* found = nullptr;
    EXPECT_TRUE(host->Sprites()->TryGetSpritesheet("RegularFemale", found)) << "those before it loaded";
}

TEST_F(HostSprites, AListedSuiteThatIsPresentButDamagedFailsTheStart)
{
    const auto root = dir.Path() / "Content";
    std::filesystem::create_directories(root);
    std::filesystem::copy(TestSupport::SourceDir() / "Content" / "Textures", root / "Textures",
                          std::filesystem::copy_options::recursive);
    std::filesystem::create_directories(root / "Animations");
    // The temporary stream closes at the end of this statement, so the bytes are on disk before
    // loading starts. The other suites are absent, yet the error must name this one, which shows
    // that it is tried before them.
    std::ofstream(root / "Animations" / "RegularMale.suite", std::ios::binary) << "not a suite";
    host->Content().SetRootDirectory(root.string());
    try {
        RunUntilLoaded(*host);
        ADD_FAILURE();
    } catch (const Framework::ContentLoadException& failure) {
        EXPECT_NE(std::string(failure.what()).find("Animations/RegularMale"), std::string::npos) << failure.what();
    }
}

TEST_F(HostSprites, AListedSheetThatIsMissingFailsTheStart)
{
    host->Content().SetRootDirectory(ContentWithButtons().string());
    try {
        RunUntilLoaded(*host);
        ADD_FAILURE();
    } catch (const Framework::ContentLoadException& failure) {
        // The message must carry the asset's name with its folder, so a player or modder can tell
        // which file is absent.
        EXPECT_NE(std::string(failure.what()).find("Textures/Objects"), std::string::npos) << failure.what();
    }
}

TEST_F(HostSprites, AListedSheetThatIsPresentButDamagedFailsTheStart)
{
    const auto root = ContentWithButtons();
    // This time the file exists but does not parse. The caller sees the same exception type as for
    // a missing sheet.
    std::ofstream(root / "Textures" / "Objects.sprites", std::ios::binary) << "not a sheet";
    host->Content().SetRootDirectory(root.string());
    EXPECT_THROW(RunUntilLoaded(*host), Framework::ContentLoadException);
}

// Loads straight into a container of its own, without running the host's start-up lists.
TEST_F(HostSprites, ASheetGoesInUnderItsAliasOnceAndItsAnimationsUnderBothNames)
{
    SpritesheetContainer container;
    host->LoadSpritesheet(container, "Buttons", Zividuz::Graphics::BatchSpriteUse::DISPLAYED, "Glyphs");
    Zividuz::Graphics::Spritesheet* sheet = nullptr;
    EXPECT_TRUE(container.TryGetSpritesheet("Glyphs", sheet));
    // With an alias given, the sheet's own name is not registered as a key.
    EXPECT_FALSE(container.TryGetSpritesheet("Buttons", sheet));
    // Comparing addresses shows that the plain and the prefixed name lead to one object, not to
    // two equal copies.
    EXPECT_EQ(&container["mouse_move"], &container["Glyphs/mouse_move"]);

    try {
        // Loading the same sheet under the same alias must throw, with the key in the message. It
        // neither replaces the first sheet nor is silently ignored.
        host->LoadSpritesheet(container, "Buttons", Zividuz::Graphics::BatchSpriteUse::DISPLAYED, "Glyphs");
        ADD_FAILURE() << "a second sheet under one key was accepted";
    } catch (const Zividuz::Engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "An item with the same key has already been added. Key: Glyphs");
    }
    // Without an alias the name is the key.
    host->LoadSpritesheet(container, "Buttons");
    EXPECT_TRUE(container.TryGetSpritesheet("Buttons", sheet));
}

TEST_F(HostSprites, AskingForContentThatIsMissingFails)
{
    SpritesheetContainer container;
    EXPECT_THROW(host->LoadSpritesheet(container, "NoSuchSheet"), Framework::ContentLoadException);
    EXPECT_THROW(host->LoadAnimationSuite(container, "NoSuchSuite"), Framework::ContentLoadException);
    // A failed load leaves no empty entry behind in the container.
    EXPECT_TRUE(container.Collections().empty());
}

TEST_F(HostSprites, TheHostAnswersGlyphsFromTheButtonsSheet)
{
    // Asking before the first update is allowed and gives null, since the glyphs do not exist yet.
    EXPECT_EQ(host->GetButtonGlyph(GameKeyCode::PadA), nullptr);
    // One update is enough here for the glyphs to be ready, so the test does not wait for the
    // whole load.
    host->Update(Frame(0));
    ASSERT_NE(host->Glyphs(), nullptr);
    // Goes through the interface that text drawing code would hold, which checks the override as
    // well as the host's own method.
    const Zividuz::Engine::IGlyphedStringHost& glyphHost = *host;
    const auto* padA = glyphHost.GetButtonGlyph(GameKeyCode::PadA);
    ASSERT_NE(padA, nullptr);
    // No pad is connected: the first family's picture.
    EXPECT_EQ(padA->animation.at(0).sprite, &(*host->Sprites())["Buttons/xbox_a"]);
    EXPECT_EQ(glyphHost.GetButtonGlyph(GameKeyCode::Q)->suffix, "Q");
    // A code that has no glyph gives null, not an exception.
    EXPECT_EQ(glyphHost.GetButtonGlyph(static_cast<GameKeyCode>(300)), nullptr);
}

TEST_F(HostSprites, WithoutTheButtonsSheetTheStartFailsAndThereAreNoGlyphs)
{
    const auto root = dir.Path() / "Empty";
    std::filesystem::create_directories(root);
    host->Content().SetRootDirectory(root.string());
    // The very first update throws, since the content root is empty. The glyphs stay unset
    // afterwards, and a lookup then still answers null.
    EXPECT_THROW(host->Update(Frame(0)), Framework::ContentLoadException);
    EXPECT_EQ(host->Glyphs(), nullptr);
    EXPECT_EQ(host->GetButtonGlyph(GameKeyCode::Q), nullptr);
}

TEST_F(HostSprites, DamagedGeneratorTexturesFailTheStartNamingTheAsset)
{
    const auto root = ContentWithButtons();
    // Fills in the sheets that ContentWithButtons left out. The exists check is needed because
    // copy_file reports an error when the target is already there, as Buttons.sprites is.
    for (const auto& file : std::filesystem::directory_iterator(TestSupport::SourceDir() / "Content" / "Textures"))
        if (file.path().extension() == ".sprites" && !std::filesystem::exists(root / "Textures" / file.path().filename()))
            std::filesystem::copy_file(file.path(), root / "Textures" / file.path().filename());
    // Sheets and suites are complete from here on, so the generator textures are what the start
    // has to stumble over.
    std::filesystem::copy(TestSupport::SourceDir() / "Content" / "Animations", root / "Animations",
                          std::filesystem::copy_options::recursive);
    std::ofstream(root / "Textures" / "LevelTextures.lvltex", std::ios::binary) << "\x01\x00\x00\x00\x05";
    host->Content().SetRootDirectory(root.string());
    try {
        RunUntilLoaded(*host);
        ADD_FAILURE() << "a damaged generator texture file was accepted";
    } catch (const Framework::ContentLoadException& failure) {
        EXPECT_NE(std::string(failure.what()).find("Textures/LevelTextures"), std::string::npos) << failure.what();
    }
}
