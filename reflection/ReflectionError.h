#pragma once
#include <stdexcept>
#include <string>

namespace Reflection {

// A type described wrongly, a look-up that cannot be answered, or a value stored into a
// member of another type.
class ReflectionError : public std::runtime_error {
public:
    explicit ReflectionError(const std::string& message) : std::runtime_error(message) {}
};

} // namespace Reflection
