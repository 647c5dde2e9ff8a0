/*
 * Finds tile paths by growing two best-first searches toward each other, one from the start tile
 * and one from the finish, and joining their parent chains where one front steps onto a tile the
 * other owns. Update keeps the follower at the head of a ring until its computation is over,
 * because lattice, contexts and iteration counter are shared by all followers. An iterations value
 * of 0 means the next CalculateIteration call starts afresh; any other value means it resumes.
 * Which tiles count as neighbours comes from a callback, one for floating movement and one for
 * walking, falling and climbing.
 */
#include "scene/paths/Pathfinder.h"

#include "graphics/PixelBatch.h"
#include "physics/collision/BucketQueries.h"
#include "scene/Layer.h"
#include "scene/Level.h"
#include "scene/paths/PathFollower.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Scene {

using Framework::Point;
using Framework::Vector2;

namespace {

constexpr float sqrt2 = 1.4142135f;
constexpr float infinity = std::numeric_limits<float>::infinity();

} // namespace

// The tile's own x and y survive. A target equal to them makes IsValidPath false, which is how a
// parent chain ends at its root.
void PathfinderNode::Reset()
{
    set = PathfinderQueueMode::NO_OWNER;
    territory = PathfinderQueueMode::NO_OWNER;
    isVisited = false;
    isDisabled = false;
    targetX = x;
    targetY = y;
    gScore = infinity;
    fScore = infinity;
}

PathfinderLattice::PathfinderLattice(Layer& layer)
    : layer(&layer), width(std::max(0, layer.TotalArea().Width)), height(std::max(0, layer.TotalArea().Height))
{
    // The vector keeps this size for good, so the node pointers held in allUsedNodes and in the
    // open sets stay valid. Nodes lie row by row: with a width of 100, tile (3, 2) is node 203.
    nodes.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x) {
            PathfinderNode& node = nodes[static_cast<std::size_t>(x + y * width)];
            node.x = x;
            node.y = y;
            node.Reset();
        }
    allUsedNodes.reserve(usedCapacity);
}

void PathfinderLattice::NewComputation()
{
    if (!isClean)
        CleanUp();
    allUsedNodes.clear();
    isClean = false;
}

// The cost depends on the tiles touched, not on the size of the layer. The list stays filled until
// NewComputation, so GetClosest and DrawDebug still see the last search's tiles, by then without
// scores or territory.
void PathfinderLattice::CleanUp()
{
    for (PathfinderNode* node : allUsedNodes)
        node->Reset();
    isClean = true;
}

PathfinderNode* PathfinderLattice::GetNode(int32_t x, int32_t y)
{
    if (x < 0 || y < 0 || x >= width || y >= height)
        return nullptr;
    return &nodes[static_cast<std::size_t>(x + y * width)];
}

// The flag keeps a tile from being listed twice. A node changed without being listed would carry
// its state into later searches, since CleanUp resets only what the list holds.
void PathfinderLattice::VisitNode(PathfinderNode& node)
{
    if (node.isVisited)
        return;
    node.isVisited = true;
    allUsedNodes.push_back(&node);
}

void PathfinderLattice::DisableNode(PathfinderNode& node)
{
    VisitNode(node);
    node.isDisabled = true;
}

// Considers the touched tiles only, obstacles included, and returns null when there are none. Of
// equally near tiles the one visited first wins.
PathfinderNode* PathfinderLattice::GetClosest(int32_t tx, int32_t ty)
{
    PathfinderNode* best = nullptr;
    int64_t bestDistance = 0;
    for (PathfinderNode* node : allUsedNodes) {
        const int64_t dx = node->x - tx, dy = node->y - ty;
        const int64_t d = dx * dx + dy * dy;
        if (!best || d < bestDistance) {
            best = node;
            bestDistance = d;
        }
    }
    return best;
}

void PathfinderLattice::DrawDebug(Graphics::PixelBatch& pixels) const
{
    for (const PathfinderNode* node : allUsedNodes) {
        const Vector2 centre = layer->GetPositionFromTile(Point(node->x, node->y));
        Framework::Color colour = Framework::Color::White();
        if (node->territory == PathfinderQueueMode::FORWARD_QUEUE)
            colour = Framework::Color(0, 255, 255, 255);
        else if (node->territory == PathfinderQueueMode::BACKWARD_QUEUE)
            colour = Framework::Color(255, 0, 255, 255);
        pixels.PutCross(centre.X, centre.Y, colour, 4.0f);
    }
}

Pathfinder::PathfinderContext::PathfinderContext(Pathfinder& pathfinder, PathfinderQueueMode queueMode)
    : pathfinder(&pathfinder), queueMode(queueMode),
      openSet(std::make_unique<std::array<PathfinderNode*, openSetCapacity>>())
{
    // Eight is the most a floater step can add: four sides and four diagonals.
    neighbors.reserve(8);
    weights.reserve(8);
}

void Pathfinder::PathfinderContext::NewComputation()
{
    setSize = 0;
    Current = nullptr;
    Colliding = nullptr;
}

// Seeds one side's open set with its root; the backward side swaps start and finish. Fails when
// the root lies outside the lattice or already has an owner. The isDisabled flag is not tested, so
// a search can begin on an obstacle tile.
bool Pathfinder::PathfinderContext::InitializeQueue(Point pathStart, Point pathFinish, float heuristicMultiplier)
{
    const bool forward = queueMode == PathfinderQueueMode::FORWARD_QUEUE;
    Start = forward ? pathStart : pathFinish;
    Finish = forward ? pathFinish : pathStart;
    neighborQueryMode = forward ? 0 : 1;
    PathfinderNode* node = pathfinder->lattice.GetNode(Start.X, Start.Y);
    if (!node || node->territory != PathfinderQueueMode::NO_OWNER || setSize >= openSetCapacity)
        return false;
    pathfinder->lattice.VisitNode(*node);
    node->gScore = 0;
    node->fScore = Heuristic(Start.X, Start.Y, Finish.X, Finish.Y) * heuristicMultiplier;
    node->set = queueMode;
    node->territory = queueMode;
    (*openSet)[static_cast<std::size_t>(setSize++)] = node;
    return true;
}

void Pathfinder::PathfinderContext::GatherNeighbors(int32_t x, int32_t y)
{
    neighbors.clear();
    weights.clear();
    pathfinder->neighborsRequest(*pathfinder, *this, neighbors, weights, x, y);
}

// True means this side stopped: its open set was empty, it took out Finish, or it met the other
// side. Only a meeting sets Colliding, so the caller checks for both nodes. False means the search
// can go on with the next cycle.
bool Pathfinder::PathfinderContext::Iterate(Point pathFinish, float heuristicMultiplier, PathfinderContext& otherContext)
{
    Current = nullptr;
    Colliding = nullptr;
    if (setSize == 0)
        return true;

    auto& set = *openSet;
    int32_t best = 0;
    for (int32_t i = 1; i < setSize; ++i)
        if (set[static_cast<std::size_t>(i)]->fScore < set[static_cast<std::size_t>(best)]->fScore)
            best = i;
    Current = set[static_cast<std::size_t>(best)];
    // The last entry fills the gap. The order of the array carries no meaning, because each cycle
    // scans it whole for the smallest fScore.
    set[static_cast<std::size_t>(best)] = set[static_cast<std::size_t>(--setSize)];
    // The set field says whether a node waits in the open set, territory which side reached it.
    // Clearing only set keeps the tile in this side's hands and lets a cheaper route queue it
    // again.
    Current->set = PathfinderQueueMode::NO_OWNER;

    // Aims at the tile the other side expanded last, so that the fronts steer toward each other.
    // Before the other side has expanded any, the fixed end is the aim.
    const Point target = otherContext.Current ? Point(otherContext.Current->x, otherContext.Current->y) : pathFinish;
    if (Current->x == Finish.X && Current->y == Finish.Y)
        return true;

    GatherNeighbors(Current->x, Current->y);
    for (std::size_t i = 0; i < neighbors.size(); ++i) {
        PathfinderNode* node = pathfinder->lattice.GetNode(neighbors[i].X, neighbors[i].Y);
        if (!node || node->isDisabled)
            continue;
        // NO_OWNER is 255 and so shares a bit with either side: untouched tiles count as own. Only
        // the other side's value gives 0 (1 & 2), and that is the meeting.
        if (!IsOwn(*node)) {
            Colliding = node;
            return true;
        }
        pathfinder->lattice.VisitNode(*node);
        const float g = weights[i] + Current->gScore;
        // Untouched tiles have an infinite gScore, so the first route always gets through. Later a
        // tile reached at a cost of 2 takes a new parent for 1.4, but not for another 2.
        if (!(node->gScore > g))
            continue;
        node->targetX = Current->x;
        node->targetY = Current->y;
        node->gScore = g;
        const float dx = static_cast<float>(target.X - node->x), dy = static_cast<float>(target.Y - node->y);
        const float f = g + std::sqrt(dx * dx + dy * dy) * heuristicMultiplier;
        // A queued node can change its score in place, as the open set is not kept sorted.
        if (node->set == queueMode) {
            node->fScore = f;
            continue;
        }
        if (setSize >= openSetCapacity)
            return false;
        set[static_cast<std::size_t>(setSize++)] = node;
        node->set = queueMode;
        node->fScore = f;
        node->territory = queueMode;
    }
    return false;
}

const Pathfinder::OnNeighborsRequest Pathfinder::QueryFloaterNodes = &Pathfinder::FloaterNodes;
const Pathfinder::OnNeighborsRequest Pathfinder::QueryPlatformerNodes = &Pathfinder::PlatformerNodes;

// The level must have a foreground layer, since the lattice is built from it. The background may
// be null; IsLadder then finds no ladders.
Pathfinder::Pathfinder(Level& level)
    : level(&level), layer(level.Foreground()), background(level.Background()), lattice(*level.Foreground()),
      forwardContext(*this, PathfinderQueueMode::FORWARD_QUEUE),
      backwardContext(*this, PathfinderQueueMode::BACKWARD_QUEUE)
{
    tmpPath.reserve(1024);
}

Pathfinder::~Pathfinder()
{
    // Followers that outlive the level must not reach back into it.
    for (PathFollower*& follower : processedFollowers)
        if (follower) {
            follower->IsScheduled = false;
            follower = nullptr;
        }
}

bool Pathfinder::ScheduleProcessing(PathFollower& follower)
{
    if (follower.IsScheduled || totalFollowers >= maxProcessedFollowers)
        return false;
    processedFollowers[static_cast<std::size_t>(lastAddedFollower)] = &follower;
    lastAddedFollower = (lastAddedFollower + 1) % maxProcessedFollowers;
    ++totalFollowers;
    return true;
}

// The slot is emptied but still counted, so the followers behind it keep their places and Update
// drops the gap when its turn comes. With processedIndex 126 and four followers, the slots
// searched are 126, 127, 0 and 1. Only the head (k == 0) can own the running search.
void Pathfinder::Unschedule(PathFollower& follower)
{
    for (int32_t k = 0; k < totalFollowers; ++k) {
        const int32_t slot = (processedIndex + k) % maxProcessedFollowers;
        if (processedFollowers[static_cast<std::size_t>(slot)] != &follower)
            continue;
        processedFollowers[static_cast<std::size_t>(slot)] = nullptr;
        // The next follower would otherwise go on with this search into its own buffer.
        if (k == 0 && iterations != 0) {
            iterations = 0;
            EndComputation();
        }
    }
}

// Gives one step to the head of the ring. A false result from the follower keeps it there for the
// next call; an emptied slot uses up one call of its own.
void Pathfinder::Update()
{
    if (totalFollowers == 0)
        return;
    PathFollower*& follower = processedFollowers[static_cast<std::size_t>(processedIndex)];
    if (follower && !follower->CalculatePathIteration())
        return;
    follower = nullptr;
    processedIndex = (processedIndex + 1) % maxProcessedFollowers;
    --totalFollowers;
}

// Leaves iterations alone, so a caller that stops a running search must also set it to 0, or the
// next call would resume on empty open sets.
void Pathfinder::EndComputation()
{
    forwardContext.NewComputation();
    backwardContext.NewComputation();
    lattice.CleanUp();
}

// The request, start, obstacles and budget are read only when a computation begins; later calls
// continue with the stored tiles. The newFinish of the call that completes the search is still the
// one written as the last point, and a result of 0 means no path was found.
int32_t Pathfinder::CalculateIteration(OnNeighborsRequest request, Vector2 newStart, Vector2 newFinish,
                                       std::vector<Vector2>& targetPath, const std::vector<Point>& dynamicObstacles,
                                       float heuristicMultiplier, int32_t maxIterations)
{
    if (iterations == 0) {
        neighborsRequest = request;
        pathStart = layer->GetTilePosition(newStart);
        pathFinish = layer->GetTilePosition(newFinish);
        forwardContext.NewComputation();
        backwardContext.NewComputation();
        lattice.NewComputation();
        // Obstacles must come after lattice.NewComputation: it empties the list of used nodes, and
        // tiles disabled earlier would drop out of it and never be reset.
        for (const Point& tile : dynamicObstacles)
            if (PathfinderNode* node = lattice.GetNode(tile.X, tile.Y))
                lattice.DisableNode(*node);
        isComplete = false;
        const bool searching = pathStart != pathFinish &&
                               forwardContext.InitializeQueue(pathStart, pathFinish, heuristicMultiplier) &&
                               backwardContext.InitializeQueue(pathStart, pathFinish, heuristicMultiplier);
        // Nothing to search: both ends share a tile, or one lies outside the layer. The result is
        // the centre of the start tile, followed by the exact finish if that differs and there is
        // room for it.
        if (!searching) {
            int32_t count = 0;
            if (!targetPath.empty()) {
                const Vector2 centre = layer->GetPositionFromTile(pathStart);
                targetPath[0] = centre;
                count = 1;
                if (newFinish != centre && targetPath.size() > 1)
                    targetPath[count++] = newFinish;
            }
            EndComputation();
            return count;
        }
        // A budget of 0 would never count down to 0.
        iterations = std::max(1, maxIterations);
    }

    // The pass that breaks off also costs one count, so a full step runs 32 cycles and takes 33
    // from the budget. A budget of 100 goes to 67, 34 and 1 over three calls that return -1; the
    // fourth reaches 0 and gives up after 96 cycles.
    for (int32_t cycles = 0;; ++cycles) {
        if (--iterations == 0 || cycles == cyclesPerStep)
            break;
        const bool forwardEmpty = forwardContext.IsDone(), backwardEmpty = backwardContext.IsDone();
        if (forwardEmpty && backwardEmpty)
            break;
        // One exhausted side ends the search even if the other could go on. If both are empty, the
        // loop is left and the code below it returns 0 as well.
        if (forwardEmpty != backwardEmpty) {
            iterations = 0;
            EndComputation();
            return 0;
        }
        PathfinderNode* forwardNode = nullptr;
        PathfinderNode* backwardNode = nullptr;
        if (forwardContext.Iterate(pathFinish, heuristicMultiplier, backwardContext)) {
            forwardNode = forwardContext.Current;
            backwardNode = forwardContext.Colliding;
        } else if (backwardContext.Iterate(pathStart, heuristicMultiplier, forwardContext)) {
            forwardNode = backwardContext.Colliding;
            backwardNode = backwardContext.Current;
        }
        if (forwardNode && backwardNode) {
            isComplete = true;
            // The forward chain must be written first, as the backward one continues at its count.
            // EndComputation has to wait for both, because it resets the parents they follow.
            int32_t count = BuildTheBestPath(0, forwardContext, targetPath, false, forwardNode);
            count = BuildTheBestPath(count, backwardContext, targetPath, true, backwardNode);
            EndComputation();
            // Adds the exact finish only while a further slot stays free: with 10 slots a count of
            // 8 becomes 9, but a count of 9 stays.
            if (count < static_cast<int32_t>(targetPath.size()) - 1)
                targetPath[static_cast<std::size_t>(count++)] = newFinish;
            iterations = 0;
            return count;
        }
    }

    if (iterations != 0 && (!forwardContext.IsDone() || !backwardContext.IsDone()))
        return -1;
    iterations = 0;
    EndComputation();
    return 0;
}

// Follows the parents from the meeting tile to the root and then adds the root. A chain that
// begins at the root adds nothing: with start (3, 5) next to finish (4, 5) both chains are empty
// and the path is the finish point alone. The caller's pointer is moved along and no longer marks
// the meeting tile. Points beyond the size of targetPath are dropped.
int32_t Pathfinder::BuildTheBestPath(int32_t startIndex, PathfinderContext& context, std::vector<Vector2>& targetPath,
                                     bool isReversed, PathfinderNode*& current)
{
    tmpPath.clear();
    while (current && current->IsValidPath()) {
        tmpPath.emplace_back(current->x, current->y);
        // Clearing the flag makes IsValidPath false for this node, so the walk ends even if
        // parents formed a loop. CleanUp still resets it, as it goes by the list.
        current->isVisited = false;
        current = lattice.GetNode(current->targetX, current->targetY);
    }
    if (!tmpPath.empty())
        tmpPath.push_back(context.Start);

    const int32_t length = static_cast<int32_t>(targetPath.size());
    const int32_t chain = static_cast<int32_t>(tmpPath.size());
    for (int32_t i = 0; i < chain && startIndex + i < length; ++i) {
        // The chain runs from meeting tile to root. The forward half is turned round to lead away
        // from the start; the backward half already leads to the finish.
        const Point tile = tmpPath[static_cast<std::size_t>(isReversed ? i : chain - 1 - i)];
        targetPath[static_cast<std::size_t>(startIndex + i)] = layer->GetPositionFromTile(tile);
    }
    context.Done();
    return std::min(startIndex + chain, length);
}

float Pathfinder::Heuristic(int32_t x, int32_t y, int32_t fx, int32_t fy)
{
    const float dx = static_cast<float>(fx - x), dy = static_cast<float>(fy - y);
    return std::sqrt(dx * dx + dy * dy);
}

bool Pathfinder::IsInsideLayer(int32_t x, int32_t y) const
{
    const Framework::Rectangle area = layer->TotalArea();
    return x >= 0 && y >= 0 && x < area.Width && y < area.Height;
}

float Pathfinder::SolidDistance(int32_t x, int32_t y) const
{
    if (!IsInsideLayer(x, y))
        return -2;
    return layer->GetTileData(x + y * layer->TotalArea().Width).solidDistance;
}

// In mode 0 a step must lead to a strictly lower distance, that is, away from solid tiles: from -1
// to -2, but not to another -1. In mode 1 a tile needs -2 or less and must be clear of static
// obstacles.
bool Pathfinder::FilterFloaterNeighbor(PathfinderContext& context, int32_t x, int32_t y, float currentDistance,
                                       float weight)
{
    if (!IsInsideLayer(x, y))
        return false;
    const float distance = SolidDistance(x, y);
    if (context.neighborQueryMode == 1) {
        if (distance > -2 || Physics::BucketQueries::IsBoxObscured(layer, layer->GetPositionFromTile(Point(x, y)), 16.0f,
                                                                   nogoMask, scratchBodies))
            return false;
    } else if (!(distance < currentDistance)) {
        return false;
    }
    context.neighbors.emplace_back(x, y);
    // Tiles at -2 or nearer to solids cost 0.2 more, so a straight step costs 1.2 there and 1 at
    // -3. Routes with more clearance win when lengths are close.
    context.weights.push_back(distance >= -2 ? weight + 0.2f : weight);
    return true;
}

void Pathfinder::FloaterNodes(Pathfinder& pathfinder, PathfinderContext& context, std::vector<Point>& /*neighbors*/,
                              std::vector<float>& /*weights*/, int32_t x, int32_t y)
{
    const float d = pathfinder.SolidDistance(x, y);
    // The mode belongs to the whole context, not to the tile: once one expanded tile lies in open
    // space, this side keeps to open space until the next InitializeQueue.
    if (pathfinder.IsInsideLayer(x, y) && d <= -2)
        context.neighborQueryMode = 1;

    const int32_t fx = context.Finish.X - x, fy = context.Finish.Y - y;
    const int32_t squared = fx * fx + fy * fy;
    // Within two tiles the finish is offered directly, without the filters: offsets (2, 0) and (1,
    // 1) qualify, (2, 1) with 5 does not.
    if (squared <= 4) {
        context.neighbors.push_back(context.Finish);
        context.weights.push_back(std::sqrt(static_cast<float>(squared)));
        return;
    }

    static constexpr Point sides[] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    static constexpr Point diagonals[] = {{-1, -1}, {1, 1}, {-1, 1}, {1, -1}};
    bool anySide = false;
    // The call stands left of || so that it runs for each side; the other way round, the first
    // accepted side would keep the rest from being added.
    for (const Point& side : sides)
        anySide = pathfinder.FilterFloaterNeighbor(context, x + side.X, y + side.Y, d, 1.0f) || anySide;
    // Diagonals need extra clearance (-3), or serve as a way out when a tile near solids has no
    // usable side.
    if (d <= -3 || (context.neighborQueryMode == 0 && !anySide))
        for (const Point& diagonal : diagonals)
            pathfinder.FilterFloaterNeighbor(context, x + diagonal.X, y + diagonal.Y, d, sqrt2);
}

// Tiles outside the layer count as free, but Iterate still drops them because the lattice has no
// node there.
bool Pathfinder::IsPlatformerFreeTile(int32_t x, int32_t y) const
{
    if (!IsInsideLayer(x, y))
        return true;
    const LayerTileData& tile = layer->GetTileData(x + y * layer->TotalArea().Width);
    return tile.occlusion <= 200 && (tile.mask & Physics::CollisionMask::LEVEL_PLATFORM) == Physics::CollisionMask{};
}

bool Pathfinder::IsLadder(int32_t x, int32_t y) const
{
    if (!background)
        return false;
    const Framework::Rectangle area = background->TotalArea();
    if (x < 0 || y < 0 || x >= area.Width || y >= area.Height)
        return false;
    return background->GetTileData(x + y * area.Width).canClimb;
}

bool Pathfinder::FilterPlatformerNeighbor(PathfinderContext& context, int32_t x, int32_t y, float weight, int32_t mode)
{
    if (!IsPlatformerFreeTile(x, y) ||
        Physics::BucketQueries::IsPointObscured(layer, layer->GetPositionFromTile(Point(x, y)), nogoMask, nullptr))
        return false;
    context.neighbors.emplace_back(x, y);
    context.weights.push_back(weight);
    context.neighborQueryMode = mode;
    return true;
}

// Here y grows downward, so a free tile at y + 1 means there is no ground. Mode 0 is a fall from
// the start that may go on for any number of tiles; a ladder or an accepted sideways step turns
// the context to mode 1 for the rest of the search.
void Pathfinder::PlatformerNodes(Pathfinder& pathfinder, PathfinderContext& context, std::vector<Point>& /*neighbors*/,
                                 std::vector<float>& /*weights*/, int32_t x, int32_t y)
{
    if (std::abs(context.Finish.X - x) <= 1 && std::abs(context.Finish.Y - y) <= 1) {
        context.neighbors.push_back(context.Finish);
        context.weights.push_back(0.0f);
        return;
    }
    for (const int32_t dy : {1, -1})
        if (pathfinder.IsLadder(x, y + dy)) {
            context.neighbors.emplace_back(x, y + dy);
            context.weights.push_back(1.0f);
            context.neighborQueryMode = 1;
        }
    // From inside a blocked tile the only way besides ladders is up.
    if (!pathfinder.IsPlatformerFreeTile(x, y)) {
        pathfinder.FilterPlatformerNeighbor(context, x, y - 1, 1.0f, 1);
        return;
    }
    if (pathfinder.IsPlatformerFreeTile(x, y + 1)) {
        // In mode 1 a drop may be one tile deep. With y + 2 free as well, only the ladder tiles
        // added above remain.
        if (context.neighborQueryMode != 0 && pathfinder.IsPlatformerFreeTile(x, y + 2))
            return;
        pathfinder.FilterPlatformerNeighbor(context, x, y + 1, 1.0f, context.neighborQueryMode);
        return;
    }
    // On the ground each side is walked onto if free, else climbed as a one-tile step: at (5, 10)
    // with (6, 10) blocked, (6, 9) is tried.
    for (const int32_t dx : {1, -1}) {
        if (pathfinder.IsPlatformerFreeTile(x + dx, y))
            pathfinder.FilterPlatformerNeighbor(context, x + dx, y, 1.0f, 1);
        else
            pathfinder.FilterPlatformerNeighbor(context, x + dx, y - 1, sqrt2, 1);
    }
}

// Steps from the target back toward the source, one tile length at a time, until a point lies in
// open space or outside the layer. With 3.5 tiles between them the points at 0, 1, 2 and 3 tiles
// are tested; the next would pass the source, so the source is returned.
Vector2 Pathfinder::FindFlyableTarget(Vector2 source, Vector2 target) const
{
    const Vector2 toSource = source - target;
    const float length = toSource.Length();
    const Vector2 step = length > 0 ? toSource * (static_cast<float>(Layer::tileSize) / length) : Vector2(0, 0);
    Vector2 point = target;
    while (true) {
        const Point tile = layer->GetTilePosition(point);
        if (!IsInsideLayer(tile.X, tile.Y) || SolidDistance(tile.X, tile.Y) <= -2)
            return point;
        point += step;
        const Vector2 rest = source - point;
        // The negated comparison also ends the loop when source and target coincide: the step is
        // then zero and so is the product.
        if (!(rest.X * step.X + rest.Y * step.Y > 0))
            return source;
    }
}

void Pathfinder::DrawDebug(Graphics::PixelBatch& pixels) const
{
    lattice.DrawDebug(pixels);
    for (const Point tile : {pathStart, pathFinish}) {
        const Vector2 centre = layer->GetPositionFromTile(tile);
        pixels.PutCross(centre.X, centre.Y, Framework::Color::Red(), 8.0f);
    }
}

} // namespace Zividuz::Scene
