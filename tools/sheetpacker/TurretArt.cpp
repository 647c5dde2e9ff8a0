/*
 * Draws turret heads and the plate behind them, and groups them into idle and shooting animations.
 * TurretObjectAnimations picks the names and colours, HeadAnimation chooses the frames, and Head
 * paints one frame from the colours, the recoil and the flash flag. All head frames share one size
 * and pivot, so a head does not jump when its animation changes.
 */
#include "TurretArt.h"
#include "PixelArt.h"

#include <cmath>
#include <string>

namespace SheetPacker {

namespace {

// Wider than the resting barrel, whose cap sits at column 34, to leave room for the muzzle flash.
constexpr int headWidth = 40;
constexpr int headHeight = 20;
// The pivot: the head turns about the middle of its housing.
constexpr float pivotX = 12.0f;
// The barrel fills rows 8 to 11, evenly about this line, so it stays on the axis as the head
// turns.
constexpr float pivotY = 10.0f;

// A rounded housing, a barrel along +x (pulled back by `kick` pixels), the lamp's slot lit in
// `lamp` and, when `flash` is set, a yellow burst at the muzzle.
Image Head(Rgb body, Rgb lamp, int kick, bool flash)
{
    Image image(headWidth, headHeight);
    for (int y = 0; y < headHeight; ++y)
        for (int x = 0; x < 24; ++x) {
            const float dx = (x + 0.5f - pivotX) / 11.0f, dy = (y + 0.5f - pivotY) / 8.0f;
            const float d = dx * dx + dy * dy;
            if (d < 1.0f)
                Put(image, x, y, Shade(body, d > 0.7f ? 0.6f : 1.0f - 0.25f * dy));
        }
    // Recoil shortens the barrel at the muzzle only. Its root stays at column 20, inside the
    // housing, so no gap opens.
    const int barrelEnd = 34 - kick;
    for (int x = 20; x < barrelEnd; ++x)
        for (int y = 8; y < 12; ++y)
            Put(image, x, y, Shade({90, 92, 98}, y == 8 ? 1.3f : y == 11 ? 0.6f : 1.0f));
    for (int y = 7; y < 13; ++y)
        Put(image, barrelEnd, y, {60, 62, 66});
    for (int x = 6; x < 12; ++x)
        for (int y = 5; y < 8; ++y)
            Put(image, x, y, lamp);
    if (flash)
        for (int y = 0; y < headHeight; ++y)
            for (int x = barrelEnd + 1; x < headWidth; ++x) {
                // The burst is a diamond that fades with distance. With kick 3 the barrel ends at
                // 31, and in the middle rows alpha drops from 197 at column 32 to 19 at column 39.
                const float dx = (x - barrelEnd) / 5.0f, dy = (y + 0.5f - pivotY) / 4.0f;
                const float d = dx * 0.5f + std::abs(dy);
                // Inside this limit 1 - d is positive, so the cast to a byte stays in range.
                if (d < 1.0f)
                    Put(image, x, y, {255, 230, 140}, static_cast<uint8_t>(255.0f * (1.0f - d)));
            }
    return image;
}

// The wall plate the head sits on: a dark square with bolts at its corners.
Image Seating()
{
    Image image(24, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 24; ++x) {
            const bool rim = x == 0 || y == 0 || x == 23 || y == 23;
            // Columns and rows 3 and 20 mirror each other in a square of 24, which keeps the bolts
            // even about the pivot at 12.
            const bool bolt = (x == 3 || x == 20) && (y == 3 || y == 20);
            Put(image, x, y, bolt ? Rgb{150, 150, 140} : rim ? Rgb{40, 42, 46} : Rgb{66, 68, 74});
        }
    return image;
}

Animation HeadAnimation(const std::string& name, Rgb body, Rgb lamp, bool shooting)
{
    Animation a;
    a.name = name;
    a.pivotX = pivotX;
    a.pivotY = pivotY;
    if (!shooting) {
        a.duration = 0.5f;
        a.frames.push_back(Head(body, lamp, 0, false));
        return a;
    }
    // The shot starts at full recoil with the flash, eases to 2 pixels and ends on the same
    // picture as the idle head, so returning to idle shows no step.
    a.duration = 0.2f;
    a.frames.push_back(Head(body, lamp, 3, true));
    a.frames.push_back(Head(body, lamp, 2, false));
    a.frames.push_back(Head(body, lamp, 0, false));
    return a;
}

} // namespace

std::vector<Animation> TurretObjectAnimations()
{
    // Each pair of body and lamp colours serves both an idle and a shooting animation, so the two
    // must be passed together to keep them matching.
    const Rgb gun{120, 112, 104}, red{230, 40, 30};
    const Rgb probe{96, 110, 120}, teal{40, 255, 183};
    std::vector<Animation> all;
    all.push_back(HeadAnimation("turret", gun, red, false));
    all.push_back(HeadAnimation("turret_shooting", gun, red, true));
    Animation seating;
    seating.name = "turret_seating";
    seating.pivotX = 12;
    seating.pivotY = 12;
    seating.frames.push_back(Seating());
    all.push_back(std::move(seating));
    all.push_back(HeadAnimation("missile_tank_probe_turret", probe, teal, false));
    all.push_back(HeadAnimation("missile_tank_probe_turret_shooting", probe, teal, true));
    return all;
}

} // namespace SheetPacker
