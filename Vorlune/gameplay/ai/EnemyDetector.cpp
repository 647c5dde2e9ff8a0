/*
 * Finds the nearest hostile body in a sight area and turns sightings into a timed detection
 * window. One of the two sight updates must run before DetectEnemies, which reads the eyes, box
 * and cone they leave behind. Candidates come from the physics buckets through a list borrowed
 * from the world, pass a chain of filters, and the winner is kept in handles for the next pass.
 * The window is stored apart from the target, so detection can outlast the loss of the enemy.
 */
#include "gameplay/ai/EnemyDetector.h"

#include "engine/objects/GameObject.h"
#include "engine/objects/Interface.h"
#include "engine/time/IEngineTime.h"
#include "gameplay/Affiliations.h"
#include "gameplay/ai/IDetectorWorld.h"
#include "physics/AABBUtils.h"
#include "physics/Body.h"
#include "physics/ICollisionLayer.h"
#include "physics/IPhysicsDebugDraw.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/collision/BucketQueries.h"

#include "Color.h"

#include <cmath>

namespace Zividuz::Gameplay::AI {

using Engine::GameObject;
using Engine::Interface;

namespace {

// The sign tells on which side of a the vector b lies: (1, 0) with (0, 1) gives 1, and swapped
// gives -1.
float Cross(Framework::Vector2 a, Framework::Vector2 b) { return a.X * b.Y - a.Y * b.X; }

// This is the product of complex numbers, which turns a by the angle of a unit vector b: (0, 1)
// times (0, 1) gives (-1, 0), a quarter turn.
Framework::Vector2 Multiply(Framework::Vector2 a, Framework::Vector2 b)
{
    return {a.X * b.X - a.Y * b.Y, a.X * b.Y + a.Y * b.X};
}

} // namespace

// fovAngle is half of the cone, in radians, because the edges are turned by it to both sides of
// the direction. Its cosine and sine are stored once, so placing the cone needs no trigonometry.
EnemyDetector::EnemyDetector(IDetectorWorld& game, Vector2 sightDimensions, float detectionLag,
                             float minDetectionDuration, Physics::CollisionMask levelMask,
                             Physics::CollisionMask enemyMask, float fovAngle)
    : levelMask(levelMask), enemyMask(enemyMask), sightDimensions(sightDimensions),
      minDetectionDuration(minDetectionDuration), detectionLag(detectionLag), game(&game),
      fov(std::cos(fovAngle), std::sin(fovAngle)), tmpBodies(&game.TmpBodies())
{
}

void EnemyDetector::UpdateSightNoFOV(Vector2 eyes, Vector2 offset)
{
    eyesPosition = eyes;
    // The offset counts in sight sizes, not world units: with a width of 450, an offset X of 0.5
    // moves the centre by 225.
    centerPosition = eyes + sightDimensions * offset;
    sightAABB.Update(centerPosition, sightDimensions.X, sightDimensions.Y);
    usesFOV = false;
}

void EnemyDetector::UpdateSightWithFOV(Vector2 eyes, Vector2 direction)
{
    eyesPosition = centerPosition = eyes;
    liveFovB = Multiply(direction, fov);
    // Negating the sine turns the other way, so A is the edge at minus the angle and B the edge at
    // plus the angle. InsideCone relies on this order.
    liveFovA = Multiply(direction, Vector2(fov.X, -fov.Y));
    sightAABB.Update(eyes, sightDimensions.X, liveFovA, liveFovB);
    usesFOV = true;
}

bool EnemyDetector::InsideCone(Vector2 point) const
{
    const Vector2 d = point - eyesPosition;
    const bool afterA = Cross(liveFovA, d) >= 0.0f, beforeB = Cross(d, liveFovB) >= 0.0f;
    // A cone wider than a half turn is the outside of the narrow one between its edges.
    if (Cross(liveFovA, liveFovB) >= 0.0f)
        return afterA && beforeB;
    // With a half angle of 120 degrees around (1, 0), the point direction (0, 1) is 90 degrees
    // away: it fails the test against A but passes the one against B, so it is inside.
    return afterA || beforeB;
}

// Both ends count as inside. With a lag of 0.5 and a duration of 2, a sighting at time 10 gives a
// window from 10.5 to 12.5.
void EnemyDetector::UpdateWindow(double now) { isEnemyDetected = detectStartTime <= now && now <= detectEndTime; }

void EnemyDetector::DetectEnemies(GameObject* owner, const Engine::AABB& ownerBox)
{
    sightAABB.UpdateAdd(ownerBox);
    // This exit leaves the target, the flags and the window result as the last pass left them.
    if (!game->IsEnemyDetectorOnDuty() || game->SecondsSinceStart() < startDelay)
        return;
    const double now = game->Clock().Time();
    const std::optional<Engine::AABB> visible = game->CameraBoundsWithinChamber();
    if (!visible || !ownerBox.Overlaps(*visible) || (game->IsAIDisabledBySweep() && !detectDuringCameraSweep)) {
        CleanUp();
        // CleanUp has just cleared isEnemyDetected, so it is worked out again from the times: a
        // window still open survives the loss of the target.
        UpdateWindow(now);
        return;
    }
    // A followed part whose whole has gone is forgotten; a lost part of a whole still there is
    // replaced by the whole's part nearest where the enemy was seen.
    if (seenEnemyPart.IsValid() && !detectedBombTargetEnemy.IsValid()) {
        CleanUp();
    } else if (!seenEnemyPart.IsValid()) {
        // For an enemy without a separate whole both handles name the same object and fail
        // together, so a new part is sought only for a BOMB_TARGET whole.
        if (GameObject* target = detectedBombTargetEnemy.Value()) {
            GameObject* part = target->_BombTarget_GetNewPart(nullptr, lastEnemyPosition);
            if (part && part->Is(Interface::HAS_BODY) && part->get__HasBody_OwnBody()) {
                seenEnemyPart = part;
                seenEnemyBody = part->get__HasBody_OwnBody();
            } else {
                CleanUp();
            }
        } else {
            CleanUp();
        }
    }

    Physics::PhysicsSystem& physics = game->PhysicsWorld();
    // The list belongs to the world and may hold another user's bodies. Without an active layer it
    // stays empty, but the event is still raised.
    tmpBodies->clear();
    if (const Physics::ICollisionLayer* layer = physics.ActiveLayer()) {
        const int32_t w = layer->BucketsW(), h = layer->BucketsH();
        physics.QueryBucketUnique(
            Physics::BucketQueries::ClampToGrid(Physics::AABBUtils::GetBucketSpan(sightAABB, w, h), w, h), enemyMask,
            *tmpBodies);
    }
    OnBeforeDetectEnemies.Raise(*tmpBodies);

    const auto ownAffiliation = owner ? static_cast<AffiliationType>(owner->get_Affiliation()) : AffiliationType::NONE;
    GameObject* best = nullptr;
    Body* bestBody = nullptr;
    bool bestInvisible = false;
    float bestDistance = std::numeric_limits<float>::infinity();
    for (Body* body : *tmpBodies) {
        GameObject* other = body->userData;
        if (!other || other == owner)
            continue;
        if (!Affiliations::IsAggressive(ownAffiliation, static_cast<AffiliationType>(other->get_Affiliation())))
            continue;
        const Engine::AABB& box = body->AABB();
        // Buckets are coarser than the sight box and handlers may have appended bodies from
        // elsewhere, so the overlap is tested for each body.
        if (!box.Overlaps(sightAABB))
            continue;
        const Vector2 position = body->center->Position();
        const Vector2 d = position - eyesPosition;
        // Squared distance is enough for comparing: an offset of (3, 4) gives 25.
        const float distance = d.X * d.X + d.Y * d.Y;
        // The ray is cast only for a candidate nearer than the best so far.
        if (!(distance < bestDistance))
            continue;
        // The cone tests only the body's centre, so a body touching the owner is accepted even
        // from behind.
        if (usesFOV && !InsideCone(position) && !box.Overlaps(ownerBox))
            continue;
        if (IsBodyObscured(*body, rayResult))
            continue;
        // Must follow the ray cast, whose result it receives. It runs before the checks for
        // invisibility and death, so a custom test cannot assume either has passed.
        if (CustomTest && !CustomTest(*body, centerPosition, rayResult))
            continue;
        const bool invisible = other->Is(Interface::CAMOUFLAGE) && other->get__Camouflage_IsInvisible();
        if (invisible && !detectInvisible)
            continue;
        if (!other->Is(Interface::HURTABLE) || other->get__Hurtable_IsDead())
            continue;
        best = other;
        bestBody = body;
        bestInvisible = invisible;
        // The distance is lowered only after the last filter, so a near but rejected body does not
        // hide a farther valid one.
        bestDistance = distance;
    }
    // Done after the loop so that only the final choice loses its camouflage, not candidates that
    // were later beaten.
    if (best && bestInvisible) {
        best->_Camouflage_BypassInvisibility(false);
        detectedInvisible = true;
    }
    tmpBodies->clear();
    isEnemyInSightArea = false;

    // The scan has the last word: a followed part it did not pick is replaced by its pick or, with
    // no pick, dropped.
    if (best != seenEnemyPart.Value()) {
        if (best) {
            seenEnemyPart = best;
            seenEnemyBody = bestBody;
            detectedBombTargetEnemy = best;
            if (best->Is(Interface::BOMB_TARGET)) {
                GameObject* whole = best->get__BombTarget_TargetObject();
                if (whole && whole->Is(Interface::BOMB_TARGET))
                    detectedBombTargetEnemy = whole;
            }
        } else {
            CleanUp();
        }
    } else if (best) {
        // The same object may own several bodies, and the nearest accepted one can change between
        // passes.
        seenEnemyBody = bestBody;
    }

    if (seenEnemyPart.IsValid() && seenEnemyBody) {
        hasEnemyEverBeenSeen = isEnemyInSightArea = true;
        enemyPosition = seenEnemyBody->center->Position();
        enemyVelocity = seenEnemyBody->center->Velocity();
        lastEnemyPosition = enemyPosition;
        // The start moves only when the cool-off has run out. After three missed passes the
        // counter is 1 and the old start stays; after four it is 0 and the lag begins again. The
        // end moves with every sighting.
        if (monsterDetectCooloff == 0)
            detectStartTime = now + detectionLag;
        monsterDetectCooloff = detectCooloff;
        isEnemyBeingDetected = true;
        detectEndTime = now + detectionLag + minDetectionDuration;
    } else {
        if (monsterDetectCooloff > 0)
            --monsterDetectCooloff;
        detectedInvisible = false;
        isEnemyBeingDetected = false;
    }
    UpdateWindow(now);
}

// Sets only the remembered position, so it opens no window and gives no target.
void EnemyDetector::ImagineEnemy(Vector2 position)
{
    lastEnemyPosition = position;
    enemyVelocity = Vector2();
    hasEnemyEverBeenSeen = true;
}

bool EnemyDetector::IsBodyObscured(Body& body) { return IsBodyObscured(body, rayResult); }

bool EnemyDetector::IsBodyObscured(Body& body, EnemyDetectorTestResult& result)
{
    lastRaycastPosition = body.center->Position();
    // The shared result is emptied first so that nothing from the previous candidate's ray remains
    // in it.
    result = EnemyDetectorTestResult();
    return game->PhysicsWorld().Raycast(Engine::Segment(eyesPosition, lastRaycastPosition), levelMask, result);
}

// Leaves the window times, the cool-off and the remembered positions alone, so a short loss does
// not restart the lag. Forget clears those too.
void EnemyDetector::CleanUp()
{
    isEnemyInSightArea = isEnemyBeingDetected = detectedInvisible = isEnemyDetected = false;
    seenEnemyPart = Engine::Handle<GameObject>();
    detectedBombTargetEnemy = Engine::Handle<GameObject>();
    seenEnemyBody = nullptr;
}

void EnemyDetector::Forget()
{
    CleanUp();
    detectStartTime = detectEndTime = never;
    monsterDetectCooloff = 0;
    hasEnemyEverBeenSeen = false;
    enemyPosition = lastEnemyPosition = enemyVelocity = Vector2();
}

void EnemyDetector::DrawDebug(Physics::IPhysicsDebugDraw& batch) const
{
    const Framework::Color box = isEnemyBeingDetected ? Framework::Color::Lime() : Framework::Color::Red();
    batch.PutRect(sightAABB.minX, sightAABB.minY, sightAABB.Width(), sightAABB.Height(), box);
    if (usesFOV) {
        // The edges keep the length of the direction given, so they reach the sight distance only
        // when that direction has length 1.
        batch.PutLine(eyesPosition, eyesPosition + liveFovA * sightDimensions.X, box, box);
        batch.PutLine(eyesPosition, eyesPosition + liveFovB * sightDimensions.X, box, box);
    }
    batch.PutLine(eyesPosition, lastRaycastPosition, Framework::Color::Red(), Framework::Color::Red());
    if (isEnemyInSightArea)
        batch.PutLine(eyesPosition, enemyPosition, Framework::Color::White(), Framework::Color::White());
    const Vector2 p = lastEnemyPosition;
    batch.PutLine(p - Vector2(8, 8), p + Vector2(8, 8), Framework::Color::White(), Framework::Color::White());
    batch.PutLine(p - Vector2(8, -8), p + Vector2(8, -8), Framework::Color::White(), Framework::Color::White());
}

} // namespace Zividuz::Gameplay::AI
