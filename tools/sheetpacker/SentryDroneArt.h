#pragma once
// The placeholder sprites of the sentry drone in "Objects": a round hull with a gun pod below
// and a red eye, upright about its middle; its rotor struts swing through the frames. The
// damaged set is scorched, dented and its eye dim.
#include "SheetPacker.h"

#include <vector>

namespace SheetPacker {

std::vector<Animation> SentryDroneObjectAnimations();

} // namespace SheetPacker
