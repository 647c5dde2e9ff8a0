/*
 * Exercises the cycle between a path follower and the pathfinder that serves it. A follower's
 * Update queues a request in the pathfinder's ring, pathfinder updates work through that ring, and
 * once the path has arrived later follower updates move a crawler along it. Time comes from a
 * manual clock, so crawler movement and request spacing depend only on explicit steps. The tests
 * also cover a full ring, destruction while queued, and what makes a follower ask for a new path.
 */
#include "PathfindingTestSupport.h"

#include "../engine/ManualEngineTime.h"
#include "scene/paths/PathFollower.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using namespace PathfindingTesting;

namespace {

// Holds the level and the clock that followers are built on. Tests declare it before their
// followers, so these are destroyed first, while both still exist.
struct Following {
    PathfindingLevel room{"pathfinding_room"};
    TestSupport::ManualEngineTime time;

    std::unique_ptr<PathFollower> Make(Pathfinder::OnNeighborsRequest request = Pathfinder::QueryFloaterNodes,
                                       int32_t nodes = 64)
    {
        return std::make_unique<PathFollower>(time, room.pathfinder(), request, nodes, 1.0f);
    }
    // Serves the ring until the follower's request is done.
    void Serve(PathFollower& follower)
    {
        // The limit turns a follower that is never served into a failed check instead of an
        // endless loop. A request that needs many search steps stays scheduled over several
        // updates.
        for (int i = 0; i < 1000 && follower.IsScheduled; ++i)
            room.pathfinder().Update();
        EXPECT_FALSE(follower.IsScheduled);
    }
    // The clock moves nowhere else, so updates without a Step between them see no time pass.
    void Step(double seconds = 1.0 / 60) { time.time += seconds; }
};

TEST(PathFollower, TheRingHolds128AndServesOneFollowerPerStep)
{
    Following f;
    Pathfinder& pathfinder = f.room.pathfinder();
    std::vector<std::unique_ptr<PathFollower>> followers;
    // One follower more than the ring holds. Start and target share a tile, so each path is just
    // two points and is finished in a single pathfinder step.
    for (int i = 0; i < 129; ++i) {
        followers.push_back(f.Make());
        followers.back()->Update(Centre({4, 4}), Centre({4, 4}) + Vector2(2, 0), 8, 0);
    }
    EXPECT_EQ(pathfinder.TotalFollowers(), 128);
    EXPECT_TRUE(followers[127]->IsScheduled);
    // Refused: not marked, so it asks again later.
    EXPECT_FALSE(followers[128]->IsScheduled);
    EXPECT_TRUE(followers[128]->NeedsRecalculation());

    f.room.level.UpdateObjects(); // the level serves the ring first
    EXPECT_EQ(followers[0]->PathLength(), 2);
    EXPECT_FALSE(followers[0]->IsScheduled);
    EXPECT_EQ(followers[1]->PathLength(), 0);
    EXPECT_EQ(pathfinder.TotalFollowers(), 127);

    // Serving the first follower freed a slot, so asking again now succeeds.
    followers[128]->Update(Centre({4, 4}), Centre({4, 4}) + Vector2(2, 0), 8, 0);
    EXPECT_TRUE(followers[128]->IsScheduled);
    // The 127 still waiting and the one just admitted make 128 requests, one step each.
    for (int i = 0; i < 128; ++i)
        pathfinder.Update();
    EXPECT_EQ(followers[128]->PathLength(), 2);
    EXPECT_EQ(pathfinder.TotalFollowers(), 0);
}

TEST(PathFollower, AFollowerDestroyedInTheRingLeavesItAndEndsItsComputation)
{
    Following f;
    Pathfinder& pathfinder = f.room.pathfinder();
    f.room.AddObstacle({16, 7}); // the far room cannot be reached: a long search
    auto searching = f.Make();
    auto waiting = f.Make();
    auto behind = f.Make();
    // The order of these calls sets the ring order: the long search is at the head and the others
    // wait behind it.
    searching->Update(Centre({4, 7}), Centre({27, 7}), 8, 0);
    waiting->Update(Centre({4, 4}), Centre({4, 4}) + Vector2(3, 1), 8, 0);
    behind->Update(Centre({5, 4}), Centre({5, 4}), 8, 0);
    pathfinder.Update();
    // The search must be caught halfway, with lattice nodes still marked; otherwise the
    // destruction below would have nothing to clean up.
    ASSERT_NE(pathfinder.Iterations(), 0);
    ASSERT_FALSE(pathfinder.Lattice().IsClean());

    // Destroying the head must also reset the shared search state, or the next follower would
    // continue a computation with someone else's start, finish and marked nodes.
    searching.reset();
    EXPECT_EQ(pathfinder.Iterations(), 0);
    EXPECT_TRUE(pathfinder.Lattice().IsClean());
    EXPECT_TRUE(pathfinder.ForwardContext().IsDone() && pathfinder.BackwardContext().IsDone());
    behind.reset(); // not at the head: only its slot goes

    for (int i = 0; i < 3; ++i)
        pathfinder.Update();
    EXPECT_FALSE(waiting->IsScheduled);
    EXPECT_THAT(std::vector<Vector2>(waiting->Path().begin(), waiting->Path().begin() + waiting->PathLength()),
                ::testing::ElementsAre(Centre({4, 4}), Centre({4, 4}) + Vector2(3, 1)));
    EXPECT_EQ(pathfinder.TotalFollowers(), 0);
}

TEST(PathFollower, AQueuedFollowerOutlivingItsLevelIsLetGo)
{
    Following f;
    auto follower = f.Make();
    follower->Update(Centre({4, 4}), Centre({9, 4}), 8, 0);
    ASSERT_TRUE(follower->IsScheduled);
    // Disposing the level removes the pathfinder while the follower is still queued, so the
    // follower has to be released here, before its own destructor runs.
    f.room.level.Dispose();
    EXPECT_EQ(f.room.level.GetPathfinder(), nullptr);
    EXPECT_FALSE(follower->IsScheduled);
    follower.reset(); // reaches nothing of the gone pathfinder
}

TEST(PathFollower, TheCrawlerLeadsPastTheNextPointAtItsSpeed)
{
    struct Case {
        float maxDistance;
        float speed;
        Vector2 lead;
    };
    // The lead past point 1 is 5, the third argument of Update, when the last one is 0, and 9 when
    // that is 9. Halving the speed does not change it.
    for (const Case& c : {Case{0, 240, {5, 0}}, Case{9, 240, {9, 0}}, Case{9, 120, {9, 0}}}) {
        Following f;
        auto follower = f.Make();
        follower->pathCrawlerSpeed = c.speed;
        const Vector2 start = Centre({4, 7}), target = Centre({10, 7}) + Vector2(3, 0);
        // No path has arrived yet, so the crawler stays at the start.
        EXPECT_EQ(follower->Update(start, target, 5, c.maxDistance), start);
        f.Serve(*follower);
        ASSERT_GT(follower->PathLength(), 3);
        EXPECT_EQ(follower->CurrentIndex(), 1);
        EXPECT_EQ(follower->Crawler().target, Centre({5, 7}) + c.lead) << c.maxDistance;
        f.Step();
        const Vector2 crawler = follower->Update(start, target, 5, c.maxDistance);
        // One step of 1/60 second moves the crawler 4 pixels at speed 240 and 2 pixels at speed
        // 120.
        EXPECT_NEAR(crawler.X, start.X + c.speed / 60, 1e-4) << c.speed;
        EXPECT_EQ(crawler.Y, start.Y);
        EXPECT_FALSE(follower->IsScheduled);
    }
}

TEST(PathFollower, TwoPointPathsHeadForTheSecondPoint)
{
    Following f;
    auto follower = f.Make();
    const Vector2 target = Centre({4, 4}) + Vector2(5, 3);
    follower->Update(Centre({4, 4}) - Vector2(2, 2), target, 6, 0);
    f.Serve(*follower);
    ASSERT_EQ(follower->PathLength(), 2);
    EXPECT_EQ(follower->CurrentIndex(), 1);
    EXPECT_EQ(follower->Crawler().target, target);
    // The length counts only what lies beyond the point being headed for, and here that point is
    // the last one.
    EXPECT_EQ(follower->GetTotalLength(), 0);
    EXPECT_EQ(follower->NodeCount(), 0);
}

TEST(PathFollower, AnOwnerPastTheNextPointAdvancesTwoPointsAtMost)
{
    Following f;
    const Vector2 start = Centre({4, 7}), target = Centre({14, 7});
    // The first position is 2 pixels past tile (6, 7), so the index moves from 1 to 3. The second
    // is a whole tile past point 3, further than a two-point advance reaches, and the index stays
    // at 1.
    for (const auto& [position, index] : {std::pair{Centre({6, 7}) + Vector2(2, 0), 3}, std::pair{Centre({8, 7}), 1}}) {
        auto follower = f.Make();
        follower->Update(start, target, 5, 0);
        f.Serve(*follower);
        ASSERT_EQ(follower->CurrentIndex(), 1);
        EXPECT_EQ(follower->Path()[3], Centre({7, 7}));
        follower->Update(position, target, 5, 0);
        EXPECT_EQ(follower->CurrentIndex(), index) << position.X;
        // Each hop after the current index counts as 16: with 12 points and index 3 that is 16 *
        // (12 - 1 - 3) = 128.
        EXPECT_EQ(follower->GetTotalLength(), 16.0f * static_cast<float>(follower->PathLength() - 1 - std::max(index, 1)));
    }
}

TEST(PathFollower, TargetMovesRequestPathsAtMostEveryTenthOfASecond)
{
    Following f;
    auto follower = f.Make();
    const Vector2 start = Centre({4, 7});
    Vector2 target(160, 120);
    follower->Update(start, target, 5, 0);
    f.Serve(*follower);
    // Moves past the tenth of a second that follows the first request, so the next checks depend
    // on the target alone.
    f.Step(0.2);
    const auto moveTo = [&](Vector2 to) {
        target = to;
        follower->Update(start, target, 5, 0);
        return follower->IsScheduled;
    };
    EXPECT_FALSE(moveTo({160.2f, 120.9f})); // the same pixel
    EXPECT_TRUE(moveTo({161, 120.9f}));
    f.Serve(*follower);
    // Only 0.05 seconds after the last request the move is refused. Another 0.06 makes 0.11, and
    // the same target is then accepted, so a refused move is not taken as handled.
    f.Step(0.05);
    EXPECT_FALSE(moveTo({170, 120}));
    EXPECT_FALSE(follower->NeedsRecalculation());
    f.Step(0.06);
    EXPECT_TRUE(moveTo({170, 120}));
}

TEST(PathFollower, ObstacleChangesRequestPaths)
{
    Following f;
    auto follower = f.Make();
    const Vector2 start = Centre({4, 7}), target = Centre({10, 7});
    follower->Update(start, target, 5, 0);
    f.Serve(*follower);
    // Submits a complete obstacle list and reports whether it called for a new path. The clock
    // stands still throughout, so these requests are not held back by the wait that applies to
    // target moves.
    const auto obstacles = [&](std::vector<Point> tiles) {
        follower->BeginAddingObstacles();
        for (const Point& tile : tiles)
            follower->AddDynamicObstacle(tile);
        follower->DoneAddingObstacles();
        // Read before Update, which may turn the wish into a queued request.
        const bool wanted = follower->NeedsRecalculation();
        follower->Update(start, target, 5, 0);
        if (follower->IsScheduled)
            f.Serve(*follower);
        return wanted;
    };
    EXPECT_TRUE(obstacles({{7, 7}}));
    EXPECT_EQ(std::find(follower->Path().begin(), follower->Path().begin() + follower->PathLength(), Centre({7, 7})),
              follower->Path().begin() + follower->PathLength()); // the path goes round it
    // Submitting the same list again is no change, so rebuilding it does not cost a new search.
    EXPECT_FALSE(obstacles({{7, 7}}));
    EXPECT_TRUE(obstacles({{7, 7}, {8, 8}}));
    EXPECT_TRUE(obstacles({{8, 8}})); // one dropped

    // Clearing an empty list drops a pending request; one already queued stays queued.
    follower->ClearObstacles();
    // The list still held (8, 8), so emptying it counts as a change; the second call finds it
    // already empty.
    EXPECT_TRUE(follower->NeedsRecalculation());
    follower->ClearObstacles();
    EXPECT_FALSE(follower->NeedsRecalculation());
    // With the path gone, the unchanged target is enough to queue a request again.
    follower->ClearPath(start);
    follower->Update(start, target, 5, 0);
    ASSERT_TRUE(follower->IsScheduled);
    follower->ClearObstacles();
    EXPECT_TRUE(follower->IsScheduled);
    EXPECT_EQ(f.room.pathfinder().TotalFollowers(), 1);
}

TEST(PathFollower, WithoutAPathTheCrawlerReturnsToTheRequestStart)
{
    Following f;
    // Closes the gap to the far room, so the search ends without a path.
    f.room.AddObstacle({16, 7});
    auto follower = f.Make();
    const Vector2 start = Centre({4, 7});
    follower->Update(start, Centre({27, 7}), 5, 0);
    f.Serve(*follower);
    EXPECT_EQ(follower->PathLength(), 0);
    EXPECT_FALSE(follower->IsComplete());
    EXPECT_EQ(follower->Crawler().target, start);
    // The owner drifted meanwhile: the crawler comes back.
    f.Step();
    // The result is the start of the failed request, not the owner's new position 30 pixels to the
    // right.
    EXPECT_EQ(follower->Update(start + Vector2(30, 0), Centre({27, 7}), 5, 0), start);
}

} // namespace
