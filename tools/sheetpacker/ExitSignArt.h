#pragma once
// The exit signs' placeholder sprites in "Objects": a dark and a lit panel, one arrow per
// direction (right, right up, right down, left down, left up, left).
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> ExitSignObjectAnimations();

} // namespace SheetPacker
