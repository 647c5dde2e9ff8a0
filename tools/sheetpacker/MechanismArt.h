#pragma once
// The placeholder sprites of the level's mechanisms in "Objects": the large door's panels,
// mounting plates, sheaths, motor and lock bolts.
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> MechanismObjectAnimations();

} // namespace SheetPacker
