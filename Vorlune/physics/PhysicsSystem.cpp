#include "physics/PhysicsSystem.h"

#include <algorithm>

#include "engine/AABB.h"
#include "engine/Out.h"
#include "Program.h"
#include "physics/AABBUtils.h"
#include "physics/Body.h"
#include "physics/BucketQueries.h"
#include "physics/CollisionPass.h"
#include "physics/Constraint.h"
#include "physics/ICollisionLayer.h"
#include "physics/IPhysicsHost.h"
#include "physics/IPhysicsLevel.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsError.h"

namespace Zividuz::Physics {

PhysicsSystem::PhysicsSystem(IPhysicsHost& host) : host(host), pass(std::make_unique<Physics::CollisionPass>())
{
    collisionEvents.reserve(maxCollisions);
    wallCollisionEvents.reserve(maxCollisions);
    collisionPairsToProcess.reserve(maxCollisions);
    tmpWallCollisions.reserve(defaultTmpWallCollisionBuffer);
    tmpBodies.reserve(defaultTmpBodyBuffer);
    tmpWall.reserve(maxTmpWallColliderBuffer);
    tmpEdges.reserve(64);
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
    isCollisionThreadAlive = true;
    collisionThread = std::thread([this] { CollisionThreadLoop(); });
}

void PhysicsSystem::SetLevel(IPhysicsLevel* value)
{
    level = value;
    activeLayer = level ? level->ForegroundLayer() : nullptr;
}

void PhysicsSystem::DisposeManaged()
{
    if (isCollisionThreadAlive) {
        isCollisionThreadAlive = false;
        dataCompleted.Set();
        collisionThread.join();
    }
    Engine::Out::Log("Physics uninitialized.");
}

std::uint64_t PhysicsSystem::PhysicsFrame() const { return host.CurrentPhysicsFrame(); }

void PhysicsSystem::Update()
{
    if (!level)
        return;
    time = host.Time();
    isInsideLoop = true;
    struct LoopExit {
        bool& flag;
        ~LoopExit() { flag = false; }
    } loopExit{isInsideLoop};
    tmpWall.clear();
    tmpBodies.clear();
    Deactivate(constraintsToDeactivate, constraints);
    Deactivate(bodiesToDeactivate, dynamicBodies);
    for (std::size_t i = 0; i < constraints.size(); ++i)
        constraints[i]->Update();
    for (std::size_t i = 0; i < dynamicBodies.size(); ++i) {
        Body* body = dynamicBodies[i];
        if (!body->CanSimulate())
            continue;
        body->Prepare();
        body->Update();
        body->UpdateAABB();
        body->PrepareForThreading();
    }
    isInsideLoop = false;
    isInThread = true;
    passTakenBack = false;
    if (isCollisionThreadAlive)
        dataCompleted.Set();
}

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

void PhysicsSystem::SynchronizeWithMainThread()
{
    if (!isInThread)
        return;
    WaitForPass();
    for (Body* body : dynamicBodies)
        body->SynchronizeWithMainThread();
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
    collisionLogicMS = collisionLogicThreadMS;
    raycasts = 0;
}

void PhysicsSystem::CollisionThreadLoop()
{
    Program::InitChildThread("physics");
    Engine::Out::Log("Physics thread started.");
    for (;;) {
        dataCompleted.WaitOne();
        if (!isCollisionThreadAlive)
            break;
        RunPass();
        collisionCompleted.Set();
    }
    pass->Clear();
    collisionPairsToProcess.clear();
    Engine::Out::Log("Physics thread finished.");
}

namespace {
thread_local bool insideCollisionPass = false;
}

bool PhysicsSystem::IsInsideCollisionPass() { return insideCollisionPass; }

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

void PhysicsSystem::HoldBack(HeldChange change, PhysicalPoint& point, Vector2 value)
{
    heldChanges.push_back({change, &point, nullptr, value, false});
}

void PhysicsSystem::HoldBack(HeldChange change, Body& body, Vector2 value, bool flag)
{
    heldChanges.push_back({change, nullptr, &body, value, flag});
}

void PhysicsSystem::ReplayHeldChanges()
{
    for (std::size_t i = 0; i < heldChanges.size(); ++i) {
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

void PhysicsSystem::ForgetBody(Body& body)
{
    knownBodies.erase(&body);
    if (isInThread)
        WaitForPass(); // the pass may still be reading the body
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
    if (constraint.dynamicIndex >= 0) {
        Constraint* last = nullptr;
        RemoveEntity(constraints, constraint.dynamicIndex, last);
        constraint.RemoveFromDynamic(last);
    }
    std::erase(constraintsToDeactivate, &constraint);
}

} // namespace Zividuz::Physics
