// The grab's eating: the jaws come out for an edible held body, close on it when it is near and
// slow, shake it and bite; the bite devours corpse parts, swallows puzzle items, eats cocoons
// and hurts whatever refuses. Eaten food regrows nodes; every ended meal is followed by vomit.
#include "gameplay/objects/hive/Cocoon.h"
#include "gameplay/objects/skills/GrabSkill.h"

#include "engine/input/VibrationCurves.h"
#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/objects/HurtType.h"
#include "engine/time/IEngineTime.h"
#include "gameplay/objects/humans/Corpse.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/objects/components/PuzzleItem.h"
#include "sound/AISoundPropagation.h"
#include "physics/Body.h"
#include "physics/joints/DistanceJoint.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/RaycastResult.h"

#include <cmath>
#include <numbers>
#include <typeinfo>

namespace Zividuz::Gameplay::Objects {

using Framework::Vector2;
using Physics::CollisionMask;

namespace {

Vector2 SafeNormalize(Vector2 v) { return Engine::VorluneVector2Extensions::SafeNormalize(v); }

// The exact type comparison rejects classes derived from Corpse::Part as well as null, and it is
// what makes the static_cast valid.
Corpse::Part* AsCorpsePart(Engine::GameObject* o)
{
    return o && typeid(*o) == typeid(Corpse::Part) ? static_cast<Corpse::Part*>(o) : nullptr;
}

} // namespace

// corpse is an extra result: it is set only when the body is edible as a ragdoll part and is null
// in every other case. Callers use it to tell corpse meat from other food, so a true result with a
// null corpse is normal for cocoons, puzzle items and biomass.
bool GrabSkill::IsPotentiallyEdible(const Body* b, Corpse*& corpse) const
{
    corpse = nullptr;
    if (!b)
        return false;
    if (Physics::Meets(b->collisionFlags, parent->alienBiomass | CollisionMask::COCOON | CollisionMask::PUZZLE_ITEMS))
        return true;
    if (Physics::Meets(b->collisionFlags, CollisionMask::RAGDOLL))
        if (Corpse::Part* part = AsCorpsePart(b->userData)) {
            corpse = part->parentCorpse;
            return true;
        }
    return false;
}

bool GrabSkill::TryTasting(const Body* b)
{
    Corpse* corpse = nullptr;
    if (!IsPotentiallyEdible(b, corpse))
        return false;
    // The show sound plays only when the jaws were on their way in or hidden. The check must
    // precede the new target below, or the sound would never start.
    if (jawsScale.target == 0) {
        PlayOn(mouthSound.get(), mouthShow);
        canCloseJaws = false;
    }
    jawsScale.sweepSpeed = 2;
    jawsScale.target = 1;
    eatingJawsScale.target = 1;
    IsBodyEdible = true;
    // Tasting only brings the jaws out open; a closeness of 0 is the open end.
    closeness.target = 0;
    return true;
}

void GrabSkill::BeginHeadShake(GrabObjectHandle& h)
{
    Body* b = h.GetBody();
    Corpse* corpse = nullptr;
    if (!IsPotentiallyEdible(b, corpse))
        return;
    canCloseJaws = false;
    Physics::RaycastResult hit;
    // A hit on anything other than the body itself means something stands between mouth and food,
    // so no shake begins. canCloseJaws has already been cleared by then and stays false. A null
    // body was turned away by the edibility test above.
    if (Raycast(NodeCentre(), BodyCentre(*b), false, hit) && hit.body != b)
        return;
    feedingHeadShake = true;
    feedingHeadShakeAte = false;
    feedingHeadShakeBlood = corpse != nullptr;
    // Corpse parts are bitten after a random 0.2 to 0.5 of clock time, other food after exactly
    // 0.5.
    headShakeFeedTime = corpse ? 0.2f + 0.3f * Engine::RandomExtensions::NextFloat(world->Random()) : 0.5f;
    feedingHeadShakeTime = world->Clock().Time();
}

// Writes the point towards which the held food is swung, 16 units from the node, and triggers the
// bite once per shake. The swing itself carries on after the bite.
void GrabSkill::HeadShake(Vector2 aimPoint, Vector2& pull, bool& released)
{
    const Vector2 node = NodeCentre();
    const double t = world->Clock().Time();
    // In each cycle of 3, the shake runs two units at 3 swings per unit, then one unit at 6. The
    // switches fall on whole values of t, where both angles are multiples of a full turn, so the
    // motion does not jump.
    const double angle = std::fmod(t, 3.0) <= 2.0 ? t * std::numbers::pi * 6 : t * std::numbers::pi * 12;
    const float s = static_cast<float>(std::sin(angle));
    // The small fixed X keeps the swing in front of the aim: s = 0 points straight along it, and s
    // = 1 turns it by about 84 degrees.
    const Vector2 w = SafeNormalize(Vector2(0.1f, s));
    // The aim's own direction: it does not follow the held bodies, so the swing cannot drift.
    const Vector2 d = SafeNormalize(aimPoint - node);
    const Vector2 r(d.X * w.X - d.Y * w.Y, d.X * w.Y + d.Y * w.X);
    pull = node + r * 16.0f;
    eatingJawsScale.target = 0.75f;
    // Blood bursts only near the two ends of the swing, and sideways to the pull direction.
    if (feedingHeadShakeBlood && std::abs(s) > 0.9f)
        world->BloodBurst(pull, 2, 1.2f, Vector2(-r.Y, r.X) * 2.0f);
    if (!feedingHeadShakeAte && t > feedingHeadShakeTime + headShakeFeedTime) {
        FinishEating(released);
        feedingHeadShakeAte = true;
    }
}

void GrabSkill::PlayEatingSound(Vector2 position)
{
    if (Sounds::IAISoundPropagation* ai = world->AISound())
        ai->PlayOneShot(position, Vector2(), 1.0f, 0.2f, eatingHumanSound, Sounds::AISoundType::ENVIRONMENT, false,
                        nullptr);
    else
        world->PlayOneShot(position, 1.0f, eatingHumanSound);
}

void GrabSkill::HurtToDeath(Engine::GameObject& o, Body& b)
{
    o._Hurtable_ForceVulnerability();
    o._Hurtable_Hurt(Engine::HurtType::MELEE, eatingNode.Value(), 1000.0f, Vector2(), BodyCentre(b), &b);
}

// Bites every held body once. released becomes true when something was eaten or the body could be
// neither eaten nor hurt. The branches that only hurt leave it alone and keep the hold.
void GrabSkill::FinishEating(bool& released)
{
    MonsterNode* node = eatingNode.Value();
    for (int i = 0; i < usedObjectsSlots; ++i) {
        GrabObjectHandle& h = *eatenObjects[i];
        if (!h.IsValid())
            continue;
        Body& body = *h.body;
        Engine::GameObject* o = h.Object();
        bool grow = true;
        int gain = 1;
        const Vector2 centre = BodyCentre(body);
        // The direction is taken now because the handle is released before the regrowth at the
        // bottom uses it.
        const Vector2 dir = SafeNormalize(centre - NodeCentre());
        Corpse* corpse = nullptr;
        if (!IsPotentiallyEdible(&body, corpse))
            continue;
        canCloseJaws = false;
        bool eaten = false;
        if (corpse) {
            // A corpse that cannot be devoured yet takes heavy damage instead and stays held.
            if (!corpse->IsDevourable()) {
                corpse->_Hurtable_ForceVulnerability();
                corpse->_Hurtable_Hurt(Engine::HurtType::MELEE, node, 1000.0f, Vector2(), centre, &body);
            } else {
                bool attachBowel = false;
                // DevourPart decides through its arguments whether a bowel rope follows and
                // whether this part may trigger growth. The rope is attached here, before the
                // handle is released further down.
                if (corpse->DevourPart(&body, attachBowel, grow)) {
                    PlayEatingSound(centre);
                    if (attachBowel)
                        AttachBowel(body);
                    eaten = true;
                    if (!world->FirstHumanEaten()) {
                        world->SetFirstHumanEaten(true);
                        world->UnlockFirstHumanEaten();
                    }
                }
            }
        } else if (Physics::Meets(body.collisionFlags, CollisionMask::PUZZLE_ITEMS)) {
            // The cast gives null for a missing object as well as for other types, so such a body
            // is left held and untouched.
            if (auto* item = dynamic_cast<PuzzleItem*>(o)) {
                if (item->IsDevourable()) {
                    PlayEatingSound(centre);
                    parent->EatPuzzleItem(item);
                    lockGrabbing = true;
                    // Puzzle items and cocoons are eaten without adding food; only a devoured
                    // corpse part keeps the gain of 1.
                    gain = 0;
                    eaten = true;
                } else if (item->Is(Engine::Interface::HURTABLE)) {
                    HurtToDeath(*item, body);
                }
            }
        } else if (MonsterNode* other = h.GetMonsterNode();
                   other && other->parent && other->parent != parent && other->parent->IsVulnerable()) {
            // Another creature's node: it is forced vulnerable and hurt, never eaten.
            PlayEatingSound(centre);
            HurtToDeath(*other, body);
        } else if (auto* cocoon = dynamic_cast<Cocoon*>(o); cocoon && node) {
            PlayEatingSound(centre);
            cocoon->Eat(node);
            gain = 0;
            eaten = true;
        } else if (o && o->Is(Engine::Interface::HURTABLE)) {
            HurtToDeath(*o, body);
        } else {
            released = true;
        }
        if (!eaten)
            continue;
        h.Release();
        world->PlayVibration(Engine::VibrationCurves::eating, 1.0f);
        released = true;
        PlayerManager* manager = parent->Manager();
        if (!manager)
            continue;
        // Food is added even when grow is false, and then waits for a later meal. Reaching the
        // price subtracts it once and keeps the remainder. The subtraction comes before the node
        // limit is checked, so at the limit the food is spent without a new node.
        manager->foodCollected += gain;
        if (grow && manager->foodCollected >= PlayerManager::foodPerNewNode) {
            manager->foodCollected -= PlayerManager::foodPerNewNode;
            const MonsterSkillState* levels = parent->SkillLevels();
            // Without skill levels the limit is the one for class NONE.
            const MonsterClass maxClass = levels ? levels->maxClass : MonsterClass::NONE;
            if (parent->NodeCount() < MonsterClassSkills::GetMaxNumberOfNodesForClass(maxClass)) {
                eatingCooldown.Set();
                parent->RegrowNode(dir, node, MonsterNodeResource::NONE);
            }
        }
    }
}

// Takes the first free slot and does nothing when all are in use. The rope is laid between node
// and body before it is activated, and the joint gets both ends before it is switched on.
// bowelActive is set last, once the slot is complete.
void GrabSkill::AttachBowel(Body& b)
{
    MonsterNode* node = eatingNode.Value();
    int i = 0;
    while (i < maxBowels && bowelActive[i])
        ++i;
    if (i == maxBowels || !bowels[i] || !node)
        return;
    IBowelRope& rope = *bowels[i];
    rope.MoveToBetween(NodeCentre(), BodyCentre(b));
    rope.OnChamberActivate();
    bowelAttachements[i] = Engine::Handle<MonsterNode>(node);
    Physics::DistanceJoint& joint = *jointsToCorpses[i];
    joint.a = &rope.EndB();
    joint.b = b.center;
    joint.Activate();
    Corpse::Part* part = AsCorpsePart(b.userData);
    corpsesAttached[i] = part ? Engine::Handle<>(part) : Engine::Handle<>();
    bowelActive[i] = true;
}

// Frees the slot for AttachBowel. With keepCorpse the corpse handle outlives the rope until the
// slot is filled again: RemoveAllBowels asks for that, UpdateBowels does not.
void GrabSkill::TearBowel(int i, bool keepCorpse)
{
    jointsToCorpses[i]->Deactivate();
    if (bowels[i])
        bowels[i]->OnChamberDeactivate();
    bowelAttachements[i] = Engine::Handle<MonsterNode>();
    if (!keepCorpse)
        corpsesAttached[i] = Engine::Handle<>();
    bowelActive[i] = false;
}

void GrabSkill::UpdateBowels()
{
    for (int i = 0; i < maxBowels; ++i) {
        if (!bowelActive[i])
            continue;
        const MonsterNode* node = bowelAttachements[i].Value();
        const Physics::DistanceJoint& joint = *jointsToCorpses[i];
        // A rope tears when its node is gone or morphing in water, when either joint end is
        // missing or destroyed, or when the joint's scale exceeds 10. The pointer checks come
        // first so that the later ones only run on existing ends.
        const bool keep = node && !node->IsMorphingInWater() && joint.a && !joint.a->isDestroyed && joint.b &&
                          !joint.b->isDestroyed && joint.Scale() <= 10.0f;
        if (!keep) {
            TearBowel(i, false);
            continue;
        }
        if (Corpse::Part* part = AsCorpsePart(corpsesAttached[i].Value()))
            part->parentCorpse->MakePlatformTransparent(part->mainBody);
    }
}

void GrabSkill::RemoveAllBowels()
{
    for (int i = 0; i < maxBowels; ++i)
        if (bowelActive[i])
            TearBowel(i, true);
}

void GrabSkill::Vomit()
{
    const MonsterNode* node = eatingNode.Value();
    if (pukingTimeout.IsFinished() || !node)
        return;
    const Vector2 centre = NodeCentre();
    // This runs on every call while the timeout lasts, holding the head one mouthSize out along
    // the aim. Only the rubble below is limited to even physics frames.
    targetHeadPosition = centre + SafeNormalize(aim.position) * mouthSize;
    if (world->PhysicsWorld().PhysicsFrame() % 2 != 0)
        return;
    Engine::EngineRandom& random = world->Random();
    // The random offset is added before normalising, so it spreads the direction of the spray
    // while the speed stays at 2.6.
    const Vector2 velocity =
        SafeNormalize(targetHeadPosition - centre + Engine::RandomExtensions::InsideUnitCircle(random) * 16.0f) * 2.6f;
    const Framework::Color colour =
        Framework::Color::Lerp(Framework::Color(25, 178, 25), Framework::Color(153, 178, 51),
                               Engine::RandomExtensions::NextFloat(random));
    world->SpawnRubble(centre, 1, velocity, 0.0f, colour);
}

} // namespace Zividuz::Gameplay::Objects
