/*
 * Pins down the binary sheet format and what happens around it: writing, reading, making names
 * distinct, walking a grid's cells and loading through the content manager. Expected bytes come
 * from Bytes, so a mistake shared by writer and reader can't hide in a round trip. There are two
 * ways in. ReadUnprepared runs the reader alone, while the Load functions of SpritesheetFile also
 * prepare the sheet, which renames repeated grids and fills the name index.
 */
#include "ContentLoadException.h"
#include "ContentManager.h"
#include "SheetBytes.h"
#include "TestSupport.h"
#include "graphics/sprites/ArrangedSingleSpriteInfoEnumerator.h"
#include "graphics/sprites/CompiledSpritesheetFile.h"
#include "graphics/sprites/SpritesheetFileReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <set>

using namespace Zividuz::Graphics;
using SheetTests::Bytes;

namespace {

// A frame at y = 0 and 8 high. The arguments differ from Bytes::Frame, which takes the material
// first.
std::shared_ptr<SingleSpriteFile> Frame(float x, float w = 8, uint8_t material = 0)
{
    auto frame = std::make_shared<SingleSpriteFile>();
    frame->material = material;
    frame->rect = SpriteRect(x, 0, w, 8);
    return frame;
}

// Uses the same 64 × 32 rectangle as Bytes::Grid, but gives an object where that one gives bytes.
std::unique_ptr<ArrangedSpritesFile> Grid(const std::string& name, int columns = 1, int rows = 1)
{
    auto block = std::make_unique<ArrangedSpritesFile>();
    block->name = name;
    block->colsRows = SpritePointInt(columns, rows);
    block->rect = SpriteRect(0, 0, 64, 32);
    return block;
}

// Stops after the reader, so repeated names stay and the index is empty. The name is the one that
// errors must mention.
std::unique_ptr<SpritesheetFile> ReadUnprepared(const std::vector<uint8_t>& bytes, std::string name = "Textures/T")
{
    Framework::ContentReader input(bytes, name);
    return SpritesheetFileReader::Read(input);
}

std::vector<std::string> BlockNames(const SpritesheetFile& sheet)
{
    std::vector<std::string> names;
    for (const auto& block : sheet.sprites)
        names.push_back(block->name);
    return names;
}

} // namespace

TEST(SpritesheetFileBinary, WritesTheLayoutByteForByte)
{
    SpritesheetFile sheet;
    // 200 is over 127, so the length needs two groups: the low seven bits 0x48 with the top bit
    // set give C8, and 200 >> 7 = 1 gives 01.
    auto block = Grid(std::string(200, 'g'), 4, 2); // a name of 200 bytes: length C8 01
    block->duration = 0.5f;
    block->material = 7;
    block->trimStart = 1;
    block->trimEnd = 2;
    block->pivotPixels = SpritePoint(3, 4);
    block->pivot = SpritePoint(0.25f, 0.75f);
    block->isPivotInPixels = true;
    sheet.AddArrangedSprites(std::move(block));
    auto list = std::make_unique<SpritesFile>();
    list->name = "run";
    list->duration = 2.0f;
    auto frame = Frame(1, 2, 254);
    frame->pivotPixels = SpritePoint(5, 6);
    frame->attachment = SpriteAttachmentFile(7, 8, 0, 1);
    // The repeated frame becomes one record with run length 2, and Frame(9) a second record with
    // run length 1.
    list->sprites = {frame, frame, Frame(9)};
    sheet.irregularSprites.push_back(std::move(list));

    Bytes expected;
    expected.I32(1).Str(std::string(200, 'g')).F32(0.5f).U8(7).I32(1).I32(2);
    expected.F32(0).F32(0).F32(64).F32(32).I32(4).I32(2).F32(3).F32(4).F32(0.25f).F32(0.75f).U8(1);
    // The number before the records counts frames, 3 here, and not records, of which there are
    // two.
    expected.I32(1).Str("run").F32(2.0f).I32(3);
    expected.Frame(254, 1, 0, 2, 8, 5, 6, 7, 8, 0, 1).U8(2);
    expected.Frame(0, 9, 0, 8, 8).U8(1);

    const std::vector<uint8_t> written = sheet.SaveToMemory();
    ASSERT_EQ(written, expected.Data());
    EXPECT_EQ(written[4], 0xC8);
    EXPECT_EQ(written[5], 0x01);
    // In order: the grid count, the two length bytes, the name, the 54 fixed bytes of a grid, the
    // list count, the name "run" with its length, the duration, the frame count, and two frame
    // records of 41 bytes with a run byte each.
    EXPECT_EQ(written.size(), 4 + 2 + 200 + 54 + 4 + (1 + 3) + 4 + 4 + (41 + 1) * 2);

    const auto back = SpritesheetFile::LoadFromMemory(written);
    ASSERT_EQ(back->sprites.size(), 1u);
    const ArrangedSpritesFile& grid = *back->sprites[0];
    EXPECT_EQ(grid.name, std::string(200, 'g'));
    EXPECT_EQ(grid.parent, back.get());
    EXPECT_EQ(grid.colsRows.x, 4);
    EXPECT_EQ(grid.pivot.y, 0.75f);
    EXPECT_TRUE(grid.isPivotInPixels);
    ASSERT_EQ(back->irregularSprites.size(), 1u);
    const SpritesFile& run = *back->irregularSprites[0];
    ASSERT_EQ(run.sprites.size(), 3u);
    // A run is read back as one object shared by its frames, and separate runs give separate
    // objects.
    EXPECT_EQ(run.sprites[0], run.sprites[1]);
    EXPECT_NE(run.sprites[1], run.sprites[2]);
    EXPECT_EQ(run.sprites[0]->material, 254);
    EXPECT_EQ(run.sprites[0]->attachment.ny, 1.0f);
    // A sheet read from memory has no file to be named after.
    EXPECT_EQ(back->FileName(), "");
}

TEST(SpritesheetFileBinary, LongRunsSplitAt255AndReadBackShared)
{
    SpritesheetFile sheet;
    auto list = std::make_unique<SpritesFile>();
    list->name = "idle";
    for (int i = 0; i < 300; ++i)
        list->sprites.push_back(Frame(0)); // equal by value, distinct objects
    sheet.irregularSprites.push_back(std::move(list));

    Bytes expected;
    expected.I32(0).I32(1).Str("idle").F32(1.0f).I32(300);
    // A run length is a single byte, so 300 equal frames need two records: 255 + 45.
    expected.Frame(0, 0, 0, 8, 8).U8(255).Frame(0, 0, 0, 8, 8).U8(45);
    ASSERT_EQ(sheet.SaveToMemory(), expected.Data());

    const auto back = SpritesheetFile::LoadFromMemory(expected.Data());
    const auto& frames = back->irregularSprites[0]->sprites;
    ASSERT_EQ(frames.size(), 300u);
    std::set<const SingleSpriteFile*> records;
    for (const auto& f : frames)
        records.insert(f.get());
    // Sharing follows the records and not the values: frames 0 to 254 are one object, and 255 to
    // 299 another with the same content.
    EXPECT_EQ(records.size(), 2u);
    EXPECT_EQ(frames[0], frames[254]);
    EXPECT_NE(frames[254], frames[255]);
    EXPECT_EQ(frames[255], frames[299]);
}

TEST(SpritesheetFileBinary, EmptyListIsNameDurationAndZeroThenTheNextRecord)
{
    SpritesheetFile sheet;
    for (const char* name : {"none", "one"}) {
        auto list = std::make_unique<SpritesFile>();
        list->name = name;
        sheet.irregularSprites.push_back(std::move(list));
    }
    sheet.irregularSprites[1]->sprites.push_back(Frame(3));

    Bytes expected;
    // After a frame count of zero come no records and no run byte, so the next list's name follows
    // at once.
    expected.I32(0).I32(2).Str("none").F32(1.0f).I32(0).Str("one").F32(1.0f).I32(1).Frame(0, 3, 0, 8, 8).U8(1);
    ASSERT_EQ(sheet.SaveToMemory(), expected.Data());
    const auto back = SpritesheetFile::LoadFromMemory(expected.Data());
    EXPECT_TRUE(back->irregularSprites[0]->sprites.empty());
    EXPECT_EQ(back->irregularSprites[1]->sprites.size(), 1u);
}

TEST(SpritesheetFileBinary, EqualityIsByFloatValueAndNaNNeverMerges)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto a = Frame(0);
    auto b = Frame(0);
    EXPECT_TRUE(a->Equals(*b));
    // Negative zero has other bits than zero but compares equal, so comparing raw bytes would give
    // a different answer here.
    b->rect.x = -0.0f; // equal as floats
    EXPECT_TRUE(a->Equals(*b));
    b->material = 1;
    EXPECT_FALSE(a->Equals(*b));
    a->attachment.ny = nan;
    // NaN is unequal to itself, so a frame that holds one doesn't even equal itself.
    EXPECT_FALSE(a->Equals(*a));

    SpritesheetFile sheet;
    auto list = std::make_unique<SpritesFile>();
    // One object three times. The writer compares values and takes no shortcut for equal
    // addresses, so it writes three runs of one frame, which read back as three objects.
    list->sprites = {a, a, a};
    sheet.irregularSprites.push_back(std::move(list));
    const auto back = SpritesheetFile::LoadFromMemory(sheet.SaveToMemory());
    const auto& frames = back->irregularSprites[0]->sprites;
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_NE(frames[0], frames[1]);
    EXPECT_NE(frames[1], frames[2]);
    EXPECT_TRUE(std::isnan(frames[2]->attachment.ny));
}

TEST(SpritesheetFileBinary, ZeroRunsAreDroppedAndLongRunsCut)
{
    Bytes bytes;
    // Three frames are announced. The records give 0, then 2, then 1 of the 200 offered, which
    // fills the list.
    bytes.I32(0).I32(2).Str("a").F32(1).I32(3);
    bytes.Frame(1, 0, 0, 8, 8).U8(0); // dropped
    bytes.Frame(2, 0, 0, 8, 8).U8(2);
    bytes.Frame(3, 0, 0, 8, 8).U8(200); // cut after one
    bytes.Str("b").F32(1).I32(0);
    const auto sheet = SpritesheetFile::LoadFromMemory(bytes.Data());
    const auto& frames = sheet->irregularSprites[0]->sprites;
    ASSERT_EQ(frames.size(), 3u);
    EXPECT_EQ(frames[0]->material, 2);
    EXPECT_EQ(frames[1], frames[0]);
    EXPECT_EQ(frames[2]->material, 3);
    // Reading the second list correctly shows that the cut run was still consumed whole, run byte
    // included.
    EXPECT_EQ(sheet->irregularSprites[1]->name, "b");
}

TEST(SpritesheetFileBinary, DamagedInputFailsNamingTheAsset)
{
    // A valid sheet with one grid and one frame list, used for the cut cases and read whole
    // further down.
    const std::vector<uint8_t> good = Bytes().I32(1).Grid("g", 4, 2).I32(1).Str("l").F32(1).I32(1).Frame(0, 0, 0, 8, 8).U8(1);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // Byte 30 falls inside the grid's rectangle. One record gives at most 255 frames, so 256 can't
    // be met by the single one present. The length FF 7F means 16383 bytes. Columns and rows of -4
    // and -2 have the positive product 8, so the signs must be checked one by one. 0x7FFFFFFF
    // squared wraps to 1 in 32 bits, so the product needs a wider type.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"cut inside a grid", std::vector<uint8_t>(good.begin(), good.begin() + 30)},
        {"cut before the run length", std::vector<uint8_t>(good.begin(), good.end() - 1)},
        {"grid count beyond the bytes", Bytes().I32(1000).Grid("g", 1, 1).I32(0)},
        {"negative grid count", Bytes().I32(-1).I32(0)},
        {"negative list count", Bytes().I32(0).I32(-5)},
        {"negative frame count", Bytes().I32(0).I32(1).Str("l").F32(1).I32(-1)},
        {"frames beyond what the records can hold", Bytes().I32(0).I32(1).Str("l").F32(1).I32(256).Frame(0, 0, 0, 1, 1).U8(255)},
        {"string length beyond the bytes", Bytes().I32(1).U8(0xFF).U8(0x7F)},
        {"negative columns", Bytes().I32(1).Grid("g", -4, -2).I32(0)},
        {"negative trim", Bytes().I32(1).Grid("g", 4, 2, -1, 0).I32(0)},
        {"grid over the cell limit", Bytes().I32(1).Grid("g", 65537, 1).I32(0)},
        {"columns × rows past 32 bits", Bytes().I32(1).Grid("g", 0x7FFFFFFF, 0x7FFFFFFF).I32(0)},
        {"grids over the sheet's cell limit",
         [] {
             Bytes b;
             b.I32(17);
             for (int i = 0; i < 17; ++i)
                 b.Grid("g", 256, 256);
             // The lambda returns by value, so the bytes are copied out before b goes away.
             return b.I32(0).Data();
         }()},
    };
    for (const Case& c : cases) {
        // Only ContentLoadException is caught, so another kind of exception ends the test as a
        // failure.
        try {
            ReadUnprepared(c.bytes, "Textures/Bad");
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Framework::ContentLoadException& e) {
            EXPECT_NE(std::string(e.what()).find("Textures/Bad"), std::string::npos) << c.what << ": " << e.what();
        }
    }
    // Shows that the cut cases above fail because of the cut and not because of the sheet.
    EXPECT_NO_THROW(ReadUnprepared(good));
    Bytes sixteen;
    sixteen.I32(16);
    for (int i = 0; i < 16; ++i)
        sixteen.Grid("g", 256, 256); // exactly the sheet's limit
    // 16 * 65536 = 1048576 cells; the seventeenth grid in the case above is what goes over.
    EXPECT_NO_THROW(ReadUnprepared(sixteen.I32(0)));
}

TEST(SpritesheetFileNames, PrepareMakesGridNamesDistinct)
{
    struct Case {
        std::vector<std::string> names;
        std::vector<std::string> prepared;
    };
    // Names are settled in file order, and a grid keeps its name if no earlier grid holds it. In
    // the second case the second "a" becomes "a_0", so the grid that was "a_0" all along must give
    // way and becomes "a_0_0". In the third "a_0" is already taken, so the search goes on to
    // "a_1".
    const std::vector<Case> cases = {
        {{"walk", "walk", "walk"}, {"walk", "walk_0", "walk_1"}},
        {{"a", "a", "a_0"}, {"a", "a_0", "a_0_0"}},
        {{"a_0", "a", "a"}, {"a_0", "a", "a_1"}},
        {{"x", "y"}, {"x", "y"}},
        // A search resumed after "a_0" must still skip a suffix taken by a later grid.
        {{"a", "a", "a_1", "a", "a_0"}, {"a", "a_0", "a_1", "a_2", "a_0_0"}},
    };
    for (const Case& c : cases) {
        Bytes bytes;
        bytes.I32(static_cast<int32_t>(c.names.size()));
        for (const auto& name : c.names)
            bytes.Grid(name, 1, 1);
        // Frame lists may share a name; neither the renaming nor the index covers them.
        bytes.I32(2).Str("same").F32(1).I32(0).Str("same").F32(1).I32(0);
        const auto sheet = SpritesheetFile::LoadFromMemory(bytes.Data());
        EXPECT_EQ(BlockNames(*sheet), c.prepared);
        EXPECT_EQ(sheet->spriteByNames.size(), c.prepared.size());
        for (const auto& block : sheet->sprites)
            EXPECT_EQ(sheet->spriteByNames.at(block->name), block.get());
        EXPECT_EQ(sheet->irregularSprites[0]->name, "same");
        EXPECT_EQ(sheet->irregularSprites[1]->name, "same");
    }

    // A downloaded sheet may repeat one name throughout; naming stays linear in the grids.
    constexpr int repeats = 20000;
    Bytes many;
    many.I32(repeats);
    for (int i = 0; i < repeats; ++i)
        many.Grid("a", 0, 0);
    const auto sheet = SpritesheetFile::LoadFromMemory(many.I32(0).Data());
    EXPECT_EQ(sheet->spriteByNames.size(), std::size_t{repeats});
    EXPECT_EQ(sheet->sprites[1]->name, "a_0");
    // The first grid keeps "a" and grid i gets the suffix i - 1, so the last, at index 19999, is
    // "a_19998".
    EXPECT_EQ(sheet->sprites.back()->name, "a_" + std::to_string(repeats - 2));
}

TEST(SpritesheetFileNames, EditingKeepsTheIndex)
{
    SpritesheetFile sheet;
    ArrangedSpritesFile& walk = sheet.AddArrangedSprites(Grid("walk"));
    ArrangedSpritesFile& second = sheet.AddArrangedSprites(Grid("walk"));
    EXPECT_EQ(second.name, "walk_0");
    EXPECT_EQ(second.parent, &sheet);

    // A grid's own entry in the index is no clash, so renaming it to the name it has changes
    // nothing.
    second.Rename("walk_0");
    EXPECT_EQ(second.name, "walk_0");
    // The first grid holds "walk", and the search for a free suffix comes back to the grid's own
    // "walk_0".
    second.Rename("walk");
    EXPECT_EQ(second.name, "walk_0");
    second.Rename("run");
    EXPECT_EQ(second.name, "run");
    // The old name must leave the index, or it would stay blocked and point to a grid of another
    // name.
    EXPECT_FALSE(sheet.spriteByNames.contains("walk_0"));
    EXPECT_EQ(sheet.spriteByNames.at("run"), &second);

    // Ownership passes to the caller, so the walk reference stays good for as long as removed
    // lives.
    auto removed = sheet.RemoveArrangedSprites(walk);
    ASSERT_EQ(removed.get(), &walk);
    EXPECT_EQ(removed->parent, nullptr);
    EXPECT_FALSE(sheet.spriteByNames.contains("walk"));
    EXPECT_EQ(BlockNames(sheet), std::vector<std::string>{"run"});
    // A grid that isn't in the sheet gives null, not an error.
    EXPECT_EQ(sheet.RemoveArrangedSprites(*removed), nullptr);
    // Removal frees the name for the next grid.
    EXPECT_EQ(sheet.EnsureUniqueName("walk"), "walk");
}

TEST(SpritesheetFileGrid, CellsRunFromTheFirstCellShortenedByBothTrims)
{
    // 8 cells less 1 and 2 leave 5. The start trim takes away from the number of cells and doesn't
    // move the first one, so the walk begins at (100, 200), covers the first row and ends with the
    // first cell of the second.
    auto block = Grid("g", 4, 2); // 64 × 32 → cells of 16 × 16
    block->rect = SpriteRect(100, 200, 64, 32);
    block->trimStart = 1;
    block->trimEnd = 2;
    block->material = 9;
    block->pivot = SpritePoint(0.25f, 1.0f);

    std::vector<std::pair<float, float>> cells;
    auto cell = block->GetEnumerator();
    while (cell.MoveNext()) {
        const SingleSpriteFile& c = cell.Current();
        cells.emplace_back(c.rect.x, c.rect.y);
        EXPECT_EQ(c.rect.w, 16.0f);
        EXPECT_EQ(c.rect.h, 16.0f);
        EXPECT_EQ(c.material, 9);
        // The pivot fraction is applied to the cell and not to the whole rectangle: 0.25 * 16 = 4
        // and 1.0 * 16 = 16.
        EXPECT_EQ(c.pivotPixels.x, 4.0f);
        EXPECT_EQ(c.pivotPixels.y, 16.0f);
        EXPECT_EQ(c.attachment.nx, 1.0f);
        EXPECT_EQ(c.attachment.ny, 0.0f);
    }
    const std::vector<std::pair<float, float>> expected = {{100, 200}, {116, 200}, {132, 200}, {148, 200}, {100, 216}};
    EXPECT_EQ(cells, expected);

    cell.Reset(); // the index keeps counting: nothing is left
    EXPECT_FALSE(cell.MoveNext());

    // With this flag the pixel pivot is handed on unscaled and the fraction is ignored.
    block->isPivotInPixels = true;
    block->pivotPixels = SpritePoint(2, 3);
    auto pixels = block->GetEnumerator();
    ASSERT_TRUE(pixels.MoveNext());
    EXPECT_EQ(pixels.Current().pivotPixels.x, 2.0f);
    EXPECT_EQ(pixels.Current().pivotPixels.y, 3.0f);
}

TEST(SpritesheetFileGrid, EmptyAndOversizedGrids)
{
    // Either side at zero leaves no cells and no cell size to divide out, so the first MoveNext
    // must already say no.
    for (auto [columns, rows] : {std::pair{0, 3}, std::pair{3, 0}}) {
        const auto block = Grid("g", columns, rows);
        auto cell = block->GetEnumerator();
        EXPECT_FALSE(cell.MoveNext()) << columns << " x " << rows;
    }
    // A sheet built in memory is capped like one read from a file.
    auto huge = Grid("g", 1 << 20, 1 << 20);
    auto cell = huge->GetEnumerator();
    int64_t n = 0;
    while (cell.MoveNext())
        ++n;
    EXPECT_EQ(n, ArrangedSpritesFile::maxCells);
}

TEST(SpritesheetFileContent, TheContentReaderKeepsDuplicateNamesAndTheAssetName)
{
    TestSupport::TempDir dir;
    const std::vector<uint8_t> bytes = Bytes().I32(2).Grid("idle", 1, 1).Grid("idle", 2, 1).I32(0);
    // An output stream doesn't create directories, so this has to come before the write.
    std::filesystem::create_directories(dir.Path() / "Textures");
    std::ofstream(dir.Path() / "Textures" / "Pair.sprites", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    Framework::ContentReaderRegistry readers;
    // Must come before the Load below, which finds the reader through this registry.
    SpritesheetFileReader::Register(readers);
    Framework::ContentManager content(dir.Path().string(), nullptr, &readers);
    // The backslash is accepted and turned into a slash in the asset name. The extension is left
    // out, while SpritesheetFile::Load needs it.
    const SpritesheetFile& sheet = content.Load<SpritesheetFile>("Textures\\Pair");
    EXPECT_EQ(BlockNames(sheet), (std::vector<std::string>{"idle", "idle"}));
    EXPECT_TRUE(sheet.spriteByNames.empty());
    EXPECT_EQ(sheet.FileName(), "Textures/Pair");

    // Loading the file directly prepares it.
    const auto loaded = SpritesheetFile::Load((dir.Path() / "Textures").string(), "Pair.sprites");
    EXPECT_EQ(BlockNames(*loaded), (std::vector<std::string>{"idle", "idle_0"}));
    EXPECT_EQ(loaded->FileName(), "Pair.sprites");
    // A missing file gives the same kind of exception on both ways of loading.
    EXPECT_THROW(content.Load<SpritesheetFile>("Textures/Missing"), Framework::ContentLoadException);
    EXPECT_THROW(SpritesheetFile::Load("no/such/file.sprites"), Framework::ContentLoadException);
}

TEST(SpritesheetFileContent, SaveAndCompiledFormRoundTrip)
{
    TestSupport::TempDir dir;
    SpritesheetFile sheet;
    sheet.AddArrangedSprites(Grid("a", 2, 2));
    auto list = std::make_unique<SpritesFile>();
    list->name = "l";
    list->sprites = {Frame(1), Frame(2)};
    sheet.irregularSprites.push_back(std::move(list));

    const auto path = dir.Path() / "sheet.sprites";
    sheet.Save(path);
    const auto rooted = SpritesheetFile::Load("ignored/dir", path.string()); // a rooted name stands alone
    // Comparing the saved bytes stands in for comparing field by field.
    EXPECT_EQ(rooted->SaveToMemory(), sheet.SaveToMemory());

    const CompiledSpritesheetFile compiled(sheet);
    // The compiled form holds the same bytes as a saved sheet, so both follow one format.
    EXPECT_EQ(compiled.data, sheet.SaveToMemory());
    EXPECT_EQ(compiled.Read()->SaveToMemory(), compiled.data);
    EXPECT_EQ(SpritesheetFile::Combine("", "x/y"), std::filesystem::path("x/y"));
    EXPECT_EQ(SpritesheetFile::Combine("d", "x"), std::filesystem::path("d") / "x");
}

// Every single damaged byte of a shipped sheet either reads or fails naming the sheet: never a
// fault, a hang or another kind of error.
TEST(SpritesheetFileBinary, AnyOneDamagedByteOfAShippedSheetReadsOrFailsNamingIt)
{
    std::ifstream in(TestSupport::SourceDir() / "Content/Textures/Monsters.sprites", std::ios::binary);
    ASSERT_TRUE(in);
    const std::vector<uint8_t> shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Keeps the loop below from passing on a sheet with next to nothing in it.
    ASSERT_GT(shipped.size(), 1000u);
    int refused = 0;
    for (std::size_t i = 0; i < shipped.size(); ++i) {
        // A fresh copy each time, so that exactly one byte differs from the shipped sheet.
        std::vector<uint8_t> damaged = shipped;
        // Flipping all eight bits changes the byte whatever its value was.
        damaged[i] ^= 0xFF;
        try {
            ReadUnprepared(damaged, "Textures/Monsters");
        } catch (const Framework::ContentLoadException& e) {
            ++refused;
            ASSERT_NE(std::string(e.what()).find("Textures/Monsters"), std::string::npos) << i << ": " << e.what();
        }
    }
    // Shows that the search for the name in the message really ran at least once. Many bytes, such
    // as those of a float, can change and still read.
    EXPECT_GT(refused, 0);
}
