#pragma once
// The lamps' placeholder sprites in "Objects": a hanging shade and a small bulb, each as the
// lamp, its lit overlay and broken looks.
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> LampObjectAnimations();

} // namespace SheetPacker
