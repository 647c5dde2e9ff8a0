#pragma once
// The creature: a graph of nodes with a class, skills and the per-step order of its work. Made,
// pooled and updated only by the player manager.
#include "engine/math/AABB.h"
#include "engine/objects/Handle.h"
#include "engine/objects/GameObject.h"
#include "engine/time/SweepFloat.h"
#include "engine/time/SweepVector2.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/Affiliations.h"
#include "gameplay/objects/creature/MonsterClassFlags.h"
#include "gameplay/objects/skills/MonsterClassSkills.h"
#include "gameplay/objects/creature/MonsterNodeResource.h"
#include "gameplay/objects/components/PuzzleItem.h"
#include "physics/CollisionMask.h"

#include "Color.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Zividuz::Engine {
class Controller;
}
namespace Zividuz::Physics {
class Body;
struct WallCollision;
} // namespace Zividuz::Physics
namespace Zividuz::Graphics {
class BatchManager;
class SpriteCollection;
} // namespace Zividuz::Graphics
namespace Zividuz::Sounds {
class SoundDescription;
class SoundSource;
} // namespace Zividuz::Sounds

namespace Zividuz::Gameplay::Objects {

class IMonsterWorld;
class MonsterNode;
class MonsterSkillState;
class PlayerManager;

// The members later parts of the creature fill in, and the points of a step; tests install a
// recorder to see the order of a step.
class ICreatureParts {
public:
    virtual ~ICreatureParts() = default;
    virtual void Step(const char* member) = 0;
    // The drive Control hands the root node: target, strength and tentacle range.
    virtual void Propelled(Framework::Vector2, float, float) {}
};

// What the creature reaches of the possession of humans (owned by the player manager) until it
// lands: ending a possession, the ultimate morph, and control of a human. Null: none runs.
class Zividuz;
class ICreaturePossession {
public:
    virtual ~ICreaturePossession() = default;
    virtual void EndImpersonation() = 0;
    virtual void UltimateImpersonationMorph(Framework::Vector2 spot) = 0;
    virtual void Control(Engine::GameObject& human) = 0;
    // The impersonation skill keeps the node positions when the grid takes the creature.
    virtual void SavePositions(Zividuz& monster) = 0;
};

class Zividuz : public Engine::GameObject {
public:
    static constexpr uint32_t capabilities = 0x6020;
    static constexpr double never = -922337203685.4775;
    static constexpr int maxJarLevels = 10;
    static constexpr int radius = 10;
    static constexpr float cameraFollowOffset = 110.0f;
    static constexpr float invMaxJarLevels = 0.1f;
    static constexpr float gamepadCameraSpeed = 20.0f;
    static constexpr float invisibilityThreshold = 0.7f;
    static constexpr int maxSize = 20;
    static constexpr int maxCocoonCounter = 16;

    // Carries the creature's side in fires it spreads.
    class BurnerParticleDamager : public Engine::GameObject {
    public:
        // A restored one gets its parent from its record.
        BurnerParticleDamager() = default;
        explicit BurnerParticleDamager(Zividuz& parent) : parent(&parent) {}
        uint32_t get_Affiliation() override { return parent->get_Affiliation(); }
        Zividuz* parent = nullptr;
    };

    // Where the player points: relative to an origin on the creature (length at most 1, in
    // units of half the picture height) and in the world.
    class ControllerAim {
    public:
        explicit ControllerAim(IMonsterWorld& world) : system(&world) {}
        // Start of a step: the current aim becomes the old one; no chamber side yet.
        void Update();
        void UpdateAim(Vector2 relativePosition, float x, float y, bool isAttached);
        // Both positions and their old values, so switching creatures does not jump.
        void SetAim(const ControllerAim& other);
        Vector2 Delta() const { return position - oldPosition; }
        Vector2 WorldDelta() const { return worldPosition - oldWorldPosition; }
        Vector2 LerpPosition(float t) const { return oldPosition + (position - oldPosition) * t; }
        Vector2 LerpWorldPosition(float t) const { return oldWorldPosition + (worldPosition - oldWorldPosition) * t; }

        Vector2 position;
        Vector2 oldPosition;
        Vector2 worldPosition;
        Vector2 oldWorldPosition;
        bool nearChamber = false;
        Vector2 chamberNormal;
        IMonsterWorld* system;
    };

    Zividuz();
    ~Zividuz() override;

    Zividuz& Initialize(IMonsterWorld& world, PlayerManager& manager);
    void InitializeForLoad(IMonsterWorld& world);
    void OnReturnToPool(Zividuz* takingPlace);
    void OnRevive();
    void Reset();
    void InitializeBasics();
    void SetAI();
    // Makes the biomass AI's mind for a computer-driven creature; the AI installs it at start-up.
    // Without it (or when it makes none) the creature gets a mind with no intention.
    // A plain pointer, so it is set before any installer runs.
    using AIMaker = std::unique_ptr<Engine::Controller> (*)(IMonsterWorld& world, Zividuz& creature);
    static inline AIMaker aiMaker = nullptr;

    void CreateClassBiomass(MonsterClass monsterClass, Vector2 seed, bool startsInJar);
    void CreateBiomassOfCertainSize(int biomassCount, Vector2 seed, bool startsInJar);
    MonsterNode* CreateBiomassFromExistingStructure(const std::vector<MonsterNode*>& nodes);
    void AddExistingNode(MonsterNode& node, MonsterNode* baseNode);
    void UpdateClassAppearance(MonsterClass monsterClass);

    void Update();
    void UpdateFollowVelocity();
    void UpdatePositionAndAABB();
    Vector2 Position(float lerp) const;
    Vector2 FollowPosition(float lerp);

    void KillMe(bool spawnWorms);
    void Die();

    // Damage (ZividuzDamage.cpp).
    // amount adds to the concussion meter, muscleJerk pushes every node along direction (a random
    // one per node for zero); isMaxedOut: the hit node dies; isBlocked: the hit was ignored.
    void NotifyHurt(float amount, float muscleJerk, bool& isMaxedOut, bool& isBlocked, Vector2 direction);
    void NotifyHurt(float muscleJerk, Vector2 direction);
    bool DamageArmorCharge(float amount, bool force);
    bool IsArmored() const { return isArmored || !armorBreakInvulnerability->IsFinished(); }
    bool IsVulnerable() const;
    void SetInvulnerable() { invulnerability->Set(); }
    bool CanBeAssimilated() const;
    void ShieldHurt(Vector2 hurtPosition, Vector2 nodePosition);
    bool TryBurning();
    void ProcessBurning(int32_t burningCount);
    void PutOutFire();
    void SplitByDamage();
    void PreventSplitting() { splitCooldown->Set(); }
    void InstakillGrid();
    void _BombTarget_ReceiveFullBlast() override;
    float TheHighestDamage() const { return theHighestDamage; }

    // Size (ZividuzGrowth.cpp).
    enum class MonsterSizeChange : int32_t { DEFAULT = 0, MAX_OUT = 1, MAINTAIN_HEALTH = 2 };
    // Grows or shrinks to the class; answers the nodes added (+) or removed (-).
    int32_t ChangeSizeToClass(MonsterClass newClass, MonsterNodeResource resource, int32_t minRemoveCount,
                              MonsterSizeChange sizeChangeMode);
    int32_t ChangeClass(MonsterClass newClass, MonsterNodeResource resource, int32_t minRemoveCount,
                        MonsterSizeChange sizeChangeMode);
    void RegrowNode(MonsterNodeResource resource);
    void RegrowNode(Vector2 direction, MonsterNode* baseNode, MonsterNodeResource resource);
    float ScaleValueBySize(float value, float singleNoderValue) const;
    bool BreakJar();
    uint8_t IsInJar() const { return isInJar; }
    void EatPuzzleItem(PuzzleItem* item);
    void ThrowUpPuzzleItem(Vector2 position, Vector2 direction);
    bool IsHoldingPuzzleItem() const { return heldPuzzleItem.IsValid(); }
    PuzzleItem* GetPuzzleItem() const { return heldPuzzleItem.Value(); }
    // This creature is absorbed into other.
    void Assimilate(Zividuz& other);
    void UltimateImpersonation();

    Vector2 RootPartPosition() const;
    // The grab's eating node, else the root.
    Vector2 EatingPartPosition() const;
    // The grab's eating node only.
    bool TryGetAimingPosition(Vector2& position) const;
    bool IsHeld(const Engine::GameObject* userData) const { return classSkills->IsHeld(userData); }

    // Steering (ZividuzControl.cpp).
    void Control();
    void SetAim(const Zividuz& previous);
    MonsterNode* GetMovementNode(Vector2 aimPos, bool preferDirect);
    MonsterNode* GetGrabbingNode(Vector2 aimPos, bool performRaycast);
    void ChangeTmpRoot();
    void ChangeTmpRoot(Vector2 aimPos);
    // Asked every step by an object that offers an interaction while the creature touches it.
    bool WantsToPerformExternalInteraction(const char* token, Engine::GameObject* interactor);
    Vector2 GetPropelDirection() const;
    static float TentacleRange(int nodeCount);

    // Drawing (ZividuzDraw.cpp).
    void Draw(Graphics::BatchManager& batches, Framework::Color color);
    void DrawBody(Graphics::BatchManager& batches, Framework::Color color);
    void DrawCocoon(Graphics::BatchManager& batches, Framework::Color color);
    void DrawAdditive(Graphics::BatchManager& batches);
    // The hurt cooldown or the armour-break invulnerability still runs.
    bool IsHurtCooldown() const { return !hurtCooldown->IsFinished() || !armorBreakInvulnerability->IsFinished(); }
    float HurtCooldownProgress() const;
    bool IsHurt() const { return !hurtFeedbackCooldown->IsFinished(); }
    void DetectHotSpring() { ++hotSpringCounter; }
    void OnChamberActivate();
    // Every node lets go of that object; nothing for null.
    void UngrabWithUserData(const Engine::GameObject* userData);
    bool IsDamaging() const { return classSkills->IsSkillDamaging(); }
    bool IsBodyManipulatedBySkill(const Physics::Body& b) const { return classSkills->IsBodyManipulatedBySkill(b); }
    void OnWallCollision(Physics::Body& body, const Physics::WallCollision& wc) { classSkills->OnWallCollision(body, wc); }
    void SetIsPlayable(bool value) { isPlayable = value; }

    int NodeCount() const { return static_cast<int>(allNodes.size()); }
    const std::vector<MonsterNode*>& Nodes() const { return allNodes; }
    bool IsTadpole() const { return NodeCount() <= 1; }
    int HealthBonus() const;
    bool IsDead() const { return isDead; }
    bool IsSqueezing() const { return squeezing->current != 0; }
    bool IsPlayable() const { return isPlayable; }
    bool IsPlayer() const;
    bool IsInvisible() const { return invisibility->current > invisibilityThreshold; }
    void SetIsInvisible(bool value);
    void BypassInvisibility(bool hard);
    Physics::CollisionMask AlienBiomass() const { return alienBiomass; }
    MonsterClassSkills& ClassSkills() const { return *classSkills; }
    MonsterSkillState* SkillLevels() const { return skillLevels; }
    Engine::Controller* Controller() const { return controller; }
    void SetController(Engine::Controller* value) { controller = value; }
    Vector2 CurrentPosition() const { return currentPosition; }
    const Engine::AABB& AABB() const { return aabb; }
    PlayerManager* Manager() const { return manager; }
    static int CompareMonsters(const Zividuz& a, const Zividuz& b);

    uint32_t get_Affiliation() override { return static_cast<uint32_t>(affiliation); }
    bool get__BombTarget_IsTeleporting() override { return squeezing->current != 0; }
    Engine::BlastShieldConfig get__BombTarget_BlastShield() override;
    void _BombTarget_StickToBomb() override {}
    GameObject* get__BombTarget_TargetObject() override { return this; }
    GameObject* _BombTarget_GetNewPart(GameObject* current, Vector2 position) override;
    bool get__Camouflage_IsInvisible() override { return IsInvisible(); }
    void _Camouflage_BypassInvisibility(bool hard) override { BypassInvisibility(hard); }
    Engine::AABB get__Followable_AABB() override { return aabb; }
    Vector2 _Followable_Position(float lerp) override { return Position(lerp); }
    Vector2 _Followable_JammerPosition(float lerp) override { return Position(lerp); }
    Vector2 get__Followable_ChamberPosition() override { return currentPosition; }
    Vector2 get__Followable_Velocity() override { return followVelocity; }

    int32_t poolIndex = -1;
    bool isDead = false;
    bool isTouchingWalls = false;
    int32_t cocoonCounter = 0;
    int32_t isElectrocutedByGrid = 0;
    Framework::Color classDecorationTentacleColor{67, 23, 17};
    std::optional<Engine::TimeTracker> rootChange, assimilationCooldown, splitCooldown, shieldCooldown;
    std::optional<Engine::SweepFloat> mouthsOpeness, invisibility, squeezing;
    int32_t autoUnsqueeze = 0;
    Vector2 squeezingTargetPosition;
    Vector2 autoUnsqueezePosition;
    bool isArmored = false;
    bool isBurning = false;
    bool isFlameDeflected = false;
    Engine::Handle<PuzzleItem> heldPuzzleItem;
    float burning = 0;
    float burnBuildup = 0;
    IMonsterWorld* world = nullptr;
    PlayerManager* manager = nullptr;
    uint8_t isInJar = 0;
    std::unique_ptr<BurnerParticleDamager> burnerDamager;
    AffiliationType affiliation = AffiliationType::MONSTERS;
    double lastSkillUsedUnsuccessfully = never;
    bool lastSkillHadNoAmmo = false;
    bool isSneaking = false;
    bool canMorphInWater = false;
    MonsterSkillState* skillLevels = nullptr;
    bool isImpersonating = false;
    Sounds::SoundDescription* hurtSound = nullptr;
    Sounds::SoundDescription* dashSound = nullptr;
    Sounds::SoundDescription* dashFailSound = nullptr;
    Sounds::SoundDescription* electricShock = nullptr;
    Graphics::SpriteCollection* heartVeins = nullptr;
    MonsterNode* tmpRoot = nullptr;
    std::vector<MonsterNode*> tmpNodes;
    std::vector<int32_t> nodesToDelete;
    std::vector<MonsterNode*> allNodes;
    std::unique_ptr<MonsterClassSkills> classSkills;
    float theHighestDamage = 0;
    float concussion = 0;
    Vector2 lastKnownPosition;
    Vector2 currentPosition;
    Vector2 followVelocity;
    Vector2 followVelocitySmoothed;
    Vector2 lastCameraPosition;
    std::optional<Engine::TimeTracker> invisibilityBypass, invulnerability, armorBreakInvulnerability, hintTimeout;
    int32_t hotSpringCounter = 0;
    int32_t underwaterCounter = 0;
    double lastBounceSoundTime = 0;
    // Null without a sound system.
    std::unique_ptr<Sounds::SoundSource> vocalInstance, dashSoundInstance;
    Sounds::SoundDescription* swimSound = nullptr;
    std::optional<Engine::TimeTracker> swimCooldown;
    Physics::CollisionMask alienBiomass = Physics::CollisionMask::DARK_BIOMASS;
    MonsterClass displayedClass = MonsterClass::NONE;
    float bloodColor = 1.0f;
    int32_t swimmingNodes = 0;
    Engine::AABB aabb;
    Graphics::SpriteCollection* classChangeSprite = nullptr;
    std::optional<Engine::TimeTracker> fireCooldown, hurtCooldown, hurtFeedbackCooldown, classChangeCooldown;
    int32_t classChangeDirection = 1;
    std::optional<Engine::SweepVector2> cameraOffset;
    // The biomass AI's controller once SetAI made it.
    std::unique_ptr<Engine::Controller> aiController;
    Engine::Controller* controller = nullptr;
    bool isPlayable = true;

    // Null in the game; see ICreatureParts.
    ICreatureParts* parts = nullptr;

    std::optional<ControllerAim> aim, grabAim;
    // What the HUD shows of an offered interaction while hintTimeout runs (the HUD itself is
    // not here yet).
    const char* hintToken = nullptr;
    Engine::GameObject* hintInteractor = nullptr;

    // The parts of a step that later parts of the creature fill in; each only reports itself.
    // Squeezing into a point (1) and unfolding from it (0).
    void SqueezeTo(Vector2 position, float startSqueeze, float speed, bool resetSkills);
    // Unfolds at the point it was squeezed into.
    void Unsqueeze();
    void Unsqueeze(Vector2 position, float speed);
    // Unfolds at position after timeout steps of being completely squeezed.
    void AutoUnsqueeze(Vector2 position, int32_t timeout);
    void ProcessSqueeze();
    float SqueezingProgress() const { return 1.0f - squeezing->current; }
    bool IsCompletelySqueezed() const { return squeezing->current == 1.0f && squeezing->target == 1.0f; }

private:
    // The root's walks: the drive toward the target, and the passive walk.
    void PropelRoot(Vector2 target, float strength, float tentacleRange);
    void WalkRoot(float tentacleRange, bool canUseNormalMovement);
    void ControlSteering(float tentacleRange, bool canUseNormalMovement, bool squeezingNow);
    void CreateClassHalf(Vector2 seed, float& angle, MonsterNode* root, int count);
    void Note(const char* member)
    {
        if (parts)
            parts->Step(member);
    }
};

} // namespace Zividuz::Gameplay::Objects
