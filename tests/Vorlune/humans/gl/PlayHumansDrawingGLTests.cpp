// The humans' drawing level played as a player would: "-level humans_drawing" in the real host.
// Seven humans of every look stand side by side on the floor, each drawn in its suite's look.
#include "PlayRun.h"

#include "engine/camera/Camera.h"
#include "engine/services/GameSystem.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Framework::Vector2;
using Zividuz::Engine::EngineSystem;

constexpr int floorTop = 224;
// The humans' x in the map's order: male and female worker, hazmat, parka with antenna,
// scientist, guard, and the male worker facing west.
constexpr int humanX[] = {112, 160, 208, 256, 304, 352, 400};

struct Picture {
    const TestSupport::Image* image = nullptr;
    Vector2 origin;
    // Whether the pixel at a world point differs from the background 32 px above it.
    bool Drawn(int x, int y) const
    {
        const int sx = x - static_cast<int>(origin.X), sy = y - static_cast<int>(origin.Y);
        if (sx < 0 || sy < 32 || sx >= image->width || sy >= image->height)
            return false;
        return image->At(sx, sy) != image->At(sx, sy - 32);
    }
    bool InView(int x, int y) const
    {
        const int sx = x - static_cast<int>(origin.X), sy = y - static_cast<int>(origin.Y);
        return sx >= 0 && sy >= 32 && sx < image->width && sy < image->height;
    }
    // Drawn pixels of the 14 × 40 box above a human's feet.
    int Body(int x) const
    {
        int drawn = 0;
        for (int y = floorTop - 40; y < floorTop; ++y)
            for (int dx = -7; dx < 7; ++dx)
                drawn += Drawn(x + dx, y);
        return drawn;
    }
};

TEST(PlayHumansDrawing, EveryHumanIsDrawnInItsPlaceTheWestFacingOneMirrored)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "humans_drawing"};
    run.worldModes = true;
    run.capture = {60};
    Vector2 origin(-1, -1);
    run.inspect = [&](EngineSystem& host, uint64_t) { origin = host.CurrentSystem()->Camera()->DisplayPositionFloat(); };
    const TestSupport::PlayResult played = run.Play(600);
    EXPECT_EQ(played.log.find("ERROR"), std::string::npos) << played.log;
    const Picture picture{&played.Frame(60).lowRes, origin};
    ASSERT_FALSE(picture.image->Empty());
    for (int x : humanX) {
        SCOPED_TRACE("the human at x " + std::to_string(x));
        ASSERT_TRUE(picture.InView(x - 7, floorTop - 40) && picture.InView(x + 6, floorTop - 1));
        EXPECT_GT(picture.Body(x), 60) << "its body is drawn";
    }
    // Between two humans the floor's air is empty.
    int between = 0;
    for (int y = floorTop - 40; y < floorTop; ++y)
        between += picture.Drawn(136, y);
    EXPECT_EQ(between, 0);

    // The west-facing worker is the mirror of the male worker (same model, same variant).
    int same = 0, total = 0;
    for (int y = floorTop - 40; y < floorTop; ++y)
        for (int dx = -7; dx < 7; ++dx) {
            const bool east = picture.Drawn(humanX[0] + dx, y), west = picture.Drawn(humanX[6] - 1 - dx, y);
            total += east || west;
            same += east && west;
        }
    ASSERT_GT(total, 0);
    EXPECT_GE(same * 10, total * 9) << same << " of " << total;

    // The parka human's antenna stands above its head; the hazmat human's head has nothing above.
    const auto above = [&](int x) {
        int drawn = 0;
        for (int y = floorTop - 60; y < floorTop - 42; ++y)
            for (int dx = -8; dx < 8; ++dx)
                drawn += picture.Drawn(x + dx, y);
        return drawn;
    };
    EXPECT_GT(above(humanX[3]), 3) << "the antenna";
    EXPECT_EQ(above(humanX[2]), 0);
}

} // namespace
