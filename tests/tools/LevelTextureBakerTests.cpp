/*
 * Bakes the level textures and checks the result both as raw bytes and as content. The first test
 * compares a fresh bake with a second one and with the stored file; the other parses the bytes
 * with GeneratorTextureFile, as a reader of that file would, and counts the sprites in each sheet.
 */
#include "LevelTextureBaker.h"
#include "TestSupport.h"

#include "ContentReader.h"
#include "scene/look/GeneratorTextureFile.h"
#include "scene/TileType.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace Zividuz::Scene;

namespace {

// Gives an empty vector if the file cannot be opened, which the caller asserts against before
// comparing.
std::vector<uint8_t> ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

// scripts/make-level-textures writes what the baker makes now, and a re-run changes nothing.
TEST(LevelTextureBaker, TheContentFileIsTheBakedOneByteForByte)
{
    const auto baked = LevelTextureBaker::Bake();
    EXPECT_EQ(LevelTextureBaker::Bake().bytes, baked.bytes);
    const auto stored = ReadAll(TestSupport::SourceDir() / "Content" / "Textures" / "LevelTextures.lvltex");
    ASSERT_FALSE(stored.empty());
    EXPECT_TRUE(stored == baked.bytes) << "run scripts/make-level-textures";
}

TEST(LevelTextureBaker, BothWhiteboxLooksHoldTheirSheets)
{
    const auto baked = LevelTextureBaker::Bake();
    Framework::ContentReader input(baked.bytes, "Textures/LevelTextures");
    const auto file = GeneratorTextureFile::FromBinary(input);
    // A key is the fill followed by the look, whereas Get takes the look first and the fill
    // second.
    EXPECT_EQ(file->Keys(), (std::vector<std::string>{"fg_Whitebox", "bg_Whitebox"}));
    for (const char* fill : {"fg", "bg"}) {
        SCOPED_TRACE(fill);
        const auto entry = file->Get("Whitebox", fill);
        EXPECT_GE(entry->textureSprites.Count(), 2);
        // platformTypes is indexed by the numeric value of TileType, hence the casts.
        EXPECT_GE(entry->platformTypes[static_cast<std::size_t>(TileType::FLOOR)].Count(), 2);
        EXPECT_EQ(entry->ladderTopsSprites.Count(), 1);
        EXPECT_EQ(entry->fenceSprites.Count(), 1);
        const GenSpriteSheet& plates = entry->platformTypes[static_cast<std::size_t>(TileType::PLATE)];
        // The exact counts add up to five plates across the four sizes.
        EXPECT_EQ(plates.sprites1x1.size(), 2u);
        EXPECT_EQ(plates.sprites2x1.size(), 1u);
        EXPECT_EQ(plates.sprites1x2.size(), 1u);
        EXPECT_EQ(plates.sprites2x2.size(), 1u);
        for (const GenSpriteSheet& sheet : entry->pipeBlockSprites[0])
            EXPECT_EQ(sheet.Count(), 1);
        // The picture itself: a textured wall is opaque, a floor strip leaves the fill open.
        EXPECT_EQ(entry->textureSprites[0].data[0] >> 24, 255u);
        const GenSprite& floor = entry->platformTypes[static_cast<std::size_t>(TileType::FLOOR)][0];
        EXPECT_EQ(floor.data[0] >> 24, 255u);
        // Alpha is the top byte of a pixel. At 16 pixels to a row, index 240 is the start of row
        // 15, so the strip is opaque at the top and clear there.
        EXPECT_EQ(floor.data[15 * 16] >> 24, 0u);
    }
}
