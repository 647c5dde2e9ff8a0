#pragma once
// Rasterises a TrueType font into one page of white glyphs (the coverage as straight alpha,
// RGBA = (255, 255, 255, a), premultiplied by the content reader at load) and the glyph table that SpriteFont reads. The same font file and
// settings always give the same bytes. Only for trusted fonts: the rasteriser does not
// bounds-check font data.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace FontBaker {

struct BakedFont {
    std::vector<std::uint8_t> png;   // the page
    std::vector<std::uint8_t> table; // the ".font" payload
    int pageWidth = 0;
    int pageHeight = 0;
};

// One font the game ships.
struct FontRecipe {
    std::string assetName;       // under Content/, without extension ("Fonts/DefaultFont")
    std::filesystem::path ttf;   // a free font from the system's packages
    int pixelHeight;             // ascent + descent, in pixels
};

// The characters every game font carries: printable ASCII, Latin-1 and Latin Extended-A,
// Cyrillic, typographic punctuation, the euro sign, the full block (the console fills text
// backgrounds with it) and the replacement character.
std::vector<char32_t> GameCharacters();
// "Fonts/DefaultFont" and "Fonts/Small".
std::vector<FontRecipe> GameFonts();

constexpr int PageWidth = 256;
constexpr char32_t DefaultCharacter = U'?';

// Characters the font lacks are left out of the table. Throws std::runtime_error when the
// data is not a font or the default character is missing.
BakedFont Bake(std::span<const std::uint8_t> ttf, int pixelHeight, std::span<const char32_t> characters);

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path);

} // namespace FontBaker
