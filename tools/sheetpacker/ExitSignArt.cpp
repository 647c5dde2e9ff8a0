/*
 * Draws the exit sign as two animations of six frames, one dark and one lit. Signs takes each
 * frame's unit vector from Direction, measures every pixel along and across it, and paints arrow
 * or panel accordingly. Both animations share this geometry, so a frame index means the same arrow
 * in either.
 */
#include "ExitSignArt.h"
#include "PixelArt.h"

#include <cmath>
#include <string>

namespace SheetPacker {

namespace {

constexpr int width = 16, height = 10;

// Frame f's arrow as a unit direction, in the order of the sign types.
void Direction(int f, float& dx, float& dy)
{
    constexpr float d = 0.70710678f;
    // Rows grow downwards, so {d, -d} points right and up; f must stay within 0 to 5.
    const float dirs[6][2] = {{1, 0}, {d, -d}, {d, d}, {-d, d}, {-d, -d}, {-1, 0}};
    dx = dirs[f][0];
    dy = dirs[f][1];
}

Animation Signs(const std::string& name, Rgb panel, Rgb arrow)
{
    Animation a;
    a.name = name;
    const float cx = (width - 1) * 0.5f, cy = (height - 1) * 0.5f;
    for (int f = 0; f < 6; ++f) {
        Image image(width, height);
        float dx = 0, dy = 0;
        Direction(f, dx, dy);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const bool border = x == 0 || y == 0 || x == width - 1 || y == height - 1;
                // Along the arrow (u) and across it (v), from the panel's middle.
                const float u = (x - cx) * dx + (y - cy) * dy, v = -(x - cx) * dy + (y - cy) * dx;
                const bool shaft = u > -5.0f && u < 1.5f && std::abs(v) < 1.0f;
                // In frame 0 the head covers columns 9 to 11, with 6, 4 and 2 rows.
                const bool head = u >= 1.0f && u < 5.0f && std::abs(v) < (5.0f - u) * 0.9f;
                if (shaft || head)
                    Put(image, x, y, arrow);
                else
                    Put(image, x, y, Shade(panel, border ? 0.7f : 1.0f));
            }
        a.frames.push_back(std::move(image));
    }
    a.pivotX = width * 0.5f;
    a.pivotY = height * 0.5f;
    return a;
}

} // namespace

std::vector<Animation> ExitSignObjectAnimations()
{
    return {Signs("exit_signs", {30, 40, 34}, {70, 90, 76}), Signs("exit_signs_lit", {40, 150, 60}, {220, 255, 220})};
}

} // namespace SheetPacker
