#pragma once
// The placeholder sprites of the wall turrets in "Objects": the head pointing along +x around
// its pivot (idle and three shooting frames with the barrel kicked back and a flash at the
// muzzle), the same for the scout probe's teal-lit head, and the seating plate under it.
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> TurretObjectAnimations();

} // namespace SheetPacker
