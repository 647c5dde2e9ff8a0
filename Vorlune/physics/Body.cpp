/*
 * Keeps a body's place in its physics system: its registration, its slot among the dynamic bodies
 * and the grid buckets that list it. Changes requested while the system is inside its thread may
 * be queued through HeldBack, and ReplayHeldChange makes them by calling the same methods again.
 * UpdateAABB recomputes the box and moves the body between buckets when the covered span changes.
 * bucketSpan records where the body is listed, so it must change in step with RemoveFromBuckets
 * and AddToBuckets.
 */
#include "physics/Body.h"

#include <algorithm>

#include "engine/math/Vector2Extensions.h"
#include "engine/math/EngineMath.h"
#include "physics/AABBUtils.h"
#include "physics/collision/CollisionBucket.h"
#include "physics/ICollisionLayer.h"
#include "physics/IPhysicsDebugDraw.h"
#include "physics/PhysicsSystem.h"
#include "physics/bodies/SinglePointBody.h"

namespace Zividuz::Physics {

// Multiplying by 16 moves the type into the upper four bits of a byte, so type 3 becomes 48; a
// type above 15 would not fit.
Body::Body(PhysicsSystem* parentSystem, PhysicalPoint* center, BodyType type)
    : center(center),
      parentSystem(parentSystem),
      collisionTypeA(type),
      collisionTypeB(static_cast<BodyType>(static_cast<std::uint8_t>(type) * 16))
{
    // A body without a system is allowed: it is not registered and draws no ID from one.
    if (parentSystem) {
        uniqueID = parentSystem->TakeNextID();
        parentSystem->RegisterBody(*this);
        // A center that already belongs to a world keeps it.
        if (center && !center->World())
            center->SetWorld(parentSystem);
    }
}

Body::~Body() { LeaveWorld(); }

// Clearing parentSystem makes a second call do nothing, so the destructor may follow an explicit
// call.
void Body::LeaveWorld()
{
    if (parentSystem)
        parentSystem->ForgetBody(*this);
    parentSystem = nullptr;
}

// True means the change is queued and the caller must return without making it. A center marked
// _isInThread is exempt, so its changes happen at once even inside the thread.
bool Body::HeldBack(HeldChange change, Vector2 value, bool flag)
{
    if (!parentSystem || !parentSystem->IsInsideThread() || center->_isInThread)
        return false;
    parentSystem->HoldBack(change, *this, value, flag);
    return true;
}

// Unlike HeldBack, this queues the change even when the center is marked _isInThread.
bool Body::HeldBackEvenIfHandedOver(HeldChange change, Vector2 value, bool flag)
{
    if (!parentSystem || !parentSystem->IsInsideThread())
        return false;
    parentSystem->HoldBack(change, *this, value, flag);
    return true;
}

// None of these four changes carries a vector, so that argument is ignored. The calls pass through
// HeldBack again, so a replay still inside the thread could be queued anew.
void Body::ReplayHeldChange(HeldChange change, Vector2, bool flag)
{
    switch (change) {
    case HeldChange::BodyDynamic:
        SetIsDynamic(flag);
        break;
    case HeldChange::BodyActivate:
        Activate();
        break;
    case HeldChange::BodyDeactivate:
        Deactivate();
        break;
    case HeldChange::BodyUpdateAABB:
        UpdateAABB();
        break;
    default:
        break;
    }
}

float Body::BuoyancyCoef() const
{
    Guard();
    return _buoyancyCoef;
}

void Body::SetBuoyancyCoef(float value)
{
    Guard();
    _buoyancyCoef = value;
}

FluidSubmergence Body::GetFluidSubmergence() const
{
    Guard();
    return _fluidSubmergence;
}

void Body::SetFluidSubmergence(FluidSubmergence value)
{
    Guard();
    _fluidSubmergence = value;
}

std::int64_t Body::LastTimeSubmerged() const
{
    Guard();
    return _lastTimeSubmerged;
}

void Body::SetLastTimeSubmerged(std::int64_t value)
{
    Guard();
    _lastTimeSubmerged = value;
}

void Body::SetIsDynamic(bool value)
{
    if (HeldBack(HeldChange::BodyDynamic, {}, value))
        return;
    // While a removal is pending, further requests are dropped, including one to become dynamic
    // again.
    if (isPendingStatic || value == isDynamic)
        return;
    Guard();
    if (!parentSystem) {
        isDynamic = value;
        return;
    }
    if (value) {
        // An index of -1 means the body has no slot; the system receives dynamicIndex along with
        // the body.
        if (dynamicIndex == -1)
            parentSystem->AddDynamicBody(*this, dynamicIndex);
        isDynamic = true;
    } else if (dynamicIndex != -1) {
        // Inside the loop or thread the body keeps its slot and stays dynamic for now, so the list
        // is not changed under a running pass. RemoveFromDynamic later clears the pending mark,
        // the index and isDynamic together.
        if (parentSystem->IsInsideLoop() || parentSystem->IsInsideThread()) {
            isPendingStatic = true;
            parentSystem->DelayRemoveDynamicBody(*this);
        } else {
            center->_isInThread = false;
            parentSystem->RemoveDynamicBody(*this);
        }
    }
}

void Body::Activate()
{
    if (HeldBack(HeldChange::BodyActivate))
        return;
    if (isActive)
        return;
    Guard();
    // Must be set before UpdateAABB, which puts no inactive body into buckets.
    isActive = true;
    center->isDestroyed = false;
    UpdateAABB();
}

void Body::Deactivate()
{
    if (HeldBack(HeldChange::BodyDeactivate))
        return;
    if (!isActive)
        return;
    Guard();
    isActive = false;
    if (parentSystem)
        if (ICollisionLayer* layer = parentSystem->ActiveLayer())
            RemoveFromBuckets(*layer);
    // Without this reset, activating the body again in the same place would find an equal span and
    // skip adding it to the buckets.
    bucketSpan = BucketSpan::None();
}

// Marks the center but leaves the buckets and the dynamic slot alone; RemoveReferences deals with
// those.
void Body::Destroy()
{
    Guard();
    center->isDestroyed = true;
}

// The first two steps may be queued or delayed inside the loop or thread, whereas the destroyed
// mark is set at once.
void Body::RemoveReferences()
{
    Guard();
    SetIsDynamic(false);
    Deactivate();
    center->isDestroyed = true;
}

// Supports removal by moving the last entry into the gap: if slot 2 of 5 is freed, the body from
// slot 4 takes index 2. The index is handed over before it is reset, so when last is this body it
// still ends at -1.
void Body::RemoveFromDynamic(Body* last)
{
    if (dynamicIndex == -1)
        return;
    if (last)
        last->dynamicIndex = dynamicIndex;
    dynamicIndex = -1;
    isPendingStatic = false;
    isDynamic = false;
}

void Body::UpdateAABB()
{
    if (HeldBack(HeldChange::BodyUpdateAABB))
        return;
    Guard();
    ComputeAABB();
    UpdateBucketIfActive();
}

void Body::UpdateBucketIfActive()
{
    if (!isActive || !parentSystem)
        return;
    ICollisionLayer* layer = parentSystem->ActiveLayer();
    if (!layer)
        return;
    const BucketSpan span = AABBUtils::GetBucketSpan(aabb, layer->BucketsW(), layer->BucketsH());
    // Small moves within the same buckets end here and leave the bucket lists alone.
    if (span == bucketSpan)
        return;
    // Removal reads the old bucketSpan, so it must come before the assignment, and adding must
    // come after it.
    RemoveFromBuckets(*layer);
    bucketSpan = span;
    AddToBuckets(*layer);
}

// Buckets are stored row by row: column 3 of row 2 on a grid 10 wide is index 23.
void Body::AddToBuckets(ICollisionLayer& layer)
{
    const std::int32_t w = layer.BucketsW();
    for (std::int32_t y = bucketSpan.minY; y <= bucketSpan.maxY; ++y)
        for (std::int32_t x = bucketSpan.minX; x <= bucketSpan.maxX; ++x)
            layer.GetBucketByIndex(x + y * w)->objects.push_back(this);
}

// Needs the layer the body was added to, since the indexes come from the stored span. A bucket
// that does not list the body is left as it is.
void Body::RemoveFromBuckets(ICollisionLayer& layer)
{
    const std::int32_t w = layer.BucketsW();
    for (std::int32_t y = bucketSpan.minY; y <= bucketSpan.maxY; ++y)
        for (std::int32_t x = bucketSpan.minX; x <= bucketSpan.maxX; ++x) {
            std::vector<Body*>& objects = layer.GetBucketByIndex(x + y * w)->objects;
            const auto it = std::find(objects.begin(), objects.end(), this);
            if (it != objects.end())
                objects.erase(it);
        }
}

void Body::DrawBuckets(IPhysicsDebugDraw& batch) const
{
    if (!parentSystem)
        return;
    ICollisionLayer* layer = parentSystem->ActiveLayer();
    if (!layer)
        return;
    for (std::int32_t y = bucketSpan.minY; y <= bucketSpan.maxY; ++y)
        for (std::int32_t x = bucketSpan.minX; x <= bucketSpan.maxX; ++x)
            layer->GetBucketByIndex(x + y * layer->BucketsW())->DrawDebug(batch);
}

// Steers the velocity towards the offset from center to target. For an offset of (40, 0), no
// velocity, smooth 1 and mass 2, f is 0.5 and the new velocity (20, 0). The pull weakens below a
// distance of 10, and under 64 a further 5 % of the velocity is taken off. The mass divides, so it
// must not be zero.
void Body::Hold(Vector2 position, float smooth)
{
    if (!canBeHeld)
        return;
    const Vector2 velocity = center->Velocity();
    const Vector2 d = Engine::Vector2Extensions::Clamp(position - center->Position(), 128.0f);
    const float length = d.Length();
    const Vector2 damping = length < 64.0f ? velocity * -0.05f : Vector2();
    const float f = std::min(1.0f, length * 0.1f) * smooth / center->mass;
    center->SetVelocity(velocity + damping + (d - velocity) * f);
}

void Body::TeleportTo(Vector2 position)
{
    center->TeleportTo(position);
    // Moving the center alone leaves the box and buckets at the old place until this runs; MoveTo
    // needs it for the same reason.
    UpdateAABB();
}

void Body::MoveTo(Vector2 position)
{
    center->MoveTo(position);
    UpdateAABB();
}

// Reads the position field directly, not through the accessor. Half width 5 around X = 20 tests
// the ray against 15 to 25.
bool Body::DefaultRaycastBox(const PhysicalPoint& center, float halfWidth, float halfHeight,
                             const Engine::Segment& ray, Vector2, RaycastMode mode, Vector2& point, Vector2& normal)
{
    const Vector2 p = center._position;
    return Engine::EngineMath::SegmentRectIntersection(ray, p.X - halfWidth, p.Y - halfHeight, p.X + halfWidth,
                                                       p.Y + halfHeight,
                                                       HasMode(mode, RaycastMode::INTERSECT_AT_START), point, normal);
}

// Builds a body with no system, so it is neither registered nor put in buckets. The result owns
// both objects, and the body holds a raw pointer to the point, so the two must be kept together.
Body::BounceTestParams Body::CreateBounceTestParams(Vector2 position, Vector2 velocity, float mass, float restitution,
                                                    float radius, std::int32_t dynamicIndex)
{
    BounceTestParams params;
    params.point = std::make_unique<PhysicalPoint>(position, mass, 0.0f, 0.0f);
    params.point->_velocity = velocity;
    params.body = std::make_unique<Bodies::SinglePointBody>(nullptr, params.point.get(), radius, 1.0f, false, 1.0f);
    Bodies::SinglePointBody& body = *params.body;
    body.dynamicIndex = dynamicIndex;
    // An index of 0 or more makes the body count as dynamic although it occupies no slot in a
    // system.
    body.isDynamic = dynamicIndex >= 0;
    body.repel = 0.0f;
    body.restitution = restitution;
    body.sponge = 1.0f;
    return params;
}

} // namespace Zividuz::Physics
