#pragma once
// The particle effects' sprites of the "Particles" sheet, drawn from code: flame tongues,
// streaks, puffs, dots, spinning casings and muzzle cones of a few frames each. Flames, pilots
// and cones carry their colour (their particles are drawn white); tracers and smoke are pale so
// that their colour curves tint them.
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> ParticleAnimations();

} // namespace SheetPacker
