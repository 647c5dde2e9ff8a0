#pragma once
// One lump of the creature's biomass: a circular body on a centre point, joints to its
// neighbours, wall adhesives, movement and decoration tentacles, and the look of its class.
#include "engine/objects/GameObject.h"
#include "engine/time/SweepVector2.h"
#include "engine/time/TimeTracker.h"
#include "gameplay/objects/components/Burner.h"
#include "gameplay/objects/creature/MonsterClassFlags.h"
#include "gameplay/objects/creature/MovementTentacle.h"
#include "physics/Body.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Zividuz::Physics {
namespace Bodies {
class SinglePointBody;
}
} // namespace Zividuz::Physics
namespace Zividuz::Sounds {
class SoundDescription;
}
namespace Zividuz::Graphics {
class BatchManager;
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics

namespace Zividuz::Gameplay::Objects {

class IMonsterWorld;
class JointWrapper;
class MonsterJointPool;
class Zividuz;

class MonsterNode : public Engine::GameObject {
public:
    using CollisionMask = Physics::CollisionMask;

    static constexpr uint32_t capabilities = 0x7066;
    static constexpr float maxSponge = 0.8f;
    static constexpr float maxRepel = 0.5f;
    static constexpr float growthRate = 0.01f;
    static constexpr float velocityDecay = 0.9992f;
    static constexpr CollisionMask collisionMask = CollisionMask(0x810c5);
    static constexpr CollisionMask movementTentaclesSolidCollisionMask = CollisionMask(0x1890c3);
    static constexpr CollisionMask movementTentaclesCollisionMask = CollisionMask(0x1890c7);
    static constexpr CollisionMask attribMask = CollisionMask(0x1030000);
    static constexpr int movementTentaclesMaxAmount = 9;
    static constexpr int decorationTentacles = 4;
    static constexpr double maxAnimationOffset = 1000.0;
    static constexpr int maxAdhesives = 4;
    static constexpr int maxSubmersionCounter = 8;
    static constexpr double never = -922337203685.4766;

    MonsterNode();
    ~MonsterNode() override;

    void Initialize(IMonsterWorld& world, Vector2 position, int32_t nodeRadius);
    void InitializeForLoad(IMonsterWorld& world);
    void OnRevive();
    void OnReturnToPool();
    void Die() { isDead = true; }

    void UpdateClassAppearance(MonsterClass c);
    void UpdateDeadStatus();
    void ResetAllTentacles();
    // Clears the adhesives and pulls back every active tentacle.
    void ReleaseAllTentaclesAndAdhesives(bool prepareForShoot);
    // Pulls back every tentacle anchored on a body of that object.
    void UngrabWithUserData(const Engine::GameObject* o);
    void PutOutFire() { burner.Reset(); }
    // Every neighbour not yet burning catches fire from this node's last lighter.
    void SpreadFire();
    void OnChamberActivate()
    {
        for (MovementTentacle& t : movementTentacles)
            t.OnChamberActivate();
    }

    Vector2 Position() const { return center->Position(); }
    // Sets position and old position, so no velocity results.
    void SetPosition(Vector2 value);
    Vector2 Interpolate(float t) const;
    int ConnectedNodes() const { return static_cast<int>(connectedNodes.size()); }
    bool IsSubmerged() const { return waterDepth >= 16; }
    bool IsMorphingInWater() const { return submersionMorphCounter == 0; }
    bool IsHurt() const { return concussion > 0; }
    bool IsBurning() const { return burner.IsHeatingUpOrBurning(); }
    bool IsTouchingWalls() const { return !touchingWalls->IsFinished(); }
    bool IsReached() const { return isReached; }
    Vector2 ConnectionNormal() const;
    Physics::Bodies::SinglePointBody& Body() const { return *body; }
    Gameplay::Objects::Burner& Burner() { return burner; }
    // f times the centre's mass, when the body takes forces.
    void AddForce(Vector2 f);
    float GetSqrDistanceFromPos(Vector2 pos, bool performRaycast, bool& raycast);
    // The creature's skill is damaging and the contact is faster than minimumSpeed.
    bool IsDamaging(const Physics::BodyCollision& c, float minimumSpeed) const;

    // The joint graph.
    void Connect(MonsterNode& other);
    void Disconnect(int index, bool push);
    void Disconnect(MonsterNode& node, bool push);
    void DisconnectAlienNodes();
    void DisconnectAll();
    void ConnectAdjacentTogether();
    MonsterNode* GetRandomConnected();
    void MakeUnbreakableUntil(double time);
    bool OptimizeConnection(int index);
    // The per-step upkeep: the joint check on its duty slot, then the visit mark cleared.
    void Reset();
    // Starts the delayed class-look wave through the graph.
    void ReachDelaySwitchingClass(MonsterClass c, float delay);

    // The driven walk from root: every node reached gets a drive toward target (scaled down
    // along the graph), and nodes that cannot see the target are pulled toward the node that
    // reached them. tentacleMultiplier below 0 is worked out at the walk's first node.
    void ReachPropelling(MonsterNode& root, Vector2 target, float forceInput, float tentacleRange,
                         bool canUseNormalMovement, bool isTouchingWalls, int32_t counter, float tentacleMultiplier);
    // The passive walk: every node reached runs its own step only.
    void Update(float tentacleRange, bool canUseNormalMovement);
    // One node's step: water, growth, masks, tentacles, damping, worms, class look, adhesives.
    void UpdateCore(Vector2 steer, float tentacleRange, bool canUseNormalMovement);
    // The tentacle part of UpdateCore: throwing, the worm, holding and the operative limit.
    void ProcessMovementTentacles(Vector2 steer, float tentacleRange, bool canUseNormalMovement);
    // Marks this node and everything connected to it as reached.
    void Reach();
    // 1 when the dash's throw holds (or the node swims), else 0.
    int32_t DashShoot(Vector2 direction);
    // A short throw in a random direction that comes straight back.
    void SqueezeShoot(float amount);

    void OnCollision(const Physics::BodyCollision& c);
    void OnWallCollision(Physics::Body& own, const Physics::WallCollision& w);

    // Drawing (MonsterNodeDraw.cpp), at positions interpolated by the batches' lerp; it reads
    // display positions only, so it runs while the collision pass holds the bodies.
    void DrawBody(Graphics::BatchManager& batches, Framework::Color color);
    void DrawConnections(Graphics::BatchManager& batches, Framework::Color color);
    void DrawConnection(const JointWrapper& joint, Graphics::BatchManager& batches, Framework::Color color, int j);
    void DrawConnectionBody(Vector2 start, Vector2 end, Graphics::BatchManager& batches, Framework::Color color, int j,
                            float alpha);
    // A wavy band grown along the curve e-f-g by progress; returns its tip.
    static Vector2 DrawLerpConnectionBody(const Graphics::SpriteCollection& sprites, Vector2 e, Vector2 f, Vector2 g,
                                          Graphics::BatchManager& batches, Framework::Color color, float phase,
                                          float frequency, float amplitude, float progress);
    void DrawCocoonBody(Graphics::BatchManager& batches, Framework::Color color, float progress);
    void DrawMouth(Graphics::BatchManager& batches, Framework::Color color, float mouthOpeness, bool grabbing);
    void DrawTentacles(Graphics::BatchManager& batches, Framework::Color color);
    void DrawMovementTentaclesBackground(Graphics::BatchManager& batches, Framework::Color color);
    // The same with the tentacle frames of the creature's drawing pass.
    void DrawMovementTentaclesBackground(Graphics::BatchManager& batches, Framework::Color color, TentacleFrames& frames);
    void DrawAdhesive(Graphics::BatchManager& batches);
    void DrawAdditive(Graphics::BatchManager& batches);
    void DrawClassChangeFeedback(Graphics::BatchManager& batches, Framework::Color color);
    // The hurt squash factor (1 - p)^2 while the creature's hurt cooldown runs, else none.
    std::optional<float> HurtSquash() const;

private:
    // What every connection of the node shares in one drawing: worked out once for them all.
    struct ConnectionLook;
    bool LookOfConnections(Graphics::BatchManager& batches, float alpha, ConnectionLook& look) const;
    void DrawConnectionPieces(const ConnectionLook& look, Vector2 start, Vector2 end, Framework::Color color, int j);

public:

    uint32_t get_Affiliation() override;
    bool get__BombTarget_IsTeleporting() override;
    Engine::BlastShieldConfig get__BombTarget_BlastShield() override { return {}; }
    void _BombTarget_StickToBomb() override {}
    GameObject* get__BombTarget_TargetObject() override;
    GameObject* _BombTarget_GetNewPart(GameObject*, Vector2) override { return this; }
    void _BombTarget_ReceiveFullBlast() override { isDead = true; }
    bool get__Camouflage_IsInvisible() override;
    void _Camouflage_BypassInvisibility(bool hard) override;
    Engine::AABB get__Followable_AABB() override;
    Vector2 _Followable_Position(float lerp) override { return Interpolate(lerp); }
    Vector2 _Followable_JammerPosition(float lerp) override { return Interpolate(lerp); }
    Vector2 get__Followable_ChamberPosition() override { return Position(); }
    Vector2 get__Followable_Velocity() override;
    Physics::Body* get__HasBody_OwnBody() override;
    void _Hurtable_ForceVulnerability() override {}
    bool _Hurtable_AbsorbsDamage(Engine::HurtType, Physics::Body*) override { return true; }
    void _Hurtable_Hurt(Engine::HurtType type, GameObject* source, float damage, Vector2 force, Vector2 position,
                        Physics::Body* part) override;
    bool get__Hurtable_IsStunned() override;
    bool get__Hurtable_IsDead() override { return isDead; }
    bool get__Impaleable_UsesTheWholeArmor() override { return false; }
    bool _Impaleable_IsBodyPartImpalable(Physics::Body* b, bool& removeExistingSpikes) override;
    Physics::Body* _Impaleable_GetClosestPart(Vector2) override;
    Vector2 _Impaleable_GetImpalementPosition(float lerp, Physics::Body* b) override;
    Vector2 _Impaleable_GetImpalementNormal(Physics::Body*) override { return ConnectionNormal(); }
    Scene::MaterialType get__Material_GetMaterial() override;

    Zividuz* parent = nullptr;
    MonsterJointPool* jointPool = nullptr;
    Sounds::SoundDescription* biomassBounceSound = nullptr;
    int32_t grabbedTentacles = 0;
    IMonsterWorld* world = nullptr;
    bool isReached = false;
    std::optional<Engine::TimeTracker> touchingWalls;
    Vector2 wallDirection;
    float dashClawsRandom = 0;
    float scale = 1.0f;
    float dashing = 0;
    float waterDepth = 0;
    std::unique_ptr<Physics::Bodies::SinglePointBody> body;
    std::vector<MonsterNode*> connectedNodes;
    std::vector<JointWrapper*> connections;
    std::vector<Adhesive> adhesives;
    Graphics::SpriteCollection* partsSprites = nullptr;
    Graphics::SpriteCollection* jointSprites = nullptr;
    Graphics::SpriteCollection* underwaterWorms = nullptr;
    Graphics::Sprite* mouthBackground = nullptr;
    Graphics::Sprite* mouthTeeth = nullptr;
    int32_t cocoonSpritesStride = 0;
    int32_t cocoonSpritesVariants = 0;
    CollisionMask invSubmergedMask = CollisionMask::ALL;
    CollisionMask biomassMask = CollisionMask::LIGHT_BIOMASS;
    Vector2 displayPos;
    int32_t radius = 0;
    int32_t width = 0;
    int32_t biomassSprite = 0;
    int32_t jointSprite = 0;
    double animationOffset = 0;
    bool isDead = false;
    float concussion = 0;
    float growth = 0;
    double nextTentacleTime = never;
    bool isPropelled = false;
    bool isSwitchingClass = false;
    double switchClassTime = never;
    MonsterClass targetClass = MonsterClass::NONE;
    Vector2 currentWormDirection{1, 0};
    Vector2 wannaGoForce;
    std::unique_ptr<Physics::PhysicalPoint> center;
    Gameplay::Objects::Burner burner;
    std::vector<DecorationTentacle> tentacles;
    std::vector<MovementTentacle> movementTentacles;
    int32_t submersionMorphCounter = maxSubmersionCounter;
    std::optional<Engine::SweepVector2> wormDirection;

private:
    void SubscribeToBody();
    void Unsubscribe();
    Physics::Body::Subscribers<Physics::Body::CollisionEvent>::Token collisionToken = 0;
    Physics::Body::Subscribers<Physics::Body::WallCollisionEvent>::Token wallCollisionToken = 0;
};

} // namespace Zividuz::Gameplay::Objects
