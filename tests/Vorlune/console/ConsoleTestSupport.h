#pragma once
// A console fed through the real console writer, a page-less font of fixed-width glyphs, and
// keyboard snapshots.
#include "../engine/ManualEngineTime.h"

#include "engine/console/ConsoleDisplay.h"
#include "engine/output/ConsoleOutput.h"

#include "Keyboard.h"
#include "SpriteFont.h"

#include <memory>
#include <string>
#include <vector>

namespace ConsoleTesting {

using namespace Zividuz::Engine;

// Printable ASCII, each 6 pixels wide; no full block unless asked.
inline std::unique_ptr<Framework::SpriteFont> FixedFont(bool withBlock = false)
{
    std::vector<Framework::Glyph> glyphs;
    auto add = [&](char32_t c) {
        Framework::Glyph g;
        g.Character = c;
        g.BoundsInTexture = Framework::Rectangle(0, 0, 5, 9);
        g.Cropping = Framework::Rectangle(0, 0, 6, 12);
        g.Width = 6.0f;
        glyphs.push_back(g);
    };
    for (char32_t c = U' '; c <= U'~'; ++c)
        if (c != U'`')
            add(c);
    if (withBlock)
        add(U'\u2588');
    return std::make_unique<Framework::SpriteFont>(nullptr, std::move(glyphs), 12, 0.0f, std::nullopt);
}

inline Framework::KeyboardState Held(std::initializer_list<Framework::Keys> keys)
{
    Framework::KeyboardState state;
    for (Framework::Keys k : keys)
        state.SetKey(k, true);
    return state;
}

struct ConsoleFixture {
    TestSupport::ManualEngineTime clock;
    ConsoleDisplay console{clock, [] { return KeyCombinationValue(GameKeyCode::OemTilde); }};
    ConsoleOutput output{nullptr, nullptr, false, &console};

    // The texts of a finished line's parts with their colours, as "fg/bg:text".
    std::vector<std::string> Line(int32_t index) const
    {
        std::vector<std::string> parts;
        for (const auto& p : console.LineParts(index))
            parts.push_back(std::to_string(p.foregroundColor) + "/" + std::to_string(p.backgroundColor) + ":" +
                            p.text);
        return parts;
    }
};

} // namespace ConsoleTesting
