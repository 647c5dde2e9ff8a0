/*
 * Checks how sprites are cut out of a texture, stored under a key made of layer and texture name,
 * and written to and read from a binary file. The tests describe a spritesheet with AddGrid, cut
 * it out of the numbered Picture through AddTexture, and then look at the entry, at single bytes
 * of ToBinary, or at what Read makes of those bytes. Entries can also be built by hand, but
 * reading them back needs at least nine pipe-block sheets for each direction, which is why such
 * entries are resized first.
 */
#include "graphics/sprites/SpritesheetFile.h"
#include "scene/look/GeneratorTextureFile.h"
#include "scene/LevelException.h"

#include "ContentLoadException.h"
#include "ContentReader.h"
#include "ContentWriter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Zividuz::Scene;
using Zividuz::Graphics::ArrangedSpritesFile;
using Zividuz::Graphics::SpriteRect;
using Zividuz::Graphics::SpritesheetFile;

namespace {

// Turns the outcome of an action into text. An action that throws nothing yields "(no error)", so
// a test that expects a message fails with a readable comparison. Only exceptions derived from
// std::exception are caught.
std::string MessageOf(const std::function<void()>& action)
{
    try {
        action();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

GenSprite Sprite(int32_t w, int32_t h, uint32_t fill = 0xFF112233u)
{
    GenSprite s;
    s.width = w;
    s.height = h;
    // Derives the size bits from width and height, so both must be set before this call.
    s.ComputeSizeBits();
    s.data.assign(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), fill);
    return s;
}

std::vector<uint8_t> Bytes(const GenSpriteSheet& sheet)
{
    Framework::ContentWriter out;
    sheet.ToBinary(out);
    return out.TakeData();
}

// A 64 × 64 picture whose pixel (x, y) is y × 64 + x.
RawGeneratorTexture Picture(const std::string& name = "Whitebox")
{
    // Since each value is its own index, the first pixel of a cut sprite tells where it was taken
    // from: 16 means (16, 0), and 96 means (32, 1).
    std::vector<uint32_t> data(64 * 64);
    for (uint32_t i = 0; i < data.size(); ++i)
        data[i] = i;
    return RawGeneratorTexture(name, std::move(data), 64, 64);
}

// The rectangle spans the whole grid and not one frame: 32 × 16 with two columns and one row gives
// two frames of 16 × 16.
void AddGrid(SpritesheetFile& sheet, const std::string& name, SpriteRect rect, int32_t cols = 1, int32_t rows = 1)
{
    auto block = std::make_unique<ArrangedSpritesFile>();
    block->name = name;
    block->rect = rect;
    block->colsRows = {cols, rows};
    block->material = 6;
    sheet.AddArrangedSprites(std::move(block));
}

// The asset name given here is the one that the damaged-file test looks for in the error messages.
std::unique_ptr<GeneratorTextureFile> Read(const std::vector<uint8_t>& bytes)
{
    Framework::ContentReader input(bytes, "Textures/LevelTextures");
    return GeneratorTextureFile::FromBinary(input);
}

} // namespace

TEST(GeneratorTextureFile, EmptyFilesAndEmptyEntriesHaveTheirSizes)
{
    GeneratorTextureFile file;
    EXPECT_EQ(file.ToBinary().size(), 4u);
    SpritesheetFile none;
    file.AddTexture(Picture(), none, "fg");
    const std::vector<uint8_t> bytes = file.ToBinary();
    ASSERT_EQ(bytes.size(), 3692u);
    // Count, key, 65 zero counts, then the pipe count 9 of direction l.
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[4], 11);
    EXPECT_EQ(std::string(bytes.begin() + 5, bytes.begin() + 16), "fg_Whitebox");
    // 65 counts of four bytes make 260 bytes, from 16 up to and including 275, so the pipe count
    // starts at 276.
    for (std::size_t i = 16; i < 16 + 260; ++i)
        ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(bytes[276], 9);
    // AddTexture gives each direction its nine sheets even when the spritesheet has nothing for
    // them. Without that the written file would be rejected on reading.
    const auto entry = file.Get("Whitebox", "fg");
    for (const auto& direction : entry->pipeBlockSprites)
        EXPECT_EQ(direction.size(), 9u);
}

TEST(GeneratorTextureFile, SpritesOfTileFootprintsAreWrittenTwice)
{
    struct Case {
        int32_t w, h;
        std::size_t copies;
    };
    // A sprite takes 9 bytes and 4 for each pixel, on top of 20 bytes for the sheet itself. For 16
    // × 16 that is 9 + 1024 = 1033, written twice, so 2086 in all. Sizes outside the four
    // footprints, such as 64 × 64 and 16 × 8, are stored once.
    for (const Case c : {Case{16, 16, 2}, Case{16, 32, 2}, Case{32, 16, 2}, Case{32, 32, 2}, Case{64, 64, 1}, Case{16, 8, 1}}) {
        GenSpriteSheet sheet;
        sheet.Add(Sprite(c.w, c.h));
        const std::size_t sprite = 9 + 4 * static_cast<std::size_t>(c.w * c.h);
        EXPECT_EQ(Bytes(sheet).size(), 20 + c.copies * sprite) << c.w << "x" << c.h;
    }
}

TEST(GeneratorTextureFile, LongKeysHaveATwoByteLength)
{
    GeneratorTextureFile file;
    file.Add(std::string(200, 'k'), std::make_shared<LookGeneratorCacheEntry>());
    const std::vector<uint8_t> bytes = file.ToBinary();
    // The length is split into groups of seven bits, lowest first, with the top bit set while more
    // follow. 200 = 1 × 128 + 72, so the bytes are 72 + 128 = 0xC8 and then 1.
    EXPECT_EQ(bytes[4], 0xC8);
    EXPECT_EQ(bytes[5], 0x01);
    EXPECT_EQ(bytes[6], 'k');
}

TEST(GeneratorTextureFile, CollectionStopsAtTheFirstGap)
{
    SpritesheetFile sheet;
    AddGrid(sheet, "p0", {0, 0, 16, 16});
    AddGrid(sheet, "p1", {16, 0, 32, 16}, 2, 1);
    AddGrid(sheet, "p3", {0, 16, 16, 16});
    GenSpriteSheet sprites;
    // The number is appended to the prefix, counting up from 0. p0 gives one sprite and p1 gives
    // two, then p2 is missing, so p3 is not reached and the count is 3.
    GeneratorTextureFile::IterateCollection(Picture(), sprites, sheet, "p");
    ASSERT_EQ(sprites.Count(), 3);
    EXPECT_EQ(sprites.sprites1x1.size(), 3u);
    // The second frame of p1 starts at (32, 0); the frame's material is kept.
    EXPECT_EQ(sprites[2].data[0], 32u);
    EXPECT_EQ(sprites[2].data[16], 64u + 32u);
    EXPECT_EQ(sprites[2].material, 6);
}

TEST(GeneratorTextureFile, ShortSpriteDataIsPaddedWithZeros)
{
    GenSprite s = Sprite(16, 16, 0xFFFFFFFFu);
    // Leaves 10 of the 256 pixels that width and height promise. The writer has to fill up the
    // rest, otherwise the reader would take the bytes that follow for pixels.
    s.data.resize(10);
    GeneratorTextureFile file;
    auto entry = std::make_shared<LookGeneratorCacheEntry>();
    entry->textureSprites.sprites.push_back(s);
    for (auto& d : entry->pipeBlockSprites)
        d.resize(9);
    file.Add("fg_x", entry);
    const auto back = Read(file.ToBinary());
    const GenSprite& read = back->Get("x", "fg")->textureSprites[0];
    ASSERT_EQ(read.data.size(), 256u);
    EXPECT_EQ(read.data[9], 0xFFFFFFFFu);
    EXPECT_EQ(read.data[10], 0u);
    EXPECT_EQ(read.data[255], 0u);
    // 16 is 2 to the power of 4.
    EXPECT_EQ(read.widthBits, 4);
}

TEST(GeneratorTextureFile, CollectionErrorsLeaveNoEntry)
{
    GeneratorTextureFile file;
    SpritesheetFile odd;
    // A width of 16 passes but a height of 12 does not, so one wrong side is enough to refuse the
    // sprite.
    AddGrid(odd, "fg_textures_0", {0, 0, 16, 12});
    EXPECT_EQ(MessageOf([&] { file.AddTexture(Picture(), odd, "fg"); }),
              "Sprite 'fg_textures_0' in texture 'Whitebox' has non-power-of-two dimensions.");
    SpritesheetFile outside;
    AddGrid(outside, "fg_textures_0", {0, 0, 16, 16});
    // The left edge lies inside the 64 pixel wide picture, but 56.5 + 16 = 72.5 lies beyond it.
    // The other sprite of this sheet is valid, so the checks below also show that no half-filled
    // entry stays behind.
    AddGrid(outside, "fg_fence_0", {56.5f, 8, 16, 16});
    EXPECT_EQ(MessageOf([&] { file.AddTexture(Picture(), outside, "fg"); }),
              "The sprite (56.5x8, 16x16) is not contained within the texture 'Whitebox'.");
    EXPECT_EQ(file.Count(), 0u);
    EXPECT_EQ(file.Find("fg_Whitebox"), nullptr);
    EXPECT_NE(MessageOf([&] { (void)file.Get("Whitebox", "bg"); }).find("'bg_Whitebox'"), std::string::npos);
}

TEST(GeneratorTextureFile, IntLog2)
{
    EXPECT_EQ(GenSprite::IntLog2(-1), -1);
    EXPECT_EQ(GenSprite::IntLog2(0), 0);
    EXPECT_EQ(GenSprite::IntLog2(1), 0);
    EXPECT_EQ(GenSprite::IntLog2(16), 4);
    // Rounds down: 31 lies between 16 and 32 and gives 4. Zero gives 0 and -1 gives -1, so neither
    // can be told from a proper result by an exception.
    EXPECT_EQ(GenSprite::IntLog2(31), 4);
}

TEST(GeneratorTextureFile, PipeAndPlatformNames)
{
    // The names end in an underscore because they are prefixes: the collection appends the frame
    // number, as in "fg_pipe_block_exit_l_a_0" below. The arguments after the layer are the
    // direction and the index of the sheet within it.
    EXPECT_EQ(GeneratorTextureFile::PipeBlockName("fg", 0, 0), "fg_pipe_block_exit_l_a_");
    EXPECT_EQ(GeneratorTextureFile::PipeBlockName("fg", 3, 4), "fg_pipe_block_d_");
    EXPECT_EQ(GeneratorTextureFile::PipeBlockName("bg", 2, 8), "bg_pipe_block_entry_r_b_");
    EXPECT_EQ(GeneratorTextureFile::PlatformName("fg", 15), "fg_platforms_floor_");
    EXPECT_EQ(GeneratorTextureFile::PlatformName("bg", 7), "bg_platforms_platform_slope_27_l_a_");
    SpritesheetFile sheet;
    AddGrid(sheet, "fg_pipe_block_exit_l_a_0", {0, 0, 16, 16});
    AddGrid(sheet, "fg_platforms_floor_0", {16, 0, 16, 16});
    GeneratorTextureFile file;
    file.AddTexture(Picture(), sheet, "fg");
    const auto entry = file.Get("Whitebox", "fg");
    EXPECT_EQ(entry->pipeBlockSprites[0][0].Count(), 1);
    EXPECT_EQ(entry->platformTypes[15].Count(), 1);
    EXPECT_EQ(entry->platformTypes[15][0].data[0], 16u);
}

TEST(GeneratorTextureFile, EntriesKeepTheirOrderAndRoundTrip)
{
    SpritesheetFile sheet;
    AddGrid(sheet, "fg_textures_0", {0, 0, 32, 32});
    AddGrid(sheet, "bg_textures_0", {0, 0, 64, 64});
    AddGrid(sheet, "bg_ladder_top_0", {0, 0, 32, 16}, 2, 1);
    GeneratorTextureFile file;
    file.AddTexture(Picture("b"), sheet, "fg");
    file.AddTexture(Picture("a"), sheet, "bg");
    file.AddTexture(Picture("b"), sheet, "bg");
    // Adding under a key that exists swaps the entry but not its position, so fg_b stays first.
    // The order matters because the bytes are compared after a round trip.
    file.AddTexture(Picture("b"), sheet, "fg"); // replaces, keeps its place
    EXPECT_EQ(file.Keys(), (std::vector<std::string>{"fg_b", "bg_a", "bg_b"}));
    const std::vector<uint8_t> bytes = file.ToBinary();
    const auto back = Read(bytes);
    EXPECT_EQ(back->Keys(), file.Keys());
    EXPECT_EQ(back->ToBinary(), bytes);
    EXPECT_EQ(back->EstimateSize(), file.EstimateSize());
}

// A damaged or hostile file fails with the asset's name before anything is allocated.
TEST(GeneratorTextureFile, DamagedFilesFailNamingTheAsset)
{
    GeneratorTextureFile file;
    file.Add("fg_a", [] {
        auto e = std::make_shared<LookGeneratorCacheEntry>();
        e->textureSprites.Add(Sprite(16, 16));
        for (auto& d : e->pipeBlockSprites)
            d.resize(9);
        return e;
    }());
    const std::vector<uint8_t> good = file.ToBinary();
    // The first sprite's width sits after the count, the key and the list count.
    const std::size_t width = 4 + 5 + 4;
    // Works on a copy, so the good bytes stay usable for the next case.
    const auto patched = [&](std::size_t at, int32_t value) {
        std::vector<uint8_t> b = good;
        std::memcpy(b.data() + at, &value, 4);
        return b;
    };
    // 1 << 30 is itself a power of two, so a check for that alone would let it pass; it has to be
    // stopped by its size. 24 is positive and small, and fails only for not being a power of two.
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> cases = {
        {"zero width", patched(width, 0)},
        {"negative width", patched(width, -16)},
        {"odd width", patched(width, 24)},
        {"huge sprite", patched(width, 1 << 30)},
        {"huge count", patched(0, 0x7FFFFFFF)},
        {"truncated", std::vector<uint8_t>(good.begin(), good.end() - 3)},
    };
    for (const auto& [name, bytes] : cases) {
        const std::string message = MessageOf([&] { Read(bytes); });
        EXPECT_NE(message.find("Textures/LevelTextures"), std::string::npos) << name << ": " << message;
    }
    // Fewer than nine pipe-block sheets.
    GeneratorTextureFile few;
    auto e = std::make_shared<LookGeneratorCacheEntry>();
    for (auto& d : e->pipeBlockSprites)
        d.resize(9);
    // One short direction is enough for the reader to refuse the file, although the others have
    // their nine sheets. The writer stores the count as it is.
    e->pipeBlockSprites[2].resize(8);
    few.Add("bg_a", e);
    EXPECT_NE(MessageOf([&] { Read(few.ToBinary()); }).find("at least 9"), std::string::npos);
    // A key twice.
    std::vector<uint8_t> twice = good;
    // Appends the same entry again without the leading file count, then raises that count to 2.
    // Without the raised count the reader would not expect a second entry.
    twice.insert(twice.end(), good.begin() + 4, good.end());
    twice[0] = 2;
    EXPECT_NE(MessageOf([&] { Read(twice); }).find("'fg_a' occurs twice"), std::string::npos);
}
