#pragma once
// The placeholder sprites of cocoons, upgrade jars and growing tentacles: the pod's shape and
// its quarter frames, jars, hearts and cracks in "Monsters", the jar labels and the burst splat
// in "Objects".
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> CocoonMonsterAnimations();
std::vector<Animation> CocoonObjectAnimations();

} // namespace SheetPacker
