/*
 * Runs a physics world in two halves: Update advances constraints and bodies on the calling
 * thread, then the collision pass works on the result, on its own thread if one was launched, else
 * inside the call that waits for it. SynchronizeWithMainThread takes the bodies back, replays the
 * changes held meanwhile and sends out collision events. Between the two calls isInThread is set:
 * raycasts throw and changes to the body list wait. The Forget methods clear a dying object out of
 * the lists that may still name it. Raycasts walk the layer's bucket grid, and explosions use them
 * to find shielded bodies.
 */
#include "physics/PhysicsSystem.h"

#include <algorithm>

#include "engine/math/AABB.h"
#include "engine/math/StateHash.h"
#include "engine/output/Out.h"
#include "engine/threads/ThreadIdentity.h"
#include "physics/AABBUtils.h"
#include "physics/Body.h"
#include "physics/collision/BucketQueries.h"
#include "physics/collision/CollisionPass.h"
#include "physics/joints/Constraint.h"
#include "physics/ICollisionLayer.h"
#include "physics/IPhysicsHost.h"
#include "physics/IPhysicsLevel.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsError.h"
#include "engine/math/EngineMath.h"
#include "NumericCast.h"

namespace Zividuz::Physics {

// Reserves the working lists up front, so filling them up to these sizes allocates nothing during
// a step. No thread is started here: until LaunchCollisionThread is called, WaitForPass runs each
// pass on its caller's thread.
PhysicsSystem::PhysicsSystem(IPhysicsHost& host) : host(host), pass(std::make_unique<Physics::CollisionPass>())
{
    collisionEvents.reserve(maxCollisions);
    wallCollisionEvents.reserve(maxCollisions);
    collisionPairsToProcess.reserve(maxCollisions);
    tmpWallCollisions.reserve(defaultTmpWallCollisionBuffer);
    tmpBodies.reserve(defaultTmpBodyBuffer);
    tmpWall.reserve(maxTmpWallColliderBuffer);
    tmpEdges.reserve(64);
    tmpRaycasts.reserve(defaultTmpRaycastBuffer);
    tmpRaycastBodies.reserve(maxTmpRaycastBodyBuffer);
    sortScratch.reserve(defaultTmpRaycastBuffer);
    constraints.reserve(maxConstraints);
    constraintsToDeactivate.reserve(maxConstraints);
    dynamicBodies.reserve(maxBodies);
    bodiesToDeactivate.reserve(maxBodies);
    Engine::Out::Log("Physics initialized.");
}

PhysicsSystem::~PhysicsSystem()
{
    // The thread must not outlive the world, whoever destroys it.
    if (!IsDisposed())
        Dispose();
    // Whatever outlives the world no longer points at it.
    for (Body* body : knownBodies)
        body->parentSystem = nullptr;
    for (PhysicalPoint* point : knownPoints)
        point->world = nullptr;
    for (Constraint* constraint : knownConstraints)
        constraint->parentSystem = nullptr;
}

void PhysicsSystem::LaunchCollisionThread()
{
    if (isCollisionThreadAlive)
        return;
    // Set before the thread starts, because the loop tests the flag after its first wake and would
    // leave at once if it still read false.
    isCollisionThreadAlive = true;
    collisionThread = std::thread([this] { CollisionThreadLoop(); });
    // A step taken before the thread existed was not handed over: hand it over now, or the next
    // synchronisation would wait for a pass nobody runs.
    if (isInThread && !passTakenBack)
        dataCompleted.Set();
}

// Keeps the foreground layer at hand for the queries. With a null level both pointers are null:
// Update then returns before stepping, and a raycast reports a miss.
void PhysicsSystem::SetLevel(IPhysicsLevel* value)
{
    level = value;
    activeLayer = level ? level->ForegroundLayer() : nullptr;
}

void PhysicsSystem::DisposeManaged()
{
    if (isCollisionThreadAlive) {
        // Cleared before the signal, so the woken thread sees it and leaves. In the other order
        // the thread could run one more pass and then wait for a signal that no longer comes, and
        // join would hang.
        isCollisionThreadAlive = false;
        dataCompleted.Set();
        collisionThread.join();
    }
    Engine::Out::Log("Physics uninitialized.");
}

std::uint64_t PhysicsSystem::PhysicsFrame() const { return host.CurrentPhysicsFrame(); }

namespace {

// The bodies and their points lie apart in memory: in a large world each visit waits for
// memory unless the ones a few places ahead are asked for first.
void PrefetchBodies(const std::vector<Body*>& bodies, std::size_t i)
{
    // The body is asked for 32 places ahead and its center 16 ahead. At i = 0 body 32 is
    // requested; at i = 16 its center pointer is read, by which time the body itself has had 16
    // visits to arrive.
    constexpr std::size_t ahead = 32;
    if (i + ahead < bodies.size()) {
        __builtin_prefetch(bodies[i + ahead]);
        __builtin_prefetch(reinterpret_cast<const char*>(bodies[i + ahead]) + 64);
    }
    if (i + ahead / 2 < bodies.size())
        __builtin_prefetch(bodies[i + ahead / 2]->center);
}

} // namespace

// Hashes position and velocity of the registered points. It first waits for a pass in progress, so
// the values are settled; WaitForPass remembers this, and the later synchronisation does not wait
// a second time.
std::uint64_t PhysicsSystem::StateHash()
{
    if (isInThread)
        WaitForPass();
    // The set's order follows addresses, so the points' own hashes are summed.
    std::uint64_t sum = 0;
    // Reads the raw fields, since the guarded accessors throw while a point is still marked as
    // belonging to the thread. The sum may wrap around, which is harmless for an unsigned hash.
    for (const PhysicalPoint* point : knownPoints)
        sum += Engine::StateHash().Add(point->_position).Add(point->_velocity).Value();
    return Engine::StateHash().Add(static_cast<std::uint64_t>(knownPoints.size())).Add(sum).Value();
}

// Takes one step and hands the world to the collision pass. SynchronizeWithMainThread has to
// follow before the next Update, because until then the pass may still be working on the bodies.
// Without a level nothing is handed over, and the synchronisation returns at once.
void PhysicsSystem::Update()
{
    if (!level)
        return;
    time = host.Time();
    isInsideLoop = true;
    // Lowers the flag even if an Update throws; left raised, it would make later calls to
    // RemoveDynamicBody and RemoveConstraint throw as well.
    struct LoopExit {
        bool& flag;
        ~LoopExit() { flag = false; }
    } loopExit{isInsideLoop};
    tmpWall.clear();
    tmpBodies.clear();
    tmpRaycasts.clear();
    // Delayed removals are applied before the loops, so an object that was told to leave during
    // the last pass is not stepped again.
    Deactivate(constraintsToDeactivate, constraints);
    Deactivate(bodiesToDeactivate, dynamicBodies);
    for (std::size_t i = 0; i < constraints.size(); ++i)
        constraints[i]->Update();
    // Walks by index and reads the size afresh each time, so the loop stays valid when an Update
    // adds a body and the list's storage moves.
    for (std::size_t i = 0; i < dynamicBodies.size(); ++i) {
        PrefetchBodies(dynamicBodies, i);
        Body* body = dynamicBodies[i];
        if (!body->CanSimulate())
            continue;
        // The order matters: the box is refreshed after the body has moved, and the handover comes
        // last because a point marked for the thread throws from its guarded accessors.
        body->Prepare();
        body->Update();
        body->UpdateAABB();
        body->PrepareForThreading();
    }
    isInsideLoop = false;
    // Both flags describe the handover: isInThread stays set until the synchronisation, while
    // passTakenBack turns true as soon as someone has waited for the pass. They are set even
    // without a thread, where the pass is still owed and runs in WaitForPass.
    isInThread = true;
    passTakenBack = false;
    if (isCollisionThreadAlive)
        dataCompleted.Set();
}

// Makes sure the pass of the current step is finished, at most once per step. A second wait would
// block on a completion that is signalled once per pass, hence passTakenBack. Callers check
// isInThread first: with no step handed over there is no pass to wait for.
void PhysicsSystem::WaitForPass()
{
    if (passTakenBack)
        return;
    if (isCollisionThreadAlive)
        collisionCompleted.WaitOne();
    else
        RunPass(); // no thread to hand the work to: do it here
    passTakenBack = true;
}

// Ends the step on the main thread. The order is fixed: wait for the pass, hand the bodies back,
// apply what the pass left for afterwards, replay held changes, and then call the event handlers,
// which therefore see a settled world.
void PhysicsSystem::SynchronizeWithMainThread()
{
    if (!isInThread)
        return;
    WaitForPass();
    for (std::size_t i = 0; i < dynamicBodies.size(); ++i) {
        PrefetchBodies(dynamicBodies, i);
        dynamicBodies[i]->SynchronizeWithMainThread();
    }
    // Lowered before the callbacks and the replay below, so raycasts made from them no longer
    // throw and bodies they add enter the list directly. A change held back again during the
    // replay would be appended to the very list being walked.
    isInThread = false;
    passTakenBack = false;
    collisions = static_cast<std::int32_t>(collisionPairsToProcess.size());
    for (std::size_t i = 0; i < afterPass.size(); ++i)
        afterPass[i]->ApplyAfterPass();
    afterPass.clear();
    ReplayHeldChanges();

    // A handler may destroy a body: ForgetBody then clears it from the records still to come,
    // so each record is read afresh from the list.
    for (std::size_t i = 0; i < collisionEvents.size(); ++i) {
        const BodyCollision c = collisionEvents[i];
        if (!c.a || !c.b)
            continue;
        c.a->EmitCollisionEvent(c);
        // The copy in c would still name b after a's handler destroyed it, while the entry in the
        // list has been nulled by then.
        if (Body* b = collisionEvents[i].b)
            b->EmitCollisionEvent(c.Reversed());
    }
    collisionEvents.clear();
    for (std::size_t i = 0; i < wallCollisionEvents.size(); ++i) {
        const WallCollision w = wallCollisionEvents[i];
        if (w.body)
            w.body->EmitWallCollisionEvent(w);
    }
    wallCollisionEvents.clear();
    // Read after the wait above, when the pass has finished writing it.
    collisionLogicMS = collisionLogicThreadMS;
    raycasts = 0;
}

// Body of the collision thread: one pass for each signal from the main thread, answered by one
// completion signal. It blocks between steps instead of polling.
void PhysicsSystem::CollisionThreadLoop()
{
    Engine::ThreadIdentity::InitChildThread("physics");
    Engine::Out::Log("Physics thread started.");
    for (;;) {
        dataCompleted.WaitOne();
        // Tested after the wake because DisposeManaged uses the same signal to end the loop; no
        // pass is run for that wake.
        if (!isCollisionThreadAlive)
            break;
        RunPass();
        collisionCompleted.Set();
    }
    // Cleaning up on this thread means it is done before the join in DisposeManaged returns.
    pass->Clear();
    collisionPairsToProcess.clear();
    Engine::Out::Log("Physics thread finished.");
}

namespace {
// One flag per thread: while the collision thread runs a pass, the main thread still reads false.
// When WaitForPass runs the pass itself, the waiting thread reads true.
thread_local bool insideCollisionPass = false;
}

bool PhysicsSystem::IsInsideCollisionPass() { return insideCollisionPass; }

// Runs and times one pass on whichever thread calls it. The guard lowers the thread's flag even if
// the pass throws.
void PhysicsSystem::RunPass()
{
    collisionLogicMeter.Restart();
    insideCollisionPass = true;
    struct PassExit {
        ~PassExit() { insideCollisionPass = false; }
    } passExit;
    CollisionPass();
    // Stored before the completion is signalled, so the main thread reads a finished value.
    collisionLogicThreadMS = collisionLogicMeter.ElapsedMilliseconds();
}

void PhysicsSystem::CollisionPass() { pass->Run(*this); }

void PhysicsSystem::CalculateSupersamplingParameters(float relativeSpeed, std::int32_t& iterations, float& step)
{
    Physics::CollisionPass::CalculateSupersamplingParameters(relativeSpeed, iterations, step);
}

void PhysicsSystem::PreventFromTunneling(ICollisionLayer* layer, Body& body)
{
    Physics::CollisionPass::PreventFromTunneling(layer, body);
}

void PhysicsSystem::QueryBucketWalls(const BucketSpan& span, std::vector<StaticWallCollider>& walls,
                                     CollisionMask mask) const
{
    BucketQueries::QueryBucketWalls(activeLayer, span, walls, mask);
}

void PhysicsSystem::QueryBucket(const BucketSpan& span, const Body& body, std::vector<Body*>& bodies) const
{
    BucketQueries::QueryBucket(activeLayer, span, body, bodies);
}

// While a step is handed over, the list may be in use by the pass, so the add is recorded and
// carried out by ReplayHeldChanges. Until then index keeps its old value, so the caller must not
// take it as a valid slot.
void PhysicsSystem::AddDynamicBody(Body& body, std::int32_t& index)
{
    if (isInThread) {
        HoldBack(HeldChange::BodyAddToDynamicList, body, {}, false);
        return;
    }
    AddEntity(dynamicBodies, body, index);
}

void PhysicsSystem::AddConstraint(Constraint& constraint, std::int32_t& index)
{
    AddEntity(constraints, constraint, index);
}

// Throws inside the loops of Update, is delayed while a step is handed over, and otherwise acts at
// once. Collision event handlers run with both flags lowered, so a removal made there takes effect
// immediately.
void PhysicsSystem::RemoveDynamicBody(Body& body)
{
    if (isInsideLoop)
        throw PhysicsError(PhysicsMessages::removeBodyInLoop);
    if (isInThread) {
        // The collision thread is reading the list: leave at the next step.
        DelayRemoveDynamicBody(body);
        return;
    }
    Body* last = nullptr;
    RemoveEntity(dynamicBodies, body.dynamicIndex, last);
    body.RemoveFromDynamic(last);
}

void PhysicsSystem::RemoveConstraint(Constraint& constraint)
{
    if (isInsideLoop)
        throw PhysicsError(PhysicsMessages::removeConstraintInLoop);
    Constraint* last = nullptr;
    RemoveEntity(constraints, constraint.dynamicIndex, last);
    constraint.RemoveFromDynamic(last);
}

std::vector<Framework::Vector2> PhysicsSystem::PixelsToMeters(const std::vector<Vector2>& values)
{
    std::vector<Vector2> result(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        result[i] = values[i] * pixelsToMeters;
    return result;
}

std::vector<Framework::Vector2> PhysicsSystem::MetersToPixels(const std::vector<Vector2>& values)
{
    std::vector<Vector2> result(values.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        result[i] = values[i] * metersToPixels;
    return result;
}

// Draws the bodies in the buckets the camera rectangle touches. The span is inclusive at both
// ends, and a body listed in several of its buckets is drawn once for each.
void PhysicsSystem::DrawDebug(Framework::Point cameraPosition, std::int32_t width, std::int32_t height, float lerp,
                              IPhysicsDebugDraw& batch)
{
    if (!activeLayer)
        return;
    Engine::AABB view{};
    view.minX = static_cast<float>(cameraPosition.X);
    view.minY = static_cast<float>(cameraPosition.Y);
    view.maxX = static_cast<float>(cameraPosition.X + width);
    view.maxY = static_cast<float>(cameraPosition.Y + height);
    const BucketSpan span = AABBUtils::GetBucketSpan(view, activeLayer->BucketsW(), activeLayer->BucketsH());
    for (std::int32_t y = span.minY; y <= span.maxY; ++y)
        for (std::int32_t x = span.minX; x <= span.maxX; ++x)
            for (Body* body : activeLayer->GetBucket(x, y)->objects)
                body->DrawDebug(lerp, batch);
}

// Records a change to a point for the end of the step. A record names either a point or a body and
// leaves the other null, which is how ReplayHeldChanges tells them apart.
void PhysicsSystem::HoldBack(HeldChange change, PhysicalPoint& point, Vector2 value)
{
    heldChanges.push_back({change, &point, nullptr, value, false});
}

void PhysicsSystem::HoldBack(HeldChange change, Body& body, Vector2 value, bool flag)
{
    heldChanges.push_back({change, nullptr, &body, value, flag});
}

// Applies the held changes in the order they were made, so the last one wins: velocities of 3 and
// then 5 leave the point at 5. Records of objects destroyed in the meantime were already dropped
// by ForgetBody and ForgetPoint.
void PhysicsSystem::ReplayHeldChanges()
{
    for (std::size_t i = 0; i < heldChanges.size(); ++i) {
        // Copied, because applying a change may add to the list and move its storage.
        const Held h = heldChanges[i];
        if (h.point) {
            switch (h.change) {
            case HeldChange::PointPosition: h.point->SetPosition(h.value); break;
            case HeldChange::PointOldPosition: h.point->SetOldPosition(h.value); break;
            case HeldChange::PointVelocity: h.point->SetVelocity(h.value); break;
            case HeldChange::PointForce: h.point->SetForce(h.value); break;
            case HeldChange::PointAddForce: h.point->AddForce(h.value); break;
            case HeldChange::PointTeleport: h.point->TeleportTo(h.value); break;
            case HeldChange::PointMove: h.point->MoveTo(h.value); break;
            default: break;
            }
        } else if (h.body) {
            // Joining the list is the world's own work and goes straight to AddEntity, which fills
            // in the index that AddDynamicBody had to leave open. Other changes are the body's to
            // carry out.
            if (h.change == HeldChange::BodyAddToDynamicList)
                AddEntity(dynamicBodies, *h.body, h.body->dynamicIndex);
            else
                h.body->ReplayHeldChange(h.change, h.value, h.flag);
        }
    }
    heldChanges.clear();
}

void PhysicsSystem::RegisterBody(Body& body) { knownBodies.insert(&body); }
void PhysicsSystem::RegisterPoint(PhysicalPoint& point) { knownPoints.insert(&point); }
void PhysicsSystem::RegisterConstraint(Constraint& constraint) { knownConstraints.insert(&constraint); }

// Removes every trace of a body that is going away. It waits for the pass before touching the
// lists the pass reads, and takes the body out directly: RemoveDynamicBody would only queue it
// while a step is handed over, leaving a dead pointer in that queue.
void PhysicsSystem::ForgetBody(Body& body)
{
    knownBodies.erase(&body);
    if (isInThread)
        WaitForPass(); // the pass may still be reading the body
    // The index alone is not trusted: it may be negative, or the add may still be held back.
    // Comparing the slot with the body keeps another body from being removed in its place.
    if (body.dynamicIndex >= 0 && static_cast<std::size_t>(body.dynamicIndex) < dynamicBodies.size() &&
        dynamicBodies[static_cast<std::size_t>(body.dynamicIndex)] == &body) {
        Body* last = nullptr;
        RemoveEntity(dynamicBodies, body.dynamicIndex, last);
        body.RemoveFromDynamic(last);
    }
    if (activeLayer)
        body.RemoveFromBuckets(*activeLayer);
    body.bucketSpan = BucketSpan::None();
    std::erase(bodiesToDeactivate, &body);
    // Nulled rather than erased here and in the explosion and event lists below, so a loop walking
    // one of them by index neither skips nor repeats an entry. Those loops have to test for null.
    std::replace(tmpBodies.begin(), tmpBodies.end(), &body, static_cast<Body*>(nullptr));
    for (std::vector<Body*>& bodies : nestedExplosionBodies)
        std::replace(bodies.begin(), bodies.end(), &body, static_cast<Body*>(nullptr));
    std::erase(afterPass, &body);
    std::erase_if(heldChanges, [&](const Held& h) { return h.body == &body; });
    for (BodyCollision& c : collisionEvents) {
        if (c.a == &body)
            c.a = nullptr;
        if (c.b == &body)
            c.b = nullptr;
    }
    for (WallCollision& w : wallCollisionEvents)
        if (w.body == &body)
            w.body = nullptr;
}

// Waits for the pass, which may still be using the point, and drops its held changes so the replay
// does not write to a destroyed point.
void PhysicsSystem::ForgetPoint(PhysicalPoint& point)
{
    knownPoints.erase(&point);
    if (isInThread)
        WaitForPass();
    std::erase_if(heldChanges, [&](const Held& h) { return h.point == &point; });
}

void PhysicsSystem::ForgetConstraint(Constraint& constraint)
{
    knownConstraints.erase(&constraint);
    // A negative index is taken as not being in the active list. The queue of delayed removals is
    // cleared separately below, as a constraint can be in both.
    if (constraint.dynamicIndex >= 0) {
        Constraint* last = nullptr;
        RemoveEntity(constraints, constraint.dynamicIndex, last);
        constraint.RemoveFromDynamic(last);
    }
    std::erase(constraintsToDeactivate, &constraint);
}

void PhysicsSystem::QueryBucketEdges(const BucketSpan& span, std::vector<CollisionBucket::Edge>& edges) const
{
    BucketQueries::QueryBucketEdges(activeLayer, span, edges);
}

void PhysicsSystem::QueryBucketWallsAndEdges(const BucketSpan& span, std::vector<StaticWallCollider>& walls,
                                             std::vector<CollisionBucket::Edge>& edges) const
{
    BucketQueries::QueryBucketWallsAndEdges(activeLayer, span, walls, edges);
}

void PhysicsSystem::QueryBucket(const BucketSpan& span, std::vector<Body*>& bodies) const
{
    BucketQueries::QueryBucket(activeLayer, span, bodies);
}

void PhysicsSystem::QueryBucketUnique(const BucketSpan& span, std::vector<Body*>& bodies) const
{
    BucketQueries::QueryBucketUnique(activeLayer, span, bodies);
}

void PhysicsSystem::QueryBucketUnique(const BucketSpan& span, CollisionMask mask, std::vector<Body*>& bodies) const
{
    BucketQueries::QueryBucketUnique(activeLayer, span, mask, bodies);
}

void PhysicsSystem::QueryBucketUnique(const BucketSpan& span, const Body& body, std::vector<Body*>& bodies) const
{
    BucketQueries::QueryBucketUnique(activeLayer, span, body, bodies);
}

bool PhysicsSystem::IsBucketEmpty(Vector2 point, CollisionMask mask) const
{
    return BucketQueries::IsBucketEmpty(activeLayer, point, mask);
}

bool PhysicsSystem::AreBucketsEmpty(const BucketSpan& span, CollisionMask mask) const
{
    return BucketQueries::AreBucketsEmpty(activeLayer, span, mask);
}

Body* PhysicsSystem::IsPointObscured(Vector2 point, CollisionMask mask, const Engine::GameObject* passUserData) const
{
    // Both tests read the shapes and boxes the pass is moving.
    if (isInThread)
        throw PhysicsError(PhysicsMessages::queryInThread);
    return BucketQueries::IsPointObscured(activeLayer, point, mask, passUserData);
}

bool PhysicsSystem::IsBoxObscured(Vector2 point, float extent, CollisionMask mask, const Engine::GameObject*)
{
    if (isInThread)
        throw PhysicsError(PhysicsMessages::queryInThread);
    return BucketQueries::IsBoxObscured(activeLayer, point, extent, mask, tmpBodies);
}

bool PhysicsSystem::ContainsWalls(Vector2 point, float radius, CollisionMask mask) const
{
    return BucketQueries::ContainsWalls(activeLayer, point, radius, mask);
}

// Searches walls alone: LEVEL_ALL shares no bit with its own complement, and that is the test
// which lets bodies into a raycast. Pass a mask with other bits to hit bodies too.
bool PhysicsSystem::Raycast(const Engine::Segment& ray, RaycastResult& result)
{
    return Raycast(ray, CollisionMask::LEVEL_ALL, RaycastMode::NORMAL, result);
}

bool PhysicsSystem::Raycast(const Engine::Segment& ray, RaycastMode mode, RaycastResult& result)
{
    return Raycast(ray, CollisionMask::LEVEL_ALL, mode, result);
}

bool PhysicsSystem::Raycast(const Engine::Segment& ray, CollisionMask mask, RaycastResult& result)
{
    return Raycast(ray, mask, RaycastMode::NORMAL, result);
}

// Finds the single nearest hit. The walk may end at the first bucket with a wall hit, and the hits
// gathered up to there are compared by squared distance; of two equal ones the earlier stays. A
// miss resets result, so nothing of an older ray is left in it.
bool PhysicsSystem::Raycast(const Engine::Segment& ray, CollisionMask mask, RaycastMode mode, RaycastResult& result)
{
    if (!ProcessRaycast(ray, mask, mode, tmpRaycasts, true)) {
        result = {};
        return false;
    }
    // Picked in place: a copied-out nearest hit read back at once stalls the store.
    const RaycastResult* best = tmpRaycasts.data();
    // Skipping the first element is valid because ProcessRaycast returns true only with a
    // non-empty list.
    for (const RaycastResult& r : std::span<const RaycastResult>(tmpRaycasts).subspan(1))
        if (r.sqrDistance < best->sqrDistance)
            best = &r;
    result = *best;
    return true;
}

bool PhysicsSystem::Raycast(const Engine::Segment& ray, std::vector<RaycastResult>& results, bool sort)
{
    return Raycast(ray, CollisionMask::LEVEL_ALL, RaycastMode::NORMAL, results, sort);
}

bool PhysicsSystem::Raycast(const Engine::Segment& ray, RaycastMode mode, std::vector<RaycastResult>& results, bool sort)
{
    return Raycast(ray, CollisionMask::LEVEL_ALL, mode, results, sort);
}

bool PhysicsSystem::Raycast(const Engine::Segment& ray, CollisionMask mask, std::vector<RaycastResult>& results,
                            bool sort)
{
    return Raycast(ray, mask, RaycastMode::NORMAL, results, sort);
}

// Collects the hits along the whole ray into the caller's list, replacing what it held. Unsorted,
// they follow the walk from bucket to bucket, which need not be order of distance within a bucket.
bool PhysicsSystem::Raycast(const Engine::Segment& ray, CollisionMask mask, RaycastMode mode,
                            std::vector<RaycastResult>& results, bool sort)
{
    const bool hit = ProcessRaycast(ray, mask, mode, results, false);
    if (sort)
        SortNearestFirst(results, sortScratch);
    return hit;
}

void PhysicsSystem::SortNearestFirst(std::vector<RaycastResult>& results, std::vector<RaycastResult>& scratch)
{
    // Stable, as the library's stable sort, but without the buffer that takes on every call:
    // runs of a few hits sorted in place, then merged through scratch, which only ever grows.
    constexpr std::size_t run = 16;
    const std::size_t n = results.size();
    RaycastResult* list = results.data();
    for (std::size_t start = 0; start < n; start += run) {
        const std::size_t end = std::min(n, start + run);
        for (std::size_t i = start + 1; i < end; ++i) {
            const RaycastResult hit = list[i];
            std::size_t j = i;
            // The shift stops at an equal hit, so equals keep their order within a run.
            for (; j > start && RaycastResult::comparison(hit, list[j - 1]); --j)
                list[j] = list[j - 1];
            list[j] = hit;
        }
    }
    if (n <= run)
        return;
    // Entries left from an earlier, larger sort do no harm: each merge round writes the first n
    // places before they are read.
    if (scratch.size() < n)
        scratch.resize(n);
    RaycastResult* from = list;
    RaycastResult* to = scratch.data();
    // Each round merges neighbouring runs and doubles their length. With 40 hits the runs are 16,
    // 16 and 8; the first round gives 32 and 8, the second 40. A last run without a partner is
    // simply copied across.
    for (std::size_t width = run; width < n; width *= 2) {
        for (std::size_t low = 0; low < n; low += 2 * width) {
            const std::size_t middle = std::min(n, low + width), high = std::min(n, low + 2 * width);
            std::size_t a = low, b = middle, k = low;
            // Equal distances keep the earlier hit first.
            while (a < middle && b < high)
                to[k++] = RaycastResult::comparison(from[b], from[a]) ? from[b++] : from[a++];
            while (a < middle)
                to[k++] = from[a++];
            while (b < high)
                to[k++] = from[b++];
        }
        std::swap(from, to);
    }
    // An odd number of rounds ends in scratch and has to be copied back: 20 hits take one round
    // and are copied, 40 take two and already lie in the list.
    if (from != list)
        std::copy(from, from + n, list);
}

namespace {
// Returns 0 for no movement, which the bucket walk relies on to leave that axis alone.
float Sign(float v) { return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f); }

bool IsFinite(Framework::Vector2 v) { return std::isfinite(v.X) && std::isfinite(v.Y); }
} // namespace

// Gathers the hits of a ray, testing the start bucket first and then walking the grid towards the
// end. With stopImmediately the walk ends after the first bucket that yields a wall hit; otherwise
// it goes on to the ray's end or the grid's border. Returns whether anything was hit. The results
// are unsorted, and the call throws while a step is handed over.
bool PhysicsSystem::ProcessRaycast(const Engine::Segment& ray, CollisionMask mask, RaycastMode mode,
                                   std::vector<RaycastResult>& results, bool stopImmediately)
{
    ++raycasts;
    if (castLog)
        castLog->push_back({ray, mask, mode, stopImmediately});
    if (isInThread)
        throw PhysicsError(PhysicsMessages::raycastInThread);
    // A miss leaves nothing behind from an earlier ray in the list.
    results.clear();
    const Vector2 start = ray.start, end = ray.end;
    // Non-finite ends never become bucket coordinates.
    if (!activeLayer || !IsFinite(start) || !IsFinite(end))
        return false;
    // A ray starting where the layer has no bucket counts as a miss, even if it would enter the
    // grid further on.
    CollisionBucket* bucket = activeLayer->GetBucketFromPosition(start);
    if (!bucket)
        return false;
    const Vector2 d = end - start;
    // A ray without length has no direction to normalise. The difference is checked too, because
    // two finite ends can overflow: from -3e38 to 3e38 gives infinity.
    if ((d.X == 0.0f && d.Y == 0.0f) || !IsFinite(d))
        return false;
    // Saturating, because converting a float outside the integer range is undefined. The shift
    // rounds down, so -1 gives bucket -1, where a division would give 0 and mistake it for the
    // first bucket.
    const std::int32_t ex = Framework::SaturatingCast<std::int32_t>(end.X) >> ICollisionLayer::bucketSizeBits;
    const std::int32_t ey = Framework::SaturatingCast<std::int32_t>(end.Y) >> ICollisionLayer::bucketSizeBits;
    const Vector2 slopes(1.0f / d.X, 1.0f / d.Y);
    const Vector2 dir = Vector2::Normalize(d);
    tmpRaycastBodies.clear();
    bool collidedOnStatic = false;

    TestAgainstBucket(results, mask, mode, ray, dir, collidedOnStatic, slopes, *bucket);
    std::int32_t bx = bucket->x, by = bucket->y;
    const bool endInStartBucket = bx == ex && by == ey;
    if (!endInStartBucket && !(stopImmediately && collidedOnStatic)) {
        const std::int32_t w = activeLayer->BucketsW(), h = activeLayer->BucketsH();
        const bool bodiesAsked = Meets(mask, ~CollisionMask::LEVEL_ALL);
        const float stepX = Sign(d.X), stepY = Sign(d.Y);
        const std::int32_t ix = static_cast<std::int32_t>(stepX), iy = static_cast<std::int32_t>(stepY);
        const float size = float(ICollisionLayer::bucketSize);
        // The next column and row border in the direction of travel; the walk moves each one on by
        // a bucket when it is crossed.
        float xLine = float(stepX > 0.0f ? bucket->right : bucket->left);
        float yLine = float(stepY > 0.0f ? bucket->bottom : bucket->top);
        const float m = std::fabs(slopes.X * d.Y);
        // How far the ray moves in X while it crosses one row. For d = (30, 60), m is 2, so each
        // row shifts the crossing by half a bucket. A vertical ray makes m infinite and the shift
        // 0; a horizontal one never uses the value.
        const float xPerRow = stepX * size / m;
        float xAtY = end.X; // kept when the ray does not reach the first row border
        Engine::EngineMath::SegmentHorizAxisIntersection(ray, yLine, slopes.Y, xAtY);
        // One step of the walk: the next bucket (none past the grid) and whether both next
        // borders lie beyond the ray's end, i.e. the walk ends with it. An axis the ray does not
        // move along is never stepped on, so every step leaves the bucket it is in and the walk
        // ends at the grid's border at the latest.
        auto advance = [&](bool& last) -> CollisionBucket* {
            // Steps to the next row if the ray meets the row border before the column border, or
            // exactly at the corner. With stepX = 1 and xLine = 100, a crossing at xAtY = 80 steps
            // the row, one at 120 the column. Multiplying by stepX makes the same test serve rays
            // going left.
            const bool nextRow = iy != 0 && (ix == 0 || (xLine - xAtY) * stepX >= 0.0f);
            if (nextRow) {
                xAtY += xPerRow;
                yLine += stepY * size;
                by += iy;
            } else {
                xLine += stepX * size;
                bx += ix;
            }
            // An axis without movement gives 0 here and so counts as finished, leaving the
            // decision to the other one.
            last = (xLine - end.X) * stepX >= 0.0f && (yLine - end.Y) * stepY >= 0.0f;
            if (bx < 0 || by < 0 || bx >= w || by >= h)
                return nullptr;
            return activeLayer->GetBucketByIndex(bx + by * w);
        };
        // The walk runs one bucket ahead of the tests, so fetching the next bucket from memory
        // overlaps the test of this one.
        bool last = false;
        CollisionBucket* current = advance(last);
        while (current) {
            bool aheadLast = false;
            CollisionBucket* ahead = last ? nullptr : advance(aheadLast);
            if (ahead)
                __builtin_prefetch(ahead);
            // Most buckets along a ray are empty: skip the call for them.
            if (!current->staticWalls.empty() || (bodiesAsked && !current->objects.empty()))
                TestAgainstBucket(results, mask, mode, ray, dir, collidedOnStatic, slopes, *current);
            // Checked after the whole bucket has been tested, so a body or wall in it that lies
            // nearer than the first wall found is still in the list for Raycast to pick.
            if (stopImmediately && collidedOnStatic)
                break;
            current = ahead;
            last = aheadLast;
        }
    }
    // The marks live on the bodies themselves; any left set would hide those bodies from the next
    // ray.
    for (Body* body : tmpRaycastBodies)
        body->isProcessed = false;
    tmpRaycastBodies.clear();
    return !results.empty();
}

// Adds the hits of one bucket to the list, walls before bodies. A wall hit carries a null body,
// which tells the two apart. collidedOnStatic is raised but never lowered, so it covers the
// buckets tested so far, not just this one.
bool PhysicsSystem::TestAgainstBucket(std::vector<RaycastResult>& results, CollisionMask mask, RaycastMode mode,
                                      const Engine::Segment& ray, Vector2 rayDirection, bool& collidedOnStatic,
                                      Vector2 slopes, CollisionBucket& bucket)
{
    for (const StaticWallCollider& wall : bucket.staticWalls) {
        // Walls are hit from the front only. For a ray along (1, 0), a normal of (-1, 0) gives -1
        // and is tested; (1, 0) gives 1 and (0, 1) gives 0, and both are skipped.
        if (!Meets(wall.mask, mask) || Vector2::Dot(rayDirection, wall.normal) >= 0.0f)
            continue;
        if (!Engine::EngineMath::SegmentFilledRectIntersection(ray.start, ray.end, slopes, wall.aabb.minX,
                                                               wall.aabb.minY, wall.aabb.maxX, wall.aabb.maxY))
            continue;
        Vector2 p;
        if (!Engine::EngineMath::SegmentIntersection(ray, wall.segment, p))
            continue;
        collidedOnStatic = true;
        // The distance is kept squared, which orders hits the same way without a root: a hit at
        // (3, 4) from the origin stores 25.
        results.push_back({p, wall.normal, (p - ray.start).LengthSquared(), nullptr});
    }
    if (!Meets(mask, ~CollisionMask::LEVEL_ALL))
        return collidedOnStatic;
    for (Body* body : bucket.objects) {
        if (!Meets(body->collisionFlags, mask) || body->isProcessed)
            continue;
        // Marked before the shape test, so a body listed in several buckets is tried once per ray,
        // hit or not. Nothing is lost, since the test takes the whole ray rather than the part
        // inside this bucket.
        body->isProcessed = true;
        tmpRaycastBodies.push_back(body);
        const Engine::AABB& box = body->aabb;
        Vector2 point, normal;
        if (Engine::EngineMath::SegmentFilledRectIntersection(ray.start, ray.end, slopes, box.minX, box.minY, box.maxX,
                                                              box.maxY) &&
            body->Raycast(ray, mode, rayDirection, point, normal))
            results.push_back({point, normal, (point - ray.start).LengthSquared(), body});
    }
    return collidedOnStatic;
}

// Pushes bodies whose center lies within the radius and is not behind a solid wall, seen from the
// point. Not for use while a step is handed over, since the raycast throws then. It also
// overwrites tmpRaycasts.
void PhysicsSystem::Explode(Vector2 point, float force, float radius, CollisionMask affectedObjects,
                            CollisionMask dontHurt)
{
    if (radius == 0.0f || !activeLayer)
        return;
    const Engine::AABB square(point.X - radius, point.Y - radius, point.X + radius, point.Y + radius);
    const BucketSpan span = AABBUtils::GetBucketSpan(square, activeLayer->BucketsW(), activeLayer->BucketsH());
    // An explosion set off from the callback gets a list of its own, so this one still finishes
    // over its own bodies.
    if (explosionDepth == nestedExplosionBodies.size())
        nestedExplosionBodies.emplace_back().reserve(defaultTmpBodyBuffer);
    // Held by reference while a nested explosion may append another list, so nestedExplosionBodies
    // must be a container whose growth leaves such references valid.
    std::vector<Body*>& bodies = nestedExplosionBodies[explosionDepth];
    ++explosionDepth;
    // Runs on a throw from the callback as well, so the depth stays in step. Clearing keeps the
    // list's capacity for the next explosion at this depth.
    struct DepthExit {
        std::size_t& depth;
        std::vector<Body*>& bodies;
        ~DepthExit()
        {
            bodies.clear();
            --depth;
        }
    } depthExit{explosionDepth, bodies};
    QueryBucketUnique(span, bodies);
    // A body destroyed by the callback leaves a null in the list (see ForgetBody).
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        if (!bodies[i])
            continue;
        Body& body = *bodies[i];
        // ALL is accepted without looking at the flags, so a body with none set is affected too.
        if (affectedObjects != CollisionMask::ALL && !Meets(affectedObjects, body.collisionFlags))
            continue;
        const Vector2 p = body.center->Position();
        const Vector2 delta = p - point;
        const float dist = delta.Length();
        // The buckets cover a square, so bodies in its corners are dropped here. A distance equal
        // to the radius is outside, and written this way the test also rejects a NaN distance.
        if (!(radius > dist))
            continue;
        // A body centered exactly on the point gives a ray without length, which reports no hit,
        // so the body is not taken as shielded.
        if (ProcessRaycast(Engine::Segment(point, p), CollisionMask::LEVEL_SOLID, RaycastMode::NORMAL, tmpRaycasts,
                           true))
            continue;
        // Falls off linearly with distance but stays between 4 and 10. With force 20 and radius
        // 10, a distance of 2 gives 16, cut to 10; 7 gives about 6; 9 gives 2, raised to 4.
        const float strength = std::clamp((1.0f - dist / radius) * force, 4.0f, 10.0f);
        // At the very center there is no direction to push in, and dividing by 0 would give NaN,
        // so X is used.
        const Vector2 normal = dist > 0.0f ? delta / dist : Vector2(1.0f, 0.0f);
        const Vector2 impulse = normal * strength;
        // The callback's second argument is true if the body has none of the dontHurt flags.
        // Returning false withholds the impulse from this body; without a callback it is applied.
        if (explosionCallback && !explosionCallback(body, !Meets(body.collisionFlags, dontHurt), dist, normal, impulse))
            continue;
        // Looks at the list again, because the callback may have destroyed the body and the
        // reference would then dangle.
        if (bodies[i])
            body.AddForce(impulse);
    }
}

} // namespace Zividuz::Physics
