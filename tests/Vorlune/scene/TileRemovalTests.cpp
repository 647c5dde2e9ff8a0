/*
 * Tests the removal of runs of foreground tiles from the loaded demo level, as seen in the tile
 * records, pixel mask, raw tile data, walls and texture cuts. The fixture loads the level,
 * prepares a chamber and builds the mask, in that order. The tests then take a walled run from
 * FindRun or write one by hand, remove or cut it, and read the same level and layer back. Sorting
 * and equality of runs are tested without a level.
 */
#include "LevelTestSupport.h"

#include "scene/Layer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

using namespace Zividuz::Scene;
using namespace LevelTesting;
using Framework::Point;
using ::testing::ElementsAre;
using Zividuz::Physics::CollisionBucket;

namespace {

// The demo with its first chamber current and its pixel mask built.
struct DemoRemoval : ::testing::Test {
    TestWorld world;
    Level level;
    Chamber* chamber = nullptr;
    Layer* layer = nullptr;
    int32_t w = 0;

    DemoRemoval()
    {
        level.Initialize(world, false);
        // EXPECT, because a fatal ASSERT returns from its function, which a constructor doesn't
        // allow.
        EXPECT_TRUE(level.Load("demo", nullptr));
        chamber = level.chambers.at(0).get();
        // Texture cuts are measured from the current chamber, so one has to be prepared before a
        // test asks for them.
        level.PrepareChamber(chamber);
        layer = level.Foreground();
        layer->GenerateCollisionMask();
        // The layer's width in tiles is the row stride: tile (x, y) has the index x + y * w.
        w = layer->TotalArea().Width;
    }
    ~DemoRemoval() override { level.Dispose(); }

    uint32_t Removed() const { return level.firstGID + Level::occlusionTile; }
    // Looks the tile up by its raw id in the first data list. An id outside the tile set gives
    // null and counts as not walled. The index must lie inside the layer, as the list access is
    // unchecked.
    bool Walled(int32_t index) const
    {
        const TileData* t = level.GetTileSet()->GetTileData(static_cast<int32_t>(level.rawForegroundData[0][static_cast<std::size_t>(index)]));
        return t && !t->collisionSegments.empty();
    }
    // The first run of three walled tiles inside the chamber, at least one tile from its border.
    Level::TileToRemove FindRun() const
    {
        // Offset and size are in pixels, and the shift by 4 divides by 16 to give tiles. For a
        // chamber 20 tiles wide at offset 0, x runs from 1 to 16, so the last run covers tiles 16
        // to 18 and leaves column 19 free.
        const Point o = chamber->tileAdjustedOffset, s = chamber->tileAdjustedSize;
        for (int32_t y = (o.Y >> 4) + 1; y < ((o.Y + s.Y) >> 4) - 1; ++y)
            for (int32_t x = (o.X >> 4) + 1; x + 3 < ((o.X + s.X) >> 4); ++x)
                if (Walled(x + y * w) && Walled(x + 1 + y * w) && Walled(x + 2 + y * w))
                    return {x, y, 3, x + y * w};
        // A width of 0 means no run was found, which is why callers assert a width of 3 before
        // using it.
        return {0, 0, 0, 0};
    }
    uint8_t MaskAt(int32_t tileX, int32_t tileY, int32_t dx = 0, int32_t dy = 0) const
    {
        return layer->GetPixelCollision(tileX * 16 + dx, tileY * 16 + dy);
    }
    // Counts walls by their midpoint, strictly inside the run's pixel rectangle. A wall on the
    // outline, which a neighbouring tile may own, is therefore left out. With run.x 10 and width 3
    // the rectangle spans x 160 to 208, so an upright wall at 176 counts and one at 160 doesn't.
    std::size_t WallsInside(const Level::TileToRemove& run)
    {
        std::size_t count = 0;
        const float x0 = static_cast<float>(run.x * 16), x1 = static_cast<float>((run.x + run.width) * 16);
        const float y0 = static_cast<float>(run.y * 16), y1 = y0 + 16;
        for (int32_t b = 0; b < layer->BucketsW() * layer->BucketsH(); ++b)
            for (const auto& wall : layer->GetBucketByIndex(b)->staticWalls) {
                const auto mid = (wall.Start() + wall.End()) * 0.5f;
                if (mid.X > x0 && mid.X < x1 && mid.Y > y0 && mid.Y < y1)
                    ++count;
            }
        return count;
    }
};

} // namespace

TEST_F(DemoRemoval, ARunWithATileRemovedBeforeClearsTheOthersAndEverythingAgain)
{
    const Level::TileToRemove run = FindRun();
    ASSERT_EQ(run.width, 3);
    // Only the middle tile goes first, so the later removal of the whole run meets one removed
    // tile between two intact ones.
    level.RemoveForegroundTiles(0, 0, {{run.x + 1, run.y, 1, run.index + 1}});
    // A reference, so the checks after the second removal read the live record and not an old
    // copy.
    LayerTileData& middle = layer->GetTileData(run.index + 1);
    EXPECT_EQ(middle.typeInt, static_cast<int32_t>(TileType::OCCLUSION));
    EXPECT_EQ(middle.occlusion, 255);
    EXPECT_EQ(middle.mask, Zividuz::Physics::CollisionMask{});
    EXPECT_TRUE(middle.isOccupied);
    // Marks that show whether the second removal touches the tile record or the mask again.
    middle.filthCounter = 5;
    int32_t stride = 0;
    // The index is negative when there is no such pixel, so it is asserted before the write below.
    const int32_t at = layer->GetPixelCollisionIndexAndStride((run.x + 1) * 16 + 3, run.y * 16 + 3, stride);
    ASSERT_GE(at, 0);
    const_cast<uint8_t*>(layer->CollisionMask())[at] = 1;
    // The left tile is still solid here, which proves that its zeros further down come from the
    // second removal.
    EXPECT_NE(MaskAt(run.x, run.y, 5, 5), 0);

    // The middle tile's record is skipped this time, so its counter stays 5, but its mask pixels
    // are cleared again, including the one set by hand at (3, 3).
    level.RemoveForegroundTiles(0, 0, {run});
    EXPECT_EQ(middle.filthCounter, 5); // not cleared twice
    for (int32_t k = 0; k < 3; ++k) {
        EXPECT_EQ(layer->GetTileData(run.index + k).typeInt, static_cast<int32_t>(TileType::OCCLUSION)) << k;
        // Walks the tile's 16 × 16 pixels row by row: p = 51 is column 3, row 3, the pixel marked
        // above.
        for (int32_t p = 0; p < 256; ++p)
            ASSERT_EQ(MaskAt(run.x + k, run.y, p % 16, p / 16), 0) << k << " pixel " << p;
        // Every raw data list must hold the removed id, not just the first one.
        for (const auto& data : level.rawForegroundData)
            EXPECT_EQ(data[static_cast<std::size_t>(run.index + k)], Removed()) << k;
    }
}

TEST(TileLinesToRemove, RunsSortByTheirFirstTileAndListsAreEqualOnlyToThemselves)
{
    using Run = Level::TileToRemove;
    // The argument reserves room and adds no runs, so the list is still empty.
    Level::TileLinesToRemove lines(4);
    EXPECT_GE(lines.capacity(), 4u);
    EXPECT_TRUE(lines.empty());
    lines.push_back({9, 1, 2, 41});
    lines.push_back({3, 0, 1, 3});
    lines.push_back({0, 2, 5, 64});
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines[0].index, 3);
    EXPECT_EQ(lines[1].index, 41);
    EXPECT_EQ(lines[2].index, 64);

    const Run run{3, 4, 5, 6};
    EXPECT_EQ(run, (Run{3, 4, 5, 6}));
    // Each of these differs from run in a single field, so equality has to compare all four.
    for (const Run other : {Run{0, 4, 5, 6}, Run{3, 0, 5, 6}, Run{3, 4, 0, 6}, Run{3, 4, 5, 0}})
        EXPECT_NE(run, other);
    // Same index, other place: neither sorts before the other, yet they differ.
    const Run sameIndex{0, 0, 1, 6};
    EXPECT_FALSE(run < sameIndex || sameIndex < run);
    EXPECT_NE(run, sameIndex);

    Level::TileLinesToRemove copy = lines;
    EXPECT_TRUE(lines == lines);
    EXPECT_FALSE(copy == lines);
    // The copy holds equal runs in the same order, so the inequality above comes from list
    // identity and not from the contents.
    EXPECT_TRUE(std::equal(copy.begin(), copy.end(), lines.begin(), lines.end()));
}

TEST_F(DemoRemoval, TheRemovedTilesLoseTheirWallsWithTheBucketRebuild)
{
    const Level::TileToRemove run = FindRun();
    ASSERT_EQ(run.width, 3);
    level.RemoveForegroundTiles(0, 0, {run});
    std::vector<CollisionBucket*> touched;
    // Neighbouring tiles can share a bucket and a tile may have none, so null is skipped and each
    // bucket is listed once for the rebuild.
    for (int32_t k = 0; k < 3; ++k)
        if (CollisionBucket* b = layer->GetTileData(run.index + k).bucket;
            b && std::find(touched.begin(), touched.end(), b) == touched.end())
            touched.push_back(b);
    layer->RebuildCollisionBuckets(touched);
    EXPECT_EQ(WallsInside(run), 0u);
}

TEST_F(DemoRemoval, RunsAreCutFromEveryTextureTheyCross)
{
    const Point o = chamber->tileAdjustedOffset;
    ASSERT_GE(chamber->tileAdjustedSize.X, 512);
    // Tiles 15 and 16 of the chamber's second tile row: pixels 240 to 271.
    const int32_t x = (o.X >> 4) + 15, y = (o.Y >> 4) + 1;
    // The two-tile run crosses from one texture to the next at pixel 256 and gives a cut in each.
    // Both keep the full width of 32, and the second starts at 240 - 256 = -16.
    const auto& cuts = layer->ClearTextureAtTiles(nullptr, {{x, y, 2, x + y * w}, {(o.X >> 4), y, 1, (o.X >> 4) + y * w}});
    ASSERT_EQ(cuts.size(), 3u);
    EXPECT_EQ(cuts[0].textureIndex, 0);
    EXPECT_EQ(cuts[0].position, Point(240, 16));
    EXPECT_EQ(cuts[0].width, 32);
    EXPECT_EQ(cuts[1].textureIndex, 0); // the second run, sorted by texture, in list order
    EXPECT_EQ(cuts[1].position, Point(0, 16));
    EXPECT_EQ(cuts[2].textureIndex, 1);
    EXPECT_EQ(cuts[2].position, Point(-16, 16));
    EXPECT_EQ(cuts[2].width, 32);
}

TEST_F(DemoRemoval, RunsOutsideTheLayerTouchNothing)
{
    const std::vector<std::vector<uint32_t>> before = level.rawForegroundData;
    const int32_t count = static_cast<int32_t>(before[0].size());
    // The first run covers indices -3 and -2, the second starts two past the end, so neither has a
    // tile inside.
    level.RemoveForegroundTiles(0, 0, {{-3, -1, 2, -3}, {w + 1, 1000, 4, count + 2}});
    EXPECT_EQ(level.rawForegroundData, before);
    // A run reaching past the end changes only its tiles inside.
    level.RemoveForegroundTiles(0, 0, {{w - 2, (count / w) - 1, 5, count - 2}});
    EXPECT_EQ(level.rawForegroundData[0][static_cast<std::size_t>(count - 1)], Removed());
    EXPECT_EQ(level.rawForegroundData[0].size(), before[0].size());
    // Without a chamber no strip is cut.
    level.PrepareChamber(nullptr);
    EXPECT_TRUE(layer->ClearTextureAtTiles(nullptr, {{1, 1, 2, 1 + w}}).empty());
}
