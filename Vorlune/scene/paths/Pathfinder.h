#pragma once
#include "physics/CollisionMask.h"

#include "Point.h"
#include "Vector2.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace Zividuz::Graphics {
class PixelBatch;
}
namespace Zividuz::Physics {
class Body;
}

namespace Zividuz::Scene {

class Layer;
class Level;
class PathFollower;

enum class PathfinderQueueMode : uint8_t { FORWARD_QUEUE = 1, BACKWARD_QUEUE = 2, NO_OWNER = 255 };

// One tile of the lattice.
struct PathfinderNode {
    int32_t x = 0, y = 0;
    int32_t targetX = 0, targetY = 0; // the parent tile; the node itself without parent
    float gScore = std::numeric_limits<float>::infinity();
    float fScore = std::numeric_limits<float>::infinity();
    bool isVisited = false;
    bool isDisabled = false;
    PathfinderQueueMode set = PathfinderQueueMode::NO_OWNER;
    PathfinderQueueMode territory = PathfinderQueueMode::NO_OWNER;

    bool IsValidPath() const { return isVisited && (targetX != x || targetY != y); }
    void Reset();
};

// A node per tile of the foreground layer; only the nodes a computation touched are reset.
class PathfinderLattice {
public:
    static constexpr std::size_t usedCapacity = 8192;

    explicit PathfinderLattice(Layer& layer);

    void NewComputation();
    void CleanUp();
    PathfinderNode* GetNode(int32_t x, int32_t y);
    void VisitNode(PathfinderNode& node);
    void DisableNode(PathfinderNode& node);
    PathfinderNode* GetClosest(int32_t tx, int32_t ty);
    bool IsClean() const { return isClean; }
    const std::vector<PathfinderNode*>& AllUsedNodes() const { return allUsedNodes; }
    void DrawDebug(Graphics::PixelBatch& pixels) const;

private:
    Layer* layer;
    int32_t width, height;
    std::vector<PathfinderNode> nodes;
    std::vector<PathfinderNode*> allUsedNodes;
    bool isClean = true;
};

// Bidirectional search over the tiles of the level's foreground layer for the followers queued
// in its ring, one computation at a time, a few cycles per game step.
class Pathfinder {
public:
    static constexpr int32_t maxProcessedFollowers = 128;
    static constexpr int32_t cyclesPerStep = 32;
    static constexpr int32_t openSetCapacity = 8192;
    static constexpr Physics::CollisionMask nogoMask = Physics::CollisionMask::STATIC_OBSTACLE;

    class PathfinderContext;
    // Appends the tiles reachable in one step from tile (x, y) and the cost of each step; the
    // lists are the context's own (the filters append to them).
    using OnNeighborsRequest = void (*)(Pathfinder& pathfinder, PathfinderContext& context,
                                        std::vector<Framework::Point>& neighbors, std::vector<float>& weights,
                                        int32_t x, int32_t y);

    class PathfinderContext {
    public:
        PathfinderContext(Pathfinder& pathfinder, PathfinderQueueMode queueMode);

        void NewComputation();
        bool InitializeQueue(Framework::Point pathStart, Framework::Point pathFinish, float heuristicMultiplier);
        bool Iterate(Framework::Point pathFinish, float heuristicMultiplier, PathfinderContext& otherContext);
        void GatherNeighbors(int32_t x, int32_t y);
        void Done() { setSize = 0; }
        bool IsDone() const { return setSize == 0; }
        int32_t SetSize() const { return setSize; }

        Pathfinder* pathfinder;
        PathfinderQueueMode queueMode;
        int32_t neighborQueryMode = 0;
        PathfinderNode* Current = nullptr;
        PathfinderNode* Colliding = nullptr;
        Framework::Point Start{0, 0}, Finish{0, 0};
        std::vector<Framework::Point> neighbors;
        std::vector<float> weights;

    private:
        bool IsOwn(const PathfinderNode& node) const
        {
            return (static_cast<uint8_t>(node.territory) & static_cast<uint8_t>(queueMode)) != 0;
        }
        std::unique_ptr<std::array<PathfinderNode*, openSetCapacity>> openSet;
        int32_t setSize = 0;
    };

    static const OnNeighborsRequest QueryFloaterNodes;
    static const OnNeighborsRequest QueryPlatformerNodes;

    explicit Pathfinder(Level& level);
    ~Pathfinder();
    Pathfinder(const Pathfinder&) = delete;
    Pathfinder& operator=(const Pathfinder&) = delete;

    // Queues the follower unless it is already scheduled or the ring is full; true when queued.
    bool ScheduleProcessing(PathFollower& follower);
    // Takes the follower out of the ring; a computation of its own in progress ends with it.
    void Unschedule(PathFollower& follower);
    void Update();
    // Points written into targetPath, or -1 while the computation goes on.
    int32_t CalculateIteration(OnNeighborsRequest request, Framework::Vector2 newStart, Framework::Vector2 newFinish,
                               std::vector<Framework::Vector2>& targetPath,
                               const std::vector<Framework::Point>& dynamicObstacles, float heuristicMultiplier,
                               int32_t maxIterations);
    int32_t BuildTheBestPath(int32_t startIndex, PathfinderContext& context, std::vector<Framework::Vector2>& targetPath,
                             bool isReversed, PathfinderNode*& current);
    static float Heuristic(int32_t x, int32_t y, int32_t fx, int32_t fy);

    bool FilterFloaterNeighbor(PathfinderContext& context, int32_t x, int32_t y, float currentDistance, float weight);
    bool FilterPlatformerNeighbor(PathfinderContext& context, int32_t x, int32_t y, float weight, int32_t mode);
    bool IsPlatformerFreeTile(int32_t x, int32_t y) const;
    bool IsLadder(int32_t x, int32_t y) const;
    // The tile's distance to solid tiles; outside the layer, open space (-2).
    float SolidDistance(int32_t x, int32_t y) const;
    bool IsInsideLayer(int32_t x, int32_t y) const;
    Framework::Vector2 FindFlyableTarget(Framework::Vector2 source, Framework::Vector2 target) const;

    void DrawDebug(Graphics::PixelBatch& pixels) const;

    Layer& GetLayer() const { return *layer; }
    PathfinderLattice& Lattice() { return lattice; }
    PathfinderContext& ForwardContext() { return forwardContext; }
    PathfinderContext& BackwardContext() { return backwardContext; }
    int32_t Iterations() const { return iterations; }
    int32_t TotalFollowers() const { return totalFollowers; }
    bool IsComplete() const { return isComplete; }

private:
    static void FloaterNodes(Pathfinder& pathfinder, PathfinderContext& context, std::vector<Framework::Point>& neighbors,
                             std::vector<float>& weights, int32_t x, int32_t y);
    static void PlatformerNodes(Pathfinder& pathfinder, PathfinderContext& context,
                                std::vector<Framework::Point>& neighbors, std::vector<float>& weights, int32_t x,
                                int32_t y);
    // Every exit of a computation.
    void EndComputation();

    Level* level;
    Layer* layer;
    Layer* background;
    PathfinderLattice lattice;
    PathfinderContext forwardContext, backwardContext;
    int32_t iterations = 0;
    std::array<PathFollower*, maxProcessedFollowers> processedFollowers{};
    int32_t processedIndex = 0;
    int32_t lastAddedFollower = 0;
    int32_t totalFollowers = 0;
    std::vector<Framework::Point> tmpPath;
    Framework::Point pathStart{0, 0}, pathFinish{0, 0};
    bool isComplete = false;
    OnNeighborsRequest neighborsRequest = nullptr;
    std::vector<Physics::Body*> scratchBodies;
};

} // namespace Zividuz::Scene
