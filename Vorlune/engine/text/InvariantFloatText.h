#pragma once
// The shortest text that reads back as the same number ('.' as the decimal separator,
// "inf" and "nan" for the special values): what scripts see of a float, what the log
// writes and what the number routines fall back on.
#include <cstddef>
#include <span>
#include <string>

namespace Zividuz::Engine {

class InvariantFloatText {
public:
    // Enough for any float or double.
    static constexpr std::size_t maxLength = 32;

    // Writes into characters (at least maxLength long) and returns the count written.
    static std::size_t Write(float value, std::span<char> characters) noexcept;
    static std::size_t Write(double value, std::span<char> characters) noexcept;
    static std::string ToString(float value);
    static std::string ToString(double value);
};

} // namespace Zividuz::Engine
