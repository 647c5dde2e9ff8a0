// Gate bodies: the grid a rectangle gets under each rounding, what every body is, moving and
// switching the grid, and its one collision event.
#include "MechanismWorld.h"

#include "engine/errors/ArgumentException.h"
#include "gameplay/objects/components/GateBodies.h"
#include "physics/PhysicsError.h"
#include "physics/bodies/SinglePointBody.h"

#include "Registry.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace MechanismTesting;
using Zividuz::Gameplay::Objects::Components::GateBodies;
using Zividuz::Gameplay::Objects::Components::GateBodiesConfig;
using Zividuz::Gameplay::Objects::Components::GateBodiesRoundMode;
using Zividuz::Physics::CollisionMask;
namespace Physics = Zividuz::Physics;

namespace {

// Builds grids of static bodies over rectangles and checks their layout, flags, movement,
// switching and collision event. The world is loaded but never stepped: the tests move the grids,
// emit collisions and lock points by hand, so the values they read come from those calls alone.
// Grids made through the fixture stay alive until TearDown, which drops them while the world they
// belong to still exists.
struct Gates : ::testing::Test {
    CreatureWorld world;
    std::vector<std::unique_ptr<GateBodies>> made;

    void SetUp() override { ASSERT_TRUE(world.Load("creature_room")); }
    void TearDown() override { made.clear(); }
    // The point given is the rectangle's top left corner and not its centre. Each grid is held by
    // its own pointer, so a reference stays good when a second grid is made in the same test.
    GateBodies& Make(int w, int h, GateBodiesConfig config = GateBodiesConfig::Default, Vector2 at = Vector2(100, 64),
                     Engine::GameObject* owner = nullptr, Vector2 offset = Vector2())
    {
        made.push_back(std::make_unique<GateBodies>(world.physics, at, w, h, offset, config, owner));
        return *made.back();
    }
    // Works on a copy, so the shared default stays as it is for the other tests.
    static GateBodiesConfig Rounded(GateBodiesRoundMode horizontal, GateBodiesRoundMode vertical = GateBodiesRoundMode::FLOOR)
    {
        GateBodiesConfig c = GateBodiesConfig::Default;
        c.horizontalRounding = horizontal;
        c.verticalRounding = vertical;
        return c;
    }
};

} // namespace

TEST(GateBodiesConfig, TheDefaultIsEightElevenOneFloorFloorAndActive)
{
    const GateBodiesConfig& d = GateBodiesConfig::Default;
    EXPECT_EQ(d.unitRadius, 8);
    // Bodies stand 16 pixels apart but have a real radius of 11, so neighbours overlap by 22 - 16
    // = 6 pixels and leave no gap between them.
    EXPECT_EQ(d.unitRealRadius, 11.0f);
    EXPECT_EQ(d.unitRaycastRadius, 1.0f);
    EXPECT_EQ(d.horizontalRounding, GateBodiesRoundMode::FLOOR);
    EXPECT_EQ(d.verticalRounding, GateBodiesRoundMode::FLOOR);
    EXPECT_TRUE(d.initiallyActive);
    // It is registered by its name, so owners' records and scripts can read it.
    EXPECT_NE(Reflection::Registry::Instance().FindByFullName("Vorlune", "Zividuz.Gameplay.Objects.Components.GateBodiesConfig"),
              nullptr);
}

TEST_F(Gates, TheRoundingDecidesTheGridAndItsOffsetCentresItInTheRectangle)
{
    using R = GateBodiesRoundMode;
    // The numbers follow from halving a side in whole pixels, dividing by the unit radius of 8 and
    // rounding; the offset is the half minus 8 for each unit. A width of 25 halves to 12, and 12 /
    // 8 = 1.5 gives one column and 12 - 8 = 4. A width of 40 under CEILING gives 20 / 8 = 2.5, so
    // three columns and 20 - 24 = -4. A side of 10 fits no unit and keeps its whole half, 5, as
    // the offset.
    const struct {
        const char* what;
        int w, h;
        GateBodiesConfig config;
        int columns, rows;
        Vector2 globalOffset;
    } cases[] = {
        {"a door", 24, 64, GateBodiesConfig::Default, 1, 4, {4, 0}},
        {"a pixel of width is lost in the halving", 25, 64, GateBodiesConfig::Default, 1, 4, {4, 0}},
        {"ceiling overhangs 4 px on each side", 40, 16, Rounded(R::CEILING), 3, 1, {-4, 0}},
        {"2.5 rounds to the even 2", 40, 16, Rounded(R::ROUND), 2, 1, {4, 0}},
        {"3.5 rounds to the even 4", 56, 16, Rounded(R::ROUND), 4, 1, {-4, 0}},
        {"rows round by their own mode", 16, 40, Rounded(R::FLOOR, R::CEILING), 1, 3, {0, -4}},
        {"smaller than a unit", 10, 10, GateBodiesConfig::Default, 0, 0, {5, 5}},
    };
    for (const auto& c : cases) {
        GateBodies& g = Make(c.w, c.h, c.config);
        EXPECT_EQ(g.BodiesX(), c.columns) << c.what;
        EXPECT_EQ(g.BodiesY(), c.rows) << c.what;
        EXPECT_EQ(g.Count(), c.columns * c.rows) << c.what;
        EXPECT_EQ(g.GlobalOffset(), c.globalOffset) << c.what;
    }
}

TEST_F(Gates, ADoorsColumnHasFourBodiesTwoUnitsApartRowByRow)
{
    GateBodies& g = Make(24, 64, GateBodiesConfig::Default, Vector2(100, 64), nullptr, Vector2(1, 2));
    EXPECT_EQ(g.GlobalOffset(), Vector2(5, 2)) << "the extra offset adds to the centring one";
    ASSERT_EQ(g.Count(), 4);
    for (int i = 0; i < 4; ++i) {
        // The centring offset of 4 and the unit radius of 8 make 12, and the extra offset adds 1
        // across and 2 down, so the bodies lie at x 13 and y 10, 26, 42 and 58 from the corner.
        const Vector2 expected(12 + 1, 8 + 16.0f * i + 2);
        EXPECT_EQ(g.Offsets()[i], expected);
        EXPECT_EQ(g[i].center->Position(), Vector2(100, 64) + expected);
    }
    GateBodies& wide = Make(40, 32, Rounded(GateBodiesRoundMode::CEILING));
    ASSERT_EQ(wide.Count(), 6);
    // Row by row from the top, each row from the left.
    EXPECT_EQ(wide.Offsets()[1], Vector2(-4 + 24, 8));
    // Three columns to a row, so index 3 opens the second row, 16 pixels further down.
    EXPECT_EQ(wide.Offsets()[3], Vector2(-4 + 8, 24));
    EXPECT_EQ(wide.LeftTopBody(), &wide[0]);
}

TEST_F(Gates, EveryBodyIsAStaticUngrabbableObstacleThatBlocksLightAndSight)
{
    Engine::GameObject owner;
    GateBodies& owned = Make(24, 64, GateBodiesConfig::Default, Vector2(100, 64), &owner);
    GateBodies& alone = Make(24, 64);
    for (int i = 0; i < owned.Count(); ++i) {
        const Physics::Bodies::SinglePointBody& b = owned[i];
        // The raw number is held beside the named masks, so a change to a mask's own value is
        // noticed as well as a change to the set.
        EXPECT_EQ(static_cast<uint64_t>(b.collisionFlags), 0x820040u);
        EXPECT_EQ(b.collisionFlags, CollisionMask::STATIC_OBSTACLE | CollisionMask::LIGHT_OPAQUE | CollisionMask::AI_OBSCURER);
        EXPECT_EQ(static_cast<uint64_t>(b.collideWith), 0x14800Eu);
        EXPECT_EQ(b.grabImportance, Physics::GrabPriority::CANT_GRAB);
        EXPECT_EQ(b.wallCollisionVelocityDecay, 0.5f);
        EXPECT_EQ(b.restitution, 0.0f);
        EXPECT_EQ(b.sponge, 1.0f);
        EXPECT_EQ(b.radius, 11.0f);
        EXPECT_FALSE(b.IsDynamic());
        EXPECT_TRUE(b.IsActive());
        EXPECT_EQ(b.center->mass, 1.0f);
        // Whoever hears a collision gets back from a body to its door through this pointer, so it
        // must be the owner when one is given.
        EXPECT_EQ(b.userData, &owner);
        EXPECT_EQ(alone[i].userData, &alone) << "with no owner the grid itself is the user";
    }
    // Again a copy, as the default must stay active for the other grids.
    GateBodiesConfig later = GateBodiesConfig::Default;
    later.initiallyActive = false;
    EXPECT_FALSE(Make(24, 64, later)[0].IsActive());
}

TEST_F(Gates, AnEmptyGridDoesNothingAndItsIndexerRefusesEveryIndex)
{
    GateBodies& empty = Make(10, 10);
    EXPECT_EQ(empty.LeftTopBody(), nullptr);
    // With no bodies there is nothing to move or switch, and none of these calls may reach for a
    // first body.
    empty.SetPosition(Vector2(3, 3));
    empty.UpdatePosition(Vector2(3, 3));
    empty.Activate();
    empty.Deactivate();
    empty.SetAIObscurer(false);
    empty.SetDestroyed();
    EXPECT_THROW(empty[0], Engine::ArgumentOutOfRangeException);
    GateBodies& door = Make(24, 64);
    // Four bodies make 0 to 3 valid. The first two values lie just outside that range, and the
    // last is far beyond it.
    for (int bad : {-1, 4, 1 << 30})
        EXPECT_THROW(door[bad], Engine::ArgumentOutOfRangeException) << bad;
}

TEST_F(Gates, UpdatePositionMovesWithTheDisplacementAsVelocityAndSetPositionJumps)
{
    GateBodies& g = Make(24, 64);
    // Kept so that the return to the start can be checked after two moves.
    const Vector2 built = g[2].center->Position();
    // The displacement counts from the place the grid was built at and not from where it is now.
    // That is why the later call with -16, coming after -10, moves the bodies by only -6.
    g.UpdatePosition(Vector2(0, -10));
    for (int i = 0; i < g.Count(); ++i) {
        const Physics::PhysicalPoint& p = *g[i].center;
        EXPECT_EQ(p.Position(), Vector2(100, 64) + g.Offsets()[i] + Vector2(0, -10));
        EXPECT_EQ(p.OldPosition(), Vector2(100, 64) + g.Offsets()[i]);
        EXPECT_EQ(p.Velocity(), Vector2(0, -10));
    }
    // The box sweeps from the old place to the new one.
    EXPECT_EQ(g[2].AABB().minY, built.Y - 10 - 11);
    EXPECT_EQ(g[2].AABB().maxY, built.Y + 11);
    for (int i = 0; i < g.Count(); ++i) {
        const Zividuz::Engine::AABB moved = g[i].AABB();
        // The body works its box out again by itself and must get the same result, so the box the
        // move left behind agrees with the body's points.
        g[i].ThreadUpdateAABB();
        const Zividuz::Engine::AABB own = g[i].AABB();
        EXPECT_TRUE(own.minX == moved.minX && own.minY == moved.minY && own.maxX == moved.maxX && own.maxY == moved.maxY)
            << "the body's own box";
    }
    g.UpdatePosition(Vector2(0, -16));
    EXPECT_EQ(g[2].center->Velocity(), Vector2(0, -6)) << "each step's own displacement";
    // The grid goes back 16 pixels, yet the velocity is zero: a jump must not pass on a push as
    // UpdatePosition would, and its box does not sweep.
    g.SetPosition(Vector2());
    EXPECT_EQ(g[2].center->Position(), built);
    EXPECT_EQ(g[2].center->Velocity(), Vector2());
    EXPECT_EQ(g[2].AABB().minY, built.Y - 11);
    EXPECT_EQ(g[2].AABB().maxY, built.Y + 11);
}

TEST_F(Gates, MovingTheGridWhileTheCollisionPassHoldsItsPointsIsRefused)
{
    GateBodies& g = Make(24, 64);
    // Locking one point of the first body is enough to make the move fail.
    g[0].center->PrepareForThreading();
    try {
        g.UpdatePosition(Vector2(0, 5));
        ADD_FAILURE() << "no error";
    } catch (const Physics::PhysicsError& e) {
        EXPECT_STREQ(e.what(), "Can't read this property in this thread.");
    }
    // The point is handed back to the main thread before TearDown destroys the grid.
    g[0].center->SynchronizeWithMainThread();
}

TEST_F(Gates, SwitchingHidingAndDestroyingReachEveryBody)
{
    GateBodies& g = Make(40, 32, Rounded(GateBodiesRoundMode::CEILING));
    g.SetAIObscurer(false);
    // Only the sight flag goes; the bodies still stop things and block light.
    for (int i = 0; i < g.Count(); ++i)
        EXPECT_EQ(g[i].collisionFlags, CollisionMask::STATIC_OBSTACLE | CollisionMask::LIGHT_OPAQUE);
    g.SetAIObscurer(true);
    for (int i = 0; i < g.Count(); ++i)
        EXPECT_EQ(static_cast<uint64_t>(g[i].collisionFlags), 0x820040u);
    g.Deactivate();
    for (int i = 0; i < g.Count(); ++i)
        EXPECT_FALSE(g[i].IsActive());
    g.Activate();
    for (int i = 0; i < g.Count(); ++i)
        EXPECT_TRUE(g[i].IsActive());
    g.SetDestroyed();
    // Destroying is final, so switching the grid on afterwards must not bring its bodies back.
    g.Activate();
    for (int i = 0; i < g.Count(); ++i) {
        EXPECT_FALSE(g[i].IsActive()) << "destroyed for good";
        EXPECT_TRUE(g[i].center->isDestroyed);
    }
}

TEST_F(Gates, EveryCollisionOfAnyBodyReachesTheEventUnchanged)
{
    GateBodies& g = Make(24, 64);
    GateBodies& other = Make(24, 64, GateBodiesConfig::Default, Vector2(300, 64));
    std::vector<Physics::BodyCollision> heard;
    // The listener holds a reference to a local list while the grid lives on until TearDown, so it
    // is unsubscribed before the test ends.
    const uint32_t token = g.SubscribeCollision([&](const Physics::BodyCollision& c) { heard.push_back(c); });
    const Physics::BodyCollision first(&g[1], &other[0], Vector2(3, 4), Vector2(-5, 0));
    const Physics::BodyCollision second(&g[3], &other[2], Vector2(0, -1), Vector2(0, 7));
    g[1].EmitCollisionEvent(first);
    g[3].EmitCollisionEvent(second);
    // The other grid's side of the collision must not reach this listener, so two events are heard
    // and not three, in the order they were emitted.
    other[0].EmitCollisionEvent(first.Reversed());
    EXPECT_THAT(heard, ::testing::ElementsAre(first, second));
    g.UnsubscribeCollision(token);
    g[1].EmitCollisionEvent(first);
    EXPECT_EQ(heard.size(), 2u);
}
