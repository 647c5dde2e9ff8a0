#pragma once
// The placeholder sprites of the level goal, the level summary board and the elevator in
// "Objects".
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> GoalObjectAnimations();

} // namespace SheetPacker
