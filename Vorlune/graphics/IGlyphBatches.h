#pragma once
// What a glyphed string draws through: sprites of the fast sprite batch and text of the text
// batch, both begun by the caller.
#include "Color.h"
#include "Vector2.h"

#include <string_view>

namespace Framework {
class SpriteFont;
}

namespace Zividuz::Graphics {
class Sprite;
}

namespace Zividuz::Engine {

class IGlyphBatches {
public:
    virtual ~IGlyphBatches() = default;
    // The sprite with its pivot at the position, drawn at the given size.
    virtual void DrawSprite(const Graphics::Sprite& sprite, Framework::Vector2 position, Framework::Vector2 size,
                            Framework::Color colour) = 0;
    virtual void DrawText(const Framework::SpriteFont& font, std::string_view text, Framework::Vector2 position,
                          Framework::Color colour) = 0;
};

} // namespace Zividuz::Engine
