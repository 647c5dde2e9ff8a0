/*
 * Checks tags and project directory names, and cleans prefixes. ValidateTag judges Unicode
 * characters by their ICU category and measures length in UTF-16 units, while the other two work
 * byte by byte with small ASCII sets. Only SanitizePrefix changes its argument.
 */
#include "Validation.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace Oskvell {

// Scratch space shared by all SanitizePrefix calls, which therefore must not overlap across
// threads.
std::string Validation::stringBuilder;

namespace {

// Tab, line feed and U+0085 are control characters that IsAllowedCategory refuses, so they pass
// only through this list.
bool IsLatin1WhiteSpace(UChar32 c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0;
}

// Combining marks fall to the default: a precomposed accented letter passes, but a letter followed
// by a separate accent does not.
bool IsAllowedCategory(UChar32 c)
{
    switch (u_charType(c)) {
    case U_UPPERCASE_LETTER:
    case U_LOWERCASE_LETTER:
    case U_TITLECASE_LETTER:
    case U_MODIFIER_LETTER:
    case U_OTHER_LETTER:
    case U_DECIMAL_DIGIT_NUMBER:
    case U_CONNECTOR_PUNCTUATION:
    case U_DASH_PUNCTUATION:
    case U_START_PUNCTUATION:
    case U_END_PUNCTUATION:
    case U_INITIAL_PUNCTUATION:
    case U_FINAL_PUNCTUATION:
    case U_OTHER_PUNCTUATION:
    case U_SPACE_SEPARATOR:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_MATH_SYMBOL:
    case U_CURRENCY_SYMBOL:
    case U_MODIFIER_SYMBOL:
    case U_OTHER_SYMBOL:
        return true;
    default:
        return false;
    }
}

} // namespace

// An empty tag passes, since the loop never runs.
bool Validation::ValidateTag(std::string_view tag)
{
    std::size_t units = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(tag.data());
    const auto length = static_cast<std::int32_t>(tag.size());
    if (tag.size() > 4 * MaxTagUnits)
        return false; // more than 255 units whatever the characters
    for (std::int32_t i = 0; i < length;) {
        UChar32 c = 0;
        // Advances i past the whole character, so the loop has no step of its own, and makes c
        // negative on malformed input.
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            return false; // not UTF-8
        units += c > 0xFFFF ? 2 : 1;
        if (units > MaxTagUnits)
            return false;
        // Beyond U+FFFF a character is a surrogate pair in UTF-16, and halves are not printable.
        if (c > 0xFFFF || c == ',')
            return false;
        if (!IsLatin1WhiteSpace(c) && !IsAllowedCategory(c))
            return false;
    }
    return true;
}

// Keeps the order of what remains: "my-mod 2" becomes "mymod2". The result may be empty.
void Validation::SanitizePrefix(std::string& prefix)
{
    stringBuilder.clear();
    for (const char c : prefix) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_')
            stringBuilder.push_back(c);
    }
    prefix.assign(stringBuilder);
}

std::optional<std::string> Validation::CheckProjectDirectoryName(std::string_view name)
{
    if (name.empty())
        return "Enter a name for the project directory.";
    if (name.size() > MaxProjectDirectoryBytes)
        return "The project directory name is longer than " + std::to_string(MaxProjectDirectoryBytes) + " bytes.";
    // The character test below allows dots, so these two names must be refused here.
    if (name == "." || name == "..") {
        // Built by appending: GCC 12 at -O3 misreads "literal" + string as an overlapping copy.
        std::string message(1, '"');
        message.append(name).append("\" is not a folder name; choose another project directory name.");
        return message;
    }
    // Slashes and bytes outside ASCII match no range, so they are refused.
    for (const char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' ||
                             c == '_' || c == '-' || c == '.';
        if (!allowed)
            return "The project directory name may hold only letters, digits, blanks, '_', '-' and '.', as one "
                   "folder inside UserContent.";
    }
    return std::nullopt;
}

} // namespace Oskvell
