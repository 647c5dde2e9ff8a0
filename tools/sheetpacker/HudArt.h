#pragma once
// The heads-up display's placeholder sprites of the "Menu" sheet: cursors, the class bar's
// cells and separators, the energy bar's strips and the skill slots' frames and backgrounds.
// Mostly white, so that the display tints them.
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> HudAnimations();

} // namespace SheetPacker
