#pragma once
#include <cstdint>
#include <string>

namespace Zividuz::Graphics {

// One animation of a suite.
struct AnimationSuiteEntry {
    std::string name;
    int32_t framerate = 0; // frames per second; stored in one byte
    bool isTransition = false; // blends from one clip into another
};

} // namespace Zividuz::Graphics
