#pragma once
// The breakable obstacles' placeholder sprites in "Objects": for each strength a block of
// numbered 16-px tiles inside margin strips of that strength's width, with its damaged and
// destroyed looks.
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> ObstacleObjectAnimations();

} // namespace SheetPacker
