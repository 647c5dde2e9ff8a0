#pragma once
#include "Color.h"

#include <filesystem>
#include <vector>

namespace Zividuz::Engine {

class EngineSystem;

// A picture read back from the device: RGBA, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<Framework::Color> pixels;

    bool Empty() const { return pixels.empty(); }
    Framework::Color At(int x, int y) const { return pixels[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
};

// The back buffer as drawn so far this frame (read before it is presented), opaque as the
// window shows it.
Image ReadBackBuffer(EngineSystem& host);
// The low-resolution picture of the last frame, before scaling; empty while the host has no
// screen of its own.
Image ReadLowResPicture(EngineSystem& host);
// Fails with an EngineException naming the file.
void WritePng(const std::filesystem::path& file, const Image& image);

} // namespace Zividuz::Engine
