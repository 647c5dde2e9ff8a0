#pragma once
#include <algorithm>
#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace Reflection {
class Type;
}

namespace VorluneJson {

// Static helpers of the library: escaping, Boolean words, element types, buffer growth.
class JsonUtils {
public:
    static constexpr std::array<char, 7> escapeCharacters{'"', '\n', '\r', '\b', '\f', '\t', '\\'};
    static constexpr std::array<char, 8> escapeCodes{'"', 'n', 'r', 'b', 'f', 't', '\\', 'u'};
    static constexpr int unicodeEscape = 7;
    static constexpr std::array<std::string_view, 2> boolValues{"false", "true"};

    // Replaces exactly the seven escape characters by their two-character escapes.
    static std::string EscapeString(std::string_view text);
    static void AppendEscaped(std::string& out, std::string_view text);
    // Undoes escapes; \uXXXX gives UTF-16 units, and a pair of surrogates becomes one
    // character. Nothing (a null string) when a \u escape holds a non-hexadecimal digit.
    static std::optional<std::string> UnescapeString(std::string_view text);
    // The character an escape code stands for ('n' gives a line feed); others themselves.
    static char EscapeCodeToCharacter(char code);
    // 0 for "false", 1 for "true", -1 for anything else.
    static int BoolToInt(std::string_view text);
    static const Reflection::Type* GetArrayElementType(const Reflection::Type* type);
    static std::pair<const Reflection::Type*, const Reflection::Type*> GetDictionaryElementTypes(
        const Reflection::Type* type);

    // Grows `buffer` to at least n elements: to the larger of n and twice its size, the old
    // elements first. A buffer already large enough is left alone.
    template <class T>
    static void EnsureSize(std::vector<T>& buffer, std::size_t n)
    {
        if (buffer.size() >= n)
            return;
        buffer.resize(std::max(n, buffer.size() * 2));
    }
};

} // namespace VorluneJson
