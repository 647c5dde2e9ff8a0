/*
 * Answers the grid questions by cutting the span to the grid, walking its buckets row by row and
 * either collecting what they list or testing it against a mask or shape. The first two queries
 * run their own loops and leave the bodies untouched; the later span queries go through
 * ForEachBucket. The unique forms and IsBoxObscured share Body::isProcessed as a mark for bodies
 * already met. Those marks must be clear when such a query starts, and each query clears the ones
 * it set, so two of them must not overlap in time.
 */
#include "physics/collision/BucketQueries.h"

#include <algorithm>

#include "engine/math/AABB.h"
#include "engine/math/EngineMath.h"
#include "physics/AABBUtils.h"
#include "physics/Body.h"
#include "physics/ICollisionLayer.h"

namespace Zividuz::Physics {

bool BucketQueries::MayCollide(const Body& a, const Body& b)
{
    // One direction is enough: a body that collides with nothing itself still pairs with one that
    // collides with its categories.
    if (!Meets(b.collisionFlags, a.collideWith) && !Meets(b.collideWith, a.collisionFlags))
        return false;
    return !((a.noCollisionIfSameUserData || b.noCollisionIfSameUserData) && a.userData == b.userData);
}

void BucketQueries::QueryBucketWalls(ICollisionLayer* layer, const BucketSpan& span,
                                     std::vector<StaticWallCollider>& walls, CollisionMask mask)
{
    // Cleared before the layer test, so that without a layer the caller gets an empty list and not
    // the previous result.
    walls.clear();
    if (!layer)
        return;
    const std::int32_t w = layer->BucketsW();
    // On a grid 10 wide, columns -1 to 2 become 0 to 2, and columns 12 to 14 become 12 to 9, an
    // empty range the loops never enter.
    const BucketSpan s = ClampToGrid(span, w, layer->BucketsH());
    for (std::int32_t y = s.minY; y <= s.maxY; ++y)
        for (std::int32_t x = s.minX; x <= s.maxX; ++x)
            for (const StaticWallCollider& wall : layer->GetBucketByIndex(x + y * w)->staticWalls)
                if (Meets(wall.mask, mask))
                    walls.push_back(wall);
}

void BucketQueries::QueryBucket(ICollisionLayer* layer, const BucketSpan& span, const Body& body,
                                std::vector<Body*>& bodies)
{
    bodies.clear();
    if (!layer)
        return;
    const std::int32_t w = layer->BucketsW();
    const BucketSpan s = ClampToGrid(span, w, layer->BucketsH());
    // The body is left out by address, since its own buckets list it too.
    for (std::int32_t y = s.minY; y <= s.maxY; ++y)
        for (std::int32_t x = s.minX; x <= s.maxX; ++x)
            for (Body* other : layer->GetBucketByIndex(x + y * w)->objects)
                if (other != &body && MayCollide(body, *other))
                    bodies.push_back(other);
}

namespace {

// Calls visit(bucket) for the buckets of span on the layer's grid, row by row.
template <class Visit>
void ForEachBucket(ICollisionLayer* layer, const BucketSpan& span, Visit&& visit)
{
    if (!layer)
        return;
    const std::int32_t w = layer->BucketsW();
    const BucketSpan s = BucketQueries::ClampToGrid(span, w, layer->BucketsH());
    for (std::int32_t y = s.minY; y <= s.maxY; ++y)
        for (std::int32_t x = s.minX; x <= s.maxX; ++x)
            if (CollisionBucket* bucket = layer->GetBucketByIndex(x + y * w))
                visit(*bucket);
}

// Keeps the entries that pass, clearing every mark; a dropped entry's place goes to the last
// entry still to be examined.
template <class Keep>
void CompactUnique(std::vector<Body*>& bodies, Keep&& keep)
{
    // Entries before j are kept, those from j up to e are still to be examined, and those from e
    // on are dropped.
    std::size_t j = 0, e = bodies.size();
    while (j < e) {
        Body* entry = bodies[j];
        // The mark goes before the verdict, so dropped bodies lose theirs as well.
        entry->isProcessed = false;
        if (keep(*entry)) {
            ++j;
        } else {
            // j stays where it is, because the entry swapped in has not been examined yet. With A,
            // B, C, D and only B failing, the list becomes A, D, C, B with e = 3; D is examined
            // next and the result is A, D, C.
            --e;
            bodies[j] = bodies[e];
            bodies[e] = entry;
        }
    }
    bodies.resize(e);
}

Engine::AABB Square(Framework::Vector2 point, float extent)
{
    return {point.X - extent, point.Y - extent, point.X + extent, point.Y + extent};
}

} // namespace

void BucketQueries::QueryBucketEdges(ICollisionLayer* layer, const BucketSpan& span,
                                     std::vector<CollisionBucket::Edge>& edges)
{
    edges.clear();
    // A corner is held by the bucket that found it first, which may be a neighbour of the one it
    // lies in.
    ForEachBucket(layer, span, [&](CollisionBucket& b) { edges.insert(edges.end(), b.edges.begin(), b.edges.end()); });
}

void BucketQueries::QueryBucketWallsAndEdges(ICollisionLayer* layer, const BucketSpan& span,
                                             std::vector<StaticWallCollider>& walls,
                                             std::vector<CollisionBucket::Edge>& edges)
{
    walls.clear();
    edges.clear();
    // One walk fills both lists. A wall repeats for each visited bucket it crosses.
    ForEachBucket(layer, span, [&](CollisionBucket& b) {
        walls.insert(walls.end(), b.staticWalls.begin(), b.staticWalls.end());
        edges.insert(edges.end(), b.edges.begin(), b.edges.end());
    });
}

void BucketQueries::QueryBucket(ICollisionLayer* layer, const BucketSpan& span, std::vector<Body*>& bodies)
{
    bodies.clear();
    ForEachBucket(layer, span, [&](CollisionBucket& b) { bodies.insert(bodies.end(), b.objects.begin(), b.objects.end()); });
}

void BucketQueries::QueryBucketUnique(ICollisionLayer* layer, const BucketSpan& span, std::vector<Body*>& bodies)
{
    bodies.clear();
    ForEachBucket(layer, span, [&](CollisionBucket& b) {
        for (Body* body : b.objects)
            if (!body->isProcessed) {
                // Marked at the first listing, so a body listed in four visited buckets is skipped
                // in the other three. A mark left over from elsewhere would hide the body
                // altogether.
                body->isProcessed = true;
                bodies.push_back(body);
            }
    });
    // The output holds exactly the bodies marked above, so this walk clears them all.
    for (Body* body : bodies)
        body->isProcessed = false;
}

void BucketQueries::QueryBucketUnique(ICollisionLayer* layer, const BucketSpan& span, CollisionMask mask,
                                      std::vector<Body*>& bodies)
{
    bodies.clear();
    ForEachBucket(layer, span, [&](CollisionBucket& b) {
        for (Body* body : b.objects)
            if (!body->isProcessed) {
                // Marked and listed before the mask is looked at: CompactUnique can only clear the
                // marks of bodies in the list, and this way it judges each body once.
                body->isProcessed = true;
                bodies.push_back(body);
            }
    });
    CompactUnique(bodies, [&](const Body& other) { return Meets(other.collisionFlags, mask); });
}

void BucketQueries::QueryBucketUnique(ICollisionLayer* layer, const BucketSpan& span, const Body& body,
                                      std::vector<Body*>& bodies)
{
    bodies.clear();
    ForEachBucket(layer, span, [&](CollisionBucket& b) {
        for (Body* other : b.objects)
            if (!other->isProcessed) {
                other->isProcessed = true;
                bodies.push_back(other);
            }
    });
    // The body itself was marked and listed like the others; it is dropped here, after its mark is
    // cleared.
    CompactUnique(bodies, [&](const Body& other) { return &other != &body && MayCollide(body, other); });
}

namespace {
// Walls count by their mask and bodies by their categories, not by what they collide with; corners
// and chambers do not count. The first match ends the search.
bool BucketHolds(const CollisionBucket& bucket, CollisionMask mask)
{
    for (const StaticWallCollider& wall : bucket.staticWalls)
        if (Meets(wall.mask, mask))
            return true;
    for (const Body* body : bucket.objects)
        if (Meets(body->collisionFlags, mask))
            return true;
    return false;
}
} // namespace

bool BucketQueries::IsBucketEmpty(ICollisionLayer* layer, Framework::Vector2 point, CollisionMask mask)
{
    // No layer gives false here, whereas AreBucketsEmpty gives true, since it then visits nothing
    // that could disprove it.
    const CollisionBucket* bucket = layer ? layer->GetBucketFromPosition(point) : nullptr;
    return bucket && !BucketHolds(*bucket, mask);
}

bool BucketQueries::AreBucketsEmpty(ICollisionLayer* layer, const BucketSpan& span, CollisionMask mask)
{
    bool empty = true;
    // The walk cannot be stopped, but once empty is false the lists of the remaining buckets are
    // no longer searched.
    ForEachBucket(layer, span, [&](CollisionBucket& b) { empty = empty && !BucketHolds(b, mask); });
    return empty;
}

Body* BucketQueries::IsPointObscured(ICollisionLayer* layer, Framework::Vector2 point, CollisionMask mask,
                                     const Engine::GameObject* passUserData)
{
    CollisionBucket* bucket = layer ? layer->GetBucketFromPosition(point) : nullptr;
    if (!bucket)
        return nullptr;
    // The mask is tested first, so the shape test runs only for bodies of the wanted categories.
    for (Body* body : bucket->objects)
        if (Meets(body->collisionFlags, mask) && body->ContainsPoint(point) &&
            (!passUserData || body->userData != passUserData))
            return body;
    return nullptr;
}

bool BucketQueries::IsBoxObscured(ICollisionLayer* layer, Framework::Vector2 point, float extent, CollisionMask mask,
                                  std::vector<Body*>& scratch)
{
    if (!layer)
        return false;
    const Engine::AABB square = Square(point, extent);
    const BucketSpan span = AABBUtils::GetBucketSpan(square, layer->BucketsW(), layer->BucketsH());
    scratch.clear();
    bool found = false;
    ForEachBucket(layer, span, [&](CollisionBucket& b) {
        for (Body* body : b.objects) {
            // After a hit the remaining bodies are neither marked nor tested.
            if (found || body->isProcessed)
                continue;
            // Marked and noted before the test, so that bodies failing it are unmarked below too.
            body->isProcessed = true;
            scratch.push_back(body);
            found = (mask == CollisionMask::NONE || Meets(body->collisionFlags, mask)) && body->aabb.Overlaps(square);
        }
    });
    for (Body* body : scratch)
        body->isProcessed = false;
    // Leaves no body pointers behind in the caller's list.
    scratch.clear();
    return found;
}

bool BucketQueries::ContainsWalls(ICollisionLayer* layer, Framework::Vector2 point, float radius, CollisionMask mask)
{
    if (!layer)
        return false;
    const Engine::AABB square = Square(point, radius);
    const BucketSpan span = AABBUtils::GetBucketSpan(square, layer->BucketsW(), layer->BucketsH());
    bool found = false;
    ForEachBucket(layer, span, [&](CollisionBucket& b) {
        // The box test comes before the exact one but cannot replace it: with radius 10 around (0,
        // 0), a wall starting at (9, 9) and leading away overlaps the square, yet lies about 12.7
        // from the centre. A wall met again in another bucket cannot change the answer, so no
        // marks are needed.
        for (const StaticWallCollider& wall : b.staticWalls)
            if (!found && wall.aabb.Overlaps(square) && Meets(wall.mask, mask) &&
                Engine::EngineMath::CircleSegmentTest(point, radius, wall.segment))
                found = true;
    });
    return found;
}

} // namespace Zividuz::Physics
