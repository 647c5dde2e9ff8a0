#pragma once
// The placeholder sprites of the scout drone in "Objects": its body in three poses (rising,
// level, falling), each as four frames from fully banked to level, and its propellers in the
// same three poses, a blade spinning through four frames.
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> ScoutDroneObjectAnimations();

} // namespace SheetPacker
