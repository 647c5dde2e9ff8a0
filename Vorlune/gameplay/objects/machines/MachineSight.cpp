/*
 * Finds the closest hostile body that a machine can see. UpdateSightWithFOV must come first, as it
 * sets the eyes, the two edges of the cone and the sight box that DetectEnemies then searches. The
 * pass queries the physics buckets with that box, tests candidates with Accepts and keeps the
 * nearest. On steps that are skipped the last result stands until a new pass or CleanUp replaces
 * it.
 */
#include "gameplay/objects/machines/MachineSight.h"

#include "engine/math/Segment.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/Interface.h"
#include "engine/time/IEngineTime.h"
#include "gameplay/Affiliations.h"
#include "gameplay/objects/machines/IMachineWorld.h"
#include "physics/Body.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "sound/AISoundSystem.h"

#include <cmath>
#include <optional>

namespace Zividuz::Gameplay::Objects {

using Framework::Vector2;

namespace {

float Cross(Vector2 a, Vector2 b) { return a.X * b.Y - a.Y * b.X; }

// A side number from data outside the table is nobody's enemy.
bool IsHostile(uint32_t own, uint32_t other)
{
    const auto count = static_cast<uint32_t>(AffiliationType::COUNT);
    return own < count && other < count &&
           Affiliations::IsAggressive(static_cast<AffiliationType>(own), static_cast<AffiliationType>(other));
}

} // namespace

// `fovAngle` is half the cone's opening: it is stored as a unit vector, and the look direction is
// turned by it once to each side.
MachineSight::MachineSight(IMachineWorld& world, Vector2 sightDimensions, Physics::CollisionMask levelMask,
                           Physics::CollisionMask enemyMask, float fovAngle)
    : world(&world), sightDimensions(sightDimensions), levelMask(levelMask), enemyMask(enemyMask),
      fov(std::cos(fovAngle), std::sin(fovAngle))
{
    rayHits.reserve(32);
}

void MachineSight::UpdateSightWithFOV(Vector2 eyes, Vector2 direction)
{
    eyesPosition = eyes;
    // direction × fov and × its conjugate
    liveFovB = Vector2(direction.X * fov.X - direction.Y * fov.Y, direction.X * fov.Y + direction.Y * fov.X);
    liveFovA = Vector2(direction.X * fov.X + direction.Y * fov.Y, direction.Y * fov.X - direction.X * fov.Y);
    sightAABB.Update(eyes, sightDimensions.X, liveFovA, liveFovB);
}

void MachineSight::CleanUp()
{
    // The positions are kept, so the last known place of an enemy can still be read after it is
    // lost.
    enemyDetected = false;
    seenBody = nullptr;
}

bool MachineSight::Accepts(Engine::GameObject& owner, const Engine::AABB& ownerBox, Physics::Body& body)
{
    Engine::GameObject* other = body.userData;
    if (!other || other == &owner || !body.center)
        return false;
    if (!IsHostile(owner.get_Affiliation(), other->get_Affiliation()))
        return false;
    if (!body.AABB().Overlaps(sightAABB))
        return false;
    const Vector2 d = body.center->Position() - eyesPosition;
    // A point is in the cone when it lies between both edges. Looking along (1, 0) with 30
    // degrees, the edges are (0.87, -0.5) and (0.87, 0.5); d = (0, 1) gives -0.87 against the
    // second and is outside. A body touching the owner's box passes without the cone.
    const bool inCone = Cross(liveFovA, d) >= 0.0f && Cross(d, liveFovB) >= 0.0f;
    if (!inCone && !body.AABB().Overlaps(ownerBox))
        return false;
    if (IsObscured(owner, body))
        return false;
    if (customTest && !customTest(body, eyesPosition))
        return false;
    if (!detectInvisible && other->Is(Engine::Interface::CAMOUFLAGE) && other->get__Camouflage_IsInvisible())
        return false;
    if (!other->Is(Engine::Interface::HURTABLE) || other->get__Hurtable_IsDead())
        return false;
    return true;
}

// The owner's own body (a turret is an AI obscurer itself) hides nothing from it.
bool MachineSight::IsObscured(const Engine::GameObject& owner, const Physics::Body& body)
{
    // Hits on the target itself do not count, but a hit without a body does, so plain level
    // geometry blocks the view.
    world->PhysicsWorld().Raycast(Engine::Segment(eyesPosition, body.center->Position()), levelMask, rayHits, false);
    for (const Physics::RaycastResult& hit : rayHits)
        if (!hit.body || (hit.body != &body && hit.body->userData != &owner))
            return true;
    return false;
}

void MachineSight::DetectEnemies(Engine::GameObject& owner, const Engine::AABB& ownerBox)
{
    // Adds the owner's box, so that bodies touching the machine from behind are found as well.
    sightAABB.UpdateAdd(ownerBox);
    if (!world->IsDetectorOnDuty() || world->SecondsSinceStart() < startupSeconds)
        return;
    const std::optional<Engine::AABB> visible = world->VisibleBounds();
    // A machine outside the camera's view forgets its enemy rather than keeping an old one.
    if (!visible || !ownerBox.Overlaps(*visible)) {
        CleanUp();
        return;
    }
    Physics::PhysicsSystem& physics = world->PhysicsWorld();
    std::vector<Physics::Body*>& bodies = world->TmpBodies();
    bodies.clear();
    physics.QueryBucketUnique(Sounds::AISoundSystem::BucketSpanOf(sightAABB, physics.ActiveLayer()), enemyMask, bodies);
    Physics::Body* best = nullptr;
    float bestDistance = 0.0f;
    for (Physics::Body* body : bodies) {
        if (!body->center)
            continue;
        const float distance = Vector2::DistanceSquared(eyesPosition, body->center->Position());
        // The cheap distance test comes before Accepts, which may cast a ray. Squared distances
        // order the same way as real ones, and on a tie the first body stays.
        if (best && distance >= bestDistance)
            continue;
        if (Accepts(owner, ownerBox, *body)) {
            best = body;
            bestDistance = distance;
        }
    }
    bodies.clear();
    seenBody = best;
    enemyDetected = best != nullptr;
    if (best) {
        enemyPosition = best->center->Position();
        enemyVelocity = best->center->Velocity();
        lastEnemyPosition = enemyPosition;
    }
}

} // namespace Zividuz::Gameplay::Objects
