/*
 * Draws small sprites for flames, smoke, shots, casings, debris and liquids, and returns them as
 * one list of animations. ParticleAnimations calls a shape function once per frame or variant,
 * collects the images in a vector and hands it to Make with a name and pivot. The shape functions
 * work with colours and alpha as floats, and Put turns them into bytes at the very end. Their
 * roughness comes from Noise, a pure function of pixel and seed, so the art is repeatable and the
 * seeds decide which frames differ.
 */
#include "ParticleArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace SheetPacker {

namespace {

// Channels run from 0 to 1. Values outside that range may occur during mixing and are clamped by
// Byte.
struct Rgb {
    float r, g, b;
};

// A repeatable value in [0, 1) per pixel and seed.
float Noise(int x, int y, uint32_t seed)
{
    // The products overflow and must wrap, hence the unsigned type throughout. Keeping 16 bits and
    // dividing by 65536 makes the largest result 65535 / 65536, so 1 is never reached.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFF) / 65536.0f;
}

// Rounds first and then clamps, so 0.5 gives 128 and 1.2 gives 255. The limits are written as long
// because std::lround returns long and std::clamp needs all its arguments to be of one type.
uint8_t Byte(float v) { return static_cast<uint8_t>(std::clamp(std::lround(v * 255.0f), 0L, 255L)); }

// Overwrites the pixel without blending and does not multiply the colour by alpha. Callers pass
// only coordinates inside the image.
void Put(Image& image, int x, int y, Rgb c, float alpha)
{
    uint8_t* p = image.At(x, y);
    p[0] = Byte(c.r);
    p[1] = Byte(c.g);
    p[2] = Byte(c.b);
    p[3] = Byte(alpha);
}

// Gives a at t = 0 and b at t = 1. t is not clamped: noise can take it slightly below 0 near the
// middle of a puff.
Rgb Mix(Rgb a, Rgb b, float t) { return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t}; }

// A soft round puff filling the frame by `size` (0 to 1), ragged by the seed.
Image Puff(int side, float size, float opacity, Rgb inner, Rgb outer, uint32_t seed)
{
    Image image(side, side);
    const float c = (side - 1) * 0.5f;
    // Size is a share of the half side: 0.6 of a 24 px frame gives a radius of 7.2 px. The lower
    // limit keeps a tiny puff from dividing by zero.
    const float radius = std::max(0.5f, size * side * 0.5f);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // The noise shifts the distance by up to 0.175 either way, so the outline frays
            // instead of forming a clean circle.
            const float d = std::hypot(x - c, y - c) / radius + (Noise(x, y, seed) - 0.5f) * 0.35f;
            if (d >= 1.0f)
                continue;
            // Opacity holds near the middle and drops quickly at the rim: with opacity 0.8, d =
            // 0.5 still gives 0.6.
            Put(image, x, y, Mix(inner, outer, d), opacity * (1.0f - d * d));
        }
    return image;
}

// A flame tongue: wide and hot at the bottom, narrowing and reddening upwards, flickering by
// frame. Pointing right (the particle's direction of travel turns it).
Image Tongue(int width, int height, int frame, uint32_t seed)
{
    Image image(width, height);
    const Rgb core{1.0f, 0.95f, 0.6f}, edge{0.9f, 0.25f, 0.02f};
    const float cy = (height - 1) * 0.5f;
    for (int x = 0; x < width; ++x) {
        // Needs a width of at least 2, as width - 1 is the divisor.
        const float along = static_cast<float>(x) / static_cast<float>(width - 1);
        // Half the flame's width in this column, narrowing to 0 in the last one. The noise takes
        // the column and the frame, so a column shrinks as a whole, by up to a fifth, and changes
        // from frame to frame. In a 12 px high image the first column is 4.8 to 6 px.
        const float half = (1.0f - along * along) * height * 0.5f * (0.8f + 0.2f * Noise(x, frame, seed));
        for (int y = 0; y < height; ++y) {
            // The limit of 0.5 avoids a division by zero where the flame has narrowed to nothing.
            const float across = std::abs(y - cy) / std::max(half, 0.5f);
            if (across >= 1.0f)
                continue;
            // Heat falls from the axis to the sides and from the base to the tip. It picks both
            // colour and alpha; the factor 1.6 makes anything above 0.625 opaque.
            const float heat = (1.0f - across) * (1.0f - along * 0.7f);
            Put(image, x, y, Mix(edge, core, heat), std::min(1.0f, heat * 1.6f));
        }
    }
    return image;
}

// A streak fading towards its tail (left), bright at its head (right).
Image Streak(int width, int height, Rgb head, Rgb tail)
{
    Image image(width, height);
    const float cy = (height - 1) * 0.5f;
    for (int x = 0; x < width; ++x) {
        // A single column counts as the head. Otherwise the first column gets alpha 0 and the last
        // the full value.
        const float along = width > 1 ? static_cast<float>(x) / static_cast<float>(width - 1) : 1.0f;
        for (int y = 0; y < height; ++y) {
            // 0 on the middle line. In a streak 2 px high both rows lie at 0.5, so even the head
            // has alpha 0.7; one 1 px high reaches 1.
            const float across = height > 1 ? std::abs(y - cy) / (cy + 0.5f) : 0.0f;
            Put(image, x, y, Mix(tail, head, along), along * (1.0f - 0.6f * across));
        }
    }
    return image;
}

// A muzzle cone opening to the right from its left-middle point.
Image Cone(int width, int height, uint32_t variant)
{
    Image image(width, height);
    const Rgb core{1.0f, 1.0f, 0.75f}, edge{1.0f, 0.55f, 0.1f};
    const float cy = (height - 1) * 0.5f;
    for (int x = 0; x < width; ++x) {
        const float along = static_cast<float>(x) / static_cast<float>(width - 1);
        // Widest halfway along and 0.3 of that frame height at both ends: for a height of 10 the
        // half width goes from 1.5 to 4.5 and back to 1.5 px.
        const float half = (0.3f + along * (1.0f - along) * 2.4f) * height * 0.5f;
        for (int y = 0; y < height; ++y) {
            const float across = std::abs(y - cy) / std::max(half, 0.5f) + (Noise(x, y, variant) - 0.5f) * 0.3f;
            if (across >= 1.0f)
                continue;
            Put(image, x, y, Mix(edge, core, 1.0f - across), (1.0f - across) * (1.0f - along * 0.5f));
        }
    }
    return image;
}

// A cylinder seen turning: its apparent length follows the angle of the frame.
Image Casing(int side, int frame, int frames, Rgb body, Rgb rim)
{
    Image image(side, side);
    // The frames spread over half a turn, so eight frames step by 22.5 degrees.
    const float angle = static_cast<float>(frame) / static_cast<float>(frames) * 3.14159265f;
    const float c = (side - 1) * 0.5f;
    const float ax = std::cos(angle), ay = std::sin(angle);
    const float halfLength = side * 0.45f, halfWidth = side * 0.2f + 0.3f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float dx = x - c, dy = y - c;
            // The offset from the centre is split into a part along the axis and a part across it,
            // which turns the test for a rotated rectangle into two plain comparisons.
            const float along = dx * ax + dy * ay;
            const float across = -dx * ay + dy * ax;
            if (std::abs(along) > halfLength || std::abs(across) > halfWidth)
                continue;
            // The rim colour takes the forward end. For a side of 5 the half length is 2.25 and
            // the rim starts beyond 0.9, which is the last two columns in frame 0.
            Put(image, x, y, along > halfLength * 0.4f ? rim : body, 1.0f);
        }
    return image;
}

// An irregular lump of the frame's size: shaded from light (top left) to dark, ragged by the seed.
Image Lump(int side, Rgb light, Rgb dark, uint32_t seed)
{
    Image image(side, side);
    const float c = (side - 1) * 0.5f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const float d = std::hypot(x - c, y - c) / (side * 0.5f) + (Noise(x, y, seed) - 0.5f) * 0.6f;
            if (d >= 0.9f)
                continue;
            // Brightness follows the diagonal, from 0 at the top left to 1 at the bottom right.
            // Swapping x and y in the noise gives it a different pattern from the outline's.
            const float shade = std::clamp((x + y) / (2.0f * std::max(side - 1, 1)) + (Noise(y, x, seed) - 0.5f) * 0.3f,
                                           0.0f, 1.0f);
            Put(image, x, y, Mix(light, dark, shade), 1.0f);
        }
    return image;
}

// A thin ring, lighter at its top left.
Image Ring(int side, Rgb colour)
{
    Image image(side, side);
    const float c = (side - 1) * 0.5f, radius = side * 0.5f - 0.75f;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Distance from the ring's line, not from the centre. Alpha fades to 0 one pixel to
            // either side, which smooths so small a circle.
            const float d = std::abs(std::hypot(x - c, y - c) - radius);
            if (d >= 1.0f)
                continue;
            Put(image, x, y, colour, (1.0f - d) * (x + y < side ? 1.0f : 0.6f));
        }
    return image;
}

// A sliver: a thin triangle of the frame, translucent with a bright edge.
Image Sliver(int width, int height, uint32_t seed)
{
    Image image(width, height);
    // The row where the point ends up, chosen once per seed. Upper and lower edge start at the
    // first and last row of the left column and meet at this row on the right.
    const float tip = Noise(1, 2, seed) * (height - 1);
    for (int x = 0; x < width; ++x) {
        const float along = width > 1 ? static_cast<float>(x) / static_cast<float>(width - 1) : 0.0f;
        const float top = tip * along, bottom = (height - 1) + (tip - (height - 1)) * along;
        // Half a pixel of tolerance on both edges keeps the point from vanishing between rows. The
        // topmost pixels of each column are opaque and form the bright edge.
        for (int y = 0; y < height; ++y)
            if (y + 0.5f >= top && y - 0.5f <= bottom)
                Put(image, x, y, {1, 1, 1}, y - 0.5f <= top + 0.5f ? 1.0f : 0.6f);
    }
    return image;
}

// Takes the name and frames by value and moves them on. All frames share one pivot, also where
// their sizes differ.
Animation Make(std::string name, std::vector<Image> frames, float pivotX, float pivotY)
{
    Animation animation;
    animation.name = std::move(name);
    animation.frames = std::move(frames);
    animation.pivotX = pivotX;
    animation.pivotY = pivotY;
    return animation;
}

} // namespace

// The seeds of the puffs and lumps lie in separate ranges, such as 41 to 44 and 51 to 54, so no
// two of them fray alike. A longer set must not run into the next range. Each vector is moved into
// Make and is not used again.
std::vector<Animation> ParticleAnimations()
{
    std::vector<Animation> all;
    const Rgb white{1, 1, 1}, grey{0.7f, 0.7f, 0.7f};

    for (uint32_t burst = 0; burst < 3; ++burst) {
        std::vector<Image> frames;
        for (int f = 0; f < 4; ++f)
            frames.push_back(Tongue(16, 12, f, 11 + burst));
        all.push_back(Make("flame_burst_" + std::to_string(burst), std::move(frames), 6, 6));
    }

    std::vector<Image> pilot;
    for (int f = 0; f < 3; ++f)
        pilot.push_back(Tongue(16, 6, f, 31));
    // The pivot is at the right end, where the tongue is narrowest; the bursts above have theirs
    // inside the flame.
    all.push_back(Make("flame_pilot", std::move(pilot), 16, 3));

    std::vector<Image> large;
    // Grows by 0.13 per frame up to 0.99, which just fills the 24 px frame.
    for (int f = 0; f < 4; ++f)
        large.push_back(Puff(24, 0.6f + 0.13f * f, 0.8f, white, grey, 41 + static_cast<uint32_t>(f)));
    all.push_back(Make("large_smoke", std::move(large), 12, 12));

    std::vector<Image> pressurized;
    for (int f = 0; f < 4; ++f)
        pressurized.push_back(Puff(8, 0.7f + 0.1f * f, 0.9f, white, grey, 51 + static_cast<uint32_t>(f)));
    all.push_back(Make("pressurized_smoke", std::move(pressurized), 4, 4));

    std::vector<Image> vapour;
    for (uint32_t v = 0; v < 3; ++v)
        vapour.push_back(Puff(12, 0.8f, 0.7f, {0.8f, 1.0f, 0.6f}, {0.3f, 0.8f, 0.2f}, 61 + v));
    all.push_back(Make("nuclear_vapor", std::move(vapour), 6, 6));

    all.push_back(Make("bullet", {Streak(8, 2, white, grey)}, 8, 1));
    all.push_back(Make("buckshot", {Streak(3, 2, white, grey)}, 2, 1));

    std::vector<Image> casings;
    for (int f = 0; f < 8; ++f)
        casings.push_back(Casing(5, f, 8, {0.85f, 0.65f, 0.2f}, {0.95f, 0.85f, 0.45f}));
    all.push_back(Make("casings", std::move(casings), 2.5f, 2.5f));

    std::vector<Image> shells;
    for (int f = 0; f < 8; ++f)
        shells.push_back(Casing(7, f, 8, {0.75f, 0.1f, 0.08f}, {0.85f, 0.7f, 0.3f}));
    all.push_back(Make("shotgun_shell", std::move(shells), 3.5f, 3.5f));

    const struct {
        const char* name;
        int width, height;
    } cones[] = {{"minigun_flame_cone", 18, 10}, {"flame_cone", 14, 8}, {"pistol_flame_cone", 9, 6}};
    for (const auto& cone : cones) {
        std::vector<Image> variants;
        for (uint32_t v = 0; v < 2; ++v)
            variants.push_back(Cone(cone.width, cone.height, 71 + v));
        // The pivot is the left middle, the point from which the cone spreads.
        all.push_back(Make(cone.name, std::move(variants), 0, cone.height * 0.5f));
    }

    std::vector<Image> impact;
    // Spreads while it thins out: from size 0.4 and opacity 0.8 to 0.96 and 0.24 in the fifth
    // frame. A sixth would exceed the frame.
    for (int f = 0; f < 5; ++f)
        impact.push_back(Puff(10, 0.4f + 0.14f * f, 0.8f - 0.14f * f, white, grey, 81 + static_cast<uint32_t>(f)));
    all.push_back(Make("bullet_impact_smoke", std::move(impact), 5, 5));

    // Blood and gibs: white and grey art, the particle colour tints it.
    std::vector<Image> droplet;
    for (int f = 0; f < 3; ++f)
        droplet.push_back(Puff(4, 1.0f - 0.2f * f, 1.0f, white, grey, 91 + static_cast<uint32_t>(f)));
    all.push_back(Make("blood_airborne", std::move(droplet), 2, 2));
    std::vector<Image> stains;
    for (uint32_t v = 0; v < 3; ++v)
        stains.push_back(Puff(5, 0.9f, 1.0f, white, grey, 95 + v));
    all.push_back(Make("blood", std::move(stains), 2.5f, 2.5f));
    std::vector<Image> gibs;
    // The sides run 4, 5, 6, 4, 5 and share the pivot of the largest, so smaller lumps sit
    // slightly off their centre.
    for (uint32_t v = 0; v < 5; ++v)
        gibs.push_back(Lump(4 + static_cast<int>(v % 3), {0.75f, 0.2f, 0.2f}, {0.35f, 0.02f, 0.04f}, 101 + v));
    all.push_back(Make("gibs", std::move(gibs), 3, 3));

    // Discharge: a short white segment (the particle colour turns it cyan), flickering by frame.
    std::vector<Image> lightning;
    // The height alternates between 2 and 1 px, and the tail is white in the first two frames and
    // grey in the last two, so all four differ.
    for (int f = 0; f < 4; ++f)
        lightning.push_back(Streak(3, 2 - f % 2, white, f < 2 ? white : grey));
    all.push_back(Make("lightning", std::move(lightning), 1.5f, 1));

    std::vector<Image> rubble;
    for (uint32_t v = 0; v < 5; ++v)
        rubble.push_back(Lump(3 + static_cast<int>(v % 3), {0.6f, 0.58f, 0.55f}, {0.25f, 0.24f, 0.22f}, 111 + v));
    all.push_back(Make("rubble", std::move(rubble), 2.5f, 2.5f));
    std::vector<Image> splash;
    for (uint32_t v = 0; v < 3; ++v)
        splash.push_back(Streak(4, 2, {0.85f, 0.95f, 1.0f}, {0.4f, 0.6f, 0.9f}));
    all.push_back(Make("water_splash", std::move(splash), 2, 1));
    std::vector<Image> glass;
    for (uint32_t v = 0; v < 4; ++v)
        glass.push_back(Sliver(4 + static_cast<int>(v % 3), 3 + static_cast<int>(v % 2), 121 + v));
    all.push_back(Make("glass_shards", std::move(glass), 2.5f, 2));
    all.push_back(Make("bubble", {Ring(6, white), Ring(5, white)}, 3, 3));
    return all;
}

} // namespace SheetPacker
