/*
 * Gives a thrown tentacle its class look, says where its tip is and carries it through timed
 * phases. The phase lives in the isActive, isPullingBack and mustPullBackOnContact flags together
 * with shootTime and shootEndTime, which ResetTime sets from the world clock. PullBack is the
 * centre: it marks a running throw to come back, shortens a retraction already under way, or lays
 * out the rope points and starts a new one. GetTarget supplies both the rope's far end and the
 * point OnChamberActivate tests. The starting shape of decoration tentacles and the breaking
 * distance of adhesives are worked out here as well.
 */
#include "gameplay/objects/MovementTentacle.h"

#include "engine/math/EngineRandom.h"
#include "gameplay/objects/IMonsterWorld.h"
#include "gameplay/objects/MonsterNode.h"
#include "physics/Body.h"
#include "physics/PhysicalPoint.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Zividuz::Gameplay::Objects {

MovementTentacle::MovementTentacle(IMonsterWorld& world, Physics::PhysicalPoint& point, Physics::CollisionMask mask)
    : point(&point), mask(mask), world(&world)
{
    UpdateClassAppearance(MonsterClass::INFILTRATOR);
}

void MovementTentacle::SetParent(MonsterNode& node) { parent = Engine::Handle<>(&node); }

MonsterNode* MovementTentacle::Parent() const { return static_cast<MonsterNode*>(parent.Value()); }

void MovementTentacle::UpdateClassAppearance(MonsterClass c)
{
    tendrilGrabSound = world->FindSoundDescription("sounds/monster/tendril_grab");
    const char* sprites;
    const char* large;
    const char* sound;
    // Darkness is tested before the class bits, so a dark infiltrator or exterminator gets the
    // dark sprites and not those of its class.
    if (IsDark(c)) {
        sprites = "Monsters/monster_tendril_dark";
        large = "Monsters/monster_tendril_large_dark";
        sound = "sounds/monster/tendril_throw";
    } else if (ClassBits(c) == MonsterClass::INFILTRATOR) {
        sprites = "Monsters/monster_tendril_infiltrator";
        large = "Monsters/monster_tendril_large_infiltrator";
        sound = "sounds/monster/tendril_throw_small";
    } else if (ClassBits(c) == MonsterClass::EXTERMINATOR) {
        sprites = "Monsters/monster_tendril_exterminator";
        large = "Monsters/monster_tendril_large_exterminator";
        sound = "sounds/monster/tendril_throw_big";
    } else {
        sprites = "Monsters/monster_tendril";
        large = "Monsters/monster_tendril_large";
        sound = "sounds/monster/tendril_throw";
    }
    tentacleSprites = &world->Sprites(sprites);
    tentacleLargeSprite = &world->Sprites(large);
    tendrilThrowSound = world->FindSoundDescription(sound);
}

void MovementTentacle::Reset()
{
    isActive = isPullingBack = isChamberGrab = mustPullBackOnContact = isGrabbed = false;
    shootTime = shootEndTime = never;
}

const std::array<Framework::Vector2, MovementTentacle::maxPointIndex + 1> MovementTentacle::angles = [] {
    std::array<Vector2, maxPointIndex + 1> a{};
    for (int i = 0; i <= maxPointIndex; ++i) {
        const double angle = i * std::numbers::pi / 8;
        a[static_cast<size_t>(i)] = Vector2(static_cast<float>(std::cos(angle)), static_cast<float>(std::sin(angle)));
    }
    return a;
}();

void MovementTentacle::ResetTime(double k)
{
    shootTime = world->Clock().Time();
    shootEndTime = shootTime + k * 0.25;
}

void MovementTentacle::SetTimeToPullBack()
{
    // Taking the minimum means repeated calls can only bring the end closer: a phase with 0.1 s
    // left keeps its 0.1 s.
    shootEndTime = std::min(shootEndTime, world->Clock().Time() + 0.3 + world->Random().Sample() * 0.03);
}

void MovementTentacle::PullBack(bool fast)
{
    slowHide = !fast;
    mustShootOnPullBack = mustPullBackOnContact = isChamberGrab = isGrabbed = false;
    if (isPullingBack) {
        if (fast)
            SetTimeToPullBack();
        return;
    }
    // The throw is still running, so no rope is laid yet. The flag was cleared a few lines above
    // and is set again here, which makes FailedToGrab report true.
    if (isActive && shootEndTime > world->Clock().Time()) {
        mustPullBackOnContact = true;
        return;
    }
    isPullingBack = true;
    isActive = true;
    // The rope starts on the shape the tentacle was last drawn in.
    const MonsterNode* owner = Parent();
    const Vector2 ownerPosition = owner ? owner->Position() : point->Position();
    const Vector2 ownerVelocity = point->Velocity();
    const Vector2 b = GetTarget(0) - normal * 4.0f;
    for (int i = 0; i <= maxPointIndex; ++i) {
        const float g = static_cast<float>(i) / maxPointIndex;
        // The spiral widens with g, from nothing at the owner to random * 16 at the tip. The next
        // line takes away 70% of its part along the normal, which flattens it against the wall:
        // with normal (0, 1), an offset of (3, 10) becomes (3, 3).
        const Vector2 o = angles[static_cast<size_t>(i)] * (g * random * 16.0f);
        const Vector2 o2 = o - normal * (Vector2::Dot(normal, o) * 0.7f);
        positions[static_cast<size_t>(i)] = oldPositions[static_cast<size_t>(i)] = ownerPosition * (1 - g) + (o2 + b) * g;
        velocities[static_cast<size_t>(i)] = ownerVelocity * (1 - 0.8f * g);
    }
    ResetTime(slowHide ? 2.0 : 1.2);
}

void MovementTentacle::OnChamberActivate()
{
    const Engine::AABB bounds = world->ChamberBounds();
    const Vector2 tip = GetTarget();
    const bool inside = tip.X >= bounds.minX && tip.X <= bounds.maxX && tip.Y >= bounds.minY && tip.Y <= bounds.maxY;
    if (isChamberGrab || isPullingBack || !inside)
        Reset();
}

Framework::Vector2 MovementTentacle::GetTarget() const
{
    // With a bodyTarget, target is an offset from that body's centre; without one it is a world
    // position. Code that sets or clears bodyTarget must therefore rewrite target too.
    return bodyTarget ? bodyTarget->center->Position() + target : target;
}

Framework::Vector2 MovementTentacle::GetTarget(float lerp) const
{
    return bodyTarget ? bodyTarget->center->Interpolate(lerp) + target : target;
}

DecorationTentacle::DecorationTentacle(int count, Vector2 position, Vector2 dir)
    : colors(static_cast<size_t>(count)), points(static_cast<size_t>(count)), offset(dir * 4.0f)
{
    direction = dir;
    direction.Normalize();
    for (int i = 0; i < count; ++i) {
        points[static_cast<size_t>(i)] = offset + position + dir * (static_cast<float>(i + 1) * 4.0f);
        colors[static_cast<size_t>(i)] = static_cast<float>(i % 2) * 0.3f + 0.7f;
    }
}

float Adhesive::ComputeMaxDistance(Engine::EngineRandom& random)
{
    // A sample of 0.5 gives 38, halfway between minBreakingDistance and maxBreakingDistance.
    return static_cast<float>(random.Sample() * 16.0 + 30.0);
}

} // namespace Zividuz::Gameplay::Objects
