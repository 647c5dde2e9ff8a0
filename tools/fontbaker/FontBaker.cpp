/*
 * Turns a TrueType font into a PNG page of glyphs and a binary table that says where each glyph
 * sits and how far it moves the pen. Bake first measures every wanted character the font has, then
 * gives each visible one a place on a page of fixed width, and only then knows the page height and
 * can rasterise. The list of placed glyphs drives all the later steps, so the page and the table
 * always agree. GameFonts and GameCharacters supply the inputs, and problems are reported by
 * exceptions.
 */
#include "FontBaker.h"

#include "ContentWriter.h"
#include "SpriteFont.h"

#include <stb_image_write.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace FontBaker {

namespace {

// One table entry in the making: measuring fills all but the page position, which packing sets
// later and which stays 0, 0 for blank glyphs.
struct Placed {
    char32_t character;
    int glyphIndex;
    int x0, y0, w, h; // bitmap box relative to the pen on the baseline
    int advance;
    int pageX = 0, pageY = 0;
};

constexpr int Padding = 1; // empty pixels around each glyph, so filtering never bleeds

// The PNG encoder may hand over its output in several pieces, so each call appends to the vector
// passed as context and must not replace what is there.
void AppendPng(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<std::uint8_t>*>(context);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

} // namespace

std::vector<char32_t> GameCharacters()
{
    std::vector<char32_t> chars;
    auto range = [&](char32_t first, char32_t last) {
        for (char32_t c = first; c <= last; ++c)
            chars.push_back(c);
    };
    range(0x20, 0x7E);
    range(0xA0, 0x17F);
    range(0x400, 0x45F);
    for (char32_t c : {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2588, 0xFFFD})
        chars.push_back(c);
    // The markers of the console commands' usage texts (U+0380 is in no font).
    for (char32_t c : {0x370, 0x380, 0x3A0, 0x3B0, 0x3C0, 0x3D0})
        chars.push_back(c);
    return chars;
}

std::vector<FontRecipe> GameFonts()
{
    const std::filesystem::path dejavu = "/usr/share/fonts/truetype/dejavu";
    return {
        {"Fonts/DefaultFont", dejavu / "DejaVuSans.ttf", 14},
        {"Fonts/Small", dejavu / "DejaVuSansMono.ttf", 10},
    };
}

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

BakedFont Bake(std::span<const std::uint8_t> ttf, int pixelHeight, std::span<const char32_t> characters)
{
    if (pixelHeight <= 0 || pixelHeight > 512)
        throw std::runtime_error("pixel height out of range");
    stbtt_fontinfo font;
    // Font 0 is also the first font of a collection file; a negative offset means the data was not
    // recognised.
    const int offset = stbtt_GetFontOffsetForIndex(ttf.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&font, ttf.data(), offset))
        throw std::runtime_error("not a TrueType font");
    const float scale = stbtt_ScaleForPixelHeight(&font, static_cast<float>(pixelHeight));
    int ascent, descent, lineGap;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &lineGap);
    const int baseline = static_cast<int>(std::lround(ascent * scale));
    // The descent is negative below the baseline, so subtracting it adds its depth to the line.
    const int lineSpacing = static_cast<int>(std::lround((ascent - descent + lineGap) * scale));

    std::vector<char32_t> sorted(characters.begin(), characters.end());
    // Sorting fixes the order of both the table and the page, whatever order the caller used, and
    // dropping duplicates keeps each character to one entry.
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());

    std::vector<Placed> placed;
    for (char32_t c : sorted) {
        // Index 0 is the font's missing-glyph shape, so such characters are skipped and not baked
        // as empty boxes.
        const int index = stbtt_FindGlyphIndex(&font, static_cast<int>(c));
        if (index == 0)
            continue;
        Placed p{c, index, 0, 0, 0, 0, 0};
        int advance, lsb, x1, y1;
        stbtt_GetGlyphHMetrics(&font, index, &advance, &lsb);
        // The y axis points down from the baseline, so y0 is negative for a glyph that rises above
        // it.
        stbtt_GetGlyphBitmapBox(&font, index, scale, scale, &p.x0, &p.y0, &x1, &y1);
        // A space has an empty box. It stays in the table for its advance, but packing and
        // rasterising pass over it.
        p.w = std::max(0, x1 - p.x0);
        p.h = std::max(0, y1 - p.y0);
        p.advance = static_cast<int>(std::lround(advance * scale));
        placed.push_back(p);
    }
    if (std::none_of(placed.begin(), placed.end(), [](const Placed& p) { return p.character == DefaultCharacter; }))
        throw std::runtime_error("the font lacks the default character");

    // Shelf packing in character order: deterministic and compact enough for small sizes.
    int x = Padding, y = Padding, shelf = 0;
    for (Placed& p : placed) {
        if (p.w == 0 || p.h == 0)
            continue;
        if (p.w + 2 * Padding > PageWidth)
            throw std::runtime_error("glyph wider than the page");
        // The right padding must fit too: a glyph 10 wide fits at x = 245 (245 + 10 + 1 = 256) but
        // at x = 246 starts a new shelf.
        if (x + p.w + Padding > PageWidth) {
            x = Padding;
            y += shelf + Padding;
            shelf = 0;
        }
        p.pageX = x;
        p.pageY = y;
        x += p.w + Padding;
        // The tallest glyph on the shelf decides where the next shelf starts, so shelves never
        // overlap.
        shelf = std::max(shelf, p.h);
    }
    const int pageHeight = y + shelf + Padding;

    std::vector<std::uint8_t> coverage(static_cast<std::size_t>(PageWidth) * static_cast<std::size_t>(pageHeight), 0);
    for (const Placed& p : placed)
        if (p.w > 0 && p.h > 0)
            stbtt_MakeGlyphBitmap(&font, coverage.data() + static_cast<std::size_t>(p.pageY) * PageWidth + p.pageX, p.w,
                                  p.h, PageWidth, scale, scale, p.glyphIndex);
    // White with the coverage as straight alpha: the content reader premultiplies it to
    // (a, a, a, a) at load.
    std::vector<std::uint8_t> rgba(coverage.size() * 4, 255);
    for (std::size_t i = 0; i < coverage.size(); ++i)
        rgba[i * 4 + 3] = coverage[i];

    BakedFont baked;
    baked.pageWidth = PageWidth;
    baked.pageHeight = pageHeight;
    if (!stbi_write_png_to_func(AppendPng, &baked.png, PageWidth, pageHeight, 4, rgba.data(), PageWidth * 4))
        throw std::runtime_error("cannot encode the page");

    using Framework::SpriteFont;
    // The format has no field names, so the order and width of these writes must match what
    // SpriteFont reads; a change here needs the same change there.
    Framework::ContentWriter w;
    w.WriteBytes(SpriteFont::FileMagic);
    w.WriteInt32(SpriteFont::FileVersion);
    w.WriteInt32(lineSpacing);
    w.WriteSingle(0.0f);
    w.WriteInt32(static_cast<std::int32_t>(DefaultCharacter));
    w.WriteInt32(static_cast<std::int32_t>(placed.size()));
    for (const Placed& p : placed) {
        w.WriteInt32(static_cast<std::int32_t>(p.character));
        w.WriteInt32(p.pageX);
        w.WriteInt32(p.pageY);
        w.WriteInt32(p.w);
        w.WriteInt32(p.h);
        // Cropping: the bitmap sits at the pen (after the left bearing), its top this far
        // below the top of the line; the cell is the advance by the line.
        w.WriteInt32(0);
        // With a baseline of 13 and y0 = -10, the bitmap starts 3 pixels below the top of the
        // line.
        w.WriteInt32(baseline + p.y0);
        w.WriteInt32(p.advance);
        w.WriteInt32(lineSpacing);
        // Left bearing, width and right bearing add up to the advance: x0 = 1, w = 7 and advance 9
        // give 1, 7, 1. The last one is negative when a glyph reaches past its advance.
        w.WriteSingle(static_cast<float>(p.x0));
        w.WriteSingle(static_cast<float>(p.w));
        w.WriteSingle(static_cast<float>(p.advance - p.x0 - p.w));
    }
    baked.table = w.TakeData();
    return baked;
}

} // namespace FontBaker
