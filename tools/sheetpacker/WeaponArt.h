#pragma once
// The beam weapon's placeholder sprites in "Objects": its beam and its end cap, one frame a
// level, brighter and wider as the charge rises.
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> WeaponObjectAnimations();

} // namespace SheetPacker
