// The demo played in windows of five sizes: the picture fills each window, the HUD reaches its
// corners, and the pointer placed over the same spot of the level steers the creature alike.
#include "PlayRun.h"

#include "engine/camera/Camera.h"
#include "engine/display/DisplayModes.h"
#include "engine/services/GameSystem.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/creature/Zividuz.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/world/CreaturePlayers.h"
#include "scene/Layer.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>

namespace {

using Framework::Color;
using Framework::Vector2;
using TestSupport::Image;
namespace Objects = Zividuz::Gameplay::Objects;

struct WindowSize {
    int width, height;
};

// The window pixel over a point of the picture given from its centre in picture pixels.
std::string PointerAt(WindowSize window, Vector2 fromCentre)
{
    const int pixelHeight = Zividuz::Engine::DisplayModes::FindBestPixelResolution(window.width, window.height).height;
    const float scale = static_cast<float>(window.height) / static_cast<float>(pixelHeight);
    return "mouse move " + std::to_string(static_cast<int>(std::lround(window.width / 2.0f + fromCentre.X * scale))) +
           " " + std::to_string(static_cast<int>(std::lround(window.height / 2.0f + fromCentre.Y * scale))) + "\n";
}

// Whether a box of the window, given in picture pixels, holds a pixel the test accepts.
template <class Accept>
bool Holds(const Image& window, WindowSize size, int x0, int y0, int width, int height, Accept accept)
{
    const Zividuz::Engine::DisplayResolution picture =
        Zividuz::Engine::DisplayModes::FindBestPixelResolution(size.width, size.height);
    const float sx = static_cast<float>(size.width) / picture.width, sy = static_cast<float>(size.height) / picture.height;
    const int left = x0 < 0 ? picture.width + x0 : x0, top = y0 < 0 ? picture.height + y0 : y0;
    for (int y = static_cast<int>(top * sy); y < std::min(size.height, static_cast<int>((top + height) * sy)); ++y)
        for (int x = static_cast<int>(left * sx); x < std::min(size.width, static_cast<int>((left + width) * sx)); ++x)
            if (accept(window.At(x, y)))
                return true;
    return false;
}

// The HUD's corner pieces are dark red frames; its class bar at the top has white cells.
bool CornerRed(Color c) { return c.R > 90 && c.R > c.G + 40 && c.R > c.B + 20; }
bool BarWhite(Color c) { return c.R > 200 && c.G > 200 && c.B > 200; }

} // namespace

TEST(WindowSizesPlayGL, EveryWindowSizeShowsTheWholePictureAndThePointerSteersAlike)
{
    constexpr uint64_t steps = 240;
    const WindowSize sizes[] = {{800, 480}, {1024, 768}, {1280, 720}, {1366, 768}, {1920, 1080}};
    std::vector<Vector2> reached;
    for (const WindowSize size : sizes) {
        SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
        TestSupport::PlayRun run;
        run.arguments = {"-level", "demo"};
        run.worldModes = true;
        run.windowWidth = size.width;
        run.windowHeight = size.height;
        run.script = "wait 60\n" + PointerAt(size, {280, 40}) + "mouse down Left\n";
        run.capture = {steps};
        Vector2 at(-1, -1);
        run.inspect = [&at](Zividuz::Engine::EngineSystem& host, uint64_t) {
            Zividuz::Scene::Level* level = host.CurrentSystem() ? host.CurrentSystem()->Level() : nullptr;
            auto* players = level ? dynamic_cast<Zividuz::Gameplay::CreaturePlayers*>(level->Players()) : nullptr;
            if (Objects::Zividuz* player = players ? players->Manager().Player() : nullptr)
                at = player->Position(1);
        };
        const TestSupport::PlayResult played = run.Play(steps);
        const TestSupport::PlayedFrame& frame = played.Frame(steps);
        ASSERT_EQ(frame.backBuffer.width, size.width);
        ASSERT_EQ(frame.backBuffer.height, size.height);
        ASSERT_FALSE(frame.lowRes.Empty());
        // The top bar and the four corners of the HUD reach the window's edges: the picture
        // fills the whole window, with no band left black.
        const int middle = Zividuz::Engine::DisplayModes::FindBestPixelResolution(size.width, size.height).width / 2;
        EXPECT_TRUE(Holds(frame.backBuffer, size, middle - 100, 0, 200, 12, BarWhite)) << "top bar";
        for (auto [x, y] : {std::pair{0, 0}, {-12, 0}, {0, -12}, {-12, -12}})
            EXPECT_TRUE(Holds(frame.backBuffer, size, x, y, 12, 12, CornerRed)) << "corner " << x << ", " << y;
        reached.push_back(at);
    }
    // The creature left the first room, and the same pointer took it to the same place.
    ASSERT_EQ(reached.size(), std::size(sizes));
    for (size_t i = 0; i < reached.size(); ++i) {
        EXPECT_GT(reached[i].X, 512 + 16) << sizes[i].width << "x" << sizes[i].height;
        EXPECT_LT(Vector2::Distance(reached[i], reached[0]), 8.0f)
            << sizes[i].width << "x" << sizes[i].height << " at (" << reached[i].X << ", " << reached[i].Y
            << "), " << sizes[0].width << "x" << sizes[0].height << " at (" << reached[0].X << ", " << reached[0].Y
            << ")";
    }
}
