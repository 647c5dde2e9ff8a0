/*
 * Sets up a grid cell's pixel bounds and finds the corners where its walls join. CheckEdgesSelf
 * and CheckEdges pair up the walls and DetectEdge judges each pair, adding new corners to this
 * bucket's edges. The set passed along is shared between buckets and keeps a corner from being
 * recorded twice, so the walls must be listed before the checks run.
 */
#include "physics/collision/CollisionBucket.h"

#include <cmath>

#include "engine/math/VorluneVector2Extensions.h"
#include "physics/IPhysicsDebugDraw.h"

namespace Zividuz::Physics {

// Bucket (2, 1) covers x from 64 to 96 and y from 32 to 64.
CollisionBucket::CollisionBucket(std::int32_t bucketX, std::int32_t bucketY, std::int32_t index, std::int32_t tile00Index)
    : tile00Index(tile00Index), index(index), x(bucketX), y(bucketY), left(bucketX * 32), top(bucketY * 32),
      right(bucketX * 32 + 32), bottom(bucketY * 32 + 32)
{
    // Room for a few bodies only: a large level has tens of thousands of buckets, mostly empty,
    // and a grid kept small stays in the caches. The walls, corners and chambers are listed once
    // when the level is built.
    objects.reserve(8);
}

void CollisionBucket::CheckEdgesSelf(CornerSet& found)
{
    // Each pair is tried once; DetectEdge looks at both ends, so the order within a pair does not
    // matter.
    for (std::size_t i = 0; i < staticWalls.size(); ++i)
        for (std::size_t j = i + 1; j < staticWalls.size(); ++j)
            DetectEdge(found, staticWalls[i], staticWalls[j]);
}

void CollisionBucket::CheckEdges(CornerSet& found, const CollisionBucket* other)
{
    // A missing neighbour adds nothing.
    if (!other)
        return;
    for (const StaticWallCollider& a : staticWalls)
        for (const StaticWallCollider& b : other->staticWalls)
            DetectEdge(found, a, b);
}

void CollisionBucket::DetectEdge(CornerSet& found, const StaticWallCollider& a, const StaticWallCollider& b)
{
    if (!Meets(a.mask, CollisionMask::LEVEL_SHADOW) || !Meets(b.mask, CollisionMask::LEVEL_SHADOW))
        return;
    const Vector2 aStart = a.segment.start, aEnd = a.segment.end;
    const Vector2 bStart = b.segment.start, bEnd = b.segment.end;
    // Walls join where one ends and the other starts, within 0.1 per axis; two starts meeting do
    // not count.
    const bool joinedAtStart = std::fabs(aStart.X - bEnd.X) < 0.1f && std::fabs(aStart.Y - bEnd.Y) < 0.1f;
    const bool joinedAtEnd = std::fabs(aEnd.X - bStart.X) < 0.1f && std::fabs(aEnd.Y - bStart.Y) < 0.1f;
    if (!joinedAtStart && !joinedAtEnd)
        return;
    const Vector2 dA = aEnd - aStart, dB = bEnd - bStart;
    // Parallel walls, such as two pieces of one straight wall, form no corner.
    if (std::fabs(dA.X * dB.Y - dA.Y * dB.X) < 1e-20f)
        return;
    const Vector2 n = Engine::VorluneVector2Extensions::SafeNormalize(dA + dB);
    const Vector2 joint = joinedAtStart ? aStart : aEnd;
    const Vector2 far = joinedAtStart ? aEnd + bStart : aStart + bEnd;
    // The sum of the directions from the joint to both far ends. For (0, 0) to (32, 0) followed by
    // (32, 0) to (32, 32) it is (-32, 32).
    const Vector2 t = far - joint * 2.0f;
    const Vector2 key(std::floor(joint.X), std::floor(joint.Y));
    // Joints within the same whole pixel count as one corner, and the first pair to reach it
    // decides its normal.
    if (!found.insert(key).second)
        return;
    Edge edge;
    edge.leftSidePosition = key;
    edge.rightSidePosition = key;
    edge.normal = Vector2(n.Y, -n.X);
    // Convex when the walls run away from the side their normals face: with normals (0, -1) and
    // (1, 0) the example above gives -64.
    edge.isConvex = Vector2::Dot(t, a.normal + b.normal) <= 0.0f;
    edges.push_back(edge);
}

void CollisionBucket::DrawDebug(IPhysicsDebugDraw& batch) const
{
    const auto green = Framework::Color::Green();
    const float l = float(left), t = float(top), r = float(right), b = float(bottom);
    batch.PutLine({l, t}, {r, t}, green, green);
    batch.PutLine({l, b}, {r, b}, green, green);
    batch.PutLine({l, t}, {l, b}, green, green);
    batch.PutLine({r, t}, {r, b}, green, green);
}

} // namespace Zividuz::Physics
