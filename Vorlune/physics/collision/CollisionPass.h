#pragma once
#include <cstdint>
#include <vector>

#include "engine/math/AABB.h"
#include "physics/collision/BucketSpan.h"
#include "physics/collision/CollisionBucket.h"
#include "physics/CollisionMask.h"
#include "physics/collision/PairKeySet.h"
#include "physics/collision/StaticWallCollider.h"

namespace Zividuz::Engine {
class GameObject;
}

namespace Zividuz::Physics {

class Body;
class ICollisionLayer;
class PhysicsSystem;

// The collision work of one step, run by the world's collision thread (or inline): pairs of
// bodies whose boxes overlap are found through the buckets, each pair's motion is replayed in
// sub-steps of at most 5 px until its routine reports a contact, then each dynamic body's motion
// is replayed against the level walls of its buckets.
//
// The pass writes only the points of bodies handed to it (the dynamic ones). A static partner's
// point stays with the main thread: it sits at its end position and the dynamic body is shifted
// by the partner's motion still to come, so every sub-step sees the pair as it would see both
// moving.
class CollisionPass {
public:
    static constexpr std::size_t listCapacity = 8192;
    static constexpr std::int32_t replanBudget = 2;
    static constexpr float replanDirection = 0.8f;
    static constexpr std::size_t prefetchAhead = 32;
    static constexpr std::size_t listingAhead = 16;
    static constexpr std::size_t bucketAhead = 16;

    CollisionPass();

    void Run(PhysicsSystem& world);
    // Forgets the last pass's pairs (when the thread ends).
    void Clear();
    // Pairs of the last broad phase.
    std::size_t PairCount() const { return collisionPairs.Size() / 2; }

    // f = max(1, relativeSpeed × 0.2): ceiling(f) sub-steps of 1 / f each.
    static void CalculateSupersamplingParameters(float relativeSpeed, std::int32_t& iterations, float& step);
    // Undoes the last sub-step of a body whose point entered a tile no body of its mask may be in,
    // and takes that sub-step's motion out of its velocity.
    static void PreventFromTunneling(ICollisionLayer* layer, Body& body);

    static std::uint64_t PairKey(const Body& a, const Body& b);

private:
    // What the broad phase reads of a body listed in a bucket, copied once per bucket and pass so
    // the candidates of neighbouring bodies are compared in small arrays without visiting the
    // bodies: the boxes apart (every candidate's box is tested, most fail), the rest beside them.
    struct Listed {
        const Engine::GameObject* userData;
        CollisionMask collisionFlags;
        CollisionMask collideWith;
        Body* body;
        std::int32_t spanMinX, spanMinY;
        std::uint32_t uniqueID;
        bool noCollisionIfSameUserData;
        // A dynamic body the pass was not given: its point stays with the main thread.
        bool heldBack;
    };
    // A bucket's place in this pass's list of touched buckets.
    struct BucketSlot {
        std::uint32_t pass = 0;
        std::uint32_t listing = 0;
    };
    // Where a touched bucket's bodies lie in the listed arrays, and its walls (which stay as they
    // are while the pass runs), so the wall pass need not visit the bucket again.
    struct Listing {
        std::uint32_t start = 0;
        std::uint32_t count = 0;
        const StaticWallCollider* walls = nullptr;
        std::uint32_t wallCount = 0;
    };
    // What the broad phase reads of a leading body, copied once so the pairs are found without
    // visiting the body again.
    struct Leader {
        Engine::AABB box;
        BucketSpan span; // cut to the grid, not empty
        const Engine::GameObject* userData;
        CollisionMask collisionFlags;
        CollisionMask collideWith;
        Body* body;
        std::uint32_t uniqueID;
        // Where its buckets start in spanListings.
        std::uint32_t first;
        bool noCollisionIfSameUserData;
    };
    static constexpr std::uint32_t noListing = ~std::uint32_t{0};

    static bool MayCollide(const Leader& a, const Listed& b);
    static bool Leads(const Body& a);
    void BroadPhase(PhysicsSystem& world, std::size_t n);
    // The copies of the touched buckets' listings for this pass.
    void ListBuckets(ICollisionLayer& layer);
    void PairPass(PhysicsSystem& world);
    void WallPass(PhysicsSystem& world, std::size_t n);
    // The walls of the dynamic body i's buckets that meet what it collides with, into walls.
    void GatherWalls(PhysicsSystem& world, std::size_t i, const Body& body);

    std::vector<Body*> bodies;
    std::vector<StaticWallCollider> walls;
    // The buckets of this pass's broad phase, in the order first met, and their lists one after
    // another.
    std::vector<std::int32_t> touched;
    std::vector<Listing> listings;
    // For each leading body in turn, its span's buckets row by row as places in listings.
    std::vector<std::uint32_t> spanListings;
    // For each dynamic body, where its buckets start in spanListings; noListing when it leads no
    // pairs.
    std::vector<std::uint32_t> firstListing;
    std::vector<Leader> leaders;
    std::vector<Body*> listedBodies;
    std::vector<Engine::AABB> listedBoxes;
    std::vector<Listed> listed;
    // Candidates of one bucket whose boxes meet the body's, in listing order.
    std::vector<std::uint32_t> hits;
    std::vector<BucketSlot> slots;
    std::uint32_t passNumber = 0;
    PairKeySet collisionPairs{listCapacity};
};

} // namespace Zividuz::Physics
