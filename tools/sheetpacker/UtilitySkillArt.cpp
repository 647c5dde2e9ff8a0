/*
 * Draws small sprites in code and returns them as named animations. Three builders do the shared
 * work, for strips, round shapes and menu icons; the last two take a function that decides the
 * pixels, so the public functions mostly hold names, sizes, frame counts and those pixel rules.
 * Pixels go through one clipped write into a fresh image per frame, which is then moved into its
 * animation.
 */
#include "UtilitySkillArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace SheetPacker {

namespace {

struct Rgba {
    uint8_t r, g, b, a;
};

// Overwrites without blending, so the last write wins; coordinates outside the image are dropped
// before At is called.
void Put(Image& image, int x, int y, Rgba c)
{
    if (x < 0 || y < 0 || x >= image.width || y >= image.height)
        return;
    uint8_t* p = image.At(x, y);
    p[0] = c.r;
    p[1] = c.g;
    p[2] = c.b;
    p[3] = c.a;
}

// A thread reaching right from its root at the left middle; the frame number thins it out
// toward the web's edge by leaving gaps.
Animation Thread(const std::string& name, int frames, int width, int height, Rgba c)
{
    Animation a;
    a.name = name;
    for (int f = 0; f < frames; ++f) {
        Image image(width, height);
        for (int x = 0; x < width; ++x) {
            // The step between gaps is 3 + f % 4: frame 0 breaks at x = 0, 3, 6 and so on, frame 3
            // at 3, 9 and 15. A single-frame thread has no gaps.
            const bool gap = frames > 1 && (x + f) % (3 + f % 4) == 0;
            for (int y = 0; y < height; ++y) {
                const bool core = y == height / 2;
                // Gaps drop just the half-transparent side rows; the core row is unbroken, so the
                // thread stays connected. At height 3 the core is row 1.
                if (core || !gap)
                    Put(image, x, y, core ? c : Rgba{c.r, c.g, c.b, static_cast<uint8_t>(c.a / 2)});
            }
        }
        a.frames.push_back(std::move(image));
    }
    a.pivotX = 0;
    a.pivotY = height * 0.5f;
    return a;
}

// A disc of size pixels drawn from its centre; shade(d) gives the colour at the distance d
// (0 at the centre, 1 at the rim) or alpha 0 for nothing.
template <typename Shade>
Animation Disc(const std::string& name, int frames, int size, Shade shade)
{
    Animation a;
    a.name = name;
    for (int f = 0; f < frames; ++f) {
        Image image(size, size);
        // For an even size the centre falls between two pixels (22 gives 10.5), which keeps the
        // disc symmetric.
        const float c = (size - 1) * 0.5f;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const float dx = (x - c) / (size * 0.5f), dy = (y - c) / (size * 0.5f);
                const float d = std::sqrt(dx * dx + dy * dy);
                if (d > 1.0f)
                    continue;
                const Rgba colour = shade(f, d, dx, dy);
                if (colour.a)
                    Put(image, x, y, colour);
            }
        a.frames.push_back(std::move(image));
    }
    a.pivotX = size * 0.5f;
    a.pivotY = size * 0.5f;
    return a;
}

// A skill icon: a dark square with a motif, one frame per level with level pips at the bottom.
template <typename Motif>
Animation Icon(const std::string& name, int levels, Motif motif)
{
    constexpr int size = 20;
    Animation a;
    a.name = name;
    for (int level = 1; level <= levels; ++level) {
        Image image(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
                Rgba c{28, 28, 36, 255};
                // The border wins over the motif, and the motif over the pips. A pip is two pixels
                // wide in a step of three, so level 2 lights x = 3, 4, 6 and 7. Without x >= 3 the
                // negative remainders would also pass and light x = 1 and 2.
                if (edge)
                    c = {110, 110, 130, 255};
                else if (motif(x, y))
                    c = {235, 225, 245, 255};
                else if (y == 17 && x >= 3 && (x - 3) % 3 < 2 && (x - 3) / 3 < level)
                    c = {250, 200, 90, 255};
                Put(image, x, y, c);
            }
        a.frames.push_back(std::move(image));
    }
    a.pivotX = size / 2;
    a.pivotY = size / 2;
    return a;
}

} // namespace

std::vector<Animation> SkillMonsterAnimations()
{
    std::vector<Animation> all;
    all.push_back(Thread("cobweb_thread", 13, 16, 3, {235, 235, 245, 220}));
    all.push_back(Thread("cobweb_thread_large", 1, 8, 4, {215, 215, 230, 255}));
    // Horny plates that thicken frame by frame.
    all.push_back(Disc("keratosis_armor", 4, 22, [](int f, float d, float dx, float dy) {
        // The clear hole shrinks from 0.72 to 0.42 of the radius over the four frames while plate
        // alpha climbs from 160 to 250; a fifth frame would give 280, too big for a byte.
        const float ring = 0.72f - 0.1f * f;
        if (d < ring)
            return Rgba{0, 0, 0, 0};
        const bool seam = std::fabs(dx * dy) < 0.02f;
        return seam ? Rgba{120, 90, 70, 255} : Rgba{200, 175, 140, static_cast<uint8_t>(160 + 30 * f)};
    }));
    all.push_back(Disc("monster_aura", 1, 32, [](int, float d, float, float) {
        // Alpha falls to 0 at the rim, so there is no hard edge. At d = 0.8 it is about 80; at d =
        // 0.5 the 200 is cut to 60, leaving the middle faint.
        const float edge = 1.0f - d;
        return Rgba{180, 220, 255, static_cast<uint8_t>(std::clamp(edge * 400.0f, 0.0f, 200.0f) * (d > 0.55f ? 1.0f : 0.3f))};
    }));
    return all;
}

std::vector<Animation> SkillObjectAnimations()
{
    std::vector<Animation> all;
    // Concentric arcs of a sound wave.
    all.push_back(Disc("sound_visual", 1, 24, [](int, float d, float, float) {
        // Bands 1, 3 and 5 are drawn with alpha 225, 165 and 105; even bands stay clear.
        const int band = static_cast<int>(d * 6.0f);
        return band % 2 ? Rgba{255, 230, 200, static_cast<uint8_t>(255 - 30 * band)} : Rgba{0, 0, 0, 0};
    }));
    // A short pulse travelling along its x axis.
    all.push_back(Disc("sound_traversing", 1, 12, [](int, float d, float dx, float) {
        return dx > 0.2f && d > 0.5f ? Rgba{255, 200, 160, 230} : Rgba{0, 0, 0, 0};
    }));
    return all;
}

std::vector<Animation> SkillMenuAnimations()
{
    constexpr int levels = 3;
    std::vector<Animation> all;
    all.push_back(Icon("skill_net_shooting", levels, [](int x, int y) {
        const int dx = x - 10, dy = y - 8;
        return (dx == dy || dx == -dy || dx == 0 || dy == 0) && dx * dx + dy * dy < 40;
    }));
    all.push_back(Icon("skill_echolocation", levels, [](int x, int y) {
        const int dx = x - 4, dy = y - 8, d2 = dx * dx + dy * dy;
        // Arcs of radius 5, 9 and 12 around (4, 8), compared as squares. The tolerance grows with
        // the radius because squares lie further apart there, which keeps the arcs about equally
        // thin.
        return dx > 0 && (std::abs(d2 - 25) < 5 || std::abs(d2 - 81) < 8 || std::abs(d2 - 144) < 11);
    }));
    all.push_back(Icon("skill_keratosis", levels, [](int x, int y) {
        const int dx = x - 10, dy = y - 8;
        return std::abs(dx) + std::abs(dy) <= 6 && (std::abs(dx) + std::abs(dy)) % 3 != 1;
    }));
    all.push_back(Icon("skill_light_bending", levels, [](int x, int y) {
        const int dx = x - 10, dy = y - 8, d2 = dx * dx + dy * dy;
        return d2 <= 36 && (x + y) % 2 == 0;
    }));
    return all;
}

} // namespace SheetPacker
