/*
 * Checks a single PhysicalPoint without a world: how one step integrates it, how teleports, moves
 * and setters differ, and how it is handed to the thread and back. A point keeps simulation values
 * next to display copies. PrepareForThreading closes the guarded accessors, and
 * SynchronizeWithMainThread opens them again and refreshes the display copies. Interpolate works
 * from the display copies, so it may be called in between.
 */
#include <gtest/gtest.h>

#include <functional>

#include "physics/ParticleExt.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsError.h"

using Framework::Vector2;
using Zividuz::Physics::ParticleExt;
using Zividuz::Physics::PhysicalPoint;
using Zividuz::Physics::PhysicsError;

namespace {

struct IntegrationCase {
    // Becomes part of the generated test's name, so it must be unique in its suite and hold only
    // letters, digits and underscores.
    const char* name;
    float mass, decay, gravityMultiplier;
    Vector2 velocity, force;
    Vector2 expectedVelocity;
    // GoogleTest finds this by argument type and prints the name in place of the struct's raw
    // bytes.
    friend void PrintTo(const IntegrationCase& c, std::ostream* os) { *os << c.name; }
};

class PointIntegration : public testing::TestWithParam<IntegrationCase> {};

TEST_P(PointIntegration, OneStepMovesByTheNewVelocityAndClearsTheForce)
{
    const IntegrationCase& c = GetParam();
    PhysicalPoint p(Vector2(10, 20), c.velocity, c.mass, c.decay, c.gravityMultiplier);
    p.AddForce(c.force);
    p.Prepare();
    p.Update();
    EXPECT_EQ(p._velocity, c.expectedVelocity);
    // The step uses the velocity it has just computed: ForceOverMassWithDecay starts at rest and
    // still lands on (10.5, 20).
    EXPECT_EQ(p._position, Vector2(10, 20) + c.expectedVelocity);
    EXPECT_EQ(p._oldPosition, Vector2(10, 20));
    EXPECT_EQ(p._force, Vector2());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PointIntegration,
    testing::Values(IntegrationCase{"GravityFromRest", 1, 1, 1, {}, {}, {0, 0.08f}},
                    IntegrationCase{"ForceOverMassWithDecay", 2, 0.5f, 0, {}, {2, 0}, {0.5f, 0}},
                    // (120, 160) halved is (60, 80): over 50 per step, shortened to (30, 40).
                    IntegrationCase{"SpeedCappedAt50", 1, 0.5f, 0, {120, 160}, {}, {30, 40}},
                    IntegrationCase{"SpeedOf50Kept", 1, 1, 0, {30, 40}, {}, {30, 40}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicalPoint, TeleportArrivesAtRestWithoutTrail)
{
    // Starts with a velocity of (3, 4), so the zeros below show that the teleport cleared it.
    PhysicalPoint p(Vector2(1, 2), Vector2(3, 4), 1, 1, 1);
    p.TeleportTo(Vector2(7, 8));
    EXPECT_EQ(p.Position(), Vector2(7, 8));
    EXPECT_EQ(p.OldPosition(), Vector2(7, 8));
    EXPECT_EQ(p.displayPosition, Vector2(7, 8));
    EXPECT_EQ(p.oldDisplayPosition, Vector2(7, 8));
    EXPECT_EQ(p.Velocity(), Vector2());
    EXPECT_EQ(p.displayVelocity, Vector2());
}

TEST(PhysicalPoint, MoveCountsAsTheStepsMotion)
{
    PhysicalPoint p(Vector2(0, 0), 1, 1, 1);
    p.MoveTo(Vector2(3, 4));
    // The velocity is the distance covered, new position minus old, and the old position stays at
    // the start.
    EXPECT_EQ(p.Velocity(), Vector2(3, 4));
    EXPECT_EQ(p.displayVelocity, Vector2(3, 4));
    EXPECT_EQ(p.OldPosition(), Vector2(0, 0));
    EXPECT_EQ(p.oldDisplayPosition, Vector2(0, 0));
    EXPECT_EQ(p.displayPosition, Vector2(3, 4));
}

TEST(PhysicalPoint, SettersWriteTheDisplayCopiesTheyName)
{
    PhysicalPoint p(Vector2(0, 0), 1, 1, 1);
    p.SetPosition(Vector2(5, 6));
    p.SetOldPosition(Vector2(1, 1));
    p.SetVelocity(Vector2(2, 0));
    p.SetForce(Vector2(0, 3));
    EXPECT_EQ(p.displayPosition, Vector2(5, 6));
    EXPECT_EQ(p.oldDisplayPosition, Vector2(1, 1));
    // SetVelocity changes only the simulation value; the display velocity is still the initial
    // zero.
    EXPECT_EQ(p.displayVelocity, Vector2());
    EXPECT_EQ(p.Force(), Vector2(0, 3));
}

struct HandBackCase {
    const char* name;
    Vector2 motion;
    // A motion of exactly one pixel already shows, so OnePixel gives (11, 10), while HalfPixel
    // keeps (10, 10) although the point itself is at (10.5, 10.5).
    Vector2 expectedDisplay; // from a start at (10, 10)
    friend void PrintTo(const HandBackCase& c, std::ostream* os) { *os << c.name; }
};

class PointHandBack : public testing::TestWithParam<HandBackCase> {};

TEST_P(PointHandBack, UnderOnePixelTheStartPositionStaysOnScreen)
{
    const HandBackCase& c = GetParam();
    PhysicalPoint p(Vector2(10, 10), c.motion, 1, 1, 0);
    p.Prepare();
    p.Update();
    p.PrepareForThreading();
    p.SynchronizeWithMainThread();
    EXPECT_FALSE(p._isInThread);
    EXPECT_EQ(p.oldDisplayPosition, Vector2(10, 10));
    EXPECT_EQ(p.displayPosition, c.expectedDisplay);
    // The display velocity is the true motion even when the display position was held back.
    EXPECT_EQ(p.displayVelocity, c.motion);
}

INSTANTIATE_TEST_SUITE_P(Cases, PointHandBack,
                         testing::Values(HandBackCase{"HalfPixel", {0.5f, 0.5f}, {10, 10}},
                                         HandBackCase{"OnePixel", {1, 0}, {11, 10}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PhysicalPoint, GuardedAccessorsRefuseWhileHandedToTheThread)
{
    PhysicalPoint p(Vector2(2, 0), Vector2(1, 0), 1, 1, 0);
    p.PrepareForThreading();
    const std::vector<std::pair<const char*, std::function<void()>>> guarded = {
        {"Position", [&] { (void)p.Position(); }},
        {"SetPosition", [&] { p.SetPosition({}); }},
        {"Velocity", [&] { (void)p.Velocity(); }},
        {"SetVelocity", [&] { p.SetVelocity({}); }},
        {"Force", [&] { (void)p.Force(); }},
        {"SetForce", [&] { p.SetForce({}); }},
        {"OldPosition", [&] { (void)p.OldPosition(); }},
        {"SetOldPosition", [&] { p.SetOldPosition({}); }},
        {"TeleportTo", [&] { p.TeleportTo({}); }},
        {"MoveTo", [&] { p.MoveTo({}); }},
        {"AddForce", [&] { p.AddForce({1, 1}); }},
        {"ToVector2Array", [&] {
             // The array helper reads positions under the same guard, so one handed-over point is
             // enough to make it throw.
             PhysicalPoint* points[] = {&p};
             (void)ParticleExt::ToVector2Array(points);
         }},
    };
    for (const auto& [name, call] : guarded) {
        SCOPED_TRACE(name);
        try {
            call();
            // Reached only when the call returned without throwing.
            ADD_FAILURE() << "no error";
        } catch (const PhysicsError& e) {
            // Reads and writes share this one message.
            EXPECT_STREQ(e.what(), "Can't read this property in this thread.");
        }
    }
    // Nothing changed, and the display side keeps working.
    EXPECT_EQ(p._position, Vector2(2, 0));
    EXPECT_EQ(p._velocity, Vector2(1, 0));
    EXPECT_EQ(p._force, Vector2());
    EXPECT_EQ(p.displayPosition, Vector2(2, 0));
    EXPECT_EQ(p.Interpolate(0.5f), Vector2(2, 0));
}

TEST(PhysicalPoint, InterpolatesBetweenTheDisplayPositions)
{
    PhysicalPoint p(Vector2(0, 0), 1, 1, 0);
    p.MoveTo(Vector2(4, 8));
    // Fraction 0 stands for the old display position and 1 for the current one: a quarter of (4,
    // 8) is (1, 2).
    EXPECT_EQ(p.Interpolate(0.25f), Vector2(1, 2));
}

TEST(PhysicalPoint, AssertComparesExpectationAndGuard)
{
    EXPECT_NO_THROW(PhysicalPoint::Assert(true, true));
    EXPECT_NO_THROW(PhysicalPoint::Assert(false, false));
    // Agreement passes whether both flags are true or both false; here false was expected and true
    // was found.
    EXPECT_THROW(PhysicalPoint::Assert(false, true), PhysicsError);
}

TEST(ParticleExt, PositionsInOrder)
{
    PhysicalPoint a(Vector2(1, 2), 1, 1, 1), b(Vector2(3, 4), 1, 1, 1);
    PhysicalPoint* points[] = {&a, &b};
    EXPECT_EQ(ParticleExt::ToVector2Array(points), (std::vector<Vector2>{{1, 2}, {3, 4}}));
}

} // namespace
