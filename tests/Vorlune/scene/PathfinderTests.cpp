#include "PathfindingTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>

using namespace PathfindingTesting;
using ::testing::ElementsAre;

namespace {

constexpr float sqrt2 = 1.4142135f;

struct Result {
    int32_t count = 0;
    int32_t pending = 0; // calls that returned -1
    std::vector<Vector2> points;
    std::vector<Point> tiles;
};

// Runs one computation to its end, as the served follower would, step by step.
Result Compute(Pathfinder& pathfinder, Pathfinder::OnNeighborsRequest request, Vector2 start, Vector2 finish,
           const std::vector<Point>& obstacles = {}, int32_t maxIterations = 2048, std::size_t length = 1024)
{
    Result r;
    std::vector<Vector2> buffer(length);
    for (;;) {
        r.count = pathfinder.CalculateIteration(request, start, finish, buffer, obstacles, 1.0f, maxIterations);
        if (r.count >= 0)
            break;
        ++r.pending;
        EXPECT_NE(pathfinder.Iterations(), 0);
        if (r.pending > 10000)
            break;
    }
    EXPECT_TRUE(pathfinder.Lattice().IsClean());
    EXPECT_EQ(pathfinder.Iterations(), 0);
    EXPECT_TRUE(pathfinder.ForwardContext().IsDone() && pathfinder.BackwardContext().IsDone());
    r.points.assign(buffer.begin(), buffer.begin() + std::max(0, r.count));
    for (const Vector2& p : r.points)
        r.tiles.push_back(TileOf(p));
    return r;
}

float Distance(PathfindingLevel& room, Point tile) { return room.pathfinder().SolidDistance(tile.X, tile.Y); }

struct Neighbour {
    Point tile;
    float weight;
    bool operator==(const Neighbour& o) const { return tile == o.tile && std::abs(weight - o.weight) < 1e-5f; }
    friend std::ostream& operator<<(std::ostream& out, const Neighbour& n)
    {
        return out << "(" << n.tile.X << "," << n.tile.Y << ")/" << n.weight;
    }
};

std::vector<Neighbour> Query(Pathfinder& pathfinder, Pathfinder::OnNeighborsRequest request,
                             Pathfinder::PathfinderContext& context, Point tile)
{
    context.neighbors.clear();
    context.weights.clear();
    request(pathfinder, context, context.neighbors, context.weights, tile.X, tile.Y);
    std::vector<Neighbour> out;
    for (std::size_t i = 0; i < context.neighbors.size(); ++i)
        out.push_back({context.neighbors[i], context.weights[i]});
    return out;
}

TEST(Pathfinder, LoadingFillsTheDistanceFieldTheFloatersRead)
{
    // Headless, no look is generated: the level fills the field itself when it makes the pathfinder.
    for (const char* name : {"pathfinding_room", "pathfinding_ledges"}) {
        PathfindingLevel map(name);
        Layer& layer = *map.level.Foreground();
        const std::vector<float> expected = ReferenceDistances(layer);
        int32_t far = 0;
        for (std::size_t i = 0; i < expected.size(); ++i) {
            const LayerTileData& tile = layer.GetTileData(static_cast<int32_t>(i));
            if (tile.occlusion == 0) {
                EXPECT_FLOAT_EQ(tile.solidDistance, expected[i]) << name << " tile " << i;
                far += expected[i] <= -3;
            } else {
                EXPECT_GT(tile.solidDistance, 0) << name << " tile " << i;
            }
        }
        EXPECT_GT(far, 0) << name;
    }
}

TEST(Pathfinder, TrivialPathsGiveTheStartCentreAndTheExactFinish)
{
    PathfindingLevel room("pathfinding_room");
    Pathfinder& pathfinder = room.pathfinder();
    const Vector2 centre = Centre({4, 4});
    struct Case {
        Vector2 finish;
        std::size_t length;
        std::vector<Vector2> expected;
    };
    for (const Case& c : std::vector<Case>{{{70, 71}, 16, {centre, {70, 71}}},
                                           {centre, 16, {centre}},
                                           {{70, 71}, 1, {centre}},
                                           {{-40, 71}, 16, {centre, {-40, 71}}},   // finish left of the layer
                                           {{70, 5000}, 16, {centre, {70, 5000}}}}) { // and below it
        const Result r = Compute(pathfinder, Pathfinder::QueryFloaterNodes, {65, 66}, c.finish, {}, 2048, c.length);
        EXPECT_EQ(r.points, c.expected) << c.finish.X << "," << c.finish.Y;
        EXPECT_EQ(r.pending, 0);
        EXPECT_FALSE(pathfinder.IsComplete());
    }
    EXPECT_EQ(Compute(pathfinder, Pathfinder::QueryFloaterNodes, {65, 66}, {90, 66}, {}, 2048, 0).count, 0);
}

TEST(Pathfinder, FloaterClimbsAwayFromTheWallThenKeepsTwoTilesClear)
{
    PathfindingLevel room("pathfinding_room");
    // From the top-left corner through the gap in the middle wall to the far room.
    const Vector2 finish = Centre({28, 12}) + Vector2(3, -2);
    const Result r = Compute(room.pathfinder(), Pathfinder::QueryFloaterNodes, Centre({1, 1}), finish);
    ASSERT_GT(r.count, 3);
    EXPECT_TRUE(room.pathfinder().IsComplete());
    EXPECT_EQ(r.points.front(), Centre({1, 1}));
    EXPECT_EQ(r.points.back(), finish);
    EXPECT_EQ(r.tiles[static_cast<std::size_t>(r.count - 2)], Point(28, 12));
    EXPECT_NE(std::find(r.tiles.begin(), r.tiles.end(), Point(16, 7)), r.tiles.end()); // the gap's middle row

    // Tiles of the chain (the exact finish left out).
    bool open = false;
    for (std::size_t i = 1; i + 1 < r.tiles.size(); ++i) {
        const Point from = r.tiles[i - 1], to = r.tiles[i];
        const float d = Distance(room, from);
        if (!open && d <= -2)
            open = true;
        const bool last = i + 2 >= r.tiles.size(); // the hop to the finish
        if (!open) {
            EXPECT_LT(Distance(room, to), d) << "step " << i; // farther from walls first
        } else if (!last) {
            EXPECT_LE(Distance(room, to), -2) << "step " << i;
            // Diagonals in wide open space only (the backward half steps from its later tile).
            if (from.X != to.X && from.Y != to.Y) {
                EXPECT_LE(std::min(d, Distance(room, to)), -3) << "step " << i;
            }
        }
        EXPECT_LE(std::abs(from.X - to.X), 2);
        EXPECT_LE(std::abs(from.Y - to.Y), 2);
    }
    EXPECT_TRUE(open);
}

TEST(Pathfinder, FloaterNeighboursAndTheirCosts)
{
    PathfindingLevel room("pathfinding_room");
    Pathfinder& pathfinder = room.pathfinder();
    Pathfinder::PathfinderContext& context = pathfinder.ForwardContext();
    context.Finish = {28, 12};

    // Beside the corner (-1): no side is farther from the walls, so the diagonals are tried.
    context.neighborQueryMode = 0;
    EXPECT_THAT(Query(pathfinder, Pathfinder::QueryFloaterNodes, context, {1, 1}),
                ElementsAre(Neighbour{{2, 2}, sqrt2 + 0.2f}));
    EXPECT_EQ(context.neighborQueryMode, 0);
    // Beside the left wall at distance -1 with sides farther out: only sides.
    EXPECT_THAT(Query(pathfinder, Pathfinder::QueryFloaterNodes, context, {1, 7}),
                ElementsAre(Neighbour{{2, 7}, 1.2f}));

    // Two tiles clear (-2): open space from now on; sides only, none beside a wall, those two
    // tiles clear at a higher cost.
    EXPECT_EQ(Distance(room, {2, 7}), -2);
    EXPECT_THAT(Query(pathfinder, Pathfinder::QueryFloaterNodes, context, {2, 7}),
                ElementsAre(Neighbour{{3, 7}, 1.0f}, Neighbour{{2, 6}, 1.2f}, Neighbour{{2, 8}, 1.2f}));
    EXPECT_EQ(context.neighborQueryMode, 1);
    // Wide open (-4): sides, then the diagonals in their order, all costing the plain step.
    EXPECT_THAT(Query(pathfinder, Pathfinder::QueryFloaterNodes, context, {4, 6}),
                ElementsAre(Neighbour{{3, 6}, 1}, Neighbour{{5, 6}, 1}, Neighbour{{4, 5}, 1}, Neighbour{{4, 7}, 1},
                            Neighbour{{3, 5}, sqrt2}, Neighbour{{5, 7}, sqrt2}, Neighbour{{3, 7}, sqrt2},
                            Neighbour{{5, 5}, sqrt2}));
    // The finish within two tiles is the only neighbour, whatever its distance.
    context.Finish = {30, 14};
    EXPECT_THAT(Query(pathfinder, Pathfinder::QueryFloaterNodes, context, {29, 13}),
                ElementsAre(Neighbour{{30, 14}, std::sqrt(2.0f)}));
    EXPECT_THAT(Query(pathfinder, Pathfinder::QueryFloaterNodes, context, {28, 14}),
                ElementsAre(Neighbour{{30, 14}, 2.0f}));
}

TEST(Pathfinder, AStaticObstacleBodyClosesTheCorridorUntilItGoes)
{
    PathfindingLevel room("pathfinding_room");
    auto& gate = room.AddObstacle({16, 7});
    const Result blocked = Compute(room.pathfinder(), Pathfinder::QueryFloaterNodes, Centre({4, 7}), Centre({27, 7}));
    EXPECT_EQ(blocked.count, 0); // both halves run dry
    EXPECT_GT(blocked.pending, 1);
    gate.Deactivate();
    const Result open = Compute(room.pathfinder(), Pathfinder::QueryFloaterNodes, Centre({4, 7}), Centre({27, 7}));
    EXPECT_GT(open.count, 0);
    EXPECT_TRUE(room.pathfinder().IsComplete());

    PathfindingLevel ledges("pathfinding_ledges");
    auto& crate = ledges.AddObstacle({3, 10});
    EXPECT_EQ(Compute(ledges.pathfinder(), Pathfinder::QueryPlatformerNodes, Centre({1, 10}), Centre({5, 10})).count, 0);
    crate.Deactivate();
    const Result walked = Compute(ledges.pathfinder(), Pathfinder::QueryPlatformerNodes, Centre({1, 10}), Centre({5, 10}));
    // The exact finish follows the finish tile's centre even where they coincide.
    EXPECT_THAT(walked.tiles,
                ElementsAre(Point(1, 10), Point(2, 10), Point(3, 10), Point(4, 10), Point(5, 10), Point(5, 10)));
}

TEST(Pathfinder, DynamicObstaclesAreDisabledAndThoseOutsideTheLayerSkipped)
{
    PathfindingLevel ledges("pathfinding_ledges");
    const std::vector<Point> obstacles{{3, 10}, {-5, 10}, {4, 900}};
    EXPECT_EQ(Compute(ledges.pathfinder(), Pathfinder::QueryPlatformerNodes, Centre({1, 10}), Centre({5, 10}), obstacles).count, 0);
    const Result walked = Compute(ledges.pathfinder(), Pathfinder::QueryPlatformerNodes, Centre({1, 10}), Centre({5, 10}),
                              {{-5, 10}, {4, 900}});
    EXPECT_EQ(walked.count, 6);
}

TEST(Pathfinder, SearchesThatCannotMeetRunOutStepByStep)
{
    // The low ground and the top of the two-tile ledge do not connect for walkers.
    PathfindingLevel ledges("pathfinding_ledges");
    const Result r = Compute(ledges.pathfinder(), Pathfinder::QueryPlatformerNodes, Centre({3, 10}), Centre({12, 7}));
    EXPECT_EQ(r.count, 0);
    EXPECT_FALSE(ledges.pathfinder().IsComplete());

    // The budget counts cycles and one unit per call that ends on its 32 cycles: 70 lasts two calls
    // and a few cycles of a third.
    PathfindingLevel room("pathfinding_room");
    room.AddObstacle({16, 7});
    const Result spent = Compute(room.pathfinder(), Pathfinder::QueryFloaterNodes, Centre({4, 7}), Centre({27, 7}), {}, 70);
    EXPECT_EQ(spent.pending, 2);
    EXPECT_EQ(spent.count, 0);
}

TEST(Pathfinder, MetChainsAndTheExactFinish)
{
    PathfindingLevel room("pathfinding_room");
    Pathfinder& pathfinder = room.pathfinder();
    // Walls beside the start: the backward search reaches the start itself first.
    const Vector2 finish = Centre({7, 7}) + Vector2(3, 2);
    const std::vector<Point> wall{{5, 6}, {5, 7}, {5, 8}};
    const Result r = Compute(pathfinder, Pathfinder::QueryFloaterNodes, Centre({4, 7}), finish, wall);
    EXPECT_TRUE(pathfinder.IsComplete());
    EXPECT_THAT(r.points, ElementsAre(Centre({6, 7}), Centre({7, 7}), finish));

    // The exact finish only when two slots remain after the chains.
    const Result tight = Compute(pathfinder, Pathfinder::QueryFloaterNodes, Centre({4, 7}), finish, wall, 2048, 3);
    EXPECT_THAT(tight.points, ElementsAre(Centre({6, 7}), Centre({7, 7})));
    const Result roomy = Compute(pathfinder, Pathfinder::QueryFloaterNodes, Centre({4, 7}), finish, wall, 2048, 4);
    EXPECT_EQ(roomy.count, 3);
    EXPECT_EQ(roomy.points.back(), finish);
    // A chain longer than the buffer stops at its end.
    const Result cut = Compute(pathfinder, Pathfinder::QueryFloaterNodes, Centre({4, 7}), Centre({27, 7}), {}, 2048, 5);
    EXPECT_EQ(cut.count, 5);
    EXPECT_EQ(cut.points.front(), Centre({4, 7}));
}

TEST(Pathfinder, PlatformersWalkStepUpAndClimbLadders)
{
    PathfindingLevel ledges("pathfinding_ledges");
    Pathfinder& pathfinder = ledges.pathfinder();
    EXPECT_TRUE(pathfinder.IsPlatformerFreeTile(3, 10));
    EXPECT_FALSE(pathfinder.IsPlatformerFreeTile(3, 11));
    EXPECT_FALSE(pathfinder.IsPlatformerFreeTile(16, 5)); // the platform over the ladder
    EXPECT_TRUE(pathfinder.IsPlatformerFreeTile(-1, 3));
    EXPECT_TRUE(pathfinder.IsLadder(16, 7));
    EXPECT_FALSE(pathfinder.IsLadder(15, 7));

    // A one-tile step up.
    Pathfinder::PathfinderContext& context = pathfinder.BackwardContext();
    context.Finish = {28, 2};
    context.neighborQueryMode = 1;
    EXPECT_THAT(Query(pathfinder, Pathfinder::QueryPlatformerNodes, context, {5, 10}),
                ElementsAre(Neighbour{{6, 9}, sqrt2}, Neighbour{{4, 10}, 1}));
    const Result up = Compute(pathfinder, Pathfinder::QueryPlatformerNodes, Centre({3, 10}), Centre({8, 9}));
    EXPECT_THAT(up.tiles, ElementsAre(Point(3, 10), Point(4, 10), Point(5, 10), Point(6, 9), Point(7, 9), Point(8, 9),
                                      Point(8, 9)));

    // Up the ladder from the bottom of its pit to the plateau.
    const Result climbed = Compute(pathfinder, Pathfinder::QueryPlatformerNodes, Centre({16, 10}), Centre({20, 5}));
    EXPECT_TRUE(pathfinder.IsComplete());
    ASSERT_GT(climbed.count, 0);
    for (int32_t y = 6; y <= 9; ++y)
        EXPECT_NE(std::find(climbed.tiles.begin(), climbed.tiles.end(), Point(16, y)), climbed.tiles.end()) << y;
    EXPECT_EQ(climbed.tiles.back(), Point(20, 5));
}

TEST(Pathfinder, PlatformersDropOnlyOneTileOnceTheyHaveWalked)
{
    PathfindingLevel ledges("pathfinding_ledges");
    Pathfinder& pathfinder = ledges.pathfinder();
    Pathfinder::PathfinderContext& context = pathfinder.ForwardContext();
    context.Finish = {1, 1};
    // Off the two-tile ledge and over the shaft: nothing after walking, the drop at the very start.
    for (const Point edge : {Point(9, 7), Point(24, 5), Point(24, 8)}) {
        context.neighborQueryMode = 1;
        EXPECT_TRUE(Query(pathfinder, Pathfinder::QueryPlatformerNodes, context, edge).empty()) << edge.X << "," << edge.Y;
        context.neighborQueryMode = 0;
        EXPECT_THAT(Query(pathfinder, Pathfinder::QueryPlatformerNodes, context, edge),
                    ElementsAre(Neighbour{{edge.X, edge.Y + 1}, 1}));
        EXPECT_EQ(context.neighborQueryMode, 0);
    }
    // One tile down is fine after walking.
    context.neighborQueryMode = 1;
    EXPECT_THAT(Query(pathfinder, Pathfinder::QueryPlatformerNodes, context, {5, 9}), ElementsAre(Neighbour{{5, 10}, 1}));

    // A search that starts in the air falls all the way.
    const Result fell = Compute(pathfinder, Pathfinder::QueryPlatformerNodes, Centre({3, 2}), Centre({1, 10}));
    EXPECT_TRUE(pathfinder.IsComplete());
    EXPECT_THAT(fell.tiles, ElementsAre(Point(3, 2), Point(3, 3), Point(3, 4), Point(3, 5), Point(3, 6), Point(3, 7),
                                        Point(3, 8), Point(3, 9), Point(3, 10), Point(2, 10), Point(1, 10), Point(1, 10)));
    // Off the two-tile ledge after walking: no way down.
    EXPECT_EQ(Compute(pathfinder, Pathfinder::QueryPlatformerNodes, Centre({12, 7}), Centre({7, 9})).count, 0);
}

TEST(Pathfinder, FlyableTargetsLeaveTheWallsTowardTheSource)
{
    PathfindingLevel room("pathfinding_room");
    const Pathfinder& pathfinder = room.pathfinder();
    // Inside the pillar at (6..7, 10..11): stepped up toward the source until open space.
    const Vector2 source = Centre({6, 4});
    const Vector2 flyable = pathfinder.FindFlyableTarget(source, Centre({6, 11}));
    EXPECT_EQ(flyable, Centre({6, 8}));
    EXPECT_LE(pathfinder.SolidDistance(6, 8), -2);
    // Already open: the target itself; outside the layer: the target too.
    EXPECT_EQ(pathfinder.FindFlyableTarget(source, Centre({10, 7})), Centre({10, 7}));
    EXPECT_EQ(pathfinder.FindFlyableTarget(source, Vector2(-100, 7)), Vector2(-100, 7));
    // Walls all the way: the source.
    EXPECT_EQ(pathfinder.FindFlyableTarget(Centre({1, 2}), Centre({0, 9})), Centre({1, 2}));
    EXPECT_EQ(pathfinder.FindFlyableTarget(Centre({0, 3}), Centre({0, 3})), Centre({0, 3}));
}

TEST(Pathfinder, LevelUpdateServesTheRing)
{
    PathfindingLevel room("pathfinding_room");
    EXPECT_EQ(&room.pathfinder().GetLayer(), room.level.Foreground());
    EXPECT_EQ(room.pathfinder().TotalFollowers(), 0);
    room.level.UpdateObjects(); // an empty ring: nothing to do
    EXPECT_EQ(room.pathfinder().TotalFollowers(), 0);
}

} // namespace

namespace {

TEST(Pathfinder, AFullOpenSetEndsTheExpansionEarly)
{
    // An empty map larger than an open set.
    constexpr int w = 128, h = 70;
    SceneTesting::ScratchContent content;
    std::string zeros;
    for (int i = 0; i < w * h; ++i)
        zeros += i ? ",0" : "0";
    std::string layers = SceneTesting::FourFixedLayers(zeros, w, h);
    for (const char* name : {"Chambers", "Parallax", "Lights", "Water", "Verlets", "Fog", "Objects"})
        layers += std::string(",") + R"({"name":")" + name + R"(","type":"objectgroup","objects":[]})";
    content.Level("wide", R"({"tilewidth":16,"tileheight":16,"tilesets":[{"firstgid":1,"source":"../TileSets/tiles.json"}],)"
                          R"("width":128,"height":70,"layers":[)" +
                              layers + "]}");
    LevelTesting::TestWorld world(content.Files());
    Level level;
    level.Initialize(world, false);
    ASSERT_TRUE(level.Load("wide", nullptr));
    Pathfinder& pathfinder = *level.GetPathfinder();
    // A budget of one cycle only keeps the floater query for the hand-filled search below.
    std::vector<Vector2> buffer(8);
    EXPECT_EQ(pathfinder.CalculateIteration(Pathfinder::QueryFloaterNodes, Centre({1, 1}), Centre({9, 9}), buffer, {}, 1.0f, 1), 0);

    Pathfinder::PathfinderContext& forward = pathfinder.ForwardContext();
    pathfinder.Lattice().NewComputation();
    ASSERT_TRUE(forward.InitializeQueue({64, 1}, {64, 1}, 1.0f)); // the cheapest: expanded first
    for (int i = 0; forward.SetSize() < Pathfinder::openSetCapacity - 1; ++i)
        ASSERT_TRUE(forward.InitializeQueue({i % w, 3 + i / w}, {127, 69}, 1.0f));
    EXPECT_FALSE(forward.Iterate({127, 69}, 1.0f, pathfinder.BackwardContext()));
    EXPECT_EQ(forward.SetSize(), Pathfinder::openSetCapacity);
    // Left and right joined; the tile below, third in order, was dropped.
    for (const Point taken : {Point(63, 1), Point(65, 1)})
        EXPECT_EQ(pathfinder.Lattice().GetNode(taken.X, taken.Y)->set, PathfinderQueueMode::FORWARD_QUEUE);
    EXPECT_EQ(pathfinder.Lattice().GetNode(64, 2)->set, PathfinderQueueMode::NO_OWNER);
    EXPECT_EQ(pathfinder.Lattice().GetNode(64, 2)->territory, PathfinderQueueMode::NO_OWNER);
    EXPECT_FALSE(forward.InitializeQueue({100, 2}, {127, 69}, 1.0f));
    level.Dispose();
}

} // namespace
