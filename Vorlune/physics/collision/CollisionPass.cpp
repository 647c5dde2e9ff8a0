#include "physics/collision/CollisionPass.h"

#include <algorithm>
#include <cmath>

#include "NumericCast.h"
#include "physics/Body.h"
#include "physics/collision/BucketQueries.h"
#include "physics/collision/CollisionRoutines.h"
#include "physics/ICollisionLayer.h"
#include "physics/PhysicsSystem.h"

namespace Zividuz::Physics {

using Framework::Vector2;

namespace {

// The point was handed to the collision thread for this step, so the pass may write it.
bool HandedOver(const Body& body) { return body.center->_isInThread; }

// A body's fields the passes read span two cache lines wherever it lies.
void PrefetchBody(const Body* body)
{
    __builtin_prefetch(body);
    __builtin_prefetch(reinterpret_cast<const char*>(body) + 64);
}

// Borders count. Most candidates miss: one branch for the four comparisons.
bool Overlap(const Engine::AABB& a, const Engine::AABB& b)
{
    return (b.maxX >= a.minX) & (a.maxX >= b.minX) & (b.maxY >= a.minY) & (a.maxY >= b.minY);
}

} // namespace

// BucketQueries::MayCollide on the copies of a and b.
bool CollisionPass::MayCollide(const Leader& a, const Listed& b)
{
    if (!Meets(b.collisionFlags, a.collideWith) && !Meets(b.collideWith, a.collisionFlags))
        return false;
    return !((a.noCollisionIfSameUserData || b.noCollisionIfSameUserData) && a.userData == b.userData);
}

CollisionPass::CollisionPass()
{
    bodies.reserve(listCapacity);
    walls.reserve(listCapacity);
    listedBoxes.reserve(listCapacity);
    listed.reserve(listCapacity);
    touched.reserve(listCapacity);
    listings.reserve(listCapacity);
    spanListings.reserve(listCapacity);
    firstListing.reserve(listCapacity);
    listedBodies.reserve(listCapacity);
    leaders.reserve(listCapacity);
}

void CollisionPass::Clear()
{
    bodies.clear();
    walls.clear();
    collisionPairs.Clear();
}

std::uint64_t CollisionPass::PairKey(const Body& a, const Body& b)
{
    return (std::uint64_t(a.uniqueID) << 32) | std::uint64_t(b.uniqueID);
}

void CollisionPass::CalculateSupersamplingParameters(float relativeSpeed, std::int32_t& iterations, float& step)
{
    const float f = std::max(1.0f, relativeSpeed * PhysicsSystem::invCollisionTestSpeed);
    iterations = Framework::SaturatingCast<std::int32_t>(std::ceil(double(f)));
    step = 1.0f / f;
}

void CollisionPass::PreventFromTunneling(ICollisionLayer* layer, Body& body)
{
    if (!layer)
        return;
    PhysicalPoint& p = *body.center;
    const auto x = Framework::CheckedCast<std::int32_t>(p._position.X);
    const auto y = Framework::CheckedCast<std::int32_t>(p._position.Y);
    if (!x || !y)
        return;
    if (!layer->IsPhysicsIllegal(*x >> ICollisionLayer::tileSizeBits, *y >> ICollisionLayer::tileSizeBits,
                                 body.collideWith))
        return;
    const Vector2 d = p._oldPosition - p._position;
    p._position = p._oldPosition;
    p._velocity += d;
}

void CollisionPass::Run(PhysicsSystem& world)
{
    const std::size_t n = world.dynamicBodies.size();
    bodies.clear();
    walls.clear();
    collisionPairs.Clear();
    world.collisionPairsToProcess.clear();
    firstListing.clear();
    BroadPhase(world, n);
    // Every pair carries the distance 0, so sorting by it would change nothing: the pairs are
    // processed in the order found.
    PairPass(world);
    WallPass(world, n);
}

void CollisionPass::ListBuckets(ICollisionLayer& layer)
{
    // Three stages, each some buckets or bodies ahead of the next, so the fetches of the buckets,
    // their lists and the bodies listed overlap instead of waiting one after another.
    const std::size_t count = touched.size();
    for (std::size_t k = 0; k < std::min(count, bucketAhead); ++k)
        __builtin_prefetch(layer.GetBucketByIndex(touched[k]));
    listedBodies.clear();
    listings.resize(count);
    for (std::size_t k = 0; k < count; ++k) {
        if (k + bucketAhead < count)
            __builtin_prefetch(layer.GetBucketByIndex(touched[k + bucketAhead]));
        if (k + bucketAhead / 2 < count)
            __builtin_prefetch(layer.GetBucketByIndex(touched[k + bucketAhead / 2])->objects.data());
        const CollisionBucket* bucket = layer.GetBucketByIndex(touched[k]);
        const std::vector<Body*>& objects = bucket->objects;
        listings[k] = {static_cast<std::uint32_t>(listedBodies.size()), static_cast<std::uint32_t>(objects.size()),
                       bucket->staticWalls.data(), static_cast<std::uint32_t>(bucket->staticWalls.size())};
        listedBodies.insert(listedBodies.end(), objects.begin(), objects.end());
    }
    const std::size_t n = listedBodies.size();
    listedBoxes.resize(n);
    listed.resize(n);
    for (std::size_t k = 0; k < n; ++k) {
        if (k + listingAhead < n)
            PrefetchBody(listedBodies[k + listingAhead]);
        if (k + listingAhead / 2 < n)
            __builtin_prefetch(listedBodies[k + listingAhead / 2]->center);
        Body* b = listedBodies[k];
        listedBoxes[k] = b->aabb;
        listed[k] = {b->userData, b->collisionFlags, b->collideWith, b, b->bucketSpan.minX, b->bucketSpan.minY,
                     b->uniqueID, b->noCollisionIfSameUserData, b->isDynamic && !HandedOver(*b)};
    }
}

// Whether a takes part in the broad phase as the first of its pairs.
bool CollisionPass::Leads(const Body& a)
{
    // A body waiting to become static was not handed over: it stays with the main thread.
    return HandedOver(a) && Meets(a.collideWith, ~CollisionMask::LEVEL_ALL);
}

void CollisionPass::BroadPhase(PhysicsSystem& world, std::size_t n)
{
    ICollisionLayer* layer = world.activeLayer;
    if (!layer)
        return;
    const std::int32_t w = layer->BucketsW();
    const std::int32_t h = layer->BucketsH();
    const std::size_t buckets = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    if (slots.size() != buckets || ++passNumber == 0) {
        slots.assign(buckets, BucketSlot{});
        passNumber = 1;
    }
    // The buckets the leading bodies' spans cover, each once, and for each leading body the
    // places of its buckets in that list: only these buckets are listed and the pairs are then
    // found from compact lists, so the work follows the bodies whatever the size of the grid.
    touched.clear();
    spanListings.clear();
    leaders.clear();
    firstListing.assign(n, noListing);
    const auto& all = world.dynamicBodies;
    for (std::size_t i = 0; i < n; ++i) {
        // The bodies and points are allocated apart: fetch the next ones' while this one is done.
        if (i + prefetchAhead < n)
            PrefetchBody(all[i + prefetchAhead]);
        if (i + prefetchAhead / 2 < n) {
            const Body& next = *all[i + prefetchAhead / 2];
            __builtin_prefetch(next.center);
            const BucketSpan span = BucketQueries::ClampToGrid(next.bucketSpan, w, h);
            // Every row of the span: its rows lie a grid's width apart.
            if (!span.IsEmpty())
                for (std::int32_t y = span.minY; y <= span.maxY; ++y)
                    __builtin_prefetch(slots.data() + span.minX + y * w);
        }
        Body& a = *all[i];
        if (!Leads(a))
            continue;
        const BucketSpan span = BucketQueries::ClampToGrid(a.bucketSpan, w, h);
        if (span.IsEmpty())
            continue;
        firstListing[i] = static_cast<std::uint32_t>(spanListings.size());
        leaders.push_back({a.aabb, span, a.userData, a.collisionFlags, a.collideWith, &a, a.uniqueID, firstListing[i],
                           a.noCollisionIfSameUserData});
        for (std::int32_t y = span.minY; y <= span.maxY; ++y)
            for (std::int32_t x = span.minX; x <= span.maxX; ++x) {
                BucketSlot& slot = slots[static_cast<std::size_t>(x + y * w)];
                if (slot.pass != passNumber) {
                    slot.pass = passNumber;
                    slot.listing = static_cast<std::uint32_t>(touched.size());
                    touched.push_back(x + y * w);
                }
                spanListings.push_back(slot.listing);
            }
    }
    ListBuckets(*layer);
    const std::size_t leaderCount = leaders.size();
    // The listings of a leader's buckets lie wherever a neighbour first touched them: fetched in
    // two stages ahead of it, first the listings, then the copies they point at.
    const auto spanBuckets = [](const Leader& leader) {
        return static_cast<std::size_t>(leader.span.maxX - leader.span.minX + 1) *
               static_cast<std::size_t>(leader.span.maxY - leader.span.minY + 1);
    };
    for (std::size_t i = 0; i < leaderCount; ++i) {
        if (i + 2 * listingAhead < leaderCount) {
            const Leader& ahead = leaders[i + 2 * listingAhead];
            for (std::size_t k = 0, count = spanBuckets(ahead); k < count; ++k)
                __builtin_prefetch(listings.data() + spanListings[ahead.first + k]);
        }
        if (i + listingAhead < leaderCount) {
            const Leader& ahead = leaders[i + listingAhead];
            for (std::size_t k = 0, count = spanBuckets(ahead); k < count; ++k) {
                const Listing& listing = listings[spanListings[ahead.first + k]];
                __builtin_prefetch(listedBoxes.data() + listing.start);
                __builtin_prefetch(listedBodies.data() + listing.start);
            }
        }
        const Leader& a = leaders[i];
        // The bodies QueryBucket would list for a, in the same order, with the box test first and
        // each body taken only in the first bucket of a's span it is listed in: its later
        // listings could only repeat the pair.
        const BucketSpan span = a.span;
        const Engine::AABB box = a.box;
        std::size_t next = a.first; // in spanListings
        for (std::int32_t y = span.minY; y <= span.maxY; ++y)
            for (std::int32_t x = span.minX; x <= span.maxX; ++x) {
                const Listing& slot = listings[spanListings[next++]];
                // The box test for the whole listing first, without a branch per candidate (about
                // a third of them pass, at random); the hits keep the listing's order.
                if (hits.size() < slot.count)
                    hits.resize(slot.count);
                __builtin_prefetch(listed.data() + slot.start);
                const Engine::AABB* boxes = listedBoxes.data() + slot.start;
                Body* const* others = listedBodies.data() + slot.start;
                std::uint32_t* hit = hits.data();
                std::uint32_t found = 0;
                // The body itself is among the hits of its own buckets: left out here, beside its
                // box, rather than after a visit to its copy.
                for (std::uint32_t j = 0; j < slot.count; ++j) {
                    hit[found] = slot.start + j;
                    found += (Overlap(box, boxes[j]) & (others[j] != a.body)) ? 1u : 0u;
                }
                for (std::uint32_t k = 0; k < found; ++k) {
                    const Listed& l = listed[hit[k]];
                    if (x != std::max(span.minX, l.spanMinX) || y != std::max(span.minY, l.spanMinY))
                        continue;
                    if (!MayCollide(a, l))
                        continue;
                    if (l.heldBack)
                        continue;
                    // PairKey(a, b) and PairKey(b, a) from the copies.
                    if (!collisionPairs.Insert((std::uint64_t(a.uniqueID) << 32) | l.uniqueID))
                        continue;
                    collisionPairs.Insert((std::uint64_t(l.uniqueID) << 32) | a.uniqueID);
                    world.collisionPairsToProcess.emplace_back(a.body, l.body);
                }
            }
    }
}

void CollisionPass::PairPass(PhysicsSystem& world)
{
    for (const PhysicsSystem::CollisionPair& pair : world.collisionPairsToProcess) {
        Body& a = *pair.a;
        Body& b = *pair.b;
        PhysicalPoint& pA = *a.center;
        PhysicalPoint& pB = *b.center;
        const bool movesB = HandedOver(b);

        const Vector2 startA = pA._oldPosition;
        Vector2 endA = pA._position;
        const Vector2 startB = pB._oldPosition;
        Vector2 endB = pB._position;
        const Vector2 mA = endA - startA;
        const Vector2 mB = endB - startB;
        std::int32_t steps = 1;
        float inc = 1.0f;
        CalculateSupersamplingParameters((mA - mB).Length(), steps, inc);

        pA._position = startA;
        if (movesB)
            pB._position = startB;
        bool contact = false;
        float t = 0.0f;
        for (std::int32_t k = 1; k <= steps; ++k) {
            t = std::min(1.0f, t + inc);
            pA._oldPosition = pA._position;
            if (movesB) {
                pA._position = startA + mA * t;
                pB._oldPosition = pB._position;
                pB._position = startB + mB * t;
            } else {
                // B stays at its end; A is shifted by B's motion still to come, so the pair's
                // relative position is the one of both moving.
                pA._position = startA + mA * t + mB * (1.0f - t);
            }
            const Vector2 vDiff = pB._velocity - pA._velocity;
            if (CollisionRoutines::ProcessCollision(a, b, endA, endB)) {
                const Vector2 pDiff = pB._position - pA._position;
                world.collisionEvents.emplace_back(&a, &b, vDiff, pDiff);
                contact = true;
                break;
            }
        }
        pA._oldPosition = startA;
        pA._position = endA;
        if (movesB) {
            pB._oldPosition = startB;
            pB._position = endB;
        }
        if (contact) {
            a.ThreadUpdateAABB();
            if (movesB)
                b.ThreadUpdateAABB();
        }
    }
}

void CollisionPass::GatherWalls(PhysicsSystem& world, std::size_t i, const Body& body)
{
    ICollisionLayer* layer = world.activeLayer;
    if (!layer || i >= firstListing.size() || firstListing[i] == noListing) {
        world.QueryBucketWalls(body.bucketSpan, walls, body.collideWith);
        return;
    }
    // The broad phase listed this body's buckets row by row with their walls, and the pass moves
    // neither the span nor the walls: the query's walls in the query's order, without visiting the
    // buckets again.
    walls.clear();
    const BucketSpan span = BucketQueries::ClampToGrid(body.bucketSpan, layer->BucketsW(), layer->BucketsH());
    const std::size_t count = std::size_t(span.maxX - span.minX + 1) * std::size_t(span.maxY - span.minY + 1);
    const std::uint32_t* places = spanListings.data() + firstListing[i];
    for (std::size_t k = 0; k < count; ++k) {
        const Listing& listing = listings[places[k]];
        for (std::uint32_t j = 0; j < listing.wallCount; ++j)
            if (Meets(listing.walls[j].mask, body.collideWith))
                walls.push_back(listing.walls[j]);
    }
}

void CollisionPass::WallPass(PhysicsSystem& world, std::size_t n)
{
    ICollisionLayer* layer = world.activeLayer;
    const auto& all = world.dynamicBodies;
    for (std::size_t i = 0; i < n; ++i) {
        // The bodies, and the walls of the first bucket the broad phase listed for them (where it
        // did and it has walls).
        if (i + prefetchAhead < n)
            PrefetchBody(all[i + prefetchAhead]);
        if (i + prefetchAhead / 2 < n) {
            __builtin_prefetch(all[i + prefetchAhead / 2]->center);
            const std::uint32_t first = i + prefetchAhead / 2 < firstListing.size() ? firstListing[i + prefetchAhead / 2]
                                                                                   : noListing;
            if (first != noListing) {
                const Listing& listing = listings[spanListings[first]];
                if (listing.wallCount > 0)
                    __builtin_prefetch(listing.walls);
            }
        }
        // The tile the tunnelling guard will look at first.
        if (i + prefetchAhead / 4 < n && layer) {
            const Vector2 at = all[i + prefetchAhead / 4]->center->_position;
            const auto x = Framework::CheckedCast<std::int32_t>(at.X);
            const auto y = Framework::CheckedCast<std::int32_t>(at.Y);
            if (x && y)
                layer->PrefetchTile(*x >> ICollisionLayer::tileSizeBits, *y >> ICollisionLayer::tileSizeBits);
        }
        Body& d = *all[i];
        if (!d.isDynamic || !HandedOver(d) || !Meets(d.collideWith, CollisionMask::LEVEL_ALL))
            continue;
        // Neither the span nor the mask changes in the sub-steps: their walls are gathered once.
        GatherWalls(world, i, d);
        PhysicalPoint& p = *d.center;
        std::int32_t steps = 1;
        float inc = 1.0f;
        CalculateSupersamplingParameters((p._position - p._oldPosition).Length(), steps, inc);
        const Vector2 origin = p._oldPosition;
        Vector2 start = origin;
        Vector2 end = p._position;
        p._position = start;
        float t = 0.0f;
        std::int32_t budget = replanBudget;
        for (std::int32_t k = 1; k <= steps; ++k) {
            t = std::min(1.0f, t + inc);
            p._oldPosition = p._position;
            p._position = start + (end - start) * t;
            const Vector2 vBefore = p._velocity;
            d.ThreadUpdateAABB();
            PreventFromTunneling(layer, d);
            // Without walls no kind meets anything.
            if (walls.empty() || !CollisionRoutines::ProcessWallCollision(d, walls, world.wallCollisionEvents,
                                                                          world.tmpWallCollisions))
                continue;
            const Vector2 v = p._velocity;
            const float s = v.LengthSquared();
            // Still fast and in much the same direction (sliding along the wall): plan the rest
            // of the step from here.
            if (s > PhysicsSystem::sqrCollisionTestSpeed && budget > 0 &&
                Vector2::Dot(v, vBefore) > replanDirection * s) {
                start = p._position;
                end = start + v * (1.0f - t);
                CalculateSupersamplingParameters(std::sqrt(s), steps, inc);
                budget -= 1;
            } else {
                break;
            }
        }
        p._oldPosition = origin;
    }
}

} // namespace Zividuz::Physics
