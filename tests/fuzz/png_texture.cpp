// A ".png" texture from a mod, loaded through the content manager's reader onto a real
// device (SDL's offscreen driver): any image must load within the device's size limits or
// fail with ContentLoadException.
#include "ContentLoadException.h"
#include "ContentManager.h"
#include "Game.h"
#include "GraphicsDevice.h"
#include "GraphicsDeviceManager.h"
#include "Texture2D.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// Keeps one game host with an 8 by 8 back buffer alive for the whole process and loads every input
// on its graphics device. Each input overwrites the same Textures/Fuzz.png under a temporary
// folder, is loaded by asset name, and has its size compared with the device's limit.
struct Host : Framework::Game {
    Host() : graphics(*this)
    {
        graphics.SetPreferredBackBufferWidth(8);
        graphics.SetPreferredBackBufferHeight(8);
        graphics.SetSynchronizeWithVerticalRetrace(false);
        graphics.ApplyChanges();
    }
    Framework::GraphicsDeviceManager graphics;
};

Host& TheHost()
{
    // Must run before the static host below is constructed; the final 0 keeps a driver already set
    // in the environment.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    static Host host;
    return host;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Framework::GraphicsDevice& device = TheHost().GraphicsDevice();
    static const std::filesystem::path root = [] {
        // The process id keeps fuzzers running in parallel from overwriting each other's image.
        auto path = std::filesystem::temp_directory_path() / ("vorlune_png_texture_" + std::to_string(getpid()));
        std::filesystem::create_directories(path / "Textures");
        return path;
    }();
    std::ofstream(root / "Textures" / "Fuzz.png", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // A new manager for each input holds no texture from the previous one, although the asset name
    // is the same.
    Framework::ContentManager content(root.string(), &device);
    try {
        const Framework::Texture2D& texture = content.Load<Framework::Texture2D>("Textures/Fuzz");
        if (texture.Width() < 1 || texture.Height() < 1 || texture.Width() > device.MaxTextureSize() ||
            texture.Height() > device.MaxTextureSize())
            __builtin_trap();
    } catch (const Framework::ContentLoadException&) {
    }
    return 0;
}
