#pragma once
// The placeholder sprites in "Sequences" of the sequence entrance: its sixteen shell parts and
// their glows, the background, the terminal's and the loading screen's frames and the three
// sequence pictures.
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> SequenceEntranceAnimations();

} // namespace SheetPacker
