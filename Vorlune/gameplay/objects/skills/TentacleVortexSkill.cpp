/*
 * Runs one use of the skill through three stages in Update: a ten-frame charge that letting go
 * cancels, a flight of 51 frames in which tentacles leave one after another, and a wait until the
 * last has been drawn back. One index across the parallel arrays is one tentacle: its node, its
 * tip and the body it hangs on. HitObject hurts a victim on contact and files it in
 * objectsToDamage, and DamageObjects pulls those victims on frame 50. Draw blends the tips between
 * frames and can also end the use.
 */
#include "gameplay/objects/skills/TentacleVortexSkill.h"

#include "engine/input/Controller.h"
#include "engine/input/VibrationCurves.h"
#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/Segment.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "gameplay/Affiliations.h"
#include "gameplay/objects/skills/GrabSkill.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/RaycastResult.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zividuz::Gameplay::Objects {

TentacleVortexSkill::IVictimKinds* TentacleVortexSkill::kinds = nullptr;

namespace {

using Vector2 = Framework::Vector2;
using Engine::VorluneVector2Extensions;

// The retract time of a slot with no return scheduled; Draw then shows its tentacle at full reach.
constexpr double infinity = std::numeric_limits<double>::infinity();
// The engine's safe epsilon, as a 32-bit float.
constexpr float safeEpsilon = 9.999999682655225e-21f;

// Rotates v by the angle of the unit vector f, as a complex multiplication: (1, 0) turned by (0,
// 1) gives (0, 1). An f of another length would scale v as well.
Vector2 Turn(Vector2 v, Vector2 f) { return Vector2(v.X * f.X - v.Y * f.Y, v.X * f.Y + v.Y * f.X); }

bool HasFlag(Physics::CollisionMask m, Physics::CollisionMask flag) { return (m & flag) != Physics::CollisionMask::NONE; }

} // namespace

TentacleVortexSkill::TentacleVortexSkill(IMonsterWorld& world, Zividuz& parent)
    : MonsterSkill(world, parent, SkillUpgradeType::TENTACLE_VORTEX, true)
{
    unlockedSprite = &world.Sprites("Menu/skill_tentacle_vortex");
    tentacleSound = world.FindSoundDescription("sounds/monster/tentacle_vortex");
    bowelSprites = &world.Sprites("Monsters/tentacle_vortex_tentacle_single");
    feedback = &world.Sprites("Monsters/tentacle_vortex_feedback")[0];
    harpoon = &world.Sprites("Monsters/tentacle_vortex_harpoon");
    objectsToDamage.reserve(64);
}

// isTriggered marks a press already answered, so holding the trigger starts one use and the next
// needs a release first. A release, or having no skill level, cancels a use that is still
// charging; once launched, the use no longer depends on the trigger.
void TentacleVortexSkill::Update(Engine::Controller* controller, bool trigger, bool)
{
    if (trigger && parent->skillLevels->GetSkillLevel(upgradeType) > 0) {
        if (!isTriggered && !isBeingUsed) {
            chargeFrames = 0;
            UseSuccessfully();
            isTriggered = true;
        }
    } else {
        isTriggered = false;
        if (isBeingUsed && chargeFrames < maxChargeFrames)
            UseUnsuccessfully();
    }
    if (!isBeingUsed)
        return;

    aim = GetStandardAim(*parent, controller, -1.0f);
    const Engine::Handle<MonsterNode> aimingNode = GetAimingNode(*parent, controller);

    if (chargeFrames < maxChargeFrames) {
        // The launch is only prepared here. The branch returns, so the first tentacle leaves on
        // the next Update.
        if (++chargeFrames == maxChargeFrames)
            BeginLaunch();
        return;
    }

    const double now = Now();
    // From here on the tips no longer move. The use stays open until the latest retract time has
    // passed; a slot whose node is gone does not hold it up.
    if (durationFrames >= maxDurationFrames) {
        for (int i = 0; i < maxBowelTargets; ++i)
            if (nodes[i].IsValid() && retractTime[i] > now)
                return;
        StopGracefully();
        return;
    }

    // Two frames share a slot: frames 14 and 15 both give k = 7, and slot 19 has its turn on
    // frames 38 and 39. A creature with six nodes gets six tentacles.
    const int k = durationFrames / 2;
    if (k < std::min(parent->NodeCount(), maxBowelTargets) && stopped[k]) {
        MonsterNode* node = parent->allNodes[k];
        const MonsterNode* aiming = aimingNode.Value();
        const Vector2 centre = node->center->Position();
        // The direction is measured from the aiming node, not from the node that launches, so
        // tentacles fly side by side instead of converging on the aim.
        const Vector2 origin = aiming ? aiming->center->Position() : centre;
        const Vector2 dir = VorluneVector2Extensions::SafeNormalize(aim - origin);
        nodes[k] = Engine::Handle<MonsterNode>(node);
        bodies[k] = Physics::BodyObjectHandle();
        stopped[k] = false;
        // The first ray starts at the node's centre although the tip begins 48 units out, so
        // nothing in that gap is missed.
        previousPoints[k] = centre;
        // Gives a narrow fan: k = 0 has a slope of -9/200 and k = 19 one of 10/200, under three
        // degrees to either side.
        const Vector2 fan = VorluneVector2Extensions::SafeNormalize(Vector2(200.0f, static_cast<float>(k - 9)));
        targets[k] = oldTargets[k] = centre + Turn(dir, fan) * 48.0f;
    }

    if (durationFrames < retractFrames) {
        // The shake builds up with the flight: frame 25 asks for 15, frame 49 for 29.4.
        world->ShakeCamera(static_cast<float>(durationFrames) / 50.0f * 30.0f, 0.2f);
    } else if (durationFrames == retractFrames) {
        world->PlayVibration(Engine::VibrationCurves::tentacleVortexReturn, 1.0f);
        DamageObjects();
        Engine::EngineRandom& random = world->Random();
        for (int i = 0; i < maxBowelTargets; ++i) {
            const MonsterNode* node = nodes[i].Value();
            if (!node) {
                retractTime[i] = now;
                retractDuration[i] = 0;
                continue;
            }
            // The return speed is 1050 to 1650 units per second, drawn for each tentacle, so a tip
            // 825 units away needs between 0.5 and about 0.79 seconds.
            const double speed = (random.NextDouble() * 2.0 + 3.5) * 300.0;
            retractDuration[i] = (targets[i] - node->center->Position()).Length() / speed;
            retractTime[i] = now + retractDuration[i];
        }
    }

    for (int i = 0; i < maxBowelTargets; ++i)
        AdvanceTentacle(i);
    ++durationFrames;
}

// Sets every slot to stopped, which here means free to launch, and leaves it without node or body,
// so it stays idle until Update gives it a node.
void TentacleVortexSkill::BeginLaunch()
{
    durationFrames = 0;
    objectsToDamage.clear();
    for (int i = 0; i < maxBowelTargets; ++i) {
        bodies[i] = Physics::BodyObjectHandle();
        nodes[i] = Engine::Handle<MonsterNode>();
        retractDuration[i] = 0;
        retractTime[i] = infinity;
        stopped[i] = true;
        previousPoints[i] = oldTargets[i] = targets[i] = Vector2();
    }
    world->PlayOneShot(parent->currentPosition, 1.0f, tentacleSound);
    world->PlayVibration(Engine::VibrationCurves::tentacleVortex, 1.0f);
}

// Moves a flying tip 32 units and tests the path it covered. A stopped tip, or one whose node is
// gone, follows the body it hangs on. The old target is stored first because Draw blends from it.
void TentacleVortexSkill::AdvanceTentacle(int i)
{
    oldTargets[i] = targets[i];
    const MonsterNode* node = nodes[i].Value();
    if (!stopped[i] && node) {
        const Vector2 delta = targets[i] - node->center->Position();
        if (delta.LengthSquared() >= safeEpsilon) {
            const Vector2 dirN = VorluneVector2Extensions::SafeNormalize(delta);
            // The sideways swing reaches a slope of 0.3, about 17 degrees, and the phase of 10 per
            // index keeps the tentacles from swinging in step.
            const float s = Engine::EngineMath::QuickSin(Now() * static_cast<double>(130.3f) + 10.0 * i);
            const Vector2 w = VorluneVector2Extensions::SafeNormalize(Vector2(1.0f, 0.3f * s));
            targets[i] += Turn(dirN, w) * 32.0f;
            std::vector<Physics::RaycastResult>& results = world->RaycastResults();
            const bool hit = world->PhysicsWorld().ProcessRaycast(
                Engine::Segment(previousPoints[i], targets[i]), static_cast<Physics::CollisionMask>(rayMask),
                Physics::RaycastMode::INTERSECT_AT_START, results, false);
            // The order matters because the walk below ends at the first result that stops the
            // tentacle and leaves the rest untouched.
            std::sort(results.begin(), results.end(), Physics::RaycastResult::comparison);
            for (size_t j = 0; hit && j < results.size(); ++j) {
                const Physics::RaycastResult r = results[j];
                if (!r.body) {
                    world->BloodBurst(r.point, 15, 2.0f, Vector2());
                    StopTentacle(i, r);
                    break;
                }
                // A shield stops the tentacle before affiliation is asked. Other bodies that may
                // not be damaged are passed through.
                if (HasFlag(r.body->collisionFlags, Physics::CollisionMask::SHIELD)) {
                    StopTentacle(i, r);
                    break;
                }
                if (Affiliations::CanInflictDamage(r.body->userData, parent) && HitObject(i, dirN, r))
                    break;
            }
        }
    } else if (Physics::Body* b = bodies[i].Body()) {
        targets[i] = b->center->Position();
    }
    previousPoints[i] = targets[i];
}

// Returns true when the tentacle ends here. An object already listed stops it without being hurt
// again, whichever tentacle listed it. A new one is listed for the pull and, if hurtable, takes 20
// melee damage. The first hit on a ragdoll body returns false, so the walk goes on to what lies
// behind; a second body of the same object then stops it.
bool TentacleVortexSkill::HitObject(int index, Vector2 direction, const Physics::RaycastResult& result)
{
    Engine::GameObject* o = result.body->userData;
    for (const ObjectToDamage& e : objectsToDamage)
        if (o && e.handle.Object() == o) {
            StopTentacle(index, result);
            return true;
        }
    const Physics::BodyObjectHandle h(result.body);
    if (Engine::GameObject* target = h.Object()) {
        objectsToDamage.push_back({h, direction, result.point});
        if (target->Is(Engine::Interface::HURTABLE))
            target->_Hurtable_Hurt(Engine::HurtType::MELEE, parent, 20.0f, direction * 0.5f, result.point, nullptr);
    }
    if (!HasFlag(result.body->collisionFlags, Physics::CollisionMask::RAGDOLL)) {
        StopTentacle(index, result);
        return true;
    }
    return false;
}

// Pins the tip to the hit point for this frame. From the next one AdvanceTentacle moves it to the
// body's centre, or leaves it in place if the handle yields no body.
void TentacleVortexSkill::StopTentacle(int index, const Physics::RaycastResult& result)
{
    world->ShakeCamera(100.0f, 0.2f);
    stopped[index] = true;
    targets[index] = result.point;
    bodies[index] = Physics::BodyObjectHandle(result.body);
}

void TentacleVortexSkill::DamageObjects()
{
    // The count is taken once and each entry is copied, so the loop keeps to the victims known at
    // its start.
    for (size_t k = 0, n = objectsToDamage.size(); k < n; ++k) {
        const ObjectToDamage entry = objectsToDamage[k];
        Engine::GameObject* o = entry.handle.Object();
        Physics::Body* b = entry.handle.Body();
        if (!o || !b)
            continue;
        // Points back along the flight: a tentacle that flew along (1, 0) pulls with (-10, 0), and
        // the tear below gets five times that.
        const Vector2 pull = -entry.direction * 10.0f;
        if (kinds && kinds->UnattachByTentacleVortex(*o, *parent, pull * 5.0f, *b))
            continue;
        if (!o->Is(Engine::Interface::HURTABLE))
            continue;
        o->_Hurtable_Hurt(Engine::HurtType::HARPOON_PULL, parent, 20.0f, pull, entry.point, nullptr);
        if (o->Is(Engine::Interface::CHARACTER) && !o->get__Hurtable_IsStunned())
            o->_Character_FallDown(Engine::HurtType::HARPOON_PULL, pull);
        // Asked after the hurt, so that a victim killed by this very pull can already count as a
        // corpse.
        const IVictimKinds::Corpse corpse = kinds ? kinds->CorpseOf(*o) : IVictimKinds::Corpse{};
        if (!corpse.exists)
            continue;
        // kinds needs no second test: without it the default Corpse has exists false and the loop
        // has already moved on.
        if (corpse.isDevourable && !corpse.isCutInHalf)
            kinds->CutInHalf(*o);
        else
            b->AddForce(pull * 0.05f);
    }
}

// Frees the slots before the use ends. objectsToDamage keeps its entries until the next
// BeginLaunch empties it.
void TentacleVortexSkill::StopGracefully()
{
    for (int i = 0; i < maxBowelTargets; ++i) {
        retractTime[i] = infinity;
        retractDuration[i] = 0;
        bodies[i] = Physics::BodyObjectHandle();
        nodes[i] = Engine::Handle<MonsterNode>();
        stopped[i] = true;
        targets[i] = oldTargets[i] = Vector2();
    }
    StopUsing();
}

void TentacleVortexSkill::Reset()
{
    if (isBeingUsed)
        StopGracefully();
    // Counts as an answered press, so a trigger held across the reset does not start the skill
    // again.
    isTriggered = true;
}

void TentacleVortexSkill::Draw(Engine::Controller*, Graphics::BatchManager& batches)
{
    if (!isBeingUsed)
        return;
    // Squeezing into a point ends the vortex; the drawing pass is where it is first seen.
    if (parent->squeezing->target != 0) {
        StopGracefully();
        return;
    }
    if (chargeFrames < maxChargeFrames)
        return;
    const double t = batches.time;
    const float lerp = batches.lerp;
    const Graphics::Sprite& strip = (*bowelSprites)[0];
    for (int i = 0; i < maxBowelTargets; ++i) {
        const MonsterNode* node = nodes[i].Value();
        if (!node)
            continue;
        const double r = retractTime[i] - t;
        // The share of the way home: with a duration of 0.6 seconds and 0.15 left it is 0.75. An
        // infinite retract time gives 0, and the clamp keeps it at 1 after the time has passed.
        const float c = retractDuration[i] > r && r != 0
                            ? 1.0f - static_cast<float>(std::clamp(r / retractDuration[i], 0.0, 1.0))
                            : 0.0f;
        const Vector2 b = node->center->Interpolate(lerp);
        const Vector2 target = oldTargets[i] + (targets[i] - oldTargets[i]) * lerp;
        const Vector2 p = target + (b - target) * c;
        const Vector2 d = p - b;
        const Vector2 dir = VorluneVector2Extensions::SafeNormalize(d);
        strip.DrawChain(b, dir, Framework::Color::White(), 0.0f, d.Length() * strip.InvWidth());
        // The harpoon is left out within 8 units of the node, and on the way home it shrinks to
        // 0.8 by 0.7 of its size.
        if (d.LengthSquared() >= 64.0f)
            (*harpoon)[i].DrawRotated(p + Engine::RandomExtensions::InsideUnitCircle(world->Random()) * 2.0f, dir,
                                      Framework::Color::White(), 1.0f - 0.2f * c, 1.0f - 0.3f * c);
    }
}

void TentacleVortexSkill::DrawUI(Engine::Controller* controller, Graphics::BatchManager& batches)
{
    if (!isBeingUsed)
        return;
    const GrabSkill* grab = parent->classSkills->GetGrabSkill();
    const Vector2 a = controller && controller->IsAimMode(Engine::ControllerAimMode::ATTACHED_AIM) && grab
                          ? grab->unobscuredTarget.target
                          : GetStandardAim(*parent, controller, batches.lerp);
    const Vector2 p = VorluneVector2Extensions::ReturnFloor(a - world->CameraDisplayPosition());
    // The two marks close in as the charge fills: three sprite widths from the aim at frame 0, 1.2
    // widths at frame 5, and meeting at frame 9.
    const float k = 1.0f - std::clamp(static_cast<float>(chargeFrames) * 1.2f / 10.0f, 0.0f, 1.0f);
    const float o = 3.0f * k * feedback->Width();
    feedback->Draw(p - Vector2(o, 0), Framework::Color::White());
    feedback->Draw(p + Vector2(o, 0), Framework::Color::White(), -1.0f, 1.0f);
}

} // namespace Zividuz::Gameplay::Objects
