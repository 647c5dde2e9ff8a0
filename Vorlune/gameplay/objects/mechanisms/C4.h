/*
 * Declares a one-shot charge, its saved record and the system that drives all listed charges. A
 * charge needs Initialize or Data::OnLoad before anything else, since its world, state and sprites
 * start as null. After that the system forwards updates, chamber activation and drawing to each
 * charge, and previousState decides whether these still have any effect.
 */
#pragma once
// A demolition charge on a wall, with the polygon of the wall it destroys. When its `state`
// turns on it goes off once: particles, a blast the AI hears, a scorch mark, a shake, a physics
// blast and every foreground tile whose centre lies inside the polygon taken out of the level.
#include "gameplay/objects/mechanisms/ObjectSystemData.h"

#include "engine/objects/GameObject.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/Level.h"
#include "scene/lighting/Lighting.h"
#include "scene/objects/ObjectSystem.h"

#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Zividuz::Graphics {
class Sprite;
}
namespace Zividuz::Physics {
class CollisionBucket;
}
namespace Zividuz::Sounds {
class SoundDescription;
}
namespace Zividuz::Gameplay::Logic::Nodes {
class State;
}

namespace Zividuz::Gameplay::Objects {

class IMechanismWorld;

class C4 : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    static constexpr uint32_t capabilities = 0x400; // CIRCUIT_OBJECT
    // Both are counted in calls of Update: the lamp is lit for counts 0 to 15 of 0 to 63.
    static constexpr int32_t blinkPeriod = 64;
    static constexpr int32_t litFrames = 16;

    // Holds only what cannot be looked up again; the polygon is in level coordinates.
    struct Data : Saves::DataModel<C4> {
        Vector2 position;
        Vector2 direction;
        std::vector<Vector2> polygon;
        // Saved so that a spent charge does not go off again after a load.
        bool previousState = false;
        bool isLethal = true;
        Saves::Ref state;
        void OnSave(Saves::DataInstances& instances, C4& charge) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, C4& charge) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    C4();
    ~C4() override;
    static void Describe(Reflection::TypeBuilder<C4>& type);

    // With pointsAreRelative false and at least one point, the position argument is ignored in
    // favour of the first point.
    C4& Initialize(IMechanismWorld& world, bool triggered, Vector2 position, const std::vector<Vector2>& points,
                   bool pointsAreRelative);
    void InitializeForLoad(IMechanismWorld& world);
    void Arm();
    void MountWire();
    void Update();
    void OnChamberActivate();
    void StartExplosionAnimation();
    void ExplodeLevel();
    void Draw();

    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    Logic::CircuitNode* get_CircuitNode() override;
    Vector2 get_Position() const { return position; }
    Vector2 Direction() const { return direction; }
    const std::vector<Vector2>& Polygon() const { return polygon; }
    Logic::Nodes::State* State() const { return state; }
    // Also true for a charge created as triggered, although it never ran a blast.
    bool HasExploded() const { return previousState; }
    int32_t BlinkFrames() const { return blinkFrames; }
    bool isLethal = true;
    // What the last ExplodeLevel handed to the level.
    const Scene::Level::TileLinesToRemove& TilesToRemove() const { return tilesToRemove; }
    // The buckets come from the foreground layer and are not owned here.
    const std::vector<Physics::CollisionBucket*>& BucketsToRebuild() const { return bucketsToRebuild; }

    // Set by the level's creator or a restore; tests pass their own world.
    std::unique_ptr<IMechanismWorld> ownedWorld;

private:
    friend struct Data;
    // Points to ownedWorld or to a world passed in by the caller, which must then outlive the
    // charge.
    IMechanismWorld* world = nullptr;
    bool previousState = false;
    int32_t blinkFrames = 0;
    Vector2 position;
    // Unit length when set by Initialize; Draw uses it to turn the sprite.
    Vector2 direction{1, 0};
    std::vector<Vector2> polygon;
    Logic::Nodes::State* state = nullptr;
    const Graphics::Sprite* c4Sprite = nullptr;
    const Graphics::Sprite* explosionSplat = nullptr;
    Sounds::SoundDescription* armingSound = nullptr;
    Sounds::SoundDescription* mountingSound = nullptr;
    Sounds::SoundDescription* explosionSound = nullptr;
    // Empty when the world has no lighting, so Draw tests it first.
    std::optional<Scene::Lighting::Light> alarmLight;
    std::vector<Physics::CollisionBucket*> bucketsToRebuild;
    Scene::Level::TileLinesToRemove tilesToRemove{128};
};

class C4System final : public Scene::ObjectSystemOf<C4> {
public:
    struct Data : ObjectSystemData<C4System, C4> {
        // The same text is registered by Data::Describe in C4.cpp; change both together.
        const char* RecordName() const override { return "Zividuz.Gameplay.Objects.C4System+Data"; }
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit C4System(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<C4System>& type);

    // Plain pointers in the order added, which is also the order of updating and drawing; the
    // system does not delete them.
    std::vector<C4*> entities;

    using Scene::ObjectSystemOf<C4>::Add;
    void Add(C4& charge) override { entities.push_back(&charge); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void Update() override;
    void OnChamberActivate() override;
    void DrawBackground1(Graphics::BatchManager& batches) override;
    // Nothing to do here, since each charge is set up by its own record's OnLoad.
    void InitializeForLoad(Engine::GameSystem&) override {}
};

} // namespace Zividuz::Gameplay::Objects
