#pragma once
// The physical blocker of a passage: a grid of static circles over a rectangle that stops the
// creature, characters, ragdolls and vehicles, blocks light and hides what lies behind it from
// sight. Its owner moves it as the passage opens or closes and hears its collisions through
// one event.
#include "gameplay/objects/components/GateBodiesConfig.h"

#include "engine/objects/GameObject.h"
#include "physics/Body.h"
#include "physics/CollisionMask.h"

#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Zividuz::Physics {
class PhysicalPoint;
class PhysicsSystem;
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics

namespace Zividuz::Gameplay::Objects::Components {

class GateBodies : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    using CollisionEvent = Physics::Body::CollisionEvent;

    static constexpr Physics::CollisionMask collideWith = static_cast<Physics::CollisionMask>(0x14800E);
    static constexpr Physics::CollisionMask collisionFlags = static_cast<Physics::CollisionMask>(0x820040);

    // owner is what the bodies report as their user; null: the grid itself.
    GateBodies(Physics::PhysicsSystem& physics, Vector2 position, int32_t width, int32_t height, Vector2 offset,
               const GateBodiesConfig& config, Engine::GameObject* owner);
    ~GateBodies() override;

    int32_t BodiesX() const { return bodiesX; }
    int32_t BodiesY() const { return bodiesY; }
    Vector2 GlobalOffset() const { return globalOffset; }
    Vector2 Position() const { return position; }
    int32_t Count() const { return static_cast<int32_t>(bodies.size()); }
    // Raises ArgumentOutOfRangeException outside 0 .. Count() - 1.
    Physics::Bodies::SinglePointBody& operator[](int32_t index) const;
    Physics::Body* LeftTopBody() const { return leftTopBody; }
    // Each body's place relative to position, in creation order.
    const std::vector<Vector2>& Offsets() const { return offsets; }

    // Every collision of any body, passed on unchanged. Returns a token for Unsubscribe.
    uint32_t SubscribeCollision(CollisionEvent handler) { return OnCollisionEvent.Subscribe(std::move(handler)); }
    void UnsubscribeCollision(uint32_t token) { OnCollisionEvent.Unsubscribe(token); }

    // A jump: no velocity.
    void SetPosition(Vector2 offset);
    // A move of this step: the velocity is the displacement, so what is in the way is pushed.
    // Raises the physics thread error while the collision pass holds the points.
    void UpdatePosition(Vector2 offset);
    void Activate();
    void Deactivate();
    // For good: Activate does nothing afterwards.
    void SetDestroyed();
    void SetAIObscurer(bool value);
    bool IsDestroyed() const { return isDestroyed; }

    void DisposeManaged() override;

private:
    void Body_OnCollision(const Physics::BodyCollision& collision) const;
    void Release();

    Vector2 position;
    Vector2 globalOffset;
    int32_t bodiesX = 0, bodiesY = 0;
    std::vector<Vector2> offsets;
    std::vector<std::unique_ptr<Physics::PhysicalPoint>> points;
    std::vector<std::unique_ptr<Physics::Bodies::SinglePointBody>> bodies;
    Physics::Body* leftTopBody = nullptr;
    Physics::Body::Subscribers<CollisionEvent> OnCollisionEvent;
    bool isDestroyed = false;
};

} // namespace Zividuz::Gameplay::Objects::Components
