/*
 * Runs a small player-driven creature that is launched from a parent Zividuz and takes over
 * corpses or objects with a brain. Initialize builds the parts it keeps through reuse and must
 * come before Setup, which places it and ties it to its parent. Each Update steers it, works its
 * tentacles, lets ProbeInteractive choose a target and lets Possess advance the takeover. Those
 * steps share the target handles, the cached interface flags and possessionFrames. OnReturnToPool
 * clears this state, and OnRevive readies the object for another launch.
 */
#include "gameplay/objects/creature/Tadpole.h"

#include "engine/input/Controller.h"
#include "engine/math/CollectionsExtensions.h"
#include "engine/math/RandomExtensions.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/objects/Interface.h"
#include "gameplay/objects/humans/Corpse.h"
#include "gameplay/objects/creature/IMonsterWorld.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/player/PlayerImpersonation.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "sound/SoundSource.h"
#include "sound/SoundSystem.h"
#include "graphics/BatchManager.h"
#include "physics/AABBUtils.h"
#include "physics/collision/BucketQueries.h"
#include "physics/ICollisionLayer.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "physics/RaycastResult.h"
#include "physics/bodies/SinglePointBody.h"
#include "saves/BindData.h"
#include "saves/SaveTraits.h"

#include "VorluneModule.h"

#include <typeinfo>

namespace Zividuz::Gameplay::Objects {

using Physics::CollisionMask;

namespace {
constexpr const char* catchSound = "sounds/monster/impersonation_catch";
constexpr const char* tentacleSound = "sounds/monster/impersonation_tentacle";
// Anything in these layers between the tadpole and a candidate's centre rules that candidate out
// in ProbeInteractive.
constexpr CollisionMask probeBlockers = CollisionMask::LEVEL_BLOCK | CollisionMask::STATIC_OBSTACLE |
                                        CollisionMask::WATER_BLOCK | CollisionMask::PIPE_BLOCK | CollisionMask::SHIELD;

// Exactly a corpse's part, as the grab recognises one.
Corpse::Part* AsCorpsePart(Engine::GameObject& o)
{
    // Compares exact types, so a class derived from Corpse::Part gives null, and the static_cast
    // is reached only for a true Part.
    return typeid(o) == typeid(Corpse::Part) ? static_cast<Corpse::Part*>(&o) : nullptr;
}
} // namespace

Tadpole::TadpoleBrain::TadpoleBrain(Tadpole& owner)
    : Brain(owner, 70.0f, Engine::ControlsVariant::MONSTER), owner(&owner)
{
}

Engine::AABB Tadpole::TadpoleBrain::get__Followable_AABB() { return owner->Body().AABB(); }

Framework::Vector2 Tadpole::TadpoleBrain::get__Followable_ChamberPosition() { return owner->center->Position(); }

// Blends the last two display positions of the centre: t = 0 gives the old one, t = 1 the current
// one, and 0.25 is three quarters old.
Framework::Vector2 Tadpole::TadpoleBrain::BowelPosition(float t)
{
    return owner->center->oldDisplayPosition * (1.0f - t) + owner->center->displayPosition * t;
}

void Tadpole::TadpoleBrain::EndImpersonation()
{
    // The base class ends its side first, because KillMe then hands the whole tadpole, this brain
    // included, to the manager.
    Brain::EndImpersonation();
    owner->KillMe();
}

Tadpole::Tadpole() : GameObject(capabilities) {}

// Defaulted here, where the point, body and sound types held through unique_ptr are complete.
Tadpole::~Tadpole() = default;

Physics::Body& Tadpole::Body() const { return *tadpoleBody; }

void Tadpole::Initialize(IMonsterWorld& w, PlayerManager& owner)
{
    world = &w;
    manager = &owner;
    brain = Engine::MakeOwned<TadpoleBrain>(*this);
    movementAim.emplace(w);
    // Made before the body, which is given a raw pointer to it. The point must stay in place for
    // as long as the body uses it.
    center = std::make_unique<Physics::PhysicalPoint>(Vector2(), Vector2(), 1.0f, 0.8f, 0.0f);
    tadpoleBody = std::make_unique<Physics::Bodies::SinglePointBody>(&w.PhysicsWorld(), center.get(), 6.0f, 2.0f,
                                                                     false, 1.0f);
    // Leads from a body back to its game object, the same link ProbeInteractive follows on the
    // bodies it finds.
    tadpoleBody->userData = this;
    tadpoleBody->restitution = 0.1f;
    tadpoleBody->sponge = 1.0f;
    tadpoleBody->repel = 0.0f;
    tadpoleBody->wallCollisionVelocityDecay = 0.9f;
    tadpoleBody->pipeVelocityChange = 1.6f;
    // Holds only until Setup, which replaces these flags with the dark or the light biomass flag
    // according to the parent's class.
    tadpoleBody->collisionFlags = CollisionMask::BIOMASS | CollisionMask::MELEE_RECEIVER;
    tadpoleBody->collideWith = CollisionMask::LEVEL_BLOCK | CollisionMask::STATIC_OBSTACLE | CollisionMask::PIPE_BLOCK;
    tentacles.clear();
    tentacles.reserve(tentacleCount);
    // The tentacles' own casts name their masks; this one is the character mask.
    for (int i = 0; i < tentacleCount; ++i)
        tentacles.emplace_back(w, *center, CollisionMask::CHARACTER);
    tmpBodies.reserve(16);
    // Without a sound system the source stays null, which is why its uses test it first.
    if (Sounds::SoundSystem* sounds = w.SoundSystem())
        sound = std::make_unique<Sounds::SoundSource>(*sounds, w.AISound());
    loopSound = w.FindSoundDescription(tentacleSound);
    penetrationSound = w.FindSoundDescription(catchSound);
}

void Tadpole::Setup(Zividuz& creature, Vector2 aim)
{
    parent = Engine::Handle<Zividuz>(&creature);
    growingAim = Engine::VorluneVector2Extensions::SafeNormalize(aim);
    // Preset with the parent's position because the result of TryGetAimingPosition is not tested.
    Framework::Vector2 start = creature.CurrentPosition();
    creature.TryGetAimingPosition(start);
    center->TeleportTo(start);
    // The box has to follow the teleport before the body is activated, or it would still describe
    // the old place.
    tadpoleBody->UpdateAABB();
    tadpoleBody->SetIsDynamic(true);
    tadpoleBody->Activate();
    tadpoleBody->collisionFlags =
        IsDark(creature.ClassSkills().CurrentClass()) ? CollisionMask::DARK_BIOMASS : CollisionMask::LIGHT_BIOMASS;
    // One random node becomes the parent of all the tentacles. If none is returned, they are given
    // no new parent.
    if (MonsterNode* node = Engine::CollectionsExtensions::GetRandom(creature.allNodes, world->Random()))
        for (MovementTentacle& t : tentacles)
            t.SetParent(*node);
    if (sound)
        sound->PlaySound(loopSound, center->Position(), Vector2());
}

void Tadpole::Update()
{
    Zividuz* creature = parent.Value();
    // Without its parent the tadpole goes back to the manager, and the return keeps the rest of
    // the step from running on it.
    if (!creature) {
        manager->KillTadpole(*this);
        return;
    }
    // Read before the brain updates, so the rest of this step works with the controller held at
    // its start.
    Engine::Controller* c = brain->Controller();
    brain->Update();
    if (sound)
        sound->Update(center->Position(), Vector2());
    if (!c)
        return;
    movementAim->UpdateAim(center->Position(), c->x, c->y, c->IsAimMode(Engine::ControllerAimMode::ATTACHED_MOVEMENT));
    Vector2 push;
    // While growing, the tadpole is driven along the launch aim and ignores movement input, so
    // push stays zero. The count rises only on updates that have a controller.
    if (growingFrames < maxGrowingFrames) {
        center->AddForce(growingAim * 2.0f);
        ++growingFrames;
    } else if (c->isMoving) {
        push = movementAim->position;
        center->AddForce(push * 2.0f);
    }
    // A dead parent stops the tentacles, but the probing and possession below go on.
    if (!creature->isDead) {
        float maxLength = c->isMoving ? 0.12f : 0.1f;
        // For the first 36 frames on a target with a brain, the tentacles may reach much further.
        if (isBrainer && objectToPossess.IsValid() && possessionFrames < 36)
            maxLength = 0.9f;
        // Each tentacle has the turn for four physics frames running: frames 8 to 11 give 2, taken
        // modulo the count. Within its turn it shoots if idle and pulls back if active.
        const uint64_t turn = (world->PhysicsWorld().PhysicsFrame() / 4) % tentacleCount;
        for (int i = 0; i < tentacleCount; ++i) {
            MovementTentacle& t = tentacles[static_cast<size_t>(i)];
            // Drawn for every tentacle, not just the one whose turn it is, so the number of random
            // draws does not depend on the turn.
            const Vector2 jitter = Engine::RandomExtensions::InsideUnitCircle(world->Random()) * 0.2f;
            if (turn == static_cast<uint64_t>(i)) {
                if (t.IsActive())
                    t.PullBack(false);
                else
                    t.Shoot(jitter + push, maxLength, 1.0f, false);
            }
            t.Update(push, false, Vector2(), false);
        }
    }
    // Probing comes first, so a target found now is already worked on by Possess in the same
    // update.
    ProbeInteractive();
    Possess();
}

// Caches what Update and Possess ask about the target. It has to run again whenever another object
// takes the target's place.
void Tadpole::EvaluateFlags(GameObject& o)
{
    isBrainer = o.Is(Engine::Interface::HAS_BRAIN);
    isHurtable = o.Is(Engine::Interface::HURTABLE);
    isCharacter = o.Is(Engine::Interface::CHARACTER);
}

void Tadpole::ProbeInteractive()
{
    // A target that still exists is kept, and no other is looked for.
    if (objectToPossess.IsValid())
        return;
    const Vector2 p = center->Position();
    // A square reaching 24 each way: at (100, 50) it spans 76 to 124 across and 26 to 74 down.
    const Engine::AABB box(p.X - 24, p.Y - 24, p.X + 24, p.Y + 24);
    Physics::PhysicsSystem& physics = world->PhysicsWorld();
    tmpBodies.clear();
    if (const Physics::ICollisionLayer* layer = physics.ActiveLayer()) {
        const int32_t w = layer->BucketsW(), h = layer->BucketsH();
        physics.QueryBucketUnique(
            Physics::BucketQueries::ClampToGrid(Physics::AABBUtils::GetBucketSpan(box, w, h), w, h),
            CollisionMask::MELEE_RECEIVER, tmpBodies);
    }
    for (Physics::Body* b : tmpBodies) {
        // Buckets are coarser than the box, so the overlap is tested again. The tadpole's own body
        // and bodies without an object are skipped.
        if (b == tadpoleBody.get() || !b->AABB().Overlaps(box) || !b->userData)
            continue;
        Physics::RaycastResult hit;
        if (physics.Raycast(Engine::Segment(p, b->center->Position()), probeBlockers, hit))
            continue;
        GameObject& o = *b->userData;
        Corpse* corpse = AsCorpsePart(o) ? AsCorpsePart(o)->parentCorpse : nullptr;
        corpseToPossess = Engine::Handle<Corpse>(corpse);
        // The first body that fits is taken, in query order and not by distance. The flags are
        // reset because a corpse is recognised in Possess by its own handle.
        if (corpse && corpse->CanBeImpersonated()) {
            objectToPossess = Engine::Handle<>(&o);
            possessedCenter = b->center;
            possessionFrames = 0;
            ResetFlags();
            return;
        }
        corpseToPossess = Engine::Handle<Corpse>();
        EvaluateFlags(o);
        // Returns without resetting the flags, since Possess relies on isBrainer for a target that
        // is not a corpse.
        if (isBrainer && o.get__HasBrain_Brain() && o.get__HasBrain_Brain()->IsImpersonableByTadpole()) {
            objectToPossess = Engine::Handle<>(&o);
            possessedCenter = b->center;
            possessionFrames = 0;
            return;
        }
        ResetFlags();
    }
}

void Tadpole::Possess()
{
    GameObject* victim = objectToPossess.Value();
    if (!victim)
        return;
    Corpse* corpse = corpseToPossess.Value();
    // Gives up when the target is neither a corpse nor an object that still has a brain.
    if (!corpse && (!isBrainer || !victim->get__HasBrain_Brain())) {
        ResetFlags();
        corpseToPossess = Engine::Handle<Corpse>();
        possessedCenter = nullptr;
        return;
    }
    Zividuz* creature = parent.Value();
    // Blood, gibs and camera shake come on every second physics frame only.
    if (world->PhysicsWorld().PhysicsFrame() % 2 == 0) {
        world->BurstBlood(center->Position(), 2, 2.1f, Framework::Color::White());
        world->BurstGibs(center->Position(), 1, 1.2f);
        world->ShakeCamera(20.0f, 0.2f);
    }
    if (possessionFrames >= maxPossessionFrames) {
        const Vector2 at = center->Position();
        bool zombie = false;
        if (corpse) {
            corpse->_Hurtable_Hurt(Engine::HurtType::IMPERSONATION, creature, 0.0f, Vector2(), at, nullptr);
            // The corpse may supply another object to take over. Its flags must be read afresh, as
            // they were reset when the corpse was chosen and isBrainer would otherwise block the
            // handover.
            if (GameObject* replacement = corpse->PrepareImpersonation(zombie)) {
                EvaluateFlags(*replacement);
                objectToPossess = Engine::Handle<>(replacement);
            }
            // Read again, because the hurt or the replacement may have changed what the handle
            // leads to.
            victim = objectToPossess.Value();
        }
        Components::Brain* victimBrain = victim && isBrainer ? victim->get__HasBrain_Brain() : nullptr;
        if (victimBrain && victimBrain->IsImpersonableByTadpole())
            manager->Impersonation().Impersonate(brain->Controller(), nullptr, victimBrain, zombie, false, true);
        if (isCharacter && victim)
            victim->_Hurtable_Hurt(Engine::HurtType::IMPERSONATION, creature, 0.0f, Vector2(), at, nullptr);
        ResetFlags();
        corpseToPossess = Engine::Handle<Corpse>();
        possessedCenter = nullptr;
        return;
    }
    // Moves first and hurts second, so the position passed with the hurt is the new one. The shove
    // has a random direction and a fixed length.
    const auto cling = [&](Vector2 to, float shove, GameObject& hurt) {
        center->TeleportTo(to);
        hurt._Hurtable_Hurt(Engine::HurtType::IMPERSONATION, creature, 0.0f,
                            Engine::RandomExtensions::OnUnitCircle(world->Random()) * shove, center->Position(), nullptr);
    };
    const auto middleOf = [&](Corpse& c) {
        Physics::Body* middle = c.BodyMiddle();
        // Without a middle body this gives the tadpole's own position, so the teleport leaves it
        // where it is.
        return middle ? middle->center->Position() : center->Position();
    };
    const Vector2 followed = victim->Is(Engine::Interface::FOLLOWABLE) ? victim->get__Followable_ChamberPosition()
                                                                        : possessedCenter->Position();
    // A character whose corpse has already spawned is followed through that corpse. This is tested
    // before the plain character case, which would otherwise claim it.
    Corpse* spawned = isCharacter && victim->get__Character_IsCorpseSpawned() ? victim->get__Character_Corpse() : nullptr;
    if (spawned)
        cling(middleOf(*spawned), 0.5f, *spawned);
    else if (isCharacter)
        cling(followed, 0.2f, *victim);
    else if (corpse)
        cling(middleOf(*corpse), 0.5f, *corpse);
    else
        center->TeleportTo(followed);
    // Played once per target, after the teleport, so it sounds from where the tadpole now clings.
    if (possessionFrames == 0)
        world->PlayOneShot(center->Position(), 1.0f, penetrationSound);
    // Counts the clinging frames. The handover above happens on the update after the count reaches
    // maxPossessionFrames.
    ++possessionFrames;
}

void Tadpole::Draw(Graphics::BatchManager& batches) { Draw(CreatureBatches::Of(batches)); }

void Tadpole::Draw(const CreatureBatches& batches)
{
    Zividuz* creature = parent.Value();
    // Nothing is drawn once the parent is gone or dead, although Update may still run for a dead
    // one.
    if (!creature || creature->isDead)
        return;
    for (MovementTentacle& t : tentacles)
        t.Draw(batches, Framework::Color::White());
}

void Tadpole::KillMe() { manager->KillTadpole(*this); }

void Tadpole::OnRevive()
{
    isDead = false;
    growingFrames = 0;
}

void Tadpole::OnReturnToPool(Tadpole* takingPlace)
{
    // The tadpole moving into this slot takes the index before it is set to -1 here; the other
    // order would pass on -1.
    if (takingPlace)
        takingPlace->poolIndex = poolIndex;
    poolIndex = -1;
    IncrementGeneration();
    if (sound) {
        sound->StopNow();
        sound->ReleaseNow();
    }
    parent = Engine::Handle<Zividuz>();
    // With no controller, Update stops before any steering or probing.
    brain->SetController(nullptr);
    for (MovementTentacle& t : tentacles)
        t.Reset();
    tadpoleBody->Deactivate();
    objectToPossess = Engine::Handle<>();
    corpseToPossess = Engine::Handle<Corpse>();
    ResetFlags();
    possessedCenter = nullptr;
    possessionFrames = 0;
    isDead = true;
}

// Only marks the tadpole dead, and only if its parent is gone or vulnerable. The kind, amount and
// source of the hurt play no part.
void Tadpole::_Hurtable_Hurt(Engine::HurtType, GameObject*, float, Vector2, Vector2, Physics::Body*)
{
    Zividuz* creature = parent.Value();
    if (!creature || creature->IsVulnerable())
        isDead = true;
}

uint32_t Tadpole::get_Affiliation()
{
    Zividuz* creature = parent.Value();
    // Takes the parent's side, or 0 when there is no parent.
    return creature ? creature->get_Affiliation() : 0u;
}

Engine::AABB Tadpole::get__Followable_AABB() { return tadpoleBody->AABB(); }

Framework::Vector2 Tadpole::get__Followable_ChamberPosition() { return center->Position(); }

void Tadpole::Describe(Reflection::TypeBuilder<Tadpole>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Tadpole", vorluneModule).Base<Engine::GameObject>();
}

void Tadpole::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Gameplay.Objects.Tadpole+Data", vorluneModule).Base<Saves::DataModel<>>();
}

namespace {
// Defined at namespace scope, so no method here has to create them.
const Reflection::Registration<Tadpole> tadpoleRegistration;
const Reflection::Registration<Tadpole::Data> dataRegistration;
} // namespace

} // namespace Zividuz::Gameplay::Objects
