#pragma once
// The menu backgrounds' placeholder sprites: the jaws' teeth, muscles, mouths, spit and tongue
// segments in "MenuJaw"; the winter scene's sky, clouds, towers, ground, trees, logo, glow and
// snow in "MenuXmas". Shapes and gradients, each with the pivot the menu lays it out by.
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> MenuJawAnimations();
std::vector<Animation> MenuXmasAnimations();

} // namespace SheetPacker
