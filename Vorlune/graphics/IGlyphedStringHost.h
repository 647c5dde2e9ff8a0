#pragma once
// What a glyphed string asks of the engine: the default font, the glyph of a key code for the
// gamepad family in use (the button-glyph table), and the game-step counter.
#include "graphics/glyphs/ButtonGlyphDefinition.h"
#include "graphics/glyphs/GameKeyCode.h"

#include <cstdint>

namespace Framework {
class SpriteFont;
}

namespace Zividuz::Engine {

class IGlyphedStringHost {
public:
    virtual ~IGlyphedStringHost() = default;
    // Null before a locale is active.
    virtual const Framework::SpriteFont* DefaultFont() const = 0;
    // Null when the code has no glyph for the current gamepad family.
    virtual const ButtonGlyphDefinition* GetButtonGlyph(GameKeyCode code) const = 0;
    virtual uint64_t CurrentPhysicsFrame() const = 0;
};

} // namespace Zividuz::Engine
