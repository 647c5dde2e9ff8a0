/*
 * Reads the text form of a document through one cursor, position, moving over text. A caller opens
 * a container with a NullCheckBegin method, reads names and values with NextObjectValue or
 * NextArrayValue between them, and closes it with EndObject or EndArray, which keeps depth
 * balanced. ReadValue turns a scalar into a Value through Convert. TryReadNumberInto and
 * TryReadTextInto are quick paths that write straight into a field and return false, with the
 * cursor still before the value, when the general path has to take over. Text without escapes is
 * handed out as views into the document, which must outlive them.
 */
#include "JsonReader.h"

#include "CachedType.h"
#include "IntegerKind.h"
#include "JsonException.h"
#include "JsonSyntaxError.h"
#include "JsonUtils.h"
#include "NumberText.h"
#include "NumericCast.h"
#include "Reflection.h"
#include "TextExcerpt.h"
#include "Utf8.h"

#include <array>
#include <charconv>
#include <cstring>
#include <iterator>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace VorluneJson {

using Reflection::TypeCode;
using Reflection::Value;

namespace {

// Length announced by a lead byte. A stray continuation byte or an impossible lead counts as 1, so
// the result is never 0.
std::size_t Utf8Length(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// True for bytes of the form 10xxxxxx, the inner bytes of a character; an excerpt must not begin
// with one.
bool IsContinuation(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Expands the one-letter minified forms of the infinities and not-a-number.
std::string_view Expand(std::string_view text)
{
    if (text == "I") return "Infinity";
    if (text == "N") return "NaN";
    if (text == "i") return "-Infinity";
    return text;
}

// The first character of a UTF-8 text as one UTF-16 unit.
char16_t FirstUnit(std::string_view text)
{
    std::size_t length = 0;
    return Framework::FirstCharacterUnit(text, length);
}

// Tries the cheapest parse first and the most lenient last. Under 19 digits a 64-bit type cannot
// overflow, and for narrower types from_chars reports the overflow itself.
template <class I>
std::optional<I> ParseInteger(std::string_view text)
{
    // Plain decimal digits, the common case, need none of the leniency below.
    if (!text.empty() && text.size() < 19 && text[0] >= '0' && text[0] <= '9') {
        I value{};
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        // The end test refuses "2.5", where from_chars stops at the point after reading 2.
        if (error == std::errc() && end == text.data() + text.size())
            return value;
    }
    // Whole numbers are tried as integers before the floating-point step, because a double holds
    // only 53 bits exactly: 9007199254740993 would come back as 9007199254740992.
    if constexpr (std::is_signed_v<I>) {
        auto value = NumberText::ParseSigned(text);
        if (value && std::in_range<I>(*value))
            return static_cast<I>(*value);
    } else {
        auto value = NumberText::ParseUnsigned(text);
        if (value && std::in_range<I>(*value))
            return static_cast<I>(*value);
    }
    // Then as a floating-point number rounded half to even (2.5 gives 2).
    if (auto d = NumberText::ParseDouble(Expand(text)))
        return Framework::CheckedRoundHalfEven<I>(*d);
    return std::nullopt;
}

// Digits that fit the mantissa exactly, divided once by an exact power of ten: correctly
// rounded, the same as NumberText's parse of the same text. False when they do not fit.
template <class F>
bool ShortDecimal(bool negative, uint64_t mantissa, int fraction, F& value)
{
    // 2^24 for float and 2^53 for double: every whole number up to this limit is exact in F. The
    // powers of ten are exact up to 10^10 and 10^22, and the table entries beyond 10^10 are not
    // reached for float. With both operands exact, the single division rounds only once.
    constexpr uint64_t exactMantissa = uint64_t{1} << std::numeric_limits<F>::digits;
    constexpr int exactPowers = std::is_same_v<F, float> ? 10 : 22;
    static constexpr F powers[] = {F(1e0),  F(1e1),  F(1e2),  F(1e3),  F(1e4),  F(1e5),  F(1e6),  F(1e7),
                                   F(1e8),  F(1e9),  F(1e10), F(1e11), F(1e12), F(1e13), F(1e14), F(1e15),
                                   F(1e16), F(1e17), F(1e18), F(1e19), F(1e20), F(1e21), F(1e22)};
    if (mantissa > exactMantissa || fraction > exactPowers)
        return false;
    // For "123.45" the mantissa is 12345 and the fraction 2, giving 12345 / 100. The sign is
    // applied afterwards, so "-0.0" keeps its negative zero.
    const F magnitude = static_cast<F>(mantissa) / powers[fraction];
    value = negative ? -magnitude : magnitude;
    return true;
}

// Copying through memcpy allows any alignment, which a cast to W* would not.
template <class W>
W Load(const char* at)
{
    W word;
    std::memcpy(&word, at, sizeof word);
    return word;
}

// Member names are short and of many lengths: compared a word at a time (the last word
// overlapping the one before), so that no loop exit depends on the length.
bool SameBytes(const char* a, const char* b, std::size_t n)
{
    // With 13 bytes the loop compares bytes 0 to 7 and the final word bytes 5 to 12. With exactly
    // 8 the loop does not run and the final word covers everything.
    if (n >= 8) {
        for (std::size_t i = 0; i + 8 < n; i += 8)
            if (Load<uint64_t>(a + i) != Load<uint64_t>(b + i))
                return false;
        return Load<uint64_t>(a + n - 8) == Load<uint64_t>(b + n - 8);
    }
    // Two overlapping halves: for 6 bytes these are 0 to 3 and 2 to 5.
    if (n >= 4)
        return Load<uint32_t>(a) == Load<uint32_t>(b) && Load<uint32_t>(a + n - 4) == Load<uint32_t>(b + n - 4);
    // For 1 to 3 bytes the first, middle and last positions cover every byte: 0, 1, 2 for three,
    // and 0, 1, 1 for two.
    return n == 0 || (a[0] == b[0] && a[n / 2] == b[n / 2] && a[n - 1] == b[n - 1]);
}

} // namespace

// The text is not copied: the caller's buffer has to outlive the reader and every view it hands
// out.
JsonReader::JsonReader(std::string_view text) : text(text) {}

// Reads the stream to its end at once. text is a view of owned, so owned has to be initialised
// first and must not change while views are in use.
JsonReader::JsonReader(std::istream& stream)
    : owned(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()), text(owned)
{
}

// Frees the copy made from a stream, which ends the life of all views into it. text is reset too,
// as it would otherwise point at freed memory.
void JsonReader::Dispose()
{
    owned.clear();
    owned.shrink_to_fit();
    text = {};
    position = 0;
}

void JsonReader::Start()
{
    position = 0;
}

// Returns the length in bytes of the white space character at a position, or 0 if there is none.
// The position must be inside the text. A multi-byte character cut off by the end of the text does
// not count.
std::size_t JsonReader::WhiteSpaceAt(std::size_t at) const
{
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x80)
        return (c == ' ' || (c >= '\t' && c <= '\r')) ? 1 : 0;
    const std::string_view rest = text.substr(at);
    // U+0085, U+00A0
    if (c == 0xC2 && rest.size() >= 2 && (rest[1] == '\x85' || rest[1] == '\xA0'))
        return 2;
    if (rest.size() < 3)
        return 0;
    const auto b1 = static_cast<unsigned char>(rest[1]);
    const auto b2 = static_cast<unsigned char>(rest[2]);
    if (c == 0xE1 && b1 == 0x9A && b2 == 0x80) // U+1680
        return 3;
    // The lower bound on b2 is needed because b2 <= 0x8A alone also holds for ASCII bytes, which
    // cannot continue a character.
    if (c == 0xE2 && b1 == 0x80 && (b2 <= 0x8A || b2 == 0xA8 || b2 == 0xA9 || b2 == 0xAF) && b2 >= 0x80)
        return 3; // U+2000..U+200A, U+2028, U+2029, U+202F
    if (c == 0xE2 && b1 == 0x81 && b2 == 0x9F) // U+205F
        return 3;
    if (c == 0xE3 && b1 == 0x80 && b2 == 0x80) // U+3000
        return 3;
    return 0;
}

// Passes over runs of space, tab, CR and LF 16 bytes at a time. It may stop while still on white
// space: near the end of the text, at a rarer kind, or at once where SSE2 is not available.
// SkipOtherWhiteSpace deals with what is left.
void JsonReader::SkipIndentation()
{
#if defined(__SSE2__)
    const char* const base = text.data();
    while (position + 16 <= text.size()) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + position));
        const __m128i space = _mm_or_si128(
            _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8(' ')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))),
            _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\t'))));
        // One bit for each byte that is not white space. The complement also sets the upper 16
        // bits, which stand for no byte and are masked off. The zero test must come before
        // __builtin_ctz, whose result for 0 is undefined.
        const unsigned other = ~static_cast<unsigned>(_mm_movemask_epi8(space)) & 0xFFFFu;
        if (other != 0) {
            position += static_cast<std::size_t>(__builtin_ctz(other));
            return;
        }
        position += 16;
    }
#endif
}

void JsonReader::SkipOtherWhiteSpace()
{
    while (position < text.size()) {
        const std::size_t n = WhiteSpaceAt(position);
        if (n == 0)
            return;
        position += n;
    }
}

// The whole UTF-8 character at the cursor, for error messages. It is empty at the end of the text,
// and shorter than its lead byte announces if the text breaks off inside it.
std::string_view JsonReader::CurrentCharacter() const
{
    if (position >= text.size())
        return {};
    const std::size_t length = Utf8Length(static_cast<unsigned char>(text[position]));
    return text.substr(position, length);
}

void JsonReader::UnexpectedToken() const
{
    // Past the last character there is no token to show: the text ended too soon.
    if (position >= text.size())
        throw JsonSyntaxError::CreateUnexpectedEndOfStream(this);
    throw JsonSyntaxError::CreateUnexpectedToken(this, CurrentCharacter());
}

// Consumes exactly this character or throws. White space is not skipped here, so callers do that
// first where it is allowed.
void JsonReader::Require(char c)
{
    if (position >= text.size() || text[position] != c)
        UnexpectedToken();
    Advance();
}

// Counts one more open container; EndObject, EndArray and Proceed count it down again. The limit
// itself is still allowed, and only level maxDepth + 1 throws. Once openedContainer is set,
// ReadRawValue no longer accepts the end of the text as the end of a value.
void JsonReader::Open()
{
    openedContainer = true;
    if (++depth > maxDepth)
        throw JsonException(this, "Nesting deeper than " + std::to_string(maxDepth) + " levels");
}

// Expects the cursor just after the opening quote and leaves it just after the closing one. The
// result is the view between them with escapes still undecoded, and rawHadEscape tells the caller
// whether decoding is needed. The flag describes only the latest string, so it must be used before
// another one is read.
std::string_view JsonReader::ReadRawString()
{
    const std::size_t start = position;
    rawHadEscape = false;
    const char* const base = text.data();
    const std::size_t size = text.size();
    while (position < size) {
        // Plain characters, most of any string, are passed over 16 at a time.
#if defined(__SSE2__)
        while (position + 16 <= size) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(base + position));
            const __m128i stops = _mm_or_si128(
                _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('"')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\\'))),
                _mm_or_si128(_mm_cmpeq_epi8(block, _mm_set1_epi8('\r')), _mm_cmpeq_epi8(block, _mm_set1_epi8('\n'))));
            const int mask = _mm_movemask_epi8(stops);
            if (mask != 0) {
                // The lowest set bit is the first quote, backslash or line end in the block. The
                // break leaves only the block loop, and the code below examines that character.
                position += static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
                break;
            }
            position += 16;
        }
        // The blocks may end exactly at the end of the text, where there is no character left to
        // examine.
        if (position >= size)
            break;
#endif
        const char c = base[position];
        if (c == '"') {
            const std::string_view raw = text.substr(start, position - start);
            Advance();
            return raw;
        }
        // A string may not run over a line end, so a missing closing quote is reported on its own
        // line instead of swallowing the following ones.
        if (c == '\r' || c == '\n')
            UnexpectedToken();
        if (c == '\\') {
            rawHadEscape = true;
            Advance(); // the escaped character is kept whatever it is
            if (position >= size)
                break;
        }
        Advance();
    }
    throw JsonSyntaxError::CreateUnexpectedEndOfStream(this);
}

// Reads the rest of a string whose opening quote is already consumed. The result is empty when
// unescaping was asked for and fails, which differs from an empty string.
std::optional<std::string> JsonReader::ReadString(bool unescape)
{
    const std::string_view raw = ReadRawString();
    if (unescape && rawHadEscape)
        return JsonUtils::UnescapeString(raw);
    return std::string(raw);
}

// Returns the unquoted characters up to a delimiter or white space, then skips the white space,
// leaving the cursor on what follows. The view can be empty, as when a comma stands where a value
// belongs, so callers have to check its content.
std::string_view JsonReader::ReadRawValue()
{
    const std::size_t start = position;
    // Bytes that may end a raw value: ",", "]", "}", and what may be white space.
    static constexpr auto mayEnd = [] {
        std::array<bool, 256> table{};
        for (int c = 0; c <= ' '; ++c)
            table[static_cast<std::size_t>(c)] = true;
        for (int c = 0x80; c < 256; ++c)
            table[static_cast<std::size_t>(c)] = true;
        table[','] = table[']'] = table['}'] = true;
        return table;
    }();
    while (position < text.size()) {
        const auto c = static_cast<unsigned char>(text[position]);
        // The table is only a quick first test. A control character such as 0x01 passes it, but
        // WhiteSpaceAt returns 0 for it and it stays part of the value.
        if (mayEnd[c] && (c == ',' || c == ']' || c == '}' || WhiteSpaceAt(position) != 0))
            break;
        Advance();
    }
    // The end of the text ends a raw value only at the root (a document that is one number).
    if (position >= text.size() && (openedContainer || position == start))
        throw JsonSyntaxError::CreateUnexpectedEndOfStream(this);
    const std::string_view raw = text.substr(start, position - start);
    SkipWhiteSpace();
    return raw;
}

// Returns true for null and false once the container is open, so false is the result after which
// elements follow. Only the opened case raises depth, so a null must not be followed by EndObject
// or EndArray.
bool JsonReader::NullCheckOpen(char opener)
{
    SkipWhiteSpace();
    if (Current() == opener && position < text.size()) {
        Advance();
        Open();
        return false;
    }
    if (Current() == 'n') {
        // The whole word is read before comparing, so "nullable" is refused instead of being taken
        // as null with a remainder.
        const std::string_view raw = ReadRawValue();
        if (raw == "null")
            return true;
        throw JsonSyntaxError::CreateUnexpectedToken(this, raw);
    }
    UnexpectedToken();
}

bool JsonReader::NullCheckBeginObject()
{
    return NullCheckOpen('{');
}

bool JsonReader::NullCheckBeginArray(int32_t& count)
{
    // The text does not state its number of elements in advance; the caller finds the end with
    // TryEndArray.
    count = -1;
    return NullCheckOpen('[');
}

// Only looks: the brace stays in place for EndObject, which consumes it and lowers depth.
bool JsonReader::TryEndObject()
{
    SkipWhiteSpace();
    return position < text.size() && text[position] == '}';
}

bool JsonReader::TryEndArray()
{
    SkipWhiteSpace();
    return position < text.size() && text[position] == ']';
}

// Consumes a comma if there is one. False leaves the cursor where the closing bracket is expected,
// and whether it is really there is checked by EndObject or EndArray.
bool JsonReader::NextObjectValue()
{
    SkipWhiteSpace();
    if (position < text.size() && text[position] == ',') {
        Advance();
        return true;
    }
    return false;
}

bool JsonReader::NextArrayValue()
{
    return NextObjectValue();
}

void JsonReader::EndObject()
{
    SkipWhiteSpace();
    Require('}');
    --depth;
}

void JsonReader::EndArray()
{
    SkipWhiteSpace();
    Require(']');
    --depth;
}

// Steps over one character whatever it is. A closing bracket passed this way also lowers depth, as
// EndObject and EndArray would.
void JsonReader::Proceed()
{
    if (position < text.size() && (text[position] == '}' || text[position] == ']'))
        --depth;
    Advance();
}

// Reads a name with its colon and leaves the cursor before the value. Without escapes the view
// points into the document; otherwise it points into valueBuilder and holds only until the next
// name with escapes. rawHadEscape still describes the name on return, which ReadDictionaryKey
// relies on.
std::string_view JsonReader::ReadMemberNameView()
{
    SkipWhiteSpace();
    Require('"');
    std::string_view name = ReadRawString();
    if (rawHadEscape) {
        // A name that cannot be unescaped names no member.
        valueBuilder = JsonUtils::UnescapeString(name).value_or(std::string());
        name = valueBuilder;
    }
    SkipWhiteSpace();
    Require(':');
    return name;
}

// Tests whether the next name is the expected one without decoding it. On false only white space
// has been consumed, so the name can still be read with ReadMemberNameView. A name spelled with
// escapes does not match here and needs that route.
bool JsonReader::TryReadMemberName(std::string_view expected)
{
    SkipWhiteSpace();
    // Index where the closing quote must be. For "id" with its opening quote at 10 this is 13; in
    // "idx" an x stands there, so a longer name fails before its bytes are compared. The bounds
    // test on end covers position as well.
    const std::size_t end = position + 1 + expected.size();
    if (end >= text.size() || text[position] != '"' || text[end] != '"')
        return false;
    if (!SameBytes(text.data() + position + 1, expected.data(), expected.size()))
        return false;
    position = end + 1;
    // Minified text: the colon follows at once.
    if (position < text.size() && text[position] == ':') {
        ++position;
        return true;
    }
    SkipWhiteSpace();
    Require(':');
    return true;
}

// Accepts only a quoted string; null or a number throws.
std::optional<std::string> JsonReader::ReadStringEntity(bool unescape)
{
    SkipWhiteSpace();
    Require('"');
    return ReadString(unescape);
}

Value JsonReader::ReadDictionaryKey(const CachedType* keyKind, ReflectionCache&)
{
    // A key without escapes views the document, which outlives the value read after it.
    const std::string_view name = ReadMemberNameView();
    // A key with escapes lies in valueBuilder, which a later name overwrites, so it is passed as
    // not in the document and its text is copied.
    return Convert(name, true, keyKind, !rawHadEscape);
}

// Reads the first key of an object to find out whether it is a type record, marked by an empty
// key. For {"":3,"x":1} it returns true with typeNumber 3 and the cursor on the comma. On false
// the key was an ordinary member: its name and colon are already consumed, and the caller must
// take the name from the record instead of reading it again. An object without members throws, so
// test it with TryEndObject first.
bool JsonReader::ReadObjectsType(ObjectTypeRecord& record)
{
    SkipWhiteSpace();
    Require('"');
    const std::string_view raw = ReadRawString();
    // A view can be given only when the raw characters are the name itself. With escapes the name
    // goes to firstMemberName even if a view was wanted.
    if (!rawHadEscape && record.viewWanted) {
        SkipWhiteSpace();
        Require(':');
        if (!raw.empty()) {
            record.firstMemberView = raw;
            return false;
        }
    } else {
        std::optional<std::string> name =
            rawHadEscape ? JsonUtils::UnescapeString(raw) : std::optional<std::string>(std::string(raw));
        SkipWhiteSpace();
        Require(':');
        // A name that cannot be unescaped counts as an ordinary member with an empty name, not as
        // a type record.
        if (!name || !name->empty()) {
            record.firstMemberName = name ? std::move(*name) : std::string();
            return false;
        }
    }
    SkipWhiteSpace();
    // A quoted value is a type name, taken without unescaping; anything else must be a number that
    // fits int32_t.
    if (Current() == '"' && position < text.size()) {
        Advance();
        record.typeName = std::string(ReadRawString());
        record.typeNumber = 0;
    } else {
        const std::string_view raw = ReadRawValue();
        auto number = NumberText::ParseSigned(raw);
        if (!number || !std::in_range<int32_t>(*number))
            throw JsonSyntaxError::CreateInvalidNumber(this, raw);
        record.typeNumber = static_cast<int32_t>(*number);
    }
    return true;
}

// Reads an array of exactly size numbers from 0 to 255, or null as an empty optional. The span
// points into customData and is overwritten by the next call. The brackets are handled here
// without Open, so depth does not change.
std::optional<std::span<const uint8_t>> JsonReader::ReadCustomData(int32_t size)
{
    SkipWhiteSpace();
    if (Current() == '[' && position < text.size()) {
        Advance();
        customData.clear();
        for (int32_t i = 0; i < size; ++i) {
            SkipWhiteSpace();
            const std::string_view raw = ReadRawValue();
            auto number = NumberText::ParseSigned(raw);
            if (!number || *number < 0 || *number > 255)
                throw JsonSyntaxError::CreateInvalidNumber(this, raw);
            customData.push_back(static_cast<uint8_t>(*number));
            // Too few numbers fail here, too many at the closing bracket below. ReadRawValue has
            // already skipped the white space before the comma.
            if (i + 1 < size)
                Require(',');
        }
        SkipWhiteSpace();
        Require(']');
        return std::span<const uint8_t>(customData);
    }
    if (Current() == 'n') {
        const std::string_view raw = ReadRawValue();
        if (raw == "null")
            return std::nullopt;
        throw JsonSyntaxError::CreateUnexpectedToken(this, raw);
    }
    UnexpectedToken();
}

// Reads one scalar as the kind asks. Unquoted null gives an empty Value, while "null" in quotes is
// ordinary text. So does a string whose escapes cannot be decoded.
Value JsonReader::ReadValue(const CachedType* kind, ReflectionCache&)
{
    SkipWhiteSpace();
    if (Current() == '"' && position < text.size()) {
        Advance();
        const std::string_view raw = ReadRawString();
        if (!rawHadEscape)
            return Convert(raw, true, kind, true);
        const std::optional<std::string> unescaped = JsonUtils::UnescapeString(raw);
        if (!unescaped)
            return {};
        // The decoded string is local to this block, so Convert is not told that it lies in the
        // document and copies it for a text value.
        return Convert(*unescaped, true, kind);
    }
    uint64_t number = 0;
    std::string_view digits;
    if (ScanPlainInteger(kind, number, digits)) {
        // In this plain form 0 is false and any other number true.
        if (kind->typeCode == TypeCode::Boolean)
            return Value::From(number != 0);
        if (Value value; FitInteger(number, kind, value))
            return value;
        // Out of range: the general conversion gives the error.
        return Convert(digits, false, kind, true);
    }
    const std::string_view raw = ReadRawValue();
    if (raw == "null")
        return {};
    return Convert(raw, false, kind, true);
}

// Writes a number or Boolean directly into the field, whose real type must match the type code of
// the kind. False means the caller must use ReadValue, with the cursor still at the value.
// Enumerations and nullable kinds are refused because they need more than a bare number. A
// malformed floating-point number throws instead of returning false.
bool JsonReader::TryReadNumberInto(const CachedType* kind, void* field)
{
    const TypeCode code = kind->typeCode;
    if (kind->isEnum || kind->isNullable)
        return false;
    SkipWhiteSpace();
    const std::size_t start = position;
    if (Reflection::IsIntegerCode(code) || code == TypeCode::Boolean) {
        uint64_t number = 0;
        std::string_view digits;
        if (!ScanPlainInteger(kind, number, digits))
            return false;
        if (code == TypeCode::Boolean) {
            *static_cast<bool*>(field) = number != 0;
            return true;
        }
        if (PutInteger(number, code, field))
            return true;
        position = start; // out of range: the general conversion gives the error
        return false;
    }
    if (code != TypeCode::Single && code != TypeCode::Double)
        return false;
    // An unquoted number (not null, not a string): what Convert does with it.
    const char first = Current();
    // null, quoted text and the one-letter infinities end here and go the general way; "-Infinity"
    // passes because of its minus and is handled further down.
    if (position >= text.size() || ((first < '0' || first > '9') && first != '-'))
        return false;
    // Number characters up to an ASCII end ("," "]" "}" or white space) are the raw value
    // ReadRawValue would find, and need no expansion; anything else takes the general path.
    // The plain form ("-123.45") is converted while it is scanned, as NumberText converts it.
    std::size_t end = position + (first == '-' ? 1 : 0);
    // For "-123.45" the two loops leave mantissa 12345, digits 5 and fraction 2. With very long
    // numbers the mantissa wraps around, which does no harm because it is used only when digits is
    // at most 19, and nineteen nines still fit uint64_t.
    const std::size_t intStart = end;
    uint64_t mantissa = 0;
    int digits = 0;
    int fraction = 0;
    for (; end < text.size() && text[end] >= '0' && text[end] <= '9'; ++end, ++digits)
        mantissa = mantissa * 10 + static_cast<uint64_t>(text[end] - '0');
    bool plain = end > intStart;
    if (plain && end < text.size() && text[end] == '.') {
        const std::size_t fractionStart = ++end;
        for (; end < text.size() && text[end] >= '0' && text[end] <= '9'; ++end, ++digits)
            mantissa = mantissa * 10 + static_cast<uint64_t>(text[end] - '0');
        fraction = static_cast<int>(end - fractionStart);
        // A point without digits after it, as in "5.", is not the plain form and is left to
        // NumberText.
        plain = fraction > 0;
    }
    // Runs over the rest of an exponent or a malformed number. Any character taken here means that
    // the mantissa does not describe the whole value, so "1e5" is parsed by NumberText.
    for (; end < text.size() && ((text[end] >= '0' && text[end] <= '9') || text[end] == '.' || text[end] == '-' ||
                                 text[end] == 'e' || text[end] == 'E' || text[end] == '+');
         ++end)
        plain = false;
    std::string_view expanded;
    // At the end of the text next is 0 and matches no delimiter, which leaves it to ReadRawValue
    // to decide whether the text may end here.
    if (const char next = end < text.size() ? text[end] : '\0';
        next == ',' || next == ']' || next == '}' || next == ' ' || (next >= '\t' && next <= '\r')) {
        // Cut out before the cursor moves, since NumberText still needs it when ShortDecimal
        // returns false.
        expanded = text.substr(position, end - position);
        position = end;
        SkipWhiteSpace();
        if (plain && digits <= 19) {
            if (code == TypeCode::Single) {
                if (ShortDecimal<float>(first == '-', mantissa, fraction, *static_cast<float*>(field)))
                    return true;
            } else if (ShortDecimal<double>(first == '-', mantissa, fraction, *static_cast<double*>(field))) {
                return true;
            }
        }
    } else {
        // The cursor has not moved yet, so ReadRawValue reads the value again from its first
        // character.
        expanded = Expand(ReadRawValue());
    }
    if (code == TypeCode::Single) {
        const auto f = NumberText::ParseSingle(expanded);
        if (!f)
            throw JsonSyntaxError::CreateInvalidNumber(this, expanded);
        *static_cast<float*>(field) = *f;
    } else {
        const auto d = NumberText::ParseDouble(expanded);
        if (!d)
            throw JsonSyntaxError::CreateInvalidNumber(this, expanded);
        *static_cast<double*>(field) = *d;
    }
    return true;
}

// Copies a quoted string without escapes into the field. For null or any other unquoted value, and
// for a string with escapes, it returns false and leaves the field as it was.
bool JsonReader::TryReadTextInto(std::string& field)
{
    SkipWhiteSpace();
    if (position >= text.size() || text[position] != '"')
        return false;
    const std::size_t start = position;
    ++position;
    const std::string_view raw = ReadRawString();
    if (rawHadEscape) {
        // Back to the opening quote, so that the general path can read the same string and decode
        // it.
        position = start;
        return false;
    }
    field.assign(raw); // keeps the field's buffer
    return true;
}

// Takes a run of digits for an integer or Boolean kind if an ASCII delimiter follows. The cursor
// must already be past leading white space. On false it has not moved; a minus, a fraction, an
// enumeration kind and the end of the text all lead there. On true, raw keeps the digits for the
// general conversion in case the number does not fit the kind.
bool JsonReader::ScanPlainInteger(const CachedType* kind, uint64_t& number, std::string_view& raw)
{
    const TypeCode code = kind->typeCode;
    if (kind->isEnum || !(Reflection::IsIntegerCode(code) || code == TypeCode::Boolean))
        return false;
    // At most 18 digits: the number stays below 2^63.
    const std::size_t start = position;
    // With 19 digits or more the scan stops after 18 and finds another digit where a delimiter
    // must be, so the number is refused and not cut short.
    const std::size_t last = std::min(text.size(), start + 18);
    std::size_t end = start;
    number = 0;
    while (end < last && text[end] >= '0' && text[end] <= '9')
        number = number * 10 + static_cast<uint64_t>(text[end++] - '0');
    if (end == start || end >= text.size())
        return false;
    const char next = text[end];
    if (next != ',' && next != ']' && next != '}' && next != ' ' && (next < '\t' || next > '\r'))
        return false;
    raw = text.substr(start, end - start);
    position = end;
    SkipWhiteSpace();
    return true;
}

// Turns the characters of a scalar into a Value of the kind. quoted tells "12" from 12, which
// matters for enumerations, characters and text; the numeric kinds accept both. inDocument
// promises that the characters outlive the result, so that text may stay a view.
Value JsonReader::Convert(std::string_view value, bool quoted, const CachedType* kind, bool inDocument)
{
    const Reflection::Type* type = kind->valueType;
    if (kind->isEnum) {
        // Without quotes only numbers, true and false may reach the name lookup; a bare word is a
        // syntax error.
        if (!quoted && !IsNumber(value) && value != "false" && value != "true")
            throw JsonSyntaxError::CreateInvalidNumber(this, value);
        if (auto parsed = kind->enumCache->Parse(value))
            return std::move(*parsed);
        throw JsonException(this, "Unknown value " + JsonUtils::EscapeString(Framework::TextExcerpt(value)) +
                                      " of enumeration " + kind->name);
    }
    // sample carries only the type; its value is not used. Both signs need their own Value form,
    // as int64_t cannot hold the upper half of uint64_t.
    auto integer = [&](auto sample) -> Value {
        using I = decltype(sample);
        auto parsed = ParseInteger<I>(value);
        if (!parsed)
            throw JsonSyntaxError::CreateInvalidNumber(this, Expand(value));
        if constexpr (std::is_signed_v<I>)
            return Value::Integer(type, *parsed);
        else
            return Value::Unsigned(type, *parsed);
    };
    switch (kind->typeCode) {
    case TypeCode::Boolean: {
        if (value == "false")
            return Value::From(false);
        if (value == "true")
            return Value::From(true);
        // Any number other than zero is true, so 0.5 is true although it would round to 0 as an
        // integer.
        if (auto d = NumberText::ParseDouble(value))
            return Value::From(*d != 0);
        throw JsonException(this, "Wrong bool value (expected 'true', 'false' or numeric value)");
    }
    case TypeCode::Char:
        // An unquoted number is treated as its characters: 7 gives the character '7', not the
        // character with code 7.
        if ((!quoted && !IsNumber(value)) || value.empty())
            throw JsonSyntaxError::CreateInvalidNumber(this, value);
        return Value::From(FirstUnit(value));
    case TypeCode::SByte: return integer(int8_t{});
    case TypeCode::Byte: return integer(uint8_t{});
    case TypeCode::Int16: return integer(int16_t{});
    case TypeCode::UInt16: return integer(uint16_t{});
    case TypeCode::Int32: return integer(int32_t{});
    case TypeCode::UInt32: return integer(uint32_t{});
    case TypeCode::Int64: return integer(int64_t{});
    case TypeCode::UInt64: return integer(uint64_t{});
    case TypeCode::Single: {
        const std::string_view expanded = Expand(value);
        if (auto f = NumberText::ParseSingle(expanded))
            return Value::From(*f);
        throw JsonSyntaxError::CreateInvalidNumber(this, expanded);
    }
    case TypeCode::Double: {
        const std::string_view expanded = Expand(value);
        if (auto d = NumberText::ParseDouble(expanded))
            return Value::From(*d);
        throw JsonSyntaxError::CreateInvalidNumber(this, expanded);
    }
    case TypeCode::String:
        // Unquoted true and false are taken as text too: map editors write Boolean
        // properties unquoted where the reading side declares text.
        if (!quoted && !IsNumber(value) && value != "true" && value != "false")
            throw JsonSyntaxError::CreateInvalidNumber(this, value);
        // A view is allowed only into the document; characters from a temporary buffer have to be
        // copied.
        return inDocument ? Value::TextView(value) : Value::Text(std::string(value));
    // Kinds without a scalar text form give an empty Value, not an error.
    default: return {};
    }
}

// Tells unquoted numbers from bare words with one pass over the characters. mayEnd is true only
// where the text so far is complete, so "-", "1." and "1e+" fail although each character was
// accepted, and so does empty text. "-0.5e+3" passes.
bool JsonReader::IsNumber(std::string_view value)
{
    enum State { MINUS_FIRST_DIGIT, FIRST_DIGIT, BEFORE_DECIMAL_DIGITS, DECIMAL_POINT_OR_EXPONENT,
                 AFTER_DECIMAL_DIGITS, EXP_PLUS_MINUS, AFTER_EXPONENT_DIGITS };
    State state = MINUS_FIRST_DIGIT;
    bool mayEnd = false;
    for (char c : value) {
        const bool digit = c >= '0' && c <= '9';
        switch (state) {
        case MINUS_FIRST_DIGIT:
        case FIRST_DIGIT:
            // A leading 0 goes to the state that takes no more digits, so "01" is refused while
            // "0.1" passes.
            if (c == '-' && state == MINUS_FIRST_DIGIT) { state = FIRST_DIGIT; mayEnd = false; }
            else if (c == '0') { state = DECIMAL_POINT_OR_EXPONENT; mayEnd = true; }
            else if (digit) { state = BEFORE_DECIMAL_DIGITS; mayEnd = true; }
            else return false;
            break;
        case BEFORE_DECIMAL_DIGITS:
        case DECIMAL_POINT_OR_EXPONENT:
            if (digit && state == BEFORE_DECIMAL_DIGITS) { mayEnd = true; }
            else if (c == '.') { state = AFTER_DECIMAL_DIGITS; mayEnd = false; }
            else if (c == 'e' || c == 'E') { state = EXP_PLUS_MINUS; mayEnd = false; }
            else return false;
            break;
        case AFTER_DECIMAL_DIGITS:
            if (digit) { mayEnd = true; }
            else if (c == 'e' || c == 'E') { state = EXP_PLUS_MINUS; mayEnd = false; }
            else return false;
            break;
        case EXP_PLUS_MINUS:
        case AFTER_EXPONENT_DIGITS:
            // A sign moves on to the same state as a digit, which stops a second sign, but it
            // leaves mayEnd false until a digit comes.
            if (digit) { state = AFTER_EXPONENT_DIGITS; mayEnd = true; }
            else if ((c == '+' || c == '-') && state == EXP_PLUS_MINUS) { state = AFTER_EXPONENT_DIGITS; mayEnd = false; }
            else return false;
            break;
        }
    }
    return mayEnd;
}

// Passes over one value of any kind without building it. Containers are scanned in a loop, not by
// recursion, so depth is not touched and the nesting limit does not apply. What lies inside is not
// checked for correct form.
void JsonReader::SkipEntity()
{
    SkipWhiteSpace();
    const char c = Current();
    if (position >= text.size()) {
        // With nothing left to read, this call throws the error for text that ended too soon.
        ReadRawValue();
        return;
    }
    if (c == '"') {
        Advance();
        ReadRawString();
        return;
    }
    if (c != '[' && c != '{') {
        ReadRawValue();
        return;
    }
    const char open = c;
    const char close = c == '[' ? ']' : '}';
    Advance();
    if (Current() == close && position < text.size()) {
        Advance();
        return;
    }
    // Only brackets of the opening kind are counted: for [{"a":[1]},2] the level goes 1, 2, 1, 0
    // and the braces do not matter. Brackets inside strings are not seen, because strings are read
    // whole.
    int level = 1;
    // The writer puts a type record only as an object's first key: an empty key elsewhere (a
    // dictionary entry) names no type.
    bool atObjectStart = open == '{';
    while (level > 0) {
        if (position >= text.size())
            throw JsonSyntaxError::CreateUnexpectedEndOfStream(this);
        const char d = text[position];
        if (d == '"') {
            Advance();
            // Stops after the closing quote: the next character is examined, not skipped.
            const std::string_view raw = ReadRawString();
            // Type names are numbered in the order they appear, so a name inside a skipped value
            // still has to be recorded, or later numbers would point at the wrong type.
            if (raw.empty() && atObjectStart && skippedTypeNames != nullptr)
                RecordSkippedTypeName();
            atObjectStart = false;
            continue;
        }
        if (d == open)
            ++level;
        else if (d == close)
            --level;
        // White space keeps the flag, so an indented first key is still recognised; any other
        // character clears it.
        if (d == '{')
            atObjectStart = true;
        else if (d != ' ' && d != '\t' && d != '\n' && d != '\r')
            atObjectStart = false;
        Advance();
    }
}

// After an empty key inside a skipped value: a type record whose name defines the next type
// number.
void JsonReader::RecordSkippedTypeName()
{
    SkipWhiteSpace();
    if (Current() != ':' || position >= text.size())
        return;
    Advance();
    SkipWhiteSpace();
    // A type record holding a number refers to a name already given and defines nothing new. The
    // cursor stays on it and SkipEntity scans on from there.
    if (Current() != '"' || position >= text.size())
        return;
    Advance();
    skippedTypeNames->emplace_back(ReadRawString());
}

// White space may follow the root value; anything else is an error.
void JsonReader::End()
{
    SkipWhiteSpace();
    if (!IsFinished())
        throw JsonSyntaxError::CreateUnexpectedFileData(this);
}

// Shows up to 15 bytes ending with the failing character, then "<--", then up to 24 bytes after
// it. With an ASCII character at 39 in a text of 100 bytes, these are bytes 25 to 39 and 40 to 63.
std::string JsonReader::GetAdjacentCodeForError() const
{
    // Kept within the text because substr throws for a start beyond the end, which would replace
    // the error being reported.
    const std::size_t current = std::min(position, text.size());
    const std::size_t afterCurrent =
        current < text.size() ? std::min(text.size(), current + CurrentCharacter().size()) : current;
    std::size_t start = afterCurrent > 15 ? afterCurrent - 15 : 0;
    // Both ends move inwards to a character boundary, so the excerpt may be a few bytes shorter
    // but does not begin or end inside a character of valid UTF-8.
    while (start < afterCurrent && IsContinuation(text[start]))
        ++start;
    std::size_t end = std::min(text.size(), afterCurrent + 24);
    const bool more = text.size() - afterCurrent >= 24;
    while (end > afterCurrent && end < text.size() && IsContinuation(text[end]))
        --end;
    std::string excerpt = "(...)";
    excerpt.append(text.substr(start, afterCurrent - start));
    excerpt += "<--";
    excerpt.append(text.substr(afterCurrent, end - afterCurrent));
    // The closing mark is added after escaping; "EOF" tells the user that the excerpt reaches the
    // end of the text.
    return JsonUtils::EscapeString(excerpt) + (more ? "(...)" : "EOF");
}

} // namespace VorluneJson
