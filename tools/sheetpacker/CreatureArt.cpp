/*
 * Builds creature pictures from a few parametric shapes: wobbling discs, tapered strips, a ring, a
 * cross of veins and a bending worm. Frames, Tendril and Worm draw a whole animation and pass the
 * frame index into the shape as a phase, while Single wraps one finished image. CreatureAnimations
 * supplies names, sizes and colours, and derives darker parts from the same base colour with
 * Shade. The shapes hold no state, so the calls are independent and their order only sets the
 * order of the list.
 */
#include "CreatureArt.h"
#include "PixelArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace SheetPacker {

namespace {

// A lit disc whose rim wobbles with the frame, so the frames of one look differ.
Image Blob(int size, Rgb c, int frame, float wobble)
{
    Image image(size, size);
    const float centre = (size - 1) * 0.5f, r = size * 0.5f - 1.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x - centre, dy = y - centre;
            const float angle = std::atan2(dy, dx);
            // The wobble only cuts inwards: the edge runs between r - wobble and r, so the blob
            // never leaves its frame. For size 24 and wobble 2 that is 9 to 11 pixels, with five
            // bulges around the rim, and the frame number turns them. A wobble of 0 gives a plain
            // disc.
            const float edge = r - wobble * (1.0f + std::sin(angle * 5.0f + static_cast<float>(frame) * 1.3f)) * 0.5f;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > edge)
                continue;
            // The factor is 0.925 at the centre, rises towards the top left and falls towards the
            // bottom right. It divides by r, so the size must be larger than 2.
            const float light = 1.15f - 0.45f * ((dx + dy) / (2.0f * r) + 0.5f);
            Put(image, x, y, Shade(c, d > edge - 1.0f ? 0.55f : light));
        }
    return image;
}

Animation Frames(const std::string& name, int count, int size, Rgb c, float wobble)
{
    Animation a;
    a.name = name;
    for (int i = 0; i < count; ++i)
        a.frames.push_back(Blob(size, c, i, wobble));
    // The pivot is the middle of the frame, so a creature can turn about its centre.
    a.pivotX = size * 0.5f;
    a.pivotY = size * 0.5f;
    return a;
}

// A strip that tapers toward its right end, for tendril segments.
Animation Tendril(const std::string& name, int count, int w, int h, Rgb c)
{
    Animation a;
    a.name = name;
    for (int i = 0; i < count; ++i) {
        Image image(w, h);
        for (int x = 0; x < w; ++x) {
            // Half the strip's height at column x, shrinking by up to 40 percent. For w = 8 and h
            // = 4 it goes from 2 to 1.3, so the outer rows, 1.5 from the middle, are gone in the
            // last two columns.
            const float half = h * 0.5f * (1.0f - 0.4f * x / static_cast<float>(w));
            for (int y = 0; y < h; ++y) {
                const float d = std::abs(y + 0.5f - h * 0.5f);
                if (d <= half)
                    Put(image, x, y, Shade(c, (x + i) % 3 == 0 ? 0.8f : (d > half - 1.0f ? 0.6f : 1.0f)));
            }
        }
        a.frames.push_back(std::move(image));
    }
    // The pivot is the middle of the thick left end, so the strip extends away from it.
    a.pivotX = 0;
    a.pivotY = h * 0.5f;
    return a;
}

Animation Single(const std::string& name, Image image)
{
    Animation a;
    a.name = name;
    // The size must be read before the image is moved into the frames below.
    a.pivotX = image.width * 0.5f;
    a.pivotY = image.height * 0.5f;
    a.frames.push_back(std::move(image));
    return a;
}

Image Ring(int size, Rgb c)
{
    Image image(size, size);
    const float centre = (size - 1) * 0.5f, r = size * 0.5f - 1.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Keeps a band two pixels wide just inside the frame: for size 32, distances above 13
            // and up to 15.
            const float d = std::hypot(x - centre, y - centre);
            if (d <= r && d > r - 2.0f)
                Put(image, x, y, c);
        }
    return image;
}

Image Veins(int size)
{
    Image image(size, size);
    // For an even size there is no middle pixel, so the cross sits half a pixel right of and below
    // the true centre. The single diagonal is drawn last and also touches the crossing point.
    const int c = size / 2;
    for (int i = 0; i < size; ++i) {
        Put(image, i, c, {150, 20, 30});
        Put(image, c, i, {150, 20, 30});
        Put(image, i, i, {120, 15, 25}, 200);
    }
    return image;
}

// A thin worm whose body bends further along the strip, frame by frame.
Animation Worm(const std::string& name, int count, int w, int h, Rgb c)
{
    Animation a;
    a.name = name;
    for (int i = 0; i < count; ++i) {
        Image image(w, h);
        for (int x = 0; x < w; ++x) {
            // One pixel is drawn per column, so the worm is a line whose wave moves along as the
            // frame number shifts the phase. The clamp below keeps the rounded row inside the
            // frame and needs h to be at least 1.
            const float bend = std::sin(x * 0.9f + static_cast<float>(i) * 1.6f) * (h - 2) * 0.5f;
            const int y = std::clamp(static_cast<int>(std::lround(h * 0.5f - 0.5f + bend)), 0, h - 1);
            Put(image, x, y, Shade(c, x == w - 1 ? 0.6f : 1.0f));
        }
        a.frames.push_back(std::move(image));
    }
    a.pivotX = w * 0.5f;
    a.pivotY = h * 0.5f;
    return a;
}

} // namespace

std::vector<Animation> CreatureAnimations()
{
    const Rgb normal{150, 40, 45}, enforcer{170, 110, 40}, exterminator{160, 25, 30}, dark{45, 45, 50};
    const Rgb cocoon{120, 140, 110};
    std::vector<Animation> all;
    all.push_back(Single("class_change_feedback", Ring(32, {255, 255, 255})));
    all.push_back(Single("heart_veins", Veins(12)));
    all.push_back(Single("mouth_background", Blob(10, {60, 5, 10}, 0, 0.0f)));
    all.push_back(Single("mouth_teeth", Teeth(10, 6, 4, {235, 225, 200})));
    const struct {
        const char* suffix;
        Rgb colour;
    } looks[] = {{"", normal}, {"_enforcer", enforcer}, {"_exterminator", exterminator}, {"_dark", dark}};
    for (const auto& look : looks) {
        all.push_back(Frames(std::string("monster_node") + look.suffix, 4, 24, look.colour, 2.0f));
        all.push_back(Frames(std::string("monster_joint") + look.suffix, 4, 10, Shade(look.colour, 0.8f), 1.0f));
    }
    all.push_back(Frames("underwater_worms", 4, 6, {220, 170, 150}, 1.0f));
    // At size 4 the radius is 1, so only the middle four pixels can be drawn, and those take the
    // rim shade.
    all.push_back(Frames("dark_biomass_flies", 4, 4, {20, 20, 20}, 0.5f));
    // Two variants of four frames each.
    all.push_back(Frames("monster_cocoon", 8, 24, cocoon, 3.0f));
    all.push_back(Frames("monster_cocoon_connection", 2, 10, Shade(cocoon, 0.8f), 1.0f));
    all.push_back(Worm("death_worm", 4, 10, 4, {200, 90, 95}));
    // Kept apart from `looks` because the suffixes pair with other colours: `normal` belongs to
    // "_infiltrator" here, a suffix that nodes and joints do not have.
    const struct {
        const char* suffix;
        Rgb colour;
    } tendrils[] = {{"", enforcer}, {"_infiltrator", normal}, {"_exterminator", exterminator}, {"_dark", dark}};
    for (const auto& t : tendrils) {
        all.push_back(Tendril(std::string("monster_tendril") + t.suffix, 4, 8, 4, t.colour));
        all.push_back(Tendril(std::string("monster_tendril_large") + t.suffix, 2, 8, 6, Shade(t.colour, 0.9f)));
    }
    return all;
}

} // namespace SheetPacker
