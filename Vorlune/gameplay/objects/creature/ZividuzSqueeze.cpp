// Squeezing the creature into a point and unfolding it again.
#include "gameplay/objects/skills/GrabSkill.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"

#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/time/IEngineTime.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"

#include <algorithm>

namespace Zividuz::Gameplay::Objects {

using Physics::CollisionMask;

namespace {
// What a squeezed node stops colliding with: level, both biomasses, water, pipes, cocoons.
constexpr CollisionMask squeezeFlags = CollisionMask(0x189003);
} // namespace

// Starts the squeeze and lets go of everything held; the nodes themselves are drawn in by
// ProcessSqueeze over later updates. With resetSkills the whole current profile is reset,
// otherwise just the grab skill. Bowels are removed in both cases.
void Zividuz::SqueezeTo(Vector2 position, float startSqueeze, float speed, bool resetSkills)
{
    squeezingTargetPosition = position;
    squeezing->target = 1;
    squeezing->sweepSpeed = speed;
    GrabSkill* grab = classSkills->GetGrabSkill();
    if (resetSkills) {
        if (MonsterClassSkills::SkillProfile* profile = classSkills->CurrentSkillProfile())
            profile->Reset();
    } else if (grab) {
        grab->Reset();
    }
    if (grab)
        grab->RemoveAllBowels();
    // A start of 0 keeps the current value, so a squeeze already under way goes on from where it
    // is.
    if (startSqueeze > 0)
        squeezing->current = startSqueeze;
    for (MonsterNode* node : allNodes)
        node->ReleaseAllTentaclesAndAdhesives(false);
}

void Zividuz::Unsqueeze() { Unsqueeze(squeezingTargetPosition, 1.4f); }

// Puts the nodes at the exit and reverses the direction of the squeeze. The squeeze value is not
// reset here: ProcessSqueeze brings it down and gives the nodes back their size step by step.
void Zividuz::Unsqueeze(Vector2 position, float speed)
{
    squeezing->target = 0;
    squeezing->sweepSpeed = speed;
    // Cancels a pending automatic release, which would otherwise move the nodes again.
    autoUnsqueeze = 0;
    Engine::EngineRandom& random = world->Random();
    Vector2 dir = Engine::RandomExtensions::OnUnitCircle(random);
    // Once normalised, this turns dir by about 5.7 degrees per node, to either side with about
    // equal chance.
    Vector2 turn(1.0f, random.Sample() > 0.5 ? 0.1f : -0.1f);
    turn.Normalize();
    // The nodes come out on a small spiral, so no two start on the same spot.
    Vector2 exit = position;
    for (MonsterNode* node : allNodes) {
        Physics::PhysicalPoint& c = *node->center;
        // Force and velocity are cleared before the teleport so that a node does not leave the
        // exit with its old motion.
        c.SetForce({});
        c.SetVelocity({});
        c.TeleportTo(exit);
        node->Body().UpdateAABB();
        dir = Vector2(dir.X * turn.X - dir.Y * turn.Y, dir.X * turn.Y + dir.Y * turn.X);
        dir.Normalize();
        exit += dir * 0.1f;
        node->ResetAllTentacles();
        Physics::Bodies::SinglePointBody& body = node->Body();
        if (!body.IsActive()) {
            body.SetIsDynamic(true);
            body.Activate();
        }
    }
}

// The timeout counts updates spent fully squeezed, not seconds; ProcessSqueeze counts it down.
void Zividuz::AutoUnsqueeze(Vector2 position, int32_t timeout)
{
    autoUnsqueezePosition = position;
    autoUnsqueeze = timeout;
}

void Zividuz::ProcessSqueeze()
{
    Note("ProcessSqueeze");
    // Kept to recognise the one update in which the squeeze reaches 0, when the normal values are
    // restored below.
    const float previous = squeezing->current;
    squeezing->ProcessLinearInUpdate();
    if (squeezing->current != 0) {
        invulnerability->Set();
        // The decrement stands last in the condition, so the count runs only while the squeeze is
        // complete. A timeout of 3 is tested as 3, 2 and 1 and releases on the third such update.
        if (autoUnsqueeze > 0 && squeezing->current == 1 && squeezing->target == 1 && autoUnsqueeze-- == 1)
            Unsqueeze(autoUnsqueezePosition, 1.4f);
        const float current = squeezing->current;
        const double now = world->Clock().Time();
        const int n = NodeCount();
        // Each node's scale s is held to its own slice, i/n to (i+1)/n. With 4 nodes and a squeeze
        // of 0.4, the free share is 0.6 and the scales are 0.25, 0.5, 0.6 and 0.75.
        for (int i = 0; i < n; ++i) {
            MonsterNode& node = *allNodes[static_cast<size_t>(i)];
            Physics::Bodies::SinglePointBody& body = node.Body();
            Physics::PhysicalPoint& c = *node.center;
            // Nodes come free one after another in list order.
            const float s = std::clamp(1.0f - current, static_cast<float>(i) / static_cast<float>(n),
                                       static_cast<float>(i + 1) / static_cast<float>(n));
            // Collisions return as soon as unsqueezing begins. On the way in they are removed, and
            // each update draws the node toward the target by up to a tenth of the remaining
            // distance.
            if (squeezing->target == 0) {
                body.collideWith = body.collideWith | squeezeFlags;
            } else if (body.IsActive()) {
                body.RemoveReferences();
                body.collideWith &= ~squeezeFlags;
                const Vector2 p = c.Position() + (squeezingTargetPosition - c.Position()) * current * 0.1f;
                c.SetPosition(p);
                c.displayPosition = p;
            }
            c.gravityMultiplier = 0;
            // Matching the old position to the new one leaves no movement between them for
            // interpolated drawing.
            c.SetOldPosition(c.Position());
            c.oldDisplayPosition = c.Position();
            c.SetForce(c.Force() * s);
            c.SetVelocity(c.Velocity() * s);
            body.sponge = s * MonsterNode::maxSponge;
            body.repel = s * MonsterNode::maxRepel;
            node.scale = s;
            node.ReleaseAllTentaclesAndAdhesives(false);
            // Renewed on each squeezed update, so the protection lasts about two seconds beyond
            // the end of the squeeze.
            node.MakeUnbreakableUntil(now + 2.0);
            node.SqueezeShoot((1.0f - current) * s);
        }
    }
    // The block above is skipped once the value is 0, so without this step nodes would keep their
    // last partial scale, sponge and repel, and stay without gravity.
    if (squeezing->current == 0 && previous != 0) {
        for (MonsterNode* node : allNodes) {
            Physics::Bodies::SinglePointBody& body = node->Body();
            node->scale = 1;
            body.collideWith = body.collideWith | squeezeFlags;
            node->center->gravityMultiplier = 1;
            body.sponge = MonsterNode::maxSponge;
            body.repel = MonsterNode::maxRepel;
        }
    }
}

} // namespace Zividuz::Gameplay::Objects
