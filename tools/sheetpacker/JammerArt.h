#pragma once
// The placeholder sprites of the jammer, C4 and grid devices in "Objects": the instant-kill
// grid's three 32 x 32 cells (off, armed glow, firing glow), the jammer with its antenna and
// lights, the receiver's four device frames, link, antenna and control light, and the C4 charge
// (its blast's splat is the hive's). Lights, glows and links are white: the game tints them.
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> JammerObjectAnimations();

} // namespace SheetPacker
