// What happens to a human's corpse when it is pulled, cut, burst or eaten, and the screams its
// body makes.
#include "gameplay/objects/humans/HumanCorpse.h"

#include "engine/input/VibrationCurves.h"
#include "engine/math/EngineRandom.h"
#include "gameplay/ParticleSystemSet.h"
#include "gameplay/objects/humans/Human.h"
#include "gameplay/objects/humans/HumanAnimationClass.h"
#include "gameplay/objects/humans/IHumanWorld.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicsSystem.h"
#include "sound/AISoundPropagation.h"
#include "sound/SoundSource.h"

namespace Zividuz::Gameplay::Objects {

using Framework::Vector2;
using Physics::CollisionMask;

namespace {

// Compared with the pull measured along the neck, not with the plain distance to the target. With
// a neck normal of length one, a target 150 px straight out from the shoulders tears the head off,
// while the same 150 px at 60 degrees to the neck counts as 75 and does not.
constexpr float headTearDistance = 140.0f;
constexpr Framework::Color white = Framework::Color(255, 255, 255, 255);

// A null pool is accepted and simply emits nothing, so callers need no check of their own.
void Burst(ParticleSystemSet::Pool* pool, Vector2 at, int32_t count, float spread, Vector2 velocity)
{
    if (pool)
        pool->Explode(at, count, spread, velocity, white, 1.0f, 1.0f);
}

// The spine as a chain sees the humans' world: no wind, no flames.
class SpineWorld final : public IVerletWorld {
public:
    // Keeps only a pointer, so the humans' world has to outlive this adapter and any chain built
    // on it.
    explicit SpineWorld(IHumanWorld& world) : world(&world) {}
    Physics::PhysicsSystem& PhysicsWorld() override { return world->PhysicsWorld(); }
    Engine::EngineRandom& Random() override { return world->Random(); }
    const Engine::IEngineTime& Clock() override { return world->Clock(); }
    Graphics::SpriteCollection& Sprites(const std::string& name) override { return world->Sprites(name); }
    Sounds::SoundDescription* FindSoundDescription(const std::string& path) override
    {
        return world->FindSoundDescription(path);
    }
    // A missing sound is dropped here, before it can reach PlayOneShot.
    void PlayCollisionSound(Vector2 position, float volume, Sounds::SoundDescription* sound) override
    {
        if (sound)
            world->PlayOneShot(position, volume, sound);
    }
    void EmitFlame(Vector2, Vector2, Engine::GameObject*) override {}
    float WindStrength() override { return 0.0f; }
    Vector2 Wind(Vector2) override { return Vector2(); }
    bool IsVisible(const Engine::AABB& box) override { return world->IsVisible(box); }

private:
    IHumanWorld* world;
};

} // namespace

// CreateSeveredHead also uses the custom length as the far end of the freshly laid chain, so the
// chain starts out exactly as long as these settings say.
VerletObjectSettings HumanCorpse::SpineSettings()
{
    VerletObjectSettings settings;
    settings.customLength = 24.0f;
    settings.isCatenary = false;
    return settings;
}

// The callers treat this as pointing from the belly towards the shoulders: the head is placed
// along it and the belly's intestines against it. It needs middleUpperSpine to exist.
Vector2 HumanCorpse::NeckNormal() const { return middleUpperSpine->Normal(); }

void HumanCorpse::StopScream()
{
    if (screams && screams->IsPlaying())
        screams->Stop();
}

// The hold: the creature's tentacle pulls one body of the corpse.
Engine::GameObject::Body* HumanCorpse::_Holdable_Hold(Body* body, GameObject*, Vector2 target, Vector2 pullDirection,
                                                      Engine::HoldType holdType, float strength)
{
    // A null body goes straight back, before anything dereferences it.
    if (!body)
        return body;
    // A negative strength asks for the default, which grows with the collision tracker's progress:
    // 0.01 at progress 0, 0.016 at 0.4 and 0.025 at 1.
    if (strength < 0)
        strength = 0.01f + 0.015f * collisionTracker->Progress();
    body->Hold(target, strength);
    // A head that is already off is pulled on its own. The platform, hold counter and laying timer
    // steps below concern the rest of the body and are skipped.
    if (severedHead && body == severedHead.get())
        return body;
    // A cobweb holds without the controller's rumble.
    const bool quiet = holdType == Engine::HoldType::COBWEB;
    // Only an attached, unarmored head on a present torso can tear, and only by a pull on the
    // shoulders. A cobweb can tear it too; being quiet only leaves out the rumble.
    if (body == upper.get() && hasUpper && !OwnerIsArmored() && !isHeadSevered && !isHeadEaten &&
        Vector2::Dot(target - upper->center->Position(), NeckNormal()) > headTearDistance) {
        if (!quiet)
            world->PlayControllerVibration(Engine::VibrationCurves::decapitation, 0.0f, 0.0f, 1.0f);
        CreateSeveredHead();
        StopScream();
        // CreateSeveredHead makes the head and spine at rest, so they are given the shoulders'
        // velocity to carry on with the body's motion.
        const Vector2 velocity = upper->center->Velocity();
        severedHead->center->SetVelocity(velocity);
        for (auto& point : headWithSpine->points)
            point->SetVelocity(velocity);
        isHeadSevered = true;
        didScreamInAgony = true;
        headOffTimer->Set();
        bloodGushingTimer->Set();
        if (ParticleSystemSet* particles = world->Particles())
            Burst(&particles->Blood(), severedHead->center->Position(), 30, 2.0f, NeckNormal() * 4.0f);
        // The flag lives in the world, not in the corpse, so later heads do not unlock again while
        // it stays set.
        if (!world->FirstHeadRippedOff()) {
            world->SetFirstHeadRippedOff(true);
            world->UnlockFirstHeadRippedOff();
        }
        if (owner)
            owner->health = 0;
        if (Sounds::IAISoundPropagation* ai = world->AISound())
            ai->PlayOneShot(upper->center->Position(), Vector2(), 1.0f, 0.1f, spineSound,
                            Sounds::AISoundType::TERRIFYING, false, nullptr);
        UpdateAABB();
        // The caller gets the head back instead of the shoulders it passed in, so the returned
        // body can differ from the one given.
        return severedHead.get();
    }
    // Pulling the feet also pulls the middle of the legs to a point partSpacing away from them.
    // With the feet at (100, 50) and a pull direction of (0, -1), that target is (100, 37). After
    // a cut the legs have their own middle, and mid belongs to the torso.
    if (body == lower.get() && hasLower) {
        PointBody* other = isCutInHalfWithBothParts ? severedLegsMid.get() : mid.get();
        other->Hold(lower->center->Position() + pullDirection * partSpacing, strength);
    }
    MakePlatformTransparent(body);
    if (OwnerIsAlive() && !quiet)
        world->PlayControllerVibration(Engine::VibrationCurves::wiggling, 0.2f, 0.4f, 1.0f);
    // Each hold refills the counter rather than adding to it, so it never exceeds maxHold here.
    holdCounter = maxHold;
    layingTracker->Set();
    return body;
}

// Builds the hanging spine, the head's point and body, and the joint between them, replacing any
// earlier set. It leaves isHeadSevered and the owner's health alone; the callers settle those.
void HumanCorpse::CreateSeveredHead()
{
    Trace("CreateSeveredHead");
    RemoveSeveredHead();
    Vector2 dir = NeckNormal();
    // A neck of no length gives no direction, so a fixed vertical one is used; otherwise the head
    // would start right on top of the spine's end.
    if (dir.X == 0.0f && dir.Y == 0.0f)
        dir = Vector2(0.0f, 1.0f);
    // Made once and reused for later heads. The chain refers to it, which is why the header
    // declares it before headWithSpine: it is then destroyed after the chain.
    if (!spineWorld)
        spineWorld = std::make_unique<SpineWorld>(*world);
    const VerletObjectSettings settings = SpineSettings();
    headWithSpine = std::make_unique<VerletObject>();
    headWithSpine->Initialize(*spineWorld, Vector2(0.0f, 0.0f), Vector2(0.0f, settings.customLength), settings);
    headWithSpine->OnChamberActivate();
    headWithSpine->limitDisplayedLength = false;
    // The whole chain is gathered on one point, one segment out from the shoulders, and unfolds
    // from there. Old and current positions are set together because a Verlet point takes its
    // motion from their difference, and the jump from the origin would otherwise count as speed.
    const Vector2 start = upper->center->Position() + dir * static_cast<float>(settings.segmentLength);
    for (auto& point : headWithSpine->points) {
        point->SetPosition(start);
        point->SetOldPosition(start);
    }
    if (const HumanAnimationClass* skin = owner ? &owner->SpriteSkin() : nullptr; skin && skin->spine) {
        headWithSpine->SetSprite(const_cast<Graphics::Sprite*>(skin->spine));
        headWithSpine->SetAllColors(skin->spine->GetMultichannelColor());
    }
    headWithSpine->SetCollisionFlags(CollisionMask::VERLET_OPAQUE | CollisionMask::LIGHT_OPAQUE);
    headWithSpine->SetCollideWith(CollisionMask::LEVEL_ALL | CollisionMask::WATER | CollisionMask::STATIC_OBSTACLE);

    // All chain points coincide at this moment, so the neck end is at the start point and the head
    // begins 4 px further out along the neck direction.
    Physics::PhysicalPoint* neck = headWithSpine->B();
    severedHeadPoint = std::make_unique<Point>(neck->Position() + dir * 4.0f, Vector2(), 1.5f, 0.995f, 1.0f);
    severedHead = std::make_unique<PointBody>(&world->PhysicsWorld(), severedHeadPoint.get(), 5.0f, 1.1f, false, 1.0f);
    SetUpBody(*severedHead, true);
    severedHead->SetIsDynamic(true);
    // RemoveSeveredHead has already destroyed the previous head body, so no body is left pointing
    // at the part replaced here.
    headPart = std::make_unique<Part>(*this, severedHead.get());
    severedHead->userData = headPart.get();
    severedHead->Activate();
    severedHeadJoint = std::make_unique<Physics::DistanceJoint>(&world->PhysicsWorld(), neck, severedHeadPoint.get());
    severedHeadJoint->hardness = 1.0f;
    severedHeadJoint->Activate();
}

// Takes a torn-off head, its spine and the joint between them out of the world.
void HumanCorpse::RemoveSeveredHead()
{
    if (severedHeadJoint)
        severedHeadJoint->Deactivate();
    if (severedHead)
        severedHead->RemoveReferences();
    if (headWithSpine)
        headWithSpine->OnChamberDeactivate();
    severedHeadJoint.reset();
    severedHead.reset();
    severedHeadPoint.reset();
    headWithSpine.reset();
    headAABB.Clear();
}

// Splits the ragdoll by giving the legs a middle body of their own, severedLegsMid, while mid
// stays with the torso. Both halves remain in the world and the owner dies. Nothing happens while
// the owner is being impersonated.
void HumanCorpse::CutInHalf()
{
    Trace("CutInHalf");
    if (owner && owner->Brain().IsBeingImpersonated())
        return;
    if (Sounds::IAISoundPropagation* ai = world->AISound())
        ai->PlayOneShot(mid->center->Position(), Vector2(), 1.0f, 0.1f, cutInHalfSound,
                        Sounds::AISoundType::TERRIFYING, false, nullptr);
    isCutInHalfWithBothParts = true;
    if (owner)
        owner->health = 0;
    // The legs' joint now ends at their own middle point, which detaches them from the torso.
    // TurnOffUpper turns it back to midPoint when only the legs remain.
    lowerMiddleSpine->b = severedLegsMidPoint.get();
    const Vector2 midPosition = mid->center->Position();
    if (ParticleSystemSet* particles = world->Particles()) {
        Burst(&particles->Gibs(), midPosition, 10, 3.0f, mid->center->Velocity());
        Burst(&particles->Blood(), midPosition, 100, 3.0f, mid->center->Velocity());
    }
    // Each middle moves halfway towards its own half. With feet, belly and shoulders at heights
    // 26, 13 and 0, the legs' middle lands at 19.5 and the torso's at 6.5, leaving a gap of 13.
    severedLegsMid->center->TeleportTo((lower->center->Position() + midPosition) * 0.5f);
    severedLegsMid->UpdateAABB();
    mid->center->TeleportTo((upper->center->Position() + midPosition) * 0.5f);
    mid->UpdateAABB();
    bellyIntestines.Initialize(mid->center->Position(), -NeckNormal(), bellyIntestineOffset);
    pelvisIntestines.Initialize(severedLegsMid->center->Position(), lowerMiddleSpine->Normal(), pelvisIntestineOffset);
    severedLegsMid->Activate();
    severedLegsMid->SetIsDynamic(true);
    // The two middles get opposite pushes along the spine, so the halves fly apart.
    mid->center->SetVelocity(NeckNormal() * 5.0f);
    severedLegsMid->center->SetVelocity(lowerMiddleSpine->Normal() * -5.0f);
    // The new middle has to answer as part of the legs, so that whatever touches it reaches the
    // lower part.
    lower->userData = severedLegsMid->userData = lowerBodyPart.get();
    UpdateAABB();
}

// Works on an attached head as well as a torn-off one. An attached head is first made into a
// severed one, so both cases share the same position lookup and removal. A head already eaten is
// left alone.
void HumanCorpse::SevereAndDestroyHead(Vector2 velocity)
{
    Trace("SevereAndDestroyHead");
    if (isHeadEaten)
        return;
    if (!isHeadSevered) {
        CreateSeveredHead();
        StopScream();
        // A head that bursts on its body kills its human, as every other dismemberment does.
        if (owner)
            owner->health = 0;
    }
    const Vector2 at = severedHead->center->Position();
    TurnOffHead();
    if (ParticleSystemSet* particles = world->Particles()) {
        Burst(&particles->Gibs(), at, 20, 3.0f, velocity);
        Burst(&particles->Blood(), at, 150, 3.0f, velocity);
    }
}

// Takes the head out of the world but keeps its objects, and moves the state from severed to
// eaten. get_IsHeadSevered still answers true afterwards, while DestroyHead will no longer act.
void HumanCorpse::TurnOffHead()
{
    if (headWithSpine)
        headWithSpine->OnChamberDeactivate();
    if (severedHeadJoint)
        severedHeadJoint->Deactivate();
    if (severedHead)
        severedHead->RemoveReferences();
    isHeadSevered = false;
    isHeadEaten = true;
    didScreamInAgony = true;
    headAABB.Clear();
}

// Takes the torso and arm out of the world and leaves mid as the middle of the legs. It does not
// touch the owner's health; DestroyUpper does that.
void HumanCorpse::TurnOffUpper()
{
    Trace("TurnOffUpper");
    StopScream();
    didScreamInAgony = true;
    // After a cut, mid belongs to the torso that is going away. It takes over the place and
    // velocity of the legs' own middle, which is then retired, so a lone half is again built
    // around mid. The copying has to come before the flag is cleared below.
    if (isCutInHalfWithBothParts) {
        mid->center->TeleportTo(severedLegsMid->center->Position());
        mid->center->SetVelocity(severedLegsMid->center->Velocity());
        mid->UpdateAABB();
        lowerMiddleSpine->b = midPoint.get();
        severedLegsMid->RemoveReferences();
    }
    pelvisIntestines.Initialize(mid->center->Position(), lowerMiddleSpine->Normal(), pelvisIntestineOffset);
    hasUpper = false;
    isCutInHalfWithBothParts = false;
    upper->RemoveReferences();
    arm->RemoveReferences();
    middleUpperSpine->Deactivate();
    armBone->Deactivate();
    lower->userData = mid->userData = lowerBodyPart.get();
}

// Unlike TurnOffUpper it need not move mid, which already belongs to the torso after a cut, and it
// sets the owner's health to zero itself.
void HumanCorpse::TurnOffLower()
{
    Trace("TurnOffLower");
    if (owner)
        owner->health = 0;
    hasLower = false;
    isCutInHalfWithBothParts = false;
    lower->RemoveReferences();
    severedLegsMid->RemoveReferences();
    lowerMiddleSpine->Deactivate();
    bellyIntestines.Initialize(mid->center->Position(), -NeckNormal(), bellyIntestineOffset);
}

void HumanCorpse::DestroyUpper()
{
    Trace("DestroyUpper");
    if (!hasUpper)
        return;
    TurnOffUpper();
    // The middle is shared, so it leaves the world only once both halves are gone.
    if (!hasLower)
        mid->RemoveReferences();
    if (owner)
        owner->health = 0;
    // The upper body is out of the physics world by now but its object still exists, so its last
    // position and velocity can feed the burst.
    if (ParticleSystemSet* particles = world->Particles()) {
        Burst(&particles->Gibs(), upper->center->Position(), 10, 3.0f, upper->center->Velocity());
        Burst(&particles->Blood(), upper->center->Position(), 100, 1.0f, upper->center->Velocity());
    }
    UpdateAABB();
}

void HumanCorpse::DestroyLower()
{
    Trace("DestroyLower");
    if (!hasLower)
        return;
    TurnOffLower();
    // Mirrors DestroyUpper: with the torso already gone, no half is left that needs the middle.
    if (!hasUpper)
        mid->RemoveReferences();
    if (ParticleSystemSet* particles = world->Particles()) {
        Burst(&particles->Gibs(), lower->center->Position(), 10, 3.0f, lower->center->Velocity());
        Burst(&particles->Blood(), lower->center->Position(), 100, 3.0f, lower->center->Velocity());
    }
    UpdateAABB();
}

// Acts only on a head that is torn off and not yet eaten; an attached head is for
// SevereAndDestroyHead.
void HumanCorpse::DestroyHead()
{
    Trace("DestroyHead");
    if (!isHeadSevered || !severedHead)
        return;
    const Vector2 at = severedHead->center->Position(), velocity = severedHead->center->Velocity();
    TurnOffHead();
    if (ParticleSystemSet* particles = world->Particles()) {
        Burst(&particles->Gibs(), at, 10, 3.0f, velocity);
        Burst(&particles->Blood(), at, 100, 3.0f, velocity);
    }
}

// Maps the eaten body to the half it belongs to and destroys that half. Returns false, with
// nothing destroyed, for null or a body that is not part of this corpse.
bool HumanCorpse::DevourPart(Physics::Body* part, bool& restStillAttached, bool& feedsGrowth)
{
    Trace("DevourPart");
    restStillAttached = false;
    feedsGrowth = true;
    if (!part)
        return false;
    // The cut has to be read before DestroyLower, which clears that flag. For a whole corpse the
    // value starts true and stays true because the torso remains; for a cut one it is false even
    // though a torso is still there.
    const auto eatLower = [&] {
        restStillAttached = !isCutInHalfWithBothParts;
        DestroyLower();
        restStillAttached = restStillAttached && hasUpper;
    };
    const auto eatUpper = [&] {
        restStillAttached = !isCutInHalfWithBothParts;
        DestroyUpper();
        restStillAttached = restStillAttached && hasLower;
    };
    if (part == lower.get()) {
        eatLower();
    } else if (part == upper.get()) {
        eatUpper();
    } else if (part == mid.get()) {
        // The middle counts as torso while there is one. With only the legs left it is theirs, and
        // restStillAttached keeps its false from above.
        if (hasUpper)
            eatUpper();
        else
            DestroyLower();
    } else if (part == severedLegsMid.get()) {
        if (hasLower)
            eatLower();
        else
            DestroyUpper();
    } else if (severedHead && part == severedHead.get()) {
        // A head is eaten without counting towards growth, and the rest is not reported as
        // attached.
        DestroyHead();
        feedsGrowth = false;
    } else {
        feedsGrowth = false;
        return false;
    }
    return true;
}

void HumanCorpse::StealthKill(int32_t killDirection, bool playDeathSound)
{
    Trace("StealthKill");
    if (owner)
        owner->health = 0;
    // A direction of 0 means either way will do: a sample of 0.7 gives 1, and 0.5 or less gives
    // -1.
    direction = killDirection != 0 ? killDirection : (world->Random().Sample() > 0.5 ? 1 : -1);
    if (!playDeathSound)
        didScreamInAgony = true;
}

// Returns the owner to be taken over, or null if the corpse is not whole or has no owner. A human
// with health below 1 is set to exactly 0 and turned into a zombie first, which becameZombie
// reports.
Engine::GameObject* HumanCorpse::PrepareImpersonation(bool& becameZombie)
{
    becameZombie = false;
    if (!get_CanBeImpersonated() || !owner)
        return nullptr;
    if (owner->health < 1) {
        owner->health = 0;
        owner->BecomeZombie();
        becameZombie = true;
    }
    return owner;
}

// Screams only for a living owner with head and torso in place who is not being impersonated, and
// only once the timer has run out. A scream already playing is not interrupted.
void HumanCorpse::PlayScream(Sounds::SoundDescription* sound)
{
    Trace("PlayScream");
    if (!owner || owner->health <= 0 || isHeadSevered || !hasUpper || !aliveMidAirImpactTimer->IsFinished() ||
        owner->Brain().IsBeingImpersonated())
        return;
    if (screams && !screams->IsPlaying())
        screams->PlaySoundAI(sound, mid->center->Position(), mid->center->Velocity(), 0.7f,
                             Sounds::AISoundType::HUMAN_SCREAM);
    // Restarted for each call that passes the checks, even if no sound was started, so it spaces
    // out attempts and not just audible screams.
    aliveMidAirImpactTimer->Set();
}

// Does not wait for the timer and cuts off whatever is playing, so drowning is heard at once.
void HumanCorpse::PlayDrownScream()
{
    if (!owner || owner->health <= 0 || isHeadSevered || !hasUpper)
        return;
    if (screams) {
        screams->StopNow();
        screams->PlaySoundAI(drownSound, mid->center->Position(), mid->center->Velocity(), 0.7f,
                             Sounds::AISoundType::HUMAN_SCREAM);
    }
}

// Has no health check, unlike the other screams, so it also works once the owner's health is zero.
// The flag is set even when there is no sound source.
void HumanCorpse::TryPlayingDeathSound()
{
    Trace("TryPlayingDeathSound");
    didScreamInAgony = true;
    if (screams)
        screams->PlaySoundAI(deathSound, mid->center->Position(), mid->center->Velocity(), 0.25f,
                             Sounds::AISoundType::HUMAN_SCREAM);
}

} // namespace Zividuz::Gameplay::Objects
