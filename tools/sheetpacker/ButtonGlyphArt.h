#pragma once
// The placeholder pictures of the "Buttons" sheet, drawn from code: gamepad buttons (two
// frames: released, pressed), d-pads (a frame per direction: left, up, right, down, and for
// the pressed pad a fifth), sticks (four directions), mouse buttons and key caps (left piece,
// middle piece stretched under the label, right piece).
#include "SheetPacker.h"

namespace SheetPacker {

// Every picture the button-glyph table names, in a fixed order.
std::vector<Animation> ButtonGlyphAnimations();

} // namespace SheetPacker
