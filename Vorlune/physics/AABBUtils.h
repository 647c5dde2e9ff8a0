#pragma once
#include <cstdint>
#include <span>

#include "Color.h"
#include "Vector2.h"
#include "engine/math/AABB.h"
#include "engine/math/FloatRect.h"
#include "engine/math/Segment.h"
#include "physics/collision/BucketSpan.h"

namespace Zividuz::Physics {

class PhysicalPoint;
class IPhysicsDebugDraw;

// Bounding boxes of points and segments, and the bucket span a box covers.
class AABBUtils {
public:
    using AABB = Engine::AABB;
    using Vector2 = Framework::Vector2;

    // Columns and rows by truncation and an arithmetic shift, clamped to the grid; a box off the
    // grid gives min > max, and a box with a non-finite coordinate gives BucketSpan::None().
    static BucketSpan GetBucketSpan(const AABB& aabb, std::int32_t bucketsW, std::int32_t bucketsH);

    // The box swept by the point from its old to its current position, grown by half the size.
    // Update reads through the guarded accessors; ThreadUpdate reads the fields (collision thread).
    static void Update(AABB& aabb, const PhysicalPoint& point, float width, float height);
    static void ThreadUpdate(AABB& aabb, const PhysicalPoint& point, float width, float height);
    static void Update(AABB& aabb, const PhysicalPoint& point, float radius);
    static void ThreadUpdate(AABB& aabb, const PhysicalPoint& point, float radius);
    // The union of the points' swept boxes grown by the radius; no points leave the inverted box.
    static void Update(AABB& aabb, std::span<const PhysicalPoint* const> points, float radius);

    static bool CanCollideWithSegment(const AABB& aabb, const Engine::Segment& segment);
    static void Update(AABB& aabb, const Engine::Segment& segment);
    // The rectangle turned by angle radians about its centre, or about origin.
    static void Update(AABB& aabb, const Engine::FloatRect& rect, float angle);
    static void Update(AABB& aabb, const Engine::FloatRect& rect, float angle, Vector2 origin, bool originIsAbsolute);

    static void DrawDebug(const AABB& aabb, IPhysicsDebugDraw& batch, Framework::Color color);
    static void DrawDebug(const AABB& aabb, IPhysicsDebugDraw& batch);

private:
    static void Swept(AABB& aabb, Vector2 position, Vector2 oldPosition, float halfWidth, float halfHeight);
};

} // namespace Zividuz::Physics
