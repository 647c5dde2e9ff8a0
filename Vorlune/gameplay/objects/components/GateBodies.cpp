#include "gameplay/objects/components/GateBodies.h"

#include "engine/errors/ArgumentException.h"
#include "physics/PhysicalPoint.h"
#include "physics/ICollisionLayer.h"
#include "physics/PhysicsSystem.h"
#include "physics/bodies/SinglePointBody.h"

#include "NumericCast.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Zividuz::Gameplay::Objects::Components {

namespace {

int32_t Rounded(float value, GateBodiesRoundMode mode)
{
    switch (mode) {
    case GateBodiesRoundMode::FLOOR: return Framework::SaturatingCast<int32_t>(std::floor(value));
    // The default rounding mode sends halves to the even neighbour.
    case GateBodiesRoundMode::ROUND: return Framework::SaturatingCast<int32_t>(std::nearbyint(value));
    default: return Framework::SaturatingCast<int32_t>(std::ceil(value));
    }
}

// The bucket span GetBucketSpan gives, without its saturation for a box well inside the
// integers; false for any other box, which takes the physics' own path.
bool SpanOf(const Engine::AABB& box, int32_t w, int32_t h, Physics::BucketSpan& span)
{
    constexpr float limit = 1.0e9f;
    if (!(std::fabs(box.minX) < limit && std::fabs(box.minY) < limit && std::fabs(box.maxX) < limit &&
          std::fabs(box.maxY) < limit))
        return false;
    constexpr int bits = Physics::ICollisionLayer::bucketSizeBits;
    span.minX = std::max(0, static_cast<int32_t>(box.minX) >> bits);
    span.maxX = std::min(w - 1, static_cast<int32_t>(box.maxX) >> bits);
    span.minY = std::max(0, static_cast<int32_t>(box.minY) >> bits);
    span.maxY = std::min(h - 1, static_cast<int32_t>(box.maxY) >> bits);
    return true;
}

} // namespace

GateBodies::GateBodies(Physics::PhysicsSystem& physics, Vector2 position, int32_t width, int32_t height, Vector2 offset,
                       const GateBodiesConfig& config, Engine::GameObject* owner)
    : GameObject(0), position(position)
{
    const int32_t r = config.unitRadius;
    const int32_t hw = width / 2, hh = height / 2;
    // A grid of thousands of bodies is no gate: a radius of 0 or a huge rectangle gets none.
    if (r > 0) {
        bodiesX = std::max(0, Rounded(static_cast<float>(hw) / static_cast<float>(r), config.horizontalRounding));
        bodiesY = std::max(0, Rounded(static_cast<float>(hh) / static_cast<float>(r), config.verticalRounding));
    }
    if (static_cast<int64_t>(bodiesX) * bodiesY > 65536)
        throw Engine::ArgumentException("width", "A gate of " + std::to_string(width) + " x " + std::to_string(height) +
                                                     " pixels needs more than 65536 bodies.");
    globalOffset = Vector2(static_cast<float>(hw - bodiesX * r) + offset.X, static_cast<float>(hh - bodiesY * r) + offset.Y);
    const std::size_t count = static_cast<std::size_t>(bodiesX) * static_cast<std::size_t>(bodiesY);
    offsets.reserve(count);
    points.reserve(count);
    bodies.reserve(count);
    Engine::GameObject* user = owner ? owner : this;
    for (int32_t j = 0; j < bodiesY; ++j)
        for (int32_t i = 0; i < bodiesX; ++i) {
            const Vector2 local =
                Vector2(static_cast<float>(r + 2 * r * i), static_cast<float>(r + 2 * r * j)) + globalOffset;
            auto point = std::make_unique<Physics::PhysicalPoint>(position + local, Vector2(), 1.0f, 1.0f, 1.0f);
            auto body = std::make_unique<Physics::Bodies::SinglePointBody>(&physics, point.get(), config.unitRealRadius,
                                                                            config.unitRaycastRadius, false, 1.0f);
            body->collideWith = collideWith;
            body->collisionFlags = collisionFlags;
            body->grabImportance = Physics::GrabPriority::CANT_GRAB;
            body->wallCollisionVelocityDecay = 0.5f;
            body->restitution = 0.0f;
            body->sponge = 1.0f;
            body->userData = user;
            body->SetIsDynamic(false);
            body->OnCollision.Subscribe([this](const Physics::BodyCollision& c) { Body_OnCollision(c); });
            if (config.initiallyActive)
                body->Activate();
            offsets.push_back(local);
            points.push_back(std::move(point));
            bodies.push_back(std::move(body));
        }
    leftTopBody = bodies.empty() ? nullptr : bodies.front().get();
}

GateBodies::~GateBodies() { Release(); }

Physics::Bodies::SinglePointBody& GateBodies::operator[](int32_t index) const
{
    if (index < 0 || index >= Count())
        throw Engine::ArgumentOutOfRangeException("index", "Gate body " + std::to_string(index) + " is outside 0 to " +
                                                               std::to_string(Count() - 1) + ".");
    return *bodies[static_cast<std::size_t>(index)];
}

void GateBodies::SetPosition(Vector2 offset)
{
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        points[i]->TeleportTo(position + offsets[i] + offset);
        bodies[i]->UpdateAABB();
    }
}

void GateBodies::UpdatePosition(Vector2 offset)
{
    // Doors and walls move whole grids every step: outside the collision pass the fields are
    // written straight, each point still refusing while the pass holds it.
    const Physics::PhysicsSystem* world = bodies.empty() ? nullptr : bodies.front()->parentSystem;
    if (!world || !world->IsInsideThread()) {
        // A body moves to other buckets only now and then: the grid's size is read once and
        // the listing is redone only for a body whose span changed.
        const Physics::ICollisionLayer* layer = world ? world->ActiveLayer() : nullptr;
        const int32_t w = layer ? layer->BucketsW() : 0, h = layer ? layer->BucketsH() : 0;
        for (std::size_t i = 0; i < bodies.size(); ++i) {
            Physics::PhysicalPoint& point = *points[i];
            point.Guard();
            const Vector2 old = point._position;
            const Vector2 next = position + offsets[i] + offset;
            point._oldPosition = point.oldDisplayPosition = old;
            point._position = point.displayPosition = next;
            point._velocity = next - old;
            // The body's own swept box (SinglePointBody::ThreadUpdateAABB), from what is at hand.
            Physics::Bodies::SinglePointBody& body = *bodies[i];
            const float r = std::max(body.radius, body.radius * body.raycastRadiusMultiplier);
            body.aabb = Engine::AABB(std::min(next.X, old.X) - r, std::min(next.Y, old.Y) - r, std::max(next.X, old.X) + r,
                                     std::max(next.Y, old.Y) + r);
            if (!layer || !body.isActive)
                continue;
            Physics::BucketSpan span;
            if (!SpanOf(body.aabb, w, h, span) || span != body.bucketSpan)
                body.UpdateBucketIfActive();
        }
        return;
    }
    // While the pass runs, the world holds the changes back and replays them after it.
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        Physics::PhysicalPoint& point = *points[i];
        const Vector2 old = point.Position();
        const Vector2 next = position + offsets[i] + offset;
        point.SetOldPosition(old);
        point.SetPosition(next);
        point.SetVelocity(next - old);
        bodies[i]->UpdateAABB();
    }
}

void GateBodies::Activate()
{
    if (isDestroyed)
        return;
    for (auto& body : bodies)
        body->Activate();
}

void GateBodies::Deactivate()
{
    for (auto& body : bodies)
        body->Deactivate();
}

void GateBodies::SetDestroyed()
{
    isDestroyed = true;
    for (auto& body : bodies)
        body->RemoveReferences();
}

void GateBodies::SetAIObscurer(bool value)
{
    for (auto& body : bodies)
        if (value)
            body->collisionFlags |= Physics::CollisionMask::AI_OBSCURER;
        else
            body->collisionFlags &= ~Physics::CollisionMask::AI_OBSCURER;
}

void GateBodies::Body_OnCollision(const Physics::BodyCollision& collision) const
{
    OnCollisionEvent.Raise(collision);
}

void GateBodies::DisposeManaged() { Release(); }

void GateBodies::Release()
{
    // Bodies first: each leaves the world while its point still exists.
    bodies.clear();
    points.clear();
    leftTopBody = nullptr;
}

} // namespace Zividuz::Gameplay::Objects::Components
