/*
 * Tests what holds between Update, which hands bodies over to the collision pass, and
 * SynchronizeWithMainThread, which takes them back. A step begun before the thread exists must
 * still be run by it, point and box queries must be refused in between, and turns of a segment or
 * splashes on water must wait for the synchronisation. FallingRoom supplies a walled room with
 * many circles, so the pass has work to do. The held changes are compared between an inline and a
 * threaded run through a hash.
 */
#include <gtest/gtest.h>

#include <bit>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <memory>
#include <thread>

#include "../physics/PhysicsTestSupport.h"
#include "engine/threads/ThreadIdentity.h"
#include "physics/PhysicsError.h"
#include "physics/bodies/SegmentBody.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/bodies/WaterBody.h"

using namespace PhysicsTesting;
using namespace Zividuz::Physics::Bodies;

namespace {

constexpr CollisionMask OBSTACLE = CollisionMask::DYNAMIC_OBSTACLE;

std::uint64_t Mix(std::uint64_t h, float v) { return (h ^ std::bit_cast<std::uint32_t>(v)) * 1099511628211ull; }

// Notes the thread of each pass; read only after the synchronisation that took the pass back.
class ThreadNotingWorld : public PhysicsSystem {
public:
    using PhysicsSystem::PhysicsSystem;
    // The thread appends to passThreads, so it must be finished before that vector is destroyed.
    ~ThreadNotingWorld() override { Dispose(); }
    std::vector<std::string> passThreads;

protected:
    void CollisionPass() override
    {
        passThreads.push_back(Zividuz::Engine::ThreadIdentity::CurrentThreadName());
        PhysicsSystem::CollisionPass();
    }
};

TEST(HandOverThreads, AStepTakenBeforeTheThreadStartsIsHandedToIt)
{
    // The sequence runs apart, so a synchronisation that waits for ever fails the test instead
    // of hanging it.
    auto done = std::make_shared<std::promise<std::vector<std::string>>>();
    // The promise is shared because a detached sequence may outlive this test and still set it.
    std::future<std::vector<std::string>> result = done->get_future();
    std::thread sequence([done] {
        TestHost host;
        TestGrid grid(4, 4);
        ThreadNotingWorld world(host);
        world.SetLevel(&grid);
        PhysicalPoint p(Vector2(40, 40), 1, 1, 1);
        SinglePointBody body(&world, &p, 4, 1, false, 1);
        body.collideWith = CollisionMask::LEVEL_BLOCK;
        body.Activate();
        body.SetIsDynamic(true);
        // No thread exists yet, so this step is left pending. The synchronisation after the launch
        // has to wait until the new thread has run it.
        world.Update();
        world.LaunchCollisionThread();
        world.SynchronizeWithMainThread();
        world.Update();
        world.SynchronizeWithMainThread();
        done->set_value(world.passThreads);
    });
    if (result.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        // Destroying a thread object that is still joinable would end the whole program.
        sequence.detach(); // blocked for good
        FAIL() << "the synchronisation waits for a pass that is never run";
    }
    sequence.join();
    const std::vector<std::string> threads = result.get();
    ASSERT_EQ(threads.size(), 2u);
    for (const std::string& name : threads)
        EXPECT_EQ(name.rfind("physics_", 0), 0u) << name;
}

// A room of falling circles: the pass writes their points and boxes every step.
struct FallingRoom {
    TestHost host;
    TestGrid grid{8, 8};
    PhysicsSystem world{host};
    // Declared after the world, so that on destruction the bodies go first, then their points,
    // then the world they belonged to.
    std::vector<std::unique_ptr<PhysicalPoint>> points;
    std::vector<std::unique_ptr<Body>> bodies;

    FallingRoom()
    {
        world.SetLevel(&grid);
        for (std::int32_t t = 0; t < 16; ++t) {
            grid.SetSolidTile(t, 15, CollisionMask::LEVEL_BLOCK, true);
            grid.SetSolidTile(0, t, CollisionMask::LEVEL_BLOCK, true);
            grid.SetSolidTile(15, t, CollisionMask::LEVEL_BLOCK, true);
        }
    }
    PhysicalPoint& Point(Vector2 at, float gravity = 1.0f)
    {
        points.push_back(std::make_unique<PhysicalPoint>(at, Vector2(), 1.0f, 0.999f, gravity));
        return *points.back();
    }
    template <class B>
    B& Keep(std::unique_ptr<B> body, CollisionMask flags, CollisionMask with)
    {
        // Taken before the move: the vector then owns the body, whose address does not change, and
        // the caller keeps a reference of the exact type.
        B& b = *body;
        bodies.push_back(std::move(body));
        b.collisionFlags = flags;
        b.collideWith = with;
        b.Activate();
        b.SetIsDynamic(true);
        return b;
    }
    void AddCircles(int count, float top)
    {
        // Rows of 26, 8 apart, from X 24 to 224: with top 24, index 27 lands at (32, 33).
        for (int i = 0; i < count; ++i)
            Keep(std::make_unique<SinglePointBody>(&world, &Point({24.0f + float(i % 26) * 8, top + float(i / 26) * 9}),
                                                   3.5f, 1.0f, false, 1.0f),
                 OBSTACLE, OBSTACLE | CollisionMask::LEVEL_BLOCK | CollisionMask::WATER);
    }
};

void ExpectRefused(const std::function<void()>& query)
{
    // The text is compared too, so a PhysicsError raised for another reason also fails. A query
    // that answers is recorded as a failure but lets the loop go on.
    try {
        query();
        ADD_FAILURE() << "answered while the pass owns the bodies";
    } catch (const PhysicsError& e) {
        EXPECT_STREQ(e.what(), PhysicsMessages::queryInThread);
    }
}

TEST(HandOverThreads, PointAndBoxTestsRefuseWhileThePassMovesTheBodies)
{
    FallingRoom room;
    room.AddCircles(150, 24);
    room.world.LaunchCollisionThread();
    for (int step = 0; step < 60; ++step) {
        room.world.SynchronizeWithMainThread();
        // Idle world: both answer from the bodies.
        const Vector2 at = room.points[0]->Position();
        // The place asked about is the centre of circle 0, so an obstacle is there. It was read
        // before Update, since the queries below must not touch the point while the pass has it.
        EXPECT_NE(room.world.IsPointObscured(at, OBSTACLE, nullptr), nullptr);
        EXPECT_TRUE(room.world.IsBoxObscured(at, 2, OBSTACLE, nullptr));
        room.world.Update();
        ExpectRefused([&] { room.world.IsPointObscured(at, OBSTACLE, nullptr); });
        ExpectRefused([&] { room.world.IsBoxObscured(at, 2, OBSTACLE, nullptr); });
    }
    room.world.SynchronizeWithMainThread();
    for (const auto& b : room.bodies)
        EXPECT_FALSE(b->isProcessed);
}

struct HeldScene {
    std::uint64_t hash;
    int splashesSeenEarly;
    int extentsSeenEarly;
};

// Circles fall onto a dynamic segment and into a dynamic pool; while the pass runs, the main
// thread turns the segment and splashes the pool, as gameplay does.
HeldScene RunHeldChanges(bool threaded, int steps)
{
    FallingRoom room;
    auto line = std::make_unique<SegmentBody>(&room.world, &room.Point({70, 120}, 0.0f), 30.0f);
    line->SetRotation(Vector2(0, -1));
    SegmentBody& segment = room.Keep(std::move(line), OBSTACLE, OBSTACLE);
    auto water = std::make_unique<WaterBody>(&room.world, &room.Point({180, 200}, 0.0f), 96.0f, 48.0f);
    WaterBody& pool = room.Keep(std::move(water), CollisionMask::WATER, OBSTACLE);
    room.AddCircles(120, 24);
    if (threaded)
        room.world.LaunchCollisionThread();

    HeldScene scene{1469598103934665603ull, 0, 0};
    for (int step = 0; step < steps; ++step) {
        room.world.SynchronizeWithMainThread();
        room.points[0]->SetVelocity(Vector2(float(step % 7 - 3) * 0.1f, 0));
        room.points[1]->SetVelocity(Vector2(float(step % 5 - 2) * 0.2f, 0));
        room.world.Update();
        pool.UpdateWaves();
        const float angle = float(step) * 0.05f;
        const Vector2 turned(std::cos(angle), std::sin(angle));
        segment.ComputeExtents(turned);
        // After a synchronisation the normal is that of the previous step, 0.05 radians behind, or
        // the starting (0, -1) at step 0. Equality here would mean that the turn took effect at
        // once.
        if (segment.normal == turned)
            ++scene.extentsSeenEarly;
        // Copied after UpdateWaves, so that the waves' own motion is not counted as a splash.
        const std::vector<float> before = pool.wavePoints;
        // The pool spans X 132 to 228 and the splashes fall between 140 and 219, so they land
        // inside it.
        pool.Splash(Vector2(float(140 + (step * 11) % 80), 180), 2.0f, 6.0f);
        if (pool.wavePoints != before)
            ++scene.splashesSeenEarly;
        for (float h : pool.wavePoints)
            scene.hash = Mix(scene.hash, h);
    }
    room.world.SynchronizeWithMainThread();
    for (const auto& p : room.points)
        scene.hash = Mix(Mix(Mix(scene.hash, p->_position.X), p->_position.Y), p->_velocity.Y);
    scene.hash = Mix(Mix(scene.hash, segment.normal.X), segment.extent2D.Y);
    for (float h : pool.wavePoints)
        scene.hash = Mix(scene.hash, h);
    return scene;
}

TEST(HandOverThreads, TurningAHandedOverSegmentAndSplashingHandedOverWaterWaitForSynchronisation)
{
    const HeldScene inlined = RunHeldChanges(false, 200);
    EXPECT_EQ(inlined.extentsSeenEarly, 0);
    EXPECT_EQ(inlined.splashesSeenEarly, 0);
    const HeldScene threaded = RunHeldChanges(true, 200);
    EXPECT_EQ(threaded.extentsSeenEarly, 0);
    EXPECT_EQ(threaded.splashesSeenEarly, 0);
    EXPECT_EQ(threaded.hash, inlined.hash);

    // At synchronisation the held changes land, in the order they were made.
    TestHost host;
    TestGrid grid(8, 8);
    PhysicsSystem world(host);
    world.SetLevel(&grid);
    PhysicalPoint lp(Vector2(60, 60), 1, 1, 0), wp(Vector2(128, 128), 1, 1, 0);
    SegmentBody segment(&world, &lp, 10);
    WaterBody pool(&world, &wp, 64, 32);
    for (Body* b : std::initializer_list<Body*>{&segment, &pool}) {
        b->Activate();
        b->SetIsDynamic(true);
    }
    world.LaunchCollisionThread();
    world.Update();
    // The second turn repeats the constructor's normal, so the extent is what proves it landed:
    // (0, 10) is 10 long and at right angles to (1, 0).
    segment.ComputeExtents(Vector2(0, 1));
    segment.ComputeExtents(Vector2(1, 0));
    // Surface columns lie 4 apart: (120 - 96) / 4 = 6 and (104 - 96) / 4 = 2. A splash is
    // subtracted from the height, so -3 - 20 = -23 is held at -15, and the splash of -1 raises
    // column 2 to 1.
    pool.Splash(Vector2(120, 0), 3.0f, 0.0f); // index 6 of the box from 96
    pool.Splash(Vector2(120, 0), 20.0f, 0.0f);
    pool.Splash(Vector2(104, 0), -1.0f, 0.0f);
    EXPECT_EQ(segment.normal, Vector2(1, 0)); // the constructor's, untouched yet
    EXPECT_EQ(segment.extent2D, Vector2());
    EXPECT_EQ(pool.wavePoints[6], 0.0f);
    world.SynchronizeWithMainThread();
    EXPECT_EQ(segment.normal, Vector2(1, 0));
    EXPECT_EQ(segment.extent2D, Vector2(0, 10));
    EXPECT_EQ(pool.wavePoints[6], -15.0f); // -3, then -20 clamped
    EXPECT_EQ(pool.wavePoints[2], 1.0f);
}

} // namespace
