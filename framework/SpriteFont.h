#pragma once
// A bitmap font: one texture page and a table of glyphs cut from it. Baked by
// tools/fontbaker; stored as "<name>.png" (the page, white with the coverage as alpha) beside
// "<name>.font" (the table, read by Read below).
#include "ContentReader.h"
#include "Rectangle.h"
#include "Vector2.h"

#include <array>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Framework {

class Texture2D;

struct Glyph {
    char32_t Character = 0;
    Rectangle BoundsInTexture; // the glyph's pixels on the page
    // X, Y: where those pixels go relative to the pen after the left side bearing, with Y
    // measured from the top of the line; Width, Height: the glyph's cell.
    Rectangle Cropping;
    float LeftSideBearing = 0.0f;
    float Width = 0.0f;
    float RightSideBearing = 0.0f;

    float WidthIncludingBearings() const { return LeftSideBearing + Width + RightSideBearing; }
};

class SpriteFont {
public:
    static constexpr std::array<std::uint8_t, 4> FileMagic = {'V', 'F', 'N', 'T'};
    static constexpr std::int32_t FileVersion = 1;
    static constexpr const char* FileExtension = "font";
    static constexpr std::size_t GlyphRecordSize = 48;

    // Throws std::invalid_argument for a repeated character or an absent default character.
    SpriteFont(Texture2D* texture, std::vector<Glyph> glyphs, int lineSpacing, float spacing,
               std::optional<char32_t> defaultCharacter);

    Texture2D* Texture() const { return texture; }
    int LineSpacing() const { return lineSpacing; }
    void SetLineSpacing(int value) { lineSpacing = value; }
    // Extra advance after every character.
    float Spacing() const { return spacing; }
    void SetSpacing(float value) { spacing = value; }
    // Drawn in place of characters the font lacks; without one, such text is refused.
    std::optional<char32_t> DefaultCharacter() const { return defaultCharacter; }
    void SetDefaultCharacter(std::optional<char32_t> c);

    // The characters the font has, ascending.
    const std::vector<char32_t>& Characters() const { return characters; }
    bool HasCharacter(char32_t c) const { return glyphs.contains(c); }
    // nullptr when the font lacks the character.
    const Glyph* FindGlyph(char32_t c) const;
    // The glyph drawn for c: its own, else the default character's; nullptr when neither.
    const Glyph* ResolveGlyph(char32_t c) const;

    // Width of the widest line (each character adds its bearings, width and Spacing) and
    // LineSpacing per line; "\n" starts a line, "\r" is ignored. Throws std::invalid_argument
    // for a character the font cannot draw.
    Vector2 MeasureString(std::string_view utf8) const;

    // The table payload (after the manager opened "<name>.font"); the page is loaded
    // through the same manager as the Texture2D asset of the same name.
    static std::unique_ptr<SpriteFont> Read(ContentReader& input);
    // The table alone, its glyphs checked against a page of the given size.
    static std::unique_ptr<SpriteFont> ReadTable(ContentReader& input, Texture2D* texture, int pageWidth,
                                                 int pageHeight);

private:
    Texture2D* texture;
    std::unordered_map<char32_t, Glyph> glyphs;
    std::vector<char32_t> characters;
    int lineSpacing;
    float spacing;
    std::optional<char32_t> defaultCharacter;
};

} // namespace Framework
