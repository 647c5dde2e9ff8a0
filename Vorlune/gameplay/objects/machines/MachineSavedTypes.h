#pragma once

namespace Zividuz::Gameplay::Objects {

// Fills the save table's entries of every machine record; each machine adds its own here.
void RegisterMachineSavedTypes();

} // namespace Zividuz::Gameplay::Objects
