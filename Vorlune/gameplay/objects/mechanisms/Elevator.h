#pragma once
// A lift car on two rails between the floors its map marks. The circuit picks the floor (the
// state's value cut to a whole number); the car runs 2 pixels a step, shakes the camera when it
// arrives and hums while it travels. Its floor, ceiling and wall are gate bodies that carry
// whatever stands on them; a red lamp hangs under the ceiling.
#include "gameplay/objects/mechanisms/ObjectSystemData.h"

#include "engine/objects/GameObject.h"
#include "engine/objects/Owned.h"
#include "engine/time/SweepFloat.h"
#include "gameplay/objects/scenery/LightHalo.h"
#include "saves/CopiedData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/lighting/Lighting.h"
#include "scene/objects/ObjectSystem.h"
#include "sound/SoundPath.h"
#include "vocabulary/ElevatorConfig.h"

#include "Vector2.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zividuz::Graphics {
class Sprite;
}
namespace Zividuz::Sounds {
class SoundDescription;
class SoundSource;
} // namespace Zividuz::Sounds
namespace Zividuz::Gameplay::Logic::Nodes {
class State;
}
namespace Zividuz::Gameplay::Objects::Components {
class GateBodies;
}

namespace Zividuz::Gameplay::Objects {

class IMechanismWorld;

class Elevator final : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    static constexpr uint32_t capabilities = 0x400; // CIRCUIT_OBJECT
    static constexpr float speed = 120.0f;
    static constexpr Vector2 lampOffset{0.0f, -52.0f};
    static const Sounds::SoundPath actionParameter;

    struct Data : Saves::DataModel<Elevator> {
        std::vector<float> floors;
        float minFloor = 0, maxFloor = 0, oldPosition = 0, position = 0;
        Vector2 basePosition;
        int32_t currentFloor = 0, nextFloor = 0, queuedFloor = -1;
        ElevatorConfig config = ElevatorConfig::FULLY_OPEN;
        Saves::Ref state;
        Saves::CopiedData::SweepFloat floorProgress;
        void OnSave(Saves::DataInstances& instances, Elevator& elevator) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, Elevator& elevator) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    Elevator();
    ~Elevator() override;
    static void Describe(Reflection::TypeBuilder<Elevator>& type);

    // No floor found, or a default floor that is not one of them, fails naming where.
    static void Validate(int32_t defaultFloor, std::size_t floorCount, const std::string& where);

    Elevator& Initialize(IMechanismWorld& world, int32_t defaultFloor, ElevatorConfig config,
                         const std::vector<Vector2>& floorPositions);
    void InitializeForLoad(IMechanismWorld& world);
    void SetFloor(int32_t index, Vector2 marker);
    void Update();
    // The car between the last two steps (lerp 0 .. 1), and the lamp's light of this frame.
    void Draw(float lerp);
    void DrawRails();
    void DrawRail(float dx);
    // The lamp's halo, in the additive pass.
    void DrawAdditive();

    void DisposeManaged() override;
    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    Logic::CircuitNode* get_CircuitNode() override;

    Vector2 CurrentPosition() const { return Vector2(basePosition.X, position); }
    Logic::Nodes::State* StateNode() const { return state; }
    Components::GateBodies* Floor() const { return floor.get(); }
    Components::GateBodies* Ceiling() const { return ceiling.get(); }
    Components::GateBodies* Side() const { return side.get(); }
    Sounds::SoundSource* Motor() const { return sound.get(); }
    const std::optional<Scene::Lighting::Light>& Lamp() const { return ceilingLight; }
    // Where the side wall's sprite sits for a car at x: 24 beyond the closed side.
    static float SideSpriteX(ElevatorConfig config, float x);

    std::vector<float> floors;
    float minFloor, maxFloor;
    Vector2 basePosition;
    int32_t currentFloor = 0, nextFloor = 0, queuedFloor = -1;
    float position = 0, oldPosition = 0;
    std::optional<Engine::SweepFloat> floorProgress;
    bool needsToCorrectPositions = true;
    ElevatorConfig config = ElevatorConfig::FULLY_OPEN;
    Vector2 lightOffset = lampOffset;
    // Set by the level's creator; tests pass their own world.
    std::unique_ptr<IMechanismWorld> ownedWorld;

private:
    void ReleaseParts();

    IMechanismWorld* world = nullptr;
    Logic::Nodes::State* state = nullptr;
    const Graphics::Sprite* backgroundSprite = nullptr;
    const Graphics::Sprite* bottomSprite = nullptr;
    const Graphics::Sprite* topSprite = nullptr;
    const Graphics::Sprite* sideSprite = nullptr;
    const Graphics::Sprite* railTopSprite = nullptr;
    const Graphics::Sprite* railSprite = nullptr;
    const Graphics::Sprite* railBottomSprite = nullptr;
    Sounds::SoundDescription* elevatorSound = nullptr;
    std::unique_ptr<Sounds::SoundSource> sound;
    Engine::Owned<Components::GateBodies> floor, ceiling, side;
    std::optional<Scene::Lighting::Light> ceilingLight;
    std::optional<LightHalo> ceilingLightHalo;
};

class ElevatorSystem final : public Scene::ObjectSystemOf<Elevator> {
public:
    struct Data : ObjectSystemData<ElevatorSystem, Elevator> {
        const char* RecordName() const override { return "Zividuz.Gameplay.Objects.ElevatorSystem+Data"; }
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit ElevatorSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<ElevatorSystem>& type);

    std::vector<Elevator*> entities;

    using Scene::ObjectSystemOf<Elevator>::Add;
    void Add(Elevator& elevator) override { entities.push_back(&elevator); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void DisposeManaged() override;
    void Update() override;
    void DrawBackground1(Graphics::BatchManager& batches) override;
    void DrawBackground2(Graphics::BatchManager& batches) override;
    void DrawAdditive(Graphics::BatchManager& batches) override;
    void InitializeForLoad(Engine::GameSystem&) override {}
};

} // namespace Zividuz::Gameplay::Objects
