/*
 * Checks a map's tile layer on small arrays of tile ids: its buckets, its queries by position, its
 * collision walls and its pixel mask. LayerFixture::Make stores the arrays in the fixture and
 * builds a Layer over them with the shared pool and tile set. The layer reads those arrays again
 * when buckets are rebuilt, so a test can change a tile in data and then call
 * RebuildCollisionBuckets. The rebuild tests call PreprocessEdges after building and compare the
 * result with a reference. A further Make replaces data, and with it what an earlier layer would
 * rebuild from.
 */
#include "LevelTestSupport.h"

#include "scene/LevelException.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Zividuz::Scene;
using namespace LevelTesting;
using Framework::Point;
using Framework::Vector2;
using Zividuz::Physics::CollisionBucket;

namespace {

// Global ids of the game's tile set with the first id 1.
constexpr uint32_t SOLID = 1, LADDER = 28, OVERLAY = 29, REMOVED = 256;

// Owns what a layer borrows: the pool, the tile set and the tile arrays. The layers are locals of
// the tests, so they are gone before these members are destroyed.
struct LayerFixture : ::testing::Test {
    Zividuz::Engine::EngineThreadPool pool{4};
    std::unique_ptr<TileSet> tileSet = ContentTileSet();
    std::vector<std::vector<uint32_t>> data;

    // Layers are given this pool at construction, so it is running before a test body can call
    // Make.
    LayerFixture() { pool.Start(); }

    // Sizes are in tiles, and the ids are laid out row by row. An empty details list means that
    // the layer gets no details array at all, which is not the same as one full of zeros.
    std::unique_ptr<Layer> Make(int w, int h, std::vector<uint32_t> main, std::vector<uint32_t> details = {},
                                bool foreground = true)
    {
        data = {std::move(main)};
        if (!details.empty())
            data.push_back(std::move(details));
        return std::make_unique<Layer>(nullptr, pool, *tileSet, Framework::Rectangle(0, 0, w, h), data, foreground, nullptr);
    }
    // Gathers the walls of every bucket in index order. It needs a foreground layer, as the
    // buckets of a background layer are null.
    static std::vector<std::pair<Vector2, Vector2>> Walls(Layer& layer)
    {
        std::vector<std::pair<Vector2, Vector2>> out;
        for (int32_t i = 0; i < layer.BucketsW() * layer.BucketsH(); ++i)
            for (const auto& w : layer.GetBucketByIndex(i)->staticWalls)
                out.emplace_back(w.Start(), w.End());
        return out;
    }
    // Looks for a wall with both ends at x. Exact comparison is fine because tile sides lie on
    // multiples of 16, which a float holds exactly.
    static bool HasVerticalWallAt(Layer& layer, float x)
    {
        for (const auto& [a, b] : Walls(layer))
            if (a.X == x && b.X == x)
                return true;
        return false;
    }
};

} // namespace

TEST_F(LayerFixture, FourByFourTilesMakeTwoByTwoBuckets)
{
    // A bucket covers 2 × 2 tiles, or 32 × 32 pixels. Bucket (1, 1) has index 1 + 1 * 2 = 3, and
    // its first tile is (2, 2) with index 2 + 2 * 4 = 10.
    auto layer = Make(4, 4, std::vector<uint32_t>(16, 0));
    EXPECT_EQ(layer->BucketsW(), 2);
    EXPECT_EQ(layer->BucketsH(), 2);
    CollisionBucket* b = layer->GetBucket(1, 1);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->index, 3);
    EXPECT_EQ(b->tile00Index, 10);
    EXPECT_EQ(layer->GetBucketFromPosition(Vector2(40, 40)), b);
    EXPECT_EQ(layer->GetBucket(2, 0), nullptr);
    EXPECT_EQ(layer->GetAdjacentBucketX(*b, 1), nullptr);
    EXPECT_EQ(layer->GetAdjacentBucketX(*b, -1), layer->GetBucket(0, 1));
    // Going up one row also means going back one row of buckets in the index: 3 - 2 = 1, which is
    // bucket (1, 0).
    EXPECT_EQ(layer->GetAdjacentBucketY(*b, -1, -2), layer->GetBucket(1, 0));
    EXPECT_EQ(layer->GetAdjacentBucketY(*b, 1, 2), nullptr);

    // A background layer makes no buckets, so its tiles point to none, but the tiles themselves
    // are still filled in.
    auto background = Make(4, 4, std::vector<uint32_t>(16, SOLID), {}, false);
    EXPECT_EQ(background->GetBucketByIndex(0), nullptr);
    EXPECT_EQ(background->GetTileData(5).bucket, nullptr);
    EXPECT_TRUE(background->GetTileData(5).isOccupied);
}

TEST_F(LayerFixture, TheWalkLogsItsTimeOncePerLayer)
{
    // Must exist before Make, since the line is logged while the layer is being constructed.
    LineRecorder log;
    auto layer = Make(2, 6, std::vector<uint32_t>(12, SOLID));
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_THAT(log.lines[0], ::testing::HasSubstr("Tile gen. threads"));
    EXPECT_THAT(log.lines[0], ::testing::EndsWith(" s"));
    // 2 × 6 tiles make one column of three buckets. All of them are there when the constructor
    // returns, so the work on the pool has ended by then.
    for (int32_t i = 0; i < 3; ++i)
        EXPECT_NE(layer->GetBucketByIndex(i), nullptr);
}

TEST_F(LayerFixture, PositionQueriesStayInsideTheLayer)
{
    auto layer = Make(4, 4, std::vector<uint32_t>(16, SOLID));
    struct Case {
        float x;
        bool found;
        int32_t column;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The columns come from cutting x to a whole pixel and then dividing by 16, rounding down. So
    // -0.5 becomes pixel 0 in column 0, -16.5 becomes pixel -16 in column -1, and -17.5 becomes
    // pixel -17 in column -2. The column is reported even when no tile is found.
    for (const Case& c : {Case{-0.5f, true, 0}, Case{-16.5f, false, -1}, Case{-17.5f, false, -2}, Case{63.9f, true, 3},
                          Case{64.0f, false, 4}}) {
        LayerTileData* tile = nullptr;
        // Start values no case expects, so a query that fails to write the column shows up.
        int32_t tx = 99, ty = 99;
        EXPECT_EQ(layer->GetTileFromPosition(Vector2(c.x, 1), tile, tx, ty), c.found) << c.x;
        EXPECT_EQ(tx, c.column) << c.x;
        EXPECT_EQ(tile != nullptr, c.found) << c.x;
    }
    // None of these fit an int, and converting such a float is undefined in C++, so each query has
    // to turn them down before it computes a tile.
    for (const Vector2 p : {Vector2(nan, 1), Vector2(1, nan), Vector2(1e20f, 1), Vector2(-1e20f, 1), Vector2(1, INFINITY)}) {
        LayerTileData* tile = nullptr;
        int32_t tx = 0, ty = 0;
        EXPECT_FALSE(layer->GetTileFromPosition(p, tile, tx, ty));
        EXPECT_EQ(layer->GetBucketFromPosition(p), nullptr);
        // Starts as something else to show that a failed query still writes CONCRETE.
        MaterialType material = MaterialType::DIRT;
        EXPECT_FALSE(layer->GetMaterialAtPosition(p, material, tx, ty));
        EXPECT_EQ(material, MaterialType::CONCRETE);
        layer->AddFilth(p, MaterialType::DIRT, 5);
        EXPECT_FALSE(layer->IsInsideCollision(p));
    }
    EXPECT_EQ(layer->GetTilePosition(Vector2(33, 17)), Point(2, 1));
    // The answer is the tile's centre: 2 * 16 + 8 = 40 and 1 * 16 + 8 = 24.
    EXPECT_EQ(layer->GetPositionFromTile(Point(2, 1)), Vector2(40, 24));
}

TEST_F(LayerFixture, LaddersFilthAndMaterial)
{
    // Column 1 is a ladder three tiles high (rows 1 to 3), the last from the details layer.
    std::vector<uint32_t> main(16, 0), details(16, 0);
    main[1 + 4 * 1] = LADDER;
    main[1 + 4 * 2] = LADDER;
    details[1 + 4 * 3] = LADDER;
    main[0] = SOLID;
    auto layer = Make(4, 4, main, details);
    int32_t x = 0, y = 0;
    bool top = true, middle = true, bottom = true;
    // The point (20, 36) is in tile (1, 2); top and bottom speak of the tiles in rows 1 and 3. The
    // bottom one comes from the details array, so both arrays count.
    layer->GetLadders(Vector2(20, 36), x, y, top, middle, bottom);
    EXPECT_EQ(Point(x, y), Point(1, 2));
    EXPECT_TRUE(top && middle && bottom);
    layer->GetLadders(Vector2(20, 20), x, y, top, middle, bottom);
    EXPECT_FALSE(top);
    EXPECT_TRUE(middle && bottom);
    // Row 3 is the last one, so the tile below lies outside the layer and counts as no ladder.
    layer->GetLadders(Vector2(20, 56), x, y, top, middle, bottom);
    EXPECT_TRUE(top && middle);
    EXPECT_FALSE(bottom);
    // The column equal to the width: nothing reported.
    layer->GetLadders(Vector2(64, 36), x, y, top, middle, bottom);
    EXPECT_EQ(x, 4);
    EXPECT_FALSE(top || middle || bottom);

    // A reference into the layer, so the effect of each AddFilth below can be read from it.
    LayerTileData& tile = layer->GetTileData(0);
    // Filth adds up to 20 without changing the material. The fifth step would make 25, so the tile
    // turns WET and the count starts again at the 5 just added.
    for (int32_t expected : {5, 10, 15, 20}) {
        layer->AddFilth(Vector2(8, 8), MaterialType::WET, 5);
        EXPECT_EQ(tile.filthCounter, expected);
        EXPECT_EQ(tile.material, MaterialType::CONCRETE);
    }
    layer->AddFilth(Vector2(8, 8), MaterialType::WET, 5);
    EXPECT_EQ(tile.filthCounter, 5);
    EXPECT_EQ(tile.material, MaterialType::WET);
    MaterialType material{};
    EXPECT_TRUE(layer->GetMaterialAtPosition(Vector2(8, 8), material, x, y));
    EXPECT_EQ(material, MaterialType::WET);
    EXPECT_FALSE(layer->GetMaterialAtPosition(Vector2(40, 8), material, x, y)); // empty: UNKNOWN
}

TEST_F(LayerFixture, FillRulesForDetailsOverlaysAndIllegalTiles)
{
    // Tiles are numbered (0, 0), (1, 0), (0, 1), (1, 1), one rule for each of the four.
    std::vector<uint32_t> main(4, 0), details(4, 0);
    main[0] = SOLID;           // a full square
    details[1] = OVERLAY;      // an overlay over nothing
    main[2] = REMOVED;         // the shapeless occlusion tile
    details[3] = SOLID;        // a detail tile without a main tile
    auto layer = Make(2, 2, main, details);

    const LayerTileData& square = layer->GetTileData(0);
    EXPECT_TRUE(square.physicsIllegal);
    EXPECT_EQ(square.occlusion, 255);
    EXPECT_EQ(square.typeInt, static_cast<int32_t>(TileType::SOLID));
    EXPECT_TRUE(layer->IsPhysicsIllegal(0, 0, square.mask));
    // Columns on either side of the layer are not illegal, even for a mask that matches the
    // square.
    EXPECT_FALSE(layer->IsPhysicsIllegal(-1, 0, square.mask));
    EXPECT_FALSE(layer->IsPhysicsIllegal(2, 0, square.mask));

    // An overlay is stored in its own type field. It occupies the tile but leaves typeInt and the
    // mask at 0, so nothing collides with it.
    const LayerTileData& overlay = layer->GetTileData(1);
    EXPECT_TRUE(overlay.isOccupied);
    EXPECT_EQ(overlay.typeInt, 0);
    EXPECT_EQ(overlay.overlayTypeInt, static_cast<int32_t>(TileType::OVERLAY_SOLID));
    EXPECT_EQ(static_cast<uint64_t>(overlay.mask), 0u);
    EXPECT_FALSE(overlay.physicsIllegal);

    const LayerTileData& removed = layer->GetTileData(2);
    EXPECT_EQ(removed.occlusion, 255);
    EXPECT_FALSE(removed.physicsIllegal);

    // A detail tile gives the type when there is no main tile, but no mask and therefore no
    // collision.
    const LayerTileData& detailOnly = layer->GetTileData(3);
    EXPECT_TRUE(detailOnly.isOccupied);
    EXPECT_EQ(detailOnly.typeInt, static_cast<int32_t>(TileType::SOLID));
    EXPECT_EQ(static_cast<uint64_t>(detailOnly.mask), 0u);

    // Only the square gives walls: the overlay, the removed tile and the detail-only tile none.
    for (const auto& [a, b] : Walls(*layer)) {
        EXPECT_LE(std::max(a.X, b.X), 16.0f);
        EXPECT_LE(std::max(a.Y, b.Y), 16.0f);
    }
    // One free square has four sides, and the loop above has shown that each lies within the first
    // 16 pixels.
    EXPECT_EQ(Walls(*layer).size(), 4u);
}

TEST_F(LayerFixture, GluedSidesGiveNoWalls)
{
    // Columns 0 and 1 solid, and separately columns 1 and 2 (a tile in column 1 beside one in column 0).
    for (const auto& row : {std::vector<uint32_t>{SOLID, SOLID, 0, 0}, std::vector<uint32_t>{0, SOLID, SOLID, 0}}) {
        std::vector<uint32_t> main = row;
        main.insert(main.end(), 4, 0);
        auto layer = Make(4, 2, main);
        const float first = row[0] ? 0.0f : 16.0f;
        EXPECT_TRUE(HasVerticalWallAt(*layer, first));
        EXPECT_FALSE(HasVerticalWallAt(*layer, first + 16));
        EXPECT_TRUE(HasVerticalWallAt(*layer, first + 32));
        // Two tops, two bottoms and the two outer ends; the shared side would make it eight if
        // both tiles kept theirs.
        EXPECT_EQ(Walls(*layer).size(), 6u);
    }
}

TEST_F(LayerFixture, PipeSegmentsAreDoubledEightPixelsAway)
{
    auto layer = Make(2, 2, std::vector<uint32_t>(4, 0));
    CollisionBucket& bucket = *layer->GetBucketByIndex(0);
    TileData pipe;
    pipe.isPipe = true;
    pipe.mask = Zividuz::Physics::CollisionMask{};
    pipe.collisionSegments = {Zividuz::Engine::Segment(Vector2(0, 8), Vector2(16, 8))};
    // Solid ids all around do not remove the walls of a pipe, as gluing does for ordinary tiles.
    layer->BuildCollision(bucket, pipe, 0, 0, SOLID, SOLID, SOLID, SOLID, SOLID);
    ASSERT_EQ(bucket.staticWalls.size(), 2u);
    EXPECT_EQ(bucket.staticWalls[0].Start().Y, 8);
    EXPECT_EQ(bucket.staticWalls[1].Start().Y, 16);
    bucket.staticWalls.clear();
    // The direction of a segment decides the side of its double: left to right puts it 8 below, at
    // y 16, and right to left puts it 8 above, at y 0. Tile column 1 moves both by 16, so they
    // start at x 32.
    pipe.collisionSegments = {Zividuz::Engine::Segment(Vector2(16, 8), Vector2(0, 8))};
    layer->BuildCollision(bucket, pipe, 1, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(bucket.staticWalls.size(), 2u);
    EXPECT_EQ(bucket.staticWalls[0].Start(), Vector2(32, 8));
    EXPECT_EQ(bucket.staticWalls[1].Start(), Vector2(32, 0));
    bucket.staticWalls.clear();
    pipe.collisionSegments.clear();
    layer->BuildCollision(bucket, pipe, 0, 0, SOLID, 0, 0, 0, 0);
    EXPECT_TRUE(bucket.staticWalls.empty());
}

TEST_F(LayerFixture, ARebuildLeavesNoStaleAndNoDoubleCorners)
{
    // A 6 × 4 block of solid tiles with one tile removed at the border of two buckets.
    const int w = 8, h = 6;
    std::vector<uint32_t> main(static_cast<std::size_t>(w * h), 0);
    for (int y = 1; y < 5; ++y)
        for (int x = 1; x < 7; ++x)
            main[static_cast<std::size_t>(x + y * w)] = SOLID;
    auto layer = Make(w, h, main);
    // Corners are prepared before the change, so the rebuild has old ones to take away.
    layer->PreprocessEdges();
    const auto before = Collision(*layer);

    // Refers to the array the layer itself reads, so the two removals are seen by the rebuild.
    std::vector<uint32_t>& live = data[0];
    live[static_cast<std::size_t>(3 + 1 * w)] = 0; // bucket (1, 0)'s right column, beside bucket (2, 0)
    live[static_cast<std::size_t>(4 + 1 * w)] = 0; // bucket (2, 0)'s left column
    // The buckets of the removed tiles and of the tiles below them, whose tops are now bare.
    layer->RebuildCollisionBuckets({layer->GetBucket(1, 0), layer->GetBucket(2, 0), layer->GetBucket(1, 1), layer->GetBucket(2, 1)});

    // A fresh build over the changed tiles is what the rebuild must give.
    std::vector<std::vector<uint32_t>> freshData = {live};
    Layer fresh(nullptr, pool, *tileSet, Framework::Rectangle(0, 0, w, h), freshData, true, nullptr);
    fresh.PreprocessEdges();
    // Makes sure that the removal changed something; otherwise the next check could pass with a
    // rebuild that does nothing.
    EXPECT_NE(Collision(*layer), before);
    EXPECT_EQ(Collision(*layer), Collision(fresh));

    // Every corner is held once.
    std::set<std::pair<float, float>> seen;
    for (int32_t i = 0; i < layer->BucketsW() * layer->BucketsH(); ++i)
        for (const auto& e : layer->GetBucketByIndex(i)->edges)
            EXPECT_TRUE(seen.insert({e.leftSidePosition.X, e.leftSidePosition.Y}).second);
}

TEST_F(LayerFixture, RebuildsAfterRemovalsEqualAFreshBuild)
{
    // Random rooms with a few tiles removed; the removed tiles' buckets and their neighbours are
    // rebuilt, as tile removal lists them.
    uint32_t state = 12345;
    // Unsigned arithmetic wraps around by definition, and the start value is fixed, so each run
    // sees the same rooms. The shift keeps the upper 16 bits.
    const auto next = [&state] { return (state = state * 1103515245u + 12345u) >> 16; };
    const int w = 10, h = 8;
    for (int trial = 0; trial < 40; ++trial) {
        std::vector<uint32_t> main(static_cast<std::size_t>(w * h));
        for (uint32_t& id : main)
            id = next() % 3 != 0 ? SOLID : 0;
        auto layer = Make(w, h, main);
        layer->PreprocessEdges();
        std::vector<CollisionBucket*> listed;
        for (int r = 0; r < 2; ++r) {
            const int x = static_cast<int>(next() % w), y = static_cast<int>(next() % h);
            // The first tile becomes empty and the second the shapeless tile, so both ways of
            // removal are covered. The tile drawn may already be empty.
            data[0][static_cast<std::size_t>(x + y * w)] = r == 0 ? 0 : REMOVED;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (CollisionBucket* b = layer->GetBucketFromPosition((x + dx) * 16, (y + dy) * 16))
                        if (std::find(listed.begin(), listed.end(), b) == listed.end())
                            listed.push_back(b);
        }
        layer->RebuildCollisionBuckets(listed);
        std::vector<std::vector<uint32_t>> freshData = {data[0]};
        Layer fresh(nullptr, pool, *tileSet, Framework::Rectangle(0, 0, w, h), freshData, true, nullptr);
        fresh.PreprocessEdges();
        ASSERT_EQ(Collision(*layer), Collision(fresh)) << "trial " << trial;
    }
}

TEST_F(LayerFixture, RebuildingTheLastBucketColumnRebuildsBothTileColumns)
{
    std::vector<uint32_t> main(16, 0);
    // Tiles (2, 1) and (3, 1) are the lower row of bucket (1, 0), the last bucket of its row.
    main[2 + 4] = SOLID;
    main[3 + 4] = SOLID;
    auto layer = Make(4, 4, main);
    layer->PreprocessEdges();
    const auto built = Collision(*layer);
    CollisionBucket* last = layer->GetBucket(1, 0);
    // Emptied by hand, so the walls found afterwards must come from the rebuild.
    last->staticWalls.clear();
    layer->RebuildCollisionBuckets({last});
    EXPECT_EQ(Collision(*layer), built);
    EXPECT_TRUE(HasVerticalWallAt(*layer, 64)); // the layer's last tile column's outer wall

    // A background layer has null buckets, so a list made from it holds nulls, and the call must
    // cope with them.
    auto background = Make(4, 4, main, {}, false);
    background->RebuildCollisionBuckets({nullptr}); // the background has no walls to rebuild
}

TEST_F(LayerFixture, ThePixelMaskFollowsTheTileShapes)
{
    std::vector<uint32_t> main(16, 0);
    main[1] = SOLID;
    main[4 + 2] = 10; // a slope: id 9, solid below its diagonal
    auto layer = Make(4, 4, main);
    int32_t stride = 0;
    // Until a chamber is prepared there is no mask: even the solid tile reports no collision, and
    // the index is -1.
    EXPECT_FALSE(layer->IsInsideCollision(Vector2(20, 4)));
    EXPECT_EQ(layer->GetPixelCollisionIndexAndStride(20, 4, stride), -1);

    // A chamber covering tiles (1, 0) to (3, 2): 48 × 48 pixels from (16, 0).
    std::vector<uint8_t> mask(48 * 48, 7);
    layer->PrepareChamber(3, Point(16, 0), mask.data(), 48, 48);
    layer->GenerateCollisionMask();
    EXPECT_TRUE(layer->IsInsideCollision(Vector2(20, 4)));
    EXPECT_EQ(layer->GetPixelCollision(20, 4), 1);
    EXPECT_FALSE(layer->IsInsideCollision(Vector2(36, 4)));
    EXPECT_EQ(layer->GetPixelCollision(36, 4), 0);
    EXPECT_EQ(layer->GetPixelCollision(15, 4), 0);   // left of the mask
    EXPECT_EQ(layer->GetPixelCollision(32 + 15, 16 + 15), 1); // the slope's solid corner
    EXPECT_EQ(layer->GetPixelCollision(32 + 1, 16 + 1), 0);
    // The mask begins at x 16, so pixel (20, 4) is column 4 of row 4: 4 + 4 * 48 = 196.
    EXPECT_EQ(layer->GetPixelCollisionIndexAndStride(20, 4, stride), 4 + 4 * 48);
    EXPECT_EQ(stride, 48);
    stride = 0;
    // Pixel 100 is column 84 of a mask 48 wide, so there is no index, but the stride is still
    // written.
    EXPECT_EQ(layer->GetPixelCollisionIndexAndStride(100, 4, stride), -1);
    EXPECT_EQ(stride, 48);

    layer->ClearCollisionMaskAtIndex(0);
    // Index 0 is the corner of tile (1, 0), and its whole 16 × 16 block must be gone.
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            EXPECT_EQ(mask[static_cast<std::size_t>(x + y * 48)], 0);
    // This is row 47, column 40: only 8 pixels are left before the mask ends, fewer than a tile
    // needs in either direction.
    layer->ClearCollisionMaskAtIndex(47 * 48 + 40); // runs past the mask: cut, not overrun
    layer->ClearChamber();
    EXPECT_FALSE(layer->IsInsideCollision(Vector2(40, 20)));
}

TEST_F(LayerFixture, TileArraysMustHoldTheWholeLayer)
{
    struct Case {
        std::vector<uint32_t> main, details;
        std::string message;
    };
    // A 2 × 2 layer needs exactly 4 ids in each array. One too many is refused as well as one too
    // few.
    const std::vector<Case> cases = {
        {std::vector<uint32_t>(5, 0), {}, "Data index is larger than the last tile index."},
        {std::vector<uint32_t>(3, 0), {}, "holds 3 tiles"},
        {std::vector<uint32_t>(4, 0), std::vector<uint32_t>(3, 0), "details"},
        {std::vector<uint32_t>(4, 0), std::vector<uint32_t>(5, 0), "details"},
    };
    for (const Case& c : cases) {
        try {
            Make(2, 2, c.main, c.details);
            // Reached when nothing was thrown, and names the case by the message it expected.
            ADD_FAILURE() << c.message;
        } catch (const LevelException& e) {
            EXPECT_THAT(e.what(), ::testing::HasSubstr(c.message));
        }
    }
    // Six ids do fill 3 × 2 tiles, so it is the odd width that is refused: a bucket is two tiles
    // wide.
    EXPECT_THROW(Make(3, 2, std::vector<uint32_t>(6, 0)), LevelException);
    std::vector<std::vector<uint32_t>> none;
    // A layer without even a main array is refused as well.
    EXPECT_THROW(Layer(nullptr, pool, *tileSet, Framework::Rectangle(0, 0, 2, 2), none, true, nullptr), LevelException);
}
