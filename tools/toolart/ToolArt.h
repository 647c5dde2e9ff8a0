#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The upload tool's pictures, drawn from code: the same bytes on every run.
namespace ToolArt {

struct Picture {
    std::string path; // relative to Oskvell/Resources
    std::vector<std::uint8_t> bytes;
};

// "Icon.bmp", "Template/image.png" (512 x 512), "Template/logo.png" (512 x 96),
// "Template/menu.png" (640 x 360) and "Template/TileSets/tiles-editor.png".
std::vector<Picture> ToolPictures();

} // namespace ToolArt
