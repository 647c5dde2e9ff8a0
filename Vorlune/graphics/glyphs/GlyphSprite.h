#pragma once
// One picture of a button glyph: frames of a sprite collection for the left part, the middle
// part stretched under a label, and the right part (-1: none).
#include "SpriteFont.h"
#include "Vector2.h"

#include <cstdint>
#include <string_view>

namespace Zividuz::Graphics {
class SpriteCollection;
}

namespace Zividuz::Engine {

struct GlyphSprite {
    const Graphics::SpriteCollection* sprite = nullptr;
    int32_t left = -1;
    int32_t mid = -1;
    int32_t right = -1;

    struct Measurement {
        Framework::Vector2 size;
        float textWidth = 0.0f;
    };
    // Width: the left frame, the text when there is a middle frame, the right frame; height:
    // the left frame's height below its pivot, truncated.
    Measurement Measure(const Framework::SpriteFont& font, std::string_view text) const;
};

} // namespace Zividuz::Engine
