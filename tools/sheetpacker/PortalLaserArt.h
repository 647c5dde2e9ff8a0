#pragma once
// The placeholder sprites in "Objects" of the portals, the laser tripwires, the palm lock and
// the demo interaction spot (a crate lid before and after it is pulled).
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> PortalLaserObjectAnimations();

} // namespace SheetPacker
