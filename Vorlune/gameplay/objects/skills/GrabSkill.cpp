/*
 * Drives a tendril that reaches from one of the creature's nodes toward the aim, seizes bodies,
 * pulls them in and lets them go. Update runs the step in a fixed order: gate the input, drop dead
 * slots, show or hide the tendril, choose the node, then BendTentacle finds the route,
 * TryGrabbingObject fills a slot and KeepGrabbingObject moves what is held. Held objects occupy
 * the first usedObjectsSlots entries of eatenObjects, and code that frees or adds slots must keep
 * them packed. HideTentacles is the common way out: it retracts the tendril, empties the slots and
 * starts the cooldown.
 */
#include "gameplay/objects/skills/GrabSkill.h"

#include "engine/input/Controller.h"
#include "engine/input/VibrationCurves.h"
#include "engine/math/EngineMath.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/output/Out.h"
#include "engine/time/IEngineTime.h"
#include "gameplay/Affiliations.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/skills/MonsterSkillState.h"
#include "sound/SoundSource.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/AABBUtils.h"
#include "physics/Body.h"
#include "physics/collision/BucketQueries.h"
#include "physics/joints/DistanceJoint.h"
#include "physics/ICollisionLayer.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/RaycastResult.h"
#include "physics/bodies/SinglePointBody.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Zividuz::Gameplay::Objects {

using Engine::Interface;
using Framework::Vector2;
using Physics::GrabPriority;

namespace {

Vector2 SafeNormalize(Vector2 v) { return Engine::VorluneVector2Extensions::SafeNormalize(v); }

// Shortened to at most length; a shorter vector is kept.
Vector2 Clamp(Vector2 v, float length)
{
    const float l = v.Length();
    return l > length ? v * (length / l) : v;
}

// Zero stays zero, so a perfectly straight line counts as neither clockwise nor counter-clockwise
// when BendTentacle compares turns.
float Sign(float v) { return v > 0 ? 1.0f : (v < 0 ? -1.0f : 0.0f); }

float Cross(Vector2 a, Vector2 b) { return a.X * b.Y - a.Y * b.X; }

// A linear search: the members whose names end in Hash are plain vectors, kept short enough to
// scan.
template <class T>
bool Contains(const std::vector<const T*>& list, const T* item)
{
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Plain integers, so that priorities can be ordered with < and >= as well as compared for
// equality.
constexpr int cantGrab = static_cast<int>(GrabPriority::CANT_GRAB);
constexpr int cantGrabShielded = static_cast<int>(GrabPriority::CANT_GRAB_SHIELDED);
constexpr int cantGrabHurt = static_cast<int>(GrabPriority::CANT_GRAB_HURT);
constexpr int backgroundStatic = static_cast<int>(GrabPriority::BACKGROUND_STATIC);

} // namespace

// Both hooks may be unset. Code here tests them before use, and without makeBowelRope the rope
// pointers stay null, which Update allows for.
GrabSkill::IGrabbedKinds* GrabSkill::kinds = nullptr;
GrabSkill::BowelRopeMaker GrabSkill::makeBowelRope;

// ---------------------------------------------------------------- handle

void GrabObjectHandle::Set(Body* b)
{
    // A body without an owner can't be held through a handle, so it empties the handle just as a
    // null body does.
    if (!b || !b->userData) {
        Release();
        return;
    }
    Engine::GameObject* o = b->userData;
    bodyObject = Engine::Handle<>(o);
    body = b;
    // The owner's abilities are read once here and kept as flags, so they describe the object as
    // it was when seized until the next Set or Release.
    isInteractive = o->Is(Interface::INTERACTIVE);
    isHoldable = o->Is(Interface::HOLDABLE);
    isHurtable = o->Is(Interface::HURTABLE);
    isCharacter = o->Is(Interface::CHARACTER);
    canBeGrabbedThroughWall = !o->Is(Interface::UNGRABBABLE_THROUGH_WALL);
    // An exact type match: an object of a class derived from MonsterNode leaves this null.
    monsterNode = typeid(*o) == typeid(MonsterNode) ? static_cast<MonsterNode*>(o) : nullptr;
    // A new hold starts with the full overstretch time, whatever the slot's earlier body had used
    // up.
    overstretchTimeout.Set();
}

void GrabObjectHandle::Release()
{
    bodyObject = Engine::Handle<>();
    body = nullptr;
    isInteractive = isHoldable = isHurtable = isCharacter = false;
    // True is the neutral value: Update's clean-up then skips the two wall raycasts for an empty
    // handle.
    canBeGrabbedThroughWall = true;
    monsterNode = nullptr;
}

// ---------------------------------------------------------------- the tendril head's owner

uint32_t GrabSkill::TentacleBodyUserData::get_Affiliation() { return parentSkill->parent->get_Affiliation(); }

// The head's owner answers for the creature here, so a bomb that has the tendril as its target
// sees a squeezing creature as teleporting.
bool GrabSkill::TentacleBodyUserData::get__BombTarget_IsTeleporting()
{
    return parentSkill->parent->IsSqueezing();
}

Engine::GameObject* GrabSkill::TentacleBodyUserData::get__BombTarget_TargetObject()
{
    return parentSkill->parent;
}

Engine::GameObject* GrabSkill::TentacleBodyUserData::_BombTarget_GetNewPart(GameObject* current,
                                                                                    Vector2 position)
{
    return parentSkill->parent->_BombTarget_GetNewPart(current, position);
}

bool GrabSkill::TentacleBodyUserData::get__Camouflage_IsInvisible() { return parentSkill->parent->IsInvisible(); }

void GrabSkill::TentacleBodyUserData::_Camouflage_BypassInvisibility(bool hard)
{
    parentSkill->parent->BypassInvisibility(hard);
}

// The followable methods report the tendril's head, not the creature, so whatever follows this
// object tracks the tip.
Engine::AABB GrabSkill::TentacleBodyUserData::get__Followable_AABB()
{
    return parentSkill->tentacleBody->AABB();
}

Vector2 GrabSkill::TentacleBodyUserData::_Followable_Position(float lerp)
{
    return parentSkill->tentacleCenter->Interpolate(lerp);
}

Vector2 GrabSkill::TentacleBodyUserData::get__Followable_ChamberPosition()
{
    return parentSkill->tentacleCenter->Position();
}

Vector2 GrabSkill::TentacleBodyUserData::get__Followable_Velocity()
{
    return parentSkill->tentacleCenter->Velocity();
}

void GrabSkill::TentacleBodyUserData::_Hurtable_Hurt(Engine::HurtType type, GameObject* aggressor,
                                                              float amount, Vector2 force, Vector2 position, Body*)
{
    // A blow on the tendril lands on the node it grows from, with that node's body in place of the
    // head's. If the node is gone, the blow has no effect.
    if (MonsterNode* node = parentSkill->eatingNode.Value())
        node->_Hurtable_Hurt(type, aggressor, amount, force, position, node->body.get());
}

bool GrabSkill::TentacleBodyUserData::get__Hurtable_IsStunned() { return parentSkill->parent->isDead; }

bool GrabSkill::TentacleBodyUserData::get__Hurtable_IsDead() { return parentSkill->parent->isDead; }

// ---------------------------------------------------------------- construction

GrabSkill::GrabSkill(IMonsterWorld& world, Zividuz& parent)
    : MonsterSkill(world, parent, SkillUpgradeType::GRAB, false), eatingCooldown(world.Clock(), 0.5f),
      tentacleScale(world.Clock(), 0, 20), tentacleScale2(world.Clock(), 0, 0.9f),
      tentacleScale3(world.Clock(), 0, 0.4f), eatenBodyScale(world.Clock(), 0, 0.9f), jawsScale(world.Clock(), 0, 2),
      eatingJawsScale(world.Clock(), 1, 0.5f), closeness(world.Clock(), 1, 4), unobscuredTarget(world.Clock(), {}, 10),
      eatingNodeSelectTracker(world.Clock(), 0.1f), grabTime(world.Clock(), grabDuration),
      grabCooldown(world.Clock(), 0.25f), pukingTimeout(world.Clock(), 1.0f), hurtFeedback(world.Clock(), 0.25f)
{
    // The handles are made once and then reused; FreeSlot reorders the pointers instead of
    // creating new ones.
    for (auto& slot : eatenObjects)
        slot = std::make_unique<GrabObjectHandle>(world.Clock());
    tmpBodies.reserve(64);
    tmpTargets.reserve(3);
    eatenGameObjectsHash.reserve(16);
    processedBodiesHash.reserve(128);
    bowelSprites = &world.Sprites("Monsters/corpse_bowel");
    for (int i = 0; i < maxBowels; ++i) {
        if (makeBowelRope)
            bowels[i] = makeBowelRope(world, (*bowelSprites)[bowelSprites->Count() - 1]);
        // The joints are only prepared here. One enters the physics system when its rope becomes
        // active, which is why the destructor checks bowelActive.
        jointsToCorpses[i] = std::make_unique<Physics::DistanceJoint>(&world.PhysicsWorld());
        jointsToCorpses[i]->hardness = 1;
        jointsToCorpses[i]->SetDistance(1);
    }
    tentacleCenter = std::make_unique<Physics::PhysicalPoint>(Vector2(), Vector2(), 1.0f, 1.0f, 1.0f);
    tentacleBody = std::make_unique<Physics::Bodies::SinglePointBody>(&world.PhysicsWorld(), tentacleCenter.get(),
                                                                      4.0f, 1.0f, false, 1.0f);
    tentacleBody->restitution = 0;
    tentacleBody->sponge = 0;
    tentacleBody->repel = 0;
    // The head looks for no collisions of its own; its collisionFlags, which say what it is to
    // others, are set by ChangeClass.
    tentacleBody->collideWith = CollisionMask::NONE;
    tentacleUserData = std::make_unique<TentacleBodyUserData>(*this);
    // The body keeps a raw pointer, so tentacleUserData has to live as long as the body can be
    // queried.
    tentacleBody->userData = tentacleUserData.get();
    // Without a sound system both sources stay null and PlayOn does nothing. Of the two, only the
    // mouth is given the AI sound object.
    if (Sounds::SoundSystem* sounds = world.SoundSystem()) {
        tendrilSound = std::make_unique<Sounds::SoundSource>(*sounds, nullptr);
        mouthSound = std::make_unique<Sounds::SoundSource>(*sounds, world.AISound());
    }
    oldTarget = Vector2();
    // This has to come after tentacleBody is created, because ChangeClass writes the body's
    // collision flags.
    ChangeClass(MonsterClass::INFILTRATOR);
}

GrabSkill::~GrabSkill()
{
    // Only an active rope's joint is in the physics system.
    for (int i = 0; i < maxBowels; ++i)
        if (bowelActive[i])
            jointsToCorpses[i]->Deactivate();
}

void GrabSkill::ChangeClass(MonsterClass c)
{
    // The dark variant wins over the class bits: a dark enforcer gets the "_dark" sprites, not the
    // "_enforcer" ones. Other classes without a suffix of their own use the plain names.
    const bool dark = IsDark(c);
    const MonsterClass cls = ClassBits(c);
    const char* suffix = dark                                ? "_dark"
                         : cls == MonsterClass::ENFORCER     ? "_enforcer"
                         : cls == MonsterClass::EXTERMINATOR ? "_exterminator"
                                                             : "";
    const auto last = [](Graphics::SpriteCollection& s) { return &s[s.Count() - 1]; };
    monsterJawLower = last(world->Sprites(std::string("Monsters/monster_lower_jaw") + suffix));
    monsterJawUpper = last(world->Sprites(std::string("Monsters/monster_upper_jaw") + suffix));
    monsterJawBite = &world->Sprites(dark ? "Monsters/monster_jaw_bite_dark" : "Monsters/monster_jaw_bite");
    tentacleSprites = &world->Sprites(std::string("Monsters/monster_eating_tendril") + suffix);
    tentacleNoTipSprites = &world->Sprites(std::string("Monsters/monster_eating_tendril") + suffix + "_no_tip");
    const std::string sounds = dark ? "sounds/dark_biomass/db_" : "sounds/monster/";
    eatingHumanSound = world->FindSoundDescription(sounds + "eating_human");
    mouthShow = world->FindSoundDescription(sounds + "mouth_show");
    mouthHide = world->FindSoundDescription(sounds + "mouth_hide");
    tendrilShow = world->FindSoundDescription(sounds + "tendril_show");
    tendrilHide = world->FindSoundDescription(sounds + "tendril_hide");
    baitColor = MonsterClassSkills::GetMonsterLightColor(c);
    tentacleBody->collisionFlags = dark ? CollisionMask::DARK_BIOMASS : CollisionMask::LIGHT_BIOMASS;
}

// ---------------------------------------------------------------- helpers

Vector2 GrabSkill::NodeCentre() const
{
    // The handle may outlive its node, so the creature's position stands in and callers need no
    // check of their own.
    const MonsterNode* node = eatingNode.Value();
    return node ? node->center->Position() : parent->currentPosition;
}

Vector2 GrabSkill::BodyCentre(const Body& b) const { return b.center->Position(); }

bool GrabSkill::Raycast(Vector2 from, Vector2 to, bool box, Physics::RaycastResult& hit) const
{
    // Cleared first, so a caller reusing the same result never reads the hit of an earlier ray.
    hit = Physics::RaycastResult();
    return world->PhysicsWorld().Raycast(Engine::Segment(from, to), rayObscuringBodies,
                                         box ? Physics::RaycastMode::BOX_RAYCAST : Physics::RaycastMode::NORMAL, hit);
}

void GrabSkill::PlayOn(Sounds::SoundSource* source, Sounds::SoundDescription* sound)
{
    if (source && sound)
        source->PlaySound(sound);
}

void GrabSkill::SetTentacleBodyActive(bool active)
{
    // Update calls this again and again with the same value, so the removal is guarded by
    // IsActive.
    if (active)
        tentacleBody->Activate();
    else if (tentacleBody->IsActive())
        tentacleBody->RemoveReferences();
}

void GrabSkill::ReadAim()
{
    // The aim mode is refreshed even when the positions below are not; in that case aim keeps the
    // positions it already had.
    aim.attached = controller && controller->IsAimMode(Engine::ControllerAimMode::ATTACHED_AIM);
    if (!aimFromCreature || !parent || !parent->grabAim)
        return;
    const Zividuz::ControllerAim& from = *parent->grabAim;
    aim.position = from.position;
    aim.worldPosition = from.worldPosition;
    aim.oldWorldPosition = from.oldWorldPosition;
    aim.nearChamber = from.nearChamber;
}

Engine::Handle<MonsterNode> GrabSkill::AimingNode() const { return GetAimingNode(*parent, controller); }

bool GrabSkill::IsHeld(const Engine::GameObject* o) const
{
    // A slot whose object has gone also yields null, so without this test a null argument would
    // count as held.
    if (!o)
        return false;
    for (int i = 0; i < usedObjectsSlots; ++i)
        if (eatenObjects[i]->Object() == o)
            return true;
    return false;
}

bool GrabSkill::IsBodyManipulatedBySkill(const Body& b) const
{
    if (usedObjectsSlots == 0 || !b.userData || !b.userData->Is(Interface::HOLDABLE))
        return false;
    return IsHeld(b.userData);
}

// ---------------------------------------------------------------- slots

void GrabSkill::FreeSlot(int i)
{
    if (usedObjectsSlots <= 0) {
        Engine::Out::Error("Grab slots desync!");
        return;
    }
    eatenObjects[i]->Release();
    // The last live slot moves into the gap: freeing 0 of A, B, C leaves C, B. Loops that free
    // slots therefore run downward, so that the slot moved into place has already been looked at.
    std::swap(eatenObjects[i], eatenObjects[usedObjectsSlots - 1]);
    --usedObjectsSlots;
}

void GrabSkill::ReleaseAllObjects()
{
    for (int i = 0; i < usedObjectsSlots; ++i) {
        GrabObjectHandle& h = *eatenObjects[i];
        // The object must hear that the interaction ends while the handle still knows its body;
        // Release wipes both.
        if (h.IsValid() && h.IsInteractive())
            h.Object()->_Interactive_OnStopInteraction(eatingNode.Value(), h.body);
        h.Release();
    }
    usedObjectsSlots = 0;
}

// ---------------------------------------------------------------- targeting

bool GrabSkill::CanGrab(const Body& b)
{
    // cantGrabHurt passes on purpose of the flow: such a body can be chosen as the target, and
    // TryGrabbingObject then makes the touch hurt.
    const int p = Priority(b);
    return p != cantGrab && p != cantGrabShielded;
}

int GrabSkill::CompareImportance(const Body& x, const Body& y) const
{
    // The lower priority number wins, and only equal priorities go on to the distance from target.
    // Squared lengths give the same order: 3 and 5 compare as 9 and 25.
    const int px = Priority(x), py = Priority(y);
    if (px < py)
        return xMoreImportant;
    if (px > py)
        return yMoreImportant;
    const float dx = (BodyCentre(x) - target).LengthSquared(), dy = (BodyCentre(y) - target).LengthSquared();
    return dx < dy ? xMoreImportant : (dy < dx ? yMoreImportant : same);
}

bool GrabSkill::GrabFails(const Body& b) const
{
    // A body without an owner passes this check; the tests below all ask the owner something.
    Engine::GameObject* o = b.userData;
    if (!o)
        return false;
    if (o->Is(Interface::INTERACTIVE) && !o->get__Interactive_CanInteract())
        return true;
    // The wall test costs two raycasts, so it runs only for a bent tendril and an object that
    // refuses to be taken through walls.
    if (isBendingAroundCorner && o->Is(Interface::UNGRABBABLE_THROUGH_WALL) && IsGrabbedThroughWall(&b))
        return true;
    if (!Affiliations::CanInflictDamage(o, parent))
        return true;
    bool automatic = false;
    Vector2 direction;
    // A portal can't be seized, whether or not it is automatic; Update treats pointing at one
    // separately.
    return kinds && kinds->IsPortal(*o, automatic, direction);
}

bool GrabSkill::IsGrabbedThroughWall(const Body* b) const
{
    if (!b || !eatingNode.IsValid())
        return false;
    // Casts a ray each way, so the two hits lie on opposite faces of what is between. The limit is
    // 33.6 squared: faces 40 apart give 1600 and count as a wall, faces 30 apart give 900 and
    // don't. If either ray runs free, nothing is in the way.
    const Vector2 node = NodeCentre(), centre = BodyCentre(*b);
    Physics::RaycastResult there, back;
    if (!Raycast(centre, node, true, there))
        return false;
    if (!Raycast(node, centre, true, back))
        return false;
    return (there.point - back.point).LengthSquared() > 1128.96f;
}

void GrabSkill::PickObjectToGrab(Vector2 base, Vector2, CollisionMask mask)
{
    // Gathers candidates into tmpBodies from a 40 by 40 box around probeTarget, so BendTentacle
    // must have set that point first. Without an active collision layer the list stays empty.
    const Engine::AABB box(probeTarget.X - 20, probeTarget.Y - 20, probeTarget.X + 20, probeTarget.Y + 20);
    Physics::PhysicsSystem& physics = world->PhysicsWorld();
    tmpBodies.clear();
    if (const Physics::ICollisionLayer* layer = physics.ActiveLayer()) {
        const int32_t w = layer->BucketsW(), h = layer->BucketsH();
        const Physics::BucketSpan span =
            Physics::BucketQueries::ClampToGrid(Physics::AABBUtils::GetBucketSpan(box, w, h), w, h);
        physics.QueryBucketUnique(span, mask, tmpBodies);
    }
    processedBodiesHash.clear();
    // Runs backward because entries are erased on the way; the ones still to be visited keep their
    // indices.
    for (int i = static_cast<int>(tmpBodies.size()) - 1; i >= 0; --i) {
        Body* b = tmpBodies[i];
        bool drop = Contains(processedBodiesHash, b);
        if (!drop) {
            processedBodiesHash.push_back(b);
            const int p = Priority(*b);
            // While something is held, bodies that can only be held alone are refused. The overlap
            // test is needed because the query works by whole buckets and can return bodies
            // outside the box.
            drop = (usedObjectsSlots > 0 &&
                    (p >= backgroundStatic || (static_cast<int>(b->grabImportance) & 256) != 0)) ||
                   GrabFails(*b) || !b->AABB().Overlaps(box);
            if (!drop) {
                Physics::RaycastResult hit;
                // The centre must be in sight from the tendril's base; a ray stopped by the
                // candidate itself counts as sight.
                drop = Raycast(base, BodyCentre(*b), false, hit) && hit.body != b;
            }
            // Another body of an object already held is skipped, so one object doesn't fill two
            // slots. Update rebuilds this list from the slots before the tendril reaches out.
            drop = drop || (b->userData && Contains(eatenGameObjectsHash, b->userData));
        }
        if (drop)
            tmpBodies.erase(tmpBodies.begin() + i);
    }
    // The list holds raw pointers to bodies, so it isn't kept beyond this call.
    processedBodiesHash.clear();
}

void GrabSkill::TryGrabbingObject(Vector2 base, Vector2 direction, bool interaction, bool trigger,
                                           CollisionMask mask)
{
    PickObjectToGrab(base, direction, mask);
    if (tmpBodies.empty())
        return;
    std::sort(tmpBodies.begin(), tmpBodies.end(),
              [this](const Body* x, const Body* y) { return CompareImportance(*x, *y) < 0; });
    std::size_t i = 0;
    while (i < tmpBodies.size() && !CanGrab(*tmpBodies[i]))
        ++i;
    // Takes the first body that passes CanGrab, or the most important one if none does. With a
    // shield and a crate it takes the crate; with the shield alone it falls back to index 0, so
    // the shield reaction below can happen.
    Body& b = *tmpBodies[i < tmpBodies.size() ? i : 0];
    if (!interaction || !trigger)
        return;
    const int p = Priority(b);
    if (p != cantGrab && p != cantGrabShielded && p != cantGrabHurt)
        GrabNew(direction, b);
    // From here on come the painful touches, which count only while the tendril holds nothing. A
    // grab that just succeeded also leaves here.
    if (usedObjectsSlots != 0)
        return;
    const Vector2 centre = BodyCentre(b);
    if (p == cantGrabShielded) {
        // Until this timer runs out, Update ignores both buttons, so a painful touch also
        // interrupts control.
        hurtFeedback.Set();
        if (b.userData && b.userData->Is(Interface::FOLLOWABLE))
            hurtingObject = Engine::Handle<>(b.userData);
        hurtingPosition = centre;
        parent->ShieldHurt(centre, NodeCentre());
    } else if (p == cantGrabHurt) {
        hurtFeedback.Set();
        if (Engine::GameObject* o = b.userData) {
            if (o->Is(Interface::FOLLOWABLE))
                hurtingObject = Engine::Handle<>(o);
            // The touch hurts both ways: the object is dealt 2, and below the creature is told of
            // 7, directed from the object toward the node.
            if (o->Is(Interface::HURTABLE))
                o->_Hurtable_Hurt(Engine::HurtType::GRAB_HURT, eatingNode.Value(), 2.0f, Vector2(), centre, nullptr);
        }
        hurtingPosition = centre;
        HideTentacles();
        if (eatingNode.IsValid())
            parent->NotifyHurt(7.0f, SafeNormalize(NodeCentre() - hurtingPosition));
    }
}

void GrabSkill::GrabNew(Vector2 direction, Body& b)
{
    // The caller must have checked for a free slot, as Update does against maxEatenObjects; the
    // index is not tested here.
    GrabObjectHandle& h = *eatenObjects[usedObjectsSlots];
    ++usedObjectsSlots;
    // Emptying the handle first keeps SwitchToNewBody from sending an end of interaction to
    // whatever used this slot before.
    h.Release();
    if (!SwitchToNewBody(h, &b))
        return;
    world->PlayVibration(Engine::VibrationCurves::grab, 1.0f);
    // Sets current and target together, so the tendril is at full extent at the moment of the grab
    // instead of still growing.
    for (Engine::SweepFloat* s : {&tentacleScale, &tentacleScale2, &tentacleScale3})
        s->current = s->target = 1;
    world->BloodBurst(BodyCentre(b), 10, 2.0f, direction * 3.0f);
    world->BloodBurst(NodeCentre(), 10, 2.0f, direction * 3.0f);
    LastTimeGrabbed = world->Clock().Time();
    // With progress at 0 the hold point starts at the bodies' own centre, so the catch isn't
    // jerked to the aim.
    grabProgress = 0;
    HurtGrabbedObject();
}

bool GrabSkill::SwitchToNewBody(GrabObjectHandle& h, Body* b)
{
    // The old object is told first, while the handle still names its body. A null new body then
    // empties the handle but leaves the slot counted; Update's clean-up frees it on the next step.
    if (h.IsInteractive())
        if (Engine::GameObject* o = h.Object())
            o->_Interactive_OnStopInteraction(eatingNode.Value(), h.body);
    if (!b) {
        h.Release();
        return false;
    }
    // Recorded at once, so a later pick in the same step already skips this object.
    if (!Contains(eatenGameObjectsHash, b->userData))
        eatenGameObjectsHash.push_back(b->userData);
    h.Set(b);
    parent->UngrabWithUserData(b->userData);
    // The flag now describes the new object, since Set has refreshed it. If the body had no owner,
    // the flag is false and Object isn't touched.
    if (h.IsInteractive())
        h.Object()->_Interactive_OnStartInteraction(eatingNode.Value(), b);
    UpdateCloakVisibility();
    return true;
}

void GrabSkill::HurtGrabbedObject()
{
    grabTime.Set();
    // target is rebuilt as the mean of the held bodies' centres: bodies at x = 100 and x = 140 put
    // it at 120.
    target = Vector2();
    int n = 0;
    for (int i = 0; i < usedObjectsSlots; ++i) {
        GrabObjectHandle& h = *eatenObjects[i];
        if (!h.IsValid())
            continue;
        const Vector2 centre = BodyCentre(*h.body);
        target += centre;
        ++n;
        if (!h.IsHurtable())
            continue;
        Engine::GameObject* o = h.Object();
        grabBodyPosition = (centre - NodeCentre()).Length();
        // Hurting may kill or remove the object, so the handle is checked again before its state
        // is asked for below.
        o->_Hurtable_Hurt(Engine::HurtType::GRAB, eatingNode.Value(), 2.0f, Vector2(), centre, nullptr);
        // The corpse's part nearest to where the character was held takes its place.
        if (h.IsCharacter() && kinds && h.IsValid() && (o->get__Hurtable_IsStunned() || o->get__Hurtable_IsDead()))
            if (Body* part = kinds->CorpseClosestPart(*o, centre))
                SwitchToNewBody(h, part);
    }
    if (n > 0)
        target = target / static_cast<float>(n);
}

// ---------------------------------------------------------------- holding

void GrabSkill::KeepGrabbingObject(bool interaction, bool trigger)
{
    const Vector2 node = NodeCentre();
    // A resting pad stick puts the aim on the node's centre: a zero vector, made safe.
    const Vector2 dirW = SafeNormalize(aim.worldPosition - node);
    // Full reach comes at a stick deflection of 0.6: 0.3 gives 0.3 of maxLength, while 0.6 and 1.0
    // both give 0.6 of it.
    const float reach = std::clamp(aim.position.Length(), 0.0f, 0.6f) * maxLength;
    Vector2 aimSum, bodySum;
    int n = 0;
    for (int i = 0; i < usedObjectsSlots; ++i) {
        const GrabObjectHandle& h = *eatenObjects[i];
        if (!h.IsValid())
            continue;
        aimSum += node + dirW * reach;
        bodySum += BodyCentre(*h.body);
        ++n;
    }
    if (feedingHeadShake)
        closeness.target = 1;
    if (n == 0)
        return;
    eatenBodyScale.target = 1;
    const float share = 1.0f / static_cast<float>(n);
    const Vector2 a = aimSum / static_cast<float>(n), b = bodySum / static_cast<float>(n);
    // The hold point slides from the bodies' mean centre to the aim point as progress grows: from
    // x = 100 toward x = 200, a progress of 0.25 gives 125.
    Vector2 pull = b + (a - b) * grabProgress;
    bool released = false;
    if (feedingHeadShake && eatingNode.IsValid())
        HeadShake(a, pull, released);
    float offset = 0;
    for (int i = 0; i < usedObjectsSlots; ++i) {
        GrabObjectHandle& h = *eatenObjects[i];
        if (!h.IsValid())
            continue;
        // The push direction has a length of at most 1 and eases off near the node: 5 units away
        // gives 0.5, and 10 or more gives 1.
        const Vector2 v = Clamp((aim.worldPosition - node) * 0.1f, 1.0f);
        const Vector2 aimDirection = SafeNormalize(v);
        const Vector2 aimDelta = aim.worldPosition - aim.oldWorldPosition;
        const Vector2 centre = BodyCentre(*h.body);
        const Vector2 d = centre - node;
        const float dist = d.Length();
        const bool slow = h.body->center->Velocity().Length() < 4.0f;
        const bool alien = Physics::Meets(h.body->collisionFlags, parent->alienBiomass);
        const float nearRange = alien ? 128.0f : 64.0f, bite = alien ? 64.0f : 48.0f;
        // Progress follows how far the aim moves, not time. With one object held, 200 units of aim
        // movement take it from 0 to 1; a still aim leaves it where it is.
        grabProgress = std::min(1.0f, grabProgress + aimDelta.Length() * 0.005f);
        // A slow body close by is drawn gently to the node. The test for a positive distance
        // guards the division below.
        if (dist > 0 && dist < nearRange && slow)
            h.body->center->AddForce(-d / dist * 0.1f);
        // The jaws close only on a slow body within bite range, and only once canCloseJaws is set.
        // The head shake waits until they are nearly shut.
        if (dist < bite && slow && canCloseJaws) {
            closeness.target = 1;
            if (closeness.current > 0.9f)
                BeginHeadShake(h);
        }
        if (dist > maxLength) {
            // Stretching too far breaks the hold only if it lasts for the whole timeout, because
            // any step within reach restarts the timer below.
            if (h.overstretchTimeout.IsFinished())
                h.Release();
        } else {
            h.overstretchTimeout.Set();
        }
        // Letting go of the trigger ends the hold, and so does a head shake longer than 2 seconds,
        // even with the trigger still down.
        if (!trigger || (feedingHeadShake && world->Clock().Time() - feedingHeadShakeTime > 2.0)) {
            if (h.IsValid())
                h.Release();
            released = true;
        }
        // Tested again because the branches above may have emptied the handle.
        if (h.IsValid()) {
            InteractWithObject(interaction ? aimDelta : Vector2(), released);
            HoldObject(h, aimDirection, pull - v * offset, aimDelta, share);
            UpdateCloakVisibility();
        }
        // Held objects line up behind one another: the second is aimed up to 16 units behind the
        // first, the third up to 32.
        offset += 16.0f;
    }
    if (released) {
        isTendrilVisible = false;
        HideTentacles();
    }
    probeTarget = pull;
}

void GrabSkill::InteractWithObject(Vector2 aimDelta, bool& released)
{
    for (int i = 0; i < usedObjectsSlots; ++i) {
        GrabObjectHandle& h = *eatenObjects[i];
        if (!h.IsValid() || !h.IsInteractive())
            continue;
        // The object may answer with a different body, for instance null, and the slot then
        // follows it; SwitchToNewBody treats null as letting go.
        Body* b2 = h.Object()->_Interactive_OnContinueInteraction(eatingNode.Value(), h.body, aimDelta, released);
        if (b2 != h.body)
            SwitchToNewBody(h, b2);
    }
}

bool GrabSkill::HoldObject(GrabObjectHandle& h, Vector2 aimDirection, Vector2 holdPoint, Vector2 aimDelta,
                                    float share)
{
    // Chooses among three ways to move a body: a holdable object does it itself, other bodies that
    // can be held are pulled directly, and the rest go to PullObstacle. Returns true only if the
    // slot changed to another body.
    Engine::GameObject* o = h.Object();
    if (!o)
        return false;
    Body* body = h.body;
    if (body->canBeHeld) {
        if (h.IsHoldable()) {
            // During a head shake the strength is shared out: with two objects held it is 0.5 *
            // 0.4 = 0.2. Otherwise -1 is passed instead of a strength.
            const float strength = feedingHeadShake ? share * 0.4f : -1.0f;
            Body* b2 = o->_Holdable_Hold(body, eatingNode.Value(), holdPoint, aimDirection, Engine::HoldType::GRAB,
                                         strength);
            if (b2 != body) {
                SwitchToNewBody(h, b2);
                return true;
            }
        } else {
            const float k = Physics::Meets(body->collisionFlags, parent->alienBiomass) ? 0.01f : 0.05f;
            body->Hold(holdPoint, k * share);
        }
    } else if (kinds) {
        kinds->PullObstacle(*o, *parent, *body, aimDelta);
    }
    return false;
}

void GrabSkill::UpdateCloakVisibility()
{
    for (int i = 0; i < usedObjectsSlots; ++i) {
        const GrabObjectHandle& h = *eatenObjects[i];
        Engine::GameObject* o = h.Object();
        if (!o)
            continue;
        // Holding a node or a character ends invisibility in any case; other objects decide
        // through their own interactive or holdable answer.
        if ((h.IsInteractive() && o->get__Interactive_DisablesCloak()) ||
            (h.IsHoldable() && o->get__Holdable_DisablesCloak()) || h.GetMonsterNode() || h.IsCharacter()) {
            parent->invisibility->target = 0;
            parent->invisibilityBypass->Finish();
        }
    }
}

void GrabSkill::HideTentacles()
{
    // The targets are still 1 only if the part was showing, so repeated calls, as during a shield
    // cooldown, don't replay the sounds.
    if (jawsScale.target == 1)
        PlayOn(mouthSound.get(), mouthHide);
    if (tentacleScale.target == 1)
        PlayOn(tendrilSound.get(), tendrilHide);
    // A catch let go in the middle of a head shake is flung toward the aim. This has to happen
    // before ReleaseAllObjects, which forgets the bodies.
    if (feedingHeadShake && !world->IsDrawing())
        for (int i = 0; i < usedObjectsSlots; ++i)
            if (Body* b = eatenObjects[i]->GetBody())
                b->AddForce(SafeNormalize(aim.worldPosition - BodyCentre(*b)) * 15.0f);
    jawsScale.target = 0;
    eatingJawsScale.target = 1;
    tentacleScale.target = tentacleScale2.target = tentacleScale3.target = 0;
    eatenBodyScale.current = eatenBodyScale.target = 0;
    SetTentacleBodyActive(false);
    isBendingAroundCorner = false;
    // Also has to come before the release and before feedingHeadShake is cleared, since it depends
    // on both the slots and the flag.
    if (feedingHeadShake && usedObjectsSlots > 0) {
        closeness.target = 0;
        jawsScale.sweepSpeed = 0.5f;
        pukingTimeout.Set();
    }
    ReleaseAllObjects();
    feedingHeadShake = false;
    grabCooldown.Set();
}

void GrabSkill::DisableEating()
{
    // The cooldown restarts even if the tendril is already hidden, so repeated calls keep it from
    // coming out.
    grabCooldown.Set();
    if (isTendrilVisible) {
        isTendrilVisible = false;
        HideTentacles();
    }
}

void GrabSkill::Reset()
{
    // Runs before the flags are cleared, because it still reads the head shake and slot state to
    // end things properly.
    HideTentacles();
    ReleaseAllObjects();
    oldTrigger = isTendrilVisible = IsPointingAtGrabbable = IsPointingAtPortal = false;
}

// ---------------------------------------------------------------- aim and route

void GrabSkill::GetAim(Vector2& direction, float& length) const
{
    // An attached aim is a stick deflection, so its length scales mouthRange: 0.5 means half of
    // it. A free aim uses the real distance, which isn't limited here; BendTentacle limits it.
    if (aim.attached) {
        direction = SafeNormalize(aim.position);
        length = aim.position.Length() * mouthRange;
    } else {
        const Vector2 d = aim.worldPosition - NodeCentre();
        direction = SafeNormalize(d);
        length = d.Length();
    }
}

Vector2 GrabSkill::ComputeUnobscuredTendrilTarget() const
{
    Vector2 direction;
    float length = 0;
    GetAim(direction, length);
    return NodeCentre() + direction * length;
}

void GrabSkill::BendTentacle(Vector2& direction, Vector2& base)
{
    float length = 0;
    GetAim(direction, length);
    const Vector2 origin = NodeCentre();
    const float reach = std::min(length, mouthRange);
    // Starts with a straight route to the aim, cut to mouthRange, and then corrects it for the
    // chamber and walls. Both direction and base are results: after a bend they describe the
    // stretch beyond the corner.
    target = probeTarget = origin + direction * reach;
    const Engine::AABB chamber = world->ChamberBounds();
    if (std::isfinite(chamber.minX) && std::isfinite(chamber.maxX)) {
        // Keeps the 20-unit half-size of the pick box inside the chamber. The inner max keeps the
        // upper bound from dropping below the lower one, which std::clamp doesn't allow: a chamber
        // from 0 to 30 gives 20 and 20, not 20 and 10.
        probeTarget.X = std::clamp(probeTarget.X, chamber.minX + 20, std::max(chamber.minX + 20, chamber.maxX - 20));
        probeTarget.Y = std::clamp(probeTarget.Y, chamber.minY + 20, std::max(chamber.minY + 20, chamber.maxY - 20));
    }
    base = origin - direction * 14.0f;
    // The tendril bends only while it is empty; with a catch it goes straight.
    if (usedObjectsSlots > 0)
        isBendingAroundCorner = false;
    Physics::RaycastResult hit;
    if (isBendingAroundCorner) {
        const Vector2 a = SafeNormalize(probeTarget - bendPoint), b = SafeNormalize(bendPoint - base);
        // An existing corner is kept only while the tendril turns round it the same way, doesn't
        // fold back on itself and can still see the corner from its base.
        if (Sign(Cross(a, b)) != bendClockwiseness || Vector2::Dot(a, b) < -0.1f || Raycast(base, bendPoint, false, hit))
            isBendingAroundCorner = false;
    }
    if (!isBendingAroundCorner && Raycast(base, probeTarget, true, hit)) {
        const Vector2 p = hit.point, n = hit.normal;
        Physics::RaycastResult back;
        // The first ray found the near face of the obstacle; this one, cast from the far end,
        // finds the face on the other side.
        if (usedObjectsSlots == 0 && Raycast(probeTarget, base, true, back)) {
            const Vector2 q = back.point, m = back.normal;
            const Vector2 t = Vector2(-n.Y, n.X) * 16.0f, u = Vector2(-m.Y, m.X) * 16.0f;
            // Each face becomes a 32-unit line lying 1 unit outside it, and their crossing is the
            // corner. Hits at (100, 50) with normal (-1, 0) and at (110, 40) with normal (0, -1)
            // give lines along x = 99 and y = 39, so the bend is at (99, 39). The two sides of a
            // flat wall are parallel and give no corner.
            const Engine::Segment s1(p + n - t, p + n + t), s2(q + m - u, q + m + u);
            bendNormal = SafeNormalize(n + m);
            Vector2 crossing;
            if (Engine::EngineMath::SegmentIntersectionTwoSides(s1, s2, crossing)) {
                bendPoint = crossing;
                bendClockwiseness =
                    Sign(Cross(SafeNormalize(probeTarget - bendPoint), SafeNormalize(bendPoint - base)));
                isBendingAroundCorner = true;
            }
        }
        Physics::RaycastResult toCorner;
        if (!isBendingAroundCorner || Raycast(base, bendPoint, true, toCorner)) {
            // With no usable corner the tendril stops 1 unit in front of the wall.
            target = probeTarget = p + n;
            isBendingAroundCorner = false;
        }
    }
    if (isBendingAroundCorner) {
        const Vector2 past = target - bendPoint;
        // Beyond the corner the tendril reaches at most 48 units further.
        target = bendPoint + Clamp(past, 48.0f);
        direction = SafeNormalize(past);
        if (usedObjectsSlots == 0)
            probeTarget = target;
        // The base moves out past the corner, so the sight test in PickObjectToGrab starts from
        // there and isn't blocked by the wall just rounded.
        base = bendPoint + bendNormal * 16.0f - direction * 14.0f;
        if (Raycast(base, probeTarget, false, hit))
            target = probeTarget = hit.point + hit.normal;
    }
    if (tentacleBody->IsActive())
        tentacleBody->TeleportTo(realHeadPosition);
}

// ---------------------------------------------------------------- the step

void GrabSkill::Update(Engine::Controller* c, bool interaction, bool trigger)
{
    controller = c;
    // 1. Input gate.
    const bool wasHeld = oldTrigger;
    oldTrigger = interaction;
    IsPointingAtGrabbable = IsPointingAtPortal = false;
    oldTarget = target;
    // A painful touch or a squeeze switches off both buttons for this step, but the code below
    // still runs and so can retract the tendril.
    if (hurtFeedback.IsFinished() && !parent->IsSqueezing())
        hurtingObject = Engine::Handle<>();
    else
        interaction = trigger = false;
    // Until the shake has eaten, the catch can't be dropped by letting go: a forced trigger keeps
    // KeepGrabbingObject from releasing it, and also makes releaseRequest true, which keeps the
    // tendril out.
    if (feedingHeadShake && !feedingHeadShakeAte) {
        interaction = false;
        trigger = true;
    }
    // Once set, the lock swallows the button until it has been released.
    if (!interaction)
        lockGrabbing = false;
    else if (lockGrabbing)
        interaction = false;
    // 2. No controller.
    if (!c) {
        if (isTendrilVisible) {
            HideTentacles();
            isTendrilVisible = false;
        }
        return;
    }
    ReadAim();
    // 3. Clean-up.
    for (int i = usedObjectsSlots - 1; i >= 0; --i) {
        const GrabObjectHandle& h = *eatenObjects[i];
        // A slot is dropped when its object or body is gone or inactive, or when a wall has come
        // between. The steps below use the body without checking it, so this must run first.
        if ((!h.CanBeGrabbedThroughWall() && IsGrabbedThroughWall(h.GetBody())) || !h.IsValid() || !h.body ||
            !h.body->IsActive())
            FreeSlot(i);
    }
    // 4. Bodies of importance 6 or more are only held alone.
    eatenGameObjectsHash.clear();
    if (usedObjectsSlots > 1)
        for (int i = usedObjectsSlots - 1; i >= 0; --i)
            if (Priority(*eatenObjects[i]->body) >= backgroundStatic)
                FreeSlot(i);
    bool tasted = false;
    for (int i = usedObjectsSlots - 1; i >= 0; --i) {
        if (!Contains(eatenGameObjectsHash, eatenObjects[i]->Object()))
            eatenGameObjectsHash.push_back(eatenObjects[i]->Object());
        // The call stands before the || so that it runs for each held body; the other way round,
        // the first success would skip the rest.
        tasted = TryTasting(eatenObjects[i]->body) || tasted;
    }
    // 5. Jaws.
    if (!tasted) {
        if (jawsScale.target == 1)
            PlayOn(mouthSound.get(), mouthHide);
        IsBodyEdible = false;
        canCloseJaws = false;
        eatingJawsScale.target = 1;
        jawsScale.target = 0;
    }
    // The jaws may bite only after having been open. This follows the reset above, so open jaws
    // are ready again in the same step.
    if (closeness.current < 0.1f)
        canCloseJaws = true;
    // 6. The ropes hang from their nodes.
    for (int i = 0; i < maxBowels; ++i)
        if (bowelActive[i] && bowels[i])
            if (const MonsterNode* node = bowelAttachements[i].Value()) {
                // The rope's end is moved to the node before the rope is updated, so it is solved
                // from where the node is now.
                bowels[i]->FixA(node->center->Position());
                bowels[i]->Update();
            }
    // 7. Sounds follow the creature.
    if (tendrilSound)
        tendrilSound->Update(parent->currentPosition, Vector2());
    if (mouthSound)
        mouthSound->Update(parent->currentPosition, Vector2());
    // 8. Slots from the skill level.
    const MonsterSkillState* levels = parent->SkillLevels();
    // The skill level is the number of objects that can be held, up to the fixed cap; a missing
    // level state counts as 0.
    maxEatenObjects = std::min(levels ? levels->skillLevels[static_cast<int>(SkillUpgradeType::GRAB)] : 0,
                               neverExceedMaxEatenObjects);
    if (maxEatenObjects == 0)
        return;
    // 9. A shield touch retracts the tendril.
    if (!parent->shieldCooldown->IsFinished()) {
        HideTentacles();
        isTendrilVisible = false;
    }
    // 10.
    const bool releaseRequest = trigger && isTendrilVisible && usedObjectsSlots > 0;
    // The same mask serves for the pointing feedback and for the grab, so what lights up is drawn
    // from the same kinds of body that can be seized.
    const CollisionMask grabMask = parent->alienBiomass | CollisionMask::MELEE_RECEIVER |
                                   CollisionMask::STATIC_OBSTACLE | CollisionMask::DYNAMIC_OBSTACLE |
                                   CollisionMask::PUZZLE_ITEMS | CollisionMask::TRANSPARENT_IF_SLOW |
                                   CollisionMask::INTERACTIVE | CollisionMask::SHIELD;
    const bool mouseAim = !aim.attached;
    // 11. Pointing feedback.
    if (parent->IsPlayer() && !aim.nearChamber && (interaction || mouseAim) && !parent->IsSqueezing()) {
        const Vector2 p = mouseAim ? world->WorldMousePosition() : ComputeUnobscuredTendrilTarget();
        unobscuredTarget.target = p;
        if (const Body* b = world->PhysicsWorld().IsPointObscured(p, grabMask, nullptr)) {
            // Shielded and hurting bodies count as grabbable here, because the tendril does react
            // to them; only cantGrab is left out.
            IsPointingAtGrabbable = Priority(*b) != cantGrab && !GrabFails(*b);
            bool automatic = false;
            Vector2 automaticDirection;
            if (mouseAim && b->userData && kinds && kinds->IsPortal(*b->userData, automatic, automaticDirection)) {
                // Has to follow the test above, which is false for a portal because GrabFails
                // rejects it. Only an automatic portal lights up.
                IsPointingAtPortal = IsPointingAtGrabbable = automatic;
                PortalDirection = -automaticDirection;
            }
        }
    }
    // 12. Showing and hiding.
    bool justShown = false;
    // Showing needs interaction, while either button state keeps the tendril out: with a catch,
    // releaseRequest alone equals the visible flag and nothing changes. It retracts once both are
    // false.
    if (parent->shieldCooldown->IsFinished() && grabCooldown.IsFinished() &&
        (interaction || releaseRequest) != isTendrilVisible) {
        isTendrilVisible = interaction;
        if (isTendrilVisible) {
            PlayOn(tendrilSound.get(), tendrilShow);
            grabProgress = 0;
            tentacleScale.target = tentacleScale2.target = tentacleScale3.target = 1;
            SetTentacleBodyActive(true);
            realJawsPosition1 = realJawsPosition2 = aim.worldPosition;
            realHeadPosition = eatingNode.IsValid() ? NodeCentre() : parent->currentPosition;
            // On a fresh press the pointer starts at the head; if the button was already down, it
            // goes on from where it was.
            if (!wasHeld)
                unobscuredTarget.current = unobscuredTarget.target = realHeadPosition;
            justShown = true;
        } else {
            HideTentacles();
        }
    }
    // 13. Eating node.
    if ((!isBendingAroundCorner && isTendrilVisible && eatingNodeSelectTracker.IsFinished() &&
         usedObjectsSlots == 0) ||
        !eatingNode.IsValid()) {
        // The node is chosen anew only while the tendril is out, straight and empty, and no more
        // often than the tracker allows, so a held object keeps dealing with the same node. A lost
        // node is replaced at once.
        eatingNode = AimingNode();
        eatingNodeSelectTracker.Set();
        // Keeps a tendril that has just come out from starting with the target of an earlier one.
        if (justShown && eatingNode.IsValid())
            oldTarget = NodeCentre();
    }
    // 14. The pad's "grab" let go while the tendril stays out.
    if (interaction && !trigger && usedObjectsSlots > 0)
        ReleaseAllObjects();
    // 15. Route, grab and hold.
    if (isTendrilVisible && eatingNode.IsValid()) {
        Vector2 direction, base;
        // Must come first: it sets probeTarget and the base from which the pick searches.
        BendTentacle(direction, base);
        if (usedObjectsSlots < maxEatenObjects)
            TryGrabbingObject(base, direction, interaction, trigger, grabMask);
        // Runs after the grab, so a body seized in this step is already held in it.
        KeepGrabbingObject(interaction, trigger);
        // The head has a body of its own only while the tendril is out and empty; a catch takes
        // its place.
        SetTentacleBodyActive(usedObjectsSlots == 0 && isTendrilVisible);
    } else {
        SetTentacleBodyActive(false);
    }
    // 16. Vomit after a meal.
    Vomit();
    // 17.
    oldTrigger = interaction;
}

} // namespace Zividuz::Gameplay::Objects
