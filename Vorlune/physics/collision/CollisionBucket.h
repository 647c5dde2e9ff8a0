#pragma once
#include <cstdint>
#include <functional>
#include <unordered_set>
#include <vector>

#include "Vector2.h"
#include "physics/collision/StaticWallCollider.h"

namespace Zividuz::Scene {
class Chamber;
}

namespace Zividuz::Physics {

class Body;
class IPhysicsDebugDraw;

// One 32 × 32 pixel cell of the broad phase: the walls crossing it, the bodies listed in it,
// the wall corners inside it and the chambers covering it.
class CollisionBucket {
public:
    using Vector2 = Framework::Vector2;

    // A corner where two level walls meet.
    struct Edge {
        float sortKey = 0.0f;
        Vector2 leftSidePosition;
        Vector2 rightSidePosition;
        Vector2 normalizedPosition;
        Vector2 normal;
        bool isConvex = false;

        static bool comparison(const Edge& a, const Edge& b) { return a.sortKey < b.sortKey; }
        int CompareTo(const Edge& other) const
        {
            return sortKey < other.sortKey ? -1 : (other.sortKey < sortKey ? 1 : 0);
        }
        friend bool operator==(const Edge&, const Edge&) = default;
    };

    struct CornerKeyHash {
        std::size_t operator()(Vector2 v) const
        {
            return std::hash<float>()(v.X) * 31 + std::hash<float>()(v.Y);
        }
    };
    // Corner positions already recorded in a layer, so each corner is kept once.
    using CornerSet = std::unordered_set<Vector2, CornerKeyHash>;

    CollisionBucket(std::int32_t bucketX, std::int32_t bucketY, std::int32_t index, std::int32_t tile00Index);

    std::int32_t tile00Index;
    std::int32_t index;
    std::int32_t x, y;
    std::int32_t left, top;
    std::int32_t right, bottom;
    std::vector<StaticWallCollider> staticWalls;
    std::vector<Body*> objects;
    std::vector<Edge> edges;
    std::vector<Scene::Chamber*> chambers;

    void CheckEdgesSelf(CornerSet& found);
    void CheckEdges(CornerSet& found, const CollisionBucket* other);
    void DetectEdge(CornerSet& found, const StaticWallCollider& a, const StaticWallCollider& b);
    void EnsureCapacity(std::size_t n) { objects.reserve(n); }
    void DrawDebug(IPhysicsDebugDraw& batch) const;
};

} // namespace Zividuz::Physics
