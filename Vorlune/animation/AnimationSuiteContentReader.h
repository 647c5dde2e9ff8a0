#pragma once
#include "ContentReader.h"
#include "ContentReaderRegistry.h"
#include "animation/AnimationSuite.h"
#include "animation/AnimationSuiteEntry.h"
#include "graphics/sprites/SpritesheetFile.h"

#include <memory>
#include <span>
#include <vector>

namespace Zividuz::Graphics {

// Reads a compiled animation suite: the page's pixels, the sheet cut from it and the list of
// its animations. Suites come from mods too, so sizes are checked against the bytes present:
// the pixel block must hold exactly width × height × 4 bytes.
class AnimationSuiteContentReader {
public:
    // The parts of a suite before its texture is made.
    struct Payload {
        int width = 0;
        int height = 0;
        std::span<const uint8_t> pixels; // RGBA rows from the top; a view into the content
        std::unique_ptr<SpritesheetFile> spritesheet;
        std::vector<AnimationSuiteEntry> entries;
    };

    static constexpr const char* extension = "suite";

    static Payload ReadPayload(Framework::ContentReader& input);
    // The suite with its page made on the content manager's graphics device; without a device
    // the suite has no page.
    static std::unique_ptr<AnimationSuite> Read(Framework::ContentReader& input);
    static void Register(Framework::ContentReaderRegistry& registry);
};

} // namespace Zividuz::Graphics
