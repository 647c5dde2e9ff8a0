#pragma once
// The placeholder sprites the humans' components draw from the "Objects" sheet: the flat energy
// shield's chain link and the link of the antenna that machines carry.
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> HumanObjectAnimations();

} // namespace SheetPacker
