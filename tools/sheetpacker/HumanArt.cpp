#include "HumanArt.h"
#include "PixelArt.h"

#include <cmath>

namespace SheetPacker {

namespace {

// One link of the shield's chain, pivoted at its start (left middle): a pale band brightest
// along its middle, crossed by faint stripes that scroll as the chain's phase moves.
Animation FlatShield()
{
    const int w = 16, h = 6;
    Image image(w, h);
    const Rgb field{120, 220, 255};
    for (int y = 0; y < h; ++y) {
        const float fromMiddle = std::abs((y + 0.5f) - h * 0.5f) / (h * 0.5f);
        for (int x = 0; x < w; ++x) {
            const float stripe = (x % 4 == 0) ? 1.2f : 1.0f;
            const auto alpha = static_cast<uint8_t>(std::clamp((1.0f - fromMiddle) * 220.0f * stripe, 0.0f, 255.0f));
            Put(image, x, y, Shade(field, 1.2f - 0.5f * fromMiddle), alpha);
        }
    }
    Animation a;
    a.name = "flat_shield";
    a.frames.push_back(std::move(image));
    a.pivotX = 0;
    a.pivotY = h * 0.5f;
    return a;
}

// One antenna link stretched between two points: a dark rod with a lit upper edge.
Animation GenericAntenna()
{
    const int w = 8, h = 2;
    Image image(w, h);
    for (int x = 0; x < w; ++x) {
        Put(image, x, 0, Rgb{150, 150, 160});
        Put(image, x, 1, Rgb{60, 60, 70});
    }
    Animation a;
    a.name = "generic_antenna";
    a.frames.push_back(std::move(image));
    a.pivotX = 0;
    a.pivotY = h * 0.5f;
    return a;
}

} // namespace

std::vector<Animation> HumanObjectAnimations() { return {FlatShield(), GenericAntenna()}; }

} // namespace SheetPacker
