#pragma once
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <thread>
#include <unordered_set>
#include <vector>

#include "Point.h"
#include "Vector2.h"
#include "engine/threads/AutoResetEvent.h"
#include "engine/objects/DisposableResource.h"
#include "engine/math/Segment.h"
#include "engine/threads/Stopwatch.h"
#include "physics/collision/BodyCollision.h"
#include "physics/collision/BucketSpan.h"
#include "physics/collision/CollisionBucket.h"
#include "physics/HeldChange.h"
#include "physics/RaycastMode.h"
#include "physics/RaycastResult.h"
#include "physics/collision/StaticWallCollider.h"
#include "physics/collision/WallCollision.h"

namespace Zividuz::Engine {
class GameObject;
}

namespace Zividuz::Physics {

class Body;
class CollisionPass;
class Constraint;
class ICollisionLayer;
class IPhysicsDebugDraw;
class IPhysicsHost;
class IPhysicsLevel;
class PhysicalPoint;

// The physics world of a running level. It steps constraints and dynamic bodies on the main
// thread and hands the collision work to its own thread, which runs while the main thread draws;
// at the start of the next step the main thread takes the results back and raises the events.
class PhysicsSystem : public Engine::DisposableResource {
public:
    using Vector2 = Framework::Vector2;

    struct CollisionPair {
        Body* a = nullptr;
        Body* b = nullptr;
        float sqrDistance = 0.0f;
        CollisionPair() = default;
        CollisionPair(Body* a, Body* b) : a(a), b(b) {}
        static bool comparison(const CollisionPair& x, const CollisionPair& y) { return x.sqrDistance < y.sqrDistance; }
    };

    using OnExplosion = std::function<bool(Body& body, bool canBeHurt, float distance, Vector2 normal, Vector2 force)>;

    static constexpr std::size_t maxCollisions = 8192;
    static constexpr std::size_t maxBodies = 8192;
    static constexpr std::size_t maxConstraints = 8192;
    static constexpr std::size_t defaultTmpWallCollisionBuffer = 8192;
    static constexpr std::size_t defaultTmpBodyBuffer = 8192;
    static constexpr std::size_t defaultTmpRaycastBuffer = 1024;
    static constexpr std::size_t maxTmpRaycastBodyBuffer = 1024;
    static constexpr std::size_t maxTmpWallColliderBuffer = 8192;
    static constexpr float collisionTestSpeed = 5.0f;
    static constexpr float sqrCollisionTestSpeed = 25.0f;
    static constexpr float invCollisionTestSpeed = 0.2f;
    static constexpr float pixelsToMeters = 0.05f;
    static constexpr float metersToPixels = 20.0f;
    static constexpr Vector2 gravity{0.0f, 0.08f};

    explicit PhysicsSystem(IPhysicsHost& host);
    ~PhysicsSystem() override;

    void LaunchCollisionThread();
    void SetLevel(IPhysicsLevel* level);

    // Per step, main thread: first thing of the game world's update, and in its physics update.
    void SynchronizeWithMainThread();
    void Update();

    void AddDynamicBody(Body& body, std::int32_t& index);
    void AddConstraint(Constraint& constraint, std::int32_t& index);
    void RemoveDynamicBody(Body& body);
    void RemoveConstraint(Constraint& constraint);
    void DelayRemoveDynamicBody(Body& body) { bodiesToDeactivate.push_back(&body); }
    void DelayRemoveConstraint(Constraint& constraint) { constraintsToDeactivate.push_back(&constraint); }

    // Appends the entity unless it is listed already; index becomes its place in the list.
    template <class T>
    static void AddEntity(std::vector<T*>& list, T& entity, std::int32_t& index);
    // Swap-remove: the last entry takes the place at index and is returned in last.
    template <class T>
    static void RemoveEntity(std::vector<T*>& list, std::int32_t index, T*& last);
    template <class T>
    static void Deactivate(std::vector<T*>& queue, std::vector<T*>& list);

    ICollisionLayer* ActiveLayer() const { return activeLayer; }
    std::int32_t Collisions() const { return collisions; }
    std::int32_t Raycasts() const { return raycasts; }
    bool IsInsideLoop() const { return isInsideLoop; }
    bool IsInsideThread() const { return isInThread; }
    std::uint64_t PhysicsFrame() const;
    double Time() const { return time; }
    double CollisionLogicMS() const { return collisionLogicMS; }
    std::uint32_t TakeNextID() { return nextID++; }

    const std::vector<Body*>& DynamicBodies() const { return dynamicBodies; }

    // The positions and velocities of every point in the world, whatever the order they joined
    // in. Main thread; waits for a collision pass still running.
    std::uint64_t StateHash();

    // Bucket queries over the active layer (see BucketQueries); these two are also the collision
    // pass's, on its thread.
    void QueryBucketWalls(const BucketSpan& span, std::vector<StaticWallCollider>& walls, CollisionMask mask) const;
    void QueryBucket(const BucketSpan& span, const Body& body, std::vector<Body*>& bodies) const;

    // The collision pass's sub-step plan and tunnelling guard (see CollisionPass).
    static void CalculateSupersamplingParameters(float relativeSpeed, std::int32_t& iterations, float& step);
    static void PreventFromTunneling(ICollisionLayer* layer, Body& body);
    const std::vector<Constraint*>& Constraints() const { return constraints; }

    static std::vector<Vector2> PixelsToMeters(const std::vector<Vector2>& values);
    static std::vector<Vector2> MetersToPixels(const std::vector<Vector2>& values);

    // Main-thread bucket queries (see BucketQueries).
    void QueryBucketEdges(const BucketSpan& span, std::vector<CollisionBucket::Edge>& edges) const;
    void QueryBucketWallsAndEdges(const BucketSpan& span, std::vector<StaticWallCollider>& walls,
                                  std::vector<CollisionBucket::Edge>& edges) const;
    void QueryBucket(const BucketSpan& span, std::vector<Body*>& bodies) const;
    void QueryBucketUnique(const BucketSpan& span, std::vector<Body*>& bodies) const;
    void QueryBucketUnique(const BucketSpan& span, CollisionMask mask, std::vector<Body*>& bodies) const;
    void QueryBucketUnique(const BucketSpan& span, const Body& body, std::vector<Body*>& bodies) const;
    bool IsBucketEmpty(Vector2 point, CollisionMask mask) const;
    bool AreBucketsEmpty(const BucketSpan& span, CollisionMask mask) const;
    // These two refuse, like ray casts, while the collision thread owns the bodies.
    Body* IsPointObscured(Vector2 point, CollisionMask mask, const Engine::GameObject* passUserData) const;
    // passUserData leaves nobody out; it is taken for symmetry with IsPointObscured.
    bool IsBoxObscured(Vector2 point, float extent, CollisionMask mask, const Engine::GameObject* passUserData);
    bool ContainsWalls(Vector2 point, float radius, CollisionMask mask) const;

    // Ray casts over the bucket grid, main thread only. The single-result forms keep the hits in
    // the world's scratch list, stop after the first bucket that gave a wall hit and report the
    // nearest hit; the list forms collect every hit along the ray (sorted nearest first on
    // request). The default mask is LEVEL_ALL (level walls only), the default mode NORMAL.
    bool Raycast(const Engine::Segment& ray, RaycastResult& result);
    bool Raycast(const Engine::Segment& ray, RaycastMode mode, RaycastResult& result);
    bool Raycast(const Engine::Segment& ray, CollisionMask mask, RaycastResult& result);
    bool Raycast(const Engine::Segment& ray, CollisionMask mask, RaycastMode mode, RaycastResult& result);
    // Whether the single-result form would hit anything, without taking the nearest hit out.
    bool RaycastHits(const Engine::Segment& ray, CollisionMask mask)
    {
        return ProcessRaycast(ray, mask, RaycastMode::NORMAL, tmpRaycasts, true);
    }
    bool Raycast(const Engine::Segment& ray, std::vector<RaycastResult>& results, bool sort);
    bool Raycast(const Engine::Segment& ray, RaycastMode mode, std::vector<RaycastResult>& results, bool sort);
    bool Raycast(const Engine::Segment& ray, CollisionMask mask, std::vector<RaycastResult>& results, bool sort);
    bool Raycast(const Engine::Segment& ray, CollisionMask mask, RaycastMode mode, std::vector<RaycastResult>& results,
                 bool sort);
    // Walks the buckets the ray crosses from its start; results is cleared first and receives
    // the hits bucket by bucket. Walls are hit from their face only. A ray with a non-finite end,
    // a zero direction or a start off the grid hits nothing. Throws while the collision thread
    // owns the bodies. True when results is not empty.
    bool ProcessRaycast(const Engine::Segment& ray, CollisionMask mask, RaycastMode mode,
                        std::vector<RaycastResult>& results, bool stopImmediately);
    // Nearest first, equally near hits in their order (as a stable sort); scratch holds the
    // merges and is only ever grown, so a caller keeping it allocates nothing in the long run.
    static void SortNearestFirst(std::vector<RaycastResult>& results, std::vector<RaycastResult>& scratch);

    // One ray cast as ProcessRaycast received it.
    struct CastRecord {
        Engine::Segment ray;
        CollisionMask mask;
        RaycastMode mode;
        bool stopImmediately;
    };
    // Null in the game; a benchmark sets it to collect the casts of a step and replay them bare.
    std::vector<CastRecord>* castLog = nullptr;

    // Pushes the bodies around point within radius that no solid level wall shields, by a
    // strength falling from force at the centre, clamped to [4, 10]; explosionCallback may veto
    // each push.
    void Explode(Vector2 point, float force, float radius, CollisionMask affectedObjects, CollisionMask dontHurt);

    // Scratch lists the joints share with the world's own queries.
    std::vector<RaycastResult>& TmpRaycasts() { return tmpRaycasts; }
    std::vector<CollisionBucket::Edge>& TmpEdges() { return tmpEdges; }

    // The bodies of the visible buckets draw themselves: cameraPosition is the top-left world
    // pixel of the view, width × height its size in pixels.
    void DrawDebug(Framework::Point cameraPosition, std::int32_t width, std::int32_t height, float lerp,
                   IPhysicsDebugDraw& batch);

    // Changes held back while the collision thread works (see HeldChange).
    void HoldBack(HeldChange change, PhysicalPoint& point, Vector2 value);
    void HoldBack(HeldChange change, Body& body, Vector2 value, bool flag);

    // True on the thread running the collision pass, while it runs it (also for an inline pass).
    static bool IsInsideCollisionPass();
    // From the pass: the body's ApplyAfterPass runs on the main thread at synchronisation.
    void RequestAfterPass(Body& body) { afterPass.push_back(&body); }

    // Called by bodies, points and constraints as they are destroyed: nothing keeps a reference.
    void ForgetBody(Body& body);
    void ForgetPoint(PhysicalPoint& point);
    void ForgetConstraint(Constraint& constraint);
    void RegisterBody(Body& body);
    void RegisterPoint(PhysicalPoint& point);
    void RegisterConstraint(Constraint& constraint);

    OnExplosion explosionCallback;

protected:
    void DisposeManaged() override;
    // The collision work of one step, between Update and the next synchronisation.
    virtual void CollisionPass();
    friend class Physics::CollisionPass;

    std::vector<BodyCollision> collisionEvents;
    std::vector<WallCollision> wallCollisionEvents;
    std::vector<CollisionPair> collisionPairsToProcess;

private:
    struct Held {
        HeldChange change;
        PhysicalPoint* point;
        Body* body;
        Vector2 value;
        bool flag;
    };

    void CollisionThreadLoop();
    void RunPass();
    void WaitForPass();
    void ReplayHeldChanges();
    bool TestAgainstBucket(std::vector<RaycastResult>& results, CollisionMask mask, RaycastMode mode,
                           const Engine::Segment& ray, Vector2 rayDirection, bool& collidedOnStatic, Vector2 slopes,
                           CollisionBucket& bucket);

    double time = 0.0;
    double collisionLogicMS = 0.0;
    double collisionLogicThreadMS = 0.0;
    std::uint32_t nextID = 0;
    IPhysicsLevel* level = nullptr;
    std::int32_t raycasts = 0;
    std::int32_t collisions = 0;
    std::atomic<bool> isCollisionThreadAlive{false};
    Engine::AutoResetEvent collisionCompleted;
    Engine::AutoResetEvent dataCompleted;
    std::vector<WallCollision> tmpWallCollisions;
    std::vector<Body*> tmpBodies;
    std::vector<StaticWallCollider> tmpWall;
    std::vector<CollisionBucket::Edge> tmpEdges;
    std::vector<RaycastResult> tmpRaycasts;
    std::vector<Body*> tmpRaycastBodies;
    std::vector<RaycastResult> sortScratch;
    // The bodies of each running explosion, one list per depth of explosions set off from the
    // callback; a deque keeps the outer lists in place while a deeper one is added.
    std::deque<std::vector<Body*>> nestedExplosionBodies;
    std::size_t explosionDepth = 0;
    std::vector<Constraint*> constraints;
    std::vector<Body*> dynamicBodies;
    std::vector<Constraint*> constraintsToDeactivate;
    std::vector<Body*> bodiesToDeactivate;
    ICollisionLayer* activeLayer = nullptr;
    IPhysicsHost& host;
    bool isInsideLoop = false;
    bool isInThread = false;
    // Set when the main thread already waited for this step's pass (see WaitForPass).
    bool passTakenBack = false;
    std::thread collisionThread;
    Engine::Stopwatch collisionLogicMeter;

    std::unique_ptr<Physics::CollisionPass> pass;
    std::vector<Held> heldChanges;
    std::vector<Body*> afterPass; // written by the pass only
    // Everything that points back at this world, so the world can cut the links when it goes.
    std::unordered_set<Body*> knownBodies;
    std::unordered_set<PhysicalPoint*> knownPoints;
    std::unordered_set<Constraint*> knownConstraints;
};

template <class T>
void PhysicsSystem::AddEntity(std::vector<T*>& list, T& entity, std::int32_t& index)
{
    if (entity.DynamicIndex() < 0) {
        index = static_cast<std::int32_t>(list.size());
        list.push_back(&entity);
    } else {
        index = entity.DynamicIndex();
    }
}

template <class T>
void PhysicsSystem::RemoveEntity(std::vector<T*>& list, std::int32_t index, T*& last)
{
    if (index >= 0 && !list.empty()) {
        last = list.back();
        list[static_cast<std::size_t>(index)] = last;
        list.pop_back();
    } else {
        last = nullptr;
    }
}

template <class T>
void PhysicsSystem::Deactivate(std::vector<T*>& queue, std::vector<T*>& list)
{
    for (T* entity : queue) {
        T* last = nullptr;
        RemoveEntity(list, entity->DynamicIndex(), last);
        entity->RemoveFromDynamic(last);
    }
    queue.clear();
}

} // namespace Zividuz::Physics
