#pragma once
// The placeholder sprites of the plain doors (four kinds), the block door, the flood gate and
// the glass walls in "Objects".
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> PlainDoorObjectAnimations();

} // namespace SheetPacker
