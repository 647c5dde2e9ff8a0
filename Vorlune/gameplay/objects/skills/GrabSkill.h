#pragma once
// The creature's grab: a tendril shot from one node toward the grab aim that bends around one
// wall corner, takes up to three bodies, pulls and holds them, hands them to interactive and
// holdable objects, and drops or flings them.
#include "engine/objects/GameObject.h"
#include "engine/objects/Handle.h"
#include "engine/time/SweepFloat.h"
#include "engine/time/SweepVector2.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/objects/creature/MonsterClassFlags.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/skills/MonsterSkill.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "physics/CollisionMask.h"
#include "physics/Body.h"
#include "physics/GrabPriority.h"
#include "physics/RaycastResult.h"

#include "Color.h"
#include "Vector2.h"

#include <array>
#include <functional>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Zividuz::Physics {
class Body;
class DistanceJoint;
class PhysicalPoint;
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Graphics {
class BatchManager;
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics
namespace Zividuz::Sounds {
class SoundDescription;
class SoundSource;
} // namespace Zividuz::Sounds

namespace Zividuz::Gameplay::Objects {

class Corpse;
class IMonsterWorld;
class MonsterNode;

// One grab slot: a held body and what its owner can do, as the owner said when it was taken.
class GrabObjectHandle {
public:
    using Body = Physics::Body;

    explicit GrabObjectHandle(const Engine::IEngineTime& clock) : overstretchTimeout(Engine::TimeTracker(clock, 0.5f)) {}

    // A body without an owner releases the handle.
    void Set(Body* b);
    void Release();

    bool IsValid() const { return bodyObject.IsValid(); }
    Engine::GameObject* Object() const { return bodyObject.Value(); }
    Body* GetBody() const { return IsValid() ? body : nullptr; }
    MonsterNode* GetMonsterNode() const { return IsValid() ? monsterNode : nullptr; }
    bool IsInteractive() const { return isInteractive; }
    bool IsHoldable() const { return isHoldable; }
    bool IsHurtable() const { return isHurtable; }
    bool IsCharacter() const { return isCharacter; }
    bool CanBeGrabbedThroughWall() const { return canBeGrabbedThroughWall; }

    bool Equals(const GrabObjectHandle& other) const
    {
        return bodyObject.Equals(other.bodyObject) && body == other.body;
    }
    bool Equals(const Engine::Handle<>& other) const { return bodyObject.Equals(other); }

    Engine::Handle<> bodyObject;
    Body* body = nullptr;
    bool isInteractive = false;
    bool isHoldable = false;
    bool isHurtable = false;
    bool isCharacter = false;
    bool canBeGrabbedThroughWall = true;
    MonsterNode* monsterNode = nullptr;
    Engine::TimeTracker overstretchTimeout;
};

class GrabSkill : public MonsterSkill {
public:
    using Vector2 = Framework::Vector2;
    using Body = Physics::Body;
    using CollisionMask = Physics::CollisionMask;
    using GrabPriority = Physics::GrabPriority;

    static constexpr float mouthSize = 60.0f;
    static constexpr float mouthRange = 100.0f;
    static constexpr float maxLength = 180.0f;
    static constexpr CollisionMask rayObscuringBodies = CollisionMask(0x2081041);
    static constexpr int neverExceedMaxEatenObjects = 3;
    static constexpr int maxBowels = 4;
    static constexpr float grabDuration = 0.1f;
    static constexpr int same = 0, xMoreImportant = -1, yMoreImportant = 1;

    // What the skill asks of portals, obstacles and corpses, answered by their own classes; with
    // none installed nothing is a portal, an obstacle or a character with a corpse.
    class IGrabbedKinds {
    public:
        virtual ~IGrabbedKinds() = default;
        // True when o is exactly a portal; its automatic flag and direction then.
        virtual bool IsPortal(const Engine::GameObject& o, bool& isAutomatic, Vector2& automaticDirection) = 0;
        // The obstacle's reaction to a pull on one of its bodies that cannot be held; false when
        // o is not exactly an obstacle.
        virtual bool PullObstacle(Engine::GameObject& o, Zividuz& creature, Body& body, Vector2 aimDelta) = 0;
        // The part of the character's corpse closest to point, or null.
        virtual Body* CorpseClosestPart(Engine::GameObject& character, Vector2 point) = 0;
    };
    static IGrabbedKinds* kinds;

    // The grab aim as the creature's control left it this step.
    struct Aim {
        Vector2 position;
        Vector2 worldPosition;
        Vector2 oldWorldPosition;
        bool nearChamber = false;
        bool attached = false;
    };

    // The tendril head's owner: weapons, bombs and enemies see and hurt the tendril through it.
    class TentacleBodyUserData : public Engine::GameObject {
    public:
        static constexpr uint32_t capabilities = 0x6022;
        explicit TentacleBodyUserData(GrabSkill& parentSkill)
            : Engine::GameObject(capabilities), parentSkill(&parentSkill)
        {
        }

        uint32_t get_Affiliation() override;
        bool get__BombTarget_IsTeleporting() override;
        Engine::BlastShieldConfig get__BombTarget_BlastShield() override { return {}; }
        void _BombTarget_StickToBomb() override {}
        GameObject* get__BombTarget_TargetObject() override;
        GameObject* _BombTarget_GetNewPart(GameObject* current, Vector2 position) override;
        void _BombTarget_ReceiveFullBlast() override {}
        bool get__Camouflage_IsInvisible() override;
        void _Camouflage_BypassInvisibility(bool hard) override;
        Engine::AABB get__Followable_AABB() override;
        Vector2 _Followable_Position(float lerp) override;
        Vector2 _Followable_JammerPosition(float lerp) override { return _Followable_Position(lerp); }
        Vector2 get__Followable_ChamberPosition() override;
        Vector2 get__Followable_Velocity() override;
        // The creature defines no response to a forced vulnerability, so this does nothing.
        void _Hurtable_ForceVulnerability() override {}
        bool _Hurtable_AbsorbsDamage(Engine::HurtType, Body*) override { return false; }
        void _Hurtable_Hurt(Engine::HurtType type, GameObject* aggressor, float amount, Vector2 force,
                            Vector2 position, Body* affectedBody) override;
        bool get__Hurtable_IsStunned() override;
        bool get__Hurtable_IsDead() override;

        GrabSkill* parentSkill;
    };

    GrabSkill(IMonsterWorld& world, Zividuz& parent);
    ~GrabSkill();
    GrabSkill(const GrabSkill&) = delete;
    GrabSkill& operator=(const GrabSkill&) = delete;

    // Skill-base slots.
    bool IsLikePassive() const override { return true; }
    bool IsHeld(const Engine::GameObject* o) const override;
    void Update(Engine::Controller* controller, bool interaction, bool interactionTrigger) override;
    // The tendril, its tip light and the jaws; advances the drawn head, jaws and scales.
    void Draw(Engine::Controller* controller, Graphics::BatchManager& batch) override;
    // Answers the tip.
    Vector2 DrawTentacle(Graphics::BatchManager& batch);
    void DrawBite(Graphics::BatchManager& batch);
    void DrawDebugRange(Graphics::BatchManager& batch);
    // The grey of the tendril and jaws, darkened and faded by the creature's camouflage.
    Framework::Color GetColor(int value) const;
    void Reset() override;
    // A missing sprite fails with the sprite table's KeyNotFoundException.
    void ChangeClass(MonsterClass c) override;
    bool MustPreventSizeReduction() const override { return !eatingCooldown.IsFinished(); }
    bool IsBodyManipulatedBySkill(const Body& b) const override;

    // One rope of bowels between a node and a devoured corpse part: the verlet chain's rope,
    // made deactivated with segment length 4 and no catenary shaping from (0, 0) to (48, 0),
    // colliding with 0x81841, without own flags, drawing the given sprite. Without a maker the
    // skill has no ropes and devoured parts hang by none.
    class IBowelRope {
    public:
        virtual ~IBowelRope() = default;
        virtual void MoveToBetween(Vector2 a, Vector2 b) = 0;
        virtual void OnChamberActivate() = 0;
        virtual void OnChamberDeactivate() = 0;
        // End A fixed at the position.
        virtual void FixA(Vector2 position) = 0;
        virtual void Update() = 0;
        // The centre point of end B's body.
        virtual Physics::PhysicalPoint& EndB() = 0;
        virtual void Draw(Graphics::BatchManager& batch, Graphics::Sprite& frame) = 0;
    };
    using BowelRopeMaker = std::function<std::unique_ptr<IBowelRope>(IMonsterWorld& world, Graphics::Sprite& sprite)>;
    static BowelRopeMaker makeBowelRope;

    // Bowels: hung from the eating node after a bite, stepped, torn and drawn.
    void AttachBowel(Body& b);
    void UpdateBowels();
    void RemoveAllBowels();
    void DrawBowels(Graphics::BatchManager& batch);

    void DisableEating();

    // Slots.
    void FreeSlot(int i);
    void ReleaseAllObjects();

    // Targeting and grabbing.
    static bool CanGrab(const Body& b);
    static int Priority(const Body& b) { return static_cast<int>(b.grabImportance) & ~256; }
    int CompareImportance(const Body& x, const Body& y) const;
    bool GrabFails(const Body& b) const;
    bool IsGrabbedThroughWall(const Body* b) const;
    void PickObjectToGrab(Vector2 base, Vector2 direction, CollisionMask mask);
    void TryGrabbingObject(Vector2 base, Vector2 direction, bool interaction, bool trigger, CollisionMask mask);
    void GrabNew(Vector2 direction, Body& b);
    bool SwitchToNewBody(GrabObjectHandle& h, Body* b);
    void HurtGrabbedObject();

    // Holding and releasing.
    void KeepGrabbingObject(bool interaction, bool trigger);
    void InteractWithObject(Vector2 aimDelta, bool& released);
    bool HoldObject(GrabObjectHandle& h, Vector2 aimDirection, Vector2 holdPoint, Vector2 aimDelta, float share);
    void UpdateCloakVisibility();
    void HideTentacles();

    // Aim and route.
    void GetAim(Vector2& direction, float& length) const;
    Vector2 ComputeUnobscuredTendrilTarget() const;
    void BendTentacle(Vector2& direction, Vector2& base);

    // Eating. corpse: the part's corpse when b is a corpse part, else null.
    bool IsPotentiallyEdible(const Body* b, Corpse*& corpse) const;
    bool TryTasting(const Body* b);
    void BeginHeadShake(GrabObjectHandle& h);
    // The wiggle of a running head shake: moves the pull point, spurts blood, bites once.
    void HeadShake(Vector2 aimPoint, Vector2& pull, bool& released);
    void FinishEating(bool& released);
    // The green spray after a bite or a shake that ended.
    void Vomit();
    static constexpr float eatingRange = 48.0f, alienEatingRange = 64.0f;

    // Read-only properties.
    Vector2 UnobscuredTendrilTarget() const { return unobscuredTarget.current; }
    bool IsShaking() const { return feedingHeadShake; }
    int MaxGrabbingTentacles() const { return maxEatenObjects; }
    int GrabbingTentaclesInUse() const { return usedObjectsSlots; }
    MonsterNode* EatingNode() const { return eatingNode.Value(); }
    Engine::GameObject* EatenObject() const { return usedObjectsSlots > 0 ? eatenObjects[0]->Object() : nullptr; }
    Vector2 TendrilPosition() const { return realHeadPosition; }
    bool CanDisplayFeedback() const { return !feedingHeadShake; }
    bool IsHoldingAnObject() const { return usedObjectsSlots > 0; }
    bool IsTendrilVisible() const { return isTendrilVisible; }

    // Read-write properties.
    bool IsPointingAtGrabbable = false;
    bool IsPointingAtPortal = false;
    Vector2 PortalDirection;
    double LastTimeGrabbed = never;
    bool IsBodyEdible = false;

    Engine::Controller* controller = nullptr;
    Aim aim;
    // Off: the aim is set from outside (tests) instead of copied from the creature's grab aim.
    bool aimFromCreature = true;
    int32_t maxEatenObjects = 0;
    int32_t usedObjectsSlots = 0;
    std::unique_ptr<Physics::PhysicalPoint> tentacleCenter;
    std::unique_ptr<Physics::Bodies::SinglePointBody> tentacleBody;
    std::unique_ptr<TentacleBodyUserData> tentacleUserData;
    Engine::Handle<MonsterNode> eatingNode;
    std::array<std::unique_ptr<GrabObjectHandle>, neverExceedMaxEatenObjects> eatenObjects;
    // Small sets kept as reserved lists, so a step allocates nothing.
    std::vector<const Engine::GameObject*> eatenGameObjectsHash;
    std::vector<const Body*> processedBodiesHash;
    Engine::TimeTracker eatingCooldown;
    bool isBendingAroundCorner = false;
    float bendClockwiseness = 0;
    Vector2 bendPoint;
    Vector2 bendNormal;
    bool canCloseJaws = false;
    bool feedingHeadShake = false;
    bool feedingHeadShakeAte = false;
    bool feedingHeadShakeBlood = false;
    float headShakeFeedTime = 0;
    double feedingHeadShakeTime = 0;
    Engine::SweepFloat tentacleScale, tentacleScale2, tentacleScale3, eatenBodyScale, jawsScale, eatingJawsScale,
        closeness;
    Engine::SweepVector2 unobscuredTarget;
    Engine::TimeTracker eatingNodeSelectTracker, grabTime, grabCooldown, pukingTimeout, hurtFeedback;
    Engine::Handle<> hurtingObject;
    Vector2 hurtingPosition;
    Vector2 target;
    Vector2 probeTarget;
    Vector2 oldTarget;
    float grabBodyPosition = 0;
    Vector2 targetHeadPosition;
    Vector2 realHeadPosition;
    Vector2 realJawsPosition1, realJawsPosition2;
    Sounds::SoundDescription* eatingHumanSound = nullptr;
    Sounds::SoundDescription* mouthShow = nullptr;
    Sounds::SoundDescription* mouthHide = nullptr;
    Sounds::SoundDescription* tendrilShow = nullptr;
    Sounds::SoundDescription* tendrilHide = nullptr;
    Graphics::Sprite* monsterJawUpper = nullptr;
    Graphics::Sprite* monsterJawLower = nullptr;
    Graphics::SpriteCollection* monsterJawBite = nullptr;
    Graphics::SpriteCollection* bowelSprites = nullptr;
    Graphics::SpriteCollection* tentacleSprites = nullptr;
    Graphics::SpriteCollection* tentacleNoTipSprites = nullptr;
    Framework::Color baitColor;
    // Where the tip light sits and how bright it is this frame; the level's lighting places it.
    Vector2 baitLightPosition;
    float baitLightIntensity = 0;
    // Null without a sound system.
    std::unique_ptr<Sounds::SoundSource> tendrilSound, mouthSound;
    bool isTendrilVisible = false;
    bool lockGrabbing = false;
    bool oldTrigger = false;
    float grabProgress = 0;
    std::vector<Body*> tmpBodies;
    std::vector<Vector2> tmpTargets;
    std::array<std::unique_ptr<IBowelRope>, maxBowels> bowels;
    std::array<std::unique_ptr<Physics::DistanceJoint>, maxBowels> jointsToCorpses;
    std::array<Engine::Handle<MonsterNode>, maxBowels> bowelAttachements;
    std::array<Engine::Handle<>, maxBowels> corpsesAttached;
    std::array<bool, maxBowels> bowelActive{};

private:
    Vector2 NodeCentre() const;
    Vector2 BodyCentre(const Body& b) const;
    bool Raycast(Vector2 from, Vector2 to, bool box, Physics::RaycastResult& hit) const;
    void PlayOn(Sounds::SoundSource* source, Sounds::SoundDescription* sound);
    void PlayEatingSound(Vector2 position);
    void TearBowel(int i, bool keepCorpse);
    void HurtToDeath(Engine::GameObject& o, Body& b);
    void SetTentacleBodyActive(bool active);
    void ReadAim();
    Engine::Handle<MonsterNode> AimingNode() const;
};

} // namespace Zividuz::Gameplay::Objects
