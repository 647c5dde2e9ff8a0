#include "gameplay/objects/MovementTentacle.h"

#include "engine/math/EngineRandom.h"
#include "gameplay/objects/IMonsterWorld.h"
#include "gameplay/objects/MonsterNode.h"
#include "physics/Body.h"
#include "physics/PhysicalPoint.h"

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
    return bodyTarget ? bodyTarget->center->Position() + target : target;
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
    return static_cast<float>(random.Sample() * 16.0 + 30.0);
}

} // namespace Zividuz::Gameplay::Objects
