#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "Vector2.h"
#include "engine/math/AABB.h"
#include "engine/math/Segment.h"
#include "physics/collision/BodyCollision.h"
#include "physics/BodyType.h"
#include "physics/collision/BucketSpan.h"
#include "physics/CollisionMask.h"
#include "physics/FluidSubmergence.h"
#include "physics/GrabPriority.h"
#include "physics/HeldChange.h"
#include "physics/PhysicalPoint.h"
#include "physics/RaycastMode.h"
#include "physics/collision/WallCollision.h"

namespace Zividuz::Engine {
class GameObject;
}

namespace Zividuz::Physics {

class PhysicsSystem;
class CollisionRoutines;
class ICollisionLayer;
class IPhysicsDebugDraw;

namespace Bodies {
class SinglePointBody;
}

// Base of every physics body: a shape on one centre point, listed in the bucket grid while
// active and stepped by the world while dynamic. The owner (a gameplay object) owns the body and
// its point; the world only lists them.
class Body {
public:
    using Vector2 = Framework::Vector2;
    using CollisionEvent = std::function<void(const BodyCollision&)>;
    using WallCollisionEvent = std::function<void(Body&, const WallCollision&)>;
    using CollisionRoutines = Physics::CollisionRoutines;

    // Subscribers are called in subscription order; the list is replaced as a whole on every
    // change, so a handler may subscribe or unsubscribe while it runs.
    template <class Callback>
    class Subscribers {
    public:
        using Token = std::uint32_t;
        Token Subscribe(Callback callback)
        {
            auto next = std::make_shared<List>(list ? *list : List{});
            next->push_back({++lastToken, std::move(callback)});
            list = std::move(next);
            return lastToken;
        }
        void Unsubscribe(Token token)
        {
            if (!list)
                return;
            auto next = std::make_shared<List>();
            for (const auto& entry : *list)
                if (entry.first != token)
                    next->push_back(entry);
            list = next->empty() ? nullptr : std::move(next);
        }
        template <class... Args>
        void Raise(Args&&... args) const
        {
            if (!list)
                return;
            const std::shared_ptr<const List> current = list;
            for (const auto& entry : *current)
                entry.second(args...);
        }
        bool Empty() const { return !list; }

    private:
        using List = std::vector<std::pair<Token, Callback>>;
        std::shared_ptr<const List> list;
        Token lastToken = 0;
    };

    Body(PhysicsSystem* parentSystem, PhysicalPoint* center, BodyType type);
    virtual ~Body();
    Body(const Body&) = delete;
    Body& operator=(const Body&) = delete;

    // What the step and the collision pass read of every body come first, side by side: in a
    // large world each body is fetched from memory in every pass.
    PhysicalPoint* center;
    Engine::GameObject* userData = nullptr;
    CollisionMask collisionFlags = CollisionMask::NONE;
    CollisionMask collideWith = CollisionMask::NONE;
    Engine::AABB aabb{};
    std::uint32_t uniqueID = 0;
    bool isDynamic = false;
    bool noCollisionIfSameUserData = false;
    bool isActive = false;
    bool isPendingStatic = false;
    BucketSpan bucketSpan = BucketSpan::None();
    PhysicsSystem* parentSystem;
    std::int32_t dynamicIndex = -1;
    bool isProcessed = false;
    std::uint32_t queryNumber = 0;
    BodyType collisionTypeA;
    BodyType collisionTypeB;
    bool canBeHeld = true;
    GrabPriority grabImportance = GrabPriority::BACKGROUND;
    float _buoyancyCoef = 1.0f;
    FluidSubmergence _fluidSubmergence;
    std::int64_t _lastTimeSubmerged = std::numeric_limits<std::int64_t>::min();
    Subscribers<WallCollisionEvent> OnWallCollision;
    Subscribers<CollisionEvent> OnCollision;

    // Unguarded reads.
    std::int32_t DynamicIndex() const { return dynamicIndex; }
    bool IsActive() const { return isActive; }
    bool IsDynamic() const { return isDynamic; }
    bool IsPendingStatic() const { return isPendingStatic; }
    bool CanSimulate() const { return isDynamic && !isPendingStatic; }
    const Engine::AABB& AABB() const { return aabb; }
    const BucketSpan& GetBucketSpan() const { return bucketSpan; }

    // Guarded accessors.
    float BuoyancyCoef() const;
    void SetBuoyancyCoef(float value);
    FluidSubmergence GetFluidSubmergence() const;
    void SetFluidSubmergence(FluidSubmergence value);
    std::int64_t LastTimeSubmerged() const;
    void SetLastTimeSubmerged(std::int64_t value);

    // Registers the body for simulation, or unregisters it (at the next step while the world is
    // inside its step or its collision thread works).
    void SetIsDynamic(bool value);
    void Activate();
    void Deactivate();
    void Destroy();
    void RemoveReferences();
    void RemoveFromDynamic(Body* last);

    void UpdateBucketIfActive();
    void AddToBuckets(ICollisionLayer& layer);
    void RemoveFromBuckets(ICollisionLayer& layer);
    void DrawBuckets(IPhysicsDebugDraw& batch) const;

    // Steers the body towards a point while it is carried.
    void Hold(Vector2 position, float smooth);

    void EmitCollisionEvent(const BodyCollision& bc) { OnCollision.Raise(bc); }
    void EmitWallCollisionEvent(const WallCollision& wc) { OnWallCollision.Raise(*this, wc); }

    // Step operations: Prepare and Update start a step, PrepareForThreading ends it,
    // SynchronizeWithMainThread hands the point back after the collision pass.
    virtual void Prepare() = 0;
    virtual void PrepareForThreading() = 0;
    virtual void SynchronizeWithMainThread() { center->SynchronizeWithMainThread(); }
    virtual void Update() = 0;
    // The box from the point (guarded), then the bucket listing.
    void UpdateAABB();
    // The box without the guard and without the buckets (collision thread).
    virtual void ThreadUpdateAABB() = 0;
    virtual bool ContainsPoint(Vector2 point) = 0;
    virtual void DrawDebug(float updateLerp, IPhysicsDebugDraw& batch) = 0;
    virtual bool Raycast(const Engine::Segment& ray, RaycastMode mode, Vector2 rayNormal, Vector2& point,
                         Vector2& normal) = 0;
    virtual bool RaycastBox(const Engine::Segment& ray, RaycastMode mode, Vector2 rayNormal, Vector2& point,
                            Vector2& normal) = 0;
    virtual void AddForce(Vector2 f) = 0;
    virtual void Reset() = 0;
    virtual void TeleportTo(Vector2 position);
    virtual void MoveTo(Vector2 position);

    static bool DefaultRaycastBox(const PhysicalPoint& center, float halfWidth, float halfHeight,
                                  const Engine::Segment& ray, Vector2 rayNormal, RaycastMode mode, Vector2& point,
                                  Vector2& normal);
    // A detached circle on its own point, for scripted bounce tests; never registered.
    struct BounceTestParams {
        std::unique_ptr<PhysicalPoint> point;
        std::unique_ptr<Bodies::SinglePointBody> body;
    };
    static BounceTestParams CreateBounceTestParams(Vector2 position, Vector2 velocity, float mass, float restitution,
                                                   float radius, std::int32_t dynamicIndex);

protected:
    // Throws the thread message while the point belongs to the collision thread.
    void Guard() const { PhysicalPoint::Assert(false, center->_isInThread); }
    // Computes aabb from the point; the guard has been checked.
    virtual void ComputeAABB() = 0;
    // True when the change must wait for the world's collision thread: the world holds it back
    // and replays it once the thread is done.
    bool HeldBack(HeldChange change, Vector2 value = {}, bool flag = false);
    // The same for changes the Part leaves unguarded: held back also for a point handed to the
    // thread, which must not be written under it.
    bool HeldBackEvenIfHandedOver(HeldChange change, Vector2 value = {}, bool flag = false);
    // Called at synchronisation for bodies the pass asked for (PhysicsSystem::AfterPass).
    virtual void ApplyAfterPass() {}
    // Replays a held-back change once the collision thread is done; kinds replay their own.
    virtual void ReplayHeldChange(HeldChange change, Vector2 value, bool flag);
    // Takes the body out of its world's lists (waiting for a running collision pass first). Each
    // kind calls it first thing in its destructor, before any of the body is torn down.
    void LeaveWorld();

private:
    friend class PhysicsSystem;
};

} // namespace Zividuz::Physics
