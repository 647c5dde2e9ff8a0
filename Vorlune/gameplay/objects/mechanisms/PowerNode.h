#pragma once
// The wall battery behind a breakable cover. With the cover gone, the creature grabs the plug of
// a full battery: its skill charge is refilled at once and the battery drains into it over a
// second, with shocks and discharges towards it, while the circuit output falls from 1 to 0.
// After a 2 s pause the battery recharges while its input is on, opens its shutter and raises
// its output back to 1. The output is a filter node, so a drained battery switches off what is
// wired to it.
#include "gameplay/objects/mechanisms/ObjectSystemData.h"

#include "engine/math/AABB.h"
#include "engine/math/FloatRect.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/Handle.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "engine/objects/Owned.h"
#include "engine/time/SweepFloat.h"
#include "engine/time/TimeTracker.h"
#include "saves/CopiedData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/lighting/Lighting.h"
#include "scene/objects/ObjectSystem.h"
#include "sound/SoundPath.h"

#include "Color.h"
#include "Vector2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace Zividuz::Graphics {
class Sprite;
}
namespace Zividuz::Physics {
class PhysicalPoint;
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Scene {
class Chamber;
}
namespace Zividuz::Sounds {
class SoundDescription;
class SoundSource;
} // namespace Zividuz::Sounds
namespace Zividuz::Gameplay::Logic::Nodes {
class Filter;
}

namespace Zividuz::Gameplay::Objects {

class IMechanismWorld;
class Obstacle;
struct ObstacleConfig;

class PowerNode : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    using Color = Framework::Color;
    static constexpr uint32_t capabilities = 0x500; // INTERACTIVE, CIRCUIT_OBJECT
    static constexpr std::array<Vector2, 4> lightsOffsets{Vector2(-21, -20), Vector2(18, -20), Vector2(18, 17),
                                                          Vector2(-21, 17)};
    static constexpr Vector2 plugOffset{-5.0f, 8.0f};
    static constexpr Color sparkColor{64, 255, 255, 255};
    static constexpr Color chargedColor{64, 255, 255, 255};
    static constexpr Color drainedColor{255, 0, 0, 255};
    static constexpr Color almostChargedColor{255, 255, 0, 255};
    static constexpr float progressLightIntensity = 0.4f;
    static constexpr float dischargeSeconds = 1.0f;
    static constexpr float sparkSeconds = 0.05f;
    static constexpr float drainDelaySeconds = 2.0f;
    static constexpr int32_t coverSize = 32;
    static const Sounds::SoundPath chargeParam;

    // The cover, the battery and the plain numbers go in before the rebuild; the timers and the
    // shutter's sweep, which the rebuild makes anew, after it.
    struct Data : Saves::DataModel<PowerNode> {
        Saves::Ref chamber;
        Vector2 position;
        Saves::Ref cover;
        Saves::Ref battery;
        float chargingSpeed = 0.0f;
        float batteryCharge = 0.0f;
        bool isDraining = false;
        bool isExposed = false;
        Saves::Ref chargingMonster;
        Saves::CopiedData::TimeTracker dischargeTime;
        Saves::CopiedData::TimeTracker sparkTime;
        Saves::CopiedData::TimeTracker drainDelayTime;
        Saves::CopiedData::SweepFloat doorAnimation;
        void OnSave(Saves::DataInstances& instances, PowerNode& node) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, PowerNode& node) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    PowerNode();
    ~PowerNode() override;
    static void Describe(Reflection::TypeBuilder<PowerNode>& type);

    PowerNode& Initialize(IMechanismWorld& world, Scene::Chamber* chamber, Vector2 position, float initInput,
                          float initOutput, float chargingSpeed, bool isReinforced);
    void InitializeForLoad(IMechanismWorld& world);
    void Update();
    // Into the sprites' sheet batches, with this frame's lights.
    void Draw();
    void Cover_OnDestroy();
    void SetExposed();

    void DisposeManaged() override;
    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    Logic::CircuitNode* get_CircuitNode() override;
    void _Interactive_OnStartInteraction(MonsterNode* node, Physics::Body* own) override;
    Physics::Body* _Interactive_OnContinueInteraction(MonsterNode* node, Physics::Body* own, Vector2 force,
                                                      bool& forceRelease) override;
    void _Interactive_OnStopInteraction(MonsterNode*, Physics::Body*) override {}
    bool get__Interactive_CanInteract() override { return true; }
    bool get__Interactive_CanInteractWithCobweb() override { return true; }
    bool get__Interactive_DisablesCloak() override { return false; }

    Logic::Nodes::Filter* Battery() const { return battery; }
    Obstacle* Cover() const { return cover; }
    Physics::Bodies::SinglePointBody& PlugBody() const { return *plugBody; }
    // The creature being charged while it lives; null otherwise.
    Zividuz* ChargingMonster() const;
    const Engine::TimeTracker& DischargeTime() const { return *dischargeTime; }
    const Engine::TimeTracker& SparkTime() const { return *sparkTime; }
    const Engine::TimeTracker& DrainDelayTime() const { return *drainDelayTime; }
    const Engine::SweepFloat& DoorAnimation() const { return *doorAnimation; }
    const ObstacleConfig& CoverConfig() const { return *coverConfig; }
    Sounds::SoundSource* ChargeSource() const { return chargeSource.get(); }
    int32_t ChargeParamIndex() const { return chargeParamIndex; }
    // The battery lamps, the spark and the progress light (absent without lighting).
    const std::array<std::optional<Scene::Lighting::Light>, 4>& BatteryLights() const { return batteryLights; }
    const std::optional<Scene::Lighting::Light>& ProgressLight() const { return progressLight; }
    const std::optional<Scene::Lighting::Light>& SparkLight() const { return sparkLight; }
    // The shutter's drawn offset and the flash factor of the output's ramp, as the frame draws them.
    static float DoorOffset(float doorAnimation);
    static float FlashFactor(float batteryCharge, float output);

    Scene::Chamber* chamber = nullptr;
    Vector2 position;
    float chargingSpeed = 0.0f;
    float batteryCharge = 0.0f;
    bool isDraining = false;
    bool isExposed = false;
    // Set by the level's creator or a restore; tests pass their own world.
    std::unique_ptr<IMechanismWorld> ownedWorld;

private:
    friend struct Data;
    void InitializeCore(IMechanismWorld& world);
    void Unhook();
    Vector2 Plug() const { return position + plugOffset; }

    IMechanismWorld* world = nullptr;
    // A fresh node owns its cover; a restored one's stays with the save's table.
    Engine::Owned<Obstacle> ownedCover;
    Obstacle* cover = nullptr;
    std::shared_ptr<ObstacleConfig> coverConfig;
    uint32_t destroyToken = 0;
    bool hooked = false;
    // The cover the handler is hooked to, while it lives: a restored node and its cover are both
    // the save table's, and either may go first.
    Engine::Handle<> hookedCover;
    Logic::Nodes::Filter* battery = nullptr;
    Engine::Handle<Zividuz> chargingMonster;
    const Graphics::Sprite* powerNode = nullptr;
    const Graphics::Sprite* chargingBar = nullptr;
    const Graphics::Sprite* fullyChargedBar = nullptr;
    const Graphics::Sprite* lightSprite = nullptr;
    const Graphics::Sprite* leftDoor = nullptr;
    const Graphics::Sprite* rightDoor = nullptr;
    Engine::FloatRect innerRect;
    Sounds::SoundDescription* chargeSound = nullptr;
    Sounds::SoundDescription* electricShockSound = nullptr;
    std::unique_ptr<Sounds::SoundSource> chargeSource;
    int32_t chargeParamIndex = -1;
    std::optional<Engine::TimeTracker> dischargeTime, sparkTime, drainDelayTime;
    std::optional<Engine::SweepFloat> doorAnimation;
    std::unique_ptr<Physics::PhysicalPoint> plugPoint;
    std::unique_ptr<Physics::Bodies::SinglePointBody> plugBody;
    std::array<std::optional<Scene::Lighting::Light>, 4> batteryLights;
    std::optional<Scene::Lighting::Light> sparkLight, progressLight;
    Engine::AABB aabb{};
};

class PowerNodeSystem final : public Scene::ObjectSystemOf<PowerNode> {
public:
    struct Data : ObjectSystemData<PowerNodeSystem, PowerNode> {
        const char* RecordName() const override { return "Zividuz.Gameplay.Objects.PowerNodeSystem+Data"; }
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit PowerNodeSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<PowerNodeSystem>& type);

    std::vector<PowerNode*> entities;

    using Scene::ObjectSystemOf<PowerNode>::Add;
    void Add(PowerNode& node) override { entities.push_back(&node); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void Update() override;
    void DrawLevelBackground(Graphics::BatchManager& batches) override;
    void InitializeForLoad(Engine::GameSystem&) override {}
};

} // namespace Zividuz::Gameplay::Objects
