#pragma once
// A piece of furniture or machinery the creature smashes. One class serves the 35 kinds: the
// kind's shared blueprint dresses the prop (look, body, layer, obstacle, sounds, particles and,
// for machines, a powered layer, a light and an idle sound); the prop owns health, collision
// damage, destruction and its spreading up a stack, power through its circuit node, the idle
// sound, drawing on one of four layers, and saving.
#include "animation/AnimationStates.h"
#include "animation/AnimationSystem.h"
#include "engine/math/FloatRect.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/Owned.h"
#include "gameplay/objects/props/IPropWorld.h"
#include "gameplay/world/ExplosionTargets.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/lighting/Lighting.h"
#include "scene/objects/ObjectSystem.h"
#include "sound/SoundPath.h"
#include "sound/SoundSource.h"
#include "vocabulary/DestructiblePropType.h"

#include "Reflection.h"
#include "Vector2.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zividuz::Physics {
class PhysicalPoint;
struct BodyCollision;
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Animation {
struct AnimationBatches;
}

namespace Zividuz::Gameplay::Objects {

class Obstacle;
class DestructiblePropSystem;

enum class DestructiblePropLayer : int32_t {
    LEVEL_BACKGROUND = 0,
    CHARACTER_LAYER_BACK = 1,
    CHARACTER_LAYER_FRONT = 2,
    LEVEL_FOREGROUND = 3,
    COUNT = 4,
};
void DescribeType(Reflection::TypeBuilder<DestructiblePropLayer>& type);

class DestructibleProp : public Engine::GameObject, public IDestructibleProp {
public:
    using Vector2 = Framework::Vector2;
    using Color = Framework::Color;
    static constexpr int32_t kinds = 35;
    static constexpr float defaultHealth = 10.0f;
    static constexpr float damageThreshold = 6.5f;
    static constexpr Physics::CollisionMask collideWith = static_cast<Physics::CollisionMask>(0x10800A);

    // The kinds' shared behaviour; a blueprint keeps no per-prop state.
    class PropBlueprint {
    public:
        virtual ~PropBlueprint() = default;
        virtual void Setup(DestructibleProp& prop, Vector2 originalPosition, Vector2 markerSize) = 0;
        virtual void OnDestroy(DestructibleProp& prop) = 0;
        virtual void SetupObstacle(DestructibleProp&) {}
    };
    // One class a kind (the three monitors share one with data); PropBlueprints.cpp.
    class ToiletBlueprint;
    class SinkBlueprint;
    class TVStockBlueprint;
    class TVNewsBlueprint;
    class TVCodeBlueprint;
    class TVBlueprint;
    class TVNoiseBlueprint;
    class FanBlueprint;
    class ComputerBlueprint;
    class OfficeDeskBlueprint;
    class OfficeChairBlueprint;
    class ComputerMonitorBlueprint;
    class UrinalBlueprint;
    class ForkliftWreckBlueprint;
    class MechWreckBlueprint;
    class MinecartWreckBlueprint;
    class JunkyardCraneClampBlueprint;
    class JunkyardCraneBlueprint;
    class MinecartBlueprint;
    class BufferStopBlueprint;
    class AdBlueprint;
    class ShipWindowBlueprint;
    class CabinetBlueprint;
    class VendingMachineBlueprint;
    class DrawerBlueprint;
    class LabGlasswareBlueprint;
    class LabMicroscopeBlueprint;
    class LabTubeRackBlueprint;
    class LabBurnerBlueprint;
    class MainframeBlueprint;
    class EmptyJarBlueprint;
    class LockerBlueprint;
    class RadioBlueprint;

    // Position then size, relative to the prop's position, by monitor variant.
    static const std::array<Engine::FloatRect, 3> screenSizes;
    static const Sounds::SoundPath instanceParamPath;
    static const Sounds::SoundPath modeParamPath;
    // Indexed by kind; filled on first use.
    static const std::array<PropBlueprint*, kinds>& Blueprints();
    // The screen rectangle of a monitor variant, which wraps as the monitor's sprite does.
    static const Engine::FloatRect& ScreenSize(int32_t variant) { return screenSizes[static_cast<uint32_t>(variant) % 3u]; }

    struct Data : Saves::DataModel<DestructibleProp> {
        Saves::Ref parentSystem;
        float health = defaultHealth;
        bool isDestroyed = false, spawnsObstacle = false, isFront = false;
        DestructiblePropType type = DestructiblePropType::TOILET;
        DestructiblePropLayer layer = DestructiblePropLayer::LEVEL_BACKGROUND;
        Vector2 originalPosition, markerSize;
        int32_t variant = 0, destroyedVariant = 0;
        Saves::Ref circuitNode;
        Saves::Ref chamber;
        Saves::Ref obstacle;
        Saves::RefList stackedProps;

        void OnSave(Saves::DataInstances& instances, DestructibleProp& prop) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, DestructibleProp& prop) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    DestructibleProp();
    ~DestructibleProp() override;
    static void Describe(Reflection::TypeBuilder<DestructibleProp>& type);

    DestructibleProp& Initialize(IPropWorld& world, Scene::Chamber* chamber, Vector2 position, Vector2 size,
                                 DestructiblePropType type, int32_t variant, int32_t destroyedVariant, bool isOn);
    void InitializeForLoad(IPropWorld& world);

    void Destroy(Vector2 direction, Vector2 hitPosition) override;
    void FindStacks();
    void Update();
    void Draw(Graphics::BatchManager& batches);
    void Draw(const Animation::AnimationBatches& batches);
    void OnChamberActivate(int32_t index);
    void OnChamberDeactivate();
    void SetParent(DestructiblePropSystem* system) { parentSystem = system; }
    DestructiblePropLayer get_Layer() const { return layer; }
    void SetDebug(bool) {}
    void SetSoundMode(float value);

    bool IsOn() const;
    bool IsOff() const { return !IsOn(); }
    bool IsDestroyed() const { return isDestroyed; }
    // Graph conditions over this prop.
    Animation::AnimationConnection::Condition OnCondition();
    Animation::AnimationConnection::Condition OffCondition();
    Animation::AnimationConnection::Condition DestroyedCondition();

    IPropWorld& World() const { return *world; }
    Animation::AnimationStates& States() { return *states; }
    Physics::Bodies::SinglePointBody* Body() const { return body.get(); }
    Obstacle* GetObstacle() const { return obstacle; }
    // A fresh prop owns its obstacle; a restored one's stays with the save's table.
    void AdoptObstacle(Engine::Owned<Obstacle> made);

    void Body_OnCollision(const Physics::BodyCollision& collision);

    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    Logic::CircuitNode* get_CircuitNode() override;
    void DisposeManaged() override;

    // Set by the level's creator or a restore; tests pass their own world.
    std::unique_ptr<IPropWorld> ownedWorld;

    PropBlueprint* blueprint = nullptr;
    DestructiblePropLayer layer = DestructiblePropLayer::LEVEL_BACKGROUND;
    DestructiblePropType type = DestructiblePropType::TOILET;
    IPropWorld::Particles explosionParticles = IPropWorld::Particles::RUBBLE;
    bool hasExplosionParticles = false;
    Scene::Chamber* chamber = nullptr;
    int32_t variant = 0;
    int32_t destroyedVariant = 0;
    int32_t explosionParticlesAmount = 0;
    bool isFront = false;
    bool hasBody = true;
    bool spawnsObstacle = false;
    bool isDestroyed = false;
    bool chamberActive = false;
    float globalIdlePlaybackTime = 0.0f;
    float radius = 1.0f;
    float upwardDestructionPropagation = 0.0f;
    float health = defaultHealth;
    Animation::AnimationSystem* animation = nullptr;
    Animation::AnimationSystem* animationLayer = nullptr;
    Vector2 oldDirection{1.0f, 0.0f}, direction{1.0f, 0.0f};
    std::optional<Scene::Lighting::Light> light;
    Logic::CircuitNode* circuitNode = nullptr;
    Vector2 originalPosition;
    Vector2 position;
    Vector2 markerSize;
    Engine::FloatRect animatedPart;
    std::function<void(DestructibleProp&)> CustomAction;
    DestructiblePropSystem* parentSystem = nullptr;
    std::vector<DestructibleProp*> stackedProps;
    std::unique_ptr<Sounds::SoundSource> soundSource;
    Sounds::SoundDescription* idleSound = nullptr;
    int32_t idleInstanceParamIndex = -1;
    int32_t idleModeParamIndex = -1;
    int32_t index = 0;
    float soundMode = 0.0f;
    Sounds::SoundDescription* destructionSound = nullptr;

    // Blueprints' helpers: a sound description by path, a light of the level at the prop's
    // position (none without lighting), the prop's own sound source.
    Sounds::SoundDescription* Sound(const std::string& path);
    void MakeLight(float radius, float bleeding, Color color, float intensity);
    void MakeSoundSource();

private:
    void SetDestroyed();
    void PropagateDestruction(Vector2 direction);
    void PlayIdleSound();
    void Release();

    IPropWorld* world = nullptr;
    std::unique_ptr<Animation::AnimationStates> states;
    std::unique_ptr<Physics::PhysicalPoint> point;
    std::unique_ptr<Physics::Bodies::SinglePointBody> body;
    uint32_t collisionToken = 0;
    bool hooked = false;
    Engine::Owned<Obstacle> ownedObstacle;
    Obstacle* obstacle = nullptr;
};

class DestructiblePropSystem final : public Scene::ObjectSystemOf<DestructibleProp> {
public:
    struct Data : Saves::DataModel<DestructiblePropSystem> {
        Saves::RefList entities;
        void OnSave(Saves::DataInstances& instances, DestructiblePropSystem& system) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, DestructiblePropSystem& system) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit DestructiblePropSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<DestructiblePropSystem>& type);

    using Scene::ObjectSystemOf<DestructibleProp>::Add;
    void Add(DestructibleProp& prop) override;
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    int32_t Count() const { return EntitiesCount(); }
    DestructibleProp& Item(int32_t i) const { return *entities.at(static_cast<size_t>(i)); }
    void OnChamberActivate() override;
    void OnChamberDeactivate() override;
    void Update() override;
    void DrawLevelBackground(BatchManager& batches) override;
    void DrawBackground1(BatchManager& batches) override;
    void DrawForeground1(BatchManager& batches) override;
    void InitializeForLoad(Engine::GameSystem&) override {}
    void PostLevelLoad() override;
    // Refuses a prop whose layer lies outside the four, naming it.
    void AssignToLayers();

    std::vector<DestructibleProp*> entities;
    std::array<std::vector<DestructibleProp*>, static_cast<size_t>(DestructiblePropLayer::COUNT)> layers;
};

void RegisterPropSavedTypes();

} // namespace Zividuz::Gameplay::Objects
