#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace Oskvell {

class Validation {
public:
    // Printable characters but the comma, at most 255 UTF-16 units; empty is valid.
    static bool ValidateTag(std::string_view tag);
    // Keeps the ASCII letters, digits and underscores, in place, through one reused builder.
    static void SanitizePrefix(std::string& prefix);
    // Why the name cannot be a new project's folder under "UserContent", or none when it can:
    // exactly one folder name of ASCII letters, digits, blanks, '_', '-' and '.'.
    static std::optional<std::string> CheckProjectDirectoryName(std::string_view name);

    static constexpr std::size_t MaxTagUnits = 255;
    static constexpr std::size_t MaxProjectDirectoryBytes = 63;

private:
    static std::string stringBuilder;
};

} // namespace Oskvell
