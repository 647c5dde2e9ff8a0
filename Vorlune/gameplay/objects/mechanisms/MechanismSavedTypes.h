#pragma once

namespace Zividuz::Gameplay::Objects {

// Fills the save table's entries of every mechanism record; each mechanism adds its own here.
void RegisterMechanismSavedTypes();

} // namespace Zividuz::Gameplay::Objects
