/*
 * Draws the two looks of a drone, intact and damaged, as animations of four frames each.
 * SentryDroneObjectAnimations names the two sets, Set fills each one with frames, and Drone paints
 * a single frame from a swing value and the damaged flag. Both sets share the size, pivot and
 * frame count below, so swapping one for the other does not shift the sprite.
 */
#include "SentryDroneArt.h"
#include "PixelArt.h"

#include <cmath>
#include <string>

namespace SheetPacker {

namespace {

constexpr int size = 32;
constexpr float pivot = 16.0f;
constexpr int frames = 4;

// One frame: the hull, the gun pod under it, the eye and two struts at `swing` (-1 to 1).
Image Drone(float swing, bool damaged)
{
    Image image(size, size);
    const Rgb hull = damaged ? Rgb{70, 66, 62} : Rgb{112, 116, 124};
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Adding half a pixel measures from pixel centres, which keeps the oval symmetric
            // about the pivot.
            const float dx = (x + 0.5f - pivot) / 11.0f, dy = (y + 0.5f - pivot) / 9.0f;
            const float d = dx * dx + dy * dy;
            if (d >= 1.0f)
                continue;
            Rgb c = Shade(hull, d > 0.75f ? 0.55f : 1.1f - 0.3f * dy);
            // Scorch marks and a dent on the damaged hull.
            if (damaged && ((x * 7 + y * 3) % 11 == 0 || (x > 18 && y < 13)))
                c = Shade(c, 0.45f);
            Put(image, x, y, c);
        }
    for (int y = 22; y < 27; ++y)
        for (int x = 13; x < 19; ++x)
            Put(image, x, y, Shade({72, 74, 80}, y == 22 ? 1.2f : 0.8f));
    const Rgb eye = damaged ? Rgb{120, 30, 20} : Rgb{240, 40, 30};
    for (int y = 13; y < 18; ++y)
        for (int x = 13; x < 19; ++x)
            if ((x - 15.5f) * (x - 15.5f) + (y - 15) * (y - 15) < 7.0f)
                Put(image, x, y, eye);
    for (int side : {-1, 1}) {
        // The sign of side tilts the struts opposite ways: at swing 1 the right tip goes to row 9
        // - 3 = 6 and the left tip to row 12, while both roots stay on row 9.
        const float tilt = 3.0f * swing * static_cast<float>(side);
        for (int i = 0; i < 5; ++i) {
            const int x = static_cast<int>(pivot) + side * (11 + i);
            const int y = 9 - static_cast<int>(std::lround(tilt * static_cast<float>(i) / 4.0f));
            if (x >= 0 && x < size && y >= 0 && y < size)
                Put(image, x, y, {200, 200, 190});
        }
    }
    return image;
}

Animation Set(const std::string& name, bool damaged)
{
    Animation a;
    a.name = name;
    a.pivotX = pivot;
    a.pivotY = pivot;
    a.duration = 0.4f;
    // Quarter turns give swings of 0, 1, 0 and -1, so the last frame leads back into the first.
    for (int i = 0; i < frames; ++i)
        a.frames.push_back(Drone(std::sin(static_cast<float>(i) * 1.5707963f), damaged));
    return a;
}

} // namespace

std::vector<Animation> SentryDroneObjectAnimations()
{
    std::vector<Animation> all;
    all.push_back(Set("sentry_drone", false));
    all.push_back(Set("sentry_drone_damaged", true));
    return all;
}

} // namespace SheetPacker
