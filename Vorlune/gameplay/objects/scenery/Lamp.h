/*
 * Declares a lamp, its save record and the object system that lists lamps. A lamp is set up over
 * an ILampWorld in one of two ways: Initialize takes the level's values, while a restore fills the
 * public fields from Data and then calls InitializeForLoad. Body, cord joint, light and halo are
 * parts held by the lamp itself, whereas the circuit node and the cord are reached through plain
 * pointers. Until an initializer has run, the accessors that return references have nothing to
 * refer to.
 */
#pragma once
// A light fitting of the level: a hanging lamp on a cord that swings, can be grabbed and yanked
// off its hook, falls, breaks and hurts what it falls on, or a fixed lamp on the background. Both
// light the room while their circuit node is on, glow through a halo, may flicker, and break when
// shot or struck hard. Lamp strips are strings of hanging lamps.
#include "engine/objects/GameObject.h"
#include "engine/objects/Owned.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/objects/components/ImpactSound.h"
#include "gameplay/objects/scenery/ILampWorld.h"
#include "gameplay/objects/scenery/LightHalo.h"
#include "gameplay/objects/verlets/VerletObject.h"
#include "physics/CollisionMask.h"
#include "saves/CopiedData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/lighting/Lighting.h"
#include "scene/objects/ObjectSystem.h"

#include "Color.h"
#include "Reflection.h"
#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zividuz::Physics {
class DistanceJoint;
class PhysicalPoint;
struct BodyCollision;
struct WallCollision;
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Graphics {
class BatchManager;
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics
namespace Zividuz::Gameplay::Logic {
class CircuitNode;
}

namespace Zividuz::Gameplay::Objects {

class Lamp : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    using Color = Framework::Color;

    static constexpr int32_t normalSprite = 0;
    static constexpr int32_t illuminationSprite = 1;
    // Frames from 2 to the end of the collection show a broken lamp. With 5 frames, brokenSprite
    // may be 2, 3 or 4, and the restore of a destroyed lamp refuses any other value.
    static constexpr int32_t brokenSpriteStart = 2;
    static constexpr float cutOffEffectProgress = 0.2f;
    static constexpr float bodyRadius = 6.0f;
    static constexpr float tearSpeed = 8.0f;
    static constexpr float breakSpeed = 4.0f;
    static constexpr int32_t holdSteps = 60;
    static constexpr Physics::CollisionMask cordCollideWith = static_cast<Physics::CollisionMask>(0x189843);
    static constexpr Physics::CollisionMask bodyCollideWith = static_cast<Physics::CollisionMask>(0x1c92cb);
    // CHARACTER, RAGDOLL and VEHICLE: what a falling lamp strikes.
    static constexpr Physics::CollisionMask tornCollideWith = static_cast<Physics::CollisionMask>(0x4000c);

    static const VerletObjectSettings cordSettings;

    // Constructor and destructor are just declared here: the unique_ptr members point to types
    // that are forward declared in this header, and destroying them needs the complete types.
    Lamp();
    ~Lamp() override;
    static void Describe(Reflection::TypeBuilder<Lamp>& type);

    // The world is taken by reference and must outlive the lamp. The LAMP creator first stores it
    // in ownedWorld and then passes that same object, which ties the two lifetimes together.
    Lamp& Initialize(ILampWorld& world, Vector2 hookPosition, Vector2 position, Color color, float intensity,
                     float radius, float bleeding, bool isCastingShadows, const std::string& spriteName,
                     bool isHanging, float initState, float flickering);
    // Builds the running parts from fields that are already restored. Data::OnLoad calls it after
    // copying the plain values, the cord and the node, and relies on it to have made lampPoint and
    // set the sprites, since it uses both right afterwards.
    void InitializeForLoad(ILampWorld& world);

    Logic::CircuitNode* get_CircuitNode() override;
    bool get_IsCordCutOff() const { return isCordCutOff; }
    bool IsHanging() const { return isHanging; }
    bool IsDestroyed() const { return isDestroyed; }
    Engine::AABB get_AABB() const;

    void OnChamberActivate();
    void OnChamberDeactivate();
    void Update();
    void Draw(Graphics::BatchManager& batches);
    void DrawLevelBackground(Graphics::BatchManager& batches);
    void DrawAdditive(Graphics::BatchManager& batches);
    void DrawCordJoint(Graphics::BatchManager& batches, Vector2 targetPoint);
    // Releases the hook pin; the cord's first point, or none for a cord without points.
    Physics::PhysicalPoint* LooseCord();
    void TestDestroy(Vector2 velocity);
    void Destroy();

    Body* _Holdable_Hold(Body* body, Engine::GameObject* holder, Vector2 position, Vector2 angle,
                         Engine::HoldType holdType, float smoothness) override;
    bool get__Holdable_DisablesCloak() override { return false; }
    void _Hurtable_Hurt(Engine::HurtType type, Engine::GameObject* aggressor, float amount, Vector2 force,
                        Vector2 position, Body* affectedBody) override;
    bool _Hurtable_AbsorbsDamage(Engine::HurtType type, Body* body) override;
    void _Hurtable_ForceVulnerability() override {}
    // Stunned and dead get the same answer from isDestroyed, so a whole lamp is neither and a
    // broken one is both at once.
    bool get__Hurtable_IsStunned() override { return isDestroyed; }
    bool get__Hurtable_IsDead() override { return isDestroyed; }

    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    void DisposeManaged() override;

    // Dereferences without a test, as LampPoint does, so neither may be called before the lamp is
    // initialized.
    ILampWorld& World() const { return *world; }
    // Can be null: the loader insists on a chain just for a hanging lamp, and then on at least one
    // point in it.
    VerletObject* Cord() const { return cord; }
    Physics::Bodies::SinglePointBody* LampBody() const { return lamp.get(); }
    Physics::PhysicalPoint& LampPoint() const { return *lampPoint; }
    Physics::DistanceJoint* CordJoint() const { return cordJoint.get(); }
    const std::optional<Scene::Lighting::Light>& Light() const { return light; }
    // Null when the lamp has no halo, so callers must test it.
    const LightHalo* Halo() const { return halo.get(); }
    const Graphics::SpriteCollection* Sprites() const { return lampSprites; }
    int32_t BrokenSprite() const { return brokenSprite; }
    float FlickerMultiplier() const { return flickerMultiplier; }
    Vector2 HaloPosition() const { return haloPosition; }
    // The brightness l(v) of the node's value: 0 at or below the on threshold.
    static float Brightness(float value);

    // Set by the level's creator or a restore; tests and strips pass their own world.
    std::unique_ptr<ILampWorld> ownedWorld;

    // The part of a lamp that survives a save. The hold counter and the flicker fields
    // (nextFlickerDepth, flickerMultiplier, flickerCounter, nextFlicker) have no place in it, so
    // nothing that depends on them may be expected to continue after a restore.
    struct Data : Saves::DataModel<Lamp> {
        bool isHanging = false, isDestroyed = false, isCordCutOff = false;
        Vector2 position, hookPosition;
        Color color{0, 0, 0, 0};
        float radius = 0, intensity = 0, invFlickering = 0, bleeding = 0;
        bool isCastingShadows = false;
        std::string spriteName;
        // Stored as a reference and not as a copy of the chain, so the link is resolved through
        // the save's table when loading; state works the same way.
        Saves::Ref cord;
        Saves::Ref state;
        Saves::CopiedData::PhysicalPointSmall lampPoint;
        // The default of -1 cannot be a real length. The loader asks for a finite number here and
        // lets negative ones pass, unlike the distances of a strip's joints.
        float cordJointDistance = -1.0f;
        int32_t brokenSprite = 0;

        void OnSave(Saves::DataInstances& instances, Lamp& lamp) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, Lamp& lamp) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    Vector2 hookPosition, position;
    int32_t holdCounter = 0;
    int32_t brokenSprite = 0;
    bool isHanging = false, isDestroyed = false, isCordCutOff = false;
    Color color{0, 0, 0, 0};
    float intensity = 0, radius = 0, invFlickering = 0, bleeding = 0;
    bool isCastingShadows = false;
    float nextFlickerDepth = 0.2f;
    float flickerMultiplier = 1.0f;
    float cordJointDistance = -1.0f;
    int32_t flickerCounter = 0;
    // Lies far before any time a clock will show, so the starting value never stands for a moment
    // still to come.
    double nextFlicker = -1e300;
    std::string spriteName;
    // Null until the lamp is set up; a restore without a circuit node fails.
    Logic::Nodes::State* state = nullptr;

private:
    void Release();
    void ResetHold();
    void OnCollision(const Physics::BodyCollision& collision);
    void OnWallCollision(const Physics::WallCollision& collision);
    float NodeValue() const;
    Color LitColor(float lightIntensity) const;

    ILampWorld* world = nullptr;
    std::optional<Scene::Lighting::Light> light;
    Graphics::Sprite* cordSprite = nullptr;
    Graphics::SpriteCollection* lampSprites = nullptr;
    // Members are destroyed in reverse order of declaration: the joint goes first, then the body,
    // then this point, so neither of the other two outlives it. Keep the three in this order.
    std::unique_ptr<Physics::PhysicalPoint> lampPoint;
    std::unique_ptr<Physics::Bodies::SinglePointBody> lamp;
    std::unique_ptr<Physics::DistanceJoint> cordJoint;
    // A fresh lamp owns its cord; a restored one's stays with the save's table.
    Engine::Owned<VerletObject> ownedCord;
    // The pointer to work with, whoever owns the chain: ownedCord is empty for a restored lamp,
    // and the save record reads this one too.
    VerletObject* cord = nullptr;
    Sounds::SoundDescription* destructionSound = nullptr;
    Sounds::SoundDescription* cablePullSound = nullptr;
    std::unique_ptr<Components::ImpactSound> impactSound;
    std::optional<Engine::TimeTracker> cordCutOffEffect;
    Vector2 haloPosition;
    // The lamp point's velocity as the step began: the speed it meets a wall with.
    Vector2 stepVelocity;
    std::unique_ptr<LightHalo> halo;
    uint32_t collisionToken = 0, wallToken = 0;
    bool hooked = false;
};

class LampSystem final : public Scene::ObjectSystemOf<Lamp> {
public:
    struct Data : Saves::DataModel<LampSystem> {
        Saves::RefList entities;
        void OnSave(Saves::DataInstances& instances, LampSystem& system) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, LampSystem& system) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit LampSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<LampSystem>& type);

    using Scene::ObjectSystemOf<Lamp>::Add;
    // Appends without looking for the same lamp, so adding one twice would list it twice and raise
    // EntitiesCount by two.
    void Add(Lamp& lamp) override { entities.push_back(&lamp); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void OnChamberActivate() override;
    void OnChamberDeactivate() override;
    void Update() override;
    void DrawLevelBackground(BatchManager& batches) override;
    void DrawBackground1(BatchManager& batches) override;
    void DrawAdditive(BatchManager& batches) override;
    void TakeOverIntersectingObjects(Scene::Chamber& from, Scene::Chamber& to) override;
    // Nothing is left to do at this point: the list is filled by Data::OnLoad, and each lamp
    // builds its own parts in its own record's OnLoad.
    void InitializeForLoad(Engine::GameSystem&) override {}

    std::vector<Lamp*> entities;
};

// Covers the lamp strips' records as well as the lamps', four in all.
void RegisterLampSavedTypes();

} // namespace Zividuz::Gameplay::Objects
