#include <gtest/gtest.h>

#include <algorithm>

#include "PhysicsTestSupport.h"
#include "physics/PhysicsError.h"

using namespace PhysicsTesting;

namespace {

bool Listed(TestGrid& grid, std::int32_t bx, std::int32_t by, const Body& body)
{
    const auto& objects = grid.GetBucket(bx, by)->objects;
    return std::count(objects.begin(), objects.end(), &body) == 1;
}

std::size_t Listings(TestGrid& grid, const Body& body)
{
    std::size_t n = 0;
    for (std::int32_t i = 0; i < grid.BucketsW() * grid.BucketsH(); ++i) {
        const auto& objects = grid.GetBucketByIndex(i)->objects;
        n += static_cast<std::size_t>(std::count(objects.begin(), objects.end(), &body));
    }
    return n;
}

class BodyTest : public testing::Test {
protected:
    BodyTest() { world.SetLevel(&grid); }
    TestHost host;
    TestGrid grid{10, 10};
    PhysicsSystem world{host};
};

TEST_F(BodyTest, IdsFromTheWorldAndKindCodes)
{
    PhysicalPoint p(Vector2(), 1, 1, 1), q(Vector2(), 1, 1, 1);
    ProbeBody first(&world, &p), second(&world, &q);
    EXPECT_EQ(first.uniqueID, 0u);
    EXPECT_EQ(second.uniqueID, 1u);
    EXPECT_EQ(first.collisionTypeA, BodyType::SINGLE_POINT_BODY_A);
    EXPECT_EQ(first.collisionTypeB, BodyType::SINGLE_POINT_BODY_B);
    EXPECT_FALSE(first.IsActive());
    EXPECT_FALSE(first.IsDynamic());
    EXPECT_EQ(first.DynamicIndex(), -1);
    EXPECT_EQ(first.GetBucketSpan(), BucketSpan::None());
    EXPECT_TRUE(first.canBeHeld);
    EXPECT_EQ(first.grabImportance, GrabPriority::BACKGROUND);
    EXPECT_EQ(first._buoyancyCoef, 1.0f);

    PhysicalPoint r(Vector2(), 1, 1, 1);
    ProbeBody detached(nullptr, &r);
    EXPECT_EQ(detached.uniqueID, 0u);
}

// The level's named unions are made of the single categories they stand for.
TEST(CollisionMask, NamedUnions)
{
    using M = CollisionMask;
    const struct {
        M named;
        std::uint64_t value;
        M parts;
    } cases[] = {
        {M::LEVEL_SOLID, 0x81001, M::LEVEL_BLOCK | M::WATER_BLOCK | M::PIPE_BLOCK},
        {M::LEVEL_SHADOW, 0x1001, M::LEVEL_BLOCK | M::WATER_BLOCK},
        {M::LEVEL_ALL, 0x81011, M::LEVEL_SOLID | M::LEVEL_PLATFORM},
        {M::BIOMASS, 0x108002, M::LIGHT_BIOMASS | M::DARK_BIOMASS | M::COCOON},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<std::uint64_t>(c.named), c.value);
        EXPECT_EQ(c.named, c.parts);
    }
    EXPECT_FALSE(Meets(M::LEVEL_ALL, M::CHARACTER));
    EXPECT_TRUE(Meets(M::LEVEL_SOLID, M::PIPE_BLOCK));
}

TEST_F(BodyTest, ActivationListsTheBodyInEveryBucketOfItsBox)
{
    PhysicalPoint p(Vector2(-10, 30), 1, 1, 1);
    ProbeBody body(&world, &p, 20.0f);
    body.Activate();
    // Box (-30, 10)-(10, 50): column 0 only, rows 0 and 1.
    EXPECT_EQ(body.GetBucketSpan(), (BucketSpan{0, 0, 0, 1}));
    EXPECT_TRUE(Listed(grid, 0, 0, body));
    EXPECT_TRUE(Listed(grid, 0, 1, body));
    EXPECT_EQ(Listings(grid, body), 2u);
}

TEST_F(BodyTest, ABodyInTheFirstBucketIsListedToo)
{
    PhysicalPoint p(Vector2(8, 8), 1, 1, 1);
    ProbeBody body(&world, &p);
    body.Activate();
    EXPECT_EQ(body.GetBucketSpan(), (BucketSpan{0, 0, 0, 0}));
    EXPECT_TRUE(Listed(grid, 0, 0, body));
}

TEST_F(BodyTest, RelistedOnlyWhenTheSpanChanges)
{
    PhysicalPoint a(Vector2(40, 40), 1, 1, 1), b(Vector2(50, 50), 1, 1, 1);
    ProbeBody first(&world, &a), second(&world, &b);
    first.Activate();
    second.Activate();
    auto& bucket = grid.GetBucket(1, 1)->objects;
    ASSERT_EQ(bucket, (std::vector<Body*>{&first, &second}));

    first.MoveTo(Vector2(44, 44)); // same bucket: the listing keeps its place
    EXPECT_EQ(bucket, (std::vector<Body*>{&first, &second}));

    first.TeleportTo(Vector2(100, 40)); // box (96, 36)-(104, 44): column 3 only
    EXPECT_EQ(first.GetBucketSpan(), (BucketSpan{3, 3, 1, 1}));
    EXPECT_EQ(bucket, (std::vector<Body*>{&second}));
    EXPECT_TRUE(Listed(grid, 3, 1, first));
    EXPECT_EQ(Listings(grid, first), 1u);

    first.TeleportTo(Vector2(-100, -100)); // off the grid: listed nowhere
    EXPECT_TRUE(first.GetBucketSpan().IsEmpty());
    EXPECT_EQ(Listings(grid, first), 0u);
}

TEST_F(BodyTest, ANonFiniteBoxIsListedNowhere)
{
    PhysicalPoint p(Vector2(40, 40), 1, 1, 1);
    ProbeBody body(&world, &p);
    body.Activate();
    body.TeleportTo(Vector2(std::numeric_limits<float>::quiet_NaN(), 40));
    EXPECT_EQ(body.GetBucketSpan(), BucketSpan::None());
    EXPECT_EQ(Listings(grid, body), 0u);
}

TEST_F(BodyTest, DeactivationUnlistsAndRepeatsAreHarmless)
{
    PhysicalPoint p(Vector2(40, 40), 1, 1, 1);
    ProbeBody body(&world, &p);
    body.Deactivate(); // inactive: nothing, no guard either
    p.PrepareForThreading();
    EXPECT_NO_THROW(body.Deactivate());
    p._isInThread = false;

    body.Activate();
    p.PrepareForThreading();
    EXPECT_NO_THROW(body.Activate()); // active already
    p._isInThread = false;
    body.Deactivate();
    EXPECT_FALSE(body.IsActive());
    EXPECT_EQ(body.GetBucketSpan(), BucketSpan::None());
    EXPECT_EQ(Listings(grid, body), 0u);
}

TEST_F(BodyTest, ActivationRevivesADestroyedPoint)
{
    PhysicalPoint p(Vector2(40, 40), 1, 1, 1);
    ProbeBody body(&world, &p);
    body.Destroy();
    EXPECT_TRUE(p.isDestroyed);
    body.Activate();
    EXPECT_FALSE(p.isDestroyed);
    body.RemoveReferences();
    EXPECT_TRUE(p.isDestroyed);
    EXPECT_FALSE(body.IsActive());
    EXPECT_EQ(Listings(grid, body), 0u);
}

TEST(Body, WithoutALevelNothingIsListed)
{
    TestHost host;
    PhysicsSystem world(host);
    PhysicalPoint p(Vector2(40, 40), 1, 1, 1);
    ProbeBody body(&world, &p);
    body.Activate();
    EXPECT_TRUE(body.IsActive());
    EXPECT_EQ(body.GetBucketSpan(), BucketSpan::None());
    RecordingDraw draw;
    world.DrawDebug({0, 0}, 640, 360, 1.0f, draw);
    EXPECT_TRUE(draw.rects.empty());
}

TEST_F(BodyTest, RegistrationAndImmediateRemovalOutsideTheStep)
{
    PhysicalPoint a(Vector2(), 1, 1, 1), b(Vector2(), 1, 1, 1);
    ProbeBody first(&world, &a), second(&world, &b);
    first.SetIsDynamic(true);
    second.SetIsDynamic(true);
    first.SetIsDynamic(true);
    EXPECT_EQ(world.DynamicBodies(), (std::vector<Body*>{&first, &second}));
    EXPECT_EQ(second.DynamicIndex(), 1);

    first.SetIsDynamic(false);
    EXPECT_FALSE(first.IsDynamic());
    EXPECT_EQ(first.DynamicIndex(), -1);
    EXPECT_EQ(second.DynamicIndex(), 0);
    EXPECT_EQ(world.DynamicBodies(), (std::vector<Body*>{&second}));
}

TEST_F(BodyTest, UnregisteringDuringTheStepWaitsForTheNextStep)
{
    PhysicalPoint a(Vector2(40, 40), 1, 1, 0);
    ProbeBody body(&world, &a);
    body.SetIsDynamic(true);
    body.onUpdate = [&] {
        body.SetIsDynamic(false);
        body.SetIsDynamic(true); // ignored while pending
    };
    world.Update();
    EXPECT_TRUE(body.IsPendingStatic());
    EXPECT_TRUE(body.IsDynamic());
    EXPECT_FALSE(body.CanSimulate());
    EXPECT_EQ(body.DynamicIndex(), 0);
    world.SynchronizeWithMainThread();
    body.onUpdate = nullptr;
    world.Update();
    EXPECT_FALSE(body.IsDynamic());
    EXPECT_FALSE(body.IsPendingStatic());
    EXPECT_EQ(body.DynamicIndex(), -1);
    EXPECT_TRUE(world.DynamicBodies().empty());
    world.SynchronizeWithMainThread();
}

TEST_F(BodyTest, GuardedOperationsRefuseWhileThePointIsHandedOver)
{
    PhysicalPoint p(Vector2(40, 40), Vector2(1, 0), 1, 1, 0);
    ProbeBody body(&world, &p);
    body.Activate();
    p.PrepareForThreading();
    const std::vector<std::pair<const char*, std::function<void()>>> guarded = {
        {"BuoyancyCoef", [&] { (void)body.BuoyancyCoef(); }},
        {"SetBuoyancyCoef", [&] { body.SetBuoyancyCoef(2); }},
        {"FluidSubmergence", [&] { (void)body.GetFluidSubmergence(); }},
        {"SetFluidSubmergence", [&] { body.SetFluidSubmergence({}); }},
        {"LastTimeSubmerged", [&] { (void)body.LastTimeSubmerged(); }},
        {"SetLastTimeSubmerged", [&] { body.SetLastTimeSubmerged(3); }},
        {"SetIsDynamic", [&] { body.SetIsDynamic(true); }},
        {"Deactivate", [&] { body.Deactivate(); }},
        {"Destroy", [&] { body.Destroy(); }},
        {"RemoveReferences", [&] { body.RemoveReferences(); }},
        {"Hold", [&] { body.Hold(Vector2(), 1); }},
        {"UpdateAABB", [&] { body.UpdateAABB(); }},
    };
    for (const auto& [name, call] : guarded) {
        SCOPED_TRACE(name);
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const PhysicsError& e) {
            EXPECT_STREQ(e.what(), "Can't read this property in this thread.");
        }
    }
    EXPECT_TRUE(body.IsActive());
    EXPECT_FALSE(body.IsDynamic());
    EXPECT_FALSE(p.isDestroyed);
    EXPECT_EQ(body._buoyancyCoef, 1.0f);
    EXPECT_EQ(p._velocity, Vector2(1, 0));
}

TEST(Body, HoldSteersTowardsTheTarget)
{
    struct Case {
        const char* name;
        Vector2 target;
        bool canBeHeld;
        Vector2 expected;
    };
    // Point at the origin moving (1, 0), mass 2, smooth 0.5.
    const Case cases[] = {
        // 200 px away: d shortened to (128, 0), no damping, f = min(1, 12.8) × 0.5 / 2 = 0.25.
        {"far", {200, 0}, true, {1 + 0.25f * 127, 0}},
        // 30 px away: damping -0.05 × v, f = min(1, 3) × 0.5 / 2 = 0.25.
        {"near", {30, 0}, true, {1 - 0.05f + 0.25f * 29, 0}},
        {"cannot be held", {30, 0}, false, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PhysicalPoint p(Vector2(0, 0), Vector2(1, 0), 2, 1, 1);
        ProbeBody body(nullptr, &p);
        body.canBeHeld = c.canBeHeld;
        body.Hold(c.target, 0.5f);
        EXPECT_FLOAT_EQ(p._velocity.X, c.expected.X);
        EXPECT_EQ(p._velocity.Y, 0.0f);
    }
}

TEST(Body, SubscribersHearEventsInOrderAndMayLeaveWhileCalled)
{
    PhysicalPoint p(Vector2(), 1, 1, 1);
    ProbeBody body(nullptr, &p);
    std::vector<int> heard;
    Body::Subscribers<Body::CollisionEvent>::Token second = 0;
    body.OnCollision.Subscribe([&](const BodyCollision&) {
        heard.push_back(1);
        body.OnCollision.Unsubscribe(second);
    });
    second = body.OnCollision.Subscribe([&](const BodyCollision&) { heard.push_back(2); });
    body.EmitCollisionEvent(BodyCollision(&body, nullptr, {}, {}));
    body.EmitCollisionEvent(BodyCollision(&body, nullptr, {}, {}));
    EXPECT_EQ(heard, (std::vector<int>{1, 2, 1}));

    std::vector<Vector2> walls;
    body.OnWallCollision.Subscribe([&](Body& b, const WallCollision& w) {
        EXPECT_EQ(&b, &body);
        walls.push_back(w.normal);
    });
    body.EmitWallCollisionEvent(WallCollision(&body, {}, {}, Vector2(0, -1), {}, 0));
    EXPECT_EQ(walls, (std::vector<Vector2>{{0, -1}}));
}

TEST_F(BodyTest, BodyBucketsDrawThemselves)
{
    PhysicalPoint p(Vector2(32, 40), 1, 1, 1);
    ProbeBody body(&world, &p);
    body.Activate(); // (28, 36)-(36, 44): two buckets
    RecordingDraw draw;
    body.DrawBuckets(draw);
    EXPECT_EQ(draw.lines.size(), 8u);
}

} // namespace
