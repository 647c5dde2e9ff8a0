#pragma once
// The wall switch: the creature grabs its grip and pulls it along its travel, or a possessed
// human flips it in one go. Its position is a circuit state; a second state enables it. A
// one-shot switch stays put once moved out of its rest position (until the circuit puts it
// back), a toggle takes every new position as its rest, and a timed switch snaps back after its
// timeout with a countdown and a blinking lamp. Four looks: slide, lever, detonator, derelict.
#include "gameplay/objects/mechanisms/ObjectSystemData.h"

#include "engine/math/AABB.h"
#include "engine/objects/GameObject.h"
#include "engine/time/SweepFloat.h"
#include "engine/time/SweepVector2.h"
#include "engine/time/TimeTracker.h"
#include "saves/CopiedData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/lighting/Lighting.h"
#include "scene/objects/ObjectSystem.h"
#include "vocabulary/PowerSwitchVariant.h"

#include "Color.h"
#include "Vector2.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Zividuz::Graphics {
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics
namespace Zividuz::Physics {
class PhysicalPoint;
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Sounds {
class SoundDescription;
}
namespace Zividuz::Gameplay::Logic::Nodes {
class State;
}

namespace Zividuz::Gameplay::Objects {

class IMechanismWorld;

// The look of one variant; an empty name means no such sprite.
struct PowerSwitchSettings {
    using Vector2 = Framework::Vector2;
    using Color = Framework::Color;
    std::string backgroundSprite, lightSpriteOn, lightSpriteOff, gripSprite;
    bool isGripRotated = false, gripInBackground = false;
    Vector2 lightOffsetOn, lightOffsetOff, gripOffsetOn, gripOffsetOff;
    Color colorOn, colorOff;
    bool operator==(const PowerSwitchSettings&) const = default;
    static void Describe(Reflection::TypeBuilder<PowerSwitchSettings>& type);
};

class PowerSwitch : public Engine::GameObject {
public:
    using Vector2 = Framework::Vector2;
    using Color = Framework::Color;
    // INTERACTIVE, IMPERSONATION_INTERACTIVE, CIRCUIT_OBJECT, UNGRABBABLE_THROUGH_WALL
    static constexpr uint32_t capabilities = 0x20700;
    static constexpr float threshold = 10.0f;
    static constexpr float feedback = 12.0f;
    static constexpr float countdownSeconds = 2.0f;
    static constexpr float releaseSeconds = 0.6f;
    static constexpr float restoredCooldown = 0.5f;
    static constexpr int32_t holdSteps = 5;
    static const std::array<PowerSwitchSettings, 4> powerSwitchModes;
    static const std::array<const char*, 2> timerPaths;

    // Everything but the two timers goes in before the rebuild, which makes the timers anew
    // (with a 0.5 s cooldown); the saved timers are put into them after it.
    struct Data : Saves::DataModel<PowerSwitch> {
        PowerSwitchSettings settings;
        Vector2 gripMovementNormal;
        Vector2 position;
        Saves::Ref state;
        Saves::Ref enabledState;
        bool isNormalOn = false;
        bool isTimed = false;
        bool isToggle = false;
        float timeout = 0.0f;
        float internalEnabled = 0.0f;
        int32_t soundVariant = 0;
        Saves::CopiedData::TimeTracker timeoutTracker;
        Saves::CopiedData::TimeTracker changeCooldown;
        Data() { changeCooldown.p = restoredCooldown; }
        void OnSave(Saves::DataInstances& instances, PowerSwitch& powerSwitch) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, PowerSwitch& powerSwitch) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    PowerSwitch();
    ~PowerSwitch() override;
    static void Describe(Reflection::TypeBuilder<PowerSwitch>& type);

    // A variant outside the four looks is the slide's.
    static const PowerSwitchSettings& SettingsOf(PowerSwitchVariant variant);

    PowerSwitch& Initialize(IMechanismWorld& world, Vector2 position, bool isNormalOn, bool isTimed, float timeout,
                            int32_t soundVariant, PowerSwitchVariant variant, bool isToggle, bool isEnabled,
                            float stateChangeCooldown);
    void InitializeForLoad(IMechanismWorld& world);
    Vector2 GetGripPosition() const;
    void ChangeState(float value);
    void UpdateState(Vector2 pull);
    void Update();
    void Draw();
    void RenderGrip();

    void DisposeManaged() override;
    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    Logic::CircuitNode* get_CircuitNode() override;
    Logic::Nodes::State* get_EnabledState() const { return enabledState; }
    Vector2 get_Position() const { return position; }
    bool get__Interactive_DisablesCloak() override { return false; }
    bool get__Interactive_CanInteract() override;
    bool get__Interactive_CanInteractWithCobweb() override;
    bool get__ImpersonationInteractive_CanDisplayPrompt() override;
    void _Interactive_OnStartInteraction(MonsterNode*, Physics::Body*) override {}
    void _Interactive_OnStopInteraction(MonsterNode*, Physics::Body*) override {}
    Physics::Body* _Interactive_OnContinueInteraction(MonsterNode* node, Physics::Body* own, Vector2 pull,
                                                      bool& forceRelease) override;
    void _ImpersonationInteractive_OnImpersonationInteraction(GameObject* interacting, Vector2 direction) override;

    Logic::Nodes::State* StateNode() const { return state; }
    Physics::Bodies::SinglePointBody& GripBody() const { return *gripBody; }
    const Engine::SweepFloat& FeedbackPosition() const { return *feedbackPosition; }
    const Engine::SweepVector2& GripSweep() const { return *gripSweep; }
    const Engine::SweepFloat& EnabledSweep() const { return *enabledSweep; }
    const Engine::SweepFloat& ColorSweep() const { return *colorSweep; }
    const Engine::TimeTracker& TimeoutTracker() const { return *timeoutTracker; }
    const Engine::TimeTracker& ChangeCooldown() const { return *changeCooldown; }
    const std::optional<Scene::Lighting::Light>& SwitchLight() const { return switchLight; }
    bool HasLamps() const { return switchLightSpriteOn && switchLightSpriteOff; }
    Sounds::SoundDescription* TimerSound() const { return timerSound; }
    bool IsTimerSoundPlayed() const { return isTimerSoundPlayed; }
    int32_t IsHolding() const { return isHolding; }
    // The seconds left of a timed switch's timeout (its elapsed time held to 0 .. timeout).
    float Remaining() const;
    // The lamp light's blink in a timed switch's last 2 s: 0 or 1.
    static float BlinkIntensity(float remaining);

    bool isToggle = false;
    bool isNormalOn = false;
    bool isTimed = false;
    float timeout = 0.0f;
    float internalEnabled = 0.0f;
    int32_t soundVariant = 0;
    PowerSwitchSettings settings;
    Vector2 position;
    Vector2 gripMovementNormal{1.0f, 0.0f};
    // Set by the level's creator or a restore; tests pass their own world.
    std::unique_ptr<IMechanismWorld> ownedWorld;

private:
    friend struct Data;
    void InitializeCore(IMechanismWorld& world, float cooldown);
    bool IsAtRest() const;
    void PlayOneShot(Sounds::SoundDescription* sound);

    IMechanismWorld* world = nullptr;
    const Graphics::Sprite* powerSwitch = nullptr;
    const Graphics::SpriteCollection* switchLightSpriteOn = nullptr;
    const Graphics::SpriteCollection* switchLightSpriteOff = nullptr;
    const Graphics::Sprite* switchGrip = nullptr;
    Logic::Nodes::State* state = nullptr;
    Logic::Nodes::State* enabledState = nullptr;
    std::optional<Engine::SweepFloat> feedbackPosition;
    std::optional<Engine::SweepVector2> gripSweep;
    std::optional<Engine::TimeTracker> timeoutTracker;
    std::optional<Engine::TimeTracker> changeCooldown;
    std::optional<Engine::SweepFloat> colorSweep;
    std::optional<Engine::SweepFloat> enabledSweep;
    std::optional<Scene::Lighting::Light> switchLight;
    Sounds::SoundDescription* gripSound = nullptr;
    Sounds::SoundDescription* timerSound = nullptr;
    std::unique_ptr<Physics::PhysicalPoint> gripPoint;
    std::unique_ptr<Physics::Bodies::SinglePointBody> gripBody;
    int32_t isHolding = 0;
    bool isTimerSoundPlayed = true;
    Engine::AABB aabb{};
};

class PowerSwitchSystem final : public Scene::ObjectSystemOf<PowerSwitch> {
public:
    struct Data : Saves::DataModel<PowerSwitchSystem> {
        Saves::RefList entities;
        void OnSave(Saves::DataInstances& instances, PowerSwitchSystem& system) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, PowerSwitchSystem& system) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit PowerSwitchSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<PowerSwitchSystem>& type);

    std::vector<PowerSwitch*> entities;

    using Scene::ObjectSystemOf<PowerSwitch>::Add;
    void Add(PowerSwitch& powerSwitch) override { entities.push_back(&powerSwitch); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void Update() override;
    void DrawLevelBackground(Graphics::BatchManager& batches) override;
    void InitializeForLoad(Engine::GameSystem&) override {}
};

} // namespace Zividuz::Gameplay::Objects
