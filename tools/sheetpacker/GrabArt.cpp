#include "GrabArt.h"
#include "PixelArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace SheetPacker {

namespace {

constexpr Rgb tooth{235, 225, 200};

// A jaw reaching right from its hinge at the left middle: a curved flesh band with teeth on the
// inner edge (downwards for the upper jaw, upwards for the lower one).
Animation Jaw(const std::string& name, Rgb c, bool upper)
{
    const int w = 20, h = 12;
    Image image(w, h);
    for (int x = 0; x < w; ++x) {
        const float t = x / static_cast<float>(w - 1);
        const float curve = 4.0f * t * t;
        const float thick = 4.0f * (1.0f - 0.6f * t) + 1.0f;
        const float inner = h * 0.5f - curve * 0.5f;
        for (int y = 0; y < h; ++y) {
            const float fromHinge = upper ? inner - (y + 0.5f) : (y + 0.5f) - (h - inner);
            if (fromHinge >= 0 && fromHinge < thick)
                Put(image, x, y, Shade(c, fromHinge > thick - 1.0f ? 0.6f : 1.0f));
        }
        if (x % 3 == 1 && x < w - 2) {
            const int edge = upper ? static_cast<int>(inner) : static_cast<int>(h - inner) - 1;
            Put(image, x, edge, tooth);
            Put(image, x, edge + (upper ? 1 : -1), tooth);
        }
    }
    Animation a;
    a.name = name;
    a.frames.push_back(std::move(image));
    a.pivotX = 0;
    a.pivotY = h * 0.5f;
    return a;
}

// The closed mouth: an oval of flesh with a toothed seam that chews from frame to frame.
Animation Bite(const std::string& name, Rgb c)
{
    const int w = 16, h = 12;
    Animation a;
    a.name = name;
    for (int f = 0; f < 4; ++f) {
        Image image(w, h);
        const float cx = (w - 1) * 0.5f, cy = (h - 1) * 0.5f;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const float dx = (x - cx) / (w * 0.5f), dy = (y - cy) / (h * 0.5f);
                const float d = dx * dx + dy * dy;
                if (d <= 1.0f)
                    Put(image, x, y, Shade(c, d > 0.75f ? 0.6f : 1.0f));
            }
        for (int x = 2; x < w - 2; ++x)
            Put(image, x, static_cast<int>(cy) + ((x + f) % 2 == 0 ? 0 : 1), tooth);
        a.frames.push_back(std::move(image));
    }
    a.pivotX = w * 0.5f;
    a.pivotY = h * 0.5f;
    return a;
}

// A strand segment from its root at the left middle; with a tip, the last frame narrows to a
// point with a pale bud.
Animation Strand(const std::string& name, Rgb c, bool tip)
{
    const int w = 8, h = 6;
    Animation a;
    a.name = name;
    for (int f = 0; f < 4; ++f) {
        Image image(w, h);
        const bool last = tip && f == 3;
        for (int x = 0; x < w; ++x) {
            const float half = last ? h * 0.5f * (1.0f - x / static_cast<float>(w)) : h * 0.5f - 0.5f * ((x + f) % 2);
            for (int y = 0; y < h; ++y) {
                const float d = std::abs(y + 0.5f - h * 0.5f);
                if (d <= half)
                    Put(image, x, y, Shade(c, d > half - 1.0f ? 0.6f : ((x + f) % 3 == 0 ? 0.85f : 1.0f)));
            }
        }
        if (last)
            Put(image, w - 2, h / 2, {240, 200, 160});
        a.frames.push_back(std::move(image));
    }
    a.pivotX = 0;
    a.pivotY = h * 0.5f;
    return a;
}

// A thin wet rope segment whose beads move along it from frame to frame.
Animation Bowel()
{
    const int w = 4, h = 3;
    const Rgb c{170, 60, 70};
    Animation a;
    a.name = "corpse_bowel";
    for (int f = 0; f < 4; ++f) {
        Image image(w, h);
        for (int x = 0; x < w; ++x)
            for (int y = 0; y < h; ++y)
                Put(image, x, y, Shade(c, x == f ? 1.2f : (y == 1 ? 1.0f : 0.7f)));
        a.frames.push_back(std::move(image));
    }
    a.pivotX = 0;
    a.pivotY = h * 0.5f;
    return a;
}

} // namespace

std::vector<Animation> GrabAnimations()
{
    const Rgb normal{150, 40, 45}, enforcer{170, 110, 40}, exterminator{160, 25, 30}, dark{45, 45, 50};
    const struct {
        const char* suffix;
        Rgb colour;
    } looks[] = {{"", normal}, {"_enforcer", enforcer}, {"_exterminator", exterminator}, {"_dark", dark}};
    std::vector<Animation> all;
    for (const auto& look : looks) {
        all.push_back(Jaw(std::string("monster_lower_jaw") + look.suffix, Shade(look.colour, 1.1f), false));
        all.push_back(Jaw(std::string("monster_upper_jaw") + look.suffix, Shade(look.colour, 1.1f), true));
        all.push_back(Strand(std::string("monster_eating_tendril") + look.suffix, look.colour, true));
        all.push_back(Strand(std::string("monster_eating_tendril") + look.suffix + "_no_tip", look.colour, false));
    }
    all.push_back(Bite("monster_jaw_bite", normal));
    all.push_back(Bite("monster_jaw_bite_dark", dark));
    all.push_back(Bowel());
    return all;
}

} // namespace SheetPacker
