#pragma once
// The level title's placeholder sprites for the "Menu" sheet: the game's name in the game's
// baked default font with a soft glow, a round flare, a horizontal streak (the flare's tail)
// and a small bright core. Each picture's pivot is its centre, so the four line up when drawn
// at one position. Unlike the other generated pictures these carry straight alpha (the sheet
// packer writes them as they are; the content reader premultiplies them at load).
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace ContentGenerator {

struct TitleSprite {
    std::string name; // "logo", "static_flare", "static_flare_tail", "static_flare_core"
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba; // top row first, straight alpha
    float pivotX = 0.0f;       // pixels from the top-left corner
    float pivotY = 0.0f;
};

// The font as the font baker writes it: the ".font" table and its page, decoded to RGBA.
struct BakedFontData {
    std::vector<uint8_t> table;
    int pageWidth = 0;
    int pageHeight = 0;
    std::vector<uint8_t> pageRgba;
};
// Reads "<contentRoot>/Fonts/DefaultFont.font" and its ".png" page; throws std::runtime_error
// naming the file when either is missing or malformed.
BakedFontData ReadDefaultFont(const std::filesystem::path& contentRoot);

// The four sprites, in that order. Throws std::runtime_error when the font lacks a letter of
// the name or its table is malformed.
std::vector<TitleSprite> TitleSprites(const BakedFontData& font);

} // namespace ContentGenerator
