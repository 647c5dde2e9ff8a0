/*
 * Draws the grey pictures for water, goo and weather purely from hashes of pixel positions, with
 * no stored random state. Grey walks the square and asks a picture's own function for each pixel's
 * brightness. The smooth pictures mix two or three layers of Noise at growing cell counts, with
 * weights that add up to the divisor so the sum stays within 0 to 255. Rain and snow instead hash
 * a whole column or cell and leave most of them black. Each layer has its own seed, because layers
 * sharing one would repeat each other's values.
 */
#include "WeatherContent.h"

#include <algorithm>
#include <cstdint>

namespace ContentGenerator {

namespace {

uint32_t Hash(int x, int y, uint32_t seed)
{
    uint32_t h = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 2246822519u ^ seed * 3266489917u;
    h ^= h >> 15;
    h *= 2246822519u;
    h ^= h >> 13;
    return h;
}

// Value noise from 0 to 255 over `cells` cells across `side`, wrapping; integer arithmetic so
// the bytes are the same on every machine.
int Noise(int x, int y, int side, int cells, uint32_t seed)
{
    // The cell count must divide the side exactly, as 64 / 4 = 16 does, or the last cells would be
    // cut short and the edges would no longer meet.
    const int cell = side / cells;
    const int cx = x / cell, cy = y / cell;
    // Smoothstep in 8-bit fixed point, which hides the cell borders: t = 64 gives 40, t = 128
    // gives 128.
    const auto ease = [](int t) { return (3 * t * t * 256 - 2 * t * t * t) / (256 * 256); };
    const int tx = ease((x % cell) * 256 / cell), ty = ease((y % cell) * 256 / cell);
    // The modulo makes the corner after the last cell the same as corner 0, which is what joins
    // opposite edges.
    const auto v = [&](int i, int j) { return static_cast<int>(Hash(i % cells, j % cells, seed) & 255u); };
    const int top = v(cx, cy) * (256 - tx) + v(cx + 1, cy) * tx;
    const int bottom = v(cx, cy + 1) * (256 - tx) + v(cx + 1, cy + 1) * tx;
    return (top * (256 - ty) + bottom * ty) / (256 * 256);
}

uint8_t Byte(int v) { return static_cast<uint8_t>(std::clamp(v, 0, 255)); }

Picture Grey(int side, int (*value)(int x, int y, int side))
{
    Picture picture(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const uint8_t g = Byte(value(x, y, side));
            picture.Set(x, y, g, g, g);
        }
    return picture;
}

} // namespace

Picture WaterRipples()
{
    return Grey(64, [](int x, int y, int side) {
        return (Noise(x, y, side, 4, 11) + Noise(x, y, side, 8, 12) * 2 + Noise(x, y, side, 16, 13)) / 4;
    });
}

Picture GooLumps()
{
    return Grey(64, [](int x, int y, int side) {
        const int lumps = (Noise(x, y, side, 8, 21) * 3 + Noise(x, y, side, 16, 22)) / 4;
        // Squaring darkens the middle tones and keeps the ends: 128 becomes 64, 255 stays 255.
        return lumps * lumps / 255;
    });
}

Picture FogBanks()
{
    return Grey(128, [](int x, int y, int side) {
        const int bank = (Noise(x, y, side, 2, 31) * 2 + Noise(x, y, side, 4, 32) + Noise(x, y, side, 8, 33)) / 4;
        // Noise of 64 or less becomes clear air, and the remaining 191 steps are stretched back to
        // the full range.
        return std::max(0, bank - 64) * 255 / 191;
    });
}

Picture UniformFog()
{
    // The noise is cut to an eighth around 160, so values stay between 144 and 175.
    return Grey(128, [](int x, int y, int side) { return 160 + (Noise(x, y, side, 4, 41) - 128) / 8; });
}

Picture RainStreaks()
{
    return Grey(128, [](int x, int y, int) {
        // Slanted streaks, two pixels right per eight down, each a column of a random length.
        const int column = (x + y / 4) % 128;
        const uint32_t h = Hash(column, 0, 51);
        if ((h & 7u) != 0)
            return 0;
        const int start = static_cast<int>((h >> 8) & 127u), length = 8 + static_cast<int>((h >> 16) & 15u);
        const int along = (y - start + 128) % 128;
        // The longest streak is 23 pixels, so its tail ends at 255 - 22 * 8 = 79 and never goes
        // negative.
        return along < length ? 255 - along * 8 : 0;
    });
}

Picture Clouds()
{
    return Grey(128, [](int x, int y, int side) {
        const int puff = (Noise(x, y, side, 4, 61) * 2 + Noise(x, y, side, 8, 62) + Noise(x, y, side, 16, 63)) / 4;
        return std::max(0, puff - 96) * 255 / 159;
    });
}

Picture Snowflakes()
{
    return Grey(128, [](int x, int y, int) {
        // One flake in roughly one cell of 8 × 8 in four, a soft dot of radius 1.5.
        const int cx = x / 8, cy = y / 8;
        const uint32_t h = Hash(cx, cy, 71);
        if ((h & 3u) != 0)
            return 0;
        // The centre lies 2 to 5 pixels into its cell, so the 3 × 3 dot never crosses into a
        // neighbour and hashing the pixel's own cell is enough.
        const int fx = cx * 8 + 2 + static_cast<int>((h >> 4) & 3u), fy = cy * 8 + 2 + static_cast<int>((h >> 8) & 3u);
        const int d2 = (x - fx) * (x - fx) + (y - fy) * (y - fy);
        return d2 <= 1 ? 255 : (d2 <= 2 ? 128 : 0);
    });
}

} // namespace ContentGenerator
