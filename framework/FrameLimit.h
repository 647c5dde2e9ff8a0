#pragma once
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace Framework {

// A positive frame count from an environment variable (smoke runs stop after it); nothing
// when the variable is unset or not a positive whole number.
inline std::optional<int64_t> FrameLimitFromEnvironment(const char* variable)
{
    const char* text = std::getenv(variable);
    if (!text)
        return std::nullopt;
    const std::string_view s(text);
    int64_t value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size() || value <= 0)
        return std::nullopt;
    return value;
}

} // namespace Framework
