#pragma once
// The ragdoll of one human, owned by it for its whole life: four point bodies (pelvis, belly,
// shoulders, hand) on three joints, armed by Revive whenever the human stops standing and taken
// out of the world by Destroy when it stands again. A knocked-down human still lives inside it;
// at health zero it is the dead body the creature eats. Dismemberment, screams and drawing come
// with their own work and are traced meanwhile (traceSeam).
#include "engine/math/AABB.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/objects/humans/Corpse.h"
#include "gameplay/objects/verlets/VerletObject.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/joints/DistanceJoint.h"
#include "saves/CopiedData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"
#include "vocabulary/ArmorType.h"

#include <functional>
#include <memory>
#include <optional>
#include <initializer_list>
#include <vector>

namespace Zividuz::Sounds {
class SoundDescription;
class SoundSource;
}
namespace Zividuz::Graphics {
class BatchManager;
class Sprite;
}
namespace Zividuz::Physics {
class IPhysicsDebugDraw;
}
namespace Zividuz::Animation {
class AnimationSystem;
class AnimationNode;
class AnimationStates;
struct AnimationBatches;
}

namespace Zividuz::Gameplay::Objects {

class Human;
class IHumanWorld;
struct HumanSpritesheets;
class HumanAnimationClass;

class HumanCorpse : public Corpse, public ISplittableCorpse {
public:
    // HOLDABLE, HURTABLE, IMPALEABLE, FOLLOWABLE, BOMB_TARGET, CORPSE_PART.
    static constexpr uint32_t capabilities = corpseCapabilities;
    static constexpr float buoyancyCoef = 1.5f;
    static constexpr float pelvisIntestineOffset = 24.0f;
    static constexpr float bellyIntestineOffset = 13.0f;
    static constexpr int32_t maxHold = 20;
    static constexpr int32_t maxPlatformTransparency = 4;
    static constexpr float partSpacing = 13.0f;
    static constexpr float bodyRadius = 8.0f;
    static constexpr float armRadius = 5.0f;
    static constexpr float spineHardness = 0.8f;
    static constexpr float tearStretch = 1.5f;
    static constexpr float sqrFoldedSeparation = 507.0f;

    // The members that come with the dismemberment, the screams and the drawing: each call
    // is reported by name until they do their work.
    static inline std::function<void(const char* seam)> traceSeam;

    // The bound values in the order the record keeps them.
    struct Data : Saves::DataModel<HumanCorpse> {
        Saves::Ref owner;
        ArmorType armorType = ArmorType::NONE;
        bool hasLower = true;
        bool hasUpper = true;
        bool isHeadSevered = false;
        bool isHeadEaten = false;
        bool isCutInHalfWithBothParts = false;
        int32_t direction = 1;
        Saves::CopiedData::SinglePointBodySmall mid, severedLegsMid, upper, lower, arm;
        // Only with a torn-off head: the head's body and its spine's points.
        std::optional<Saves::CopiedData::SinglePointBodySmall> severedHead;
        std::vector<Saves::CopiedData::PhysicalPointMedium> spine;

        void OnSave(Saves::DataInstances& instances, HumanCorpse& corpse) override;
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, HumanCorpse& corpse) override;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    HumanCorpse();
    ~HumanCorpse() override;
    static void Describe(Reflection::TypeBuilder<HumanCorpse>& type);

    void Initialize(IHumanWorld& world, Human& owner);
    void InitializeCore(IHumanWorld& world);
    void InitializeForLoad(IHumanWorld& world);

    void SetFeetPosition(Framework::Vector2 feet);
    void Revive(Framework::Vector2 feet);
    void ActivatePhysics();
    // Takes its bodies out of the physics world (a standing or returned human has none in it).
    void Destroy();
    void AddForce(Framework::Vector2 force) override;
    void Update();
    void UpdateAABB();
    void OnCollision(const Physics::BodyCollision& collision);
    void OnWallCollision(Physics::Body& body, const Physics::WallCollision& wall);
    // Every hold by the creature: the half that holds the body falls through platforms.
    void MakePlatformTransparent(Physics::Body* body) override;
    void Hold() { holdCounter = maxHold; }

    // Queries.
    Human* get_Owner() const { return owner; }
    int32_t Destroyed() const { return destroyed; }
    uint32_t get_Affiliation() override;
    Physics::Body* get_BodyUpper() override { return upper.get(); }
    Physics::Body* get_BodyMiddle() override { return mid.get(); }
    Physics::Body* get_BodyLower() override { return lower.get(); }
    Physics::Body* get_SeveredHead() override { return severedHead.get(); }
    Physics::Bodies::SinglePointBody* get_Arm() const { return arm.get(); }
    Physics::Bodies::SinglePointBody* get_SeveredLegsMid() const { return severedLegsMid.get(); }
    Physics::DistanceJoint* get_UpperMiddle() override { return middleUpperSpine.get(); }
    Physics::DistanceJoint* get_MiddleLower() override { return lowerMiddleSpine.get(); }
    Physics::DistanceJoint* get_ArmBone() const { return armBone.get(); }
    const Engine::AABB& get_LowerAABB() const { return lowerAABB; }
    const Engine::AABB& get_UpperAABB() const { return upperAABB; }
    const Engine::AABB& get_HeadAABB() const { return headAABB; }
    const Engine::AABB& get_FollowAABB() const { return hasUpper ? upperAABB : lowerAABB; }
    int32_t get_Direction() const { return direction; }
    bool get_IsHeadSevered() override { return isHeadSevered || isHeadEaten; }
    bool get_IsObliterated() const;
    bool get_IsAtRest() const;
    bool get_IsCutInHalf() override { return isCutInHalfWithBothParts || !hasLower || !hasUpper; }
    bool get_IsDevourable() const;
    bool get_CanBeImpersonated() { return hasLower && hasUpper && !get_IsHeadSevered() && !get_IsCutInHalf(); }
    bool get_CanAttachToMonster() override { return !isCutInHalfWithBothParts; }
    bool get_CanGetUp() override;
    bool get__Hurtable_IsDead() override;
    float LegsPositionOffset() const { return legsPositionOffset; }
    float TorsoPositionOffset() const { return torsoPositionOffset; }
    int32_t HoldCounter() const { return holdCounter; }
    int32_t CollisionCounter() const { return collisionCounter; }
    int32_t PlatformTransparencyLegs() const { return platformTransparencyCounterLegs; }
    int32_t PlatformTransparencyTorso() const { return platformTransparencyCounterTorso; }
    Part& UpperBodyPart() const { return *upperBodyPart; }
    Part& LowerBodyPart() const { return *lowerBodyPart; }
    Part& HeadPart() const { return *headPart; }
    Engine::TimeTracker& LayingTracker() { return *layingTracker; }
    Engine::TimeTracker& HurtTracker() { return *hurtTracker; }
    Engine::TimeTracker& CutInHalfTracker() { return *cutInHalfTracker; }
    Engine::TimeTracker& CollisionTracker() { return *collisionTracker; }
    Engine::TimeTracker& ScreamTimer() { return *screamTimer; }

    // The grab's and the tadpole's seam.
    bool IsDevourable() override { return get_IsDevourable(); }
    bool DevourPart(Physics::Body*, bool& attachBowel, bool& countsForGrowth) override;
    bool CanBeImpersonated() override { return get_CanBeImpersonated(); }
    Physics::Body* BodyMiddle() override { return mid.get(); }

    // The dismemberment and the voice (traced).
    void SevereAndDestroyHead(Framework::Vector2 velocity) override;
    void DestroyLower() override;
    void DestroyUpper() override;
    void DestroyHead() override;
    void CutInHalf() override;
    void StealthKill(int32_t direction, bool playDeathSound) override;
    void PlayScream(Sounds::SoundDescription* sound);
    void TryPlayingDeathSound();
    void TurnOffUpper();
    void TurnOffLower();
    void CreateSeveredHead();
    void TurnOffHead();
    void PlayCorpseScream() { PlayScream(screamSound); }
    void PlayDrownScream();
    Engine::GameObject* PrepareImpersonation(bool& becameZombie) override;
    VerletObject* get_HeadWithSpine() const { return headWithSpine.get(); }
    Physics::DistanceJoint* get_SeveredHeadJoint() const { return severedHeadJoint.get(); }
    // The hanging spine of a torn-off head: 24 px of chain, laid straight.
    static VerletObjectSettings SpineSettings();

    // A free point trailing behind an anchor on a torn body.
    struct Intestines {
        Framework::Vector2 velocity, oldPosition, position;
        void Initialize(Framework::Vector2 anchor, Framework::Vector2 direction, float offset);
        void Update(Framework::Vector2 anchor, Framework::Vector2 direction, float offset);
        // False when nothing was drawn (the point sits on its anchor).
        bool Draw(float lerp, const Graphics::Sprite* sprite, Framework::Vector2 anchor, int32_t facing) const;
    };
    Intestines bellyIntestines, pelvisIntestines;
    // Their anchors and directions for this step: the belly hangs out of the torso, the pelvis out of the legs.
    void UpdateIntestines();

    // The ragdoll's animation (lying still, or wiggling while a living human is held) and its
    // drawing from the owner's skin; a ragdoll human draws nothing of its own.
    void CreateAnimation();
    void SetSpriteSkin(HumanAnimationClass& skin);
    void UpdateSeveredHeadAndSpineSpritesheet();
    void Draw(Graphics::BatchManager& batches);
    void Draw(const Animation::AnimationBatches& frame);
    void DrawDebug(float lerp, Physics::IPhysicsDebugDraw& batch);
    Animation::AnimationSystem* get_Animation() const { return animationRagdollAirborne; }
    bool IsWiggling() const;
    // What the last Draw drew, for the checks of the drawing.
    struct DrawnParts {
        bool legs = false, torso = false, head = false, frontArm = false, wavingArm = false, severedHead = false,
             spine = false, pelvisIntestines = false, bellyIntestines = false;
    } drawn;

    Sounds::SoundDescription *screamSound = nullptr, *deathSound = nullptr, *drownSound = nullptr,
                             *spineSound = nullptr, *cutInHalfSound = nullptr;

    // The trait members the corpse answers as its owner's body.
    void _Hurtable_Hurt(Engine::HurtType type, GameObject* aggressor, float amount, Vector2 force, Vector2 position,
                        Body* affectedBody) override;
    void _Hurtable_ForceVulnerability() override;
    bool _Hurtable_AbsorbsDamage(Engine::HurtType type, Body*) override { return type == Engine::HurtType::COLLISION; }
    Body* _Holdable_Hold(Body* body, GameObject* holder, Vector2 position, Vector2 angle, Engine::HoldType holdType,
                         float smoothness) override;
    bool get__BombTarget_IsTeleporting() override { return false; }
    Engine::BlastShieldConfig get__BombTarget_BlastShield() override { return {}; }
    void _BombTarget_StickToBomb() override {}
    GameObject* get__BombTarget_TargetObject() override;
    GameObject* _BombTarget_GetNewPart(GameObject* currentPart, Vector2 position) override;
    void _BombTarget_ReceiveFullBlast() override;

    // ISplittableCorpse
    bool IsHeadSevered() override { return get_IsHeadSevered(); }
    bool IsCutInHalf() override { return get_IsCutInHalf(); }
    Physics::Body* SeveredHead() override { return severedHead.get(); }
    Physics::Body* UpperBody() override { return upper.get(); }
    Physics::Body* MiddleBody() override { return mid.get(); }
    Physics::Body* LowerBody() override { return lower.get(); }

    ArmorType armorType = ArmorType::NONE;
    int32_t direction = 1;
    bool isHeadSevered = false;
    bool isHeadEaten = false;
    bool isCutInHalfWithBothParts = false;
    bool didScreamInAgony = false;

private:
    using Point = Physics::PhysicalPoint;
    using PointBody = Physics::Bodies::SinglePointBody;

    void SetUpBody(PointBody& body, bool raisesEvents);
    void SetUserData();
    void CheckPlatformPassThrough(int32_t& counter, std::initializer_list<PointBody*> bodies);
    void AddIfDynamic(PointBody* body, Framework::Vector2 force);
    bool IsWhole() const { return hasLower && hasUpper && !isCutInHalfWithBothParts; }
    bool OwnerIsArmored() const;
    bool OwnerIsAlive() const;
    void Trace(const char* seam) const
    {
        if (traceSeam)
            traceSeam(seam);
    }

    Human* owner = nullptr;
    IHumanWorld* world = nullptr;
    const HumanSpritesheets* sprites = nullptr;
    int32_t destroyed = 0;
    std::unique_ptr<Part> upperBodyPart, lowerBodyPart, headPart;
    // The points outlive their bodies: declared first, destroyed last.
    std::unique_ptr<Point> upperPoint, midPoint, severedLegsMidPoint, lowerPoint, armPoint, severedHeadPoint;
    std::unique_ptr<PointBody> upper, mid, severedLegsMid, lower, arm, severedHead;
    std::unique_ptr<Physics::DistanceJoint> lowerMiddleSpine, middleUpperSpine, armBone;
    // The torn-off head's spine and the joint from its end to the head; the chain sees the world
    // through spineWorld.
    std::unique_ptr<IVerletWorld> spineWorld;
    std::unique_ptr<VerletObject> headWithSpine;
    std::unique_ptr<Physics::DistanceJoint> severedHeadJoint;
    std::unique_ptr<Sounds::SoundSource> screams;
    HumanAnimationClass* spriteSkin = nullptr;
    std::unique_ptr<Animation::AnimationStates> animationStates;
    Animation::AnimationSystem* animationRagdollAirborne = nullptr;
    Animation::AnimationNode *wigglingState = nullptr, *deadState = nullptr;
    void RemoveSeveredHead();
    void StopScream();
    Framework::Vector2 NeckNormal() const;
    std::optional<Engine::TimeTracker> hurtTracker, cutInHalfTracker, collisionTracker, layingTracker, headOffTimer,
        bloodGushingTimer, screamTimer, aliveMidAirImpactTimer;
    float legsPositionOffset = 0;
    float torsoPositionOffset = 0;
    Engine::AABB lowerAABB, upperAABB, headAABB;
    int32_t platformTransparencyCounterLegs = 0;
    int32_t platformTransparencyCounterTorso = 0;
    int32_t holdCounter = 0;
    int32_t collisionCounter = 0;
};

} // namespace Zividuz::Gameplay::Objects
