#pragma once
// What the play tests of the scripted levels share: a mod that replaces a level's script with an
// empty one, the figures a run keeps, and the pixels of the sprout the scripts grow.
#include "PlayRun.h"
#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace ScriptLevelPlay {

// The level without its script: a mod whose Scripts/<level>.vgs wires nothing.
struct UnscriptedMod {
    explicit UnscriptedMod(const std::string& level)
    {
        std::ofstream(folder.Path() / "settings.json") << R"({"title": "Plain", "savePrefix": "plain"})";
        std::filesystem::create_directories(folder.Path() / "Scripts");
        std::ofstream(folder.Path() / "Scripts" / (level + ".vgs")) << "# wires nothing\n";
    }
    TestSupport::TempDir folder;
};

struct Played {
    TestSupport::PlayResult result;
    std::map<uint64_t, Framework::Vector2> cameraAt;  // the camera's centre
    std::map<uint64_t, Framework::Vector2> screenAt;  // the low-resolution picture's top left in the world
    Framework::Vector2 lookout;
    bool restored = false;
    std::ostringstream trace;
};

// The low-resolution pixels of the sprout's column (world x 262..302, y 112..232).
inline std::vector<Framework::Color> SproutRegion(const Played& played, uint64_t step)
{
    const TestSupport::Image& image = played.result.Frame(step).lowRes;
    const Framework::Vector2 origin = played.screenAt.at(step);
    std::vector<Framework::Color> pixels;
    for (int y = 112; y < 232; ++y)
        for (int x = 262; x < 302; ++x) {
            const int sx = x - static_cast<int>(origin.X);
            const int sy = y - static_cast<int>(origin.Y);
            if (sx >= 0 && sy >= 0 && sx < image.width && sy < image.height)
                pixels.push_back(image.At(sx, sy));
        }
    return pixels;
}

} // namespace ScriptLevelPlay
