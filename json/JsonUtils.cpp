/*
 * Holds the text and type helpers that the JSON code shares, all of them without state. Escaping
 * copies unchanged runs whole and breaks them only at a character that needs a code, while
 * unescaping goes character by character so that it can join surrogate pairs across two escapes.
 * The type helpers find element types from generic arguments and answer null where there are none.
 */
#include "JsonUtils.h"

#include "Type.h"
#include "Utf8.h"

namespace VorluneJson {

namespace {

// Gives 0 to 15 for a digit of either case and -1 for anything else, which UnescapeString takes as
// a malformed escape.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

constexpr char32_t replacement = 0xFFFD;

} // namespace

std::string JsonUtils::EscapeString(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + 8);
    AppendEscaped(out, text);
    return out;
}

void JsonUtils::AppendEscaped(std::string& out, std::string_view text)
{
    // Everything from start up to i is text not yet copied; it is appended in one piece when an
    // escape interrupts it.
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '"' && c != '\\' && static_cast<unsigned char>(c) >= 0x20)
            continue;
        char code = 0;
        switch (c) {
        case '"': code = '"'; break;
        case '\\': code = '\\'; break;
        case '\b': code = 'b'; break;
        case '\t': code = 't'; break;
        case '\n': code = 'n'; break;
        case '\f': code = 'f'; break;
        case '\r': code = 'r'; break;
        // This continues the for loop, not the switch, and leaves start alone, so the character
        // stays part of the current run.
        default: continue; // other control characters are copied as they are
        }
        out.append(text.substr(start, i - start));
        out += '\\';
        out += code;
        start = i + 1;
    }
    out.append(text.substr(start));
}

std::optional<std::string> JsonUtils::UnescapeString(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    // A high surrogate waits for its low half; one left alone becomes U+FFFD.
    char32_t pendingHigh = 0;
    // Must run before anything other than a low surrogate is appended, or the replacement for a
    // lone high half would land after the text that follows it.
    auto flush = [&] {
        if (pendingHigh != 0) {
            Framework::AppendUtf8(out, replacement);
            pendingHigh = 0;
        }
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '\\') {
            flush();
            out += c;
            continue;
        }
        if (i + 1 >= text.size())
            break; // a backslash at the end adds nothing
        const char code = text[++i];
        if (code != 'u') {
            flush();
            out += EscapeCodeToCharacter(code);
            continue;
        }
        char32_t unit = 0;
        std::size_t digits = 0;
        // A wrong digit fails the whole string, whereas running out of text merely ends the loop
        // with fewer than four digits.
        while (digits < 4 && i + 1 < text.size()) {
            const int d = HexDigit(text[i + 1]);
            if (d < 0)
                return std::nullopt;
            unit = unit * 16 + static_cast<char32_t>(d);
            ++i;
            ++digits;
        }
        if (digits < 4)
            break; // cut short by the end of the text: adds nothing
        if (unit >= 0xD800 && unit <= 0xDBFF) {
            flush();
            pendingHigh = unit;
        } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
            if (pendingHigh != 0) {
                // Each half carries ten bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                Framework::AppendUtf8(out, 0x10000 + ((pendingHigh - 0xD800) << 10) + (unit - 0xDC00));
                pendingHigh = 0;
            } else {
                Framework::AppendUtf8(out, replacement);
            }
        } else {
            flush();
            Framework::AppendUtf8(out, unit);
        }
    }
    // A high surrogate may still be waiting when the text ends or the loop breaks off early.
    flush();
    return out;
}

char JsonUtils::EscapeCodeToCharacter(char code)
{
    // The two tables are matched by index, so their order must stay in step. The loop runs over
    // the shorter one and never reaches 'u', which UnescapeString handles itself.
    for (std::size_t i = 0; i < escapeCharacters.size(); ++i)
        if (escapeCodes[i] == code)
            return escapeCharacters[i];
    return code;
}

// The comparison is exact, so "True" gives -1; the index in the table is the result, which fixes
// the order of its words.
int JsonUtils::BoolToInt(std::string_view text)
{
    for (std::size_t i = 0; i < boolValues.size(); ++i)
        if (boolValues[i] == text)
            return static_cast<int>(i);
    return -1;
}

const Reflection::Type* JsonUtils::GetArrayElementType(const Reflection::Type* type)
{
    if (type == nullptr)
        return nullptr;
    if (type->IsArray())
        return type->ElementType();
    if (!type->GenericArguments().empty())
        return type->GenericArguments()[0];
    // Looks one level up only, for a type that is not generic itself but derives directly from a
    // generic one.
    if (const Reflection::Type* base = type->BaseType(); base && !base->GenericArguments().empty())
        return base->GenericArguments()[0];
    return nullptr;
}

std::pair<const Reflection::Type*, const Reflection::Type*> JsonUtils::GetDictionaryElementTypes(
    const Reflection::Type* type)
{
    if (type == nullptr || type->GenericArguments().size() < 2)
        return {nullptr, nullptr};
    return {type->GenericArguments()[0], type->GenericArguments()[1]};
}

} // namespace VorluneJson
