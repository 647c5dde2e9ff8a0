/*
 * Draws the game's generated pictures pixel by pixel into RGBA buffers and collects them, with the
 * tile set's JSON, as paths and bytes in memory. A Picture starts as transparent black, and Set
 * makes each pixel it touches opaque. Each drawing function returns a finished Picture, EncodePng
 * compresses it, and AllFiles pairs the result with its path. Randomness comes from fixed seeds,
 * so changing a seed, a constant or the order of the draws changes the output bytes.
 */
#include "ContentGenerator.h"
#include "SplashContent.h"
#include "TileSetContent.h"
#include "WeatherContent.h"

#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace ContentGenerator {

namespace {

// Callback for the PNG writer; context is the vector that EncodePng passes in. It appends rather
// than assigns, so the result is complete however many pieces the data arrives in.
void AppendPng(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// The classic recursive 4 × 4 ordered-dither (Bayer) matrix, row by row.
constexpr int bayer4[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};

// Spreads 0..lutSide-1 over 0..255, rounding to the nearest: adding half the divisor turns the
// truncating division into rounding. With 32 levels, index 0 gives 0, 16 gives 4095 / 31 = 132 and
// 31 gives 255.
uint8_t Level(int index) { return static_cast<uint8_t>((index * 255 + (lutSide - 1) / 2) / (lutSide - 1)); }

std::vector<uint8_t> TextBytes(const std::string& text) { return {text.begin(), text.end()}; }

// A lattice value from 0 to 255, the same on every machine.
int LatticeValue(int x, int y, uint32_t seed)
{
    // The mixing is done unsigned because these products overflow: unsigned wraps by definition,
    // while signed overflow would be undefined.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u + seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<int>((h ^ (h >> 16)) & 255u);
}

// Value noise of `cells` lattice cells across `side` pixels, wrapping at the edges, eased with
// the integer smoothstep 3t² − 2t³ (t in 1/256ths).
int WrappedValueNoise(int x, int y, int side, int cells, uint32_t seed)
{
    // Cells must divide side evenly or the pattern won't close at the edge, and more cells than
    // pixels would make this 0 and divide by zero below. The callers here use 64 pixels with 8, 16
    // or 32 cells, so 8, 4 or 2 pixels each.
    const int cell = side / cells;
    const int cx = x / cell, cy = y / cell;
    // Maps 0 to 0 and 128 to 128 but flattens the ends: 64 becomes (3145728 - 524288) / 65536 =
    // 40. The products stay below 50 million, well inside an int.
    const auto ease = [](int t) { return (3 * t * t * 256 - 2 * t * t * t) / (256 * 256); };
    const int tx = ease((x % cell) * 256 / cell), ty = ease((y % cell) * 256 / cell);
    // The neighbour of the last cell is cell 0, which makes the right and bottom edges continue
    // into the left and top.
    const int x1 = (cx + 1) % cells, y1 = (cy + 1) % cells;
    // Each blend carries a factor of 256 and the last line adds another, so one division by 65536
    // at the end loses less than rounding at each stage would.
    const int top = LatticeValue(cx, cy, seed) * (256 - tx) + LatticeValue(x1, cy, seed) * tx;
    const int bottom = LatticeValue(cx, y1, seed) * (256 - tx) + LatticeValue(x1, y1, seed) * tx;
    return (top * (256 - ty) + bottom * ty) / (256 * 256);
}

} // namespace

// Does no bounds check: x and y must lie inside the picture, otherwise the write lands in another
// row or outside the buffer. Alpha is always set to 255, so code that needs transparency writes
// rgba itself.
void Picture::Set(int x, int y, uint8_t r, uint8_t g, uint8_t b)
{
    const std::size_t at = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    rgba[at] = r;
    rgba[at + 1] = g;
    rgba[at + 2] = b;
    rgba[at + 3] = 255;
}

// Example: r = 3, g = 5, b = 2 lands at x = 2 × 32 + 3 = 67, y = 5 and stores (25, 41, 16). The
// shader's lookup has to use the same layout.
Picture IdentityLut()
{
    Picture lut(lutSide * lutSide, lutSide);
    for (int b = 0; b < lutSide; ++b)
        for (int g = 0; g < lutSide; ++g)
            for (int r = 0; r < lutSide; ++r)
                lut.Set(b * lutSide + r, g, Level(r), Level(g), Level(b));
    return lut;
}

Picture DitherMatrix()
{
    Picture dither(4, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            // Puts each threshold in the middle of one of 16 equal bands, from 8 to 248, so
            // neither pure black nor pure white occurs.
            const auto v = static_cast<uint8_t>(bayer4[y][x] * 16 + 8);
            dither.Set(x, y, v, v, v);
        }
    return dither;
}

// Transparent black: drawn over removed tiles with the destruction blend it cuts a hole (alpha
// becomes 0) and adds no colour.
Picture LayerClear() { return Picture(16, 16); }

Picture LightFalloff()
{
    constexpr int side = 128;
    Picture light(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            const double dx = (x + 0.5) / side - 0.5, dy = (y + 0.5) / side - 0.5;
            // Distances are measured from pixel centres as fractions of the side, so the inscribed
            // circle lies at 0.5, where t reaches 0. The max keeps the corners, which lie farther
            // out, from turning bright again when t is squared. At half the radius t is 0.5,
            // giving about 64.
            const double t = std::max(0.0, 1.0 - std::sqrt(dx * dx + dy * dy) * 2.0);
            const auto v = static_cast<uint8_t>(std::lround(t * t * 255.0));
            light.Set(x, y, v, v, v);
        }
    return light;
}

Picture RadialGradient()
{
    constexpr int side = 64;
    Picture gradient(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Integer arithmetic keeps the bytes the same on every machine.
            const int dx = 2 * x + 1 - side, dy = 2 * y + 1 - side;
            // Coordinates are doubled so that pixel centres have whole offsets, -63 to 63, and
            // side then equals the doubled radius. Working on squared distances avoids a square
            // root: at half the radius falloff is 191 and the stored value 191 × 191 / 255 = 143.
            const int d2 = dx * dx + dy * dy, r2 = side * side;
            const int falloff = d2 >= r2 ? 0 : (r2 - d2) * 255 / r2;
            const auto v = static_cast<uint8_t>(falloff * falloff / 255);
            gradient.Set(x, y, v, v, v);
        }
    return gradient;
}

Picture MorphNoise()
{
    constexpr int side = 64;
    Picture noise(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // The coarsest noise counts twice, so the weights add up to 4 and the mix stays within
            // a byte: 200, 100 and 60 give 560 / 4 = 140.
            const int v = (WrappedValueNoise(x, y, side, 8, 1) * 2 + WrappedValueNoise(x, y, side, 16, 2) +
                           WrappedValueNoise(x, y, side, 32, 3)) / 4;
            const auto g = static_cast<uint8_t>(std::clamp(v, 0, 255));
            noise.Set(x, y, g, g, g);
        }
    return noise;
}

Picture ParallaxHills()
{
    constexpr int w = 128, h = 64;
    Picture hills(w, h);
    for (int x = 0; x < w; ++x) {
        // Two humps that meet the picture's edges at the same height, so the strip repeats.
        const int phase = x % 64;
        // Rows count downwards, so a smaller ridge is a higher hill: row 40 at phase 0, row 24 at
        // the peak at phase 32, and row 40 again at phase 63. The shades below reach at most 69
        // for the sky and 79 for the ground.
        const int ridge = 40 - (phase < 32 ? phase : 64 - phase) / 2;
        for (int y = 0; y < h; ++y) {
            if (y < ridge)
                hills.Set(x, y, 12, 14, static_cast<uint8_t>(30 + y));
            else
                hills.Set(x, y, 20, static_cast<uint8_t>(40 + (y - ridge)), 28);
        }
    }
    return hills;
}

Picture ParallaxStars(int frame)
{
    constexpr int side = 64;
    Picture stars(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x)
            stars.Set(x, y, 4, 4, 16);
    // The seed does not depend on the frame, so both frames place their stars alike and just the
    // brightness differs. The positions use the upper bits because the low bits of such a
    // generator repeat after short cycles.
    uint32_t seed = 12345;
    for (int i = 0; i < 40; ++i) {
        seed = seed * 1103515245u + 12345u;
        const int x = static_cast<int>((seed >> 16) % side);
        seed = seed * 1103515245u + 12345u;
        const int y = static_cast<int>((seed >> 16) % side);
        // Stars whose index is a multiple of 3 stay lit in both frames. The others alternate: star
        // 2 is lit in frame 0, star 1 in frame 1.
        const bool lit = ((i + frame) & 1) == 0 || i % 3 == 0;
        const auto v = static_cast<uint8_t>(lit ? 230 : 90);
        stars.Set(x, y, v, v, static_cast<uint8_t>(lit ? 255 : 120));
    }
    return stars;
}

// Expects tightly packed rows of width × 4 bytes. A failed write throws, so a caller never
// receives a partial image.
std::vector<uint8_t> EncodePng(const Picture& picture)
{
    std::vector<uint8_t> png;
    if (!stbi_write_png_to_func(AppendPng, &png, picture.width, picture.height, 4, picture.rgba.data(),
                                picture.width * 4))
        throw std::runtime_error("PNG encoding failed");
    return png;
}

Picture HumanVariants()
{
    // Skin, clothes and hair tones by column: scientists 0-3, workers 4-11, the SWAT armour by
    // health 12-15, the flamethrower's 16-19, hazmat 20, the shotgun's bionic armour 21-24, and
    // spare columns after them. The shader picks a column by the sprite colour's alpha.
    static constexpr uint8_t tones[humanVariantCount][3] = {
        {236, 200, 170}, {226, 214, 200}, {196, 142, 104}, {214, 224, 232}, // scientists
        {150, 60, 52},   {84, 120, 70},   {200, 190, 120}, {110, 110, 118}, // workers
        {70, 90, 150},   {120, 82, 58},   {176, 120, 64},  {96, 140, 150},
        {120, 40, 40},   {90, 60, 90},    {70, 80, 110},   {56, 72, 120},   // SWAT, worst to full health
        {140, 60, 30},   {170, 90, 40},   {200, 120, 50},  {224, 150, 60},  // flamethrower
        {230, 210, 40},                                                      // hazmat
        {110, 50, 60},   {120, 110, 130}, {150, 150, 170}, {180, 190, 210}, // bionic
        {60, 60, 60},    {90, 150, 90},   {150, 90, 150},  {200, 200, 200},
        {40, 100, 160},  {160, 100, 40},  {100, 160, 40},
    };
    Picture picture(humanVariantCount, 256);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            // Scales the full tone by the row with rounding: row 0 is black, row 255 the exact
            // tone, and a tone of 200 at row 128 gives 25727 / 255 = 100.
            const auto shade = [y](uint8_t full) { return static_cast<uint8_t>((full * y + 127) / 255); };
            picture.Set(x, y, shade(tones[x][0]), shade(tones[x][1]), shade(tones[x][2]));
        }
    return picture;
}

Picture HiveVeins()
{
    constexpr int side = 64;
    Picture veins(2 * side, 2 * side);
    // Keeps the stronger value where strokes overlap, so a soft edge of 96 never dims a core of
    // 255. It writes the bytes directly because Set would force full alpha; equal colour and alpha
    // make this premultiplied white.
    const auto paint = [&veins](int x, int y, uint8_t v) {
        if (x < 0 || y < 0 || x >= veins.width || y >= veins.height)
            return;
        uint8_t* p = &veins.rgba[(static_cast<std::size_t>(y) * veins.width + x) * 4];
        if (p[3] >= v)
            return;
        p[0] = p[1] = p[2] = p[3] = v;
    };
    // Integer walks keep the bytes the same on every machine.
    uint32_t seed = 4242;
    // All four pictures draw from this one sequence, so an extra or missing draw alters everything
    // painted after it.
    const auto next = [&seed](int n) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(n));
    };
    static constexpr int steps[8][2] = {{1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}};
    for (int quarter = 0; quarter < 4; ++quarter) {
        // Picks the atlas square: quarter 0 is top left, 1 top right, 2 bottom left and 3 bottom
        // right.
        const int left = (quarter % 2) * side, top = (quarter / 2) * side;
        for (int vein = 0; vein < 7 + quarter; ++vein) {
            int x = side / 2, y = side / 2, heading = next(8);
            // The limit is drawn anew at each step, so a vein runs at least 14 and at most 27
            // steps. Those draws advance the shared sequence, and moving the call out of the
            // condition would change the picture.
            for (int length = 0; length < 14 + next(14); ++length) {
                // Turns by one eighth left or right, or keeps straight on: adding 7 modulo 8 is a
                // step of -1 without a negative operand. Heading 0 with a draw of 0 becomes 7.
                heading = (heading + next(3) + 7) % 8;
                // Staying within 2..61 leaves room for the soft edge, which reaches 1..62, so a
                // vein can't spill into the neighbouring square.
                x = std::clamp(x + steps[heading][0], 2, side - 3);
                y = std::clamp(y + steps[heading][1], 2, side - 3);
                paint(left + x, top + y, 255);
                for (const auto& s : steps)
                    paint(left + x + s[0], top + y + s[1], 96);
            }
        }
    }
    return veins;
}

// Two smooth noises in red and green (blue 0), wrapping on both axes: the menu backgrounds'
// distortion maps. `seed` tells the jaws' twitch from the winter trees' wind.
Picture MenuDistortionMap(int seed)
{
    constexpr int side = 64;
    Picture map(side, side);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Each map uses four consecutive seeds, two per channel, which keeps red and green
            // independent. Seeds for different maps should therefore lie at least 4 apart: 11 uses
            // 11 to 14 and 21 uses 21 to 24.
            const int r = (WrappedValueNoise(x, y, side, 8, static_cast<uint32_t>(seed)) + WrappedValueNoise(x, y, side, 16, static_cast<uint32_t>(seed + 1))) / 2;
            const int g = (WrappedValueNoise(x, y, side, 8, static_cast<uint32_t>(seed + 2)) + WrappedValueNoise(x, y, side, 16, static_cast<uint32_t>(seed + 3))) / 2;
            map.Set(x, y, static_cast<uint8_t>(std::clamp(r, 0, 255)), static_cast<uint8_t>(std::clamp(g, 0, 255)), 0);
        }
    return map;
}

std::vector<GeneratedFile> AllFiles()
{
    // The entries are evaluated in order, and an encoding failure in one of them throws out of the
    // function, so no shortened list is returned.
    return {
        {"Textures/Postprocessing/LUT.png", EncodePng(IdentityLut())},
        {"Textures/Postprocessing/Dither.png", EncodePng(DitherMatrix())},
        {"Textures/System/LayerClear.png", EncodePng(LayerClear())},
        {"Textures/Lighting/Light.png", EncodePng(LightFalloff())},
        {"TileSets/tiles.png", EncodePng(TileSetPicture())},
        {"TileSets/tiles.json", TextBytes(TileSetJson())},
        {"Textures/Menu/SplashScreen.png", EncodePng(SplashScreen())},
        {"Textures/Menu/SplashScreenLogos.png", EncodePng(SplashScreenLogos())},
        {"Textures/Menu/DLCRibbon.png", EncodePng(DlcRibbon())},
        {"Textures/Gradients/Radial.png", EncodePng(RadialGradient())},
        {"Textures/Parallaxes/Hills.png", EncodePng(ParallaxHills())},
        {"Textures/Parallaxes/Stars0.png", EncodePng(ParallaxStars(0))},
        {"Textures/Parallaxes/Stars1.png", EncodePng(ParallaxStars(1))},
        {"Textures/Humans/MultichannelVariants.png", EncodePng(HumanVariants())},
        {"Textures/Effects/Morph.png", EncodePng(MorphNoise())},
        {"Textures/Objects/HiveVeins.png", EncodePng(HiveVeins())},
        {"Textures/MenuJawTwitchMap.png", EncodePng(MenuDistortionMap(11))},
        {"Textures/MenuXmasWindMap.png", EncodePng(MenuDistortionMap(21))},
        {"Textures/Water.png", EncodePng(WaterRipples())},
        {"Textures/Goo.png", EncodePng(GooLumps())},
        {"Textures/Objects/Fog.png", EncodePng(FogBanks())},
        {"Textures/Objects/UniformFog.png", EncodePng(UniformFog())},
        {"Textures/Objects/Rain.png", EncodePng(RainStreaks())},
        {"Textures/Objects/Clouds.png", EncodePng(Clouds())},
        {"Textures/Objects/Snow.png", EncodePng(Snowflakes())},
    };
}

} // namespace ContentGenerator
