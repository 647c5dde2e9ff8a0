/*
 * Keeps an owner moving along a computed path by sweeping a crawler point ahead of it. Update runs
 * once per step: it moves the crawler, advances along the nodes the owner has passed and, when
 * something has changed, queues a request with the pathfinder. CalculatePathIteration then works
 * on that request, possibly over several calls, and swaps in the new path when it is finished.
 * Until then the old path stays in use. Obstacles are gathered in rounds of BeginAddingObstacles,
 * AddDynamicObstacle and DoneAddingObstacles, and a changed set leads to a new request.
 */
#include "scene/paths/PathFollower.h"

#include "engine/math/EngineMath.h"
#include "engine/math/Segment.h"
#include "engine/math/Vector2Extensions.h"
#include "graphics/PixelBatch.h"
#include "scene/Layer.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Zividuz::Scene {

using Framework::Point;
using Framework::Vector2;

namespace {

float Dot(Vector2 a, Vector2 b) { return a.X * b.X + a.Y * b.Y; }

bool Contains(const std::vector<Point>& set, Point tile) { return std::find(set.begin(), set.end(), tile) != set.end(); }

} // namespace

// Both buffers get their full size here and are not resized later; pathLength tells how many nodes
// are valid. A negative maxPathNodes counts as 0.
PathFollower::PathFollower(const Engine::IEngineTime& time, Pathfinder& pathfinder,
                           Pathfinder::OnNeighborsRequest neighborsRequest, int32_t maxPathNodes,
                           float heuristicMultiplier)
    : neighborsRequest(neighborsRequest), heuristicMultiplier(heuristicMultiplier), parentPathfinder(&pathfinder),
      path(static_cast<std::size_t>(std::max(0, maxPathNodes))),
      newPath(static_cast<std::size_t>(std::max(0, maxPathNodes))),
      pathCrawler(time, Vector2(0, 0), defaultCrawlerSpeed), pathChangeCooldown(time, requestPeriod)
{
    dynamicObstacles.reserve(16);
    dynamicObstaclesSet.reserve(16);
}

// A waiting request refers to this object, so it must leave the pathfinder's ring first. The
// pathfinder therefore has to outlive a scheduled follower.
PathFollower::~PathFollower()
{
    if (IsScheduled)
        parentPathfinder->Unschedule(*this);
}

// Aims the crawler beyond the node, in the direction of travel, so the owner does not slow down at
// each one. The lead is capped by the node's distance to the target: with maxDistance 30 and the
// target 10 away, it is 10.
void PathFollower::LeadPast(Vector2 point, Vector2 from, Vector2 target)
{
    const float lead = std::min(maxDistance, (point - target).Length());
    currentDirection = Engine::Vector2Extensions::Clamp(point - from, lead);
    pathCrawler.target = point + currentDirection;
}

Vector2 PathFollower::Update(Vector2 position, Vector2 target, float distance, float maxDistance)
{
    if (maxDistance == 0)
        maxDistance = distance;
    this->maxDistance = maxDistance;
    // Read once at the start, so a cooldown set by the stray check below does not hide a target
    // move in the same step.
    const bool canRequest = pathChangeCooldown.IsFinished() && !IsScheduled;
    if (!crawlerInitialized) {
        pathCrawler.Set(position);
        crawlerInitialized = true;
    }
    // Runs before a new crawler target is chosen, so a node reached in this step affects the
    // crawler from the next one.
    pathCrawler.ProcessLinearInUpdate();

    if (currentIndex < pathLength - 1) {
        bool reached = false;
        // Looks at up to maxAdvancement edges, so an owner that cut a corner can skip a node. With
        // currentIndex 3 and 10 nodes, edges 3 and 4 are tested, and passing edge 4 makes node 5
        // current. The bound also keeps i + 1 inside the path.
        const int32_t last = std::min(currentIndex + maxAdvancement, pathLength - 1);
        for (int32_t i = currentIndex; i < last; ++i)
            if (TestEdge(position, distance, maxDistance, i)) {
                previousIndex = currentIndex;
                currentIndex = i + 1;
                pathCrawler.sweepSpeed = pathCrawlerSpeed;
                const std::size_t current = static_cast<std::size_t>(currentIndex);
                LeadPast(path[current], path[static_cast<std::size_t>(previousIndex)], target);
                reached = true;
                break;
            }
        // No gate was passed, so check whether the owner has strayed: if a circle of maxDistance
        // around it misses the segment from the previous node, a new path is needed. The cooldown
        // limits how often this can ask.
        if (!reached && canRequest && previousIndex < pathLength - 1) {
            const Engine::Segment segment(path[static_cast<std::size_t>(previousIndex)],
                                          path[static_cast<std::size_t>(previousIndex + 1)]);
            if (!Engine::EngineMath::CircleSegmentTest(position, maxDistance, segment)) {
                needsRecalculation = true;
                pathChangeCooldown.Set();
            }
        }
    }

    previousPosition = position;
    currentPosition = position;
    // Compares whole units, so a target drifting from 10.2 to 10.9 asks for nothing, while
    // reaching 11.0 does. previousTarget changes just here, so a move made during the cooldown is
    // noticed once it ends.
    if (canRequest && (std::floor(target.X) != std::floor(previousTarget.X) ||
                       std::floor(target.Y) != std::floor(previousTarget.Y))) {
        pathChangeCooldown.Set();
        previousTarget = target;
        needsRecalculation = true;
    }
    // Position and target are copied so that the search keeps fixed inputs while the owner moves
    // on. Obstacle changes and ClearPath also arrive here, without waiting for the cooldown.
    if (needsRecalculation && !IsScheduled) {
        scheduledPosition = position;
        scheduledTarget = target;
        // A full ring refuses the request; it is asked again on a later step.
        IsScheduled = parentPathfinder->ScheduleProcessing(*this);
    }
    return pathCrawler.current;
}

// A negative length means the search is unfinished: the current path stays untouched and the call
// must be repeated. Zero is a finished search without a path.
bool PathFollower::CalculatePathIteration()
{
    newPathLength = parentPathfinder->CalculateIteration(neighborsRequest, scheduledPosition, scheduledTarget, newPath,
                                                         dynamicObstacles, heuristicMultiplier, maxIterations);
    if (newPathLength < 0)
        return false;
    std::copy_n(newPath.begin(), newPathLength, path.begin());
    pathLength = newPathLength;
    isComplete = parentPathfinder->IsComplete();

    // The owner may have moved since the request, so following resumes at the segment nearest its
    // latest position instead of at the start. The end of that segment becomes current. On a tie
    // the earlier segment wins: distances 9, 4, 4 choose the second one, so currentIndex is 2.
    currentIndex = 0;
    float best = std::numeric_limits<float>::infinity();
    Vector2 segmentStart(0, 0), segmentEnd(0, 0);
    for (int32_t k = 0; k + 1 < pathLength; ++k) {
        const Engine::Segment segment(path[static_cast<std::size_t>(k)], path[static_cast<std::size_t>(k + 1)]);
        Vector2 projection;
        const float d = Engine::EngineMath::DistanceToSegment(currentPosition, segment, projection);
        if (d < best) {
            previousIndex = currentIndex;
            currentIndex = k + 1;
            best = d;
            segmentStart = segment.start;
            segmentEnd = segment.end;
        }
    }
    // An index left from a longer path would read a stale point.
    previousIndex = std::max(0, std::min(previousIndex, pathLength - 1));
    // A positive dot product means the owner is already beyond the segment's end, so the next node
    // is taken rather than turning back. For a segment from (0,0) to (10,0) and an owner at
    // (12,3), it is 10 * 2 + 0 * 3 = 20.
    if (currentIndex < pathLength - 1 &&
        Dot(segmentEnd - segmentStart, currentPosition - path[static_cast<std::size_t>(currentIndex)]) > 0) {
        previousIndex = currentIndex;
        ++currentIndex;
    }

    // Without a path, the crawler goes to where the search began, and there is no direction to
    // lead in.
    if (pathLength == 0) {
        pathCrawler.target = scheduledPosition;
        currentDirection = Vector2(0, 0);
    } else {
        pathCrawler.sweepSpeed = pathCrawlerSpeed;
        const Vector2 point = path[static_cast<std::size_t>(std::min(currentIndex, pathLength - 1))];
        LeadPast(point, path[static_cast<std::size_t>(previousIndex)], scheduledTarget);
    }
    needsRecalculation = false;
    IsScheduled = false;
    return true;
}

// Length 0 makes the old nodes unreachable for Update without erasing them. The crawler jumps to
// the position instead of sweeping there.
void PathFollower::ClearPath(Vector2 position)
{
    pathLength = 0;
    pathCrawler.Set(position);
    needsRecalculation = true;
}

void PathFollower::BeginAddingObstacles() { dynamicObstacles.clear(); }

// Compares with the set from the last accepted round, so a tile that was not in it asks for a new
// path.
void PathFollower::AddDynamicObstacle(Point tile)
{
    if (!Contains(dynamicObstaclesSet, tile))
        needsRecalculation = true;
    dynamicObstacles.push_back(tile);
}

void PathFollower::DoneAddingObstacles()
{
    // Catches removed tiles, which AddDynamicObstacle cannot see: going from three tiles to two of
    // the same ones finds no new tile, but the sizes differ.
    if (dynamicObstacles.size() != dynamicObstaclesSet.size())
        needsRecalculation = true;
    // With nothing to recalculate, the stored set still matches, so rebuilding it is skipped.
    if (!needsRecalculation)
        return;
    dynamicObstaclesSet.clear();
    for (const Point& tile : dynamicObstacles)
        if (!Contains(dynamicObstaclesSet, tile))
            dynamicObstaclesSet.push_back(tile);
}

void PathFollower::ClearObstacles()
{
    needsRecalculation = !dynamicObstacles.empty();
    dynamicObstacles.clear();
    dynamicObstaclesSet.clear();
}

float PathFollower::GetTotalLength() const
{
    float total = 0;
    for (int32_t i = std::max(currentIndex, 1); i < pathLength - 1; ++i)
        total += (path[static_cast<std::size_t>(i)] - path[static_cast<std::size_t>(i - 1)]).Length();
    return total;
}

// Tests the owner against a gate through node i, at right angles to the edge leaving it and
// reaching distance to both sides. For a node at (50,0), a next node at (80,0) and distance 8, the
// gate runs from (50,8) to (50,-8). Node i + 1 must exist.
bool PathFollower::TestEdge(Vector2 position, float distance, float maxDistance, int32_t i) const
{
    const Vector2 a = path[static_cast<std::size_t>(i)];
    const Vector2 direction = path[static_cast<std::size_t>(i + 1)] - a;
    const float length = direction.Length();
    // Two equal nodes give no direction; the fixed one avoids dividing by zero.
    const Vector2 u = length > 0 ? direction / length : Vector2(1, 0);
    const Engine::Segment gate(a + Vector2(-u.Y, u.X) * distance, a + Vector2(u.Y, -u.X) * distance);
    const float advance = Engine::EngineMath::BeamSegmentDistTest(position, distance, gate);
    // Both limits are exclusive: with distance 8 and maxDistance 20, a result of -7 passes, while
    // -8 and 20 do not.
    return -distance < advance && advance < maxDistance;
}

void PathFollower::DrawDebug(Graphics::PixelBatch& pixels) const
{
    const Framework::Color yellow = Framework::Color::Yellow(), green = Framework::Color::Green();
    for (int32_t i = 0; i < pathLength; ++i) {
        const Vector2 p = path[static_cast<std::size_t>(i)];
        // The last node has no outgoing edge to draw a line across, so it gets a cross even when
        // it is current.
        if (i == currentIndex && i < pathLength - 1) {
            const Vector2 along = path[static_cast<std::size_t>(i + 1)] - p;
            const float length = along.Length();
            const Vector2 across = length > 0 ? Vector2(-along.Y, along.X) * (maxDistance / length) : Vector2(0, maxDistance);
            pixels.PutLine(p - across, p + across, green);
        } else {
            pixels.PutCross(p.X, p.Y, i == currentIndex ? green : yellow, 4.0f);
        }
        if (i > 0)
            pixels.PutLine(path[static_cast<std::size_t>(i - 1)], p, yellow);
    }
    const Layer& layer = parentPathfinder->GetLayer();
    for (const Point& tile : dynamicObstacles) {
        const Vector2 centre = layer.GetPositionFromTile(tile);
        pixels.PutCross(centre.X, centre.Y, Framework::Color(255, 127, 80, 255), 8.0f);
    }
    pixels.PutCross(previousPosition.X, previousPosition.Y, Framework::Color::Blue(), 10.0f);
    pixels.PutCross(previousTarget.X, previousTarget.Y, Framework::Color::Blue(), 10.0f);
    pixels.PutCross(pathCrawler.current.X, pathCrawler.current.Y, Framework::Color::Lime(), 4.0f);
    // Drawn backwards from the crawler, showing the direction and length of the current lead.
    pixels.PutLine(pathCrawler.current, pathCrawler.current - currentDirection, Framework::Color(245, 245, 220, 255));
}

} // namespace Zividuz::Scene
