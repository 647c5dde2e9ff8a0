/*
 * Makes the title sprites in memory as straight-alpha RGBA pictures. ReadDefaultFont loads the
 * baked glyph table and decodes its page, and TitleSprites hands that data to Logo, which parses
 * the table through ReadGlyphs, lays out the name and adds a glow. Radial and Streak need no font
 * and compute their alpha from distance alone. The pictures all start fully transparent in Make,
 * and pixels are written with Put only where there is something to show. Malformed input ends in
 * std::runtime_error, so no partial sprite list is returned.
 */
#include "TitleContent.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string_view>

namespace ContentGenerator {

namespace {

// Logo looks up each of these characters in the font and throws if one is missing. The logo's
// width follows from their advances.
constexpr std::string_view gameName = "VORLUNE";
constexpr int logoScale = 2; // font pixels to logo pixels
// Counted in logo pixels, after scaling. Logo derives its margin from it, so a larger glow also
// enlarges the picture.
constexpr int glowRadius = 4;

std::vector<uint8_t> ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path.string());
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian reads over the font table, refusing to run past its end.
class TableReader {
public:
    // The span doesn't own the bytes, so the table must outlive the reader.
    explicit TableReader(std::span<const uint8_t> bytes) : bytes(bytes) {}
    int32_t Int()
    {
        // `at` moves only after this check passes, so it never exceeds the size and the unsigned
        // subtraction can't wrap.
        if (bytes.size() - at < 4)
            throw std::runtime_error("the default font's table ends early");
        // Assembled byte by byte, so the result doesn't depend on the host's byte order: 10 01 00
        // 00 in hex reads as 0x0110, or 272.
        const uint32_t v = static_cast<uint32_t>(bytes[at]) | static_cast<uint32_t>(bytes[at + 1]) << 8 |
                           static_cast<uint32_t>(bytes[at + 2]) << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
        at += 4;
        return static_cast<int32_t>(v);
    }
    float Single()
    {
        const int32_t bits = Int();
        float v;
        static_assert(sizeof v == sizeof bits);
        // Copying the bits reinterprets them as a float without breaking the aliasing rules that a
        // pointer cast would.
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }

private:
    std::span<const uint8_t> bytes;
    size_t at = 0;
};

struct Glyph {
    int pageX, pageY, w, h, top;
    float bearing, advance;
};

// The fields have no names or tags in the table, so the order of the reads is the format. Values
// that aren't needed must still be read to move past them.
std::map<char32_t, Glyph> ReadGlyphs(const BakedFontData& font, int& lineSpacing)
{
    TableReader in(font.table);
    // The size is tested first, so the four-character view is never formed over a shorter table.
    if (font.table.size() < 4 || std::string_view(reinterpret_cast<const char*>(font.table.data()), 4) != "VFNT")
        throw std::runtime_error("the default font's table is not a baked font");
    in.Int(); // the magic
    in.Int(); // version
    lineSpacing = in.Int();
    in.Single(); // spacing
    in.Int();    // default character
    const int32_t count = in.Int();
    // A glyph takes twelve 4-byte fields, 48 bytes, so a 1000-byte table can claim at most 20.
    // This rejects absurd counts before the loop; the header isn't subtracted, and a table that is
    // still too short is caught by TableReader.
    if (count < 0 || static_cast<size_t>(count) > font.table.size() / 48)
        throw std::runtime_error("the default font's glyph count is out of range");
    std::map<char32_t, Glyph> glyphs;
    for (int32_t i = 0; i < count; ++i) {
        const auto c = static_cast<char32_t>(in.Int());
        Glyph g{};
        g.pageX = in.Int();
        g.pageY = in.Int();
        g.w = in.Int();
        g.h = in.Int();
        in.Int(); // cropping x
        g.top = in.Int();
        in.Int(); // cell width
        in.Int(); // cell height
        g.bearing = in.Single();
        // Read in its own statement because two reads inside one expression could happen in either
        // order.
        const float width = in.Single();
        g.advance = g.bearing + width + in.Single();
        // Logo indexes the page with these values and makes no check of its own, so it relies on
        // this test. `top` isn't covered, which is why Logo clips what it draws.
        if (g.w < 0 || g.h < 0 || g.pageX < 0 || g.pageY < 0 || g.pageX + g.w > font.pageWidth ||
            g.pageY + g.h > font.pageHeight)
            throw std::runtime_error("a glyph of the default font lies outside its page");
        glyphs[c] = g;
    }
    return glyphs;
}

// Maps 0 to 1 onto 0 to 255 with rounding and clamps the rest, so 0.5 becomes 128.
uint8_t Byte(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v * 255.0), 0L, 255L)); }

TitleSprite Make(std::string name, int width, int height)
{
    TitleSprite s;
    s.name = std::move(name);
    s.width = width;
    s.height = height;
    s.rgba.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    s.pivotX = static_cast<float>(width) / 2.0f;
    s.pivotY = static_cast<float>(height) / 2.0f;
    return s;
}

// Does no bounds check; callers must pass coordinates inside the sprite. It replaces the pixel,
// with no blending.
void Put(TitleSprite& s, int x, int y, uint8_t r, uint8_t g, uint8_t b, double alpha)
{
    uint8_t* p = &s.rgba[(static_cast<size_t>(y) * static_cast<size_t>(s.width) + static_cast<size_t>(x)) * 4];
    p[0] = r;
    p[1] = g;
    p[2] = b;
    p[3] = Byte(alpha);
}

// The name's coverage at logo scale, with room for the glow around it.
TitleSprite Logo(const BakedFontData& font)
{
    int lineSpacing = 0;
    const std::map<char32_t, Glyph> glyphs = ReadGlyphs(font, lineSpacing);
    // The pen stays fractional and only the drawn position is rounded, so errors don't add up.
    // With no bearing and an advance of 7.4, glyphs land at 0, 7 and 15, not at 0, 7 and 14.
    double pen = 0.0;
    std::vector<std::pair<const Glyph*, int>> placed;
    for (char c : gameName) {
        const auto it = glyphs.find(static_cast<char32_t>(c));
        if (it == glyphs.end())
            throw std::runtime_error(std::string("the default font lacks '") + c + "'");
        // Points into `glyphs`, which stays unchanged until Logo returns.
        placed.emplace_back(&it->second, static_cast<int>(std::lround(pen + it->second.bearing)));
        pen += it->second.advance;
    }
    const int textWidth = static_cast<int>(std::ceil(pen)) * logoScale;
    const int textHeight = lineSpacing * logoScale;
    // The glow reaches at most 4 pixels, so a margin of 6 keeps a 2 pixel clear border around text
    // that fits its box.
    const int margin = glowRadius + 2;
    const int width = textWidth + 2 * margin, height = textHeight + 2 * margin;
    std::vector<double> coverage(static_cast<size_t>(width) * static_cast<size_t>(height), 0.0);
    for (const auto& [g, x0] : placed)
        for (int gy = 0; gy < g->h; ++gy)
            for (int gx = 0; gx < g->w; ++gx) {
                // The offset of 3 picks the page's alpha channel, which serves as coverage; the
                // page's colour is ignored.
                const size_t texel = (static_cast<size_t>(g->pageY + gy) * static_cast<size_t>(font.pageWidth) +
                                      static_cast<size_t>(g->pageX + gx)) * 4 + 3;
                const double a = font.pageRgba[texel] / 255.0;
                // Each font pixel becomes a 2 by 2 block, which keeps the edges crisp.
                for (int sy = 0; sy < logoScale; ++sy)
                    for (int sx = 0; sx < logoScale; ++sx) {
                        const int x = margin + (x0 + gx) * logoScale + sx;
                        const int y = margin + (g->top + gy) * logoScale + sy;
                        if (x >= 0 && x < width && y >= 0 && y < height)
                            coverage[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] = a;
                    }
            }
    TitleSprite logo = Make("logo", width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            // The glow: the strongest nearby coverage, fading with distance.
            double glow = 0.0;
            for (int dy = -glowRadius; dy <= glowRadius; ++dy)
                for (int dx = -glowRadius; dx <= glowRadius; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sx >= width || sy < 0 || sy >= height)
                        continue;
                    // Distance is divided by 5, one more than the radius, so a neighbour 4 pixels
                    // away still adds a little. At distance 2, d is 0.4 and full coverage gives
                    // 0.6 squared, 0.36, or an alpha of 0.162 after the 0.45 below.
                    const double d = std::sqrt(static_cast<double>(dx * dx + dy * dy)) / (glowRadius + 1);
                    if (d < 1.0)
                        glow = std::max(glow, coverage[static_cast<size_t>(sy) * static_cast<size_t>(width) +
                                                       static_cast<size_t>(sx)] * (1.0 - d) * (1.0 - d));
                }
            const double text = coverage[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)];
            const double alpha = std::max(text, glow * 0.45);
            // Besides leaving empty pixels at zero, this keeps the division below from dividing by
            // zero.
            if (alpha <= 0.0)
                continue;
            // Pale text over a cyan glow.
            const double t = text / alpha;
            Put(logo, x, y, Byte((90 + (235 - 90) * t) / 255), Byte((200 + (245 - 200) * t) / 255), 255, alpha);
        }
    return logo;
}

// Alpha falling off as (1 - d)^power from the centre, d the distance in units of the half-size
// less one pixel (the border stays clear).
TitleSprite Radial(std::string name, int size, uint8_t r, uint8_t g, uint8_t b, double power)
{
    TitleSprite s = Make(std::move(name), size, size);
    // For size 64 the reach is 31, and an edge pixel's centre lies 31.5 from the middle, so it
    // falls outside. The half-pixel offsets below measure from pixel centres and keep the disc
    // symmetric.
    const double half = size / 2.0, reach = half - 1.0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const double dx = (x + 0.5 - half) / reach, dy = (y + 0.5 - half) / reach;
            const double d = std::sqrt(dx * dx + dy * dy);
            if (d < 1.0)
                Put(s, x, y, r, g, b, std::pow(1.0 - d, power));
        }
    return s;
}

// A thin horizontal streak, brightest at the middle and fading to both ends.
TitleSprite Streak()
{
    TitleSprite s = Make("static_flare_tail", 192, 8);
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x) {
            const double dx = std::abs((x + 0.5 - s.width / 2.0) / (s.width / 2.0 - 1.0));
            // With a height of 8 the reach is 3, so the outer rows, 3.5 from the middle, stay
            // clear and six rows are drawn.
            const double dy = std::abs((y + 0.5 - s.height / 2.0) / (s.height / 2.0 - 1.0));
            if (dx >= 1.0 || dy >= 1.0)
                continue;
            const double a = std::pow(1.0 - dx, 2.0) * std::pow(1.0 - dy, 1.5);
            if (a > 0.0)
                Put(s, x, y, 150, 210, 255, a);
        }
    return s;
}

} // namespace

BakedFontData ReadDefaultFont(const std::filesystem::path& contentRoot)
{
    const auto base = contentRoot / "Fonts" / "DefaultFont";
    BakedFontData font;
    font.table = ReadAll(base.string() + ".font");
    const std::vector<uint8_t> png = ReadAll(base.string() + ".png");
    int w = 0, h = 0, n = 0;
    // The final 4 makes stb_image return RGBA whatever the file holds; `n` only receives the
    // file's own channel count and isn't used.
    uint8_t* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &w, &h, &n, 4);
    if (pixels == nullptr)
        throw std::runtime_error("cannot decode " + base.string() + ".png");
    font.pageWidth = w;
    font.pageHeight = h;
    // Copied into the vector because the decoder's buffer has to be released with stbi_image_free.
    font.pageRgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    stbi_image_free(pixels);
    return font;
}

std::vector<TitleSprite> TitleSprites(const BakedFontData& font)
{
    std::vector<TitleSprite> sprites;
    sprites.push_back(Logo(font));
    sprites.push_back(Radial("static_flare", 64, 120, 190, 255, 2.0));
    sprites.push_back(Streak());
    sprites.push_back(Radial("static_flare_core", 16, 255, 255, 255, 1.5));
    return sprites;
}

} // namespace ContentGenerator
