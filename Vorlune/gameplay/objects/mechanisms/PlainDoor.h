/*
 * Declares a door driven by a swept wing offset and a handful of flags, and the object system that
 * keeps, updates and draws such doors. A fresh door is set up by Initialize and a restored one by
 * InitializeForLoad; sprites, sounds, timers, animation and bodies are declared null or empty, so
 * most of the class is of use only after one of the two. Humans come in through Open and Close,
 * the creature through the _Interactive_ methods, and damage through _Hurtable_Hurt or Destroy.
 * The wing curves and the sound filter hold no state of their own about the door and look back at
 * it through a raw parent pointer.
 */
#pragma once
// The ordinary one-wing door: a grating, wooden, barred or steel wing hung in a frame, seen from
// the side. Humans open it in front of them and close it behind them, and may lock it; the
// creature swings it by grabbing the wing, knocks on it, and tears it off or smashes it when its
// dash (or vortex) is strong enough for the door's kind. The wing blocks bodies and hides what
// lies behind it only while it is (nearly) closed; its creaks and slams reach the AI through a
// filter that depends on who last used it.
#include "gameplay/IParticleSetWorld.h"
#include "gameplay/objects/components/GrabForceTrack.h"
#include "gameplay/objects/mechanisms/ObjectSystemData.h"

#include "animation/AnimationCurve.h"
#include "engine/math/AABB.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/Handle.h"
#include "engine/objects/Owned.h"
#include "engine/time/SweepFloat.h"
#include "engine/time/TimeTracker.h"
#include "saves/CopiedData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/objects/ObjectSystem.h"
#include "sound/AISoundPropagation.h"
#include "vocabulary/MaterialType.h"

#include "FrameworkTypes.h"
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
class AnimationState;
class AnimationStates;
class AnimationSystem;
} // namespace Zividuz::Animation
namespace Zividuz::Graphics {
class Sprite;
}
namespace Zividuz::Physics {
class PhysicalPoint;
struct BodyCollision;
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Scene {
class Chamber;
}
namespace Zividuz::Sounds {
class SoundDescription;
}

namespace Zividuz::Gameplay::Objects {

class IMechanismWorld;
class MonsterNode;
class Zividuz;
struct ObstacleConfig;

// The two bases serve different callers: GameObject brings the hurt, interaction and material
// calls, while IBreakableDoor offers just a strength and a way to destroy, for code that need not
// know which kind of door it breaks.
class PlainDoor : public Engine::GameObject, public IBreakableDoor {
public:
    using Vector2 = Framework::Vector2;
    using Body = Physics::Body;
    // Three bits are set, 0x1000, 0x100 and 0x2, for the three capabilities named. The class
    // overrides the matching groups of methods below, so the mask and the overrides have to change
    // together.
    static constexpr uint32_t capabilities = 0x1102; // HURTABLE, INTERACTIVE, MATERIAL
    static constexpr float wingDistance = 24.0f;
    static constexpr float closeTime = 0.5f;
    static constexpr float shutTime = 0.3f;
    static constexpr float creakThresholdDelta = 0.01f;
    static constexpr float shutThresholdSpeed = 2.5f;
    static constexpr float knockSpeed = 3.0f;
    // Sizes the three detector arrays at the end of the class alike, so a valid detector index is
    // 0 to 3.
    static constexpr int32_t detectorCount = 4;

    // The names of one kind of door; a new one is the grating kind.
    struct PlainDoorConfig {
        // These are asset names, not loaded assets. A kind that leaves a field untouched shows or
        // plays the grating's asset for it.
        std::string spriteOpenedLeft = "Objects/door_grating_left";
        std::string spriteOpenedRight = "Objects/door_grating_right";
        std::string spriteClosed = "Objects/door_grating_closed";
        std::string spriteFrame = "Objects/door_frame_grating";
        std::string spriteFrameBack = "Objects/door_grating_back_frame";
        std::string spriteFrameHolderUp = "Objects/door_grating_frame_holder_up";
        std::string spriteFrameHolderDown = "Objects/door_grating_frame_holder_down";
        std::string knockSound = "sounds/demolition/obstacles/vent_pound_strong";
        std::string creakSound = "sounds/doors/door_creak_grating";
        std::string closeSound = "sounds/doors/door_close_grating";
        std::string shutSound = "sounds/doors/door_shut_grating";
        std::string lockSound = "sounds/doors/door_lock_grating";
        static void Describe(Reflection::TypeBuilder<PlainDoorConfig>& type);
    };

    // A wing curve: state when fully open, nextState when closed, whatever the animation's time.
    class ReactiveDoorState : public Animation::Curves::StateCurve<Vector2> {
    public:
        ReactiveDoorState() = default;
        ReactiveDoorState(const PlainDoor* parent, Vector2 state, Vector2 nextState, float scale)
            : parent(parent), scale(scale), state(state), nextState(nextState)
        {
        }
        Vector2 GetValue() const;
        // Drops all three arguments and forwards to the overload without them, which ties the
        // curve to the door instead of to a playback position.
        Vector2 GetValue(Animation::AnimationState&, float, float) const override { return GetValue(); }
        static void Describe(Reflection::TypeBuilder<ReactiveDoorState>& type);

        // Borrowed: the curve must not be evaluated once the door is gone.
        const PlainDoor* parent = nullptr;
        float scale = 0.0f;
        Vector2 state, nextState;
    };

    // Who hears the door: never its user, everyone while nobody uses it, otherwise only the
    // user's enemies.
    class SoundSieve : public Sounds::IAISoundSieve {
    public:
        SoundSieve() = default;
        explicit SoundSieve(PlainDoor* parent) : parent(parent) {}
        bool CanObjectHearSound(Engine::GameObject* listener) override;
        static void Describe(Reflection::TypeBuilder<SoundSieve>& type);

        PlainDoor* parent = nullptr;
    };

    // What a saved door keeps. Bodies, sprites, sounds, timers and the current user are not in it,
    // so after a load they start afresh or are rebuilt from the strength and the world.
    struct Data : Saves::DataModel<PlainDoor> {
        Saves::Ref chamber;
        Vector2 position;
        bool isLeft = false;
        bool isOpened = false;
        bool isLocked = false;
        bool isLockedForAI = false;
        bool isDemolished = false;
        bool canBeLocked = false;
        int32_t strength = 0;
        // A copy of the sweep and not just a flag, since isOpened alone cannot tell how far the
        // wing has got.
        Saves::CopiedData::SweepFloat wingOffset;
        void OnSave(Saves::DataInstances& instances, PlainDoor& door) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, PlainDoor& door) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    static const PlainDoorConfig defaultConfig;
    // One entry for each strength from 0 to 4. Strength travels as a plain integer through
    // Initialize and the saved record, so the table should be read through ConfigFor and not
    // indexed directly.
    static const std::array<PlainDoorConfig, 5> doorConfigs;
    // Strengths outside 0 .. 4 take the grating kind.
    static const PlainDoorConfig& ConfigFor(int32_t strength);

    PlainDoor();
    ~PlainDoor() override;
    static void Describe(Reflection::TypeBuilder<PlainDoor>& type);

    // The door keeps the world only as a raw pointer, so the world must outlive it. A creator gets
    // this by storing the world in ownedWorld first and passing the reference on.
    PlainDoor& Initialize(IMechanismWorld& world, Scene::Chamber* chamber, Vector2 position, int32_t strength, bool isLeft);
    // Takes nothing but the world, so position, strength, side and flags must already be in the
    // members when it is called.
    void InitializeForLoad(IMechanismWorld& world);
    void Update();
    void DrawBackground(const Animation::AnimationBatches& batches);
    void DrawForeground(const Animation::AnimationBatches& batches);

    // What humans use.
    void Open(Engine::GameObject* user, float speed);
    void Close(Engine::GameObject* user, float speed, bool lock);
    bool CanAIInteract(Engine::GameObject* character) const;
    float GetSideDistance(float x) const;
    bool get_CanInteract() const;
    bool get_CanBeLocked() const;
    int32_t get_Strength() const { return strength; }
    Vector2 get_Position() const { return position; }

    // The creature's vortex tearing at the wing.
    void UnattachByTentacleVortex(Zividuz& creature, Vector2 push, Body& body);
    // Tears the wing off as a loose obstacle, once; the wing's body that took the push, or null.
    Body* Demolish(Body* body, Vector2 push);
    // Takes the base and detector bodies out of the simulation.
    void RemoveBaseReferences();
    void DetectObstacles(const Physics::BodyCollision& collision);

    // IBreakableDoor
    float Strength() override { return static_cast<float>(strength); }
    // Breaking through the interface is the same path as tearing the wing off. The body that
    // Demolish returns is dropped here, so a caller that wants to keep hold of it has to call
    // Demolish itself.
    void Destroy(Body* body, Vector2 force) override { Demolish(body, force); }

    // GameObject
    void DisposeManaged() override;
    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem* game, uint32_t subtype) override;
    void _Hurtable_ForceVulnerability() override {}
    // Answers true for every hurt type and body, whether or not the wing still hangs.
    bool _Hurtable_AbsorbsDamage(Engine::HurtType, Body*) override { return true; }
    void _Hurtable_Hurt(Engine::HurtType type, Engine::GameObject* aggressor, float amount, Vector2 force,
                        Vector2 position, Body* affectedBody) override;
    // Stunned and dead are the same condition here: the door goes from whole to dead in one step,
    // with no stunned phase between.
    bool get__Hurtable_IsStunned() override { return isDemolished; }
    bool get__Hurtable_IsDead() override { return isDemolished; }
    void _Interactive_OnStartInteraction(MonsterNode*, Body*) override {}
    // Called while the creature holds on, with the force it applies. forceRelease is passed by
    // reference so that the door can end the grab from its side.
    Body* _Interactive_OnContinueInteraction(MonsterNode* node, Body* own, Vector2 force, bool& forceRelease) override;
    void _Interactive_OnStopInteraction(MonsterNode* node, Body* own) override;
    bool get__Interactive_DisablesCloak() override { return false; }
    // Shares the test that humans use, so a change to get_CanInteract also changes when the
    // creature may interact.
    bool get__Interactive_CanInteract() override { return get_CanInteract(); }
    bool get__Interactive_CanInteractWithCobweb() override { return false; }
    Scene::MaterialType get__Material_GetMaterial() override;

    // The sweep does not exist until it has been emplaced; 0 is returned until then, so callers
    // need not test the optional.
    float Openness() const { return wingOffset ? wingOffset->current : 0.0f; }
    Physics::Bodies::SinglePointBody* BaseBody() const { return baseBody.get(); }
    Physics::Bodies::SinglePointBody* Detector(int32_t i) const
    {
        // The array does no range check, so i must lie in 0 to 3; -1 would turn into a huge index.
        // The body stays owned by the door, and the result is null where none has been made.
        return closeDetectTriggers[static_cast<std::size_t>(i)].get();
    }
    bool AreBodiesInSimulation() const;
    const Engine::AABB& Box() const { return aabb; }
    Engine::GameObject* User() const { return user.Value(); }
    const PlainDoorConfig& Config() const { return *config; }
    const ObstacleConfig& DestroyedDoorConfig() const { return *destroyedDoorConfig; }
    Engine::GameObject* DemolishedWing() const { return demolishedWing; }
    // The animation pointers start null, so this accessor and the next one may be called only once
    // both have been set.
    Animation::AnimationSystem& WingAnimation() const { return *animation; }
    Animation::AnimationNode& DoorAnimation() const { return *doorAnimation; }
    SoundSieve& Sieve() { return soundSieve; }

    Vector2 position;
    int32_t strength = 0;
    bool isLeft = false;
    // Not in the saved record, while isLeft is, so it has to be worked out again after a load.
    float directionMultiplier = 1.0f;
    bool isOpened = false;
    bool isLocked = false;
    bool isLockedForAI = false;
    bool canBeLocked = true;
    // Also what the hurt interface reports as stunned and dead. It is part of the record, so a
    // torn-off wing can stay off after a load.
    bool isDemolished = false;
    bool canCreak = true;
    bool isMovingBodies = false;
    Scene::Chamber* chamber = nullptr;
    // Optional because a sweep runs on the world's clock, which the door does not have when it is
    // constructed. The timers below are optional for the same reason, and dereferencing any of
    // them before it is emplaced is undefined.
    std::optional<Engine::SweepFloat> wingOffset;
    float oldWingOffset = 0.0f;
    std::optional<Engine::TimeTracker> obstacleTimer, aiTimer, interactionCooldown, shutSoundTimer, creakSoundTimer,
        knockTime, aiInteractionCooldown, userHoldTimer;
    Components::GrabForceTrack grabTrack;
    // Set by the level's creator or a restore; tests pass their own world.
    std::unique_ptr<IMechanismWorld> ownedWorld;

private:
    void UpdateDetectorStates();
    void PlaceDetectors();
    void PlayKnock(Vector2 at);
    void PlayFiltered(Sounds::SoundDescription* sound, float rangeScale, Sounds::AISoundType type);
    void ReleaseBodies();
    bool IsVisible() const;

    IMechanismWorld* world = nullptr;
    // Borrowed from static data and never deleted. Starting at the default kind lets Config() be
    // dereferenced before a strength has been chosen.
    const PlainDoorConfig* config = &defaultConfig;
    // The sieve is a member and points back at its own door, so the two live and die together. A
    // memberwise copy of a door would carry a sieve that still points at the first one; doors are
    // therefore handed around by pointer.
    SoundSieve soundSieve{this};
    // Shared, so that an obstacle built from it can keep it after the door is gone.
    std::shared_ptr<ObstacleConfig> destroyedDoorConfig;
    const Graphics::Sprite* closedSprite = nullptr;
    const Graphics::Sprite* openedSprite = nullptr;
    const Graphics::Sprite* frameForeground = nullptr;
    const Graphics::Sprite* frameBackground = nullptr;
    const Graphics::Sprite* frameHolderUp = nullptr;
    const Graphics::Sprite* frameHolderDown = nullptr;
    Sounds::SoundDescription* knockSound = nullptr;
    Sounds::SoundDescription* creakSound = nullptr;
    Sounds::SoundDescription* closeSound = nullptr;
    Sounds::SoundDescription* shutSound = nullptr;
    Sounds::SoundDescription* lockSound = nullptr;
    std::unique_ptr<Animation::AnimationStates> states;
    Animation::AnimationNode* doorAnimation = nullptr;
    Animation::AnimationSystem* animation = nullptr;
    // Declared before the body that stands on it. Members are destroyed in reverse order, so the
    // body goes first and never outlives its point; the detectors below keep the same order.
    std::unique_ptr<Physics::PhysicalPoint> basePoint;
    std::unique_ptr<Physics::Bodies::SinglePointBody> baseBody;
    std::array<std::unique_ptr<Physics::PhysicalPoint>, detectorCount> detectorPoints;
    std::array<std::unique_ptr<Physics::Bodies::SinglePointBody>, detectorCount> closeDetectTriggers;
    std::array<Vector2, detectorCount> closeDetectOffsets;
    Engine::Handle<> user;
    Engine::AABB aabb;
    // A plain pointer that keeps nothing alive, so it is valid only while the loose wing exists.
    Engine::GameObject* demolishedWing = nullptr;
    bool bodiesInSimulation = false;
};

class PlainDoorSystem final : public Scene::ObjectSystemOf<PlainDoor> {
public:
    struct Data : ObjectSystemData<PlainDoorSystem, PlainDoor> {
        // A fixed string and not one derived from the C++ type, so renaming the class leaves the
        // record's name as it was.
        const char* RecordName() const override { return "Zividuz.Gameplay.Objects.PlainDoorSystem+Data"; }
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    explicit PlainDoorSystem(uint32_t subtype = 0);
    static void Describe(Reflection::TypeBuilder<PlainDoorSystem>& type);

    // Borrowed pointers in the order the doors were added; the vector does not keep a door alive.
    std::vector<PlainDoor*> entities;

    using Scene::ObjectSystemOf<PlainDoor>::Add;
    // Appends without looking for duplicates, so a door must be added once; a second call would
    // list and count it twice.
    void Add(PlainDoor& door) override { entities.push_back(&door); }
    int32_t EntitiesCount() const override { return static_cast<int32_t>(entities.size()); }
    void DisposeManaged() override;
    void Update() override;
    void DrawBackground1(Graphics::BatchManager& batches) override;
    void DrawForeground2(Graphics::BatchManager& batches) override;
    // The system itself has nothing to rebuild after a load; doors have their own
    // InitializeForLoad.
    void InitializeForLoad(Engine::GameSystem&) override {}
};

} // namespace Zividuz::Gameplay::Objects
