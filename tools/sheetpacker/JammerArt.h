#pragma once
// The placeholder sprites of the jammer, C4 and grid devices in "Objects": for now the
// instant-kill grid's three 32 x 32 cells (off, armed glow, firing glow).
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> JammerObjectAnimations();

} // namespace SheetPacker
