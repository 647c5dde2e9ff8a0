/*
 * Checks that a physics step whose collision pass runs on its own thread gives the same bits as
 * the step run inline, and that the thread is named, logged and joined. BusyWorld replaces the
 * pass with one that writes to many bodies. RunScene drives it through a fixed script:
 * synchronise, change bodies while the world is idle, call Update to hand them over, then read and
 * change more before the next synchronisation. Results go into one running hash, so a different
 * value or order changes the number the tests compare.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <memory>

#include "../physics/PhysicsTestSupport.h"
#include "engine/threads/ThreadIdentity.h"
#include "physics/PhysicsError.h"

using namespace PhysicsTesting;

namespace {

// A stand-in for the collision pass that touches what the real one touches: the dynamic list,
// the bucket lists, the boxes and points of the bodies found there (static ones included, which
// it moves and puts back), and the two record lists.
class BusyWorld : public PhysicsSystem {
public:
    using PhysicsSystem::PhysicsSystem;
    // Dispose has to come here and not in the base destructor: a running pass uses this class's
    // override and threadName, which are gone once this destructor ends.
    ~BusyWorld() override { Dispose(); }
    std::string threadName;

protected:
    void CollisionPass() override
    {
        if (threadName.empty())
            threadName = Zividuz::Engine::ThreadIdentity::CurrentThreadName();
        ICollisionLayer* layer = ActiveLayer();
        const std::size_t n = DynamicBodies().size();
        for (std::size_t i = 0; i < n; ++i) {
            Body* a = DynamicBodies()[i];
            const BucketSpan span = a->bucketSpan;
            for (std::int32_t y = span.minY; y <= span.maxY; ++y)
                for (std::int32_t x = span.minX; x <= span.maxX; ++x)
                    for (Body* b : layer->GetBucket(x, y)->objects) {
                        // Boxes that merely touch count as overlapping, as the comparisons are
                        // strict. Pairs are not remembered, so a body listed in two buckets of the
                        // span is handled twice.
                        if (b == a || b->aabb.maxX < a->aabb.minX || a->aabb.maxX < b->aabb.minX ||
                            b->aabb.maxY < a->aabb.minY || a->aabb.maxY < b->aabb.minY)
                            continue;
                        // For a moment b's point holds its old position, so main-thread code that
                        // read or wrote the point in that window could change the hash.
                        const Vector2 keep = b->center->_position;
                        b->center->_position = b->center->_oldPosition;
                        b->center->_position = keep;
                        const Vector2 away = a->center->_position - keep;
                        a->center->_position += away * 0.01f;
                        a->ThreadUpdateAABB();
                        collisionEvents.emplace_back(a, b, b->center->_velocity - a->center->_velocity, away);
                    }
            if (a->center->_position.Y > 200) {
                a->center->_position.Y = 200;
                wallCollisionEvents.emplace_back(a, Vector2(), a->center->_position, Vector2(0, -1), Vector2(), 0.0f);
            }
        }
    }
};

std::uint64_t Mix(std::uint64_t h, float v) { return (h ^ std::bit_cast<std::uint32_t>(v)) * 1099511628211ull; }

// Runs a scripted scene and hashes every point and every event it raised.
std::uint64_t RunScene(bool threaded, int steps)
{
    TestHost host;
    TestGrid grid(8, 8);
    BusyWorld world(host);
    world.SetLevel(&grid);
    if (threaded)
        world.LaunchCollisionThread();

    // Bodies hold raw pointers to these points. The unique_ptr keeps the addresses fixed while the
    // vector grows, and the declaration order destroys bodies first, then points, then the world.
    std::vector<std::unique_ptr<PhysicalPoint>> points;
    std::vector<std::unique_ptr<ProbeBody>> bodies;
    std::uint64_t hash = 1469598103934665603ull;
    auto add = [&](Vector2 at, Vector2 velocity, bool dynamic) {
        points.push_back(std::make_unique<PhysicalPoint>(at, velocity, 1.0f + float(points.size() % 3), 0.99f,
                                                         dynamic ? 0.5f : 0.0f));
        bodies.push_back(std::make_unique<ProbeBody>(&world, points.back().get(), 3.0f + float(points.size() % 4)));
        ProbeBody& body = *bodies.back();
        body.OnCollision.Subscribe([&hash](const BodyCollision& c) { hash = Mix(Mix(hash, c.positionDifference.X), c.velocityDifference.Y); });
        body.OnWallCollision.Subscribe([&hash](Body&, const WallCollision& w) { hash = Mix(hash, w.point.X); });
        body.Activate();
        body.SetIsDynamic(dynamic);
    };
    for (int i = 0; i < 12; ++i)
        add(Vector2(20.0f + 18.0f * float(i), 60.0f + float(i % 5) * 11.0f), Vector2(0, 0), false);
    for (int i = 0; i < 40; ++i)
        add(Vector2(10.0f + 6.0f * float(i), 20.0f + float(i % 7) * 3.0f),
            Vector2(float(i % 5) - 2.0f, float(i % 3) * 0.5f), true);

    for (int step = 0; step < steps; ++step) {
        world.SynchronizeWithMainThread();
        // Gameplay, main thread, idle world.
        if (step % 7 == 3)
            add(Vector2(30.0f + float(step), 10), Vector2(1, 0.5f), true);
        // Picks from indices 12 to 41, for example body 17 at step 5. The initial bodies 42 to 51
        // thus stay dynamic, which the check on point 51 relies on.
        if (step % 11 == 5)
            bodies[static_cast<std::size_t>(12 + step % 30)]->SetIsDynamic(false);
        host.time += 1.0 / 60;
        ++host.frame;
        world.Update();
        // The frame is drawn while the pass runs: display reads, and changes that must wait.
        float drawn = 0;
        for (const auto& p : points)
            drawn += p->Interpolate(0.5f).X;
        hash = Mix(hash, drawn);
        // One of the twelve static bodies, in turn. Body 0 is deactivated at step 0, then moved at
        // step 12 while inactive and activated right after, so changes to inactive bodies are
        // covered too.
        ProbeBody& wall = *bodies[static_cast<std::size_t>(step % 12)];
        wall.MoveTo(Vector2(20.0f + float((step * 37) % 200), 60.0f + float(step % 9) * 5.0f));
        if (step % 5 == 0)
            wall.Deactivate();
        if (step % 5 == 2)
            wall.Activate();
        if (step % 13 == 6)
            add(Vector2(100, 30), Vector2(-1, 0), true);
        points[static_cast<std::size_t>((step + 1) % 12)]->SetPosition(Vector2(50.0f + float(step % 40), 90));
        // The inline run must refuse as well: the dynamic points belong to the pass from Update to
        // the next synchronisation, whether or not a thread exists.
        EXPECT_THROW((void)points[51]->Position(), PhysicsError); // dynamic all along
    }
    world.SynchronizeWithMainThread();
    for (const auto& p : points)
        hash = Mix(Mix(Mix(hash, p->_position.X), p->_position.Y), p->_velocity.X);
    hash = Mix(hash, float(world.DynamicBodies().size()));
    return hash;
}

TEST(CollisionThread, ThreadedPassGivesTheInlineResultsBitForBit)
{
    // The second inline run shows that the scene itself repeats; without that a threaded mismatch
    // would prove nothing. The threaded run is done twice because its timing can vary.
    const std::uint64_t inlined = RunScene(false, 300);
    EXPECT_EQ(RunScene(false, 300), inlined);
    EXPECT_EQ(RunScene(true, 300), inlined);
    EXPECT_EQ(RunScene(true, 300), inlined);
}

TEST(CollisionThread, NamedThreadAndItsLogLines)
{
    LogCapture capture;
    std::string name;
    {
        TestHost host;
        TestGrid grid(2, 2);
        BusyWorld world(host);
        world.SetLevel(&grid);
        world.LaunchCollisionThread();
        world.Update();
        world.SynchronizeWithMainThread();
        name = world.threadName;
    }
    EXPECT_EQ(name.rfind("physics_", 0), 0u) << name;
    EXPECT_EQ(capture.lines, (std::vector<std::string>{"Physics initialized.", "Physics thread started.",
                                                       "Physics thread finished.", "Physics uninitialized."}));
}

TEST(CollisionThread, DisposingWhileAPassRunsJoinsTheThread)
{
    TestHost host;
    TestGrid grid(2, 2);
    auto world = std::make_unique<BusyWorld>(host);
    world->SetLevel(&grid);
    PhysicalPoint p(Vector2(20, 20), 1, 1, 1);
    ProbeBody body(world.get(), &p);
    body.Activate();
    body.SetIsDynamic(true);
    world->LaunchCollisionThread();
    world->Update();
    // No synchronisation comes first, so the destructor may meet a pass still at work. The body
    // outlives the world and must have lost its pointer to it.
    world.reset();
    EXPECT_EQ(body.parentSystem, nullptr);
}

TEST(CollisionThread, DestroyingABodyDuringThePassWaitsForIt)
{
    TestHost host;
    TestGrid grid(2, 2);
    BusyWorld world(host);
    world.SetLevel(&grid);
    world.LaunchCollisionThread();
    PhysicalPoint p(Vector2(20, 20), 1, 1, 1), q(Vector2(22, 20), 1, 1, 1);
    ProbeBody keeper(&world, &q);
    keeper.Activate();
    keeper.SetIsDynamic(true);
    auto body = std::make_unique<ProbeBody>(&world, &p);
    body->Activate();
    body->SetIsDynamic(true);
    for (int i = 0; i < 20; ++i) {
        world.Update();
        // This falls between Update and the synchronisation, so the pass may still be using the
        // body. The nine later steps must then run without it.
        if (i == 10)
            body.reset();
        world.SynchronizeWithMainThread();
    }
    EXPECT_EQ(world.DynamicBodies(), (std::vector<Body*>{&keeper}));
}

} // namespace
