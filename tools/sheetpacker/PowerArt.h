#pragma once
// The placeholder sprites of the power devices in "Objects": the power node with its battery
// lamps, bars, doors and covers, the four looks of the wall switch, and the turbine's rotor.
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> PowerObjectAnimations();

} // namespace SheetPacker
