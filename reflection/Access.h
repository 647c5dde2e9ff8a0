#pragma once

namespace Reflection {

// Access level of a registered member. Serialisation maps public members only; the save
// binding maps members of any level.
enum class Access { Public, Protected, Private };

} // namespace Reflection
