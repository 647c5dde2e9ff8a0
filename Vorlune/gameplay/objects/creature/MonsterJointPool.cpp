/*
 * Hands out spring joints between two nodes and takes them back for reuse. A wrapper comes from
 * the free ones when there is one and is otherwise newly made, then gets its ends, spring and mask
 * before it is activated. Killing it frees its pool slot first and then resets and deactivates the
 * joint.
 */
#include "gameplay/objects/creature/MonsterJointPool.h"

#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "physics/PhysicsSystem.h"
#include "physics/bodies/SinglePointBody.h"

namespace Zividuz::Gameplay::Objects {

JointWrapper::JointWrapper(IMonsterWorld& world, MonsterJointPool& pool)
    : joint(&world.PhysicsWorld()), world(&world), pool(&pool)
{
    joint.springCoef = 0.2f;
    joint.unbreakableUntil = Physics::StretchableJoint::neverBreakableBefore;
    joint.computeForce = true;
    joint.userData = this;
    joint.Reset();
}

void JointWrapper::KillMe() { pool->KillJoint(*this); }

void JointWrapper::OnReturnToPool()
{
    IncrementGeneration();
    joint.Reset();
    joint.Deactivate();
}

JointWrapper* MonsterJointPool::CreateJoint(MonsterNode* a, MonsterNode* b, float springCoef, float distance,
                                            Physics::CollisionMask mask)
{
    if (!a || !b)
        return nullptr;
    JointWrapper* wrapper = nullptr;
    int index = -1;
    if (joints.GetFree(wrapper, index))
        wrapper->OnRevive();
    else
        wrapper = joints.Add(Engine::MakeOwned<JointWrapper>(*world, *this));
    wrapper->poolID = index;
    Physics::StretchableJoint& j = wrapper->joint;
    j.a = a->Body().center;
    j.b = b->Body().center;
    j.springCoef = springCoef;
    j.mask = mask;
    j.distance = distance;
    // Cleared on each use, since MonsterNode::OptimizeConnection cuts a connection whose joint has
    // this set.
    j.isBroken = false;
    j.Activate();
    return wrapper;
}

void MonsterJointPool::KillJoint(JointWrapper& wrapper)
{
    // The pool may move another wrapper into the freed slot. That one inherits the index, so it
    // has to be read before this wrapper's poolID becomes -1.
    JointWrapper* takingPlace = nullptr;
    if (joints.ReturnToPool(wrapper.poolID, takingPlace) && takingPlace)
        takingPlace->poolID = wrapper.poolID;
    wrapper.poolID = -1;
    wrapper.OnReturnToPool();
}

} // namespace Zividuz::Gameplay::Objects
