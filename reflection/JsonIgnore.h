#pragma once

namespace Reflection {

// Member marker: the JSON serializer leaves the member out.
struct JsonIgnore {};

} // namespace Reflection
