#pragma once
// The creature's placeholder sprites of the "Monsters" sheet, drawn from code: bodies with a
// centred pivot, tendril segments with their pivot at the left middle.
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> CreatureAnimations();

} // namespace SheetPacker
