#pragma once
// The chains' and lights' placeholder sprites in "Objects": the light halo's glow, the lamp cord
// and the large chain's strips, a plant stem strip and its leaves.
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> VerletObjectAnimations();

} // namespace SheetPacker
