#pragma once
// Placeholder sprites of the infiltrator's and exterminator's skills and of the roar: net threads
// and rope, armour plates, the camouflage aura, the roar's marks and the skills' menu icons.
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> SkillMonsterAnimations();
std::vector<Animation> SkillObjectAnimations();
std::vector<Animation> SkillMenuAnimations();

} // namespace SheetPacker
