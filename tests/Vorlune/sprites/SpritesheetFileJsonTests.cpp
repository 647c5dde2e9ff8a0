/*
 * Checks the JSON form of a spritesheet from three sides: the members reflection finds, the text a
 * save writes, and what a load accepts or refuses. SmallSheet supplies the sample for saving and
 * for the round trip, and files go through a temporary directory. Loaded sheets are compared with
 * their source by their binary form, which covers all the written fields at once. A load also
 * prepares the sheet, so names, parents and the name index are checked too.
 */
#include "ContentLoadException.h"
#include "GettableSettable.h"
#include "JsonSerializer.h"
#include "JsonSyntaxError.h"
#include "Reflection.h"
#include "ReflectionCache.h"
#include "TestSupport.h"
#include "graphics/sprites/SpritesheetFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

using namespace Zividuz::Graphics;
using VorluneJson::CachedType;

namespace {

// Binary mode keeps line ends and any byte-order mark as they are stored. A file that can't be
// opened reads as empty text.
std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Replaces whatever the file held, so one name can serve case after case. The stream is a
// temporary and closes at the end of the statement, before a load opens the file.
void WriteFile(const std::filesystem::path& path, std::string_view text)
{
    std::ofstream(path, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
}

// The text without its spaces and line ends (the fixtures' names hold none).
std::string Squeezed(std::string text)
{
    std::erase_if(text, [](char c) { return c == ' ' || c == '\n' || c == '\r'; });
    return text;
}

// One grid and one frame list whose frame repeats, every field off its default.
std::unique_ptr<SpritesheetFile> SmallSheet()
{
    auto sheet = std::make_unique<SpritesheetFile>();
    auto grid = std::make_unique<ArrangedSpritesFile>();
    grid->name = "walk";
    grid->duration = 0.5f;
    grid->material = 3;
    grid->trimStart = 1;
    grid->trimEnd = 2;
    grid->rect = SpriteRect(0, 8, 64, 32);
    grid->colsRows = SpritePointInt(4, 2);
    grid->pivot = SpritePoint(0.25f, 0.75f);
    grid->isPivotInPixels = true;
    // Added through the sheet, which sets the parent and the name index. The frame list below is
    // pushed straight into its vector.
    sheet->AddArrangedSprites(std::move(grid));
    auto frame = std::make_shared<SingleSpriteFile>();
    frame->material = 254;
    frame->rect = SpriteRect(1, 2, 3, 4.5f);
    frame->pivotPixels = SpritePoint(0.5f, 6);
    frame->attachment = SpriteAttachmentFile(7, 8, 0, 1);
    auto list = std::make_unique<SpritesFile>();
    list->name = "fly";
    list->duration = 2;
    // The same object twice, so that the tests can see what becomes of sharing.
    list->sprites = {frame, frame};
    sheet->irregularSprites.push_back(std::move(list));
    return sheet;
}

std::vector<std::string> MemberNames(const CachedType* type)
{
    std::vector<std::string> names;
    for (const auto& member : type->members)
        names.push_back(member->name);
    return names;
}

using Names = std::vector<std::string>;

} // namespace

// The JSON form is the sheet's public fields without the ignored ones, in declaration order.
TEST(SpritesheetFileJson, MembersOfTheJsonForm)
{
    VorluneJson::ReflectionCache cache;
    const CachedType* sheet = cache.FindType(Reflection::TypeOf<SpritesheetFile>());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(MemberNames(sheet), (Names{"sprites", "irregularSprites"}));

    // The lookup guards members[0]; without the member, grid is null and the assertion below ends
    // the test. The element type is the record itself, although the list holds pointers to it.
    const CachedType* grid = sheet->FindMember("sprites") ? sheet->members[0]->memberType->elementType1 : nullptr;
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(MemberNames(grid), (Names{"name", "duration", "material", "trimStart", "trimEnd", "rect", "colsRows",
                                        "pivotPixels", "pivot", "isPivotInPixels"}));
    const CachedType* list = sheet->members[1]->memberType->elementType1;
    EXPECT_EQ(MemberNames(list), (Names{"name", "duration", "sprites"}));
    // This index and the ones below rely on the member order checked just before.
    const CachedType* frame = list->members[2]->memberType->elementType1;
    EXPECT_EQ(MemberNames(frame), (Names{"material", "rect", "pivotPixels", "attachment"}));
    EXPECT_EQ(MemberNames(frame->members[1]->memberType), (Names{"x", "y", "w", "h"}));
    EXPECT_EQ(MemberNames(frame->members[3]->memberType), (Names{"x", "y", "nx", "ny"}));
    EXPECT_EQ(MemberNames(grid->members[6]->memberType), (Names{"x", "y"}));
}

// Keys sorted as the serializer writes them by default; each entry of a frame list is its own
// object, and nothing but the public fields appears.
TEST(SpritesheetFileJson, SaveWritesTheMembersByName)
{
    TestSupport::TempDir dir;
    VorluneJson::JsonSerializer serializer;
    SmallSheet()->SaveToJson(serializer, dir.Path().string(), "small.json");

    // JSON has no run lengths, so the repeated frame is written out in full twice.
    const std::string frame = R"({"attachment":{"nx":0,"ny":1,"x":7,"y":8},"material":254,)"
                              R"("pivotPixels":{"x":0.5,"y":6},"rect":{"h":4.5,"w":3,"x":1,"y":2}})";
    // SmallSheet leaves the grid's pivotPixels alone, so the (1, 1) here is the default.
    const std::string expected =
        R"({"irregularSprites":[{"duration":2,"name":"fly","sprites":[)" + frame + "," + frame + "]}]," +
        R"("sprites":[{"colsRows":{"x":4,"y":2},"duration":0.5,"isPivotInPixels":true,"material":3,"name":"walk",)"
        R"("pivot":{"x":0.25,"y":0.75},"pivotPixels":{"x":1,"y":1},"rect":{"h":32,"w":64,"x":0,"y":8},)"
        R"("trimEnd":2,"trimStart":1}]})";
    const std::string text = ReadFile(dir.Path() / "small.json");
    EXPECT_EQ(text.front(), '{'); // no byte-order mark
    // Only spaces and line ends are taken out, so indentation is free while key order and number
    // format are fixed.
    EXPECT_EQ(Squeezed(text), expected);
}

TEST(SpritesheetFileJson, LoadReadsWhatSaveWrote)
{
    TestSupport::TempDir dir;
    VorluneJson::JsonSerializer serializer;
    const auto original = SmallSheet();
    original->SaveToJson(serializer, dir.Path().string(), "small.json");
    WriteFile(dir.Path() / "old.json", "stale text that is longer than the sheet" + std::string(4096, ' '));
    // With an empty directory the file name is used as the whole path.
    original->SaveToJson(serializer, "", (dir.Path() / "old.json").string()); // truncates

    for (const char* name : {"small.json", "old.json"}) {
        const auto loaded = SpritesheetFile::LoadFromJson(serializer, dir.Path().string(), name);
        // The two loaded frames are separate objects, yet the bytes still match, because the
        // binary writer merges neighbouring frames by value and not by address.
        EXPECT_EQ(loaded->SaveToMemory(), original->SaveToMemory()) << name;
        // The sheet remembers the name as it was passed, without the directory.
        EXPECT_EQ(loaded->FileName(), name);
        ASSERT_EQ(loaded->irregularSprites[0]->sprites.size(), 2u);
        EXPECT_NE(loaded->irregularSprites[0]->sprites[0], loaded->irregularSprites[0]->sprites[1]); // no longer shared
        EXPECT_EQ(loaded->spriteByNames.at("walk"), loaded->sprites[0].get());
        EXPECT_EQ(loaded->irregularSprites[0]->parent, loaded.get());
    }
}

// A hand-written file: byte-order mark, members left out keep their defaults, unknown ones are
// skipped, and the grids are prepared like a binary sheet's.
TEST(SpritesheetFileJson, AHandWrittenFileIsPrepared)
{
    TestSupport::TempDir dir;
    // The byte-order mark sits in an ordinary literal of its own, since a raw string would keep
    // the escapes as text.
    WriteFile(dir.Path() / "hand.json", "\xEF\xBB\xBF" R"({"sprites": [{"name": "idle", "comment": "x"},
        {"name": "idle", "colsRows": {"x": 3, "y": 1}}]})");
    VorluneJson::JsonSerializer serializer;
    const auto sheet = SpritesheetFile::LoadFromJson(serializer, dir.Path().string(), "hand.json");
    ASSERT_EQ(sheet->sprites.size(), 2u);
    EXPECT_EQ(sheet->sprites[0]->name, "idle");
    // The first grid keeps its name and the second gets a suffix, as when a binary sheet is
    // loaded.
    EXPECT_EQ(sheet->sprites[1]->name, "idle_0");
    EXPECT_EQ(sheet->sprites[1]->parent, sheet.get());
    EXPECT_EQ(sheet->sprites[0]->duration, 1.0f);
    EXPECT_EQ(sheet->sprites[0]->pivot.x, 0.5f);
    EXPECT_EQ(sheet->sprites[0]->colsRows.x, 1);
    EXPECT_EQ(sheet->sprites[1]->colsRows.x, 3);
    EXPECT_TRUE(sheet->irregularSprites.empty());
}

TEST(SpritesheetFileJson, BadInputFailsNamingTheFile)
{
    // Each grid has 256 * 256 = 65536 cells, which is allowed for one grid. Seventeen make 1114112
    // and go over the sheet's limit of sixteen such grids.
    std::string manyGrids = R"({"sprites": [)";
    for (int i = 0; i < 17; ++i)
        manyGrids += std::string(i ? "," : "") + R"({"colsRows": {"x": 256, "y": 256}})";
    manyGrids += "]}";
    struct Case {
        const char* what;
        std::string text;
    };
    // The cases fail at different stages: the syntax, the kind of value, null entries, and numbers
    // out of range. All of them must surface as a JsonException.
    const Case cases[] = {
        {"cut short", R"({"sprites": [{"name": "a")"},
        {"not an object", "[1, 2]"},
        {"a text where a list belongs", R"({"sprites": "walk"})"},
        {"no sheet", "null"},
        {"empty grid", R"({"sprites": [null]})"},
        {"empty frame list", R"({"irregularSprites": [null]})"},
        {"empty frame", R"({"irregularSprites": [{"name": "l", "sprites": [{}, null]}]})"},
        {"negative columns", R"({"sprites": [{"colsRows": {"x": -4, "y": 2}}]})"},
        {"negative trim", R"({"sprites": [{"trimStart": -1}]})"},
        {"grid over the cell limit", R"({"sprites": [{"colsRows": {"x": 65537, "y": 1}}]})"},
        {"grids over the sheet's cell limit", manyGrids},
    };
    TestSupport::TempDir dir;
    VorluneJson::JsonSerializer serializer;
    for (const Case& c : cases) {
        WriteFile(dir.Path() / "bad.json", c.text);
        try {
            SpritesheetFile::LoadFromJson(serializer, dir.Path().string(), "bad.json");
            // Reached only if the load succeeded. It records the failure and lets the other cases
            // run.
            ADD_FAILURE() << c.what << ": no error";
        } catch (const VorluneJson::JsonException& e) {
            // The name is searched with its quotes, so the message must quote it.
            EXPECT_NE(e.Message().find("\"bad.json\""), std::string::npos) << c.what << ": " << e.Message();
        }
    }
    // The library's own kind of error stays what it was.
    WriteFile(dir.Path() / "bad.json", "{");
    EXPECT_THROW(SpritesheetFile::LoadFromJson(serializer, dir.Path().string(), "bad.json"), VorluneJson::JsonSyntaxError);
    // Exactly the sheet's limit is fine.
    WriteFile(dir.Path() / "bad.json", manyGrids.substr(0, manyGrids.rfind(",{")) + "]}");
    // The last ",{" starts the seventeenth grid. Cutting there and closing the list again leaves
    // sixteen grids, 1048576 cells.
    EXPECT_EQ(SpritesheetFile::LoadFromJson(serializer, dir.Path().string(), "bad.json")->sprites.size(), 16u);

    // Trouble with the file itself is a ContentLoadException and not a JSON error.
    EXPECT_THROW(SpritesheetFile::LoadFromJson(serializer, dir.Path().string(), "missing.json"),
                 Framework::ContentLoadException);
    // Saving doesn't create missing directories; it fails.
    EXPECT_THROW(SmallSheet()->SaveToJson(serializer, (dir.Path() / "no" / "such").string(), "x.json"),
                 Framework::ContentLoadException);
}
