#pragma once
// The destructible props' placeholder sprites in "Objects": each kind's intact variants and
// ruins, the "_off" looks, the television channels, screens and displays, the fan's duct and
// rotor, the laboratory's glass, the obstacles' pieces and the four rivet panels.
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> PropObjectAnimations();

} // namespace SheetPacker
