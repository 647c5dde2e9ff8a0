/*
 * Draws the hive's nest, glow, hearts, mouth and blots, the goal and the entry's cover, and the
 * burnt plant parts. The image helpers compute each pixel from its distance and often its angle to
 * the centre, and leave pixels outside the shape unpainted. Centred wraps finished images into an
 * animation, while Strip builds a whole one with its pivot at the left. Lump serves nests, hearts
 * and burnt branches alike, varied by size, colour and twist. The two public functions split the
 * results into monster and object sprites.
 */
#include "HiveArt.h"
#include "PixelArt.h"

#include <cmath>
#include <string>

namespace SheetPacker {

namespace {

Animation Centred(const std::string& name, std::vector<Image> frames)
{
    Animation a;
    a.name = name;
    // The pivot comes from the first frame, so the list must not be empty and has to be read
    // before it is moved below.
    a.pivotX = frames.front().width * 0.5f;
    a.pivotY = frames.front().height * 0.5f;
    a.frames = std::move(frames);
    return a;
}

// A fleshy lump: a disc with a darker rim and folds that turn with `twist`.
Image Lump(int size, Rgb c, float twist)
{
    Image image(size, size);
    const float centre = (size - 1) * 0.5f, r = size * 0.5f - 1.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x - centre, dy = y - centre;
            const float d = std::sqrt(dx * dx + dy * dy);
            // The outline has seven notches, up to 3 pixels deep at any size: a lump of 48 has its
            // edge between 20 and 23, while at size 8 the notches reach the centre. The angle's
            // factor must be whole, or the outline would break where atan2 jumps from pi to -pi.
            const float edge = r - 1.5f * (1.0f + std::sin(std::atan2(dy, dx) * 7.0f + twist));
            if (d > edge)
                continue;
            // Folds are bands about a pixel wide, 6 pixels apart, bent by the sine. The rim's
            // shade wins over them below.
            const bool fold = std::fmod(d + 2.0f * std::sin(std::atan2(dy, dx) * 3.0f + twist), 6.0f) < 1.0f;
            Put(image, x, y, Shade(c, d > edge - 1.5f ? 0.5f : fold ? 0.75f : 1.1f - 0.4f * d / r));
        }
    return image;
}

// A soft disc of light, premultiplied, brightest in the middle.
Image Glow(int size, Rgb c)
{
    Image image(size, size);
    const float centre = (size - 1) * 0.5f, r = size * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float f = 1.0f - std::hypot(x - centre, y - centre) / r;
            if (f <= 0)
                continue;
            // Colour and alpha take the same factor, which keeps the pixel premultiplied. Halfway
            // out f is 0.5, so the colour drops to a quarter and alpha to 63.
            const float a = f * f;
            Put(image, x, y, Shade(c, a), static_cast<uint8_t>(a * 255.0f));
        }
    return image;
}

// An irregular blot for the corruption's paint, one shape per frame.
Image Blot(int size, int frame)
{
    Image image(size, size);
    const float centre = (size - 1) * 0.5f, r = size * 0.5f - 1.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x - centre, dy = y - centre;
            const float angle = std::atan2(dy, dx);
            // The sum comes to 0.8 plus or minus 0.2, so the edge stays between 0.6 r and r and
            // never leaves the image. Frame 0 has three lobes and each further frame one more; the
            // whole number lets the outline close.
            const float edge = r * (0.6f + 0.4f * std::sin(angle * (3.0f + frame) + frame * 2.1f) * 0.5f + 0.2f);
            if (std::sqrt(dx * dx + dy * dy) <= edge)
                Put(image, x, y, {255, 255, 255});
        }
    return image;
}

Image Mouth(int w, int h)
{
    Image image(w, h);
    const float cx = (w - 1) * 0.5f, cy = (h - 1) * 0.5f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Scaled to the half width and half height, so the oval is the unit circle in u and v.
            // The shade is darkest along the middle row.
            const float u = (x - cx) / (w * 0.5f), v = (y - cy) / (h * 0.5f);
            if (u * u + v * v <= 1.0f)
                Put(image, x, y, Shade({70, 5, 15}, 0.6f + 0.4f * std::abs(v)));
        }
    return image;
}

// A tapering strip with its pivot at the left middle, as the rope's strip is drawn.
Animation Strip(const std::string& name, int w, int h, Rgb c)
{
    Animation a;
    a.name = name;
    Image image(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const float d = std::abs(y + 0.5f - h * 0.5f);
            // The dark stripe at every fourth column lets a strip 8 wide repeat without a break.
            // Elsewhere only the top and bottom rows are darkened.
            if (d <= h * 0.5f)
                Put(image, x, y, Shade(c, x % 4 == 0 ? 0.7f : d > h * 0.5f - 1.0f ? 0.6f : 1.0f));
        }
    a.frames.push_back(std::move(image));
    a.pivotX = 0;
    a.pivotY = h * 0.5f;
    return a;
}

// A round hatch in a frame of metal; `cracks` grow with the frame, the last one lies open.
Image Cover(int size, int cracks, bool broken)
{
    Image image(size, size);
    const float centre = (size - 1) * 0.5f, r = size * 0.5f - 1.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x - centre, dy = y - centre;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > r)
                continue;
            // The frame is painted before the hatch's state is looked at, so it is the same at
            // every stage.
            if (d > r - 3.0f) {
                Put(image, x, y, {110, 115, 120});
                continue;
            }
            // A broken hatch ignores `cracks` and keeps only scattered remains within 3 pixels of
            // the frame; the rest stays unpainted.
            if (broken) {
                if (d > r - 6.0f && std::fmod(std::atan2(dy, dx) * 4.0f + 10.0f, 2.0f) < 0.8f)
                    Put(image, x, y, {80, 82, 88});
                continue;
            }
            bool crack = false;
            for (int k = 0; k < cracks; ++k) {
                // A crack's angle depends on its index alone, so existing cracks stay in place
                // when another is added. Requiring `along` to be positive makes it a ray from the
                // centre, not a line across the hatch.
                const float a = 0.9f + k * 2.3f;
                const float along = dx * std::cos(a) + dy * std::sin(a);
                const float across = -dx * std::sin(a) + dy * std::cos(a);
                crack = crack || (along > 0 && std::abs(across) < 0.8f);
            }
            Put(image, x, y, crack ? Rgb{30, 30, 34} : Shade({150, 155, 160}, 1.0f - 0.3f * d / r));
        }
    return image;
}

// An exit hole ringed with bolts.
Image Goal(int size, bool background)
{
    Image image(size, size);
    const float centre = (size - 1) * 0.5f, r = size * 0.5f - 1.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::hypot(x - centre, y - centre);
            if (d > r)
                continue;
            // The background fills the disc, the front only its outer 4 pixels. Eight times the
            // angle, taken modulo pi, gives 16 bolts around the ring. Adding 40 keeps the value
            // positive, because fmod keeps the sign and negative remainders would all pass as
            // bolts.
            if (background)
                Put(image, x, y, Shade({40, 30, 35}, 0.5f + 0.5f * d / r));
            else if (d > r - 4.0f)
                Put(image, x, y, std::fmod(std::atan2(y - centre, x - centre) * 8.0f + 40.0f, 3.1416f) < 0.5f
                                     ? Rgb{200, 200, 190}
                                     : Rgb{120, 110, 100});
        }
    return image;
}

} // namespace

std::vector<Animation> HiveMonsterAnimations()
{
    const Rgb flesh{150, 35, 50}, pale{170, 120, 110};
    std::vector<Animation> all;
    all.push_back(Centred("hive_place", {Lump(48, flesh, 0.0f)}));
    all.push_back(Centred("overworld_hive_place", {Lump(48, pale, 1.0f)}));
    all.push_back(Centred("hive_place_glow", {Glow(64, {255, 200, 180})}));
    all.push_back(Centred("heart_mouth", {Mouth(14, 8)}));
    all.push_back(Centred("heart_teeth", {Teeth(14, 8, 6, {230, 220, 190})}));
    std::vector<Image> hearts;
    for (int i = 0; i < 3; ++i)
        hearts.push_back(Lump(12 + 2 * i, {190, 30, 45}, static_cast<float>(i)));
    all.push_back(Centred("hearts", std::move(hearts)));
    std::vector<Image> blots;
    for (int i = 0; i < 6; ++i)
        blots.push_back(Blot(12, i));
    all.push_back(Centred("monster_spread", std::move(blots)));
    all.push_back(Strip("monster_tendril_large_2", 8, 6, {130, 30, 45}));
    return all;
}

std::vector<Animation> HiveObjectAnimations()
{
    std::vector<Animation> all;
    all.push_back(Centred("goal", {Goal(48, false)}));
    all.push_back(Centred("goal_background", {Goal(48, true)}));
    std::vector<Image> cover;
    // Frames run in order of damage: whole, one crack, two cracks, then the broken hatch.
    for (int i = 0; i < 3; ++i)
        cover.push_back(Cover(48, i, false));
    cover.push_back(Cover(48, 0, true));
    all.push_back(Centred("overworld_hive_entry", std::move(cover)));
    // A burnt plant's stalk strip and its charred leaves.
    all.push_back(Strip("stalk_burned", 8, 4, {40, 32, 28}));
    std::vector<Image> branches;
    for (int i = 0; i < 3; ++i)
        branches.push_back(Lump(8 + 2 * i, {45, 36, 30}, static_cast<float>(i)));
    all.push_back(Centred("branches_burned", std::move(branches)));
    return all;
}

} // namespace SheetPacker
