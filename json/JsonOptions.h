#pragma once
#include <cstdint>

namespace VorluneJson {

enum class JsonOptions : int32_t {
    NONE = 0,               // indented text, keys sorted, full type names
    MINIFIED = 1,           // no spaces or line ends, Booleans as 1 and 0, one-letter infinities
    TYPE_NAME_LOOKUP = 2,   // each type name once per document, later records hold its number
    DONT_SORT_KEYS = 4,     // text keeps member and dictionary order
};

constexpr JsonOptions operator|(JsonOptions a, JsonOptions b)
{
    return static_cast<JsonOptions>(static_cast<int32_t>(a) | static_cast<int32_t>(b));
}

constexpr bool HasOption(JsonOptions options, JsonOptions flag)
{
    return (static_cast<int32_t>(options) & static_cast<int32_t>(flag)) != 0;
}

} // namespace VorluneJson
