/*
 * Runs the generation of level pictures from tile layers and checks the blocks of up to 256 × 256
 * pixels that come out, along with the distance and shading values behind them. The fixture builds
 * a layer on a thread pool, prepares a chamber with a collision mask and lets a look generator
 * fill the blocks, which a listener copies for the test. Other tests call single stages directly,
 * such as the distance field or the pixel stage. The last one loads a whole level and compares the
 * result for different numbers of workers.
 */
#include "LevelTestSupport.h"

#include "ContentReader.h"
#include "alloc/AllocationCounter.h"
#include "host/headless/FrameCapture.h"
#include "scene/look/GeneratorTextureFile.h"
#include "scene/Layer.h"
#include "scene/look/LookGenerator.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

using namespace Zividuz::Scene;
using namespace LevelTesting;
using Framework::Point;
using Framework::Rectangle;
using ::testing::ElementsAre;

namespace {

// The game's baked looks.
std::unique_ptr<GeneratorTextureFile> ContentLooks()
{
    // A stream that cannot be opened does not throw by default; it leaves the byte vector empty,
    // so a missing file first shows when the looks are parsed.
    std::ifstream in(TestSupport::SourceDir() / "Content/Textures/LevelTextures.lvltex", std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Framework::ContentReader input(bytes, "Textures/LevelTextures");
    return GeneratorTextureFile::FromBinary(input);
}

// The pixels are packed row by row with bounds.Width as the row length, so a block at the
// chamber's edge has shorter rows or fewer of them than a full one.
struct Block {
    int32_t x, y;
    Rectangle bounds;
    std::vector<uint32_t> pixels;
};

// A layer of solid tiles with the content's looks, generated into recorded blocks.
struct GenerationFixture : ::testing::Test {
    // The layer is built on the pool, the tile set and the tile data. They are declared before it
    // and so are destroyed after it.
    std::unique_ptr<Zividuz::Engine::EngineThreadPool> pool;
    std::unique_ptr<TileSet> tileSet = ContentTileSet();
    std::vector<std::vector<uint32_t>> data;
    std::unique_ptr<Layer> layer;
    std::unique_ptr<GeneratorTextureFile> looks = ContentLooks();
    std::vector<uint8_t> mask;
    std::vector<Block> blocks;

    // Fills the whole layer with one tile index. The default of 1 is a solid tile, while 0 leaves
    // the layer open.
    void Make(int32_t w, int32_t h, int workers = 2, uint32_t tile = 1)
    {
        pool = std::make_unique<Zividuz::Engine::EngineThreadPool>(workers);
        pool->Start();
        data = {std::vector<uint32_t>(static_cast<std::size_t>(w * h), tile)};
        layer = std::make_unique<Layer>(nullptr, *pool, *tileSet, Rectangle(0, 0, w, h), data, true, nullptr);
        // Only the first Width × Height values belong to the block: for 256 × 44 that is 11264.
        // They are copied because the test looks at them after the run.
        layer->SetGeneratedBlockListener([this](int32_t x, int32_t y, const Layer::GeneratorThreadResult& r) {
            blocks.push_back({x, y, r.textureBounds,
                              {r.textureData.begin(), r.textureData.begin() + r.textureBounds.Width * r.textureBounds.Height}});
        });
    }
    void Generate(Point offset, Point size)
    {
        // The mask is handed over as a bare pointer, so it must have its full size before
        // PrepareChamber and must not be resized until the generation is over.
        mask.assign(static_cast<std::size_t>(size.X * size.Y), 0);
        layer->PrepareChamber(1, offset, mask.data(), size.X, size.Y);
        const LookGenerator generator(looks.get(), *layer, GeneratorConfig{}, {});
        layer->Generate(true, generator, offset, size);
    }
};

} // namespace

TEST_F(GenerationFixture, AChamberIsCutIntoItsBlocksInHandOutOrder)
{
    Make(40, 20);
    // Has to exist before the generation starts, since the line checked at the end is printed
    // during it.
    LineRecorder console;
    Generate({0, 0}, {512, 300});
    ASSERT_EQ(blocks.size(), 4u); // (2, 0) and (2, 1) hold no pixel of the chamber
    std::vector<std::pair<int32_t, int32_t>> order;
    for (const Block& b : blocks)
        order.emplace_back(b.x, b.y);
    EXPECT_THAT(order, ElementsAre(std::pair(0, 0), std::pair(1, 0), std::pair(0, 1), std::pair(1, 1)));
    // The chamber is 300 pixels high: the first row of blocks takes 256 and leaves 300 - 256 = 44
    // for the second.
    EXPECT_EQ(blocks[2].bounds, Rectangle(0, 0, 256, 44));
    EXPECT_EQ(blocks[1].bounds, Rectangle(0, 0, 256, 256));
    // Every pixel of every block is written: solid walls leave none transparent, also at the
    // block borders.
    for (const Block& b : blocks)
        for (std::size_t i = 0; i < b.pixels.size(); ++i)
            ASSERT_NE(b.pixels[i] >> 24, 0u) << b.x << "," << b.y << " pixel " << i;
    ASSERT_FALSE(console.lines.empty());
    EXPECT_THAT(console.lines.back(), ::testing::MatchesRegex("Layer generated in: [0-9.e-]+ s, 2 threads\\."));
}

TEST_F(GenerationFixture, TheBackgroundIsEdgeLitAndTheLookSetsTheColourCorrection)
{
    Make(16, 16);
    std::vector<std::vector<uint32_t>> backData{std::vector<uint32_t>(16 * 16, 1)};
    // The foreground is empty: nothing occludes the background, every pixel is fully lit.
    for (int32_t i = 0; i < 256; ++i)
        layer->GetTileData(i).occlusion = 0;
    // The last argument names the foreground whose occlusion shades this background. The fixture's
    // own layer therefore takes part only as the source of shading, and the listener is set on the
    // new layer.
    Layer back(nullptr, *pool, *tileSet, Rectangle(0, 0, 16, 16), backData, false, layer.get());
    back.SetGeneratedBlockListener([this](int32_t x, int32_t y, const Layer::GeneratorThreadResult& r) {
        blocks.push_back({x, y, r.textureBounds, {r.textureData.begin(), r.textureData.begin() + 256 * 256}});
    });
    mask.assign(256 * 256, 0);
    back.PrepareChamber(1, {0, 0}, mask.data(), 256, 256);
    const LookGenerator generator(looks.get(), back, GeneratorConfig{}, {});
    back.Generate(false, generator, {0, 0}, {256, 256});
    ASSERT_EQ(blocks.size(), 1u);
    // Here the alpha channel carries the light: a fully lit pixel has 128, not 255. The first and
    // the last pixel are checked, as they lie in opposite corners.
    EXPECT_EQ(blocks[0].pixels[0] >> 24, 128u);
    EXPECT_EQ(blocks[0].pixels[255 * 256 + 255] >> 24, 128u);

    GeneratorConfig look;
    look.hue = 90;
    look.saturation = -0.25f;
    look.value = 0.5f;
    // Only the hue is rescaled, from 90 to about 0.25; saturation and value pass through
    // unchanged. The product is spelled out because the comparison is exact, and the next line
    // allows for rounding.
    EXPECT_EQ(Layer::ColorCorrection(look), (std::array<float, 3>{90 * 0.0027777778f, -0.25f, 0.5f}));
    EXPECT_NEAR(Layer::ColorCorrection(look)[0], 0.25f, 1e-6f);
}

TEST_F(GenerationFixture, AChamberOfNoSizeMakesNoBlocks)
{
    Make(4, 4);
    // With a width of 0 the mask has no elements, and the data pointer of an empty vector must not
    // be read.
    Generate({0, 0}, {0, 64});
    EXPECT_TRUE(blocks.empty());
}

TEST_F(GenerationFixture, TheDistanceFieldCountsToTheWallsAndWeighsOcclusion)
{
    // Two equal rows of open, open, occluding 128 (weight 1): the first pass of a row gives
    // −1, −2, 0.125, the pass back lifts the middle tile to −1.
    Make(4, 2, 1, 0);
    for (int32_t i = 0; i < 8; ++i)
        layer->GetTileData(i).occlusion = 0;
    // Indices run row by row with four tiles to a row, so 6 and 7 lie below 2 and 3 and the right
    // half of the layer is occluding.
    layer->GetTileData(2).occlusion = 128;
    layer->GetTileData(3).occlusion = 128;
    layer->GetTileData(6).occlusion = 128;
    layer->GetTileData(7).occlusion = 128;
    layer->ComputeDistances();
    // The count starts at the left edge of the row, so this tile keeps -1 although the nearest
    // occluding tile is two steps away.
    EXPECT_FLOAT_EQ(layer->GetTileData(0).solidDistance, -1);
    EXPECT_FLOAT_EQ(layer->GetTileData(1).solidDistance, -1);
    EXPECT_FLOAT_EQ(layer->GetTileData(2).solidDistance, 0.125f);
    EXPECT_FLOAT_EQ(layer->GetTileData(3).solidDistance, 0.125f);

    LayerTileData tile;
    // The three checks add to the same tile and show which property wins: the mask overrides the
    // weight of the type, and the overlay overrides both.
    tile.typeInt = static_cast<int32_t>(TileType::PIPES_LR);
    EXPECT_FLOAT_EQ(Layer::GetDistanceWeight(tile), 1.8f);
    tile.mask = Zividuz::Physics::CollisionMask::PIPE_BLOCK;
    EXPECT_FLOAT_EQ(Layer::GetDistanceWeight(tile), 1.0f);
    tile.overlayTypeInt = static_cast<int32_t>(TileType::OVERLAY_SOLID);
    EXPECT_FLOAT_EQ(Layer::GetDistanceWeight(tile), 1.5f);
}

TEST_F(GenerationFixture, TheBackgroundTakesItsShadingFromTheForeground)
{
    Make(4, 2, 1, 0);
    std::vector<std::vector<uint32_t>> backData{std::vector<uint32_t>(8, 0)};
    layer->GetTileData(0).occlusion = 16;
    layer->GetTileData(1).occlusion = 255;
    Layer back(nullptr, *pool, *tileSet, Rectangle(0, 0, 4, 2), backData, false, layer.get());
    back.OccludeByLayer(*layer);
    // Shading does not grow in step with occlusion: 255 is nearly sixteen times 16, yet it gives 1
    // where 16 gives 0.5. A foreground tile without occlusion leaves 0.
    EXPECT_FLOAT_EQ(back.GetTileData(0).solidDistance, 0.5f);
    EXPECT_FLOAT_EQ(back.GetTileData(1).solidDistance, 1.0f);
    EXPECT_FLOAT_EQ(back.GetTileData(2).solidDistance, 0.0f);
}

TEST_F(GenerationFixture, ThePixelStageAllocatesNothing)
{
    Make(32, 32);
    mask.assign(512 * 512, 0);
    // GeneratePart is called directly here, so the preparation is done by hand first: the chamber,
    // the distances and the collision mask.
    layer->PrepareChamber(1, {0, 0}, mask.data(), 512, 512);
    layer->ComputeDistances();
    layer->GenerateCollisionMask();
    const LookGenerator generator(looks.get(), *layer, GeneratorConfig{}, {});
    std::vector<uint32_t> pixels(256 * 256);
    Layer::GeneratorThreadData slot;
    // The working buffers get their full size up front, because growing them inside the pixel
    // stage would count as an allocation.
    slot.state.resize(Layer::tilesPerTexture);
    slot.randoms.assign(Layer::maxRandomGeneratorsPerChamber, Zividuz::Engine::EngineRandom(1));
    slot.generator = &generator;
    slot.subRect = Rectangle(0, 0, 256, 256);
    slot.textureData = pixels.data();
    slot.collisionMask = mask.data();
    slot.collisionWidth = slot.collisionHeight = 512;
    // Selects the lower right of the four blocks that a 512 × 512 chamber has.
    slot.textureX = 1;
    slot.textureY = 1;
    // Created after the last buffer is set up, directly before the call, so that the setup is not
    // counted.
    const TestSupport::AllocationCounter counter;
    Layer::GeneratePart(slot);
    EXPECT_EQ(counter.Allocations(), 0);
    // Shows that the stage really wrote pixels; a run that did nothing would also allocate
    // nothing.
    EXPECT_NE(pixels[0] >> 24, 0u);
}

// Each block's choices depend on its position only, and neighbours are read from the types
// taken before the run, so any number of workers makes the same picture.
TEST(LookGeneration, TheDemoChamberLooksTheSameWithOneAndSixteenWorkers)
{
    const auto looks = ContentLooks();
    const auto generate = [&](int workers) {
        TestWorld world(ContentFiles(), workers);
        Level level;
        level.Initialize(world, false);
        EXPECT_TRUE(level.Load("demo", nullptr));
        Chamber* first = level.chambers.at(0).get();
        level.PrepareChamber(first);
        std::map<std::pair<int32_t, int32_t>, std::vector<uint32_t>> pixels;
        std::vector<uint8_t> masks;
        for (Layer* layer : {level.Foreground(), level.Background()}) {
            layer->SetGeneratedBlockListener([&](int32_t x, int32_t y, const Layer::GeneratorThreadResult& r) {
                // Both layers share one map. Background blocks are shifted by 1000 in x, so that
                // block (0, 0) of one layer does not overwrite that of the other.
                auto& block = pixels[{x + (layer->IsForeground() ? 0 : 1000), y}];
                block.assign(r.textureData.begin(), r.textureData.begin() + r.textureBounds.Width * r.textureBounds.Height);
            });
            const LookGenerator generator(looks.get(), *layer, GeneratorConfig{}, {});
            layer->Generate(layer->IsForeground(), generator, first->tileAdjustedOffset, first->tileAdjustedSize);
            // Taken once after each layer, so the comparison also covers what the background run
            // leaves in the foreground's mask.
            masks.insert(masks.end(), first->foregroundCollision->mask.begin(), first->foregroundCollision->mask.end());
        }
        // The first chamber as the generator made it, to look at: foreground over background.
        const Point size = first->tileAdjustedSize;
        Zividuz::Engine::Image picture{size.X, size.Y, std::vector<Framework::Color>(static_cast<std::size_t>(size.X * size.Y))};
        // The background comes first, so that the foreground is painted over it.
        for (int32_t side : {1000, 0})
            for (const auto& [at, block] : pixels) {
                if ((at.first >= 1000) != (side == 1000))
                    continue;
                const int32_t bx = (at.first - side) * 256, by = at.second * 256;
                // Must match the width the block was packed with. In a chamber 600 pixels wide the
                // third block starts at 512 and is 88 wide, so its value 100 belongs to column 12
                // of row 1.
                const int32_t w = std::min(256, size.X - bx);
                for (std::size_t i = 0; i < block.size(); ++i) {
                    const int32_t x = bx + static_cast<int32_t>(i) % w, y = by + static_cast<int32_t>(i) / w;
                    const Framework::Color c = Framework::Color::FromPacked(block[i]);
                    // Fully transparent pixels are left out, so what was painted before shows
                    // through. The others are stored opaque, without their own alpha.
                    if (c.A != 0)
                        picture.pixels[static_cast<std::size_t>(y * size.X + x)] = Framework::Color(c, 255);
                }
            }
        // Kept beside the test executable, in the build tree.
        const auto output = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "output";
        std::filesystem::create_directories(output);
        // Only one of the two runs writes the picture.
        if (workers == 16)
            Zividuz::Engine::WritePng(output / "lookgen_demo_chamber.png", picture);
        // Releases the level while the world it was initialized with still exists. The returned
        // pixels and masks are copies and do not depend on either.
        level.Dispose();
        return std::pair(pixels, masks);
    };
    const auto one = generate(1);
    const auto sixteen = generate(16);
    // Two runs without any block would compare equal, so an empty result has to fail first.
    ASSERT_FALSE(one.first.empty());
    EXPECT_EQ(one.first.size(), sixteen.first.size());
    // Compared inside EXPECT_TRUE, so that a failure does not print the contents of the pixel
    // maps.
    EXPECT_TRUE(one.first == sixteen.first);
    EXPECT_TRUE(one.second == sixteen.second);
}
