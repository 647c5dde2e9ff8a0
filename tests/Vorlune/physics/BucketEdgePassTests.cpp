#include <gtest/gtest.h>

#include <set>

#include "PhysicsTestSupport.h"
#include "physics/collision/BucketEdgePass.h"

using namespace PhysicsTesting;
using Zividuz::Engine::Segment;

namespace {

constexpr CollisionMask BLOCK = CollisionMask::LEVEL_BLOCK;

// Solid tiles whose walls are the outline of the solid: a side facing another solid tile gives
// no wall. Each tile's walls are listed in its own bucket.
struct TileMap {
    std::int32_t w, h;
    std::vector<bool> solid;
    TileMap(std::int32_t w, std::int32_t h) : w(w), h(h), solid(std::size_t(w * h)) {}

    bool Solid(std::int32_t x, std::int32_t y) const
    {
        return x >= 0 && y >= 0 && x < w && y < h && solid[std::size_t(x + y * w)];
    }
    void Fill(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, bool value = true)
    {
        for (std::int32_t y = y0; y <= y1; ++y)
            for (std::int32_t x = x0; x <= x1; ++x)
                solid[std::size_t(x + y * w)] = value;
    }
    void BuildWalls(CollisionBucket& bucket) const
    {
        bucket.staticWalls.clear();
        for (std::int32_t j = 0; j < 2; ++j)
            for (std::int32_t k = 0; k < 2; ++k) {
                const std::int32_t tx = 2 * bucket.x + k, ty = 2 * bucket.y + j;
                if (!Solid(tx, ty))
                    continue;
                const float x = float(tx * 16), y = float(ty * 16);
                const Vector2 tl(x, y), tr(x + 16, y), br(x + 16, y + 16), bl(x, y + 16);
                auto add = [&](Vector2 s, Vector2 e) { bucket.staticWalls.emplace_back(Segment(s, e), Vector2(), BLOCK); };
                if (!Solid(tx, ty - 1))
                    add(tl, tr);
                if (!Solid(tx + 1, ty))
                    add(tr, br);
                if (!Solid(tx, ty + 1))
                    add(br, bl);
                if (!Solid(tx - 1, ty))
                    add(bl, tl);
            }
    }
    void BuildAll(TestGrid& grid) const
    {
        for (std::int32_t i = 0; i < grid.BucketsW() * grid.BucketsH(); ++i)
            BuildWalls(*grid.GetBucketByIndex(i));
    }
};

// A 7 × 6 bucket grid: a floor of tiles x 2..11, y 6..7 (bucket row 3) with two columns standing
// on it, tiles x 7 and x 10 at y 4..5 (bucket row 2). The columns' feet make concave corners
// between walls of two buckets: (112, 96) held by bucket (3,2), (160, 96) held by bucket (5,2).
TileMap Level()
{
    TileMap map(14, 12);
    map.Fill(2, 6, 11, 7);
    map.Fill(7, 4, 7, 5);
    map.Fill(10, 4, 10, 5);
    return map;
}

std::vector<std::vector<CollisionBucket::Edge>> AllEdges(TestGrid& grid)
{
    std::vector<std::vector<CollisionBucket::Edge>> edges;
    for (std::int32_t i = 0; i < grid.BucketsW() * grid.BucketsH(); ++i)
        edges.push_back(grid.GetBucketByIndex(i)->edges);
    return edges;
}

std::vector<Vector2> Corners(TestGrid& grid)
{
    std::vector<Vector2> corners;
    for (std::int32_t i = 0; i < grid.BucketsW() * grid.BucketsH(); ++i)
        for (const CollisionBucket::Edge& e : grid.GetBucketByIndex(i)->edges)
            corners.push_back(e.leftSidePosition);
    return corners;
}

bool Holds(TestGrid& grid, std::int32_t bx, std::int32_t by, Vector2 corner)
{
    for (const CollisionBucket::Edge& e : grid.GetBucket(bx, by)->edges)
        if (e.leftSidePosition == corner)
            return true;
    return false;
}

TEST(BucketEdgePass, WholeGridRecordsEachCornerOnceInTheFirstBucketThatSeesIt)
{
    TestGrid grid(7, 6);
    Level().BuildAll(grid);
    CollisionBucket::CornerSet found;
    BucketEdgePass::PreprocessEdges(grid, found);
    EXPECT_TRUE(Holds(grid, 3, 2, {112, 96}));
    EXPECT_FALSE(Holds(grid, 3, 3, {112, 96}));
    EXPECT_TRUE(Holds(grid, 5, 2, {160, 96}));
    // The floor's four outer corners and each column's two top and two foot corners.
    EXPECT_EQ(Corners(grid).size(), 12u);
    EXPECT_EQ(found.size(), 12u);
}

TEST(BucketEdgePass, CornersAroundRebuiltBucketsMatchAFreshPass)
{
    // Tile (6,6), the floor tile left of the first column's foot, is removed: the walls of its
    // bucket (3,3) and of (2,3), whose tile (5,6) now shows its right side, are rebuilt. The foot
    // corner (112, 96) held by bucket (3,2), which is not rebuilt, joined a wall of the removed
    // tile and must go; the second foot (160, 96), held further out by (5,2), must stay once.
    struct Case {
        const char* what;
        std::vector<std::pair<std::int32_t, std::int32_t>> listed;
    };
    const Case cases[] = {
        {"the two buckets", {{3, 3}, {2, 3}}},
        {"listed twice, in another order", {{2, 3}, {3, 3}, {3, 3}}},
        {"with a bucket that did not change", {{2, 3}, {3, 3}, {4, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestGrid grid(7, 6);
        TileMap map = Level();
        map.BuildAll(grid);
        CollisionBucket::CornerSet found;
        BucketEdgePass::PreprocessEdges(grid, found);

        map.Fill(6, 6, 6, 6, false);
        std::vector<CollisionBucket*> listed;
        for (auto [x, y] : c.listed) {
            listed.push_back(grid.GetBucket(x, y));
            map.BuildWalls(*listed.back());
        }
        BucketEdgePass::RecomputeAround(grid, listed, found);

        TestGrid fresh(7, 6);
        map.BuildAll(fresh);
        CollisionBucket::CornerSet freshFound;
        BucketEdgePass::PreprocessEdges(fresh, freshFound);

        EXPECT_EQ(AllEdges(grid), AllEdges(fresh));
        const std::vector<Vector2> corners = Corners(grid);
        std::set<std::pair<float, float>> unique;
        for (Vector2 v : corners)
            unique.insert({v.X, v.Y});
        EXPECT_EQ(unique.size(), corners.size()) << "a corner recorded twice";
        EXPECT_FALSE(Holds(grid, 3, 2, {112, 96}));
        EXPECT_TRUE(Holds(grid, 5, 2, {160, 96}));
        EXPECT_TRUE(Holds(grid, 2, 3, {96, 96})); // the new pit's rim, on tile (5,6)
    }
}

TEST(BucketEdgePass, BucketsAtTheGridBorderAndEmptyLists)
{
    // A single solid tile in the grid's corner bucket: neighbours outside the grid are skipped.
    TestGrid grid(2, 2);
    TileMap map(4, 4);
    map.Fill(0, 0, 0, 0);
    map.BuildAll(grid);
    CollisionBucket::CornerSet found;
    BucketEdgePass::PreprocessEdges(grid, found);
    EXPECT_EQ(grid.GetBucket(0, 0)->edges.size(), 4u);

    map.Fill(0, 0, 0, 0, false);
    map.BuildWalls(*grid.GetBucket(0, 0));
    BucketEdgePass::RecomputeAround(grid, {grid.GetBucket(0, 0)}, found);
    EXPECT_TRUE(Corners(grid).empty());
    BucketEdgePass::RecomputeAround(grid, {}, found);
    EXPECT_TRUE(Corners(grid).empty());
}

} // namespace
