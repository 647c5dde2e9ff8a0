#include "ToolResources.h"

#include "TileSetContent.h"

#include <stb_image_write.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace ContentGenerator {

namespace {

struct Canvas {
    int width;
    int height;
    std::vector<std::uint8_t> rgba;

    Canvas(int width, int height) : width(width), height(height), rgba(static_cast<std::size_t>(width) * height * 4, 0) {}

    void Put(int x, int y, int r, int g, int b, int a = 255)
    {
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        p[0] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
        p[1] = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
        p[2] = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
        p[3] = static_cast<std::uint8_t>(std::clamp(a, 0, 255));
    }

    void Fill(int x0, int y0, int w, int h, int r, int g, int b)
    {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                Put(x, y, r, g, b);
    }
};

// A dusk-blue gradient with a moon and a stepped skyline: the game's look in a few shapes.
void Backdrop(Canvas& c)
{
    for (int y = 0; y < c.height; ++y) {
        const int t = y * 255 / std::max(1, c.height - 1);
        for (int x = 0; x < c.width; ++x)
            c.Put(x, y, 18 + t / 6, 22 + t / 5, 48 + t / 3);
    }
    const int radius = std::max(4, c.height / 6);
    const int cx = c.width * 3 / 4;
    const int cy = c.height / 3;
    for (int y = -radius; y <= radius; ++y)
        for (int x = -radius; x <= radius; ++x)
            if (x * x + y * y <= radius * radius)
                c.Put(cx + x, cy + y, 232, 226, 196);
    const int block = std::max(2, c.width / 32);
    for (int i = 0; i * block < c.width; ++i) {
        const int h = c.height / 5 + ((i * 37 + 11) % 7) * c.height / 28;
        c.Fill(i * block, c.height - h, block, h, 12, 14, 26);
    }
}

std::vector<std::uint8_t> Encode(const Canvas& c, bool bmp)
{
    std::vector<std::uint8_t> bytes;
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* p = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), p, p + size);
    };
    const int ok = bmp ? stbi_write_bmp_to_func(append, &bytes, c.width, c.height, 4, c.rgba.data())
                       : stbi_write_png_to_func(append, &bytes, c.width, c.height, 4, c.rgba.data(), c.width * 4);
    if (!ok)
        throw std::runtime_error("stb_image_write could not encode a picture");
    return bytes;
}

Canvas Icon()
{
    Canvas c(32, 32);
    Backdrop(c);
    for (int i = 0; i < 32; ++i) {
        c.Put(i, 0, 90, 200, 220);
        c.Put(i, 31, 90, 200, 220);
        c.Put(0, i, 90, 200, 220);
        c.Put(31, i, 90, 200, 220);
    }
    return c;
}

Canvas Logo()
{
    Canvas c(512, 96);
    Backdrop(c);
    // A row of bars under the title area, so an empty logo still reads as one.
    for (int i = 0; i < 12; ++i)
        c.Fill(32 + i * 20, 60, 12, 16, 90 + i * 10, 200, 220);
    return c;
}

} // namespace

std::vector<GeneratedFile> ToolFiles()
{
    std::vector<GeneratedFile> files;
    files.push_back({"Icon.bmp", Encode(Icon(), true)});
    Canvas image(512, 512);
    Backdrop(image);
    files.push_back({"Template/image.png", Encode(image, false)});
    files.push_back({"Template/logo.png", Encode(Logo(), false)});
    Canvas menu(640, 360);
    Backdrop(menu);
    files.push_back({"Template/menu.png", Encode(menu, false)});
    // A new project's levels use the game's own tiles; the editor's copy of the picture has its own name.
    files.push_back({"Template/TileSets/tiles-editor.png", EncodePng(TileSetPicture())});
    std::string json = TileSetJson();
    const std::string imageField = "\"image\":\"tiles.png\"";
    const std::size_t at = json.find(imageField);
    if (at == std::string::npos)
        throw std::runtime_error("the tile set file names no \"tiles.png\"");
    json.replace(at, imageField.size(), "\"image\":\"tiles-editor.png\"");
    files.push_back({"Template/TileSets/tiles.json", std::vector<std::uint8_t>(json.begin(), json.end())});
    return files;
}

} // namespace ContentGenerator
