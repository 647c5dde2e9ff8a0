/*
 * Builds a font's glyph lookup, measures text with it and reads the table from a binary stream.
 * ReadTable checks the fields as they arrive and hands the glyphs to the constructor, which
 * refuses duplicates and an absent default character. MeasureString finds glyphs through
 * ResolveGlyph, which falls back to the default character. The font keeps the texture as a plain
 * pointer and does not delete it.
 */
#include "SpriteFont.h"

#include "Utf8.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace Framework {

namespace {

// Formats a character for error messages with at least four hex digits: 'A' gives U+0041. Even
// eight digits fit the buffer.
std::string CodePointText(char32_t c)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(c));
    return buffer;
}

} // namespace

SpriteFont::SpriteFont(Texture2D* texture, std::vector<Glyph> glyphList, int lineSpacing, float spacing,
                       std::optional<char32_t> defaultCharacter)
    : texture(texture), lineSpacing(lineSpacing), spacing(spacing)
{
    glyphs.reserve(glyphList.size());
    for (const Glyph& g : glyphList) {
        if (!glyphs.emplace(g.Character, g).second)
            throw std::invalid_argument("font has two glyphs for " + CodePointText(g.Character));
        characters.push_back(g.Character);
    }
    std::sort(characters.begin(), characters.end());
    // Must follow the loop, because the default is looked up among the stored glyphs.
    SetDefaultCharacter(defaultCharacter);
}

// Checks before assigning, so a refused character leaves the previous default in place. An empty
// optional removes the default.
void SpriteFont::SetDefaultCharacter(std::optional<char32_t> c)
{
    if (c && !HasCharacter(*c))
        throw std::invalid_argument("default character " + CodePointText(*c) + " is not in the font");
    defaultCharacter = c;
}

// The pointer refers to the map's own element, so it must not outlive the font.
const Glyph* SpriteFont::FindGlyph(char32_t c) const
{
    auto it = glyphs.find(c);
    return it == glyphs.end() ? nullptr : &it->second;
}

const Glyph* SpriteFont::ResolveGlyph(char32_t c) const
{
    if (const Glyph* g = FindGlyph(c))
        return g;
    return defaultCharacter ? FindGlyph(*defaultCharacter) : nullptr;
}

// Empty text measures (0, 0), but a lone line break already counts two lines. With line spacing
// 20, lines of width 22 and 8 give (22, 40).
Vector2 SpriteFont::MeasureString(std::string_view utf8) const
{
    if (utf8.empty())
        return {};
    float widest = 0.0f;
    float line = 0.0f;
    std::size_t lines = 1;
    std::size_t i = 0;
    char32_t c;
    while (NextCodePoint(utf8, i, c)) {
        if (c == U'\n') {
            widest = std::max(widest, line);
            line = 0.0f;
            ++lines;
            continue;
        }
        if (c == U'\r')
            continue;
        const Glyph* g = ResolveGlyph(c);
        if (!g)
            throw std::invalid_argument("the font has no glyph for " + CodePointText(c) + " and no default character");
        line += g->LeftSideBearing + spacing + g->Width + g->RightSideBearing;
    }
    // The last line has no line break after it to trigger the comparison in the loop.
    widest = std::max(widest, line);
    return {widest, static_cast<float>(lines) * static_cast<float>(lineSpacing)};
}

// Reads in file order: magic, version, line spacing, spacing, default character, glyph count,
// glyph records. The order of the reads is the format, so they cannot be rearranged.
std::unique_ptr<SpriteFont> SpriteFont::ReadTable(ContentReader& input, Texture2D* texture, int pageWidth,
                                                  int pageHeight)
{
    const auto magic = input.ReadBytes(FileMagic.size());
    if (!std::equal(magic.begin(), magic.end(), FileMagic.begin()))
        input.Fail("not a font table (bad magic)");
    const std::int32_t version = input.ReadInt32();
    if (version != FileVersion)
        input.Fail("unsupported font table version " + std::to_string(version));
    const std::int32_t lineSpacing = input.ReadInt32();
    if (lineSpacing < 0 || lineSpacing > 4096)
        input.Fail("line spacing " + std::to_string(lineSpacing) + " out of range");
    const float spacing = input.ReadSingle();
    if (!std::isfinite(spacing))
        input.Fail("spacing is not a finite number");
    // Held back until the glyphs are read; -1 stands for no default.
    const std::int32_t defaultCharacter = input.ReadInt32();
    // A record is twelve 4-byte fields: the character, two rectangles of four integers and three
    // floats, 48 bytes. Changing the loop means changing GlyphRecordSize too.
    const std::size_t count = input.ReadCount(GlyphRecordSize);

    // NaN needs the isfinite test, since it would pass the magnitude comparison.
    auto finite = [&](float v, const char* what) {
        if (!std::isfinite(v) || std::fabs(v) > 65536.0f)
            input.Fail(std::string(what) + " out of range");
        return v;
    };
    std::vector<Glyph> glyphs;
    glyphs.reserve(count);
    for (std::size_t k = 0; k < count; ++k) {
        Glyph g;
        const std::int32_t c = input.ReadInt32();
        if (c < 0 || c > 0x10FFFF)
            input.Fail("glyph character " + std::to_string(c) + " is not a code point");
        g.Character = static_cast<char32_t>(c);
        // The rectangle may touch the page edge: on a 256 wide page, X 250 allows Width 6 but not
        // 7. Empty rectangles pass.
        Rectangle& b = g.BoundsInTexture;
        b.X = input.ReadInt32();
        b.Y = input.ReadInt32();
        b.Width = input.ReadInt32();
        b.Height = input.ReadInt32();
        // Compared in 64 bits: the fields come from the file.
        if (b.X < 0 || b.Y < 0 || b.Width < 0 || b.Height < 0 ||
            std::int64_t{b.X} + b.Width > pageWidth || std::int64_t{b.Y} + b.Height > pageHeight)
            input.Fail("glyph " + CodePointText(g.Character) + " lies outside the " + std::to_string(pageWidth) +
                       "x" + std::to_string(pageHeight) + " page");
        Rectangle& r = g.Cropping;
        r.X = input.ReadInt32();
        r.Y = input.ReadInt32();
        r.Width = input.ReadInt32();
        r.Height = input.ReadInt32();
        // Offsets may be negative, sizes may not. The absolute value is taken in 64 bits because
        // the lowest 32-bit integer has no positive counterpart.
        if (std::abs(std::int64_t{r.X}) > 65536 || std::abs(std::int64_t{r.Y}) > 65536 || r.Width < 0 ||
            r.Height < 0 || r.Width > 65536 || r.Height > 65536)
            input.Fail("glyph " + CodePointText(g.Character) + " has an unusable cropping");
        g.LeftSideBearing = finite(input.ReadSingle(), "left side bearing");
        g.Width = finite(input.ReadSingle(), "glyph width");
        g.RightSideBearing = finite(input.ReadSingle(), "right side bearing");
        glyphs.push_back(g);
    }
    std::optional<char32_t> def;
    if (defaultCharacter != -1) {
        if (defaultCharacter < 0 || defaultCharacter > 0x10FFFF)
            input.Fail("default character " + std::to_string(defaultCharacter) + " is not a code point");
        def = static_cast<char32_t>(defaultCharacter);
    }
    // Duplicate glyphs and an absent default surface only in the constructor; they are reported
    // through Fail like the other table errors. No return follows, so this relies on Fail not
    // returning.
    try {
        return std::make_unique<SpriteFont>(texture, std::move(glyphs), lineSpacing, spacing, def);
    } catch (const std::invalid_argument& e) {
        input.Fail(e.what());
    }
}

} // namespace Framework
