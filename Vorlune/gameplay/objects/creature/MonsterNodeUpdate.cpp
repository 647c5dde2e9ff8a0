// The node walks of a step and one node's own update.
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterJointPool.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"

#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/Segment.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/time/IEngineTime.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/RaycastResult.h"
#include "physics/bodies/SinglePointBody.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace Zividuz::Gameplay::Objects {

using Engine::VorluneVector2Extensions;
using Physics::CollisionMask;

namespace {
// Top speeds for the three gaits; ReachPropelling brakes harder the closer a node gets to its own.
constexpr float sneakingVelocityLimit = 3.0f;
constexpr float movementVelocityLimit = 7.0f;
constexpr float runningVelocityLimit = 11.0f;
// How many tentacles may keep their hold: 1 from three nodes up, 3 for a smaller monster.
constexpr int movementTentaclesOperativeAmount = 1;
constexpr int movementTentaclesOperativeAmountForSmallMonster = 3;

// Points on the border count as inside.
bool Inside(const Engine::AABB& b, Framework::Vector2 p)
{
    return p.X >= b.minX && p.X <= b.maxX && p.Y >= b.minY && p.Y <= b.maxY;
}

// Turns v by the unit vector r.
Framework::Vector2 Rotate(Framework::Vector2 v, Framework::Vector2 r)
{
    return {v.X * r.X - v.Y * r.Y, v.X * r.Y + v.Y * r.X};
}

// Works on a copy. The callers pass vectors whose X is 1, so the length is never zero.
Framework::Vector2 Normalized(Framework::Vector2 v)
{
    v.Normalize();
    return v;
}
} // namespace

// Walks the connected nodes depth first, driving each toward target and updating it once its
// neighbours are done. Neighbours that see the target go first with that target; the rest then
// head for this node. All isReached flags must be cleared before the walk, and a negative
// tentacleMultiplier means it has yet to be chosen.
void MonsterNode::ReachPropelling(MonsterNode& root, Vector2 target, float forceInput, float tentacleRange,
                                  bool canUseNormalMovement, bool isTouchingWalls, int32_t counter,
                                  float tentacleMultiplier)
{
    // Nodes may be linked in rings. Setting the flag before any neighbour is visited ends the
    // recursion and limits each node to one update.
    if (isReached)
        return;
    isReached = true;
    // The neighbours, their points and joints lie apart in memory: asked for together here, they
    // arrive while the drive is worked out instead of one after another in the casts' loop.
    for (size_t i = 0; i < connections.size(); ++i) {
        // connectedNodes and connections run in parallel: the same index names a neighbour and the
        // joint to it, and every loop here depends on that.
        const MonsterNode* neighbour = connectedNodes[i];
        __builtin_prefetch(&neighbour->isReached);
        __builtin_prefetch(neighbour->center.get());
        __builtin_prefetch(&connections[i]->joint);
    }
    const Vector2 p = center->Position();
    const Vector2 dir = VorluneVector2Extensions::SafeNormalize(target - p);
    if (world->IsInsideBackgroundCollision(p))
        isTouchingWalls = true;
    // Chosen by the first node and handed on, so one node's grip decides for the whole walk. With
    // no hold and no wall it is 0: no node is pushed, yet wannaGoForce is still set and tentacles
    // keep shooting. grabbedTentacles is the count left by the previous update.
    if (tentacleMultiplier < 0) {
        tentacleMultiplier = grabbedTentacles + (isTouchingWalls ? 1 : 0) >= 1 ? 0.6f : 0.0f;
        if (submersionMorphCounter == 0)
            tentacleMultiplier = 0.5f;
    }
    isPropelled = true;

    const Vector2 velocity = center->Velocity();
    const float speed = velocity.Length();
    // The share of speed still to gain, 1 at rest and 0 at the limit: at 5.25 with a limit of 7 it
    // is 0.25.
    float headroom;
    if (parent->isSneaking)
        headroom = std::clamp(sneakingVelocityLimit - speed, 0.0f, sneakingVelocityLimit) / sneakingVelocityLimit;
    else if (forceInput <= 1)
        headroom = std::clamp(movementVelocityLimit - speed, 0.0f, movementVelocityLimit) / movementVelocityLimit;
    else
        headroom = std::clamp(runningVelocityLimit - speed, 0.0f, runningVelocityLimit) / runningVelocityLimit;
    // A quarter of the nodes, from 1 to 5, get the strong push. With 12 nodes n is 3, and once
    // counter passes 3 the factor drops from 1.5 to 0.5.
    const int n = std::clamp(parent->NodeCount() / 4, 1, 5);
    const float f = forceInput * (counter > n ? 0.5f : 1.5f) * center->mass;
    wannaGoForce = dir * f;
    // The brake works against the current velocity, not against the wish. At the limit straight
    // toward the target the two cancel, while a node moving sideways can still be steered.
    const Vector2 drive =
        (wannaGoForce - VorluneVector2Extensions::SafeNormalize(velocity) * f * (1.0f - headroom)) * tentacleMultiplier;
    // SetForce replaces the stored force, so the drive is added to what other sources have already
    // put there.
    if (body->IsDynamic() || body->receiveForcesWhenStatic)
        center->SetForce(center->Force() + drive);
    // Raised after this node's own push, so it only weakens nodes further on. It is passed by
    // value and counts along one path, not across branches.
    if (Inside(world->ChamberBounds(), p))
        ++counter;

    // A joint 1.8 radii long passes on the full force and a shorter one less: with radius 10 and a
    // distance of 9, k is 0.5. Crowded nodes thus push less.
    const float inv = 1.0f / (static_cast<float>(radius) * 1.8f);
    Physics::PhysicsSystem& physics = world->PhysicsWorld();
    // The sight casts of all neighbours first, one after another over much the same buckets. The
    // walk moves no body, so they see what they would see between the neighbours' walks.
    constexpr size_t batched = 16;
    std::array<const MonsterNode*, batched> castFor;
    // One bit per early neighbour; batched must not exceed the 32 bits here.
    uint32_t blocked = 0;
    const size_t early = std::min(connections.size(), batched);
    for (size_t i = 0; i < early; ++i) {
        castFor[i] = connectedNodes[i];
        if (physics.RaycastHits(Engine::Segment(castFor[i]->Position(), target), CollisionMask::LEVEL_SOLID))
            blocked |= 1u << i;
    }
    // The answer from the early cast counts only if the slot still holds the neighbour it was made
    // for; otherwise, and past the first 16, the cast is made now.
    for (size_t i = 0; i < connections.size(); ++i) {
        MonsterNode* neighbour = connectedNodes[i];
        const bool hidden =
            i < early && castFor[i] == neighbour
                ? (blocked >> i & 1u) != 0
                : physics.RaycastHits(Engine::Segment(neighbour->Position(), target), CollisionMask::LEVEL_SOLID);
        // A reached neighbour's walk returns at once: its joint is not read for it.
        if (hidden || neighbour->isReached)
            continue;
        const Physics::StretchableJoint& j = connections[i]->joint;
        const float k = std::clamp(Vector2::Distance(j.a->Position(), j.b->Position()) * inv, 0.0f, 1.0f);
        neighbour->ReachPropelling(root, target, forceInput * k, tentacleRange, canUseNormalMovement, isTouchingWalls,
                                   counter, tentacleMultiplier);
    }
    // Those that cannot see the target follow this node.
    for (size_t i = 0; i < connections.size(); ++i) {
        MonsterNode* neighbour = connectedNodes[i];
        // A hidden neighbour may have been reached through another node in the loop above; it then
        // keeps the drive it got there.
        if (neighbour->isReached)
            continue;
        const Physics::StretchableJoint& j = connections[i]->joint;
        const float k = std::clamp(Vector2::Distance(j.a->Position(), j.b->Position()) * inv, 0.0f, 1.0f);
        neighbour->ReachPropelling(root, p, forceInput * k, tentacleRange, canUseNormalMovement, isTouchingWalls, counter,
                                   tentacleMultiplier);
    }
    // Runs after the neighbours. The steer is 1 to 2 long: a forceInput of 0.25 gives 1, 0.75
    // gives 1.5, and 1 or more gives 2.
    UpdateCore(dir * std::clamp(forceInput * 2.0f, 1.0f, 2.0f), tentacleRange, canUseNormalMovement);
}

// The walk without a target. It shares isReached with ReachPropelling, so after a propelling walk
// it picks up only nodes that one missed, and it clears the drive they had.
void MonsterNode::Update(float tentacleRange, bool canUseNormalMovement)
{
    if (isReached)
        return;
    isReached = true;
    isPropelled = false;
    wannaGoForce = {};
    for (MonsterNode* n : connectedNodes)
        n->Update(tentacleRange, canUseNormalMovement);
    UpdateCore({}, tentacleRange, canUseNormalMovement);
}

// Marks all nodes linked to this one without updating them. The marks also stop the other two
// walks until they are cleared.
void MonsterNode::Reach()
{
    if (isReached)
        return;
    isReached = true;
    for (MonsterNode* n : connectedNodes)
        n->Reach();
}

// Works in order: the fluid settles the morph counter, the counter settles collision and softness,
// and the tentacles then act on both. Moving the tentacles up would let them use the previous
// step's water state.
void MonsterNode::UpdateCore(Vector2 steer, float tentacleRange, bool canUseNormalMovement)
{
    const Physics::FluidSubmergence fluid = body->GetFluidSubmergence();
    // The depth counts for every fluid, not just water; only the morph below asks for the type.
    waterDepth = fluid.depth;
    if (fluid.fluidType == Physics::FluidType::GOO)
        parent->DetectHotSpring();
    // The counter falls by one per update in deep water, and a single update outside refills it,
    // so the morph needs an unbroken stay.
    if (parent->canMorphInWater && fluid.fluidType == Physics::FluidType::WATER && fluid.depth >= 10) {
        if (submersionMorphCounter > 0)
            --submersionMorphCounter;
    } else {
        submersionMorphCounter = maxSubmersionCounter;
    }
    // A true result from the burner is what hurts the monster, with a zero vector in place of a
    // direction.
    if (burner.IsHeatingUpOrBurning() &&
        burner.Update(Position(), center->Velocity(), waterDepth > 0, parent->burnerDamager.get()))
        parent->NotifyHurt(1.5f, Vector2());

    if (growth < 1)
        growth = std::min(1.0f, growth + growthRate);
    // A full dash of 1 fades over about 20 updates.
    if (dashing > 0)
        dashing = std::max(0.0f, dashing - 0.05f);

    // A morphed node passes through water blocks and has half the sponge. The other branch sets
    // the bit again, so the node collides with them as soon as it leaves. A full dash takes the
    // sponge to 0 in both.
    if (parent->canMorphInWater && submersionMorphCounter == 0) {
        invSubmergedMask = ~CollisionMask::WATER_BLOCK;
        body->collideWith &= ~CollisionMask::WATER_BLOCK;
        body->sponge = growth * 0.5f * maxSponge * (1.0f - dashing);
    } else {
        invSubmergedMask = CollisionMask::ALL;
        body->collideWith |= CollisionMask::WATER_BLOCK;
        body->sponge = growth * maxSponge * (1.0f - dashing);
    }

    ProcessMovementTentacles(steer, tentacleRange, canUseNormalMovement);

    // Small monsters get their own decay: 0.9944 for one node and 0.9968 for two. Sneaking comes
    // first and applies to any size.
    const int count = parent->NodeCount();
    if (parent->isSneaking)
        center->decay = 1.0f;
    else if (count < 3)
        center->decay = 0.992f + 0.0072f * static_cast<float>(count) / 3.0f;
    else
        center->decay = velocityDecay;
    body->wallCollisionVelocityDecay = isPropelled ? 1.0f : 0.9f;

    // The offset puts nodes on different steps, so they do not all turn their worms at once. Going
    // through the signed type keeps a negative offset well defined.
    const uint64_t frame = world->PhysicsWorld().PhysicsFrame() + static_cast<uint64_t>(static_cast<int64_t>(animationOffset));
    if (frame % 110 == 0) {
        // An angle of up to 0.8 pi, or 144 degrees, to either side.
        const double a = (world->Random().Sample() * 1.6 - 0.8) * std::numbers::pi;
        const Vector2 r(static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)));
        wormDirection->target = Rotate(wormDirection->target, r);
    }

    if (isSwitchingClass && world->Clock().Time() > switchClassTime) {
        isSwitchingClass = false;
        UpdateClassAppearance(targetClass);
    }

    // Going backwards, an erase shifts only entries already handled. An adhesive stays as long as
    // its Update returns true.
    for (int i = static_cast<int>(adhesives.size()) - 1; i >= 0; --i)
        if (!adhesives[static_cast<size_t>(i)].Update(*parent, *center, isPropelled))
            adhesives.erase(adhesives.begin() + i);
}

// First shoots, then updates all active tentacles, then lets go of surplus holds, so a tentacle
// shot now is already updated in the same step.
void MonsterNode::ProcessMovementTentacles(Vector2 steer, float tentacleRange, bool canUseNormalMovement)
{
    const double now = world->Clock().Time();
    const bool sneaking = parent->isSneaking;
    // Only a driven node shoots, and after each shot it waits 0.05 to 0.1 in clock time.
    if (wannaGoForce != Vector2() && scale > 0.3f && now > nextTentacleTime) {
        Engine::EngineRandom& random = world->Random();
        nextTentacleTime = now + 0.05 + random.Sample() * 0.05;
        MovementTentacle* pick = nullptr;
        for (MovementTentacle& t : movementTentacles)
            if (!t.IsActive()) {
                pick = &t;
                break;
            }
        // With every tentacle in use, the one CompareTentacles ranks first is pulled back and shot
        // again. The list must hold at least one.
        if (!pick) {
            for (MovementTentacle& t : movementTentacles)
                if (!pick || MovementTentacle::CompareTentacles(t, *pick))
                    pick = &t;
            pick->PullBack(false);
        }
        // A random turn of up to about 14 degrees either way, from a Y between -0.25 and 0.25.
        const Vector2 turn = Normalized(Vector2(1.0f, static_cast<float>(random.Sample() * 0.5 - 0.25)));
        pick->Shoot(Rotate(steer * tentacleRange, turn), sneaking ? 0.5f : 1.0f, 1.0f, sneaking);
    }

    if (submersionMorphCounter == 0 && !movementTentacles.empty())
        movementTentacles.front().UpdateWorm(center->Position());

    // Each tentacle is counted before its own Update, so this is the hold at the start of the
    // step. The next ReachPropelling reads it.
    grabbedTentacles = 0;
    for (MovementTentacle& t : movementTentacles) {
        if (t.IsGrabbed())
            ++grabbedTentacles;
        if (t.IsActive())
            t.Update(wannaGoForce, canUseNormalMovement, wallDirection, sneaking);
    }

    const int limit =
        parent->NodeCount() >= 3 ? movementTentaclesOperativeAmount : movementTentaclesOperativeAmountForSmallMonster;
    // With 3 held and a limit of 1 this pulls back two. Skipping those already pulling back keeps
    // a second pass from choosing the same one.
    for (int released = 0; released < grabbedTentacles - limit; ++released) {
        MovementTentacle* oldest = nullptr;
        for (MovementTentacle& t : movementTentacles)
            if (t.IsActive() && !t.IsPullingBack() && (!oldest || MovementTentacle::CompareTentacles(t, *oldest)))
                oldest = &t;
        if (!oldest)
            break;
        oldest->PullBack(false);
    }
}

// Returns 1 when the node counts as holding on and 0 when the shot failed. A morphed node counts
// as 1 without shooting.
int32_t MonsterNode::DashShoot(Vector2 direction)
{
    if (submersionMorphCounter == 0)
        return 1;
    // The front tentacle is taken even if it is in use, and the shooting delay is neither checked
    // nor set.
    MovementTentacle& t = movementTentacles.front();
    // A wider spread than normal movement has: up to about 27 degrees either way.
    const Vector2 turn = Normalized(Vector2(1.0f, static_cast<float>(world->Random().Sample() - 0.5)));
    t.Shoot(Rotate(direction, turn), 1.0f, 0.0f, false);
    return !t.FailedToGrab() && !t.IsPullingBack() ? 1 : 0;
}

void MonsterNode::SqueezeShoot(float amount)
{
    const double now = world->Clock().Time();
    // Tiny amounts are ignored, and so is a node in any fluid if its monster can morph.
    // nextTentacleTime is shared with ProcessMovementTentacles, so either kind of shot holds up
    // the other.
    if (!(amount > 0.05f) || !(now > nextTentacleTime) || (waterDepth > 0 && parent->canMorphInWater))
        return;
    Engine::EngineRandom& random = world->Random();
    nextTentacleTime = now + 0.05 + random.Sample() * 0.1;
    // Uses the first idle tentacle and then stops. If none is idle nothing is shot, but the delay
    // has already begun.
    for (MovementTentacle& t : movementTentacles) {
        if (t.IsActive())
            continue;
        t.Shoot(Engine::RandomExtensions::OnUnitCircle(random), amount, 0.0f, false);
        // A shot that caught something is pulled back at once, so squeezing never leaves a lasting
        // hold.
        if (!t.FailedToGrab())
            t.PullBack(false);
        return;
    }
}

} // namespace Zividuz::Gameplay::Objects
