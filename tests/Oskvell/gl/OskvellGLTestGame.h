/*
 * Gives tests a real graphics device and ways to get pixels back from it: textures and the back
 * buffer are copied into vectors, row by row from the top left. It also makes PNG pictures in
 * which a pixel's colour tells its position, so a test can see where each part of a loaded picture
 * went.
 */
#pragma once
// A small window with its device, for the tool's tests that draw.
#include "Game.h"
#include "GraphicsDevice.h"
#include "GraphicsDeviceManager.h"
#include "Texture2D.h"

#include <stb_image_write.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace OskvellGL {

class TestGame : public Framework::Game {
public:
    explicit TestGame(int width = 64, int height = 64) : graphics(*this)
    {
        graphics.SetPreferredBackBufferWidth(width);
        graphics.SetPreferredBackBufferHeight(height);
        // Without the wait for the display, drawing is not held to its refresh rate. The settings
        // take effect at ApplyChanges.
        graphics.SetSynchronizeWithVerticalRetrace(false);
        graphics.ApplyChanges();
    }
    Framework::GraphicsDeviceManager graphics;
};

inline std::vector<Framework::Color> ReadTexture(const Framework::Texture2D& texture)
{
    // Widened before the multiplication, so the count is not computed in int.
    std::vector<Framework::Color> pixels(static_cast<std::size_t>(texture.Width()) * texture.Height());
    texture.GetData(std::span<Framework::Color>(pixels));
    return pixels;
}

inline std::vector<Framework::Color> ReadBackBuffer(Framework::GraphicsDevice& device)
{
    const auto& p = device.PresentationParameters();
    std::vector<Framework::Color> pixels(static_cast<std::size_t>(p.BackBufferWidth) * p.BackBufferHeight);
    device.GetBackBufferData(std::nullopt, std::span<Framework::Color>(pixels));
    return pixels;
}

// With OSKVELL_SCREENSHOT_DIR set, keeps the back buffer as a PNG there, to be looked at.
inline void KeepScreenshot(Framework::GraphicsDevice& device, const std::string& name)
{
    const char* folder = std::getenv("OSKVELL_SCREENSHOT_DIR");
    if (!folder)
        return;
    const auto& p = device.PresentationParameters();
    const std::vector<Framework::Color> pixels = ReadBackBuffer(device);
    // Four bytes a pixel in RGBA order, rows without gaps.
    stbi_write_png((std::string(folder) + "/" + name + ".png").c_str(), p.BackBufferWidth, p.BackBufferHeight, 4,
                   pixels.data(), p.BackBufferWidth * 4);
}

// A PNG of the size whose pixel (x, y) is (x & 255, y & 255, 7, 255).
inline std::string CoordinatePng(int width, int height)
{
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // At width 256, pixel (2, 1) starts at byte (256 + 2) * 4 = 1032.
            std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
            // Wraps every 256 pixels: column 300 gives 44.
            p[0] = static_cast<std::uint8_t>(x & 255);
            p[1] = static_cast<std::uint8_t>(y & 255);
            p[2] = 7;
            p[3] = 255;
        }
    std::string png;
    // The encoder passes its bytes to the callback, which appends them to png through the context
    // pointer.
    stbi_write_png_to_func(
        [](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), size); },
        &png, width, height, 4, rgba.data(), width * 4);
    return png;
}

} // namespace OskvellGL
