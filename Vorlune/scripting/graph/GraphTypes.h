#pragma once

namespace Zividuz::Scripting {

// Registers the types a script's values may have at run time (every circuit node and
// compound, markers' positions, sweep events, NULL), so that an object handed back by a
// call is known by its own type. Safe to call more than once.
void RegisterGraphTypes();

} // namespace Zividuz::Scripting
