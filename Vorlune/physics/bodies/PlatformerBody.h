#pragma once
#include <limits>
#include <vector>

#include "Vector4.h"
#include "engine/math/Segment.h"
#include "physics/Body.h"
#include "physics/collision/StaticWallCollider.h"

namespace Zividuz::Physics::Bodies {

// The upright box walking characters stand in. Eight sensor segments sweep from the old centre
// line to the new box outline; what they meet corrects the position, stops the velocity against
// walls, carries the body with a moving floor and sets the step's contact flags.
class PlatformerBody : public Body {
public:
    static constexpr std::int32_t maxGrounded = 4;

    PlatformerBody(PhysicsSystem* system, PhysicalPoint* point);
    ~PlatformerBody() override;

    float floorCollisionDecay = 0.5f;
    Engine::Segment leftTopA, leftTopB, rightTopA, rightTopB;
    Engine::Segment leftBottomA, leftBottomB, rightBottomA, rightBottomB;
    CollisionMask platformCollision = CollisionMask::LEVEL_PLATFORM;
    CollisionMask ghostCollision = CollisionMask::NONE;
    CollisionMask allowPlatformerDynamicCollision = CollisionMask::NONE;
    CollisionMask dontDetectWallsMask = CollisionMask::NONE;
    bool canExtendGroundedDetector = true;
    std::int32_t isGrounded = 0;
    bool isRoof = false;
    bool isWallOnLeft = false;
    bool isWallOnRight = false;
    bool isCrushed = false;
    Vector2 savedVelocity;
    float _slope = 0.0f;
    float _lowestCeiling = -std::numeric_limits<float>::infinity();
    float _highestFloor = std::numeric_limits<float>::infinity();
    float _ceilingSpeed = 0.0f;
    float _floorSpeed = 0.0f;

    float Width() const { return width; }
    void SetWidth(float value);
    float Height() const { return height; }
    void SetHeight(float value);
    Framework::Vector4 Margin() const { return margin; }
    void SetMargin(Framework::Vector4 value);
    Vector2 FloorVelocity() const { return floorVelocity; }
    void SetFloorVelocity(Vector2 value) { floorVelocity = value; }
    PhysicalPoint* Point() const { return center; }
    float HalfWidth() const { return halfWidth; }
    float HalfHeight() const { return halfHeight; }
    float ColliderRadius() const { return colliderRadius; }

    // Guarded reads of the step's contact state.
    std::int32_t IsGrounded() const;
    bool IsRoof() const;
    bool IsWallOnLeft() const;
    bool IsWallOnRight() const;
    bool IsCrushed() const;

    void Prepare() override;
    void PrepareForThreading() override;
    void Update() override;
    void ThreadUpdateAABB() override;
    void AddForce(Vector2 force) override;
    void Reset() override;
    bool Raycast(const Engine::Segment& ray, RaycastMode mode, Vector2 rayNormal, Vector2& point,
                 Vector2& normal) override;
    bool RaycastBox(const Engine::Segment& ray, RaycastMode mode, Vector2 rayNormal, Vector2& point,
                    Vector2& normal) override;
    bool ContainsPoint(Vector2 point) override;
    void DrawDebug(float updateLerp, IPhysicsDebugDraw& batch) override;

    // The wall pass of the collision thread. The two record lists are not used: a platformer
    // raises no wall events.
    bool ComputeWallCollision(const std::vector<StaticWallCollider>& walls, std::vector<WallCollision>& wallCollisions,
                              std::vector<WallCollision>& tmpWallCollision);
    // The same sensors against another body's box form; outPosition receives the corrected
    // position, the point itself is not moved. True when any sensor met the body.
    bool ComputePlatformerDynamicCollision(Body& b, Vector2& outPosition);

    // What one pass has gathered.
    struct Contacts {
        Vector2 correction;
        Vector2 direction;
        std::int32_t horizontal = 0;
        std::int32_t vertical = 0;
        bool floor = false;
    };
    enum class Side { LEFT, RIGHT, CEILING, FLOOR };

    // The contact rules: an obstacle with velocity u and normal nrm met at q.
    void ProcessHorizontalCollision(Contacts& c, float side, Vector2 q, Vector2 nrm, Vector2 u);
    void ProcessVerticalCollision(Contacts& c, bool ceiling, Vector2 q, Vector2 nrm, Vector2 u);
    // A horizontal and a vertical sensor of one corner against a wall, or against a body.
    void ProcessCorner(Contacts& c, const Engine::Segment& wallSensor, Side wallSide, const Engine::Segment& vertical,
                       Side verticalSide, const StaticWallCollider& wall);
    void ProcessCornerRaycast(Contacts& c, const Engine::Segment& wallSensor, Side wallSide,
                              const Engine::Segment& vertical, Side verticalSide, Body& b);
    // One floor sensor against a one-way platform.
    void ProcessPlatform(Contacts& c, const Engine::Segment& sensor, const StaticWallCollider& wall);
    // Averages the pass's correction; false when nothing was met.
    bool ComputeCollision(Contacts& c, Vector2& correction, Vector2& direction) const;
    void DetectRoofAndFloorCrushed(Vector2 direction);

protected:
    void ComputeAABB() override;
    void ReplayHeldChange(HeldChange change, Vector2 value, bool flag) override;

private:
    void UpdateDimensions();
    void RebuildSensors();
    // A wall sensor as tested: 4 px longer outwards.
    static Engine::Segment Lengthened(const Engine::Segment& s, Side side);
    void ApplySensor(Contacts& c, Side side, Vector2 q, Vector2 nrm, Vector2 u);

    float width = 0.0f;
    float height = 0.0f;
    Framework::Vector4 margin;
    Vector2 floorVelocity;
    float halfWidth = 0.0f, halfHeight = 0.0f, halfWidthMargin = 0.0f, halfHeightMargin = 0.0f;
    float topHeightMargin = 0.0f, bottomHeightMargin = 0.0f;
    float colliderRadius = 0.0f;
};

} // namespace Zividuz::Physics::Bodies
