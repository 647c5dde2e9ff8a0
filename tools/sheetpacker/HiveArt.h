#pragma once
// The hive place's placeholder sprites: the nest, its glow, hearts, mouth and teeth, the
// corruption's blots and tendril in "Monsters"; the goal and the overworld entry's cover in
// "Objects", with the burnt plant stalk and branches the verlet chains use.
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> HiveMonsterAnimations();
std::vector<Animation> HiveObjectAnimations();

} // namespace SheetPacker
