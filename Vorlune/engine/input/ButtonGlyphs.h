#pragma once
// The table that turns a key code into the picture shown in prompts and the controls menus: a
// labelled key cap, a mouse picture, or the pad family's button, direction or stick picture.
// Built once, after the "Buttons" sheet is in the sprite registry.
#include "graphics/glyphs/ButtonGlyphDefinition.h"
#include "graphics/glyphs/ControllerVendorCode.h"
#include "graphics/glyphs/GameKeyCode.h"

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>

namespace Zividuz::Graphics {
class SpritesheetContainer;
}

namespace Zividuz::Engine {

class ButtonGlyphs {
public:
    static constexpr size_t familyCount = static_cast<size_t>(ControllerVendorCode::COUNT);
    static constexpr size_t keyboardSlots = 256;
    static constexpr size_t mouseSlots = 5;
    static constexpr size_t analog2dSlots = 4;
    static constexpr size_t gamepadSlots = 25;

    // A picture the registry lacks stops the construction with its lookup error.
    ButtonGlyphs(const Graphics::SpritesheetContainer& sprites, bool isMacOs);

    // Null for a code outside every table or a family above the last; a negative family is the
    // first one. A keyboard code without a cap of its own, and the bare group codes, give "None".
    const ButtonGlyphDefinition* GetButtonGlyph(GameKeyCode code, int32_t family) const;

    // The label drawn inside a keyboard key's cap.
    static std::string KeyLabel(GameKeyCode code, bool isMacOs);

private:
    using Slot = std::optional<ButtonGlyphDefinition>;
    using GamepadTable = std::array<Slot, gamepadSlots>;
    using Analog2DTable = std::array<Slot, analog2dSlots>;

    GlyphSprite Sprite(const std::string& name, int32_t left, int32_t mid = -1, int32_t right = -1) const;
    void Gamepad(GamepadTable& table, GameKeyCode code, std::initializer_list<GlyphSprite> animation);
    void Analog2D(Analog2DTable& table, GameKeyCode code, std::initializer_list<GlyphSprite> animation);
    void Mouse(GameKeyCode code, std::initializer_list<GlyphSprite> animation);
    void Keyboard(GameKeyCode code, std::string label);
    void BuildFamily(ControllerVendorCode family);

    const Graphics::SpritesheetContainer& sprites;
    std::array<Slot, keyboardSlots> keyboard;
    std::array<Slot, mouseSlots> mouse;
    std::array<Analog2DTable, familyCount> analog2d;
    std::array<GamepadTable, familyCount> gamepads;
};

} // namespace Zividuz::Engine
