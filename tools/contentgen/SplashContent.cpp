#include "SplashContent.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace ContentGenerator {

namespace {

// 5 × 7 block letters of the game's name, one string per row ('#' set).
struct Letter {
    char c;
    std::array<std::string_view, 7> rows;
};
constexpr std::array<Letter, 7> letters{{
    {'V', {"#...#", "#...#", "#...#", "#...#", "#...#", ".#.#.", "..#.."}},
    {'O', {".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'R', {"####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
    {'L', {"#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
    {'U', {"#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
    {'N', {"#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
    {'E', {"#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
}};

const Letter& Find(char c)
{
    for (const Letter& letter : letters)
        if (letter.c == c)
            return letter;
    return letters[0];
}

void Fill(Picture& picture, int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b)
{
    for (int y = std::max(0, y0); y < std::min(picture.height, y0 + h); ++y)
        for (int x = std::max(0, x0); x < std::min(picture.width, x0 + w); ++x)
            picture.Set(x, y, r, g, b);
}

// The text in block letters of `scale` pixels per cell, one cell between letters, centred.
void DrawText(Picture& picture, std::string_view text, int centreY, int scale, uint8_t r, uint8_t g, uint8_t b)
{
    const int width = static_cast<int>(text.size()) * 6 * scale - scale;
    const int x0 = (picture.width - width) / 2;
    const int y0 = centreY - 7 * scale / 2;
    for (size_t i = 0; i < text.size(); ++i) {
        const Letter& letter = Find(text[i]);
        for (int row = 0; row < 7; ++row)
            for (int column = 0; column < 5; ++column)
                if (letter.rows[static_cast<size_t>(row)][static_cast<size_t>(column)] == '#')
                    Fill(picture, x0 + (static_cast<int>(i) * 6 + column) * scale, y0 + row * scale, scale, scale, r, g, b);
    }
}

uint8_t Mix(int a, int b, int t, int range) { return static_cast<uint8_t>(a + (b - a) * t / range); }

} // namespace

Picture SplashScreen()
{
    Picture splash(320, 120);
    // A vertical gradient from deep violet to near black, a thin frame, the name with a shadow.
    for (int y = 0; y < splash.height; ++y)
        for (int x = 0; x < splash.width; ++x)
            splash.Set(x, y, Mix(44, 8, y, splash.height - 1), Mix(18, 6, y, splash.height - 1),
                       Mix(64, 14, y, splash.height - 1));
    for (int x = 0; x < splash.width; ++x) {
        splash.Set(x, 0, 120, 60, 150);
        splash.Set(x, splash.height - 1, 120, 60, 150);
    }
    for (int y = 0; y < splash.height; ++y) {
        splash.Set(0, y, 120, 60, 150);
        splash.Set(splash.width - 1, y, 120, 60, 150);
    }
    DrawText(splash, "VORLUNE", 62, 6, 20, 4, 30);
    DrawText(splash, "VORLUNE", 58, 6, 214, 240, 120);
    return splash;
}

Picture SplashScreenLogos()
{
    // Three marks on black: a square, a ring and a diamond, each in its own colour.
    Picture logos(384, 64);
    Fill(logos, 0, 0, logos.width, logos.height, 0, 0, 0);
    Fill(logos, 64, 12, 40, 40, 190, 60, 60);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x) {
            const int dx = x * 2 - 39, dy = y * 2 - 39;
            const int d = dx * dx + dy * dy;
            if (d <= 39 * 39 && d >= 25 * 25)
                logos.Set(172 + x, 12 + y, 80, 170, 210);
            if (std::abs(dx) + std::abs(dy) <= 39)
                logos.Set(280 + x, 12 + y, 220, 200, 90);
        }
    return logos;
}

Picture DlcRibbon()
{
    // A corner ribbon: a diagonal gold band on dark, to be tinted by the chooser.
    Picture ribbon(48, 48);
    for (int y = 0; y < ribbon.height; ++y)
        for (int x = 0; x < ribbon.width; ++x) {
            const int band = x - y;
            if (band >= 12 && band < 26)
                ribbon.Set(x, y, 255, 255, 255);
            else
                ribbon.Set(x, y, 24, 18, 30);
        }
    return ribbon;
}

} // namespace ContentGenerator
