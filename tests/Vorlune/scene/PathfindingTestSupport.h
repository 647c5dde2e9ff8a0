#pragma once
#include "LevelTestSupport.h"

#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "scene/paths/Pathfinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace PathfindingTesting {

using namespace Zividuz::Scene;
using Framework::Point;
using Framework::Vector2;

// The distance field the floaters need, worked out by brute force: an open tile is minus the
// fewest steps (no diagonals) to an occluding tile or off the map; occluding tiles are 1 here
// (the level's own field gives them a positive weight).
inline std::vector<float> ReferenceDistances(Layer& layer)
{
    const int32_t w = layer.TotalArea().Width, h = layer.TotalArea().Height;
    std::vector<float> field(static_cast<std::size_t>(w * h));
    const auto open = [&](int32_t x, int32_t y) { return layer.GetTileData(x + y * w).occlusion == 0; };
    for (int32_t y = 0; y < h; ++y)
        for (int32_t x = 0; x < w; ++x) {
            float& tile = field[static_cast<std::size_t>(x + y * w)];
            if (!open(x, y)) {
                tile = 1;
                continue;
            }
            int32_t nearest = std::min({x + 1, w - x, y + 1, h - y});
            for (int32_t cy = 0; cy < h; ++cy)
                for (int32_t cx = 0; cx < w; ++cx)
                    if (!open(cx, cy))
                        nearest = std::min(nearest, std::abs(cx - x) + std::abs(cy - y));
            tile = -static_cast<float>(nearest);
        }
    return field;
}

inline Vector2 Centre(Point tile) { return Vector2(tile.X * 16 + 8.0f, tile.Y * 16 + 8.0f); }

inline Point TileOf(Vector2 p) { return Point(static_cast<int32_t>(p.X) >> 4, static_cast<int32_t>(p.Y) >> 4); }

// A fixture map loaded with its pathfinder (and the distance field the level fills for it).
struct PathfindingLevel {
    LevelTesting::TestWorld world{SceneTesting::FixtureFiles()};
    Level level;
    std::vector<std::unique_ptr<Zividuz::Physics::PhysicalPoint>> points;
    std::vector<std::unique_ptr<Zividuz::Physics::Bodies::SinglePointBody>> bodies;

    explicit PathfindingLevel(const std::string& name)
    {
        level.Initialize(world, false);
        EXPECT_TRUE(level.Load(name, nullptr)) << name;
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
