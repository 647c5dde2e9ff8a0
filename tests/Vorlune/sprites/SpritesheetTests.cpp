/*
 * Checks how sprite files held in memory become sheets of named sprite collections, and how a
 * container finds the collections of several sheets. The helpers build small file objects by hand,
 * so most tests reach Spritesheet::Create without touching the disk, while the last one writes
 * real bytes and loads them through a ContentManager. Identity is checked by comparing addresses,
 * so sprites and collections have to be handed out by reference and not as copies. No test here
 * has a graphics device.
 */
#include "ContentManager.h"
#include "SheetBytes.h"
#include "TestSupport.h"
#include "engine/errors/ArgumentException.h"
#include "engine/errors/KeyNotFoundException.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "graphics/sprites/SpritesheetFileReader.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Zividuz::Graphics;
using Framework::Vector2;
using SheetTests::Bytes;

namespace {

// Each grid is 32 × 16 with 2 columns and 1 row, so it yields two cells of 16 × 16. The lists
// start without frames, and a test adds its own.
std::unique_ptr<SpritesheetFile> FileWith(std::vector<std::string> grids, std::vector<std::string> lists = {})
{
    auto file = std::make_unique<SpritesheetFile>();
    for (const auto& name : grids) {
        auto block = std::make_unique<ArrangedSpritesFile>();
        block->name = name;
        block->rect = SpriteRect(0, 0, 32, 16);
        block->colsRows = SpritePointInt(2, 1);
        file->sprites.push_back(std::move(block)); // unprepared: names as given
    }
    for (const auto& name : lists) {
        auto list = std::make_unique<SpritesFile>();
        list->name = name;
        file->irregularSprites.push_back(std::move(list));
    }
    return file;
}

std::unique_ptr<Spritesheet> SheetWith(std::vector<std::string> grids)
{
    // The file is a temporary that dies at the end of this statement, so the returned sheet must
    // keep no pointer or reference into it.
    return Spritesheet::Create(nullptr, *FileWith(std::move(grids)));
}

} // namespace

TEST(Spritesheet, GridsBecomeCollectionsWithCellsAtTheirPivots)
{
    auto file = FileWith({"walk"});
    file->sprites[0]->duration = 0.5f;
    // The file holds the material as a plain number; 254 comes back as MULTICHANNEL_G on the cell
    // checked below.
    file->sprites[0]->material = 254;
    file->sprites[0]->pivot = SpritePoint(0.5f, 1.0f);
    // The name goes in with backslashes, but the sheet reports its asset name with forward
    // slashes, and the file name is that plus ".sprites".
    file->SetFileName("Textures\\Humans\\Base");
    const auto sheet = Spritesheet::Create(nullptr, *file);
    EXPECT_EQ(sheet->AssetName(), "Textures/Humans/Base");
    EXPECT_EQ(sheet->GetAssetFileName(), "Textures/Humans/Base.sprites");
    const SpriteCollection& walk = (*sheet)["walk"];
    EXPECT_EQ(walk.duration, 0.5f);
    ASSERT_EQ(walk.Count(), 2);
    // Cell 1 starts one cell width to the right: 32 / 2 = 16.
    EXPECT_EQ(walk[1].Rect().position, Vector2(16, 0));
    EXPECT_EQ(walk[1].FractionPivot(), Vector2(0.5f, 1.0f));
    EXPECT_EQ(walk[1].Material(), Zividuz::Scene::MaterialType::MULTICHANNEL_G);
    // This grid was given no attachment, so its sprites point along +x with no offset.
    EXPECT_EQ(walk[0].Attachment().direction, Vector2(1, 0));
    EXPECT_EQ(walk[0].Attachment().pixelOffset, Vector2(0, 0));
}

TEST(Spritesheet, RepeatedRecordsShareOneSprite)
{
    auto file = FileWith({}, {"blink"});
    auto list = file->irregularSprites[0].get();
    auto open = std::make_shared<SingleSpriteFile>();
    open->rect = SpriteRect(0, 0, 8, 8);
    // Both parts of the direction are 0 here, which falls back to (1, 0). The (0, 2) of the closed
    // record is kept and scaled to length 1, giving (0, 1).
    open->attachment = SpriteAttachmentFile(2, 3, 0, 0);
    auto empty = std::make_shared<SingleSpriteFile>(); // zero size: adds nothing
    auto closed = std::make_shared<SingleSpriteFile>(*open); // another record
    closed->attachment = SpriteAttachmentFile(2, 3, 0, 2);     // only x of the direction is 0
    // In order: the three open records give entries 0 to 2, the first empty one gives none, its
    // repeat gives entry 3, and closed gives entry 4.
    list->sprites = {open, open, open, empty, empty, closed};
    const auto sheet = Spritesheet::Create(nullptr, *file);
    const SpriteCollection& blink = (*sheet)["blink"];
    ASSERT_EQ(blink.Count(), 5); // the first empty frame adds nothing
    EXPECT_EQ(&blink[0], &blink[1]);
    EXPECT_EQ(&blink[0], &blink[2]);
    EXPECT_EQ(&blink[3], &blink[0]); // the empty frame's repeat shows the sprite before it
    EXPECT_NE(&blink[4], &blink[0]);
    EXPECT_EQ(blink[0].Attachment().direction, Vector2(1, 0));
    EXPECT_EQ(blink[0].Attachment().pixelOffset, Vector2(2, 3));
    EXPECT_EQ(blink[4].Attachment().direction, Vector2(0, 1));

    // Empty frames first: nothing to repeat.
    auto leading = FileWith({}, {"l"});
    leading->irregularSprites[0]->sprites = {empty, empty};
    EXPECT_EQ((*Spritesheet::Create(nullptr, *leading))["l"].Count(), 0);
}

TEST(Spritesheet, NamesAndErrors)
{
    const auto sheet = SheetWith({"a", "b"});
    EXPECT_EQ(sheet->Count(), 2);
    EXPECT_TRUE(sheet->ContainsTexture("a"));
    EXPECT_FALSE(sheet->ContainsTexture("c"));
    try {
        (*sheet)["missing"];
        FAIL();
    } catch (const Zividuz::Engine::EngineException& e) {
        EXPECT_STREQ(e.what(), "Couldn't find sprite: missing");
    }
    // An unprepared file with a repeated name, or a list named like a grid, can't become a sheet.
    EXPECT_THROW(SheetWith({"idle", "idle"}), Zividuz::Engine::ArgumentException);
    EXPECT_THROW(Spritesheet::Create(nullptr, *FileWith({"idle"}, {"idle"})), Zividuz::Engine::ArgumentException);
    // The message names the sheet: by the asset it was loaded as, else by its file's name.
    auto named = FileWith({"idle"}, {"idle"});
    named->SetFileName("Textures\\Humans\\Base");
    for (const auto& [source, shown] : {std::pair<std::string, std::string>{"", "Textures/Humans/Base"},
                                        std::pair<std::string, std::string>{"Animations/Walker", "Animations/Walker"}}) {
        // ADD_FAILURE, unlike FAIL, does not leave the test, so the second pair is still tried
        // when the first one fails.
        try {
            Spritesheet::Create(nullptr, *named, source);
            ADD_FAILURE() << shown;
        } catch (const Zividuz::Engine::ArgumentException& e) {
            EXPECT_EQ(std::string(e.what()),
                      "An item with the same key has already been added. Key: idle (sprite sheet " + shown + ")");
        }
    }
}

// Collections are found under "sheet key/name". AddSpritesheet also offers the plain name, which
// stays with the first sheet to claim it; a later sheet with the same name is still accepted and
// is reached by its prefix.
TEST(SpritesheetContainer, PlainNamesBelongToTheFirstSheet)
{
    SpritesheetContainer container;
    // These references are used after more sheets have been added, so adding a sheet must not move
    // the ones already held.
    Spritesheet& first = container.AddSpritesheet("first", SheetWith({"idle", "walk"}));
    Spritesheet& second = container.AddSpritesheet("second", SheetWith({"idle"}));
    // Without the alias, "run" is reachable only as "Suite/run", and the plain name throws below.
    Spritesheet& suite = container.AddSpritesheetWithoutAlias("Suite", SheetWith({"run"}));
    EXPECT_EQ(&container["idle"], &first["idle"]);
    EXPECT_EQ(&container["first/idle"], &first["idle"]);
    EXPECT_EQ(&container["second/idle"], &second["idle"]);
    EXPECT_EQ(&container["walk"], &first["walk"]);
    EXPECT_EQ(&container["Suite/run"], &suite["run"]);
    EXPECT_FALSE(container.Collections().contains("run"));
    EXPECT_EQ(&container.Get("second", "idle"), &second["idle"]);
    EXPECT_EQ(&container.GetSpritesheet("Suite"), &suite);

    Spritesheet* found = nullptr;
    EXPECT_FALSE(container.TryGetSpritesheet("third", found));
    EXPECT_EQ(found, nullptr);
    EXPECT_THROW(container["run"], Zividuz::Engine::KeyNotFoundException);
    EXPECT_THROW(container.GetSpritesheet("third"), Zividuz::Engine::KeyNotFoundException);
    // The name "x" is new, so it is the repeated sheet key itself that is refused.
    EXPECT_THROW(container.AddSpritesheet("first", SheetWith({"x"})), Zividuz::Engine::ArgumentException);
    // A sheet key with a slash can collide with another sheet's prefixed names.
    container.AddSpritesheet("a", SheetWith({"b/c"}));
    // Sheet "a" with "b/c" and sheet "a/b" with "c" both come out as "a/b/c".
    EXPECT_THROW(container.AddSpritesheet("a/b", SheetWith({"c"})), Zividuz::Engine::ArgumentException);
}

TEST(Spritesheet, CreateLoadsTheSheetFileThroughTheContentManager)
{
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Textures");
    const std::vector<uint8_t> bytes = Bytes().I32(1).Grid("glow", 4, 2, 1, 2).I32(0);
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // the load opens the file. Binary mode keeps the bytes from being changed as line endings.
    std::ofstream(dir.Path() / "Textures" / "Lamp.sprites", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    Framework::ContentReaderRegistry readers;
    // Registration has to come before the load, because the manager looks for its readers in this
    // registry. The registry is declared first and so outlives the manager.
    SpritesheetFileReader::Register(readers);
    Framework::ContentManager content(dir.Path().string(), nullptr, &readers);
    const auto sheet = Spritesheet::Create(content, "Textures/Lamp");
    EXPECT_EQ(sheet->ParentContent(), &content);
    EXPECT_EQ(sheet->AssetName(), "Textures/Lamp");
    EXPECT_EQ((*sheet)["glow"].Count(), 5);
    EXPECT_THROW(Spritesheet::Create(content, "Textures/None"), Framework::ContentLoadException);
}
