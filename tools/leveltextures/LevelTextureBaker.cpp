/*
 * Draws a plain set of level textures in code, packs them onto one page and builds the generator
 * texture file from it. Small painters each return one tile image, and AddLook combines them into
 * the named animations of one look, brightened or darkened by a single number. WhiteboxSprites
 * makes the foreground and background looks, and Bake packs both, converts the page's pixels and
 * registers each look under its prefix. The prefixes "fg" and "bg" must therefore be the same in
 * WhiteboxSprites and in Bake.
 */
#include "LevelTextureBaker.h"

#include "scene/TileType.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace LevelTextureBaker {

using SheetPacker::Animation;
using SheetPacker::Image;
using Zividuz::Scene::GeneratorTextureFile;
using Zividuz::Scene::TileType;

namespace {

// Plain ints, so that shading may leave the range 0 to 255 on the way; Put clamps when it stores
// the pixel.
struct Rgb {
    int r, g, b;
};

// A small fixed hash, so the speckle is the same on every run and platform.
uint32_t Hash(uint32_t x, uint32_t y, uint32_t salt)
{
    uint32_t h = x * 374761393u + y * 668265263u + salt * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

// Only the colour is clamped; the alpha is cast as it is, so callers must keep it within 0 to 255.
void Put(Image& image, int x, int y, Rgb c, int a = 255)
{
    uint8_t* p = image.At(x, y);
    p[0] = static_cast<uint8_t>(std::clamp(c.r, 0, 255));
    p[1] = static_cast<uint8_t>(std::clamp(c.g, 0, 255));
    p[2] = static_cast<uint8_t>(std::clamp(c.b, 0, 255));
    p[3] = static_cast<uint8_t>(a);
}

Rgb Shade(Rgb c, int d) { return {c.r + d, c.g + d, c.b + d}; }

// Wall fill: brick courses with speckle.
Image Bricks(int size, Rgb base, uint32_t salt)
{
    Image image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Courses are 8 rows high with mortar in the last row, and every second one is shifted
            // by 8: upright joints fall at x = 15 and 31 in the first course, at 7 and 23 in the
            // next. The pattern repeats every 16 pixels both ways, so a 32-pixel tile joins its
            // neighbours.
            const bool mortar = (y % 8) == 7 || ((x + ((y / 8) % 2) * 8) % 16) == 15;
            const int speckle = static_cast<int>(Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), salt) % 17) - 8;
            Put(image, x, y, mortar ? Shade(base, -40) : Shade(base, speckle));
        }
    return image;
}

// A surface strip of `depth` pixels along one side, transparent elsewhere, so the fill shows.
Image Edge(int w, int h, Rgb c, int side, int depth, uint32_t salt)
{
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Distance from the chosen side: 0 is the top, 1 the bottom, 2 the left and 3 the
            // right. The outermost row or column is brightened by 30 as a highlight, and the rest
            // of the strip varies by up to 5 either way.
            const int d = side == 0 ? y : side == 1 ? h - 1 - y : side == 2 ? x : w - 1 - x;
            if (d < depth)
                Put(image, x, y, Shade(c, d == 0 ? 30 : static_cast<int>(Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), salt) % 11) - 5));
        }
    return image;
}

// A framed plate with rivets in its corners.
Image Plate(int w, int h, Rgb c)
{
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            // Rivets sit two pixels in from the border, at 2 and 13 on a 16-pixel side, so the
            // same rule serves every plate size.
            const bool rivet = (x == 2 || x == w - 3) && (y == 2 || y == h - 3);
            Put(image, x, y, border ? Shade(c, -35) : rivet ? Shade(c, 45) : c);
        }
    return image;
}

// Rungs or a railing: bars across, posts at the sides.
Image Bars(int w, int h, Rgb c, bool vertical)
{
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Upright gives a ladder, with two posts and a rung every 4 rows. Otherwise it is a
            // fence, with posts at x = 3 and 11 of a 16-pixel tile and rails in rows 3 and 9.
            // Pixels on neither stay unpainted, and a post is drawn over a bar where they cross.
            const bool post = vertical ? (x == 2 || x == w - 3) : (x % 8 == 3);
            const bool bar = vertical ? (y % 4 == 1) : (y == 3 || y == 9);
            if (post || bar)
                Put(image, x, y, post ? c : Shade(c, -25));
        }
    return image;
}

// A pipe section: a band across the tile with a darker rim; `part` 0 exit, 1 run, 2 entry.
Image Pipe(Rgb c, int part, int variant)
{
    Image image(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            // A higher variant is a thinner pipe: rows 3 to 12, then 4 to 11, then 5 to 10. All
            // stay centred, so pieces of one variant line up.
            const int from = 3 + variant, to = 12 - variant;
            if (y < from || y > to)
                continue;
            // Exit and entry pieces also get a dark end two pixels wide, on the left for 0 and on
            // the right for 2. Sheet 5 of a pipe block, for example, is part 2 of variant 1: rows
            // 4 to 11 with the right end dark.
            const bool rim = y == from || y == to || (part == 0 && x < 2) || (part == 2 && x > 13);
            Put(image, x, y, rim ? Shade(c, -45) : Shade(c, (y - from) * 3));
        }
    return image;
}

Animation Make(const std::string& name, std::vector<Image> frames, uint8_t material = 0)
{
    Animation animation;
    animation.name = name;
    animation.frames = std::move(frames);
    animation.material = material;
    return animation;
}

// Takes the name from GeneratorTextureFile itself, so that the sheets follow its naming scheme,
// and appends n to tell several sheets of one type apart.
std::string Platform(const std::string& fill, TileType type, int n)
{
    return GeneratorTextureFile::PlatformName(fill, static_cast<int32_t>(type)) + std::to_string(n);
}

// Adds all sheets of one look to the list. The painters use salt to salt + 3, so the salts of two
// looks must lie at least 4 apart to give them different speckle.
void AddLook(std::vector<Animation>& out, const std::string& fill, int dim, uint32_t salt)
{
    // The dimming can push a channel below zero: at -70 the blue of rust is -14, which is stored
    // as 0.
    const Rgb wall{150 + dim, 146 + dim, 138 + dim}, moss{92 + dim, 128 + dim, 70 + dim}, metal{118 + dim, 126 + dim, 138 + dim},
              rust{150 + dim, 92 + dim, 56 + dim}, wood{128 + dim, 96 + dim, 60 + dim};
    constexpr uint8_t concrete = 0, dirt = 1, steel = 2, timber = 6;
    out.push_back(Make(fill + "_textures_0", {Bricks(32, wall, salt), Bricks(32, Shade(wall, -12), salt + 1)}, concrete));
    out.push_back(Make(fill + "_textures_1", {Bricks(32, Shade(wall, 10), salt + 2)}, concrete));
    out.push_back(Make(fill + "_ladder_top_0", {Bars(16, 16, wood, true)}, timber));
    out.push_back(Make(fill + "_fence_0", {Bars(16, 16, metal, false)}, steel));
    out.push_back(Make(Platform(fill, TileType::SOLID, 0), {Bricks(32, Shade(wall, -6), salt + 3)}, concrete));
    out.push_back(Make(Platform(fill, TileType::FLOOR, 0), {Edge(16, 16, moss, 0, 4, salt), Edge(16, 16, Shade(moss, 12), 0, 3, salt)}, dirt));
    out.push_back(Make(Platform(fill, TileType::FLOOR, 1), {Edge(16, 16, Shade(moss, -10), 0, 5, salt + 1)}, dirt));
    out.push_back(Make(Platform(fill, TileType::FLOOR_DECALS, 0), {Edge(16, 16, Shade(moss, 20), 1, 2, salt)}, dirt));
    out.push_back(Make(Platform(fill, TileType::CEILING, 0), {Edge(16, 16, Shade(wall, -30), 1, 3, salt)}, concrete));
    // The strip of a left wall lies along the tile's right side and that of a right wall along its
    // left.
    out.push_back(Make(Platform(fill, TileType::WALL_LEFT, 0), {Edge(16, 16, Shade(wall, -22), 3, 3, salt)}, concrete));
    out.push_back(Make(Platform(fill, TileType::WALL_RIGHT, 0), {Edge(16, 16, Shade(wall, -22), 2, 3, salt)}, concrete));
    out.push_back(Make(Platform(fill, TileType::PLATFORM_LEFT, 0), {Edge(16, 16, wood, 0, 5, salt)}, timber));
    out.push_back(Make(Platform(fill, TileType::PLATFORM_MID, 0), {Edge(16, 16, wood, 0, 5, salt + 1)}, timber));
    out.push_back(Make(Platform(fill, TileType::PLATFORM_RIGHT, 0), {Edge(16, 16, wood, 0, 5, salt + 2)}, timber));
    out.push_back(Make(Platform(fill, TileType::LADDER, 0), {Bars(16, 16, wood, true)}, timber));
    // Plates in every footprint the generator picks from.
    out.push_back(Make(Platform(fill, TileType::PLATE, 0), {Plate(16, 16, metal), Plate(16, 16, Shade(metal, -10))}, steel));
    out.push_back(Make(Platform(fill, TileType::PLATE, 1), {Plate(32, 16, metal)}, steel));
    out.push_back(Make(Platform(fill, TileType::PLATE, 2), {Plate(16, 32, metal)}, steel));
    out.push_back(Make(Platform(fill, TileType::PLATE, 3), {Plate(32, 32, Shade(metal, 8))}, steel));
    out.push_back(Make(Platform(fill, TileType::PIPES_LR, 0), {Pipe(rust, 1, 0)}, steel));
    // The nine pipe-block sheets of direction l: exit, run, entry of variants a, plain and b.
    for (int sheet = 0; sheet < 9; ++sheet)
        out.push_back(Make(GeneratorTextureFile::PipeBlockName(fill, 0, sheet) + "0", {Pipe(rust, sheet % 3, sheet / 3)}, steel));
}

} // namespace

std::vector<Animation> WhiteboxSprites()
{
    std::vector<Animation> sprites;
    AddLook(sprites, "fg", 0, 1);
    // The background is the same set made 70 steps darker, with a distant salt so its speckle does
    // not mirror the foreground's.
    AddLook(sprites, "bg", -70, 101);
    return sprites;
}

Baked Bake()
{
    Baked baked;
    baked.packed = SheetPacker::Pack(WhiteboxSprites(), 256);
    const Image& page = baked.packed.page;
    std::vector<uint32_t> pixels(static_cast<std::size_t>(page.width) * static_cast<std::size_t>(page.height));
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const uint8_t* p = &page.rgba[i * 4];
        // Red goes into the lowest byte and alpha into the highest, by shifts and so independent
        // of the machine's byte order: (1, 2, 3, 255) becomes 0xFF030201.
        pixels[i] = uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16 | uint32_t{p[3]} << 24;
    }
    const Zividuz::Scene::RawGeneratorTexture texture("Whitebox", std::move(pixels), page.width, page.height);
    baked.file = std::make_unique<GeneratorTextureFile>();
    // Both looks share the one page and sheet and are told apart only by the prefix of their
    // animation names.
    baked.file->AddTexture(texture, *baked.packed.sheet, "fg");
    baked.file->AddTexture(texture, *baked.packed.sheet, "bg");
    // Serialising comes last, since a look added after this call would be in the file object but
    // not in the bytes.
    baked.bytes = baked.file->ToBinary();
    return baked;
}

} // namespace LevelTextureBaker
