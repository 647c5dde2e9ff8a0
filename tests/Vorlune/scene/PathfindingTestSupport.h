#pragma once
#include "LevelTestSupport.h"

#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "scene/Pathfinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace PathfindingTesting {

using namespace Zividuz::Scene;
using Framework::Point;
using Framework::Vector2;

// The tile's distance field as the look generator leaves it: open tiles count the tiles to the
// nearest occluding tile (or the map's edge) along their row and column, negated; occluding
// tiles are positive.
inline void FillDistances(Layer& layer)
{
    const int32_t w = layer.TotalArea().Width, h = layer.TotalArea().Height;
    const auto open = [&](int32_t x, int32_t y) { return layer.GetTileData(x + y * w).occlusion == 0; };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            LayerTileData& tile = layer.GetTileData(x + y * w);
            if (!open(x, y)) {
                tile.solidDistance = 1;
                continue;
            }
            int32_t nearest = w + h;
            for (const Point d : {Point(-1, 0), Point(1, 0), Point(0, -1), Point(0, 1)}) {
                int32_t k = 1;
                for (int32_t cx = x + d.X, cy = y + d.Y; cx >= 0 && cy >= 0 && cx < w && cy < h && open(cx, cy);
                     cx += d.X, cy += d.Y)
                    ++k;
                nearest = std::min(nearest, k);
            }
            tile.solidDistance = -static_cast<float>(nearest);
        }
}

inline Vector2 Centre(Point tile) { return Vector2(tile.X * 16 + 8.0f, tile.Y * 16 + 8.0f); }

inline Point TileOf(Vector2 p) { return Point(static_cast<int32_t>(p.X) >> 4, static_cast<int32_t>(p.Y) >> 4); }

// A fixture map loaded with its pathfinder and the distance field filled.
struct PathfindingLevel {
    LevelTesting::TestWorld world{SceneTesting::FixtureFiles()};
    Level level;
    std::vector<std::unique_ptr<Zividuz::Physics::PhysicalPoint>> points;
    std::vector<std::unique_ptr<Zividuz::Physics::Bodies::SinglePointBody>> bodies;

    explicit PathfindingLevel(const std::string& name)
    {
        level.Initialize(world, false);
        const bool loaded = level.Load(name, nullptr);
        EXPECT_TRUE(loaded) << name;
        if (loaded)
            FillDistances(*level.Foreground());
    }
    ~PathfindingLevel()
    {
        for (auto& body : bodies)
            body->Deactivate();
        bodies.clear();
        level.Dispose();
    }
    Pathfinder& pathfinder() { return *level.GetPathfinder(); }

    // A static obstacle body filling the tile.
    Zividuz::Physics::Bodies::SinglePointBody& AddObstacle(Point tile)
    {
        points.push_back(std::make_unique<Zividuz::Physics::PhysicalPoint>(Centre(tile), 1.0f, 1.0f, 0.0f));
        bodies.push_back(std::make_unique<Zividuz::Physics::Bodies::SinglePointBody>(&world.physics, points.back().get(),
                                                                                    8.0f, 1.0f, false, 1.0f));
        auto& body = *bodies.back();
        body.collisionFlags = Zividuz::Physics::CollisionMask::STATIC_OBSTACLE;
        body.Activate();
        return body;
    }
};

} // namespace PathfindingTesting
