#pragma once
#include <vector>

namespace Zividuz::Engine {

// Scratch lists for physics queries, one set per game-mode world. Callers clear a list before
// use and never keep its contents across steps. The element types come from the physics
// engine, which sits above this layer, so the world names them:
// CommonBuffers<RaycastResult, Body*, StaticWallCollider*, Edge>.
template <class RaycastResult, class BodyRef, class WallColliderRef, class Edge>
struct CommonBuffers {
    static constexpr int maxTmpEdges = 8192;

    std::vector<RaycastResult> raycastResults;
    std::vector<BodyRef> bodies;
    std::vector<WallColliderRef> wallColliders;
    std::vector<Edge> tmpEdges;
    std::vector<Edge> tmpEdges2;

    CommonBuffers()
    {
        raycastResults.reserve(1024);
        bodies.reserve(8192);
        wallColliders.reserve(8192);
        tmpEdges.reserve(maxTmpEdges);
        tmpEdges2.reserve(maxTmpEdges);
    }
};

} // namespace Zividuz::Engine
