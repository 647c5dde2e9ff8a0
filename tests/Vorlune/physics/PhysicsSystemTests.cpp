/*
 * Checks the world's step from the outside: the swap-remove lists behind bodies and constraints,
 * the order of calls within Update, when removals are refused or queued, and how collision records
 * reach their listeners. Update steps the constraints, then the bodies, and leaves the collision
 * pass pending; SynchronizeWithMainThread ends that pass and raises its records to the handlers.
 * ScriptedWorld replaces the pass with fixed records, so that no real geometry is needed to
 * produce a collision. The last tests cover logging, unit conversion, debug drawing, teardown
 * order and the state hash.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsTestSupport.h"
#include "physics/PhysicsError.h"

using namespace PhysicsTesting;

namespace {

// A world whose collision pass hands out prepared records (the pass itself is the thread's).
class ScriptedWorld : public PhysicsSystem {
public:
    using PhysicsSystem::PhysicsSystem;
    // Disposes while the record vectors and the override still exist. In the base destructor it
    // would be too late, because CollisionPass no longer dispatches to this class there.
    ~ScriptedWorld() override { Dispose(); }
    // Copied into the world's event lists on every pass, so a test that wants a quiet later step
    // must clear it.
    std::vector<BodyCollision> bodyRecords;
    std::vector<WallCollision> wallRecords;
    std::function<void()> duringPass;

protected:
    void CollisionPass() override
    {
        // An empty std::function throws when called, so tests that set no hook need this check.
        if (duringPass)
            duringPass();
        collisionEvents.insert(collisionEvents.end(), bodyRecords.begin(), bodyRecords.end());
        wallCollisionEvents.insert(wallCollisionEvents.end(), wallRecords.begin(), wallRecords.end());
    }
};

class WorldTest : public testing::Test {
protected:
    WorldTest() { world.SetLevel(&grid); }
    TestHost host;
    TestGrid grid{4, 4};
    ScriptedWorld world{host};

    // Closes a window that may still be open before it starts the next step. The new step's window
    // is left open, so the caller has to synchronise once more to see its records.
    void Step()
    {
        world.SynchronizeWithMainThread();
        world.Update();
    }
};

// The least that the list templates ask of an element: an index, and a way to leave the list. An
// index of -1 means that it is in no list.
struct Entity {
    std::int32_t index = -1;
    std::int32_t DynamicIndex() const { return index; }
    void RemoveFromDynamic(Entity* last)
    {
        // Makes a second removal harmless, as it must be when an entity was queued twice.
        if (index == -1)
            return;
        // The moved entity takes over the vacated slot's index. This has to come before the reset
        // below, or it would receive -1.
        if (last)
            last->index = index;
        index = -1;
    }
};

TEST(EntityList, SwapRemoveKeepsIndicesTrue)
{
    Entity a, b, c;
    std::vector<Entity*> list;
    // a comes twice; by the second call its index is no longer -1, so the list keeps one entry for
    // it.
    for (Entity* e : {&a, &b, &c, &a})
        PhysicsSystem::AddEntity(list, *e, e->index);
    EXPECT_EQ(list, (std::vector<Entity*>{&a, &b, &c}));

    Entity* last = nullptr;
    // The list is a, b, c. Removing index 0 moves c from the end into slot 0 and reports c through
    // last, so that RemoveFromDynamic can set its index from 2 to 0.
    PhysicsSystem::RemoveEntity(list, a.index, last); // the middle of the list after this is c
    a.RemoveFromDynamic(last);
    EXPECT_EQ(list, (std::vector<Entity*>{&c, &b}));
    EXPECT_EQ(c.index, 0);
    EXPECT_EQ(a.index, -1);

    PhysicsSystem::RemoveEntity(list, b.index, last); // the last entry
    b.RemoveFromDynamic(last);
    EXPECT_EQ(list, (std::vector<Entity*>{&c}));
    EXPECT_EQ(b.index, -1);
    EXPECT_EQ(c.index, 0);

    // Index -1 removes nothing, and last is reset to null so that no stale entity gets renumbered.
    PhysicsSystem::RemoveEntity(list, -1, last);
    EXPECT_EQ(last, nullptr);
    EXPECT_EQ(list.size(), 1u);
}

TEST(EntityList, QueuedTwiceRemovedOnce)
{
    Entity a, b;
    std::vector<Entity*> list, queue{&a, &a};
    PhysicsSystem::AddEntity(list, a, a.index);
    PhysicsSystem::AddEntity(list, b, b.index);
    // The first entry for a moves b into slot 0. If the second one still used a's old index 0, it
    // would throw b out.
    PhysicsSystem::Deactivate(queue, list);
    EXPECT_EQ(list, (std::vector<Entity*>{&b}));
    EXPECT_EQ(b.index, 0);
    EXPECT_TRUE(queue.empty());
}

TEST_F(WorldTest, StepOrderConstraintsThenEachBody)
{
    std::vector<std::string> log;
    // A constraint joins the world's list on construction, whereas the bodies below have to be
    // made dynamic first.
    TestConstraint joint(&world, &log, "joint");
    PhysicalPoint pa(Vector2(40, 40), 1, 1, 1), pb(Vector2(80, 40), 1, 1, 1), pc(Vector2(20, 20), 1, 1, 1);
    ProbeBody a(&world, &pa, 4, &log, "a"), b(&world, &pb, 4, &log, "b"), asleep(&world, &pc, 4, &log, "c");
    a.SetIsDynamic(true);
    b.SetIsDynamic(true);
    asleep.SetIsDynamic(true);
    asleep.isPendingStatic = true; // cannot simulate: skipped
    host.time = 12.5;
    world.TmpRaycasts().emplace_back(); // a hit of the last step
    world.Update();
    EXPECT_TRUE(world.TmpRaycasts().empty());
    // Each body runs through its whole sequence before the next one starts, so b is prepared only
    // after a has been handed to the thread.
    EXPECT_EQ(log, (std::vector<std::string>{"joint.Update", "a.Prepare", "a.Update", "a.UpdateAABB",
                                             "a.PrepareForThreading", "b.Prepare", "b.Update", "b.UpdateAABB",
                                             "b.PrepareForThreading"}));
    EXPECT_EQ(world.Time(), 12.5);
    // Update has returned, so the loop is over, but the pass counts as running until the
    // synchronisation.
    EXPECT_TRUE(world.IsInsideThread());
    EXPECT_FALSE(world.IsInsideLoop());
    EXPECT_TRUE(pa._isInThread);
    // A skipped body never reaches PrepareForThreading, so its point stays open to the guarded
    // accessors.
    EXPECT_FALSE(pc._isInThread);
    world.SynchronizeWithMainThread();
    EXPECT_FALSE(world.IsInsideThread());
    EXPECT_FALSE(pa._isInThread);
    asleep.isPendingStatic = false;
}

TEST(PhysicsSystem, WithoutALevelTheStepDoesNothing)
{
    TestHost host;
    // No SetLevel call follows, so Update neither steps the joint and body nor starts a pass, and
    // the synchronisations have nothing to end.
    ScriptedWorld world(host);
    std::vector<std::string> log;
    TestConstraint joint(&world, &log, "joint");
    PhysicalPoint p(Vector2(40, 40), 1, 1, 1);
    ProbeBody body(&world, &p, 4, &log, "a");
    body.SetIsDynamic(true);
    bool passed = false;
    world.duringPass = [&] { passed = true; };
    world.SynchronizeWithMainThread();
    world.Update();
    world.SynchronizeWithMainThread();
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(world.IsInsideThread());
    EXPECT_FALSE(passed);
}

TEST_F(WorldTest, InsideTheLoopImmediateRemovalIsRefused)
{
    PhysicalPoint pa(Vector2(40, 40), 1, 1, 1), pb(Vector2(80, 40), 1, 1, 1);
    ProbeBody a(&world, &pa), b(&world, &pb);
    a.SetIsDynamic(true);
    b.SetIsDynamic(true);
    std::vector<std::string> log;
    TestConstraint joint(&world, &log, "joint");
    // Constraints are stepped inside the loop, which makes this hook the place to try a removal
    // there. Both errors are caught here so that they don't leave Update, and afterwards both
    // lists must be unchanged.
    joint.onUpdate = [&] {
        try {
            world.RemoveDynamicBody(b);
            ADD_FAILURE();
        } catch (const PhysicsError& e) {
            EXPECT_STREQ(e.what(), "Can't remove a dynamic body from within the physics loop.");
        }
        try {
            world.RemoveConstraint(joint);
            ADD_FAILURE();
        } catch (const PhysicsError& e) {
            EXPECT_STREQ(e.what(), "Can't remove a constraint from within the physics loop.");
        }
    };
    world.Update();
    EXPECT_EQ(world.DynamicBodies(), (std::vector<Body*>{&a, &b}));
    EXPECT_EQ(world.Constraints(), (std::vector<Constraint*>{&joint}));
    world.SynchronizeWithMainThread();
}

TEST_F(WorldTest, DeactivationWaitsWhileTheStepOrThePassRuns)
{
    std::vector<std::string> log;
    TestConstraint first(&world, &log, "first"), second(&world, &log, "second"), third(&world, &log, "third");
    // Inside the loop: queued.
    first.onUpdate = [&] { third.Deactivate(); };
    world.Update();
    EXPECT_EQ(world.Constraints().size(), 3u);
    // While the pass runs (the window in which the frame is drawn): queued as well.
    second.Deactivate();
    EXPECT_EQ(world.Constraints().size(), 3u);
    world.SynchronizeWithMainThread();
    // Idle (where collision handlers run): at once.
    first.onUpdate = nullptr;
    // Drops the first step's entries, among them those of second and third, so that the check
    // below sees this step alone.
    log.clear();
    world.Update();
    // The queue was applied before any constraint stepped.
    EXPECT_EQ(log, (std::vector<std::string>{"first.Update"}));
    EXPECT_EQ(world.Constraints(), (std::vector<Constraint*>{&first}));
    world.SynchronizeWithMainThread();
    first.Deactivate();
    EXPECT_TRUE(world.Constraints().empty());
    EXPECT_EQ(first.DynamicIndex(), -1);
    // Activating twice must list the constraint once.
    first.Activate();
    first.Activate();
    EXPECT_EQ(world.Constraints(), (std::vector<Constraint*>{&first}));
}

TEST_F(WorldTest, RecordsRaisedToBothBodiesInOrder)
{
    PhysicalPoint pa(Vector2(40, 40), 1, 1, 0), pb(Vector2(48, 40), 1, 1, 0), pc(Vector2(60, 40), 1, 1, 0);
    ProbeBody a(&world, &pa), b(&world, &pb), c(&world, &pc);
    std::vector<std::string> heard;
    auto listen = [&](ProbeBody& body, const char* name) {
        // name is copied because it is a parameter of listen, which has returned long before the
        // handler runs. Everything else captured here lives in the test body.
        body.OnCollision.Subscribe([&, name](const BodyCollision& bc) {
            // Writes listener, record's a, record's b: "b<b>a" means that b heard a record with
            // itself as a.
            heard.push_back(std::string(name) + (bc.a == &a ? "<a" : bc.a == &b ? "<b" : "<c") +
                            (bc.b == &a ? ">a" : bc.b == &b ? ">b" : ">c"));
            // Handlers run after the hand-back: guarded reads work.
            EXPECT_EQ(bc.ImpactPoint(), bc.a->center->Position() + bc.positionDifference);
        });
    };
    listen(a, "a");
    listen(b, "b");
    listen(c, "c");
    a.SetIsDynamic(true);
    b.SetIsDynamic(true);
    // Each record is raised to its first body, then to its second with the roles swapped, so that
    // every listener sees itself as a. c is never made dynamic and still hears its record.
    world.bodyRecords = {BodyCollision(&a, &b, Vector2(1, 0), Vector2(8, 0)),
                         BodyCollision(&c, &a, Vector2(), Vector2(-20, 0))};
    world.Update();
    EXPECT_TRUE(heard.empty());
    world.SynchronizeWithMainThread();
    EXPECT_EQ(heard, (std::vector<std::string>{"a<a>b", "b<b>a", "c<c>a", "a<a>c"}));

    // Each record once: the next synchronisation raises only that step's records.
    heard.clear();
    world.bodyRecords.clear();
    // The pass now adds nothing, so an event at the next synchronisation could only be a leftover
    // of the first step.
    Step();
    world.SynchronizeWithMainThread();
    EXPECT_TRUE(heard.empty());
}

TEST_F(WorldTest, RecordsOfAGoneBodyAreSkipped)
{
    PhysicalPoint pa(Vector2(40, 40), 1, 1, 0), pb(Vector2(48, 40), 1, 1, 0);
    ProbeBody a(&world, &pa);
    auto b = std::make_unique<ProbeBody>(&world, &pb);
    int heardByA = 0, wallsHeard = 0;
    a.OnCollision.Subscribe([&](const BodyCollision&) { ++heardByA; });
    a.OnWallCollision.Subscribe([&](Body&, const WallCollision&) { ++wallsHeard; });
    a.SetIsDynamic(true);
    b->SetIsDynamic(true);
    // Both records must be dropped, one because b is destroyed before they are raised, the other
    // because it has no first body. a hears neither, although it is alive itself.
    world.bodyRecords = {BodyCollision(&a, b.get(), {}, {}), BodyCollision(nullptr, &a, {}, {})};
    // The first belongs to b and is dropped; the second must still reach a, so one gone body does
    // not stop the rest.
    world.wallRecords = {WallCollision(b.get(), {}, {}, {}, {}, 0), WallCollision(&a, {}, {}, {}, {}, 0)};
    world.Update();
    b.reset(); // gone before the records are raised
    world.SynchronizeWithMainThread();
    EXPECT_EQ(heardByA, 0);
    EXPECT_EQ(wallsHeard, 1);
    EXPECT_EQ(world.DynamicBodies(), (std::vector<Body*>{&a}));
}

TEST_F(WorldTest, AHandlerMayDestroyTheOtherBody)
{
    PhysicalPoint pa(Vector2(40, 40), 1, 1, 0), pb(Vector2(48, 40), 1, 1, 0);
    ProbeBody a(&world, &pa);
    auto b = std::make_unique<ProbeBody>(&world, &pb);
    int heardByB = 0;
    b->OnCollision.Subscribe([&](const BodyCollision&) { ++heardByB; });
    // a is told first, so b is destroyed between the two halves of the same record, and the second
    // half must be left out.
    a.OnCollision.Subscribe([&](const BodyCollision&) { b.reset(); });
    a.SetIsDynamic(true);
    world.bodyRecords = {BodyCollision(&a, b.get(), {}, {})};
    world.Update();
    world.SynchronizeWithMainThread();
    EXPECT_EQ(heardByB, 0);
    EXPECT_EQ(b, nullptr);
}

TEST_F(WorldTest, WallRecordsGoToTheirBody)
{
    PhysicalPoint pa(Vector2(40, 40), 1, 1, 0);
    ProbeBody a(&world, &pa);
    std::vector<float> distances;
    a.OnWallCollision.Subscribe([&](Body&, const WallCollision& w) { distances.push_back(w.distance); });
    a.SetIsDynamic(true);
    world.wallRecords = {WallCollision(&a, {}, {}, {}, {}, 2), WallCollision(&a, {}, {}, {}, {}, 1)};
    world.Update();
    world.SynchronizeWithMainThread();
    // The records arrive in the order the pass wrote them, not sorted by distance.
    EXPECT_EQ(distances, (std::vector<float>{2, 1}));
}

TEST(PhysicsSystem, LogsItsLifeWithoutAThread)
{
    LogCapture capture;
    {
        TestHost host;
        PhysicsSystem world(host);
        world.Dispose();
        // A second Dispose, and the destructor after it, must not log again. The check stands
        // outside the inner scope so that the destructor is counted too.
        world.Dispose();
    }
    EXPECT_EQ(capture.lines, (std::vector<std::string>{"Physics initialized.", "Physics uninitialized."}));
}

TEST(PhysicsSystem, UnitConversionsMakeNewArrays)
{
    // One metre is 20 pixels, so (20, 40) becomes (1, 2).
    EXPECT_EQ(PhysicsSystem::PixelsToMeters({{20, 40}}), (std::vector<Vector2>{{1, 2}}));
    EXPECT_EQ(PhysicsSystem::MetersToPixels({{1, 2}, {0, 0}}), (std::vector<Vector2>{{20, 40}, {0, 0}}));
    EXPECT_TRUE(PhysicsSystem::PixelsToMeters({}).empty());
}

TEST_F(WorldTest, DebugViewDrawsTheBodiesOfTheVisibleBuckets)
{
    PhysicalPoint pa(Vector2(40, 40), 1, 1, 0), pb(Vector2(120, 120), 1, 1, 0), pc(Vector2(32, 10), 1, 1, 0);
    ProbeBody a(&world, &pa), far(&world, &pb), across(&world, &pc);
    a.Activate();
    far.Activate();
    across.Activate(); // listed in two visible buckets: drawn twice
    RecordingDraw draw;
    // The view is 64 by 48 pixels and buckets are 32 wide. a gives one rectangle, across spans x
    // 28 to 36 over the border at 32 and gives two, and far in bucket (3, 3) gives none: 3 in all.
    world.DrawDebug({0, 0}, 64, 48, 1.0f, draw);
    EXPECT_EQ(draw.rects.size(), 3u);
}

TEST_F(WorldTest, BodiesAndJointsMayOutliveTheWorld)
{
    auto other = std::make_unique<ScriptedWorld>(host);
    PhysicalPoint p(Vector2(40, 40), 1, 1, 0);
    ProbeBody body(other.get(), &p);
    TestConstraint joint(other.get(), nullptr, "joint");
    body.SetIsDynamic(true);
    // The world goes first and has to clear the pointers to itself in the body, the joint and the
    // point, since all three are still used or destroyed later.
    other.reset();
    EXPECT_EQ(body.parentSystem, nullptr);
    EXPECT_EQ(joint.parentSystem, nullptr);
    EXPECT_EQ(p.World(), nullptr);
    // Without a world there is nothing to hold the change back, so it applies at once.
    p.SetPosition(Vector2(1, 1));
    EXPECT_EQ(p.displayPosition, Vector2(1, 1));
}

} // namespace

TEST(PhysicsStateHash, CoversEveryPointsPositionAndVelocityWhateverTheOrderTheyJoinedIn)
{
    TestHost host;
    using State = std::array<float, 4>;
    // Builds a fresh world for each call, so nothing carries over between hashes. A state is x, y,
    // then the velocity's x and y. The points are declared after the world and so are destroyed
    // before it.
    auto hashOf = [&host](std::vector<State> states) {
        PhysicsSystem world(host);
        std::vector<std::unique_ptr<PhysicalPoint>> points;
        for (const State& s : states) {
            points.push_back(std::make_unique<PhysicalPoint>(Vector2(s[0], s[1]), Vector2(s[2], s[3]), 1.0f, 1.0f, 1.0f));
            points.back()->SetWorld(&world);
        }
        return world.StateHash();
    };
    const std::vector<State> states{{1, 2, 3, 4}, {5, 6, 7, 8}, {-1, 0.5f, 0, 0}};
    const uint64_t hash = hashOf(states);
    EXPECT_EQ(hashOf({states[2], states[0], states[1]}), hash);
    EXPECT_NE(hashOf({states[0], states[1]}), hash);
    // 0 and -0.0f compare equal as floats but differ in the sign bit.
    EXPECT_NE(hashOf({states[0], states[1], {-1, 0.5f, 0, -0.0f}}), hash); // the exact bits count
    EXPECT_NE(hashOf({states[0], states[1], {-1, 0.5f, 1e-7f, 0}}), hash);
    // The same numbers with x and y swapped, (2, 1) for (1, 2), must count as another state.
    EXPECT_NE(hashOf({{2, 1, 3, 4}, states[1], states[2]}), hash);
    EXPECT_NE(hashOf({}), hash);
}
