/*
 * Gives the physics code a level, a host, bodies and outputs that tests can set up and read back
 * by hand. TestGrid is both the level and its own foreground layer, so buckets and tile records
 * come from one object. ProbeBody and TestConstraint append "name.Call" to a log owned by the
 * test, which lets a test compare the order of calls across several objects. LogCapture and
 * RecordingDraw just collect what they are sent.
 */
#pragma once
// Small stand-ins for what the physics engine is given by the level, the game world and the
// drawing code, shared by the physics tests and benchmarks.
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/output/IConsoleDisplay.h"
#include "engine/output/Out.h"
#include "physics/AABBUtils.h"
#include "physics/Body.h"
#include "physics/joints/Constraint.h"
#include "physics/ICollisionLayer.h"
#include "physics/IPhysicsDebugDraw.h"
#include "physics/IPhysicsHost.h"
#include "physics/IPhysicsLevel.h"
#include "physics/PhysicsSystem.h"

namespace PhysicsTesting {

using namespace Zividuz::Physics;
using Framework::Vector2;

// A bucket grid with one collision record per 16-pixel tile.
class TestGrid : public ICollisionLayer, public IPhysicsLevel {
public:
    struct Tile {
        CollisionMask mask = CollisionMask::NONE;
        bool physicsIllegal = false;
    };

    // Sizes are in buckets, each covering 2 by 2 tiles, hence 4 * w * h tiles.
    TestGrid(std::int32_t bucketsW, std::int32_t bucketsH) : w(bucketsW), h(bucketsH)
    {
        buckets.reserve(static_cast<std::size_t>(w * h));
        // Filled row by row, so that a bucket's place in the vector equals its index x + y * w.
        // The last argument is the index of its top left tile: in a 4 by 4 grid, bucket (1, 1) has
        // index 5 and tile 2 + 2 * 8 = 18.
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x)
                buckets.emplace_back(x, y, x + y * w, 2 * x + 2 * y * 2 * w);
        tiles.resize(static_cast<std::size_t>(4 * w * h));
    }

    std::int32_t BucketsW() const override { return w; }
    std::int32_t BucketsH() const override { return h; }
    // The index is not checked; it must lie in 0 to w * h - 1.
    CollisionBucket* GetBucketByIndex(std::int32_t index) override { return &buckets[static_cast<std::size_t>(index)]; }
    void PrefetchTile(std::int32_t tileX, std::int32_t tileY) const override
    {
        // Tiles outside the grid are skipped, since forming their address would index past the
        // vector.
        if (tileX >= 0 && tileY >= 0 && tileX < 2 * w && tileY < 2 * h)
            __builtin_prefetch(&tiles[static_cast<std::size_t>(tileX + tileY * 2 * w)]);
    }
    bool IsPhysicsIllegal(std::int32_t tileX, std::int32_t tileY, CollisionMask collideWith) const override
    {
        // Outside the grid nothing is illegal. Inside, the flag counts only for a mask that meets
        // the tile's own.
        if (tileX < 0 || tileY < 0 || tileX >= 2 * w || tileY >= 2 * h)
            return false;
        const Tile& t = tiles[static_cast<std::size_t>(tileX + tileY * 2 * w)];
        return t.physicsIllegal && Meets(t.mask, collideWith);
    }
    ICollisionLayer* ForegroundLayer() override { return this; }

    // The tile's collision record alone, without walls.
    void MarkTile(std::int32_t tileX, std::int32_t tileY, CollisionMask mask, bool physicsIllegal)
    {
        // Replaces both values of the tile without a range check, so the tile must lie inside the
        // grid.
        tiles[static_cast<std::size_t>(tileX + tileY * 2 * w)] = {mask, physicsIllegal};
    }
    bool IsSolid(std::int32_t tileX, std::int32_t tileY) const
    {
        // The mask alone decides; physicsIllegal plays no part.
        return tileX >= 0 && tileY >= 0 && tileX < 2 * w && tileY < 2 * h &&
               tiles[static_cast<std::size_t>(tileX + tileY * 2 * w)].mask != CollisionMask::NONE;
    }

    // A solid tile: four walls facing out, listed in the tile's bucket.
    void SetSolidTile(std::int32_t tileX, std::int32_t tileY, CollisionMask mask, bool physicsIllegal = false)
    {
        MarkTile(tileX, tileY, mask, physicsIllegal);
        const float x = float(tileX * 16), y = float(tileY * 16);
        // Halving the tile position gives the bucket: tile (3, 1) starts at pixel (48, 16) and
        // belongs to bucket (1, 0).
        CollisionBucket& b = *GetBucket(tileX >> 1, tileY >> 1);
        const Vector2 tl(x, y), tr(x + 16, y), br(x + 16, y + 16), bl(x, y + 16);
        // The corners run round the tile, each wall starting where the one before it ends. Walls
        // are only appended, so a second call for the same tile lists four more.
        for (auto [s, e] : {std::pair{tl, tr}, {tr, br}, {br, bl}, {bl, tl}})
            b.staticWalls.emplace_back(Zividuz::Engine::Segment(s, e), Vector2(), mask);
    }

private:
    std::int32_t w, h;
    // Side by side, as a level keeps them; never reallocated after construction.
    std::vector<CollisionBucket> buckets;
    std::vector<Tile> tiles;
};

using Box = std::array<float, 4>;
// Turns the box into a plain array, which tests can compare in one go and GoogleTest can print.
inline Box Corners(const Zividuz::Engine::AABB& b) { return {b.minX, b.minY, b.maxX, b.maxY}; }

inline std::pair<Vector2, Vector2> Ends(const Zividuz::Engine::Segment& s) { return {s.start, s.end}; }

// Time and frame stand still until a test sets them.
struct TestHost : IPhysicsHost {
    double time = 0.0;
    std::uint64_t frame = 0;
    double Time() const override { return time; }
    std::uint64_t CurrentPhysicsFrame() const override { return frame; }
};

// Collects the physics world's log lines.
class LogCapture : public Zividuz::Engine::IConsoleDisplay {
public:
    LogCapture() { Zividuz::Engine::Out::AttachConsoleDisplay(this); }
    // The output holds a pointer to this object, so it must be detached before the object is gone.
    ~LogCapture() override { Zividuz::Engine::Out::DetachConsoleDisplay(this); }
    // Copies the text, because a string_view does not keep its characters alive.
    void Parse(std::string_view text, bool) override { lines.emplace_back(text); }
    std::vector<std::string> lines;
};

struct DrawnLine {
    Vector2 a, b;
    Framework::Color color;
};

class RecordingDraw : public IPhysicsDebugDraw {
public:
    // Keeps the first end's colour and drops the second.
    void PutLine(Vector2 a, Vector2 b, Framework::Color colorA, Framework::Color) override { lines.push_back({a, b, colorA}); }
    void PutRect(float x, float y, float width, float height, Framework::Color color) override
    {
        // For a rectangle, a is the corner and b the width and height, not the opposite corner.
        rects.push_back({Vector2(x, y), Vector2(width, height), color});
    }
    std::vector<DrawnLine> lines;
    std::vector<DrawnLine> rects;
};

// A square body of half size `half`, writing what the world does to it into a shared log.
class ProbeBody : public Body {
public:
    // The point must not be null, as nearly every call goes through center. The log is not owned
    // and may be null, which turns the notes off.
    ProbeBody(PhysicsSystem* system, PhysicalPoint* point, float half = 4.0f, std::vector<std::string>* log = nullptr,
             std::string name = {})
        : Body(system, point, BodyType::SINGLE_POINT_BODY_A), half(half), log(log), name(std::move(name))
    {
    }

    // Leaves the world while this is still a whole ProbeBody, before its members are destroyed.
    ~ProbeBody() override { LeaveWorld(); }

    void Prepare() override { Note("Prepare"); center->Prepare(); }
    void PrepareForThreading() override { Note("PrepareForThreading"); center->PrepareForThreading(); }
    void Update() override
    {
        Note("Update");
        // The hook runs before the point is integrated, so what it does to the point counts in the
        // same step.
        if (onUpdate)
            onUpdate();
        center->Update();
    }
    // Leaves no note, unlike ComputeAABB.
    void ThreadUpdateAABB() override { AABBUtils::ThreadUpdate(aabb, *center, half); }
    bool ContainsPoint(Vector2) override { return false; }
    void DrawDebug(float, IPhysicsDebugDraw& batch) override { AABBUtils::DrawDebug(aabb, batch); }
    bool Raycast(const Zividuz::Engine::Segment&, RaycastMode, Vector2, Vector2&, Vector2&) override { return false; }
    bool RaycastBox(const Zividuz::Engine::Segment&, RaycastMode, Vector2, Vector2&, Vector2&) override { return false; }
    void AddForce(Vector2 f) override { center->AddForce(f); }
    void Reset() override {}

    float half;
    std::function<void()> onUpdate;

protected:
    void ComputeAABB() override
    {
        // The note says UpdateAABB, not the method's name, and tests compare that exact text.
        Note("UpdateAABB");
        AABBUtils::Update(aabb, *center, half);
    }

private:
    void Note(const char* what)
    {
        if (log)
            log->push_back(name + "." + what);
    }
    std::vector<std::string>* log;
    std::string name;
};

class TestConstraint : public Constraint {
public:
    TestConstraint(PhysicsSystem* system, std::vector<std::string>* log, std::string name)
        : Constraint(system), log(log), name(std::move(name))
    {
    }
    void Update() override
    {
        // Logged before the hook runs, so the entry is there even if the hook throws.
        if (log)
            log->push_back(name + ".Update");
        if (onUpdate)
            onUpdate();
    }
    void DrawDebug(float, IPhysicsDebugDraw&) override {}
    std::function<void()> onUpdate;

private:
    std::vector<std::string>* log;
    std::string name;
};

} // namespace PhysicsTesting
