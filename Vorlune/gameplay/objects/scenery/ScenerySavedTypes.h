#pragma once

namespace Zividuz::Gameplay::Objects {

// The save records of the pools, rain areas, fogs and lightning bolts and their systems.
void RegisterScenerySavedTypes();

} // namespace Zividuz::Gameplay::Objects
