#include "SkillArt.h"
#include "PixelArt.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace SheetPacker {

namespace {

constexpr Rgb bone{230, 220, 190};
constexpr Rgb flesh{150, 40, 50};
constexpr Rgb darkFlesh{70, 20, 80};
constexpr Rgb blood{170, 10, 10};

Animation Make(const std::string& name, std::vector<Image> frames, float pivotX, float pivotY)
{
    Animation a;
    a.name = name;
    a.frames = std::move(frames);
    a.pivotX = pivotX;
    a.pivotY = pivotY;
    return a;
}

// A spike pointing right from its root at the left middle, narrowing to the tip; a stuck spike
// has a bloody root.
Image Spike(int w, int h, float shade, bool bloody)
{
    Image image(w, h);
    for (int x = 0; x < w; ++x) {
        const float half = (h * 0.5f) * (1.0f - x / static_cast<float>(w));
        for (int y = 0; y < h; ++y) {
            const float dy = std::abs(y + 0.5f - h * 0.5f);
            if (dy > half)
                continue;
            Rgb c = Shade(bone, shade * (dy > half - 1.0f ? 0.7f : 1.0f));
            if (bloody && x < w / 3)
                c = blood;
            Put(image, x, y, c);
        }
    }
    return image;
}

// The plate a spiked node wears: a ring with six studs, centred.
Image Plate(int variant)
{
    constexpr int size = 20;
    Image image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - size * 0.5f, dy = y + 0.5f - size * 0.5f;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float angle = std::atan2(dy, dx) + variant * 0.5f;
            const bool stud = d > 6.5f && d < 9.5f && std::cos(6.0f * angle) > 0.8f;
            if (stud)
                Put(image, x, y, bone);
            else if (d > 5.0f && d < 8.0f)
                Put(image, x, y, Shade(flesh, 0.8f + 0.1f * variant), 230);
        }
    return image;
}

// A claw curving from its root at the left middle.
Image Claw(int w, int h, Rgb c)
{
    Image image(w, h);
    for (int x = 0; x < w; ++x) {
        const float t = x / static_cast<float>(w - 1);
        const float centre = h * 0.5f + (h * 0.4f) * t * t;
        const float half = std::max(0.6f, (h * 0.3f) * (1.0f - t));
        for (int y = 0; y < h; ++y)
            if (std::abs(y + 0.5f - centre) <= half)
                Put(image, x, y, Shade(c, 1.0f - 0.4f * t));
    }
    return image;
}

// A chevron pointing right, white so that the dash's colour tints it; centred.
Image Chevron()
{
    constexpr int size = 12;
    Image image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int along = x - std::abs(2 * y - (size - 1)) / 2;
            if (along >= 2 && along <= 4)
                Put(image, x, y, {255, 255, 255});
        }
    return image;
}

// A soft dark blot that fades out from its centre.
Image Soot()
{
    constexpr int size = 16;
    Image image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - size * 0.5f, dy = y + 0.5f - size * 0.5f;
            const float f = 1.0f - std::sqrt(dx * dx + dy * dy) / (size * 0.5f);
            if (f > 0)
                Put(image, x, y, {30, 28, 26}, static_cast<uint8_t>(std::min(1.0f, f * 1.5f) * 200));
        }
    return image;
}

// A tentacle strip running right, with a darker stripe; tiles end to end.
Image Strip()
{
    constexpr int w = 16, h = 6;
    Image image(w, h);
    for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y) {
            const bool stripe = (x + y) % 8 < 2;
            Put(image, x, y, Shade(flesh, y == 0 || y == h - 1 ? 0.6f : (stripe ? 0.8f : 1.0f)));
        }
    return image;
}

// A barbed harpoon tip pointing right, centred on its shaft.
Image Harpoon(int variant)
{
    constexpr int w = 12, h = 9;
    Image image(w, h);
    for (int x = 0; x < w; ++x) {
        const float half = x < 5 ? 1.0f : (h * 0.5f) * (1.0f - (x - 5) / 7.0f);
        for (int y = 0; y < h; ++y)
            if (std::abs(y + 0.5f - h * 0.5f) <= half)
                Put(image, x, y, Shade(bone, 0.8f + 0.05f * variant));
    }
    Put(image, 6, 0, bone);
    Put(image, 6, h - 1, bone);
    return image;
}

// One half of the vortex's aim marker: an angle bracket opening right, its pivot at the right
// middle, so that the mirrored half closes it.
Image Bracket()
{
    constexpr int w = 6, h = 14;
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        const int x = std::abs(2 * y - (h - 1)) / 3;
        Put(image, x, y, {255, 255, 255});
        Put(image, x + 1, y, {255, 255, 255});
    }
    return image;
}

// A skill icon of one level: a dark square, the skill's emblem, and one pip per level.
Image Icon(int level, int emblem)
{
    constexpr int size = 20;
    Image image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
            Put(image, x, y, edge ? Rgb{120, 40, 50} : Rgb{30, 16, 20});
        }
    for (int y = 2; y < 15; ++y)
        for (int x = 2; x < 18; ++x) {
            const float dx = x + 0.5f - 10.0f, dy = y + 0.5f - 8.5f;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float angle = std::atan2(dy, dx);
            bool on = false;
            if (emblem == 0) // spikes around a ring
                on = (d > 2.5f && d < 4.0f) || (d >= 4.0f && d < 6.5f && std::cos(6.0f * angle) > 1.0f - (6.5f - d) * 0.1f);
            else if (emblem == 1) // a fist with a speed line
                on = (std::abs(dx - 1.5f) < 3.5f && std::abs(dy) < 3.0f) || (dy == 0.0f && dx < -3.0f) ||
                     (std::abs(dy + 2.0f) < 0.5f && dx < -4.0f);
            else // a spiral
                on = d < 6.5f && std::abs(std::fmod(d - angle * 1.2f + 40.0f, 3.0f) - 1.5f) < 0.6f;
            if (on)
                Put(image, x, y, bone);
        }
    for (int p = 0; p < level; ++p) {
        Put(image, 4 + p * 4, 17, blood);
        Put(image, 5 + p * 4, 17, blood);
    }
    return image;
}

} // namespace

std::vector<Animation> CombatSkillAnimations()
{
    std::vector<Animation> all;
    std::vector<Image> monsterSpikes, stuckSpikes, plates, harpoons;
    for (int f = 0; f < 4; ++f) {
        monsterSpikes.push_back(Spike(12 + 2 * (f % 2), 5, 0.85f + 0.05f * f, false));
        stuckSpikes.push_back(Spike(12 + 2 * (f % 2), 5, 0.85f + 0.05f * f, true));
        plates.push_back(Plate(f));
        harpoons.push_back(Harpoon(f));
    }
    all.push_back(Make("spike_armor_monster", std::move(monsterSpikes), 0, 2.5f));
    all.push_back(Make("spike_armor", std::move(stuckSpikes), 0, 2.5f));
    all.push_back(Make("monster_spike_nodes", std::move(plates), 10, 10));
    all.push_back(Make("monster_claw_large", {Claw(24, 14, bone)}, 0, 7));
    all.push_back(Make("monster_claw_small", {Claw(16, 10, bone)}, 0, 5));
    all.push_back(Make("monster_claw_large_dark", {Claw(24, 14, darkFlesh)}, 0, 7));
    all.push_back(Make("monster_claw_small_dark", {Claw(16, 10, darkFlesh)}, 0, 5));
    all.push_back(Make("dash_trace", {Chevron()}, 6, 6));
    all.push_back(Make("dash_damage", {Soot()}, 8, 8));
    all.push_back(Make("tentacle_vortex_tentacle_single", {Strip()}, 0, 3));
    all.push_back(Make("tentacle_vortex_feedback", {Bracket()}, 6, 7));
    all.push_back(Make("tentacle_vortex_harpoon", std::move(harpoons), 2, 4.5f));
    return all;
}

std::vector<Animation> CombatSkillIcons()
{
    std::vector<Animation> icons;
    const char* names[] = {"skill_spike_armor", "skill_punch", "skill_tentacle_vortex"};
    for (int emblem = 0; emblem < 3; ++emblem) {
        std::vector<Image> levels;
        for (int level = 1; level <= 4; ++level)
            levels.push_back(Icon(level, emblem));
        icons.push_back(Make(names[emblem], std::move(levels), 10, 10));
    }
    return icons;
}

} // namespace SheetPacker
