#pragma once
// The glyph of one key code: its animation frames, shown in turn, and the label drawn inside.
#include "graphics/glyphs/ControllerVendorCode.h"
#include "graphics/glyphs/GameKeyCode.h"
#include "graphics/glyphs/GlyphSprite.h"

#include <string>
#include <vector>

namespace Zividuz::Engine {

struct ButtonGlyphDefinition {
    ControllerVendorCode vendor = ControllerVendorCode::AUTO;
    std::vector<GlyphSprite> animation;
    GameKeyCode key = GameKeyCode::None;
    std::string suffix;

    // The first frame measured with the label; nothing without frames.
    GlyphSprite::Measurement Measure(const Framework::SpriteFont& font) const
    {
        return animation.empty() ? GlyphSprite::Measurement{} : animation.front().Measure(font, suffix);
    }
};

} // namespace Zividuz::Engine
