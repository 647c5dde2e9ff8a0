#include "VerletArt.h"
#include "PixelArt.h"

#include <cmath>
#include <string>

namespace SheetPacker {

namespace {

// A soft white radial glow with its pivot in the middle; the owner tints it.
Animation Halo(const std::string& name, int size)
{
    Animation a;
    a.name = name;
    Image image(size, size);
    const float centre = (size - 1) * 0.5f, r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float f = 1.0f - std::hypot(x - centre, y - centre) / r;
            if (f <= 0)
                continue;
            const float k = f * f * f;
            Put(image, x, y, Shade({255, 255, 255}, k), static_cast<uint8_t>(k * 255.0f));
        }
    a.frames.push_back(std::move(image));
    a.pivotX = size * 0.5f;
    a.pivotY = size * 0.5f;
    return a;
}

// A strip along x with its pivot at the left middle, as chains are drawn; `link` marks the
// columns that darken (a chain's links, a cord's twist).
template <class Link>
Animation Strip(const std::string& name, int w, int h, Rgb c, Link link)
{
    Animation a;
    a.name = name;
    Image image(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const float d = std::abs(y + 0.5f - h * 0.5f) / (h * 0.5f);
            if (link(x, d) >= 0)
                Put(image, x, y, Shade(c, link(x, d) * (1.1f - 0.5f * d)));
        }
    a.frames.push_back(std::move(image));
    a.pivotX = 0;
    a.pivotY = h * 0.5f;
    return a;
}

// A leaf pointing along x from its stalk at the left middle, one shape per frame.
Image Leaf(int w, int h, int frame, Rgb c)
{
    Image image(w, h);
    const float cy = (h - 1) * 0.5f;
    for (int x = 0; x < w; ++x) {
        const float t = (x + 0.5f) / w;
        const float half = (h * 0.5f) * std::sin(t * 3.14159265f) * (0.7f + 0.1f * frame);
        for (int y = 0; y < h; ++y)
            if (std::abs(y - cy) <= half)
                Put(image, x, y, Shade(c, std::abs(y - cy) < 0.6f ? 0.7f : 1.0f - 0.2f * t));
    }
    return image;
}

} // namespace

std::vector<Animation> VerletObjectAnimations()
{
    std::vector<Animation> all;
    all.push_back(Halo("light_halo", 48));
    all.push_back(Strip("lamp_cord", 8, 2, {45, 45, 50}, [](int x, float) { return x % 4 == 0 ? 0.8f : 1.0f; }));
    all.push_back(Strip("large_chain", 16, 8, {120, 120, 128}, [](int x, float d) {
        // Oval links, alternately seen from the side and face on.
        const bool face = (x / 8) % 2 == 0;
        const float u = std::abs((x % 8) + 0.5f - 4.0f) / 4.0f;
        const float ring = u * u + d * d;
        return face ? (ring <= 1.0f && ring >= 0.35f ? 1.0f : -1.0f) : (d <= 0.35f ? 0.8f : -1.0f);
    }));
    all.push_back(Strip("plant_stem", 8, 4, {70, 120, 50}, [](int x, float) { return x % 4 == 0 ? 0.75f : 1.0f; }));
    Animation leaves;
    leaves.name = "plant_leaves";
    for (int i = 0; i < 3; ++i)
        leaves.frames.push_back(Leaf(12, 6, i, {80, 160, 60}));
    leaves.pivotX = 0;
    leaves.pivotY = 3;
    all.push_back(std::move(leaves));
    return all;
}

} // namespace SheetPacker
