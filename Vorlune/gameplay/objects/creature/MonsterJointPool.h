/*
 * Declares the joint wrappers and the pool that owns them. Nodes hold plain JointWrapper pointers
 * obtained from CreateJoint, and a wrapper keeps its pool so that KillMe can send it back without
 * the caller knowing the pool. After that the same object may be handed out for another pair of
 * nodes, so holders must drop their pointers.
 */
#pragma once
// The level's pool of joints between creature nodes: each wrapper owns one physics joint,
// made once and reused.
#include "engine/objects/GameObject.h"
#include "engine/objects/ObjectPool.h"
#include "physics/CollisionMask.h"
#include "physics/joints/StretchableJoint.h"

#include <cstdint>

namespace Zividuz::Gameplay::Objects {

class IMonsterWorld;
class MonsterJointPool;
class MonsterNode;

class JointWrapper : public Engine::GameObject {
public:
    JointWrapper(IMonsterWorld& world, MonsterJointPool& pool);

    Physics::StretchableJoint joint;
    // Slot in the pool while in use, -1 otherwise; KillJoint rewrites it when the wrapper is moved
    // to another slot.
    int32_t poolID = -1;

    void KillMe();
    void OnReturnToPool();
    void OnRevive() {}
    MonsterJointPool& Pool() const { return *pool; }

private:
    IMonsterWorld* world;
    MonsterJointPool* pool;
};

class MonsterJointPool {
public:
    static constexpr int initialCapacity = 32;

    explicit MonsterJointPool(IMonsterWorld& world) : world(&world) {}

    // Null when either node is.
    JointWrapper* CreateJoint(MonsterNode* a, MonsterNode* b, float springCoef, float distance,
                              Physics::CollisionMask mask);
    void KillJoint(JointWrapper& wrapper);

    int Count() const { return joints.Count(); }
    int TotalCount() const { return joints.TotalCount(); }
    JointWrapper* operator[](int i) const { return joints[i]; }

private:
    IMonsterWorld* world;
    Engine::ObjectPool<JointWrapper> joints{initialCapacity};
};

} // namespace Zividuz::Gameplay::Objects
