#pragma once
// The large powered door: a 24 x 64 metal panel that a circuit opens and closes. Mounted in the
// ceiling it drops to close; mounted in the floor it rises to close. A motor turns while the
// panel moves, two lock bolts slide apart before it leaves and together after it arrives, and a
// fall ends in a thud of smoke, sparks and a shake. A column of gate bodies follows the panel.
// The creature can hammer on it (the knock alarms humans); it never breaks and hurts nobody.
#include "gameplay/objects/mechanisms/ObjectSystemData.h"

#include "animation/AnimationStates.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/Owned.h"
#include "engine/time/TimeTracker.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/objects/ObjectSystem.h"
#include "sound/SoundPath.h"
#include "vocabulary/DoorMode.h"
#include "vocabulary/MaterialType.h"

#include "Vector2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zividuz::Animation {
struct AnimationBatches;
class AnimationNode;
class AnimationSystem;
} // namespace Zividuz::Animation
namespace Zividuz::Graphics {
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics
namespace Zividuz::Physics {
struct BodyCollision;
}
namespace Zividuz::Scene {
class Chamber;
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

class Door : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    static constexpr uint32_t capabilities = 0x1400; // CIRCUIT_OBJECT, MATERIAL
    static constexpr int32_t leftLockSkin = 0;
    static constexpr int32_t rightLockSkin = 1;
    static constexpr int32_t mainDoorSkin = 2;
    static constexpr int32_t width = 24;
    static constexpr int32_t height = 64;
    static constexpr Vector2 lockOpenOffset{12.0f, 0.0f};
    static constexpr std::array<Vector2, 2> doorOpenedOffsets{Vector2(0.0f, -64.0f), Vector2(0.0f, 64.0f)};
    static constexpr float knockSpeed = 3.0f;
    static constexpr float knockSeconds = 0.2f;
    static const Sounds::SoundPath actionParam;

    // Everything the restore step reads, so all of it goes in before it.
    struct Data : Saves::DataModel<Door> {
        Saves::Ref chamber;
        Saves::Ref state;
        Saves::Ref operating;
        float openingTimeScaler = 0.0f;
        float closingTimeScaler = 0.0f;
        Vector2 doorPosition;
        Vector2 doorOpenedOffset;
        DoorMode mode = DoorMode::CLOSE_TO_CEILING;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, Door& door) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    Door();
    ~Door() override;
    static void Describe(Reflection::TypeBuilder<Door>& type);

    // A mode outside the enumeration or a scaler that is no number fails naming where.
    static void Validate(DoorMode mode, float openingTimeScaler, float closingTimeScaler, const std::string& where);
    // Four times the slope of the eased curve; it sets the motor's speed.
    static float ComputeDoorSlerpDT(float x);

    Door& Initialize(IMechanismWorld& world, Scene::Chamber* chamber, Vector2 doorPosition, DoorMode mode, bool opened,
                     float openingTimeScaler, float closingTimeScaler);
    void InitializeForLoad(IMechanismWorld& world);
    void Update();
    void OnChamberActivate();
    void OnChamberDeactivate();
    // The panel (BG1), then the plate, motor, sheath and locks (FG2).
    void Draw(const Animation::AnimationBatches& batches);
    void DrawForeground(const Animation::AnimationBatches& batches);
    void SetOpened();
    void SetClosed();
    void StopMotor();

    void DisposeManaged() override;
    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    Logic::CircuitNode* get_CircuitNode() override;
    Scene::MaterialType get__Material_GetMaterial() override { return Scene::MaterialType::METAL; }
    Logic::Nodes::State* get_OperatingState() const { return operating; }
    Components::GateBodies* get_Bodies() const { return bodies.get(); }

    Logic::Nodes::State* StateNode() const { return state; }
    Animation::AnimationSystem& LockAnimation() const { return *lockAnimation; }
    // The still and moving states of the lock animation, and the panel phases inside the motions.
    Animation::AnimationState& Opened() const;
    Animation::AnimationState& Closed() const;
    Animation::AnimationSystem& Opening() const { return *opening; }
    Animation::AnimationSystem& Closing() const { return *closing; }
    Animation::AnimationNode& DoorOpening() const { return *doorOpening; }
    Animation::AnimationNode& DoorClosing() const { return *doorClosing; }
    Animation::AnimationNode& EngineAnimation() const { return *engineAnimation; }
    Sounds::SoundSource* MotorSource() const { return openSoundSource.get(); }
    // The motor's current skin: 1 - mode while the opening's panel phase runs, else mode.
    int32_t EngineSkin() const;
    bool IsAnimating() const { return isAnimating; }
    void Body_OnCollision(const Physics::BodyCollision& collision);

    DoorMode mode = DoorMode::CLOSE_TO_CEILING;
    Vector2 doorPosition;
    Vector2 doorOpenedOffset;
    Vector2 platePosition, enginePosition, sheathPosition, lockPosition;
    float openingTimeScaler = 1.0f;
    float closingTimeScaler = 1.0f;
    Scene::Chamber* chamber = nullptr;
    // Set by the level's creator; tests pass their own world.
    std::unique_ptr<IMechanismWorld> ownedWorld;

private:
    friend class DoorSystem;
    void CreateAnimation(float openingParameter, float closingParameter);
    Animation::AnimationSystem& BuildOpening(float x);
    Animation::AnimationSystem& BuildClosing(float x);
    void StartMotion(Animation::AnimationState& motion);
    void SnapTo(bool opened);
    // The end of a panel phase: the motor stops and operating drops.
    void PanelArrived();
    void AnimationFinish();
    void FallCloseProcess();
    void FallOpenProcess();
    void SetAction(float value);
    void Publish(float value);

    IMechanismWorld* world = nullptr;
    Logic::Nodes::State* state = nullptr;
    Logic::Nodes::State* operating = nullptr;
    Engine::Owned<Components::GateBodies> bodies;
    uint32_t collisionToken = 0;
    std::optional<Engine::TimeTracker> knockTime;
    Sounds::SoundDescription* knockSound = nullptr;
    Sounds::SoundDescription* openSound = nullptr;
    std::unique_ptr<Sounds::SoundSource> openSoundSource;
    const Graphics::Sprite* doorMain = nullptr;
    const Graphics::Sprite* doorPlate = nullptr;
    const Graphics::Sprite* sheath = nullptr;
    const Graphics::SpriteCollection* engine = nullptr;
    const Graphics::SpriteCollection* lockLeft = nullptr;
    const Graphics::SpriteCollection* lockRight = nullptr;
    std::unique_ptr<Animation::AnimationStates> states;
    Animation::AnimationSystem* lockAnimation = nullptr;
    Animation::AnimationNode* opened = nullptr;
    Animation::AnimationNode* closed = nullptr;
    Animation::AnimationSystem* opening = nullptr;
    Animation::AnimationSystem* closing = nullptr;
    Animation::AnimationNode* doorOpening = nullptr;
    Animation::AnimationNode* doorClosing = nullptr;
    Animation::AnimationNode* engineAnimation = nullptr;
    bool isAnimating = false;
    // The panel phase of the running motion has ended (its process fires once).
    bool panelArrived = true;
};

class DoorSystem final : public Scene::ObjectSystemOf<Door> {
public:
    struct Data : ObjectSystemData<DoorSystem, Door> {
        const char* RecordName() const override { return "Zividuz.Gameplay.Objects.DoorSystem+Data"; }
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit DoorSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<DoorSystem>& type);

    std::vector<Door*> entities;

    using Scene::ObjectSystemOf<Door>::Add;
    void Add(Door& door) override { entities.push_back(&door); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void DisposeManaged() override;
    void OnChamberActivate() override;
    void OnChamberDeactivate() override;
    void Update() override;
    void DrawBackground1(Graphics::BatchManager& batches) override;
    void DrawForeground2(Graphics::BatchManager& batches) override;
    void InitializeForLoad(Engine::GameSystem&) override {}
};

} // namespace Zividuz::Gameplay::Objects
