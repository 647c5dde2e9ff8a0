#pragma once
#include "engine/time/IEngineTime.h"
#include "engine/time/SweepVector2.h"
#include "engine/time/TimeTracker.h"
#include "scene/paths/Pathfinder.h"

#include "Point.h"
#include "Vector2.h"

#include <cstdint>
#include <vector>

namespace Zividuz::Scene {

// Steers one creature or machine along paths from the level's pathfinder: every step it returns
// a crawler point that runs ahead along the current path, and it asks for a new path when the
// target moves, the owner strays or the obstacles change.
class PathFollower {
public:
    static constexpr int32_t maxAdvancement = 2;
    static constexpr int32_t defaultMaxIterations = 2048;
    static constexpr float defaultCrawlerSpeed = 240.0f;
    static constexpr float requestPeriod = 0.1f;

    PathFollower(const Engine::IEngineTime& time, Pathfinder& pathfinder, Pathfinder::OnNeighborsRequest neighborsRequest,
                 int32_t maxPathNodes, float heuristicMultiplier);
    ~PathFollower();
    PathFollower(const PathFollower&) = delete;
    PathFollower& operator=(const PathFollower&) = delete;

    // maxDistance 0 means distance.
    Framework::Vector2 Update(Framework::Vector2 currentPosition, Framework::Vector2 target, float distance,
                              float maxDistance);
    // True when the request is finished.
    bool CalculatePathIteration();
    void ClearPath(Framework::Vector2 position);
    void BeginAddingObstacles();
    void AddDynamicObstacle(Framework::Point tile);
    void DoneAddingObstacles();
    void ClearObstacles();
    float GetTotalLength() const;
    int32_t NodeCount() const { return pathLength - currentIndex - 1; }
    bool TestEdge(Framework::Vector2 currentPosition, float distance, float maxDistance, int32_t i) const;
    void DrawDebug(Graphics::PixelBatch& pixels) const;

    const std::vector<Framework::Vector2>& Path() const { return path; }
    int32_t PathLength() const { return pathLength; }
    int32_t CurrentIndex() const { return currentIndex; }
    int32_t PreviousIndex() const { return previousIndex; }
    bool IsComplete() const { return isComplete; }
    bool NeedsRecalculation() const { return needsRecalculation; }
    const Engine::SweepVector2& Crawler() const { return pathCrawler; }
    const std::vector<Framework::Point>& DynamicObstacles() const { return dynamicObstacles; }

    Pathfinder::OnNeighborsRequest neighborsRequest;
    float heuristicMultiplier;
    int32_t maxIterations = defaultMaxIterations;
    float pathCrawlerSpeed = defaultCrawlerSpeed;
    // Waits in the pathfinder's ring (set only when the pathfinder took the request).
    bool IsScheduled = false;

private:
    // The crawler runs to the given point, leading past it toward where it came from.
    void LeadPast(Framework::Vector2 point, Framework::Vector2 from, Framework::Vector2 target);

    Pathfinder* parentPathfinder;
    std::vector<Framework::Vector2> path, newPath;
    int32_t pathLength = 0, newPathLength = 0;
    int32_t currentIndex = 0, previousIndex = 0;
    Engine::SweepVector2 pathCrawler;
    bool crawlerInitialized = false;
    Framework::Vector2 currentDirection{0, 0};
    float maxDistance = 0;
    Framework::Vector2 scheduledPosition{0, 0}, scheduledTarget{0, 0};
    Framework::Vector2 previousPosition{0, 0}, currentPosition{0, 0};
    Framework::Vector2 previousTarget{0, 0};
    bool isComplete = false;
    bool needsRecalculation = true;
    Engine::TimeTracker pathChangeCooldown;
    std::vector<Framework::Point> dynamicObstacles;
    std::vector<Framework::Point> dynamicObstaclesSet; // unique tiles, few enough to search
};

} // namespace Zividuz::Scene
