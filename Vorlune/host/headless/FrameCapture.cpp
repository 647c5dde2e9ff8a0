/*
 * Copies pictures from the graphics device into memory and writes them as PNG files. Both readers
 * size the pixel array from the source first, since the device fills a span of that length. The
 * writer encodes in memory before it opens the file, so a failed encoding leaves an existing file
 * untouched.
 */
#include "host/headless/FrameCapture.h"

#include "engine/display/LowResScreen.h"
#include "engine/errors/EngineException.h"
#include "host/EngineSystem.h"
#include "GraphicsDevice.h"
#include "RenderTarget2D.h"

#include <stb_image_write.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <span>

namespace Zividuz::Engine {

namespace {

// The encoder may deliver its output in several pieces, so each call adds to the end of the vector
// passed as context.
void Append(void* context, void* data, int size)
{
    auto* bytes = static_cast<std::vector<char>*>(context);
    bytes->insert(bytes->end(), static_cast<const char*>(data), static_cast<const char*>(data) + size);
}

} // namespace

Image ReadBackBuffer(EngineSystem& host)
{
    Framework::GraphicsDevice& device = host.GraphicsDevice();
    Image image;
    image.width = device.PresentationParameters().BackBufferWidth;
    image.height = device.PresentationParameters().BackBufferHeight;
    image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    device.GetBackBufferData(std::nullopt, std::span<Framework::Color>(image.pixels));
    // The window shows no alpha; what was left of it would read as holes in the picture.
    for (Framework::Color& pixel : image.pixels)
        pixel.A = 255;
    return image;
}

Image ReadLowResPicture(EngineSystem& host)
{
    Image image;
    const LowResScreen* screen = host.LowRes();
    const Framework::RenderTarget2D* picture = screen ? screen->CurrentBuffer() : nullptr;
    if (!picture)
        return image;
    image.width = picture->Width();
    image.height = picture->Height();
    image.pixels.resize(static_cast<size_t>(image.width) * static_cast<size_t>(image.height));
    picture->GetData(std::span<Framework::Color>(image.pixels));
    return image;
}

void WritePng(const std::filesystem::path& file, const Image& image)
{
    // The encoder reads four bytes per pixel with a row length of width * 4, such as 1280 bytes
    // for 320 pixels; padding in Color would shift the picture.
    static_assert(sizeof(Framework::Color) == 4);
    std::vector<char> png;
    if (image.Empty() ||
        !stbi_write_png_to_func(Append, &png, image.width, image.height, 4, image.pixels.data(), image.width * 4))
        throw EngineException("Cannot encode the picture for \"" + file.string() + "\".");
    // Cleared so that the message cannot quote an error left by an earlier call.
    errno = 0;
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(png.data(), static_cast<std::streamsize>(png.size()));
    // Closing flushes the buffer, so a full disk shows up in the check below.
    out.close();
    if (!out)
        throw EngineException("Cannot write \"" + file.string() + "\"" +
                              (errno != 0 ? std::string(": ") + std::strerror(errno) : std::string()) + ".");
}

} // namespace Zividuz::Engine
