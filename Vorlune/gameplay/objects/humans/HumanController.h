/*
 * Keeps the state of one human's mind and delegates its conduct to one of three behaviour objects,
 * looked up by mode. Events such as sounds, fear and fire have entry points beside the regular
 * update, and share the same mode, alarm and timer fields with it. The timers, detector and aim
 * sweep sit in optionals, so a controller can exist without them, but the accessors that return
 * references need them filled first. A nested record holds plain copies of the fields that survive
 * a save, and restoring it starts by initializing the controller with its world.
 */
#pragma once
// A human's own mind. Each step it updates the human's sight, reacts to what it sees and hears,
// spreads panic between humans and asks its current behaviour (normal, panic or armed) to set
// and play an action mode; the human's control step reads the intentions it fills.
#include "engine/time/SweepVector2.h"
#include "engine/time/TimeTracker.h"
#include "engine/time/Timeout.h"
#include "gameplay/ai/AIController.h"
#include "gameplay/ai/EnemyDetector.h"
#include "gameplay/ai/HumanPersonality.h"
#include "saves/CopiedData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"

#include "Vector2.h"

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace Zividuz::Physics {
class Body;
class IPhysicsDebugDraw;
} // namespace Zividuz::Physics
namespace Zividuz::Sounds {
// Naming the underlying type makes this a complete type without its enumerators, so HearSound can
// take it by value. The type must match the one in the real definition.
enum class AISoundType : int32_t;
}
namespace Zividuz::Gameplay::Objects {
class Human;
class IHumanWorld;
class PlainDoor;
} // namespace Zividuz::Gameplay::Objects

namespace Zividuz::Gameplay::AI {

class HumanController : public AIController<Objects::Human> {
public:
    using Vector2 = Framework::Vector2;

    // These numbers index the behaviors array and are written to saves, so renumbering them would
    // change which behaviour an existing save selects.
    enum class BehaviorMode : int32_t { NORMAL = 0, PANIC = 1, ARMED = 2 };
    // Saved by number as well, so a new mode belongs at the end, after WORKING.
    enum class ActionMode : int32_t {
        IDLE = 0,
        THINKING = 1,
        WALKING = 2,
        AIMING = 3,
        CAUTIOUS = 4,
        CLIMBING = 5,
        TERRIFIED = 6,
        UTILITY = 7,
        WORKING = 8,
    };
    // Sizes the behaviors array and bounds the mode check on load: with 3, the numbers 0 to 2 pass
    // and 3 is rejected. It must grow together with BehaviorMode.
    static constexpr int32_t behaviorModeCount = 3;
    // One more than WORKING. The load check rejects 9 and above, so a mode added without raising
    // this count could be saved but not loaded again.
    static constexpr int32_t actionModeCount = 9;
    static const char* ActionModeName(ActionMode mode);

    static constexpr int32_t alarmThreshold = 60;
    static constexpr Vector2 disarmedSight{320.0f, 320.0f};
    static constexpr Vector2 armedSight{450.0f, 450.0f};
    static constexpr float fovAngle = 0.6981317f;

    // Memory of the last door used, so a human does not swing one back and forth.
    struct DoorInteraction {
        // A time so far in the past that, before the first interaction, the time elapsed since it
        // exceeds doorInteractionInterval for any ordinary clock reading.
        static constexpr double never = -922337203685.4766;
        static constexpr double doorInteractionInterval = 1.0;
        static constexpr float minDoorSeparation = 48.0f;
        double interactionTime = never;
        Vector2 position;
        float sidePosition = 0;
        // The struct keeps no clock, so the caller passes the time in. The check and
        // RememberInteraction need times from the same clock, or the stored time means nothing.
        bool CanInteract(double now, const Objects::PlainDoor& door, const HumanController& controller) const;
        void RememberInteraction(double now, const Objects::PlainDoor& door, const HumanController& controller);
        float Side(const Objects::PlainDoor& door, const HumanController& controller) const;
    };

    // One of the three behaviours, in BehaviorMode order.
    class BehaviorController {
    public:
        explicit BehaviorController(HumanController& parent) : parent(&parent) {}
        virtual ~BehaviorController() = default;
        // Until this has run, game is null. An override has to call this version or set game
        // itself.
        virtual void InitializeForLoad(Objects::IHumanWorld& world) { game = &world; }
        virtual void Reset(BehaviorMode previousMode, ActionMode actionMode, bool loud, bool taunted) = 0;
        virtual void SetActionMode(ActionMode actionMode) = 0;
        virtual void PlayActionMode(ActionMode actionMode) = 0;

        // A plain pointer back to the controller, set at construction and not owned.
        HumanController* parent;
        Objects::IHumanWorld* game = nullptr;
    };
    class NormalBehavior;
    class PanicBehavior;
    class ArmedBehavior;

    // The bound values in the order the record keeps them.
    struct Data : Saves::DataModel<HumanController> {
        int32_t visibilityFrames = 0;
        bool vehiclesInitialized = false;
        Saves::Ref controllee;
        bool canDropWeapon = true;
        bool isScientist = false;
        bool visionCone = true;
        HumanPersonality personality;
        // A copy by value of the live tracker's state. It keeps its earlier contents when the
        // controller has no tracker at the time of saving.
        Saves::CopiedData::TimeTracker defensiveTimeout;
        // The two modes as their numbers.
        int32_t mode = 0;
        // Kept as int32_t rather than as the enum, so that a bad number can be read, reported and
        // refused before it is cast.
        int32_t actionMode = 0;

        void OnSave(Saves::DataInstances& instances, HumanController& controller) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, HumanController& controller) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    HumanController() : HumanController(HumanPersonality()) {}
    explicit HumanController(const HumanPersonality& personality);
    ~HumanController() override;
    static void Describe(Reflection::TypeBuilder<HumanController>& type);

    void InitializeForLoad(Objects::IHumanWorld& world);
    // Replaces the behaviour of one mode (the behaviours' own work, and tests).
    void SetBehavior(BehaviorMode mode, std::unique_ptr<BehaviorController> behavior);
    // Neither the index nor the pointer is checked: the mode must be one of the three and its slot
    // must hold a behaviour.
    BehaviorController& Behavior(BehaviorMode mode) const { return *behaviors[static_cast<std::size_t>(mode)]; }

    void Update() override;
    // A call without a batch draws nothing, because the overload below needs one to draw into.
    void DrawDebug() override {}
    void DrawDebug(Physics::IPhysicsDebugDraw& batch) const;
    void Reset() override;
    // A new life of the human: the mind forgets its last one.
    void StartNewLife();

    void SetMode(BehaviorMode newMode, ActionMode newActionMode, bool loud, bool taunted);
    void SetActionMode(ActionMode newActionMode);
    void Panic(Vector2 position);
    void Burning();
    void Confuse();
    void HearSound(Vector2 position, float attenuation, Sounds::AISoundType soundType);
    void OnPropagateFear(Vector2 position);
    void OnBeforeDetectEnemies(std::vector<Physics::Body*>& bodies);
    void ThinkAboutMonster();
    void PropagatePanic();
    void InteractWithObjects();
    void ResetValues();
    bool CanInteractWithDoor(const Objects::PlainDoor& door) const;
    void RememberInteractionWithDoor(const Objects::PlainDoor& door);
    // Tests the optional first, so a controller without a detector answers false, whereas
    // Detector() must not be called in that state.
    bool IsBeingDetected() const { return detector && detector->IsEnemyBeingDetected(); }

    EnemyDetector& Detector() { return *detector; }
    const EnemyDetector& Detector() const { return *detector; }
    Engine::Timeout<ActionMode>& ActionTimeout() { return *timeout; }
    Engine::Timeout<Vector2>& FearTimeout() { return *fearTimeout; }
    Engine::TimeTracker& FearPropagationTimer() { return *fearPropagationTimer; }
    Engine::TimeTracker& DefensiveTimeout() { return *defensiveTimeout; }
    Engine::TimeTracker& WalkToTargetUpdate() { return *walkToTargetUpdate; }
    Engine::TimeTracker& HearSoundCooldown() { return *hearSoundCooldown; }
    Engine::SweepVector2& AimSweep() { return *aimSweep; }
    double Now() const;

    // The fields, in the order the mind declares them.
    DoorInteraction doorInteraction;
    HumanPersonality personality;
    BehaviorMode mode = BehaviorMode::NORMAL;
    ActionMode actionMode = ActionMode::IDLE;
    bool continueWalkingNearLadder = false;
    bool visionCone = true;
    bool isTaunted = false;
    // Empty means that no position is waiting, which a plain Vector2 could not tell apart from the
    // origin.
    std::optional<Vector2> delayedFearPosition;
    int32_t walkDirection = 0;
    int32_t climbDirection = 1;
    int32_t alarm = 0;
    bool canDropWeapon = true;
    bool isScientist = false;
    bool vehiclesInitialized = false;
    bool isConfused = false;
    // Data::OnLoad sets this as its last step, once the saved fields are in place.
    bool initAfterLoad = false;
    float distanceRandom = 1.0f;
    double confuseEndTime = 0;
    int32_t interactionCounter = 0;

private:
    Objects::IHumanWorld* world = nullptr;
    std::optional<Engine::Timeout<ActionMode>> timeout;
    std::optional<Engine::Timeout<Vector2>> fearTimeout;
    // Indexed by BehaviorMode. The owned pointers and the declared destructor keep the controller
    // from being copied or moved, so a behaviour's parent pointer stays valid for as long as the
    // controller lives.
    std::array<std::unique_ptr<BehaviorController>, behaviorModeCount> behaviors;
    std::optional<EnemyDetector> detector;
    std::optional<Engine::TimeTracker> fearPropagationTimer, defensiveTimeout, walkToTargetUpdate, hearSoundCooldown;
    std::optional<Engine::SweepVector2> aimSweep;
    std::vector<Physics::Body*>* tmpBodies = nullptr;
};

} // namespace Zividuz::Gameplay::AI
