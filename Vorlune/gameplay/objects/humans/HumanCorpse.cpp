/*
 * Simulates a human's body as a ragdoll: lower, mid, upper and arm points linked by three distance
 * joints, with a second mid point for legs that have been cut off. Initialization builds the
 * bodies, and a revival or a load activates them. Each update then tears, unfolds, bleeds and
 * measures them, using timers and a contact count that the collision callbacks feed between
 * updates. The flags for the halves and the head decide which bodies count and whom a hit belongs
 * to. Damage passes on to the owning human, whose health decides whether the corpse counts as
 * alive.
 */
#include "gameplay/objects/humans/HumanCorpse.h"

#include "engine/errors/EngineException.h"
#include "engine/math/EngineRandom.h"
#include "engine/objects/Interface.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/humans/HumanAnimationClass.h"
#include "gameplay/objects/humans/HumanManager.h"
#include "gameplay/objects/humans/IHumanWorld.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicsSystem.h"
#include "saves/DataInstances.h"
#include "animation/AnimationStates.h"
#include "animation/AnimationSystem.h"
#include "sound/SoundSource.h"
#include "sound/SoundSystem.h"

#include "VorluneModule.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Zividuz::Gameplay::Objects {

using Framework::Vector2;
using Physics::CollisionMask;

namespace {

// The first mask describes what a part is to other bodies; the second, what the part itself
// collides with.
constexpr CollisionMask partFlags = CollisionMask::RAGDOLL | CollisionMask::SIMPLE_PLANT | CollisionMask::MELEE_RECEIVER;
constexpr CollisionMask partCollides = CollisionMask::LEVEL_ALL | CollisionMask::STATIC_OBSTACLE;

// The sign tells on which side of a the vector b lies: (1, 0) with (0, 1) gives 1, and swapped
// gives -1. Against (0, 1) the result is simply a.X, which Update uses to find the facing.
float Cross(Vector2 a, Vector2 b) { return a.X * b.Y - a.Y * b.X; }

// Clears the platform bit and leaves the other collision bits alone, so the body falls through
// platforms but still meets the rest of the level.
void RemovePlatforms(Physics::Body* body)
{
    if (body)
        body->collideWith = body->collideWith & ~CollisionMask::LEVEL_PLATFORM;
}

void AddPlatforms(Physics::Body* body)
{
    if (body)
        body->collideWith = body->collideWith | CollisionMask::LEVEL_PLATFORM;
}

} // namespace

HumanCorpse::HumanCorpse() : Corpse(capabilities) {}

HumanCorpse::~HumanCorpse() = default;

// The owner and armour must be set before InitializeCore, which picks the sprite configuration by
// armour and takes the sounds from the owner. The owner is a plain pointer and is not owned here.
void HumanCorpse::Initialize(IHumanWorld& w, Human& human)
{
    owner = &human;
    armorType = human.armorType;
    InitializeCore(w);
}

void HumanCorpse::SetUpBody(PointBody& body, bool raisesEvents)
{
    body._buoyancyCoef = buoyancyCoef;
    body.wallCollisionVelocityDecay = 0.94f;
    body.collideWith = partCollides;
    // The arm stops here: it gets the physical values but no callbacks, so its contacts neither
    // hurt nor add to collisionCounter.
    if (!raisesEvents)
        return;
    body.collisionFlags = partFlags;
    body.grabImportance = Physics::GrabPriority::USEFUL_PLUS;
    // The callbacks capture this, so the corpse must stay at its address while the bodies live.
    body.OnCollision.Subscribe([this](const Physics::BodyCollision& c) { OnCollision(c); });
    body.OnWallCollision.Subscribe([this](Physics::Body& b, const Physics::WallCollision& w) { OnWallCollision(b, w); });
}

// Builds the ragdoll from scratch and may run again on a corpse that already has one. It reads the
// dismemberment flags only to assign the hit owners; applying them to the bodies is left to
// InitializeForLoad.
void HumanCorpse::InitializeCore(IHumanWorld& w)
{
    world = &w;
    const auto index = static_cast<size_t>(armorType);
    const auto& configurations = HumanSpritesheets::armorConfigurations();
    // A negative armour number becomes huge when cast to size_t, so this single test catches both
    // ends of the range, before any body is touched.
    if (index >= configurations.size())
        throw Engine::EngineException("A human corpse has no armour " + std::to_string(index) + ".");
    sprites = &configurations[index];

    RemoveSeveredHead();
    Physics::PhysicsSystem* physics = &w.PhysicsWorld();
    const auto point = [](float mass) { return std::make_unique<Point>(Vector2(), Vector2(), mass, 0.995f, 1.0f); };
    const auto body = [physics](Point& p, float radius) {
        return std::make_unique<PointBody>(physics, &p, radius, 1.1f, false, 1.0f);
    };
    // The old bodies go before their points are replaced, since each body holds a raw pointer to
    // its point and would otherwise briefly refer to a destroyed one.
    upper.reset();
    mid.reset();
    severedLegsMid.reset();
    lower.reset();
    arm.reset();
    upperPoint = point(1.0f);
    midPoint = point(1.0f);
    severedLegsMidPoint = point(1.0f);
    lowerPoint = point(1.0f);
    // A tenth of the other points' mass, so the arm weighs little against the body it hangs from.
    armPoint = point(0.1f);
    upper = body(*upperPoint, bodyRadius);
    mid = body(*midPoint, bodyRadius);
    severedLegsMid = body(*severedLegsMidPoint, bodyRadius);
    lower = body(*lowerPoint, bodyRadius);
    arm = body(*armPoint, armRadius);

    upperBodyPart = std::make_unique<Part>(*this, upper.get());
    lowerBodyPart = std::make_unique<Part>(*this, lower.get());
    // Has no body yet, because the head only becomes a separate body once it is severed.
    headPart = std::make_unique<Part>(*this, nullptr);

    for (PointBody* b : {upper.get(), mid.get(), severedLegsMid.get(), lower.get()})
        SetUpBody(*b, true);
    SetUpBody(*arm, false);

    SetFeetPosition(Vector2());
    const auto joint = [physics](Point& a, Point& b) {
        auto j = std::make_unique<Physics::DistanceJoint>(physics, &a, &b, -1.0f);
        j->hardness = spineHardness;
        return j;
    };
    lowerMiddleSpine = joint(*lowerPoint, *midPoint);
    middleUpperSpine = joint(*midPoint, *upperPoint);
    armBone = joint(*upperPoint, *armPoint);

    const Engine::IEngineTime& clock = w.Clock();
    hurtTracker.emplace(clock, 0.2f);
    cutInHalfTracker.emplace(clock, 1.0f);
    collisionTracker.emplace(clock, 0.08f);
    // get_CanGetUp waits for this tracker, so an armoured human has to lie for half as long as an
    // unarmoured one.
    layingTracker.emplace(clock, sprites->isArmored ? 1.0f : 2.0f);
    headOffTimer.emplace(clock, 10.0f);
    bloodGushingTimer.emplace(clock, 0.9549297f);
    screamTimer.emplace(clock, 6.0f);
    aliveMidAirImpactTimer.emplace(clock, 0.3f);

    SetUserData();
    lowerAABB.Clear();
    upperAABB.Clear();
    headAABB.Clear();

    spineSound = cutInHalfSound = w.FindSoundDescription("sounds/humans/spine");
    // A corpse without an owner keeps the scream and death sounds it already had.
    if (owner) {
        screamSound = owner->screamSound;
        deathSound = owner->deathSound;
    }
    // A second initialization must release the earlier sound source before dropping it. Without a
    // sound system screams stays null.
    if (screams)
        screams->ReleaseNow();
    screams.reset();
    if (Sounds::SoundSystem* sounds = w.SoundSystem())
        screams = std::make_unique<Sounds::SoundSource>(*sounds, w.AISound());
}

// Tells whoever finds a body through userData which part it belongs to. On a whole corpse all five
// bodies answer as upperBodyPart; once it is cut, lower and severedLegsMid answer as
// lowerBodyPart. It must run again whenever the flags change.
void HumanCorpse::SetUserData()
{
    // Losing one half counts as cut too, not just having both halves lying apart.
    const bool cut = isCutInHalfWithBothParts || !hasUpper || !hasLower;
    upper->userData = mid->userData = arm->userData = upperBodyPart.get();
    Part* legs = cut ? lowerBodyPart.get() : upperBodyPart.get();
    lower->userData = severedLegsMid->userData = legs;
}

// The flags must already hold their loaded values. InitializeCore rebuilds a complete body, so the
// missing halves and the severed head can only be applied after it.
void HumanCorpse::InitializeForLoad(IHumanWorld& w)
{
    InitializeCore(w);
    if (w.IsLoadingFromSave())
        ActivatePhysics();
    if (!hasUpper)
        TurnOffUpper();
    if (!hasLower)
        TurnOffLower();
    // An eaten head is severed as well, but leaves nothing to recreate.
    if (isHeadSevered && !isHeadEaten)
        CreateSeveredHead();
    // Update tries the death sound while the owner is not alive and this flag is false, so a human
    // who was dead when saved would cry out again after loading.
    if (owner && owner->health <= 0)
        didScreamInAgony = true;
}

// Stacks the bodies from the feet towards smaller Y, each at its sprite offset times partSpacing:
// an offset of 2 puts a body two spacings from the feet. Needs sprites and the bodies to exist.
void HumanCorpse::SetFeetPosition(Vector2 feet)
{
    const auto place = [feet](PointBody& body, float k) {
        body.center->TeleportTo(feet - Vector2(0.0f, partSpacing * k));
        body.UpdateAABB();
    };
    place(*lower, sprites->ragdollLowerOffset);
    place(*mid, sprites->ragdollMidOffset);
    place(*upper, sprites->ragdollUpperOffset);
    // These are differences between two offsets, so the position of the feet drops out: the legs
    // are placed relative to lower and the torso relative to mid.
    legsPositionOffset = (sprites->ragdollLegsOffset - sprites->ragdollLowerOffset) * partSpacing;
    torsoPositionOffset = (sprites->ragdollTorsoOffset - sprites->ragdollMidOffset) * partSpacing;
    // Measured from upper's new position, so upper has to be placed first.
    arm->center->TeleportTo(upper->center->Position() + Vector2(0.0f, partSpacing));
    arm->UpdateAABB();
}

void HumanCorpse::Revive(Vector2 feet)
{
    Trace("StopScream");
    StopScream();
    // A reused human falls whole: nothing of its last body's dismemberment is kept.
    RemoveSeveredHead();
    // Cleared before ActivatePhysics and SetUserData, since both read these flags to decide how
    // the legs are joined and whom they belong to.
    isHeadSevered = isHeadEaten = isCutInHalfWithBothParts = didScreamInAgony = false;
    hasLower = hasUpper = true;
    ActivatePhysics();
    holdCounter = 0;
    direction = 1;
    SetFeetPosition(feet);
    layingTracker->Set();
    // Includes severedLegsMid, which ActivatePhysics leaves out on a whole body, so no speed from
    // an earlier life remains.
    for (PointBody* b : {upper.get(), mid.get(), lower.get(), arm.get(), severedLegsMid.get()})
        b->center->SetVelocity(Vector2());
    // The bodies stand in a straight column, so a small sideways push breaks the balance. A sample
    // of 0.75 gives 0.75 * 0.2 - 0.1 = 0.05; samples below 0.5 push the other way.
    if (upper->IsDynamic() || upper->receiveForcesWhenStatic)
        upper->center->AddForce(Vector2(static_cast<float>(world->Random().Sample()) * 0.2f - 0.1f, 0.0f));
    SetUserData();
    UpdateAABB();
}

// Stops the bodies and puts them and the joints into the simulation. Restoring the platform bit
// also ends a fall through a platform that was still under way.
void HumanCorpse::ActivatePhysics()
{
    const auto activate = [](PointBody& b) {
        b.center->SetForce(Vector2());
        b.center->SetVelocity(Vector2());
        AddPlatforms(&b);
        b.Activate();
    };
    for (PointBody* b : {upper.get(), mid.get(), lower.get(), arm.get()})
        activate(*b);
    // Back to the ordinary spine first, because an earlier cut may have left this end on the
    // severed legs' point.
    lowerMiddleSpine->b = midPoint.get();
    const bool cutWithBoth = isCutInHalfWithBothParts && hasLower && hasUpper;
    if (cutWithBoth) {
        activate(*severedLegsMid);
        // With both halves present, the legs get their own mid point while the torso keeps
        // midPoint, so no joint links the two halves any more.
        lowerMiddleSpine->b = severedLegsMidPoint.get();
    }
    lowerMiddleSpine->Activate();
    middleUpperSpine->Activate();
    armBone->Activate();
    for (PointBody* b : {upper.get(), mid.get(), lower.get(), arm.get()})
        b->SetIsDynamic(true);
    if (cutWithBoth)
        severedLegsMid->SetIsDynamic(true);
}

void HumanCorpse::Destroy()
{
    ++destroyed;
    // InitializeCore creates the bodies and joints together, so a null upper means there is
    // nothing to take down. The call is counted even then.
    if (!upper)
        return;
    Trace("StopScream");
    StopScream();
    for (PointBody* b : {upper.get(), mid.get(), severedLegsMid.get(), lower.get(), arm.get()})
        b->RemoveReferences();
    RemoveSeveredHead();
    lowerMiddleSpine->Deactivate();
    middleUpperSpine->Deactivate();
    armBone->Deactivate();
}

void HumanCorpse::AddIfDynamic(PointBody* body, Vector2 force)
{
    if (body && (body->IsDynamic() || body->receiveForcesWhenStatic))
        body->center->AddForce(force);
}

// Each of the four bodies gets the full force; it is not shared out. A force of 2 adds up to 8
// when all four accept it.
void HumanCorpse::AddForce(Vector2 force)
{
    for (PointBody* b : {lower.get(), arm.get(), mid.get(), upper.get()})
        AddIfDynamic(b, force);
}

// Without an owner the sprite configuration decides, and with neither the answer is false.
bool HumanCorpse::OwnerIsArmored() const { return owner ? owner->isArmored : sprites && sprites->isArmored; }

bool HumanCorpse::OwnerIsAlive() const { return owner && owner->health > 0; }

// Ends a fall through platforms. The counter drops by one per update, so a value of 3 leads to the
// wall test on the third call. If a body still overlaps a platform, the full wait starts again,
// because turning collision on inside one would jam the body there. A counter of 0 means that
// nothing is pending.
void HumanCorpse::CheckPlatformPassThrough(int32_t& counter, std::initializer_list<PointBody*> bodies)
{
    if (counter <= 0)
        return;
    if (--counter > 0)
        return;
    Physics::PhysicsSystem& physics = world->PhysicsWorld();
    for (PointBody* b : bodies)
        if (physics.ContainsWalls(b->center->Position(), b->radius, CollisionMask::LEVEL_PLATFORM)) {
            counter = maxPlatformTransparency;
            return;
        }
    // Update does not tear the spine until this tracker finishes, so the jolt of meeting platforms
    // again cannot cut the corpse in half at once.
    cutInHalfTracker->Set();
    for (PointBody* b : bodies)
        AddPlatforms(b);
}

void HumanCorpse::Update()
{
    // Counts contacts since the previous update. get_CanGetUp needs at least one, so a human in
    // mid-air cannot rise.
    collisionCounter = 0;
    if (isHeadSevered && headWithSpine) {
        Trace("BleedFromNeck");
        headWithSpine->Update();
    }
    UpdateIntestines();
    // Tried again each step until the owner's skin has animations to build from, and skipped once
    // the ragdoll animation exists.
    if (owner && !animationRagdollAirborne && !owner->SpriteSkin().mutableAnimations.empty())
        SetSpriteSkin(owner->SpriteSkin());
    if (animationRagdollAirborne)
        animationRagdollAirborne->Update();
    const bool alive = OwnerIsAlive();
    // The random draw comes last, so it happens only when a scream is otherwise due. With evenly
    // spread samples, about 60 of 100 draws pass, and the timer then spaces the screams out.
    if (alive && holdCounter > 0 && hasUpper && screamTimer->IsFinished() && world->Random().Sample() > 0.4) {
        PlayScream(owner->screamSound);
        screamTimer->Set();
    }
    if (!alive && !didScreamInAgony)
        TryPlayingDeathSound();
    if (holdCounter > 0)
        --holdCounter;

    // Stretching either spine joint past the limit is enough, but armour prevents the tear.
    if (cutInHalfTracker->IsFinished() && !OwnerIsArmored() && IsWhole() &&
        (lowerMiddleSpine->Scale() > tearStretch || middleUpperSpine->Scale() > tearStretch))
        CutInHalf();

    // Worked out after the tear above, so a corpse cut in this step already has its legs handled
    // with their own mid point.
    const bool cutWithBoth = isCutInHalfWithBothParts && hasLower && hasUpper;
    if (cutWithBoth)
        CheckPlatformPassThrough(platformTransparencyCounterLegs, {lower.get(), severedLegsMid.get()});
    else
        CheckPlatformPassThrough(platformTransparencyCounterLegs, {lower.get()});
    CheckPlatformPassThrough(platformTransparencyCounterTorso, {arm.get(), upper.get(), mid.get()});

    const Vector2 nl = lowerMiddleSpine->Normal();
    const Vector2 nu = middleUpperSpine->Normal();
    if (hasLower && hasUpper &&
        Vector2::DistanceSquared(lower->center->Position(), upper->center->Position()) < sqrFoldedSeparation) {
        // Straightens a corpse whose ends have come too close. With a dot product of 2/3 or more s
        // is 0 and nothing happens. For nl = (0, -1) and nu = (1, 0), s is 2 and the cross product
        // 1, so t is clamped from 2 to 0.2; lower then gains (-0.2, 0) and upper (0, -0.2).
        const float s = std::max(0.0f, 2.0f - 3.0f * Vector2::Dot(nl, nu));
        const float t = std::clamp(s * Cross(nl, nu), -0.2f, 0.2f);
        lower->center->SetVelocity(lower->center->Velocity() + Vector2(nl.Y, -nl.X) * t);
        upper->center->SetVelocity(upper->center->Velocity() + Vector2(nu.Y, -nu.X) * t);
    }

    // Facing follows the lean of the spine: a positive X in either normal gives -1. It stays
    // frozen while the corpse is held or its human is dead.
    if (holdCounter == 0 && alive)
        direction = (Cross(nl, Vector2(0, 1)) > 0 || Cross(nu, Vector2(0, 1)) > 0) ? -1 : 1;

    const Vector2 midPosition = mid->center->Position();
    const Vector2 midVelocity = mid->center->Velocity();
    const float v = midVelocity.Length();
    ParticleSystemSet* particles = world->Particles();
    if (v > 3.0f && (hasLower || hasUpper)) {
        // The excess speed sets the amount of blood: at 5, a is 1 and two drops fly; at 3.4, a is
        // 0.2 and the count truncates to 0; from 5 to 7 it climbs to the cap of four.
        const float a = (v - 3.0f) * 0.5f;
        if (holdCounter > 0 && v > 10.0f) {
            if (particles)
                particles->Gibs().Explode(midPosition, static_cast<int32_t>(std::min(1.0f, a)), 3.0f, midVelocity,
                                          Framework::Color::White(), 1.0f, 1.0f);
            if (alive)
                PlayScream(nullptr);
        }
        // The timer limits just the sound; the blood particles below may come at each step.
        if (bloodGushingTimer->IsFinished()) {
            world->PlayOneShot(midPosition, 1.0f, world->FindSoundDescription("sounds/humans/gushing_blood"));
            bloodGushingTimer->Set();
        }
        if (particles)
            particles->Blood().Explode(midPosition, static_cast<int32_t>(std::min(4.0f, a * 2.0f)), 1.0f, midVelocity,
                                       Framework::Color::White(), 1.0f, 1.0f);
    }

    // Charged on each step above this speed, and floored at 0, so a health of 3 becomes 0 and not
    // -2.
    if (v > 15.0f && owner)
        owner->health = std::max(0, owner->health - 5);

    // Returning straight away keeps this step from touching the corpse after its human has been
    // handed to KillHuman.
    if (get_IsObliterated() && owner && owner->Parent()) {
        owner->Parent()->KillHuman(*owner);
        return;
    }
    UpdateAABB();
}

void HumanCorpse::UpdateAABB()
{
    // UpdateAdd grows a box, so the old extents must be cleared first or the boxes would never
    // shrink.
    lowerAABB.Clear();
    upperAABB.Clear();
    headAABB.Clear();
    const auto take = [](Engine::AABB& box, const PointBody& b) { box.UpdateAdd(b.AABB()); };
    if (hasLower)
        take(lowerAABB, *lower);
    if (hasUpper) {
        take(upperAABB, *upper);
        take(upperAABB, *arm);
    }
    // On a whole corpse mid belongs to the lower box. After a cut it goes with the torso, and
    // severedLegsMid takes its place among the legs. If one half is missing, neither mid point is
    // measured.
    if (hasLower && hasUpper) {
        if (isCutInHalfWithBothParts) {
            take(lowerAABB, *severedLegsMid);
            take(upperAABB, *mid);
        } else {
            take(lowerAABB, *mid);
        }
    }
    if (isHeadSevered && severedHead)
        take(headAABB, *severedHead);
}

void HumanCorpse::OnCollision(const Physics::BodyCollision& c)
{
    // The tracker's state goes in as an argument, and the tracker restarts only when SpeedHurt
    // reports a hit, which spaces out the damage from a lasting contact.
    if (c.b && world->SpeedHurt(collisionTracker->IsFinished(), c.positionDifference, c.velocityDifference, this,
                                *c.b, 1.0f)) {
        // A difference of exactly 8 does not cut, and neither does any impact on an armoured or
        // already divided corpse.
        if (IsWhole() && c.velocityDifference.Length() > 8.0f && !OwnerIsArmored() && !get_IsCutInHalf())
            CutInHalf();
        collisionTracker->Set();
    }
    // Counted whether or not the contact hurt, since get_CanGetUp only asks for something to lie
    // on.
    ++collisionCounter;
}

void HumanCorpse::OnWallCollision(Physics::Body& body, const Physics::WallCollision& w)
{
    // The point of impact is passed relative to the body's centre. Unlike a hit from another body,
    // a wall impact does not cut the corpse here.
    if (world->SpeedHurt(collisionTracker->IsFinished(), w.offset - body.center->Position(), w.velocity, this, body,
                         1.0f))
        collisionTracker->Set();
    ++collisionCounter;
}

// Lets the corpse drop through platforms and starts the countdown that CheckPlatformPassThrough
// finishes. An uncut corpse drops as one, whichever body was named; with both halves lying apart,
// naming lower frees just the legs. The severed head is left out.
void HumanCorpse::MakePlatformTransparent(Physics::Body* body)
{
    if (!body || body == severedHead.get())
        return;
    const bool cutWithBoth = isCutInHalfWithBothParts && hasLower && hasUpper;
    if (body == upper.get() || body == mid.get() || !cutWithBoth) {
        for (PointBody* b : {arm.get(), upper.get(), mid.get()})
            RemovePlatforms(b);
        platformTransparencyCounterTorso = maxPlatformTransparency;
    }
    if (body == lower.get() || body == severedLegsMid.get() || !cutWithBoth) {
        RemovePlatforms(severedLegsMid.get());
        RemovePlatforms(lower.get());
        platformTransparencyCounterLegs = maxPlatformTransparency;
    }
}

uint32_t HumanCorpse::get_Affiliation() { return static_cast<uint32_t>(AffiliationType::HUMANS); }

bool HumanCorpse::get_IsObliterated() const
{
    // A severed head that has not been eaten still counts as remains, even with both halves gone.
    if (severedHead && !isHeadEaten)
        return false;
    return !hasLower && !hasUpper;
}

// Compares squared speed, so the limit is a speed of about 0.316.
bool HumanCorpse::get_IsAtRest() const { return mid->center->Velocity().LengthSquared() < 0.1f; }

bool HumanCorpse::get_IsDevourable() const { return !OwnerIsArmored(); }

bool HumanCorpse::get_CanGetUp()
{
    // Both halves, finished timers and a contact are needed. Unarmoured humans must also be slower
    // than 0.1, as the squared limit is 0.01; armoured ones may rise while moving.
    return hasLower && hasUpper && (OwnerIsArmored() || mid->center->Velocity().LengthSquared() < 0.01f) &&
           layingTracker->IsFinished() && hurtTracker->IsFinished() && collisionCounter > 0;
}

// A zombie is not reported dead even at zero health, and a corpse without an owner is not either.
bool HumanCorpse::get__Hurtable_IsDead() { return owner && owner->health <= 0 && !owner->isZombie; }

// The damage and the hold a lying human takes through its corpse.

void HumanCorpse::_Hurtable_Hurt(Engine::HurtType type, GameObject* aggressor, float amount, Vector2 force,
                                 Vector2 position, Body*)
{
    // While the tracker runs, further hits are dropped whole, including their push and blood.
    if (!hurtTracker->IsFinished() || !owner)
        return;
    if (type == Engine::HurtType::MACHINE_GUN)
        if (Body* closest = _Impaleable_GetClosestPart(position))
            closest->center->AddForce(force * 4.0f);
    ParticleSystemSet* particles = world->Particles();
    // Shows blood and starts the tracker but leaves the owner's health alone, which is why it
    // returns before the call below.
    if (type == Engine::HurtType::IMPERSONATION) {
        if (particles)
            particles->Blood().Explode(mid->center->Position(), 13, 3.0f, force * 0.3f, Framework::Color::White(),
                                       1.0f, 1.0f);
        hurtTracker->Set();
        return;
    }
    // Lying humans take double: an amount of 10 reaches the owner as 20. The body is passed as
    // null, so the owner is not told which corpse part was hit.
    owner->_Hurtable_Hurt(type, aggressor, amount * 2.0f, force, position, nullptr);
    if (particles)
        particles->Blood().Explode(position, 13, 3.0f, force * 0.3f, Framework::Color::White(), 1.0f, 1.0f);
    hurtTracker->Set();
}

// A hit has to get past this tracker before it reaches the owner, so both sides are opened.
void HumanCorpse::_Hurtable_ForceVulnerability()
{
    hurtTracker->Reset();
    if (owner)
        owner->_Hurtable_ForceVulnerability();
}

Engine::GameObject* HumanCorpse::get__BombTarget_TargetObject() { return owner; }

// Squared distances order the same as real ones, so no root is needed. With 4 to the torso and 9
// to the legs the torso is chosen; a tie goes to the legs. A nearer torso that is gone also yields
// the legs, and the corpse itself is the fallback.
Engine::GameObject* HumanCorpse::_BombTarget_GetNewPart(GameObject*, Vector2 position)
{
    const float du = Vector2::DistanceSquared(upper->center->Position(), position);
    const float dl = Vector2::DistanceSquared(lower->center->Position(), position);
    if (hasUpper && du < dl)
        return upperBodyPart.get();
    if (hasLower)
        return lowerBodyPart.get();
    return this;
}

void HumanCorpse::_BombTarget_ReceiveFullBlast()
{
    // The kill goes through the owner's parent, so without an owner or a parent the blast has no
    // effect here.
    if (owner && owner->Parent())
        owner->Parent()->KillHuman(*owner);
}

// The record

namespace {
constexpr const char* corpseRecord = "Zividuz.Gameplay.Objects.HumanCorpse+Data";
}

void HumanCorpse::Describe(Reflection::TypeBuilder<HumanCorpse>& type)
{
    type.Name("Zividuz.Gameplay.Objects.HumanCorpse", vorluneModule).Base<Engine::GameObject>();
}

void HumanCorpse::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name(corpseRecord, vorluneModule).Base<Saves::DataModel<>>();
    type.Field("owner", &Data::owner);
    type.Field("armorType", &Data::armorType);
    type.Field("hasLower", &Data::hasLower);
    type.Field("hasUpper", &Data::hasUpper);
    type.Field("isHeadSevered", &Data::isHeadSevered);
    type.Field("isHeadEaten", &Data::isHeadEaten);
    type.Field("isCutInHalfWithBothParts", &Data::isCutInHalfWithBothParts);
    type.Field("direction", &Data::direction);
    type.Field("mid", &Data::mid);
    type.Field("severedLegsMid", &Data::severedLegsMid);
    type.Field("upper", &Data::upper);
    type.Field("lower", &Data::lower);
    type.Field("arm", &Data::arm);
    type.Field("severedHead", &Data::severedHead);
    type.Field("spine", &Data::spine);
}

void HumanCorpse::Data::OnSave(Saves::DataInstances& instances, HumanCorpse& corpse)
{
    // Saved as a GameObject because OnLoad asks for that type and then narrows it to Human.
    owner = instances.SaveRef(static_cast<Engine::GameObject*>(corpse.owner));
    armorType = corpse.armorType;
    hasLower = corpse.hasLower;
    hasUpper = corpse.hasUpper;
    isHeadSevered = corpse.isHeadSevered;
    isHeadEaten = corpse.isHeadEaten;
    isCutInHalfWithBothParts = corpse.isCutInHalfWithBothParts;
    direction = corpse.direction;
    // The bodies are dereferenced unchecked, so the corpse must have been initialized before it is
    // saved.
    mid.CopyFrom(*corpse.mid);
    severedLegsMid.CopyFrom(*corpse.severedLegsMid);
    upper.CopyFrom(*corpse.upper);
    lower.CopyFrom(*corpse.lower);
    arm.CopyFrom(*corpse.arm);
    // Emptied first, so a reused record cannot carry a head from an earlier save.
    severedHead.reset();
    spine.clear();
    if (corpse.isHeadSevered && corpse.severedHead && corpse.headWithSpine) {
        severedHead.emplace();
        severedHead->CopyFrom(*corpse.severedHead);
        spine.resize(corpse.headWithSpine->points.size());
        for (size_t i = 0; i < spine.size(); ++i)
            spine[i].CopyFrom(*corpse.headWithSpine->points[i]);
    }
}

void HumanCorpse::Data::OnLoad(Saves::DataInstances& instances, Saves::World*, HumanCorpse& corpse)
{
    // The three checks that throw come before the first assignment, so a bad record leaves the
    // corpse as it was.
    if (armorType < ArmorType::NONE || armorType > ArmorType::PARKA)
        throw Engine::EngineException(std::string("Corrupted save: ") + corpseRecord + ".armorType is " +
                                      std::to_string(static_cast<int32_t>(armorType)) + ", not NONE to PARKA.");
    if (direction != 1 && direction != -1)
        throw Engine::EngineException(std::string("Corrupted save: ") + corpseRecord + ".direction is " +
                                      std::to_string(direction) + ", not 1 or -1.");
    IHumanWorld* w = instances.Service<IHumanWorld>();
    if (!w)
        throw Engine::EngineException(std::string(corpseRecord) + ": no human world to restore into.");
    // An object that is not a Human becomes null here, and the corpse then goes on without an
    // owner.
    corpse.owner = dynamic_cast<Human*>(instances.Load<Engine::GameObject>(owner));
    corpse.armorType = armorType;
    corpse.hasLower = hasLower;
    corpse.hasUpper = hasUpper;
    corpse.isHeadSevered = isHeadSevered;
    corpse.isHeadEaten = isHeadEaten;
    corpse.isCutInHalfWithBothParts = isCutInHalfWithBothParts;
    corpse.direction = direction;
    // Sits between the flags and the bodies on purpose: it reads the flags and owner to rebuild
    // the ragdoll, and its new bodies would discard any motion copied earlier.
    corpse.InitializeForLoad(*w);
    mid.CopyTo(*corpse.mid);
    severedLegsMid.CopyTo(*corpse.severedLegsMid);
    upper.CopyTo(*corpse.upper);
    lower.CopyTo(*corpse.lower);
    arm.CopyTo(*corpse.arm);
    if (severedHead && corpse.isHeadSevered && !corpse.isHeadEaten && corpse.severedHead && corpse.headWithSpine) {
        severedHead->CopyTo(*corpse.severedHead);
        // The rebuilt spine may differ in length from the saved one. With five saved points and
        // four built, four are copied and the fifth is ignored.
        const size_t n = std::min(spine.size(), corpse.headWithSpine->points.size());
        for (size_t i = 0; i < n; ++i)
            spine[i].CopyTo(*corpse.headWithSpine->points[i]);
    }
    // The boxes have to be measured again now that the saved positions have replaced the initial
    // ones.
    corpse.UpdateAABB();
}

namespace {
const Reflection::Registration<HumanCorpse> corpseRegistration;
const Reflection::Registration<HumanCorpse::Data> corpseDataRegistration;
} // namespace

} // namespace Zividuz::Gameplay::Objects
