#pragma once
// The grab tendril's placeholder sprites of the "Monsters" sheet: jaws pivoted at their hinge,
// the bite, tendril strands and bowel ropes pivoted at their root (left middle).
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> GrabAnimations();

} // namespace SheetPacker
