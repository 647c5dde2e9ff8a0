#include "HudArt.h"

#include <cstdlib>
#include <functional>
#include <string>

namespace SheetPacker {

namespace {

using Shape = std::function<int(int x, int y, int frame)>; // alpha 0..255 of a white pixel

Animation Make(const std::string& name, int w, int h, int frames, float pivotX, float pivotY, const Shape& shape)
{
    Animation a;
    a.name = name;
    for (int f = 0; f < frames; ++f) {
        Image image(w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int alpha = shape(x, y, f);
                if (alpha <= 0)
                    continue;
                uint8_t* p = image.At(x, y);
                p[0] = p[1] = p[2] = 255;
                p[3] = static_cast<uint8_t>(alpha > 255 ? 255 : alpha);
            }
        a.frames.push_back(std::move(image));
    }
    a.pivotX = pivotX;
    a.pivotY = pivotY;
    return a;
}

int Full(int, int, int) { return 255; }

// A ring cursor of radius r with a gap per frame, centred.
Animation Cursor(const std::string& name, int frames)
{
    constexpr int s = 15;
    return Make(name, s, s, frames, 7, 7, [frames](int x, int y, int f) {
        const int dx = x - 7, dy = y - 7, d2 = dx * dx + dy * dy;
        if (d2 < 25 || d2 > 49)
            return 0;
        // Frame f fills f quarters of the ring more brightly: held objects out of the capacity.
        const int quarter = (dx >= 0 ? (dy < 0 ? 0 : 1) : (dy >= 0 ? 2 : 3));
        return quarter < f * 4 / (frames > 1 ? frames - 1 : 1) ? 255 : 120;
    });
}

} // namespace

std::vector<Animation> HudAnimations()
{
    std::vector<Animation> all;
    all.push_back(Make("aim_cursor", 9, 9, 1, 4, 4, [](int x, int y, int) {
        return (x == 4 || y == 4) && !(x == 4 && y == 4) ? 255 : 0;
    }));
    all.push_back(Make("monster_class_separator", 4, 12, 1, 0, 0, [](int x, int, int) { return x < 2 ? 255 : 140; }));
    all.push_back(Cursor("grab_cursor1", 2));
    all.push_back(Cursor("grab_cursor2", 3));
    all.push_back(Cursor("grab_cursor3", 4));
    // An arrow along +x, dim in frame 0 and bright in frame 1.
    all.push_back(Make("chamber_cursor", 13, 13, 2, 6, 6, [](int x, int y, int f) {
        return std::abs(y - 6) <= (12 - x) / 2 && x >= 2 ? (f ? 255 : 150) : 0;
    }));
    // Cells: frame 0 is the fill (drawn over), frame 1 the empty socket (drawn under).
    all.push_back(Make("monster_fire_resistance", 5, 12, 2, 0, 0, [](int x, int y, int f) {
        const bool edge = x == 0 || y == 0 || x == 4 || y == 11;
        return f ? (edge ? 255 : 90) : (edge ? 0 : 255);
    }));
    for (const char* name : {"monster_health_node", "monster_health_node_default"}) {
        const bool def = std::string(name).ends_with("default");
        all.push_back(Make(name, 6, 12, 2, 0, 0, [def](int x, int y, int f) {
            const bool edge = x == 0 || y == 0 || x == 5 || y == 11;
            if (f == 1)
                return edge ? 255 : 70;
            return edge ? 0 : (def && y < 3 ? 180 : 255);
        }));
    }
    // The energy bar's pieces stand on their bottom-left corner: the bar runs along the screen's
    // bottom edge beside the defensive slot.
    all.push_back(Make("energy_cell_level_separator", 1, 6, 1, 0, 6, Full));
    all.push_back(Make("energy_cell_charged_mid", 1, 6, 1, 0, 6, [](int, int y, int) { return y == 0 ? 180 : 255; }));
    all.push_back(Make("energy_cell_charged_right", 2, 6, 1, 0, 6, Full));
    all.push_back(Make("energy_cell_discharged_mid", 1, 6, 1, 0, 6, [](int, int, int) { return 70; }));
    all.push_back(Make("energy_cell_discharged_right", 2, 6, 1, 0, 6, [](int, int, int) { return 70; }));
    all.push_back(Make("energy_cell_animation_mid", 1, 6, 1, 0, 6, [](int, int y, int) { return y % 2 ? 255 : 160; }));
    all.push_back(Make("energy_cell_animation_right", 2, 6, 1, 0, 6, [](int, int y, int) { return y % 2 ? 255 : 160; }));
    // Slots, pivoted at the bottom-left corner: the bottom-left slot as drawn; the display mirrors
    // them into the other corners. A quarter-diamond filling the corner, framed on its slanted side.
    for (int i = 0; i < 2; ++i) {
        const int reach = 50 - 6 * i;
        all.push_back(Make("skill_background_" + std::to_string(i), 28, 28, 1, 0, 28,
                           [reach](int x, int y, int) { return x + (27 - y) < reach ? 255 : 0; }));
        all.push_back(Make("skill_frame_" + std::to_string(i), 28, 28, 1, 0, 28, [reach](int x, int y, int) {
            const int s = x + (27 - y);
            return s >= reach - 2 && s < reach ? 255 : 0;
        }));
    }
    return all;
}

} // namespace SheetPacker
