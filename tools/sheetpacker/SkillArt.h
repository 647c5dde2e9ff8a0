#pragma once
// The combat skills' placeholder sprites: the spike armor's spikes and plates, the dash's claws,
// aim marker and soot stamp, the tentacle vortex's strip, harpoons and aim halves ("Monsters"),
// and their icons, one frame per skill level ("Menu").
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> CombatSkillAnimations();
std::vector<Animation> CombatSkillIcons();

} // namespace SheetPacker
