/*
 * Lets turrets be stepped by hand in a loaded room and their effects read from plain fields.
 * MachineWorld answers the machines' interface partly by passing calls on to the creature world
 * and partly from fields a test sets or inspects. TurretRig ties it to a particle set and a
 * target: SetUp loads the room, MakeTurret and PlacePrey fill it, StepTurrets runs it, and the
 * records tell what happened. SetUp has to come before MakeTurret, because it supplies the chamber
 * turrets are placed in.
 */
#pragma once
// The headless world of the machines: the creature world's room (real level reader, physics,
// sounds and sheets, a 1/60-s clock), the real particle set, a circuit, a recorded AI hearing,
// the camera's chamber and view a test sets, and a creature double: a hurtable body of the
// creature's kind that a test places and moves.
#include "../creature/ChainWorld.h"
#include "../creature/CreatureWorld.h"
#include "../gameplay/ParticleSetTestSupport.h"

#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/machines/IMachineWorld.h"
#include "gameplay/objects/machines/Turret.h"
#include "gameplay/objects/machines/TurretController.h"
#include "graphics/BatchManager.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

namespace MachineTesting {

using namespace CreatureTesting;
using Zividuz::Gameplay::AI::TurretController;
using Zividuz::Gameplay::Objects::IMachineWorld;
using Zividuz::Gameplay::Objects::Turret;
using Zividuz::Gameplay::Objects::TurretProjectileType;

class MachineWorld : public CreatureWorld, public IMachineWorld {
public:
    MachineWorld() : CreatureWorld(1234, false) {}

    // These overrides forward with the base class named. An unqualified call would find the
    // override itself and never return.
    const Engine::IEngineTime& Clock() override { return CreatureWorld::Clock(); }
    Engine::EngineRandom& Random() override { return CreatureWorld::Random(); }
    Physics::PhysicsSystem& PhysicsWorld() override { return CreatureWorld::PhysicsWorld(); }
    Zividuz::Graphics::SpriteCollection& Sprites(const std::string& name) override { return CreatureWorld::Sprites(name); }
    Zividuz::Sounds::SoundDescription* FindSoundDescription(const std::string& path) override
    {
        return CreatureWorld::FindSoundDescription(path);
    }
    void PlayOneShot(Vector2 position, float volume, Zividuz::Sounds::SoundDescription* description) override
    {
        CreatureWorld::PlayOneShot(position, volume, description);
    }
    Zividuz::Sounds::SoundSystem* SoundSystem() override { return CreatureWorld::SoundSystem(); }
    Zividuz::Sounds::IAISoundPropagation* AISound() override { return &heard; }
    void ShakeCamera(float amplitude, float duration) override { CreatureWorld::ShakeCamera(amplitude, duration); }
    void DirectionalShakeCamera(Vector2 direction, float duration) override
    {
        directionalShakes.emplace_back(direction, duration);
    }
    Vector2 CameraCenter() override { return CreatureWorld::CameraCenter(); }
    // A chamber counts here only while hasChamber is set. This is separate from cameraChamber, so
    // a test can set the two differently.
    std::optional<Engine::AABB> CurrentChamber() override
    {
        if (!hasChamber)
            return std::nullopt;
        return chamberBounds;
    }
    Scene::Lighting* Lighting() override { return CreatureWorld::Lighting(); }
    void AddChamberAmbientColor(Framework::Color, float) override {}
    void PlayControllerVibration(const Engine::VibrationSetting& curve, float, float, float strength) override
    {
        // Only the curve's address and the strength are kept, so the curve must still exist when a
        // test looks at the record.
        vibrations.push_back({&curve, strength});
    }
    Zividuz::Gameplay::ParticleSystemSet* Particles() override { return particles; }
    Objects::IVerletWorld* VerletWorld() override { return &chains; }
    uint64_t FrameCounter() override { return host.frame; }
    // With startTime at -10, a clock reading 0 already counts as 10 seconds in. A test that needs
    // a fresh start moves startTime.
    double SecondsSinceStart() override { return clock.time - startTime; }
    bool IsDetectorOnDuty() override { return true; }
    std::optional<Engine::AABB> VisibleBounds() override { return view; }
    Scene::Chamber* CameraChamber() override { return cameraChamber; }
    // The circuit makes the node, and the bool becomes the state's 1 or 0.
    Zividuz::Gameplay::Logic::Nodes::State& NewState(bool on) override { return *circuit.State(on); }
    // Every caller gets the same vector, so what one leaves in it is visible to the next.
    std::vector<Physics::Body*>& TmpBodies() override { return tmpBodies; }
    // Null while no level is present, so callers must allow for that.
    Zividuz::Scene::Pathfinder* LevelPathfinder() override { return level ? level->GetPathfinder() : nullptr; }
    bool SpeedHurt(bool, Vector2 positionDifference, Vector2 velocityDifference, Engine::GameObject*,
                   Physics::Body& target, float factor) override
    {
        // Nothing is hurt here: the call is recorded and the answer is whatever the test put in
        // speedHurtHits, which is false by default.
        speedHurts.push_back({positionDifference, velocityDifference, &target, factor});
        return speedHurtHits;
    }

    // A turret as the level's creator makes it, in the room's chamber, with its own controller.
    Turret& MakeTurret(Vector2 position, int32_t a, int32_t b, int32_t init, int32_t direction, int32_t speed,
                       bool on = true, TurretProjectileType type = TurretProjectileType::BULLET)
    {
        // The turret owns its controller, so the reference it is given below holds for its whole
        // life. The controller is initialized first because the turret's Initialize receives it.
        auto turret = Engine::MakeOwned<Turret>();
        turret->ownedController = std::make_unique<TurretController>();
        turret->ownedController->Initialize(*this, a, b, init, direction, speed, 900.0f);
        turret->Initialize(*this, cameraChamber, position, 0.0f, *turret->ownedController, on, type);
        turrets.push_back(std::move(turret));
        // The vector holds owning handles, so this reference stays good when more turrets are
        // added.
        return *turrets.back();
    }
    // One step of the turrets, then physics; the particles stay where they were spawned.
    void StepTurrets(int n = 1)
    {
        // Frame and clock move before the turrets update, so they see the new time. The
        // synchronize after the loop covers the last physics update, which no further round would
        // follow, so a test reads finished positions. At 1/60 s a step, n = 60 makes one second.
        for (int i = 0; i < n; ++i) {
            ++host.frame;
            clock.time += Engine::IEngineTime::fixedStepSeconds;
            physics.SynchronizeWithMainThread();
            for (auto& turret : turrets)
                turret->Update();
            physics.Update();
        }
        physics.SynchronizeWithMainThread();
    }

    ~MachineWorld() override
    {
        // Members and the creature world still exist while a destructor's body runs, so turrets
        // can be disposed with physics and circuit in place.
        for (auto& turret : turrets)
            turret->Dispose();
        turrets.clear();
    }

    RecordedAISounds heard;
    // The bases are constructed before the members, so the creature world is ready when the chains
    // receive this reference.
    ChainWorld chains{*this};
    Zividuz::Gameplay::Logic::Circuit circuit;
    std::vector<Physics::Body*> tmpBodies;
    std::vector<std::pair<Vector2, float>> directionalShakes;
    struct SpeedHurtCall {
        Vector2 positionDifference, velocityDifference;
        Physics::Body* target;
        float factor;
    };
    std::vector<SpeedHurtCall> speedHurts;
    bool speedHurtHits = false;
    // Not owned, and null until set. The owner must keep the set alive longer than this world,
    // whose destructor still disposes turrets.
    Zividuz::Gameplay::ParticleSystemSet* particles = nullptr;
    std::optional<Engine::AABB> view = Engine::AABB{0, 0, 512, 256};
    Scene::Chamber* cameraChamber = nullptr;
    double startTime = -10.0;
    std::vector<Engine::Owned<Turret>> turrets;
};

// The creature double: hurtable, of the creature's side, camouflaged on request.
struct Prey : Zividuz::Engine::GameObject {
    Prey() : GameObject(Zividuz::Engine::Interface::HURTABLE | Zividuz::Engine::Interface::CAMOUFLAGE) {}
    uint32_t get_Affiliation() override { return 6; }
    bool get__Camouflage_IsInvisible() override { return invisible; }
    void _Camouflage_BypassInvisibility(bool) override {}
    // It never dies, however much hurt it collects, so a turret's target does not vanish in the
    // middle of a test.
    bool get__Hurtable_IsDead() override { return false; }
    void _Hurtable_Hurt(Zividuz::Engine::HurtType, GameObject* aggressor, float amount, Vector2, Vector2,
                        Zividuz::Physics::Body*) override
    {
        hurtBy.push_back(aggressor);
        // Amounts add up over all hits, while hurtBy has one entry per hit, so its size is the hit
        // count.
        hurtAmount += amount;
    }
    bool invisible = false;
    std::vector<GameObject*> hurtBy;
    float hurtAmount = 0;
};

// Member order matters: the particle set is declared before the world and so outlives it and its
// turrets, while the creature double comes after the world and is gone before the physics it uses.
struct TurretRig : Zividuz::Particles::Testing::ParticleWorld {
    Zividuz::Gameplay::Testing::ParticleSetWorld particleWorld{&sheet};
    std::unique_ptr<Zividuz::Gameplay::ParticleSystemSet> set =
        std::make_unique<Zividuz::Gameplay::ParticleSystemSet>(particleWorld);
    MachineWorld world;
    Prey prey;
    std::unique_ptr<Physics::PhysicalPoint> preyPoint;
    std::unique_ptr<Physics::Bodies::SinglePointBody> preyBody;

    TurretRig() { world.particles = set.get(); }
    void SetUp() override
    {
        // This check sits in SetUp because gtest's ASSERT macros return from the function, which a
        // constructor does not allow. If loading fails, the test body is not run.
        ASSERT_TRUE(world.Load("creature_room"));
        world.cameraChamber = world.level->GetChamber(Vector2(16, 16));
    }
    ~TurretRig() override
    {
        // The body must give up its references while the physics in world still exists.
        if (preyBody)
            preyBody->RemoveReferences();
    }
    // The creature double at a point, moving at a velocity per step.
    void PlacePrey(Vector2 at, Vector2 velocity = {})
    {
        // The body is built on the first call only; later calls move the same one. Leaving out the
        // velocity stops it, since the default of zero is set each time.
        if (!preyBody) {
            preyPoint = std::make_unique<Physics::PhysicalPoint>(at, Vector2(), 1.0f, 1.0f, 0.0f);
            preyBody = std::make_unique<Physics::Bodies::SinglePointBody>(&world.physics, preyPoint.get(), 6.0f, 1.0f,
                                                                        true, 1.0f);
            preyBody->collisionFlags = Physics::CollisionMask::LIGHT_BIOMASS;
            // Links the physics body to the game object, so code that finds the body can get to
            // the double behind it.
            preyBody->userData = &prey;
            preyBody->SetIsDynamic(false);
            preyBody->Activate();
        }
        world.Settle();
        // The teleport acts on the point, not on the body, so the body's bounds and bucket are
        // brought up to date by hand afterwards.
        preyPoint->TeleportTo(at);
        preyPoint->SetVelocity(velocity);
        preyBody->UpdateAABB();
        preyBody->UpdateBucketIfActive();
    }
    void RemovePrey()
    {
        if (preyBody)
            preyBody->RemoveReferences();
        // The body holds a plain pointer to the point, so it goes first. A later PlacePrey builds
        // both again.
        preyBody.reset();
        preyPoint.reset();
    }
};

} // namespace MachineTesting
