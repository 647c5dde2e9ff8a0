#pragma once
#include "ContentReaderRegistry.h"
#include "graphics/sprites/SpritesheetFile.h"

namespace Zividuz::Graphics {

// The content reader of sprite sheets: Load<SpritesheetFile>("Textures/Buttons") reads the
// binary form from Content/Textures/Buttons.sprites. The sheet is not prepared, so duplicate
// grid names stay as the file has them.
class SpritesheetFileReader {
public:
    static constexpr const char* extension = "sprites";

    static std::unique_ptr<SpritesheetFile> Read(Framework::ContentReader& input);
    static void Register(Framework::ContentReaderRegistry& registry);
};

} // namespace Zividuz::Graphics
