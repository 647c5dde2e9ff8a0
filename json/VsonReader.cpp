/*
 * Walks a tagged binary stream with one position: a token byte decides which payload follows, and
 * Take checks the end before handing bytes out. ReadMemberCache has to run first, since it fills
 * the string table that cachedString references look up by index. Scalars then go from ReadValue
 * through Integer or Fit, and on to Convert when the stored type is not the wanted one. Many steps
 * keep the position from before the token, so that an error can point back at it. SkipEntity
 * passes over a value without building it.
 */
#include "VsonReader.h"

#include "CachedType.h"
#include "CustomDataSkipped.h"
#include "IntegerKind.h"
#include "JsonBinaryTokens.h"
#include "JsonSyntaxError.h"
#include "JsonWriter.h"
#include "NumberText.h"
#include "NumericCast.h"
#include "Reflection.h"
#include "StringCache.h"
#include "TextExcerpt.h"
#include "Utf8.h"
#include "VsonWriter.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace VorluneJson {

using Reflection::TypeCode;
using Reflection::Value;
using T = JsonBinaryTokens;

namespace {

// The size test has to come first, because this form of std::equal has no end for b. The casts
// matter too: std::tolower is undefined for negative values other than EOF, which bytes above 127
// give where char is signed.
bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

} // namespace

// Compares n with what is left instead of adding it to the position, so a huge n cannot wrap
// around. With 3 bytes left, n = 3 moves to the end and n = 4 throws with the position unchanged.
// bufferPosition must not exceed the buffer's size, or the subtraction itself would wrap.
const uint8_t* VsonReader::Take(std::size_t n)
{
    if (n > buffer.size() - bufferPosition)
        throw JsonSyntaxError::CreateUnexpectedEndOfStream(this);
    const uint8_t* at = buffer.data() + bufferPosition;
    bufferPosition += n;
    return at;
}

// Goes back to the token before throwing, so that GetAdjacentCodeForError names the token's own
// position and not the byte after it.
void VsonReader::UnexpectedToken(uint8_t token, std::size_t at)
{
    bufferPosition = at;
    throw JsonSyntaxError::CreateUnexpectedToken(this, std::to_string(token));
}

std::string VsonReader::GetAdjacentCodeForError() const
{
    return "(binary at position " + std::to_string(bufferPosition) + ")";
}

// Counts before comparing, so level maxDepth is still accepted and the next one throws. EndObject
// and EndArray lower the count again.
void VsonReader::Open()
{
    if (++depth > maxDepth)
        throw JsonException(this, "Nesting deeper than " + std::to_string(maxDepth) + " levels");
}

// The data starts with a four-byte offset to the string table, or -1 for no table. The table is
// read out of order: with an offset of 100, the count is at bytes 100 to 103 and the entries start
// at 104, after which reading returns to byte 4.
void VsonReader::ReadMemberCache()
{
    if (bufferPosition != 0)
        throw JsonException("Call ReadMemberCache before reading the rest of the file.");
    const int32_t offset = Number<int32_t>();
    // Number has already moved the position to 4, the same place the full path ends at.
    if (offset == -1)
        return;
    // Anything below 4 would lie inside the offset field itself. This also stops the other
    // negative numbers before the cast to size_t turns them into huge ones.
    if (offset < 4)
        throw JsonSyntaxError(this, "Invalid string table offset: " + std::to_string(offset));
    // A table beyond the given length is a short read like any other.
    if (static_cast<std::size_t>(offset) > buffer.size())
        throw JsonSyntaxError::CreateUnexpectedEndOfStream(this);
    // An offset equal to the buffer's size gets this far; reading the count then throws.
    bufferPosition = static_cast<std::size_t>(offset);
    const int32_t count = Number<int32_t>();
    if (count < 0)
        throw JsonSyntaxError(this, "Invalid string table size: " + std::to_string(count));
    // Each entry takes at least two bytes: a count beyond that is not in the data.
    if (count > Remaining() / 2)
        throw JsonSyntaxError::CreateUnexpectedEndOfStream(this);
    // The count is at most half the bytes left by now, so a false one cannot demand a huge
    // allocation: 10 bytes left allow 5 entries.
    cache->ReserveLoaded(static_cast<std::size_t>(count));
    const uint8_t* const end = DataEnd();
    for (int32_t i = 0; i < count; ++i) {
        // Text written in place, the usual entry, without the general calls.
        const uint8_t* at = Cursor();
        std::string_view text;
        // InlineTextAt leaves at alone when it fails, and bufferPosition has not moved either, so
        // the general path below rereads the same entry and raises the proper error.
        if (at < end && *at >= T::stringToken8b && *at <= T::stringToken32b && InlineTextAt(at, end, *at, text)) {
            Seek(at);
            cache->LoadString(text);
            continue;
        }
        // An entry here may also be a cachedString, which is looked up among the entries loaded so
        // far.
        const std::size_t position = bufferPosition;
        cache->LoadString(StringOf(Token(), position));
    }
    bufferPosition = 4;
}

// Expects the token to be consumed already and takes the length's width from it. Any token but the
// 8- and 16-bit ones is read as having a 32-bit length, so callers test it first. The result views
// the data and lives no longer than it.
std::string_view VsonReader::InlineString(uint8_t token)
{
    std::size_t length = 0;
    if (token == T::stringToken8b) {
        length = Number<uint8_t>();
    } else if (token == T::stringToken16b) {
        length = Number<uint16_t>();
    } else {
        const int32_t stated = Number<int32_t>();
        // Must precede the cast, which would turn -1 into the largest size_t.
        if (stated < 0)
            throw JsonSyntaxError(this, "Invalid string length: " + std::to_string(stated));
        length = static_cast<std::size_t>(stated);
    }
    const auto* bytes = reinterpret_cast<const char*>(Take(length));
    return std::string_view(bytes, length);
}

// Gives text written in place or named by index as a view, without copying. The token is already
// consumed; at is its position and serves errors only. An index outside the table gives the empty
// text, as GetString does.
std::string_view VsonReader::StringOf(uint8_t token, std::size_t at)
{
    if (token == T::cachedString) {
        const int32_t index = Number<int32_t>();
        const std::string_view text = cache->GetString(index);
        // The table holds only short texts for references (64 UTF-16 units, at most three bytes
        // each); a longer one, named again and again, would multiply the data in memory.
        if (text.size() > 3 * VsonWriter::cachedStringLength) {
            // With 64 units the limit is 192 bytes: a text of 192 passes and one of 193 ends here.
            bufferPosition = at;
            throw JsonSyntaxError(this, "Cached string " + std::to_string(index) + " is too long");
        }
        return text;
    }
    if (token == T::stringToken8b || token == T::stringToken16b || token == T::stringToken32b)
        return InlineString(token);
    UnexpectedToken(token, at);
}

// Takes signed integer tokens up to 32 bits and refuses the unsigned ones. MemberKey handles the
// 8-bit form inline and comes here for the rest.
int32_t VsonReader::ReadMemberKey()
{
    const std::size_t at = bufferPosition;
    switch (const uint8_t token = Token()) {
    case T::i8Token: return Number<int8_t>();
    case T::i16Token: return Number<int16_t>();
    case T::i32Token: return Number<int32_t>();
    default: UnexpectedToken(token, at);
    }
}

// The flag is ignored, as the bytes are taken as they stand. The result owns its text, unlike
// ReadMemberNameView's. Null is refused, not returned as an empty optional.
std::optional<std::string> VsonReader::ReadStringEntity(bool)
{
    const std::size_t at = bufferPosition;
    return std::string(StringOf(Token(), at));
}

std::string_view VsonReader::ReadMemberNameView()
{
    const std::size_t at = bufferPosition;
    return StringOf(Token(), at);
}

// True means a null was consumed and nothing opened, so no EndObject may follow. False means the
// object is open and counted in depth until EndObject.
bool VsonReader::NullCheckBeginObject()
{
    const std::size_t at = bufferPosition;
    const uint8_t token = Token();
    if (token == T::nullToken)
        return true;
    if (token != T::binaryObjectBegin)
        UnexpectedToken(token, at);
    Open();
    return false;
}

// For null the count stays -1 and nothing is opened. An empty array gives 0 and is still open, so
// EndArray is due. There is no end token to find: the count tells the caller when to stop, and
// EndArray just lowers the depth.
bool VsonReader::NullCheckBeginArray(int32_t& count)
{
    const std::size_t at = bufferPosition;
    const uint8_t token = Token();
    count = -1;
    switch (token) {
    case T::nullToken: return true;
    case T::binaryArrayBegin8: count = Number<uint8_t>(); break;
    case T::binaryArrayBegin16: count = Number<uint16_t>(); break;
    case T::binaryArrayBegin32:
        count = Number<int32_t>();
        if (count < 0)
            throw JsonSyntaxError(this, "Invalid array length: " + std::to_string(count));
        break;
    default: UnexpectedToken(token, at);
    }
    Open();
    return false;
}

// Looks without consuming; the end token is left for EndObject.
bool VsonReader::TryEndObject()
{
    return Peek() == T::binaryObjectEnd;
}

// Also true at the end of the data, where Peek gives -1, so a truncated object is not taken for a
// finished one.
bool VsonReader::NextObjectValue()
{
    return Peek() != T::binaryObjectEnd;
}

void VsonReader::EndObjectSlow()
{
    const std::size_t at = bufferPosition;
    UnexpectedToken(Token(), at); // past the end: "Unexpected end of stream"
}

// Peeks, so that ReadValue still finds the token. The key's text is then converted to the key's
// kind: "12" becomes 12 for an Int32 key.
Value VsonReader::ReadDictionaryKey(const CachedType* keyKind, ReflectionCache& reflectionCache)
{
    const int next = Peek();
    // Has to come before the mask test, because -1 has all bits set and would pass for some token
    // group.
    if (next < 0)
        throw JsonSyntaxError::CreateUnexpectedEndOfStream(this);
    if ((next & T::tokenMask) != T::stringToken)
        UnexpectedToken(static_cast<uint8_t>(next), bufferPosition);
    return ReadValue(keyKind, reflectionCache);
}

// Returns false with nothing consumed when no type record comes next. A record holds a name or a
// 32-bit number: a name sets typeNumber to 0, while a number leaves typeName as it was.
bool VsonReader::ReadObjectsType(ObjectTypeRecord& record)
{
    record.firstMemberName.reset();
    if (Peek() != T::typeToken)
        return false;
    Take(1);
    const std::size_t at = bufferPosition;
    const uint8_t token = Token();
    // The upper bound narrows the string group to tokens that InlineString can read.
    if ((token & T::tokenMask) == T::stringToken && token <= T::stringToken32b) {
        record.typeName = std::string(InlineString(token));
        record.typeNumber = 0;
    } else if (token == T::i32Token) {
        record.typeNumber = Number<int32_t>();
    } else {
        UnexpectedToken(token, at);
    }
    return true;
}

// The data states no length, so size must equal what was written, or the reads after it start at
// the wrong byte. Null gives nullopt; otherwise the span views the data itself.
std::optional<std::span<const uint8_t>> VsonReader::ReadCustomData(int32_t size)
{
    const std::size_t at = bufferPosition;
    const uint8_t token = Token();
    if (token == T::nullToken)
        return std::nullopt;
    if (token != T::customToken || size < 0)
        UnexpectedToken(token, at);
    return std::span<const uint8_t>(Take(static_cast<std::size_t>(size)), static_cast<std::size_t>(size));
}

// Ignores the kind and consumes nothing; ReadPrimitiveArray checks whether the block fits the
// array.
bool VsonReader::IsPrimitiveArray(const CachedType*)
{
    const int next = Peek();
    return next >= 0 && (next & T::tokenMask) == T::dataToken;
}

// Fills the array with one block copy instead of a read per element. A uintDataToken with a count
// of 3 takes 12 bytes.
Value VsonReader::ReadPrimitiveArray(const CachedType* arrayKind)
{
    const std::size_t at = bufferPosition;
    const uint8_t token = Token();
    // Width 0 marks a token that is no block, which the test below refuses.
    const std::size_t width = token == T::byteDataToken ? 1 : token == T::uintDataToken ? 4 : 0;
    const CachedType* element = arrayKind->elementType1;
    // The block form only fits an array of exactly its element type.
    if (width == 0 || !arrayKind->isArray || element == nullptr || element->isEnum ||
        element->typeCode != (width == 1 ? TypeCode::Byte : TypeCode::UInt32))
        UnexpectedToken(token, at);
    const int32_t count = Number<int32_t>();
    if (count < 0)
        throw JsonSyntaxError(this, "Invalid array length: " + std::to_string(count));
    const std::size_t bytes = width * static_cast<std::size_t>(count);
    // Taken before the array is created, so a count larger than the data throws before memory is
    // allocated for it.
    const uint8_t* data = Take(bytes);
    Value array = arrayKind->valueType->Create();
    const Reflection::SequenceAdapter* adapter = arrayKind->valueType->Sequence();
    adapter->Resize(array.Object(), static_cast<std::size_t>(count));
    // An empty array may have no storage, and memcpy must not get a null pointer even for zero
    // bytes.
    if (bytes != 0)
        std::memcpy(adapter->MutableData(array.Object()), data, bytes);
    return array;
}

// Passes each number on in its stored type and leaves the fitting to Integer or Fit. Null gives an
// empty value whatever the kind. Openings of objects and arrays are refused, as are data blocks.
Value VsonReader::ReadValue(const CachedType* kind, ReflectionCache&)
{
    const std::size_t at = bufferPosition;
    const uint8_t token = Token();
    switch (token) {
    case T::nullToken: return {};
    case T::i8Token: return Integer(Number<int8_t>(), kind, at);
    case T::i16Token: return Integer(Number<int16_t>(), kind, at);
    case T::i32Token: return Integer(Number<int32_t>(), kind, at);
    case T::i64Token: return Integer(Number<int64_t>(), kind, at);
    case T::ui8Token: return Integer(Number<uint8_t>(), kind, at);
    case T::ui16Token: return Integer(Number<uint16_t>(), kind, at);
    case T::ui32Token: return Integer(Number<uint32_t>(), kind, at);
    case T::ui64Token: return Integer(Number<uint64_t>(), kind, at);
    case T::f32Token: return Fit(Value::From(Number<float>()), kind, at);
    case T::f64Token: return Fit(Value::From(Number<double>()), kind, at);
    case T::boolFalseToken: return Fit(Value::From(false), kind, at);
    case T::boolTrueToken: return Fit(Value::From(true), kind, at);
    case T::stringToken8b:
    case T::stringToken16b:
    case T::stringToken32b:
    case T::cachedString: return Fit(Value::TextView(StringOf(token, at)), kind, at);
    default: UnexpectedToken(token, at);
    }
}

// On false the position has not moved, so ReadValue can take the same token.
bool VsonReader::TryReadNumberInto(const CachedType* kind, void* field)
{
    // An enumeration takes an integer that fits its underlying type as it is (as EnumCache
    // reads it); its code is the underlying one, so other tokens fall through to ReadValue.
    return !kind->isNullable && ReadNumberInto(kind->typeCode, field);
}

// Returns the value untouched when its code matches, which spares Convert's work.
Value VsonReader::Fit(Value&& value, const CachedType* kind, std::size_t at)
{
    if (value.Code() == kind->matchTypeCode)
        return std::move(value);
    return Convert(std::move(value), kind, at);
}

// Integers are written in the fewest bytes that hold them, so they rarely match their kind: the
// number kinds take them here as Convert would, without a value in between.
template <class N>
Value VsonReader::Integer(N number, const CachedType* kind, std::size_t at)
{
    if (Value value; FitInteger(number, kind, value))
        return value;
    // An enumeration's typeCode names its underlying type, so it must not be taken for a plain
    // number here; Convert parses it.
    if (!kind->isEnum) {
        switch (kind->typeCode) {
        // Through the 64-bit integer of the same signedness, as Convert.
        case TypeCode::Single:
            if constexpr (std::is_signed_v<N>) return Value::From(static_cast<float>(static_cast<int64_t>(number)));
            else return Value::From(static_cast<float>(static_cast<uint64_t>(number)));
        case TypeCode::Double:
            if constexpr (std::is_signed_v<N>) return Value::From(static_cast<double>(static_cast<int64_t>(number)));
            else return Value::From(static_cast<double>(static_cast<uint64_t>(number)));
        default: break;
        }
    }
    // Reached by a number that is still unplaced, such as 300 for a Byte. Convert then finds
    // another conversion or throws.
    return Fit(Value::From(number), kind, at);
}

// Tries the conversions the wanted kind allows and otherwise throws from fail. Branches test
// isSigned before isInteger, so that the latter deals with unsigned values.
Value VsonReader::Convert(Value&& value, const CachedType* kind, std::size_t at)
{
    const TypeCode from = value.Code();
    const bool isText = value.IsText();
    const bool isSigned = Reflection::IsSignedIntegerCode(from);
    const bool isInteger = Reflection::IsIntegerCode(from);
    const bool isFloat = from == TypeCode::Single || from == TypeCode::Double;
    // Means something only when isFloat holds; each use is behind that test.
    const double asDouble = from == TypeCode::Single ? value.Float() : value.Double();
    // Declared to return a Value so that it can stand in a return statement, although it throws
    // each time. It first moves back to the token, so the error points at the value's start.
    auto fail = [&]() -> Value {
        bufferPosition = at;
        std::string shown = isText ? Framework::TextExcerpt(value.TextValue()) : std::string();
        throw JsonException(this, "Cannot convert " + value.Describe() + (isText ? " \"" + shown + "\"" : std::string()) +
                                      " to " + kind->name);
    };
    // Comes before the switch on typeCode, which would treat the enumeration as its underlying
    // integer.
    if (kind->isEnum) {
        if (auto parsed = kind->enumCache->Parse(value))
            return std::move(*parsed);
        return fail();
    }
    const Reflection::Type* type = kind->valueType;
    // The sample argument only names the target type. A source that does not fit leaves result
    // empty and ends in fail, so 300 for a Byte throws instead of wrapping to 44.
    auto integer = [&](auto sample) -> Value {
        using I = decltype(sample);
        std::optional<I> result;
        if (isSigned) {
            // std::in_range compares by value across signedness, so -1 is not mistaken for a large
            // unsigned number.
            if (std::in_range<I>(value.Int())) result = static_cast<I>(value.Int());
        } else if (isInteger) {
            if (std::in_range<I>(value.UInt())) result = static_cast<I>(value.UInt());
        } else if (isFloat) {
            result = Framework::CheckedRoundHalfEven<I>(asDouble);
        } else if (from == TypeCode::Boolean) {
            result = static_cast<I>(value.Bool() ? 1 : 0);
        } else if (from == TypeCode::Char) {
            if (std::in_range<I>(static_cast<uint32_t>(value.Char()))) result = static_cast<I>(value.Char());
        } else if (isText) {
            // Signed and unsigned targets use different parsers, so that each can reach its full
            // 64-bit range. The text "200" parses for an SByte but fails the range test.
            if constexpr (std::is_signed_v<I>) {
                if (auto parsed = NumberText::ParseSigned(value.TextValue()); parsed && std::in_range<I>(*parsed))
                    result = static_cast<I>(*parsed);
            } else {
                if (auto parsed = NumberText::ParseUnsigned(value.TextValue()); parsed && std::in_range<I>(*parsed))
                    result = static_cast<I>(*parsed);
            }
        }
        if (!result)
            return fail();
        if constexpr (std::is_signed_v<I>)
            return Value::Integer(type, *result);
        else
            return Value::Unsigned(type, *result);
    };
    // Has no range test, unlike integer: a number too precise for the target is rounded, so
    // 16777217 becomes 16777216 as a float.
    auto floating = [&](auto sample) -> Value {
        using F = decltype(sample);
        if (isSigned) return Value::From(static_cast<F>(value.Int()));
        if (isInteger) return Value::From(static_cast<F>(value.UInt()));
        if (isFloat) return Value::From(static_cast<F>(asDouble));
        if (from == TypeCode::Boolean) return Value::From(static_cast<F>(value.Bool() ? 1 : 0));
        if (isText) {
            if constexpr (std::is_same_v<F, float>) {
                if (auto parsed = NumberText::ParseSingle(value.TextValue())) return Value::From(*parsed);
            } else {
                if (auto parsed = NumberText::ParseDouble(value.TextValue())) return Value::From(*parsed);
            }
        }
        return fail();
    };
    switch (kind->typeCode) {
    case TypeCode::Boolean:
        // Any nonzero number is true, 2 and 0.5 alike. Text has to spell true or false in any
        // case, so "1" fails.
        if (isSigned || isInteger) return Value::From(value.UInt() != 0);
        if (isFloat) return Value::From(asDouble != 0);
        if (isText && EqualsIgnoringCase(value.TextValue(), "true")) return Value::From(true);
        if (isText && EqualsIgnoringCase(value.TextValue(), "false")) return Value::From(false);
        return fail();
    case TypeCode::Char:
        // The bounds are tested before narrowing to 16 bits; otherwise 65536 would become 0.
        if (isSigned && value.Int() >= 0 && value.Int() <= 0xFFFF) return Value::From(static_cast<char16_t>(value.Int()));
        if (isInteger && !isSigned && value.UInt() <= 0xFFFF) return Value::From(static_cast<char16_t>(value.UInt()));
        if (isText) {
            // Exactly one character, of any UTF-8 length.
            std::size_t length = 0;
            // length receives the bytes the first character takes, and it must cover the whole
            // text: "ab" gives 1 of 2 and fails.
            const char16_t c = Framework::FirstCharacterUnit(value.TextValue(), length);
            if (length > 0 && length == value.TextValue().size())
                return Value::From(c);
        }
        return fail();
    case TypeCode::SByte: return integer(int8_t{});
    case TypeCode::Byte: return integer(uint8_t{});
    case TypeCode::Int16: return integer(int16_t{});
    case TypeCode::UInt16: return integer(uint16_t{});
    case TypeCode::Int32: return integer(int32_t{});
    case TypeCode::UInt32: return integer(uint32_t{});
    case TypeCode::Int64: return integer(int64_t{});
    case TypeCode::UInt64: return integer(uint64_t{});
    case TypeCode::Single: return floating(float{});
    case TypeCode::Double: return floating(double{});
    case TypeCode::String: {
        // Moves the text out of value, which must not be used afterwards.
        if (isText) return Value::Text(value.TakeText());
        std::string text;
        if (isSigned) text = std::to_string(value.Int());
        else if (isInteger) text = std::to_string(value.UInt());
        else if (from == TypeCode::Single) JsonWriter::AppendSingle(text, value.Float());
        else if (from == TypeCode::Double) JsonWriter::AppendDouble(text, value.Double());
        else if (from == TypeCode::Boolean) text = value.Bool() ? "True" : "False";
        else return fail();
        return Value::Text(std::move(text));
    }
    // A kind with no conversion here gives an empty value, not an error; the token stays consumed.
    default: return {};
    }
}

// Steps over one value with all it contains. Nesting is kept in a vector, so deep data uses heap
// and not call stack, and depth is not touched.
void VsonReader::SkipEntity()
{
    // Iterative: an array frame holds the elements still to step over, an object frame -1.
    std::vector<int64_t> frames;
    // A finished value counts against the array around it; if it was the last element, that array
    // is finished too and counts against its own parent. In an array of two whose second element
    // is an array of one, the innermost number closes both. An object frame stops this, since
    // objects end by token.
    auto completed = [&] {
        while (!frames.empty() && frames.back() >= 0) {
            if (--frames.back() > 0)
                return;
            frames.pop_back();
        }
    };
    do {
        const std::size_t at = bufferPosition;
        const uint8_t token = Token();
        switch (token) {
        case T::i8Token:
        case T::ui8Token: Take(1); break;
        case T::i16Token:
        case T::ui16Token: Take(2); break;
        case T::i32Token:
        case T::f32Token:
        case T::ui32Token:
        case T::cachedString: Take(4); break;
        case T::i64Token:
        case T::f64Token:
        case T::ui64Token: Take(8); break;
        case T::d128Token: Take(16); break;
        // Custom data states no length, so it cannot be stepped over here. The position returns to
        // its token before the throw.
        case T::customToken: bufferPosition = at; throw CustomDataSkipped(this);
        case T::typeToken: {
            // A named type record defines the next type number even when its value is skipped.
            const int next = Peek();
            // A numbered record's number is left for the next round, which steps over it like a
            // value; directly inside an object that counts against nothing.
            if (skippedTypeNames != nullptr && next >= T::stringToken8b && next <= T::stringToken32b)
                skippedTypeNames->emplace_back(InlineString(Token()));
            continue; // the record is not a value: nothing completes
        }
        case T::byteDataToken:
        case T::uintDataToken: {
            const int32_t count = Number<int32_t>();
            if (count < 0)
                throw JsonSyntaxError(this, "Invalid array length: " + std::to_string(count));
            // The count is widened before multiplying, since four times it can pass the int32_t
            // range.
            Take(static_cast<std::size_t>(count) * (token == T::byteDataToken ? 1 : 4));
            break;
        }
        case T::stringToken8b:
        case T::stringToken16b:
        case T::stringToken32b: InlineString(token); break;
        case T::binaryArrayBegin8:
        case T::binaryArrayBegin16:
        case T::binaryArrayBegin32: {
            int64_t count = token == T::binaryArrayBegin8    ? Number<uint8_t>()
                            : token == T::binaryArrayBegin16 ? Number<uint16_t>()
                                                             : Number<int32_t>();
            if (count < 0)
                throw JsonSyntaxError(this, "Invalid array length: " + std::to_string(count));
            // An empty array is complete at once. Pushing a frame of 0 would count the value after
            // it as its element.
            if (count > 0) {
                frames.push_back(count);
                continue;
            }
            break;
        }
        // Keys and values inside are stepped over alike: with -1 on top nothing is counted, so
        // they need not be told apart.
        case T::binaryObjectBegin: frames.push_back(-1); continue;
        case T::binaryObjectEnd:
            // An end is accepted directly inside an object; in an array with elements still due it
            // is an error.
            if (frames.empty() || frames.back() != -1)
                UnexpectedToken(token, at);
            frames.pop_back();
            break;
        default: break; // null, Booleans and unknown tokens are one byte
        }
        // Reached once per finished value; openings and type records bypass it through continue,
        // which goes to the closing test and carries on while a frame is open.
        completed();
    } while (!frames.empty());
}

} // namespace VorluneJson
