#pragma once
// A human of the level: scientist, worker, guard or soldier. It walks in a platformer body,
// falls into its corpse as a ragdoll, carries a weapon, a shield, a burner and an item, and is
// driven through its brain by its own mind or by the creature that possesses it. The level's
// human manager owns every human in a pool. What each member does so far, and what later work
// fills, is listed in this folder's README.
#include "animation/AnimationConnection.h"
#include "animation/AnimationStates.h"
#include "engine/math/AABB.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/Owned.h"
#include "engine/time/SweepFloat.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/Affiliations.h"
#include "gameplay/ai/Brain.h"
#include "gameplay/objects/components/Antenna.h"
#include "gameplay/objects/components/Burner.h"
#include "gameplay/objects/components/ItemDrop.h"
#include "gameplay/objects/components/Shield.h"
#include "gameplay/objects/humans/HumanAnimationClass.h"
#include "gameplay/sequences/SequenceHuman.h"
#include "saves/CopiedData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "scene/objects/LevelObjectSeams.h"
#include "sound/SoundPath.h"
#include "vocabulary/HumanConfig.h"

#include "Color.h"
#include "Vector2.h"

#include <array>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zividuz::Animation {
class AnimationNode;
class AnimationSystem;
class AnimationEventTimeline;
struct AnimationBatches;
} // namespace Zividuz::Animation
namespace Zividuz::Physics {
class PhysicalPoint;
struct BodyCollision;
namespace Bodies {
class PlatformerBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Sounds {
class SoundDescription;
class SoundSource;
} // namespace Zividuz::Sounds
namespace Zividuz::Gameplay::AI {
class HumanController;
}
namespace Zividuz::Gameplay::Weapons {
class Weapon;
}

namespace Zividuz::Gameplay::Objects {

class HumanCorpse;
class HumanManager;
class IHumanWorld;
class PlainDoor;
class Vehicle;

class Human : public Engine::GameObject, public Scene::LevelHuman, public Sequences::SequenceHuman {
    friend class HumanManager;

public:
    using Vector2 = Framework::Vector2;

    // HURTABLE, IMPALEABLE, CAN_HEAR_SOUNDS, CHARACTER, FOLLOWABLE, HAS_BODY, HAS_BRAIN, MATERIAL,
    // BOMB_TARGET.
    static constexpr uint32_t capabilities = 0x50FE;

    static constexpr float animationStateTransitionDelay = 0.02f;
    static constexpr float movingAnimationStateTransitionDelay = 0.05f;
    static constexpr float maxRunScaler = 4.0f;
    static constexpr float maxBackwardsRunScaler = 4.0f;
    static constexpr float xMovement = 3.6f;
    static constexpr float yMovement = 1.5f;
    static constexpr float bodyPartRadius = 7.0f;
    static constexpr float midBodyPartRadius = 5.0f;
    static constexpr float bodyPartSeparation = 13.0f;
    static constexpr float bodyRadius = 20.0f;
    static constexpr float fullHeight = 40.0f;
    static constexpr float sqrDeadSeparation = 507.0f;
    static constexpr float invMaxHealth = 0.001f;
    static constexpr int32_t antennaPoints = 4;

    static constexpr Vector2 eyesOffset{0.0f, -19.5f};
    static constexpr Vector2 legsOffset{0.0f, 13.0f};
    static constexpr Vector2 feetOffset{0.0f, 20.0f};
    static constexpr Vector2 right{1.0f, 0.0f};
    static constexpr Vector2 armedOffset{0.0f, 4.0f};
    static constexpr Vector2 lyingArmedOffset{0.0f, 22.0f};
    static const Sounds::SoundPath& instancePath();

    // The brain through which the human's mind, or the creature possessing it, drives it.
    class HumanBrain : public Components::Brain {
    public:
        explicit HumanBrain(Human& owner);
        bool IsImpersonableByTadpole() override { return true; }
        bool CanTransformInto() override;
        float RangeMultiplier() override { return 2.0f; }
        bool ShowCursor() override;
        void CompleteUltimateImpersonation() override;
        int32_t HostilityLevel() override;
        Components::ThreatLevel ThreatLevel() override;
        Vector2 BowelPosition(float t) override;
        int32_t NodesWorth() override { return 2; }
        Engine::AABB get__Followable_AABB() override;
        Vector2 _Followable_Position(float t) override;
        Vector2 get__Followable_ChamberPosition() override;
        Vector2 get__Followable_Velocity() override;
        void StartImpersonation(Engine::Controller* controller, PlayerImpersonation* impersonation) override;
        void EndImpersonation() override;
        void Panic(Vector2 position) override;
        void HearSound(const Sounds::AISoundPropagation& sound) override;
        void DrawTransformation(Graphics::BatchManager& batches) override;

        Human* human;
    };

    // The bound values in the order the record keeps them; the weapon's name and the
    // getting-up timer are written after them.
    struct Data : Saves::DataModel<Human> {
        Saves::Ref parent;
        Saves::Ref aiController;
        ArmorType armorType = ArmorType::NONE;
        PropActionType propAction = PropActionType::NONE;
        Framework::Color variant;
        int32_t modelVariant = 0;
        bool isPlatformerPhysics = true;
        bool hasAntenna = false;
        int32_t health = 0;
        int32_t direction = 0;
        bool wasCorpseEverSpawned = false;
        bool hasDiedSuccessfully = false;
        uint32_t defaultAffiliation = 1;
        bool isZombie = false;
        bool isWeaponHidden = true;
        bool canGetUp = false;
        Saves::Ref vehicle;
        bool isLying = false;
        Vector2 tunnelOffset;
        Saves::Ref itemDrop;
        Saves::Ref burner;
        Saves::Ref shield;
        Saves::Ref corpse;
        Vector2 platformerPosition;
        std::string weapon;
        Saves::CopiedData::TimeTracker getUpTimer;

        void OnSave(Saves::DataInstances& instances, Human& human) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, Human& human) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    Human();
    ~Human() override;
    static void Describe(Reflection::TypeBuilder<Human>& type);

    // The set-up steps as Initialize takes them, for a test to follow the order.
    static inline std::function<void(const char* step)> traceInitialize;

    Human& Initialize(IHumanWorld& world, HumanManager* parent, Vector2 feetPosition, const HumanConfig& config);
    void InitializeCore(IHumanWorld& world);
    void InitializeForLoad(IHumanWorld& world);
    // For scripts: a human of a configuration whose every field is zero.
    static Engine::Owned<Human> CreateAIHuman(IHumanWorld& world, HumanManager* parent, Vector2 feetPosition);
    static Engine::Owned<Human> CreatePlayerHuman(IHumanWorld& world, HumanManager* parent, Vector2 feetPosition);

    void SoftReset();
    void OnRevive();
    void OnReturnToPool(Human* other);
    void ConfigureArmorAndVariant(const HumanConfig& config);
    void UpdateModelVariantSounds();
    void KillMe();

    void Update();
    void PostPhysicsUpdate();
    void Draw(Graphics::BatchManager& batches);
    void DrawAdditive(Graphics::BatchManager& batches);

    // The human owns its weapon: another one replaces (and frees) the held one.
    void set_Weapon(std::unique_ptr<Weapons::Weapon> value);
    // The held weapon again, as getting out of a vehicle sets it: stays hidden when hidden.
    void set_Weapon(Weapons::Weapon* same);
    Weapons::Weapon* get_Weapon() const { return weapon.get(); }

    void SetFeetPosition(Vector2 position);
    Vector2 get_Position() override;
    // The feet where the last drawn frame shows them (readable while the collision pass runs).
    Vector2 get_DisplayPosition() const;
    Vector2 get_PlatformerPosition() const;
    void set_PlatformerPosition(Vector2 value);
    Vector2 get_AntennaPosition() const;
    Vector2 get_EyesPosition() const;
    Vector2 get_DisplayEyesPosition() const;
    // What attackers aim at: the vehicle's main body, the walking body, or the corpse's middle.
    Physics::Body* GetTargetBody();
    void AddForce(Vector2 force);
    void set_IsClimbing(bool value);
    void DetectLadders();
    void DampBody();
    // A human handed out again or revived starts afresh: nothing of its last life stays.
    void StartNewLife();
    // The mind's detector sees its enemy: the shooter selectors prefer such a guard.
    bool IsEnemyBeingDetected() const;
    // The corpse's middle part; until the corpse has bodies, the walking body where it fell.
    Physics::Body& CorpseMiddleBody() const;
    Vector2 CorpseMiddlePosition() const;
    // The control step's turns (control, turning, confusion, recognition), for a test to follow.
    static inline std::function<void(const Human& human, const char* step)> traceBody;

    // GameObject
    uint32_t get_Affiliation() override;
    bool get__Character_HasCorpse() override { return true; }
    Corpse* get__Character_Corpse() override;
    bool get__Character_IsCorpseSpawned() override { return !isPlatformerPhysics; }
    bool get__Character_IsVariant() override { return true; }
    Framework::Color get__Character_Variant() override { return variant; }
    void _Character_GetInVehicle(Vehicle* value) override;
    void _Character_GetOutOfVehicle() override;
    Engine::AABB get__Followable_AABB() override { return aabb; }
    Body* get__HasBody_OwnBody() override;
    Engine::Controller* get__HasBrain_AI() override;
    Components::Brain* get__HasBrain_Brain() override;
    Scene::MaterialType get__Material_GetMaterial() override;
    void _Hurtable_Hurt(Engine::HurtType type, GameObject* aggressor, float amount, Vector2 force, Vector2 position,
                        Body* affectedBody) override;
    bool _Hurtable_AbsorbsDamage(Engine::HurtType, Body*) override { return true; }
    // Heard only while its own mind drives it: a possessed human hears nothing.
    void _Hearing_HearSound(Vector2 position, float attenuation, Sounds::AISoundType type) override;
    bool get__Hurtable_IsStunned() override;
    bool get__Hurtable_IsDead() override { return health < 1; }
    // Damage, death and the capability members that follow the body (HumanDamage.cpp).
    void _Hurtable_ForceVulnerability() override;
    void _Character_FallDown(Engine::HurtType type, Vector2 force) override;
    void OnBiomassCollision(const Physics::BodyCollision& collision);
    void Die(bool quietly);
    void BecomeZombie();
    void DestroyTorso();
    void DestroyLegs();
    Vector2 _Followable_Position(float t) override;
    Vector2 _Followable_JammerPosition(float t) override;
    Vector2 get__Followable_ChamberPosition() override;
    Vector2 get__Followable_Velocity() override;
    bool get__Impaleable_UsesTheWholeArmor() override { return false; }
    bool _Impaleable_IsBodyPartImpalable(Body* b, bool& removeExistingSpikes) override;
    Body* _Impaleable_GetClosestPart(Vector2 position) override;
    Vector2 _Impaleable_GetImpalementPosition(float t, Body* b) override;
    Vector2 _Impaleable_GetImpalementNormal(Body* b) override;
    Engine::BlastShieldConfig get__BombTarget_BlastShield() override { return {}; }
    bool get__BombTarget_IsTeleporting() override { return false; }
    GameObject* get__BombTarget_TargetObject() override { return this; }
    void _BombTarget_StickToBomb() override {}
    GameObject* _BombTarget_GetNewPart(GameObject* currentPart, Vector2 position) override;
    void _BombTarget_ReceiveFullBlast() override;
    // What the vehicle does for a hit and a death, reported by name with the human concerned
    // until the vehicles exist.
    static inline std::function<void(const char* seam, Human& human)> traceSeam;

    // Scene::LevelHuman
    void set_IsPlatformerPhysics(bool value) override;
    void TeleportCorpsePart(CorpsePart part, Vector2 position) override;
    void DieQuietly() override;
    void SetEnabled(bool value) override;

    // Sequences::SequenceHuman
    void UpdateAISensors() override;
    bool isClimbing() const override { return climbing; }
    void IsClimbing(bool value) override { set_IsClimbing(value); }
    bool canClimb() const override { return canClimbHere; }
    bool isOnTopOfLadder() const override { return onTopOfLadder; }
    bool isAtBottomOfLadder() const override { return atBottomOfLadder; }
    bool isAboveHuman() const override { return aboveHuman; }
    bool isBelowHuman() const override { return belowHuman; }

    // The simple members.
    bool IsImpersonated() const;
    ItemDrop& get_Drop() const { return *itemDrop; }
    Physics::Bodies::PlatformerBody& get_Body() const { return *body; }
    Vehicle* get_Vehicle() const { return vehicle; }
    bool get_IsPlatformerPhysics() const { return isPlatformerPhysics; }
    bool get_IsLying() const { return isLying; }
    bool get_IsClimbing() const { return climbing; }
    bool get_IsArmored() const { return isArmored; }
    bool get_IsInteracting() const { return isInteracting; }
    bool get_IsZombie() const { return isZombie; }
    bool get_IsUsingProp() const { return propAction != PropActionType::NONE; }
    bool get_IsUsingWeapon() const { return !isWeaponHidden; }
    bool get_IsInVehicle() const { return vehicle != nullptr; }
    bool get_CanDropWeapon() const;
    void set_CanDropWeapon(bool value);
    bool get_IsScientist() const;
    void set_IsScientist(bool value);
    bool get_IsGrounded() const;
    float GettingUpProgress() const;

    Burner& get_Burner() const { return *burner; }
    Shield& get_Shield() const { return *shield; }
    Components::Antenna& get_Antenna() const { return *antenna; }
    AI::HumanController& Controller() const { return *aiController; }
    HumanBrain& Brain() const { return *brain; }
    HumanCorpse& get_Corpse() const { return *corpse; }
    HumanAnimationClass& SpriteSkin() const { return *spriteSkin; }
    HumanManager* Parent() const { return parent; }
    Sounds::SoundSource* Screams() const { return screams.get(); }
    const Engine::TimeTracker& GetUpTimer() const { return *getUpTimer; }
    Engine::TimeTracker& GetUpTimer() { return *getUpTimer; }
    const Engine::TimeTracker& ScreamTimer() const { return *screamTimer; }
    const Engine::TimeTracker& ShieldTurnCooldown() const { return *shieldTurnCooldown; }
    const Engine::TimeTracker& WeaponTurnCooldown() const { return *weaponTurnCooldown; }
    const Engine::TimeTracker& DamageInvulnerability() const { return *damageInvulnerability; }
    const Engine::TimeTracker& Daze() const { return *daze; }
    const Engine::SweepFloat& RunningLean() const { return *runningLean; }
    const Engine::SweepFloat& WalkingForce() const { return *walkingForce; }
    const Engine::SweepFloat& TurningBack() const { return *turningBack; }

    // The fields, in the order the human declares them.
    int32_t poolIndex = -1;
    int32_t gettingUpCycles = 5;
    int32_t drowning = 0;
    int32_t oldDirection = 0;
    int32_t dazeDirection = 0;
    float walkingX = 0;
    float runScaler = maxRunScaler;
    bool hasAntenna = false;
    Vector2 zeroedAim;
    Vector2 weaponArmPosition;
    Vector2 weaponAim;
    Sounds::SoundDescription* terrifiedSound = nullptr;
    Sounds::SoundDescription* screamSound = nullptr;
    Sounds::SoundDescription* hystericalSound = nullptr;
    Sounds::SoundDescription* deathSound = nullptr;
    Engine::AABB aabb;
    Engine::AABB detectAABB;
    PropActionType propAction = PropActionType::NONE;
    AffiliationType defaultAffiliation = AffiliationType::HUMANS;
    bool isEnabled = true;
    bool isPlatformerPhysics = true;
    bool hasDiedSuccessfully = false;
    bool wasCorpseEverSpawned = false;
    Human* lastAggressor = nullptr;
    Vector2 legsAnimationPivot;
    Vector2 legsAnimationPivotUpdate;
    int16_t healthWarningCounter = 0;
    int32_t oldHealth = 1000;
    int32_t health = 1000;
    bool isArmored = false;
    ArmorType armorType = ArmorType::NONE;
    bool aiWantsToShoot = false;
    bool isNearWallOnRight = false;
    bool isNearWallOnLeft = false;
    bool isOnRightEdge = false;
    bool isOnLeftEdge = false;
    int32_t direction = 0;
    bool isWeaponHidden = true;
    bool isAlarmed = false;
    bool isLying = false;
    bool isInteracting = false;
    bool canGetUp = false;
    Vector2 tunnelOffset;
    Vehicle* vehicle = nullptr;
    Vector2 lastInteraction{std::numeric_limits<float>::infinity(), std::numeric_limits<float>::infinity()};
    float perfectLadderPosition = 0;
    float perfectLadderElevation = 0;
    bool isZombie = false;
    bool isDamping = false;
    bool wasGrounded = false;
    uint32_t currentAnimationFlags = 0;
    Vector2 spinePartHeight;
    Vector2 torsoAimSeparation;
    Framework::Color variant;
    int32_t modelVariant = 0;

    // The animation tree and the drawing.
    using Condition = Animation::AnimationConnection::Condition;
    using State = Animation::AnimationState;

    // The animation names of one locomotion sub-tree; an empty name has no node.
    struct AnimationSuiteSettings {
        std::string standing, walking, climbing, startRunning, running, runningToStop, standingToFalling,
            runningToFalling, falling, landing, landingToStanding, turningBack, turningBackRunning;
        bool canBeScared = false;
        static AnimationSuiteSettings Armed();
        static AnimationSuiteSettings Unarmed();
    };

    // The tree's conditions on this human; each takes the state that owns the connection.
    struct AnimationConditions {
        Condition isWalking, isWalkingAfterAnimation, isRunning, isRunningAfterAnimation, isNotRunning, isFalling,
            isNotFalling, isStanding, isStandingAfterAnimation, isClimbing, isSpecialActionFinished, isScared,
            isNotScared, isUnarmed, isArmed, isUnarmedAlarmed, isArmedAlarmed, isAlarmed, isCalm;
        explicit AnimationConditions(Human& human);
    };

    // The seated animations, one node per prop action, and the prop's sound.
    class PropAnimations {
    public:
        static constexpr int32_t count = 4;
        PropAnimations(Human& human, const AnimationConditions& conditions);
        Animation::AnimationNode& PreparePropAnimation(const std::string& skinAnimation);
        void SwitchToUsingProp();

        Human* human;
        const AnimationConditions* conditions;
        std::array<Animation::AnimationNode*, count> propUsageAnimations{};
        Sounds::SoundDescription* PropSound = nullptr;
    };

    void CreateAnimation();
    Animation::AnimationNode& BuildHumanAnimationTree(const AnimationConditions& conditions,
                                                      const AnimationSuiteSettings& settings,
                                                      Animation::AnimationNode*& turning,
                                                      Animation::AnimationNode*& runningTurning);
    Animation::AnimationSystem& CreateSubAnimation(const std::string& intro, const std::string& loop,
                                                   const std::string& outro, const Condition& endCondition);
    void AddProceedToNormal(State& node, const AnimationConditions& conditions);
    void CreateInteractionAnimation(int32_t index, const std::string& skinAnimation,
                                    const AnimationConditions& conditions);
    Animation::AnimationNode& SkinNode(const std::string& key);
    // Makes the state current unless it is: cleaned up, the replaced one as its previous state.
    static void SwitchState(Animation::AnimationSystem& system, State& state);
    void SwitchRootTo(State& state) { SwitchState(*animation, state); }
    bool IsRunning() const;
    bool IsAlarmedController() const;
    void DropWeapon();

    // The per-step control, turning, senses and interactions.
    void Control();
    void UseWeapon(Engine::Controller& controller);
    void UseWeaponAsAI();
    void TurnTo(int32_t value);
    void DetectTurning();
    void TriggerTurningAnimation();
    bool InteractWithObjects(Physics::Body& other, const Engine::AABB& box);
    bool InteractWithDoor(PlainDoor* door);
    void PlayInteraction(int32_t index, float dx);
    void RecognizeObjectsDuringImpersonation();
    void MountNearbyVehicle();
    void Confuse();
    void BeScared();
    void Scream();
    void PanicBreathing();
    void PlayScream(Sounds::SoundDescription* sound);
    bool CanPerformSpecialActionNow() const;
    // Stands in for the manager's shooter selection in tests: whether this AI human may fire.
    std::function<bool(Human&)> canShootHook;
    // What Human+Data's load does for the tree: a lying human wakes on its getting-up node.
    void OnLoadAnimation();

    void DrawStanding(const Animation::AnimationBatches& frame, Graphics::BatchManager* batches, int32_t facing,
                      bool weaponDrawn, bool weaponVisible, Vector2 c, Vector2 legsPoint);
    void DrawLying(const Animation::AnimationBatches& frame, Graphics::BatchManager* batches, int32_t facing,
                   bool weaponDrawn, bool weaponVisible, Vector2 c, Vector2 legsPoint);
    void DrawWeapon(int32_t armPart, const Animation::AnimationBatches& frame, Graphics::BatchManager* batches,
                    Vector2 armPosition, Vector2 aim, int32_t facing);
    void UpdateWeaponAim(float frameFactor, float facing);
    void UpdateRecoil(int32_t facing);
    Vector2 AdjustArmAnimation(int32_t facing, Vector2 position) const;
    void DrawTransformation(Graphics::BatchManager& batches);
    // The body's parts into the sheets' queues; the batch manager, when given, also draws the
    // weapon and the antenna.
    void DrawBody(const Animation::AnimationBatches& frame, Graphics::BatchManager* batches);
    void PlayFootstep();
    void PlayFootstepInAnimation(State&) { PlayFootstep(); }

    // Where a weapon held at an arm sits, for its attachment and the aim.
    struct WeaponPlacement {
        Vector2 position, normal;
        float scaleY = 1;
    };
    static WeaponPlacement PlaceWeapon(Vector2 armPosition, Vector2 weaponAim, Vector2 attachmentPoint,
                                       Vector2 attachmentNormal, int32_t facing);

    Animation::AnimationSystem* get_Animation() const { return animation; }
    Animation::AnimationSystem* get_AnimationArmed() const { return animationArmed; }
    Animation::AnimationSystem* get_AnimationUnarmed() const { return animationUnarmed; }
    Animation::AnimationNode* get_GettingUp() const { return gettingUp; }
    PropAnimations* get_PropAnimations() const { return propAnimations.get(); }
    const AnimationConditions* get_Conditions() const { return conditions.get(); }

    const HumanAnimationClass::PartsConfig* skinConfig = &HumanAnimationClass::platformerParts;
    Animation::AnimationNode* turningBackAnimation = nullptr;
    Animation::AnimationNode* turningBackRunningAnimation = nullptr;
    Animation::AnimationNode* turningBackAnimationArmed = nullptr;
    Animation::AnimationNode* turningBackRunningAnimationArmed = nullptr;
    std::vector<State*> scaredAnimations;
    std::array<Animation::AnimationNode*, 5> interactionState{};
    Animation::AnimationNode* lyingAnimation = nullptr;
    Animation::AnimationNode* standingUpAnimation = nullptr;
    Animation::AnimationNode* specialAnimation = nullptr;
    Animation::AnimationNode* impersonationAnimation = nullptr;
    // Where the last drawn weapon went, for what the drawing promises of it.
    std::optional<WeaponPlacement> lastWeaponPlacement;

private:
    void CreateBody();
    // The room check of standing up; false when the human stays lying.
    bool HasRoomToStand();
    void UpdateProp();
    void UpdateShield();

    std::optional<Engine::TimeTracker> daze, shieldTurnCooldown, weaponTurnCooldown;
    std::optional<Engine::SweepFloat> turningBack;
    std::unique_ptr<Components::Antenna> antenna;
    IHumanWorld* game = nullptr;
    std::unique_ptr<ItemDrop> itemDrop;
    std::unique_ptr<Burner> burner;
    std::unique_ptr<Shield> shield;
    std::unique_ptr<Sounds::SoundSource> screams;
    std::unique_ptr<Physics::PhysicalPoint> center;
    std::unique_ptr<Physics::Bodies::PlatformerBody> body;
    Engine::Owned<HumanCorpse> corpse;
    // The sensing flags of ladders and traffic.
    bool climbing = false, canClimbHere = false, onTopOfLadder = false, atBottomOfLadder = false;
    bool aboveHuman = false, belowHuman = false;
    Animation::AnimationEventTimeline* animationFootstepEvents = nullptr;
    std::unique_ptr<AI::HumanController> aiController;
    Engine::Owned<HumanBrain> brain;
    std::optional<Engine::TimeTracker> damageInvulnerability, getUpTimer;
    std::optional<Engine::SweepFloat> runningLean, walkingForce;
    Animation::AnimationSystem* animationArmed = nullptr;
    Animation::AnimationSystem* animationUnarmed = nullptr;
    Animation::AnimationNode* gettingUp = nullptr;
    Animation::AnimationSystem* animation = nullptr;
    std::unique_ptr<Weapons::Weapon> weapon;
    std::unique_ptr<HumanAnimationClass> spriteSkin;
    std::vector<Physics::Body*>* tmpBodies = nullptr;
    HumanManager* parent = nullptr;
    std::optional<Engine::TimeTracker> screamTimer;
    // Every state of the tree; the pointers above point into it.
    Animation::AnimationStates animationStates;
    std::unique_ptr<AnimationConditions> conditions;
    std::unique_ptr<PropAnimations> propAnimations;
};

void RegisterHumanSavedTypes();

} // namespace Zividuz::Gameplay::Objects
