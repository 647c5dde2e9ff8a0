#pragma once
// Bakes a rigged model's clips into an animation suite: the baker's three channel pages, its
// sheet and one entry per animation (frame rate, transition flag), written by the suite writer.
#include "Reflection.h"
#include "models/SkeletalToSprite.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace Framework {
class GraphicsDevice;
}

namespace SuiteBaker {

inline constexpr Reflection::Module suiteBakerModule{"SuiteBaker", "1.0.0.0"};

// One animation of the list; the fields and defaults of the baker's animation config.
struct BakeAnimation {
    std::string name;
    std::string assetA;
    std::string assetB;
    std::string fadeAsset;
    float fadeBlendTime = 0.0f;
    int32_t framerate = 60;
    float angleA = 90.0f;
    float angleB = 90.0f;
    float duration = 1.0f;
    std::string meshPart;
    std::string copyFrom;
    bool reversed = false;
    static void Describe(Reflection::TypeBuilder<BakeAnimation>& type);
};

// The configuration list: content asset names under the content root.
struct BakeConfig {
    std::string model;   // a rigged model, "Models/Humanoid"
    std::string texture; // its skin, "Models/Humanoid"
    std::string clips;   // the folder of the clip assets, "Animations/Clips"
    std::vector<BakeAnimation> animations;
    static void Describe(Reflection::TypeBuilder<BakeConfig>& type);
};

// Throws std::runtime_error naming the file for a list that does not parse or names no model,
// no animation, an animation without a name or a frame rate outside 1 to 255.
BakeConfig ParseConfig(const std::string& text, const std::string& fileName);
BakeConfig ReadConfig(const std::filesystem::path& file);

// The suite's bytes. Log lines ("Processing idle...") go to log when given. Content and
// baking faults throw, naming the asset or the animation.
std::vector<uint8_t> Bake(Framework::GraphicsDevice& device, const std::filesystem::path& contentRoot,
                          const BakeConfig& config, const std::function<void(const std::string&)>& log = {});

} // namespace SuiteBaker
