#pragma once
// One of a node's nine movement tentacles: thrown at walls, holding, pulling and retracting.
#include "engine/objects/Handle.h"
#include "gameplay/objects/creature/MonsterClassFlags.h"
#include "graphics/FastSpriteBatch.h"
#include "physics/CollisionMask.h"

#include "Color.h"
#include "Vector2.h"

#include <array>
#include <span>
#include <vector>

namespace Zividuz::Engine {
class EngineRandom;
class GameObject;
} // namespace Zividuz::Engine
namespace Zividuz::Physics {
class Body;
class PhysicalPoint;
} // namespace Zividuz::Physics
namespace Zividuz::Graphics {
class BatchManager;
class PixelBatch;
class SpriteCollection;
} // namespace Zividuz::Graphics
namespace Zividuz::Sounds {
class SoundDescription;
}

namespace Zividuz::Gameplay::Objects {

class IMonsterWorld;
class MonsterNode;
class Zividuz;

// What the tentacles' and adhesives' drawing reads of the batch manager: the interpolation
// between the last two steps, the frame's time and length, and the pixel batch for lines.
// Segments go to the fast sprite batch through their frames' sheets.
struct CreatureBatches {
    float lerp = 0.0f;
    double time = 0.0;
    double deltaSeconds = 0.0;
    Graphics::PixelBatch* pixels = nullptr;

    static CreatureBatches Of(Graphics::BatchManager& batches);
};

// What drawing a tentacle reads of its frames for each segment index: the last large frame for
// the first three, then the ordinary frames in turn. Gathered once for a drawing pass and shared
// by the tentacles drawn from the same frames, so a segment only looks numbers up. Lives no
// longer than the pass: a reloaded sheet changes the numbers.
struct TentacleFrames {
    static constexpr int slots = 32;

    // Gathers for the two collections unless they are the ones held.
    void Use(const Graphics::SpriteCollection& largeFrames, const Graphics::SpriteCollection& smallFrames);

    const Graphics::SpriteCollection* large = nullptr;
    const Graphics::SpriteCollection* small = nullptr;
    // The one sheet of every slot's frame; null when a collection is empty, a frame has no sheet
    // or the frames lie on several sheets, which are then drawn frame by frame.
    Graphics::FastSpriteBatch::SpriteSheet* sheet = nullptr;
    // Per slot: the frame's height and its pivot as −x, 1 − x, −y and 1 − y.
    alignas(16) std::array<float, slots> height{}, left{}, right{}, top{}, bottom{};
    // Per slot: the texture coordinates uL, vT, uR, vB.
    alignas(16) std::array<std::array<float, 4>, slots> uv{};
};

class MovementTentacle {
public:
    using Vector2 = Framework::Vector2;
    static constexpr int maxPointIndex = 24;
    static constexpr int maxWormPointIndex = 8;
    static constexpr float length = 270.0f;
    static constexpr float maxLength = 340.0f;
    static constexpr float rearMaxLength = 80.0f;
    static constexpr double never = -922337203685.4766;
    static constexpr double pullBackInterpolationTime = 0.3;
    // One and a half turns along the rope: entry i is (cos(i pi / 8), sin(i pi / 8)).
    static const std::array<Vector2, maxPointIndex + 1> angles;

    MovementTentacle(IMonsterWorld& world, Physics::PhysicalPoint& point, Physics::CollisionMask mask);

    void SetParent(MonsterNode& node);
    void UpdateClassAppearance(MonsterClass c);
    void Reset();
    // The camera entered another chamber: only a holding or flying tentacle whose tip lies in
    // the new chamber stays; chamber grips and retracting tentacles reset.
    void OnChamberActivate();
    // The tip: the anchor body's position plus target, or target.
    Vector2 GetTarget() const;
    // The same with the body's interpolated display position, for drawing.
    Vector2 GetTarget(float lerp) const;
    // Starts the retraction (a fast one takes 0.3 s, else 0.5 s), or marks a throw still in
    // flight to come back without holding.
    void PullBack(bool fast);
    // The current phase ends no later than 0.3 s (plus a little) from now.
    void SetTimeToPullBack();
    // Phase timing: starts now and lasts k quarter seconds.
    void ResetTime(double k);
    // Throws in dir (its length is the stick's strength); true when the tentacle went out, even
    // toward a miss. A throw asked for during a retraction is made when it ends.
    bool Shoot(Vector2 dir, float lengthMultiplier, float forceMultiplier, bool quiet);
    // Anchors the tip 4 px off the surface, relative to body when there is one.
    void Catch(Vector2 at, Vector2 surfaceNormal, Physics::Body* body);
    // One physics step: release rules, the retracting rope, the end of a phase, the pull.
    void Update(Vector2 wannaGo, bool canMove, Vector2 wallDirection, bool quiet);
    // f on the owner's centre, weakened with speed when quiet.
    void AddForce(Vector2 f, bool quiet);
    // How far the tip lies along dir; minus infinity when inactive, 0 while retracting.
    float GetGrabFactor(Vector2 dir) const;
    void UngrabWithUserData(const Engine::GameObject* o);
    // 0 at the start of a full retraction, 1 at its end.
    float GetPullbackLerp(double time) const;
    // One step of the nine-point swimming worm.
    void UpdateWorm(Vector2 position);
    void Draw(const CreatureBatches& batches, Framework::Color colour);
    void Draw(Graphics::BatchManager& batches, Framework::Color colour) { Draw(CreatureBatches::Of(batches), colour); }
    // The same with the frames of a pass, which it switches to this tentacle's collections.
    void Draw(const CreatureBatches& batches, Framework::Color colour, TentacleFrames& frames);
    void DrawWorm(const CreatureBatches& batches, Framework::Color colour, float amount);
    void DrawWorm(Graphics::BatchManager& batches, Framework::Color colour, float amount)
    {
        DrawWorm(CreatureBatches::Of(batches), colour, amount);
    }
    void DrawTentaclePart(const CreatureBatches& batches, Vector2 from, Vector2 to, int index, Framework::Color colour);
    // Orders by shoot time, oldest first.
    static bool CompareTentacles(const MovementTentacle& a, const MovementTentacle& b) { return a.shootTime < b.shootTime; }

    Physics::PhysicalPoint* point;
    Physics::Body* bodyTarget = nullptr;
    Graphics::SpriteCollection* tentacleSprites = nullptr;
    Graphics::SpriteCollection* tentacleLargeSprite = nullptr;
    Sounds::SoundDescription* tendrilThrowSound = nullptr;
    Sounds::SoundDescription* tendrilGrabSound = nullptr;
    std::array<Vector2, maxPointIndex + 1> oldPositions{};
    std::array<Vector2, maxPointIndex + 1> positions{};
    std::array<Vector2, maxPointIndex + 1> velocities{};
    double shootTime = never;
    double shootEndTime = never;
    Physics::CollisionMask mask;
    float randomColor = 1.0f;
    float maxLengthMultiplier = 1.0f;
    float forceMultiplier = 1.0f;
    bool isActive = false;
    bool isPullingBack = false;
    bool isGrabbed = false;
    bool isChamberGrab = false;
    bool mustPullBackOnContact = false;
    bool playSoundOnContact = false;
    bool wormMode = false;
    bool isFat = false;
    Vector2 target;
    Vector2 normal;
    Vector2 direction;
    float random = 0;
    bool mustShootOnPullBack = false;
    bool slowHide = false;
    Vector2 wormOffset;
    // The rope's wave along its points, QuickCos(spread × i): fixed for an owner, so worked out
    // once per retraction.
    std::array<float, maxPointIndex + 1> ropeWave{};
    // The owner node, resolved at every use.
    Engine::Handle<> parent;
    MonsterNode* Parent() const;

    bool IsActive() const { return isActive; }
    bool IsGrabbed() const { return isGrabbed; }
    bool IsChamberGrab() const { return isChamberGrab; }
    bool IsPullingBack() const { return isPullingBack; }
    bool FailedToGrab() const { return mustPullBackOnContact; }
    double ShootTime() const { return shootTime; }

private:
    void InitPullBackPoints();
    void UpdateRope(MonsterNode& owner, float dist, Vector2 d);
    void OnGrip(MonsterNode& owner, Vector2 tip, Vector2 d, float dist, bool quiet);
    IMonsterWorld* world;
};

// A short waving tendril drawn from the node's rim; no physics.
class DecorationTentacle {
public:
    using Vector2 = Framework::Vector2;
    static constexpr float segmentLength = 4.0f;

    DecorationTentacle(int count, Vector2 position, Vector2 dir);
    void Reset()
    {
        time = 0;
        oldVelocity = 0;
    }
    // One joint of the chain; dir carries the bend from joint to joint.
    static void Compute(double t, float scale, int index, Vector2& result, Vector2 from, Vector2& dir);
    // Advances the waving by the frame's time and draws the chain as pixel lines.
    void Draw(Vector2 position, Vector2 velocity, const CreatureBatches& batches, Framework::Color colour, float scale,
              float offsetScale);
    void Draw(Vector2 position, Vector2 velocity, Graphics::BatchManager& batches, Framework::Color colour, float scale,
              float offsetScale)
    {
        Draw(position, velocity, CreatureBatches::Of(batches), colour, scale, offsetScale);
    }
    // Draws each of a node's tentacles in turn, exactly as Draw does one by one, their chains
    // worked out side by side.
    static void DrawGroup(std::span<DecorationTentacle> group, Vector2 position, Vector2 velocity,
                          const CreatureBatches& batches, Framework::Color colour, float scale, float offsetScale);

    std::vector<float> colors;
    std::vector<Vector2> points;
    double time = 0;
    float oldVelocity = 0;
    Vector2 offset;
    Vector2 direction;

private:
    class LineShades;
    void Advance(double deltaSeconds, float speed);
    void Chain(Vector2 root, float scale);
    void PutLines(Vector2 root, Graphics::PixelBatch& pixels, LineShades& shades) const;
};

// A sticky wall contact of a node.
struct Adhesive {
    static constexpr float minBreakingDistance = 30.0f;
    static constexpr float maxBreakingDistance = 46.0f;
    // |physics gravity| × 0.8, and a third of it for a lone node.
    static const float adhesiveForce;
    static const float singleNoderAdhesiveForce;

    float maxDistance = 0;
    Framework::Vector2 direction;
    Framework::Vector2 targetPoint;
    Framework::Vector2 offset;

    static float ComputeMaxDistance(Engine::EngineRandom& random);
    // Pulls the centre toward the contact; false when the adhesion broke.
    bool Update(const Zividuz& creature, Physics::PhysicalPoint& centre, bool isPropelled) const;
    void Draw(const CreatureBatches& batches, const Physics::PhysicalPoint& centre) const;
    void Draw(Graphics::BatchManager& batches, const Physics::PhysicalPoint& centre) const
    {
        Draw(CreatureBatches::Of(batches), centre);
    }
};

} // namespace Zividuz::Gameplay::Objects
