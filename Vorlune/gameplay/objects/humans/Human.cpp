/*
 * Builds a human, resets it between lives and hands it back to its pool. Initialize makes the
 * controller, item drop, burner and shield, lets InitializeCore add the timers, brain, body and
 * animation tree, then adds the corpse, look and weapon. InitializeForLoad shares InitializeCore
 * but leaves the saved state alone. OnRevive combines StartNewLife, which clears what the last
 * life left, with SoftReset, which puts the human back on its feet. Most members dereference parts
 * made during this set-up, so it must have run before they are used.
 */
#include "gameplay/objects/humans/Human.h"

#include "engine/errors/EngineException.h"
#include "engine/input/Controller.h"
#include "animation/AnimationSystem.h"
#include "engine/math/EngineRandom.h"
#include "gameplay/objects/humans/HumanController.h"
#include "gameplay/objects/humans/HumanCorpse.h"
#include "gameplay/objects/humans/HumanManager.h"
#include "gameplay/objects/humans/IHumanWorld.h"
#include "gameplay/weapons/Weapon.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/bodies/PlatformerBody.h"
#include "sound/SoundSource.h"
#include "sound/SoundSystem.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "vocabulary/MaterialType.h"

#include "Vector4.h"

namespace Zividuz::Gameplay::Objects {

using Physics::CollisionMask;

namespace {

void Trace(const char* step)
{
    // The hook is tested because calling an empty std::function throws.
    if (Human::traceInitialize)
        Human::traceInitialize(step);
}

} // namespace

const Sounds::SoundPath& Human::instancePath()
{
    // A function-local static is built on first use, so other static initialisers can call this
    // safely in any order.
    static const Sounds::SoundPath path("instance");
    return path;
}

// Brain

Human::HumanBrain::HumanBrain(Human& owner)
    : Components::Brain(owner, 120.0f, Engine::ControlsVariant::IMPERSONATION), human(&owner)
{
}


// Human

Human::Human() : GameObject(capabilities), spriteSkin(std::make_unique<HumanAnimationClass>()) {}

Human::~Human()
{
    // These parts are let go while the other members, such as the body and the controller, still
    // exist. Each is tested because a human that was constructed but never initialised has none of
    // them.
    if (screams)
        screams->ReleaseNow();
    if (corpse)
        corpse->Dispose();
    if (brain)
        brain->Dispose();
}

Human& Human::Initialize(IHumanWorld& world, HumanManager* owner, Vector2 feetPosition, const HumanConfig& config)
{
    parent = owner;
    armorType = config.armor;
    propAction = config.propAction;
    Trace("controller");
    // Made before InitializeCore, which then finds a controller and only sets its controllee
    // instead of making a second one.
    aiController = std::make_unique<AI::HumanController>(AI::HumanPersonality(world.Random()));
    aiController->InitializeForLoad(world);
    aiController->canDropWeapon = false;
    aiController->isScientist = config.isScientist;
    Trace("itemDrop");
    itemDrop = std::make_unique<ItemDrop>();
    itemDrop->Initialize(world);
    Trace("burner");
    burner = std::make_unique<Burner>();
    burner->Initialize(world, this, 60);
    Trace("shield");
    shield = std::make_unique<Shield>();
    shield->Initialize(world, this, feetPosition, right, 18.0f, CollisionMask::BIOMASS);
    InitializeCore(world);
    Trace("corpse");
    // The corpse receives this human, so it comes after InitializeCore has given it a body, a
    // brain and an animation tree. SoftReset below needs both the corpse and the shield.
    corpse = Engine::MakeOwned<HumanCorpse>();
    corpse->Initialize(world, *this);
    Trace("feet");
    SetFeetPosition(feetPosition);
    Trace("health");
    // Set before ConfigureArmorAndVariant, which passes health as a fraction: 1000 * 0.001 gives
    // 1, full health.
    health = 1000;
    SoftReset();
    ConfigureArmorAndVariant(config);
    Trace("weapon");
    // CreateWeapon may give null, in which case set_Weapon hides the weapon and selects the
    // unarmed tree. The trees must exist by now.
    set_Weapon(Weapons::Weapon::CreateWeapon(world, config.weaponType));
    if (weapon)
        weapon->SetBaseSpritesheet(spriteSkin->baseSpritesheet);
    Trace("direction");
    direction = config.facingDirection;
    return *this;
}

void Human::InitializeCore(IHumanWorld& world)
{
    Trace("core");
    // Stored first, because CreateBody reaches the physics world through it.
    game = &world;
    tmpBodies = &world.TmpBodies();
    const Engine::IEngineTime& clock = world.Clock();
    // The timers and sweeps are optionals because they need the world's clock, which the
    // constructor does not have. Emplacing them again on a later run replaces the old ones.
    shieldTurnCooldown.emplace(clock, 0.25f);
    weaponTurnCooldown.emplace(clock, 0.5f);
    damageInvulnerability.emplace(clock, 0.2f);
    daze.emplace(clock, 0.125f);
    spinePartHeight = Vector2(0.0f, -13.0f);
    torsoAimSeparation = Vector2(0.0f, -11.7f);
    runningLean.emplace(clock, 0.0f, 6.0f);
    walkingForce.emplace(clock, 0.0f, 55.0f);
    turningBack.emplace(clock, 1.0f, 10.0f);
    // A loaded human's mind is made again; its own record comes with the controller's behaviours.
    if (!aiController) {
        aiController = std::make_unique<AI::HumanController>(AI::HumanPersonality(world.Random()));
        aiController->InitializeForLoad(world);
    }
    aiController->controllee = this;
    Trace("brain");
    // A second run on the same human would otherwise replace the old brain without disposing of
    // it.
    if (brain)
        brain->Dispose();
    brain = Engine::MakeOwned<HumanBrain>(*this);
    Trace("body");
    CreateBody();
    // A human that has fallen into its corpse, or sits in a vehicle, does not get its walking body
    // switched on here.
    if (isPlatformerPhysics && !vehicle) {
        body->Activate();
        body->SetIsDynamic(true);
    }
    body->userData = this;
    detectAABB = Engine::AABB();
    Trace("screams");
    if (screams)
        screams->ReleaseNow();
    screams.reset();
    // Without a sound system screams stays null, so its users have to test it.
    if (Sounds::SoundSystem* sounds = world.SoundSystem())
        screams = std::make_unique<Sounds::SoundSource>(*sounds, world.AISound());
    screamTimer.emplace(clock, 4.0f);
    getUpTimer.emplace(clock, 2.0f);
    Trace("antenna");
    // Made at the origin; SetFeetPosition or ConfigureArmorAndVariant later moves it to its mount.
    antenna = std::make_unique<Components::Antenna>(Vector2(), antennaPoints);
    // The tree is built once per object and kept across the pool's reuse.
    if (!animation)
        CreateAnimation();
}

void Human::CreateBody()
{
    // The old body goes before center is replaced, because it was built on a bare pointer to that
    // point.
    body.reset();
    center = std::make_unique<Physics::PhysicalPoint>(Vector2(), Vector2(), 100.0f, 0.995f, 1.0f);
    body = std::make_unique<Physics::Bodies::PlatformerBody>(&game->PhysicsWorld(), center.get());
    body->SetWidth(14.0f);
    body->SetHeight(40.0f);
    body->SetMargin(Framework::Vector4(4.0f, 8.0f, 4.0f, 4.0f));
    body->floorCollisionDecay = 0.5f;
    body->platformCollision = CollisionMask::LEVEL_PLATFORM;
    body->canExtendGroundedDetector = !climbing;
    body->collisionFlags = CollisionMask::CHARACTER | CollisionMask::LIGHT_OPAQUE | CollisionMask::MELEE_RECEIVER;
    body->collideWith = CollisionMask::LEVEL_BLOCK | CollisionMask::RAGDOLL | CollisionMask::STATIC_OBSTACLE |
                        CollisionMask::WATER_BLOCK | CollisionMask::PIPE_BLOCK | CollisionMask::SIMPLE_PLANT;
    // While climbing, platforms are left out of the mask so that they do not block the way along a
    // ladder.
    if (!climbing)
        body->collideWith = body->collideWith | CollisionMask::LEVEL_PLATFORM;
    body->ghostCollision = CollisionMask::LIGHT_BIOMASS | CollisionMask::CHARACTER | CollisionMask::RAGDOLL |
                           CollisionMask::TRANSPARENT_IF_SLOW | CollisionMask::DARK_BIOMASS | CollisionMask::COCOON;
    body->dontDetectWallsMask = CollisionMask::STATIC_OBSTACLE;
    body->grabImportance = Physics::GrabPriority::USEFUL_PLUS;
    body->canBeHeld = false;
    body->userData = this;
    // The lambda holds a bare this, which is sound because the human owns the body.
    body->OnCollision.Subscribe([this](const Physics::BodyCollision& c) { OnBiomassCollision(c); });
}

// Unlike Initialize, this makes no item drop, burner or shield and sets no position, weapon or
// armour, so values already restored are kept.
void Human::InitializeForLoad(IHumanWorld& world)
{
    InitializeCore(world);
    if (!corpse) {
        corpse = Engine::MakeOwned<HumanCorpse>();
        corpse->Initialize(world, *this);
    }
    // A raised corpse does not survive a reload: it dies in its next update.
    if (isZombie)
        health = 0;
}

Engine::Owned<Human> Human::CreateAIHuman(IHumanWorld& world, HumanManager* parent, Vector2 feetPosition)
{
    HumanConfig zero;
    // Written out so that the field is zero whatever default HumanConfig gives it.
    zero.propAction = static_cast<PropActionType>(0);
    auto human = Engine::MakeOwned<Human>();
    human->Initialize(world, parent, feetPosition, zero);
    return human;
}

Engine::Owned<Human> Human::CreatePlayerHuman(IHumanWorld& world, HumanManager* parent, Vector2 feetPosition)
{
    auto human = CreateAIHuman(world, parent, feetPosition);
    // Only the brain's controller changes: the human keeps its own AI controller beside the
    // player's.
    human->brain->SetController(world.PlayerControls());
    return human;
}

void Human::SoftReset()
{
    Trace("softReset");
    if (screams && screams->IsPlaying())
        screams->Stop();
    body->Reset();
    body->Activate();
    body->SetIsDynamic(true);
    shield->set_Active(false);
    aiWantsToShoot = false;
    corpse->Destroy();
    hasAntenna = false;
    // Clearing the flag first makes the call below a real change from false to true, whichever
    // state the last life ended in.
    isPlatformerPhysics = false;
    set_IsPlatformerPhysics(true);
    isAlarmed = false;
    animation->CleanUp();
    animation->Reset(0);
    // This resets whichever controller drives the brain at the moment, which need not be the
    // human's own.
    if (Engine::Controller* controller = brain->Controller())
        controller->Reset();
}

void Human::OnRevive()
{
    // Runs first so that SoftReset already sees a human without a vehicle and no longer a zombie.
    // Neither step replaces the weapon or the armour type.
    StartNewLife();
    health = 1000;
    SoftReset();
}

void Human::StartNewLife()
{
    hasDiedSuccessfully = false;
    isZombie = false;
    wasCorpseEverSpawned = false;
    defaultAffiliation = AffiliationType::HUMANS;
    vehicle = nullptr;
    lastAggressor = nullptr;
    isEnabled = true;
    drowning = 0;
    burner->Reset();
    // The mind forgets the last life too; its reset alone keeps it, as leaving a vehicle needs.
    aiController->StartNewLife();
}

void Human::OnReturnToPool(Human* other)
{
    // The other human takes over this one's slot. If this is at 2 and other at 7, other ends at 2
    // and this at -1. The order matters when other is this same human: its index must still end at
    // -1.
    if (other)
        other->poolIndex = poolIndex;
    poolIndex = -1;
    health = 0;
    // An item it still carries stays in the level where the human was.
    if (itemDrop->Item())
        itemDrop->Drop(isPlatformerPhysics ? get_Position() : CorpseMiddlePosition());
    IncrementGeneration();
    corpse->IncrementGeneration();
    // Destroyed only after the item is dropped, since the drop position may be read from the
    // corpse's middle part.
    corpse->Destroy();
    if (weapon)
        weapon->CleanUp();
    body->RemoveReferences();
}

void Human::ConfigureArmorAndVariant(const HumanConfig& config)
{
    Trace("armorAndVariant");
    // Remembered before the overwrite, to tell a newly fitted antenna from one already in place.
    // SoftReset clears the flag, so in Initialize a configured antenna counts as new.
    const bool hadAntenna = hasAntenna;
    hasAntenna = config.hasAntenna;
    // The manager gets health as a fraction, so 500 becomes 0.5, while a zombie counts as 0.
    // Without a manager the variant is fully transparent black.
    variant = parent ? parent->RandomizeVariant(config, isZombie ? 0.0f : static_cast<float>(health) * invMaxHealth)
                     : Framework::Color(0, 0, 0, 0);
    // Configure runs before the skin's armour flag, antenna sprite and sounds are copied into this
    // human below.
    modelVariant = spriteSkin->Configure(*game, config.armor, config.model);
    isArmored = spriteSkin->isArmored;
    antenna->SetSprite(spriteSkin->antennaSprite);
    UpdateModelVariantSounds();
    // An antenna put on after the human was placed starts at its mount, not where it was made.
    if (hasAntenna && !hadAntenna)
        antenna->SetPosition(get_AntennaPosition());
}

// Copies pointers out of the skin, so it has to run again whenever the skin is configured anew.
void Human::UpdateModelVariantSounds()
{
    terrifiedSound = spriteSkin->terrifiedSound;
    screamSound = spriteSkin->screamSound;
    hystericalSound = spriteSkin->hystericalSound;
    deathSound = spriteSkin->deathSound;
}

void Human::KillMe()
{
    // The manager owns the pool and does the killing; a human without one is left as it is.
    if (parent)
        parent->KillHuman(*this);
}

void Human::set_Weapon(std::unique_ptr<Weapons::Weapon> value)
{
    // Handing in the weapon already held would make the move below free it and keep a dangling
    // pointer, so the duplicate owner lets go and nothing changes. Two nulls do not match here and
    // go on to select the unarmed tree.
    if (value && value.get() == weapon.get()) {
        (void)value.release();
        return;
    }
    // The old weapon is cleaned up while it still exists; the move on the next line frees it.
    if (weapon)
        weapon->CleanUp();
    weapon = std::move(value);
    isWeaponHidden = weapon == nullptr;
    SwitchRootTo(isWeaponHidden ? static_cast<State&>(*animationUnarmed) : *animationArmed);
}

void Human::set_Weapon(Weapons::Weapon* same)
{
    // A bare pointer cannot pass ownership, so a different weapon is refused. Null is accepted
    // when no weapon is held.
    if (same != weapon.get())
        throw Engine::EngineException("A human can only be given its own weapon again by pointer.");
    if (!weapon)
        isWeaponHidden = true;
    SwitchRootTo(isWeaponHidden ? static_cast<State&>(*animationUnarmed) : *animationArmed);
}

void Human::SetFeetPosition(Vector2 position)
{
    // The body's centre sits 13 units from the feet: feet at (100, 200) put it at (100, 187).
    // get_Position adds the same offset back.
    center->TeleportTo(position - legsOffset);
    body->UpdateAABB();
    if (hasAntenna)
        antenna->SetPosition(get_AntennaPosition());
}

Framework::Vector2 Human::get_Position() { return center->Position() + legsOffset; }

Framework::Vector2 Human::get_DisplayPosition() const { return center->Interpolate(1.0f) + legsOffset; }

Framework::Vector2 Human::get_PlatformerPosition() const { return center->Position(); }

void Human::set_PlatformerPosition(Vector2 value)
{
    center->TeleportTo(value);
    // Teleporting moves only the point, so the box has to be brought after it.
    body->UpdateAABB();
}

uint32_t Human::get_Affiliation()
{
    if (!IsImpersonated())
        return static_cast<uint32_t>(defaultAffiliation);
    // While possessed, a criminal reports the impersonated criminals' side, and every other
    // default reports the impersonated humans' side.
    return static_cast<uint32_t>(defaultAffiliation == AffiliationType::CRIMINALS
                                     ? AffiliationType::IMPERSONATED_CRIMINALS
                                     : AffiliationType::IMPERSONATED_HUMANS);
}

// The brain is null until InitializeCore has run, and such a human counts as not impersonated.
bool Human::IsImpersonated() const { return brain && brain->IsBeingImpersonated(); }

Corpse* Human::get__Character_Corpse() { return corpse.get(); }

Engine::GameObject::Body* Human::get__HasBody_OwnBody() { return body.get(); }

Engine::Controller* Human::get__HasBrain_AI() { return aiController.get(); }

Components::Brain* Human::get__HasBrain_Brain() { return brain.get(); }

Scene::MaterialType Human::get__Material_GetMaterial() { return Scene::MaterialType::WET; }

bool Human::IsEnemyBeingDetected() const { return aiController && aiController->IsBeingDetected(); }

// This and the three accessors below use the controller without a test, so they need a human that
// has been initialised.
bool Human::get_CanDropWeapon() const { return aiController->canDropWeapon; }

void Human::set_CanDropWeapon(bool value) { aiController->canDropWeapon = value; }

bool Human::get_IsScientist() const { return aiController->isScientist; }

void Human::set_IsScientist(bool value) { aiController->isScientist = value; }

bool Human::get_IsGrounded() const { return body->IsGrounded() > 0; }

// A finished timer gives 0 rather than full progress, so a human that is not getting up reads as
// 0.
float Human::GettingUpProgress() const { return getUpTimer->IsFinished() ? 0.0f : getUpTimer->Progress(); }

} // namespace Zividuz::Gameplay::Objects
