/*
 * These tests drive a look generator over small hand-built layers and check which sprite a tile
 * picks and which pixel values come out. A test makes a layer, puts marked sprites into the shared
 * look entry, sets tile types and then builds the generator. TileGenerator works in tile
 * coordinates and fills a GeneratorState, which PixelGenerator then reads to write one row of
 * colours and mask bytes. Sprites are flat colours whose low bits tell them apart, so a single
 * pixel shows which one was chosen. The last tests cover texture lookup, seeding and sprite
 * loading without drawing pixels.
 */
#include "LevelTestSupport.h"

#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "scene/look/GeneratorTextureFile.h"
#include "scene/Layer.h"
#include "scene/LevelException.h"
#include "scene/look/LookGenerator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace Zividuz::Scene;
using namespace LevelTesting;
using Framework::Point;
using Framework::Vector2;
using Zividuz::Engine::EngineRandom;
using GS = LookGenerator::GeneratorState;
using Method = GeneratorTileSelectMethod;

namespace {

// Only the alpha byte is set, so a small number can be or-ed into the colour bits as a sprite's
// mark.
constexpr uint32_t opaque = 0xFF000000u;

// Every pixel has the same colour, so data[0] is enough to identify the sprite. ComputeSizeBits
// comes after width and height because it takes no arguments and has to work from those fields.
// The material is a raw byte, which tests later compare with MaterialType values.
GenSprite Solid(int32_t w, int32_t h, uint32_t colour, uint8_t material = 0)
{
    GenSprite s;
    s.width = w;
    s.height = h;
    s.ComputeSizeBits();
    s.data.assign(static_cast<std::size_t>(w * h), colour);
    s.material = material;
    return s;
}

// Each group of pipe block sheets is sized to nine here because the pipe test indexes 0 to 8
// directly, and indexing an empty vector would be out of range.
std::shared_ptr<LookGeneratorCacheEntry> EmptyEntry()
{
    auto e = std::make_shared<LookGeneratorCacheEntry>();
    for (auto& d : e->pipeBlockSprites)
        d.resize(9);
    return e;
}

// Returns a reference into the entry, not a copy, since tests compare its address with the sheet
// pointer stored in the state.
GenSpriteSheet& Sheet(LookGeneratorCacheEntry& e, TileType type) { return e.platformTypes[static_cast<std::size_t>(type)]; }

// A layer of empty tiles whose types and depths a test sets, and a file of looks it fills.
struct LookFixture : ::testing::Test {
    // Members are destroyed in reverse order, so the layer goes before the data, tile set and pool
    // that were handed to it. Keep those declared above it.
    Zividuz::Engine::EngineThreadPool pool{2};
    std::unique_ptr<TileSet> tileSet = ContentTileSet();
    std::vector<std::vector<uint32_t>> data;
    std::unique_ptr<Layer> layer;
    GeneratorTextureFile file;
    std::shared_ptr<LookGeneratorCacheEntry> fg = EmptyEntry(), other = EmptyEntry();
    // All 64 generators start from the same seed, which keeps random choices repeatable from run
    // to run.
    std::vector<EngineRandom> randoms = std::vector<EngineRandom>(64, EngineRandom(1));

    LookFixture() { pool.Start(); }

    void MakeLayer(int32_t w, int32_t h, bool foreground = true)
    {
        // One inner vector of w × h zeros describes the layer, so every tile starts out empty.
        data = {std::vector<uint32_t>(static_cast<std::size_t>(w * h), 0)};
        layer = std::make_unique<Layer>(nullptr, pool, *tileSet, Framework::Rectangle(0, 0, w, h), data, foreground, nullptr);
    }
    // Tiles are stored row by row: in a layer 4 wide, tile (1, 2) is index 1 + 2 × 4 = 9. Nothing
    // here checks the range.
    LayerTileData& Tile(int32_t x, int32_t y) { return layer->GetTileData(x + y * layer->TotalArea().Width); }
    void SetType(int32_t x, int32_t y, TileType t) { Tile(x, y).typeInt = static_cast<int32_t>(t); }
    // MakeLayer must have run first, because the layer pointer is dereferenced here. The same
    // entry serves as foreground and background Whitebox, so a default config finds its texture
    // for either kind of layer. The area pointers are not owned, so the configs must outlive the
    // generator.
    std::unique_ptr<LookGenerator> Generator(GeneratorConfig config = {}, std::vector<LevelGeneratorConfig*> areas = {})
    {
        file.Add("fg_Whitebox", fg);
        file.Add("fg_Other", other);
        file.Add("bg_Whitebox", fg);
        return std::make_unique<LookGenerator>(&file, *layer, std::move(config), std::move(areas));
    }
    // One 16-pixel row of a tile, with the mask bytes given.
    std::vector<uint32_t> Row(const LookGenerator& g, const GS& state, int32_t col, int32_t y, std::vector<uint8_t>& mask,
                              bool edgeLight = false)
    {
        std::vector<uint32_t> pixels(16);
        // PixelGenerator takes pixels where TileGenerator takes tiles: column 1 starts at x = 16,
        // and tile row 1 covers y 16 to 31. The state must come from a TileGenerator call for the
        // same tile.
        g.PixelGenerator(pixels.data(), mask.data(), col * 16, y, 15, 0, 0, Point(0, 0), &state, edgeLight);
        return pixels;
    }
};

} // namespace

TEST_F(LookFixture, AnEmptyTileAboveAFloorTakesTheFloorDecals)
{
    MakeLayer(4, 4);
    Sheet(*fg, TileType::FLOOR_DECALS).Add(Solid(16, 16, opaque | 1));
    Sheet(*fg, TileType::WALL_LEFT_DECALS).Add(Solid(16, 16, opaque | 2));
    SetType(1, 2, TileType::FLOOR);
    SetType(2, 1, TileType::WALL_LEFT);
    const auto g = Generator();
    GS state;
    // Tile (1, 1) has the floor below it and the wall to its right, so both kinds of decal apply
    // and the floor has to win.
    g->TileGenerator(1, 1, state, randoms, false);
    EXPECT_EQ(state.spriteSheet, &Sheet(*fg, TileType::FLOOR_DECALS));
    EXPECT_EQ(state.tileSelectMethod, Method::SIMPLEX_NOISE);
    // Only the wall: its decals.
    SetType(1, 2, TileType::UNKNOWN);
    // Cleared so that the floor sheet found before can't carry over into the second check.
    state.Clear();
    g->TileGenerator(1, 1, state, randoms, false);
    EXPECT_EQ(state.spriteSheet, &Sheet(*fg, TileType::WALL_LEFT_DECALS));
}

TEST_F(LookFixture, PlatesAreStaggeredEveryTwoRows)
{
    MakeLayer(2, 6);
    Sheet(*fg, TileType::PLATE).Add(Solid(16, 16, opaque));
    const auto g = Generator();
    for (int32_t row = 0; row < 6; ++row) {
        GS state;
        SetType(0, row, TileType::PLATE);
        g->TileGenerator(0, row, state, randoms, false);
        EXPECT_EQ(state.tileSelectMethod, Method::PRESELECT);
        // Rows go in pairs: 0 and 1 have no offset, 2 and 3 shift by one 16-pixel tile, 4 and 5
        // have none again.
        EXPECT_EQ(state.offsetX, row == 2 || row == 3 ? 16 : 0) << row;
    }
}

// The colour marks 1, 2 and 3 stand for the 16×16, 32×16 and 32×32 sprites. A larger sprite may be
// used only if plates fill its whole footprint, counted from where the staggered pairs begin.
TEST_F(LookFixture, PlatesTakeTheLargestFootprintTheirBlockAllows)
{
    MakeLayer(4, 4);
    GenSpriteSheet& plates = Sheet(*fg, TileType::PLATE);
    plates.Add(Solid(16, 16, opaque | 1));
    plates.Add(Solid(32, 16, opaque | 2));
    plates.Add(Solid(32, 32, opaque | 3));
    for (int32_t x = 0; x < 2; ++x)
        for (int32_t y = 0; y < 2; ++y)
            SetType(x, y, TileType::PLATE);
    // Rows 2 and 3 are staggered: their pairs start in odd columns.
    SetType(1, 2, TileType::PLATE);
    SetType(2, 2, TileType::PLATE);
    const auto g = Generator();
    GS state;
    // Tile (1, 1) is the bottom right corner of the full 2×2 block, so the large sprite must be
    // found from any corner, not just the first.
    g->TileGenerator(1, 1, state, randoms, false);
    EXPECT_EQ(state.preSelectedSprite->data[0], opaque | 3);
    g->TileGenerator(2, 2, state, randoms, false);
    EXPECT_EQ(state.preSelectedSprite->data[0], opaque | 2);
    // Column 3 starts a new pair in this staggered row, but its partner would be column 4, outside
    // the layer, so only the single-tile sprite fits.
    SetType(3, 2, TileType::PLATE);
    g->TileGenerator(3, 2, state, randoms, false);
    EXPECT_EQ(state.preSelectedSprite->data[0], opaque | 1);
}

TEST_F(LookFixture, AreasChooseTheContextTheLaterOneWinning)
{
    MakeLayer(8, 4);
    Sheet(*fg, TileType::SOLID).Add(Solid(16, 16, opaque | 1));
    Sheet(*other, TileType::SOLID).Add(Solid(16, 16, opaque | 2));
    for (int32_t x = 0; x < 8; ++x)
        SetType(x, 1, TileType::SOLID);
    // Without areas every tile has the main context only.
    {
        const auto g = Generator();
        GS state;
        g->TileGenerator(3, 1, state, randoms, false);
        EXPECT_EQ(state.subContext, g->Contexts()[0].get());
        EXPECT_EQ(state.subSpriteSheet, nullptr);
        EXPECT_EQ(state.preSelectedSubSprite, nullptr);
    }
    GeneratorConfig look;
    look.texture = "Other";
    LevelGeneratorConfig a, b, none;
    // Area a covers pixels 0 to 64 and b covers 48 to 112. Tile 3 spans pixels 48 to 63, so it
    // lies in both.
    a.Initialize(Framework::Rectangle(0, 0, 64, 64), std::nullopt, look, 0);
    b.Initialize(Framework::Rectangle(48, 0, 64, 64), std::nullopt, look, 0);
    none.Initialize(Framework::Rectangle(0, 0, 128, 64), look, std::nullopt, 0); // background only
    const auto g = Generator({}, {&a, &b, &none});
    // The main context comes first and the areas follow in the order given. The area with only a
    // background look adds none, because this layer is a foreground.
    ASSERT_EQ(g->Contexts().size(), 3u);
    GS state;
    g->TileGenerator(3, 1, state, randoms, false);
    EXPECT_EQ(state.subContext, g->Contexts()[2].get());
    EXPECT_EQ(state.subSpriteSheet, &Sheet(*other, TileType::SOLID));
    g->TileGenerator(1, 1, state, randoms, false);
    EXPECT_EQ(state.subContext, g->Contexts()[1].get());
    // Tile 7 begins at pixel 112, exactly where b's rectangle ends, and is still expected to get
    // b's context.
    g->TileGenerator(7, 1, state, randoms, false);
    EXPECT_EQ(state.subContext, g->Contexts()[2].get());
}

TEST_F(LookFixture, APixelDeepInAnAreaUsesItsLookAndTheBorderFadesByNoise)
{
    MakeLayer(16, 4);
    Sheet(*fg, TileType::SOLID).Add(Solid(16, 16, opaque | 1));
    Sheet(*other, TileType::SOLID).Add(Solid(16, 16, opaque | 2));
    for (int32_t x = 0; x < 16; ++x)
        SetType(x, 1, TileType::SOLID);
    GeneratorConfig look;
    look.texture = "Other";
    GeneratorConfig main;
    main.noiseBias = {3, 0, 0}; // main noise well beyond 0..1 somewhere
    LevelGeneratorConfig area;
    // The area reaches from y = -64 to 192, far beyond the 32-pixel fade from the sampled row at
    // 24, so only the left and right borders affect the result.
    area.Initialize(Framework::Rectangle(64, -64, 128, 256), std::nullopt, look, 32);
    const auto g = Generator(main, {&area});
    const LookGenerator::Context& sub = *g->Contexts()[1];
    int32_t deep = 0, nearMain = 0, nearArea = 0;
    for (int32_t col = 2; col < 14; ++col) {
        GS state;
        g->TileGenerator(col, 1, state, randoms, false);
        std::vector<uint8_t> mask(16, 1);
        const auto row = Row(*g, state, col, 24, mask);
        for (int32_t i = 0; i < 16; ++i) {
            const float x = static_cast<float>(col * 16 + i), y = 24;
            if (x < sub.aabb.minX || x > sub.aabb.maxX)
                continue;
            const float fade = sub.GetFade(Vector2(x, y));
            const bool areaLook = row[static_cast<std::size_t>(i)] == (opaque | 2);
            // Full fade must give the area's look whatever the noise says. With the bias the noise
            // can exceed 1, and a bare fade minus noise test would then let the main look through.
            if (fade >= 1) {
                ++deep;
                EXPECT_TRUE(areaLook) << x;
            } else {
                // Nearer the border the area wins only where its fade is above the main context's
                // noise: a fade of 0.4 beats noise of 0.3 but loses to 0.5.
                const bool expected = fade - g->ComputeSimplex(*g->Contexts()[0], x, y) > 0;
                EXPECT_EQ(areaLook, expected) << x;
                (areaLook ? nearArea : nearMain) += 1;
            }
        }
    }
    // These counts make sure that both branches were really reached, as the loop would otherwise
    // pass without comparing anything.
    EXPECT_GT(deep, 0);
    EXPECT_GT(nearArea + nearMain, 0);
    EXPECT_EQ(sub.GetFade(Vector2(sub.aabb.minX + 32, 24)), 1.0f);
}

TEST_F(LookFixture, NoiseBeyondTheRangePicksTheEndSprites)
{
    GenSpriteSheet sheet;
    for (uint32_t i = 0; i < 4; ++i)
        sheet.Add(Solid(16, 16, opaque | i));
    // The expected picks fit noise × count, cut to a whole number and held within the sheet: 0.5 ×
    // 4 gives 2, 1.0 × 4 gives 4 and falls back to 3, and -0.4 ends at 0.
    EXPECT_EQ(LookGenerator::PickByNoise(&sheet, 1.7f)->data[0], opaque | 3);
    EXPECT_EQ(LookGenerator::PickByNoise(&sheet, 1.0f)->data[0], opaque | 3);
    EXPECT_EQ(LookGenerator::PickByNoise(&sheet, -0.4f)->data[0], opaque | 0);
    EXPECT_EQ(LookGenerator::PickByNoise(&sheet, 0.5f)->data[0], opaque | 2);
    EXPECT_EQ(LookGenerator::PickByNoise(nullptr, 0.5f), nullptr);
}

TEST_F(LookFixture, SolidPixelsLeftOpenTakeTheFillTextureWithTheVariation)
{
    MakeLayer(4, 4);
    GenSprite floor = Solid(16, 16, 0);
    for (int32_t x = 0; x < 16; ++x)
        floor.data[static_cast<std::size_t>(x)] = opaque | 7; // only the top row
    Sheet(*fg, TileType::FLOOR).Add(floor);
    GenSprite fill = Solid(32, 32, 0);
    // Each fill pixel carries its own index above the low byte, so a result shows exactly where it
    // was read. The floor's mark 7 sits in the low byte and can't be confused with it.
    for (uint32_t i = 0; i < fill.data.size(); ++i)
        fill.data[i] = opaque | (i << 8);
    fg->textureSprites.Add(fill);
    SetType(1, 1, TileType::FLOOR);
    const auto g = Generator();
    GS state;
    g->TileGenerator(1, 1, state, randoms, false);
    std::vector<uint8_t> mask(16, 1);
    mask[3] = 0; // open: stays transparent
    const auto top = Row(*g, state, 1, 16, mask);
    EXPECT_EQ(top[0], opaque | 7);
    // PixelGenerator receives the mask as writable memory, so it is set up afresh before the
    // second row.
    mask.assign(16, 1);
    mask[3] = 0;
    const auto second = Row(*g, state, 1, 17, mask);
    // The variation is chosen at random, so the test reads it back and requires only a multiple of
    // 16, which keeps the fill aligned to tiles.
    const int32_t t = state.textureVariation;
    EXPECT_EQ(t % 16, 0);
    // The & 31 wraps because the texture is 32 wide and high. With a variation of 16, pixel (16,
    // 17) reads column 32 & 31 = 0 and row 33 & 31 = 1, which is index 32.
    const auto expected = [&](int32_t x, int32_t y) { return fill.data[static_cast<std::size_t>(((y + t) & 31) * 32 + ((x + t) & 31))]; };
    EXPECT_EQ(second[0], expected(16, 17));
    EXPECT_EQ(second[5], expected(21, 17));
    EXPECT_EQ(second[3], 0u);
    EXPECT_EQ(mask[3], 0);
}

TEST_F(LookFixture, SlopesGetSupportsAndPlatformsRailingsTheRailingWinning)
{
    MakeLayer(4, 4);
    fg->stairsSub45lSprites.Add(Solid(16, 16, opaque | 1, 2));
    fg->fenceSprites.Add(Solid(16, 16, opaque | 2, 6));
    const auto g = Generator();
    SetType(1, 0, TileType::PLATFORM_SLOPE_45_L);
    GS state;
    g->TileGenerator(1, 1, state, randoms, false);
    EXPECT_EQ(state.spriteSheet, &fg->stairsSub45lSprites);
    EXPECT_EQ(state.tileSelectMethod, Method::PRESELECT);
    EXPECT_EQ(Tile(1, 1).typeInt, static_cast<int32_t>(TileType::GENERATED));
    EXPECT_EQ(Tile(1, 1).material, static_cast<MaterialType>(2));
    // The first call turned the tile into GENERATED, so it is emptied again to give the second
    // call the same start. The slope above stays, which makes support and railing compete.
    Tile(1, 1).typeInt = 0;
    SetType(1, 2, TileType::PLATFORM_MID);
    g->TileGenerator(1, 1, state, randoms, false);
    EXPECT_EQ(state.spriteSheet, &fg->fenceSprites);
    EXPECT_EQ(Tile(1, 1).material, MaterialType::WOOD);
    // Nothing to dress: no tile, the type stays.
    g->TileGenerator(3, 3, state, randoms, false);
    EXPECT_EQ(state.tileSelectMethod, Method::NO_TILE);
    EXPECT_EQ(Tile(3, 3).typeInt, 0);
}

TEST_F(LookFixture, OverlaysReplaceOrBlendByTheirAlpha)
{
    MakeLayer(4, 4);
    Sheet(*fg, TileType::SOLID).Add(Solid(16, 16, opaque | 0x000000C8u));
    GenSprite overlay = Solid(16, 16, 0);
    overlay.data[0] = 0xFF00FF00u;             // full alpha: replaces
    overlay.data[1] = 0x80000000u | 0x0000FFu; // half: blends red towards 255
    Sheet(*fg, TileType::OVERLAY_SOLID).Add(overlay);
    SetType(1, 1, TileType::SOLID);
    Tile(1, 1).overlayTypeInt = static_cast<int32_t>(TileType::OVERLAY_SOLID);
    const auto g = Generator();
    GS state;
    g->TileGenerator(1, 1, state, randoms, false);
    ASSERT_TRUE(state.isOverlay);
    // A zero mask does not stop sprite pixels from being drawn; it matters for pixels the sprite
    // leaves transparent.
    std::vector<uint8_t> mask(16, 0);
    const auto row = Row(*g, state, 1, 16, mask);
    EXPECT_EQ(row[0], 0xFF00FF00u);
    const float t = 128.0f / 255.0f;
    // The half-transparent red gives 200 + 55 × 128 / 255 ≈ 227.6, cut to 227, and the result
    // keeps full alpha. Pixel 2 of the overlay has alpha 0, so the base shows unchanged.
    EXPECT_EQ(row[1], opaque | static_cast<uint32_t>(200 + (255 - 200) * t));
    EXPECT_EQ(row[2], opaque | 0xC8u);
}

TEST_F(LookFixture, PipeBlocksPickTheirRunSheet)
{
    MakeLayer(4, 6);
    // The expected indices fall into groups of three: from 0 for the start of a run, from 3 for a
    // block alone, from 6 for the end. Within a group, 0 means only the left side is empty and 1
    // means both are.
    for (int32_t k = 0; k < 9; ++k)
        fg->pipeBlockSprites[0][static_cast<std::size_t>(k)].Add(Solid(16, 16, opaque | static_cast<uint32_t>(k)));
    const auto g = Generator();
    SetType(1, 2, TileType::PIPE_BLOCK_L);
    GS state;
    g->TileGenerator(1, 2, state, randoms, false);
    EXPECT_EQ(state.preSelectedSprite->data[0], opaque | 4u); // alone, both sides empty
    SetType(1, 1, TileType::PIPE_BLOCK_L);
    g->TileGenerator(1, 2, state, randoms, false);
    EXPECT_EQ(state.preSelectedSprite->data[0], opaque | 7u); // run ends below
    SetType(2, 2, TileType::SOLID);
    g->TileGenerator(1, 2, state, randoms, false);
    EXPECT_EQ(state.preSelectedSprite->data[0], opaque | 6u); // left still empty
    SetType(1, 3, TileType::PIPE_BLOCK_L);
    // Solid ground above doesn't continue the run, so with a pipe block only below, this tile
    // becomes the start.
    SetType(1, 1, TileType::SOLID);
    g->TileGenerator(1, 2, state, randoms, false);
    EXPECT_EQ(state.preSelectedSprite->data[0], opaque | 0u); // run starts here
}

TEST_F(LookFixture, PipePixelsWriteMaskZeroAndEdgeLightShadesByDepth)
{
    MakeLayer(4, 4);
    Sheet(*fg, TileType::SOLID).Add(Solid(16, 16, opaque | 0x808080u));
    SetType(1, 1, TileType::SOLID);
    const auto g = Generator();
    GS state;
    g->TileGenerator(1, 1, state, randoms, true);
    std::vector<uint8_t> mask(16, 1);
    // Every depth 0: fully lit.
    auto row = Row(*g, state, 1, 16, mask, true);
    // With edge light the alpha byte rises with depth, from 128 at the edge to 255 at the deepest,
    // while the mask falls from 255 to 128.
    EXPECT_EQ(row[0] >> 24, 128u);
    EXPECT_EQ(mask[0], 255);
    // Every depth 1: the deepest.
    for (int32_t y = 0; y < 4; ++y)
        for (int32_t x = 0; x < 4; ++x)
            Tile(x, y).solidDistance = 5;
    g->TileGenerator(1, 1, state, randoms, true);
    row = Row(*g, state, 1, 16, mask, true);
    EXPECT_EQ(row[0] >> 24, 255u);
    EXPECT_EQ(mask[0], 128);
    // Shade 0 keeps only the colour's own lightness: (3 × 0.5 × 0.2833)² ≈ 0.18, an eighth.
    EXPECT_EQ(row[0] & 0xFF, 16u);
    // This is the tile's collision mask, not the byte mask. The bytes still hold values from the
    // previous row, so all 16 must be overwritten with 0.
    Tile(1, 1).mask = Zividuz::Physics::CollisionMask::PIPE_BLOCK;
    g->TileGenerator(1, 1, state, randoms, true);
    row = Row(*g, state, 1, 16, mask, true);
    EXPECT_EQ(mask, std::vector<uint8_t>(16, 0));
}

TEST_F(LookFixture, TilesLoseTheirFilthAndTakeTheirSheetsMaterial)
{
    MakeLayer(4, 4);
    Sheet(*fg, TileType::SOLID).Add(Solid(16, 16, opaque, 6));
    // The second sprite has another material, so the test shows that the sheet's first sprite
    // decides, whichever sprite is drawn.
    Sheet(*fg, TileType::SOLID).Add(Solid(16, 16, opaque, 2));
    SetType(1, 1, TileType::SOLID);
    Tile(1, 1).filthCounter = 9;
    Tile(1, 1).material = MaterialType::BLOOD;
    Tile(2, 2).filthCounter = 3;
    Tile(2, 2).material = MaterialType::BLOOD;
    const auto g = Generator();
    GS state;
    g->TileGenerator(1, 1, state, randoms, false);
    EXPECT_EQ(Tile(1, 1).filthCounter, 0);
    EXPECT_EQ(Tile(1, 1).material, MaterialType::WOOD);
    // This tile is empty and has no sheet to take a material from, so it goes back to CONCRETE,
    // and its filth is cleared as well.
    g->TileGenerator(2, 2, state, randoms, false);
    EXPECT_EQ(Tile(2, 2).filthCounter, 0);
    EXPECT_EQ(Tile(2, 2).material, MaterialType::CONCRETE);
}

TEST_F(LookFixture, AMissingTextureFailsNamingItsKeyAndSeedsWidenWithoutSign)
{
    MakeLayer(2, 2);
    GeneratorConfig config;
    config.texture = "Nowhere";
    // Registered by hand because this test builds generators directly, without the fixture's
    // helper. The failure must come from the constructor, before any tile is generated.
    file.Add("fg_Whitebox", fg);
    try {
        LookGenerator g(&file, *layer, config, {});
        ADD_FAILURE() << "a missing texture was accepted";
    } catch (const LevelException& e) {
        EXPECT_NE(std::string(e.what()).find("'fg_Nowhere'"), std::string::npos) << e.what();
    }
    config.texture = "Whitebox";
    // The seed becomes 4294967295. Widened to 64 bits it must stay that positive number; with sign
    // extension it would turn into -1 and seed different noise.
    config.seed = static_cast<uint32_t>(-1);
    const LookGenerator g(&file, *layer, config, {});
    const Zividuz::Scene::OpenSimplexNoise widened(int64_t{4294967295});
    EXPECT_EQ(g.Contexts()[0]->noise.Evaluate(3.5f, 1.25f), widened.Evaluate(3.5f, 1.25f));
    // Block seeds: seed + column × 12307027 + row × 32307211, wrapping.
    std::vector<EngineRandom> seeded(64, EngineRandom(5));
    g.GenerateThreadRandom(3, 2, seeded);
    // The sum is done in unsigned arithmetic, where wrapping is well defined: 4294967295 +
    // 36921081 + 64614422 wraps to 101535502. The entries began with seed 5, so a match also shows
    // that the first was reseeded.
    EngineRandom expected(static_cast<int32_t>(0xFFFFFFFFu + 3u * 12307027u + 2u * 32307211u));
    EXPECT_EQ(seeded[0].Next(), expected.Next());
}

TEST_F(LookFixture, SpriteSetsWithoutPowerOfTwoFramesAreSkipped)
{
    using Zividuz::Graphics::SpriteCollection;
    std::map<std::string, std::unique_ptr<SpriteCollection>> sets;
    const auto add = [&](const std::string& name, float w, float h) {
        auto set = std::make_unique<SpriteCollection>();
        set->AddSprite(Zividuz::Engine::FloatRect{0, 0, w, h}, MaterialType::METAL, {}, std::nullopt);
        sets[name] = std::move(set);
    };
    add("p0", 16, 16);
    add("p1", 16, 12);
    add("p2", 32, 16);
    GenSpriteSheet sheet;
    // Names are the prefix plus a running number, and the null returned for p3 ends the walk. A
    // rejected set must not end it: p1 is dropped for its height of 12, yet p2 is still loaded and
    // becomes index 1.
    LookGenerator::IterateCollection(
        sheet, [&](const std::string& n) -> const SpriteCollection* { return sets.count(n) ? sets[n].get() : nullptr; },
        [](const Zividuz::Graphics::Sprite& s) { return std::vector<uint32_t>(static_cast<std::size_t>(s.Width() * s.Height()), 9u); },
        "p");
    ASSERT_EQ(sheet.Count(), 2);
    EXPECT_EQ(sheet[1].width, 32);
    // The 32×16 frame is also filed under its footprint of two tiles by one, the list for sprites
    // of that size.
    EXPECT_EQ(sheet.sprites2x1.size(), 1u);
    EXPECT_EQ(sheet[0].material, static_cast<uint8_t>(MaterialType::METAL));
}
