/*
 * Checks the codec's tile layer forms by exact bytes and exact messages. The current form is a row
 * of runs, a count byte of 1 to 255 followed by the value in groups of seven bits, low group
 * first; the old form is pairs of 32-bit count and value. Input that does not give the expected
 * number of tiles has to throw an EngineException, whose text a helper turns into a string to
 * compare. That expected number comes from the layer's rectangle, whose own limits are tested
 * last.
 */
#include "scene/TileLayerCodec.h"

#include "engine/errors/EngineException.h"

#include <gtest/gtest.h>

using Zividuz::Scene::TileLayerCodec;
using Bytes = std::vector<uint8_t>;
using Tiles = std::vector<uint32_t>;

namespace {

// Returns a fixed text when nothing is thrown, so a check that stops firing shows up as a message
// mismatch; other exception types pass through.
std::string Failure(auto&& action)
{
    try {
        action();
    } catch (const Zividuz::Engine::EngineException& e) {
        return e.what();
    }
    return "no failure";
}

TEST(TileLayerCodec, RunsAndVariableLengthValues)
{
    // 300 splits into the groups 0x2C and 2; the first gets the continuation bit, giving 0xAC
    // 0x02. A run of 256 is cut at 255, the most a count byte holds.
    EXPECT_EQ(TileLayerCodec::PreCompress(Tiles{5, 5, 5, 300}), (Bytes{0x03, 0x05, 0x01, 0xAC, 0x02}));
    EXPECT_EQ(TileLayerCodec::PreCompress(Tiles{0}), (Bytes{0x01, 0x00}));
    EXPECT_EQ(TileLayerCodec::PreCompress(Tiles(256, 7)), (Bytes{0xFF, 0x07, 0x01, 0x07}));
    EXPECT_EQ(TileLayerCodec::PreCompress(Tiles{0xFFFFFFFFu}), (Bytes{0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F}));
    EXPECT_TRUE(TileLayerCodec::PreCompress(Tiles{}).empty());
    EXPECT_TRUE(TileLayerCodec::PostDecompress(Bytes{}, 0).empty());

    Tiles mixed;
    for (uint32_t i = 0; i < 1000; ++i)
        mixed.push_back(i % 7 == 0 ? i * 2654435761u : 3u);
    EXPECT_EQ(TileLayerCodec::PostDecompress(TileLayerCodec::PreCompress(mixed), mixed.size()), mixed);
    EXPECT_EQ(TileLayerCodec::PostDecompressOld(std::vector<int32_t>{2, 7, 1, 9}, 3), (Tiles{7, 7, 9}));
}

TEST(TileLayerCodec, EditedBytesFailAsCorrupted)
{
    // A fifth value byte can add just bits 28 to 31, so 0x1F there is refused while 0x0F is
    // accepted above.
    struct Case {
        Bytes bytes;
        size_t expected;
        const char* message;
    } cases[] = {
        {{0x01, 0x80}, 1, "Corrupted save: a tile value ends early."},
        {{0x01}, 1, "Corrupted save: a tile value ends early."},
        {{0x01, 0x80, 0x80, 0x80, 0x80, 0x80, 0x01}, 1, "Corrupted save: a tile value is longer than five bytes."},
        {{0x01, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F}, 1, "Corrupted save: a tile value is longer than five bytes."},
        {{0xFF, 0x00}, 4, "Corrupted save: a tile layer holds more than its 4 tiles."},
        {{0x02, 0x00}, 4, "Corrupted save: a tile layer holds 2 tiles instead of 4."},
        // A damaged size asks for the whole layer before a byte is read.
        {{0x01, 0x00}, 16777216, "Corrupted save: a tile layer of 16777216 tiles cannot be held by its 2 bytes."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Failure([&] { TileLayerCodec::PostDecompress(c.bytes, c.expected); }), c.message);
    EXPECT_EQ(Failure([&] { TileLayerCodec::PostDecompressOld(std::vector<int32_t>{2, 7, 1}, 3); }),
              "Corrupted save: a tile layer of count and value pairs has an odd length.");
    EXPECT_EQ(Failure([&] { TileLayerCodec::PostDecompressOld(std::vector<int32_t>{-1, 7}, 3); }),
              "Corrupted save: a tile layer has a negative run length.");
    EXPECT_EQ(Failure([&] { TileLayerCodec::PostDecompressOld(std::vector<int32_t>{2000000000, 7}, 3); }),
              "Corrupted save: a tile layer holds more than its 3 tiles.");
}

TEST(TileLayerCodec, TheLayerSizeRule)
{
    EXPECT_EQ(TileLayerCodec::ExpectedTiles({0, 0, 64, 32}), 2048u);
    EXPECT_EQ(TileLayerCodec::ExpectedTiles({0, 0, 0, 32}), 0u);
    EXPECT_EQ(Failure([] { TileLayerCodec::ExpectedTiles({0, 0, -2, 4}); }),
              "Corrupted save: a tile layer has a negative size.");
    EXPECT_EQ(Failure([] { TileLayerCodec::ExpectedTiles({0, 0, 65536, 65536}); }),
              "Corrupted save: a tile layer of 65536 x 65536 tiles is too large.");
    // No more than the level reader would load, padded to even sizes.
    EXPECT_EQ(TileLayerCodec::ExpectedTiles({0, 0, 4097, 4097}), 4097u * 4097u);
    // 46341 x 46340 is 2147441940, which still fits a signed 32-bit integer, so this refusal rests
    // on the tile limit and not on overflow.
    EXPECT_EQ(Failure([] { TileLayerCodec::ExpectedTiles({0, 0, 46341, 46340}); }),
              "Corrupted save: a tile layer of 46341 x 46340 tiles is too large.");
    EXPECT_EQ(Failure([] { TileLayerCodec::ExpectedTiles({0, 0, 8192, 4098}); }),
              "Corrupted save: a tile layer of 8192 x 4098 tiles is too large.");
}

} // namespace
