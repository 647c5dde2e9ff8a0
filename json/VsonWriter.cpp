/*
 * Serialises values into a compact token-tagged binary stream held in one growing buffer. Output
 * starts with a four-byte slot from ReserveSpaceForMemberCache, then come the tokens and payloads
 * of the tree, and WriteMemberCache finally appends the string table and fills the slot with its
 * offset. Short text values are stored as references into the shared StringCache, so
 * SetStringCache has to come before them and the table has to be written after them. Byte, Number
 * and InlineString all advance bufferPosition through Reserve.
 */
#include "VsonWriter.h"

#include "CachedType.h"
#include "JsonBinaryTokens.h"
#include "JsonException.h"
#include "JsonUtils.h"
#include "StringCache.h"
#include "Type.h"

#include <bit>

namespace VorluneJson {

// Number and WritePrimitiveArray copy values in host byte order, so a big-endian build would emit
// swapped bytes.
static_assert(std::endian::native == std::endian::little, "the binary form is little-endian");

using Reflection::TypeCode;
using T = JsonBinaryTokens;

namespace {

// Whether a UTF-8 text is longer than `limit` UTF-16 units.
bool LongerThan(std::string_view text, std::size_t limit)
{
    // A UTF-16 unit comes from at least one UTF-8 byte, so a text with no more bytes than the
    // limit needs no scan.
    if (text.size() <= limit)
        return false;
    std::size_t units = 0;
    for (unsigned char c : text) {
        // Continuation bytes add nothing. With a limit of 64, forty two-byte characters (80 bytes)
        // count as 40 units and fit, while 33 four-byte characters count as 66 and do not.
        if ((c & 0xC0) != 0x80)
            ++units;
        if ((c & 0xF8) == 0xF0)
            ++units; // four bytes: a surrogate pair
        if (units > limit)
            return true;
    }
    return false;
}

} // namespace

VsonWriter::VsonWriter() : dataBuffer(bufferSize) {}

// Use the returned pointer at once: a later call may grow the vector and move its storage.
uint8_t* VsonWriter::Reserve(std::size_t n)
{
    JsonUtils::EnsureSize(dataBuffer, bufferPosition + n);
    uint8_t* at = dataBuffer.data() + bufferPosition;
    bufferPosition += n;
    return at;
}

void VsonWriter::InlineString(std::string_view text)
{
    const std::size_t n = text.size();
    // The length counts bytes, not characters, in the smallest unsigned width: 255 still takes one
    // byte, 256 to 65535 take two, 65536 takes four. A 300-byte text occupies 303 bytes with its
    // token and length.
    if (n <= 0xFF) {
        Byte(T::stringToken8b);
        Byte(static_cast<uint8_t>(n));
    } else if (n > 0xFFFF) {
        Byte(T::stringToken32b);
        Number(static_cast<int32_t>(n));
    } else {
        Byte(T::stringToken16b);
        Number(static_cast<uint16_t>(n));
    }
    if (n != 0)
        std::memcpy(Reserve(n), text.data(), n);
}

// Has to be the first write after construction or Reset, because WriteMemberCache patches the slot
// at the fixed position 0.
void VsonWriter::ReserveSpaceForMemberCache()
{
    Number(int32_t{0});
}

void VsonWriter::WriteMemberCache()
{
    // An offset of -1 tells that no string table follows.
    int32_t offset = -1;
    if (cache != nullptr && cache->Count() > 0) {
        // Taken before the count is written, so the offset points at the count and not at the
        // first string.
        offset = static_cast<int32_t>(bufferPosition);
        Number(cache->Count());
        for (const std::string& text : cache->Strings())
            InlineString(text);
    }
    // Overwrites the reserved slot in place; bufferPosition stays at the end of the data.
    std::memcpy(dataBuffer.data() + cachePointerPosition, &offset, sizeof offset);
}

void VsonWriter::WriteMemberKey(int32_t index, bool)
{
    // These widths are signed, so the steps are at 127 and 32767: index 128 already takes the
    // 16-bit form.
    if (index < 128) {
        Byte(T::i8Token);
        Number(static_cast<int8_t>(index));
    } else if (index > 32767) {
        Byte(T::i32Token);
        Number(index);
    } else {
        Byte(T::i16Token);
        Number(static_cast<int16_t>(index));
    }
}

// EndArray writes nothing, so this count alone marks where the array ends and must equal the
// number of elements that follow.
void VsonWriter::BeginArray(int32_t count, bool, bool)
{
    if (count < 256) {
        Byte(T::binaryArrayBegin8);
        Byte(static_cast<uint8_t>(count));
    } else if (count > 65535) {
        Byte(T::binaryArrayBegin32);
        Number(count);
    } else {
        Byte(T::binaryArrayBegin16);
        Number(static_cast<uint16_t>(count));
    }
}

void VsonWriter::BeginObject(bool, bool)
{
    Byte(T::binaryObjectBegin);
}

void VsonWriter::EndObject(bool, bool)
{
    // An object is opened without a member count, so it needs this closing token.
    Byte(T::binaryObjectEnd);
}

void VsonWriter::WriteCustomData(const uint8_t* data, int32_t length, bool)
{
    Byte(T::customToken);
    if (length > 0)
        std::memcpy(Reserve(static_cast<std::size_t>(length)), data, static_cast<std::size_t>(length));
}

// Has to name the same element codes that WritePrimitiveArray gives a width; for others that
// method writes nothing at all.
bool VsonWriter::IsPrimitiveArray(TypeCode elementCode) const
{
    return elementCode == TypeCode::Byte || elementCode == TypeCode::UInt32;
}

void VsonWriter::WritePrimitiveArray(TypeCode elementCode, const void* elements, int32_t count)
{
    const std::size_t width = elementCode == TypeCode::Byte ? 1 : elementCode == TypeCode::UInt32 ? 4 : 0;
    if (width == 0)
        return;
    Byte(width == 1 ? T::byteDataToken : T::uintDataToken);
    // Counts elements, not bytes: three UInt32 values give a token, the count 3 in four bytes and
    // 12 bytes of data.
    Number(count);
    if (count > 0)
        std::memcpy(Reserve(width * static_cast<std::size_t>(count)), elements, width * static_cast<std::size_t>(count));
}

void VsonWriter::WriteType(const Reflection::Value& tag, const CachedType* kind, bool, bool)
{
    Byte(T::typeToken);
    if (kind->typeCode == TypeCode::Int32) {
        Byte(T::i32Token);
        Number(static_cast<int32_t>(tag.Int()));
    } else if (kind->typeCode == TypeCode::String) {
        InlineString(tag.TextValue());
    }
}

// Keys written by name stay inline whatever their length and do not enter the string table.
void VsonWriter::WriteKey(std::string_view key, bool)
{
    InlineString(key);
}

// The token follows the value's own runtime code; the declared kind is ignored. Each cast matters,
// because Number writes as many bytes as its argument type has.
void VsonWriter::WriteValue(const Reflection::Value& value, const CachedType*, bool, bool)
{
    switch (value.Code()) {
    case TypeCode::Empty: Byte(T::nullToken); return;
    case TypeCode::Boolean: Byte(value.Bool() ? T::boolTrueToken : T::boolFalseToken); return;
    case TypeCode::SByte: Byte(T::i8Token); Number(static_cast<int8_t>(value.Int())); return;
    case TypeCode::Byte: Byte(T::ui8Token); Number(static_cast<uint8_t>(value.UInt())); return;
    case TypeCode::Int16: Byte(T::i16Token); Number(static_cast<int16_t>(value.Int())); return;
    case TypeCode::UInt16: Byte(T::ui16Token); Number(static_cast<uint16_t>(value.UInt())); return;
    case TypeCode::Int32: Byte(T::i32Token); Number(static_cast<int32_t>(value.Int())); return;
    case TypeCode::UInt32: Byte(T::ui32Token); Number(static_cast<uint32_t>(value.UInt())); return;
    case TypeCode::Int64: Byte(T::i64Token); Number(value.Int()); return;
    case TypeCode::UInt64: Byte(T::ui64Token); Number(value.UInt()); return;
    case TypeCode::Single: Byte(T::f32Token); Number(value.Float()); return;
    case TypeCode::Double: Byte(T::f64Token); Number(value.Double()); return;
    default: break;
    }
    // Thrown before any byte of this value is written.
    if (!value.IsText())
        throw JsonException("A value of type " + value.Describe() + " cannot be written in the binary form");
    const std::string_view text = value.TextValue();
    if (LongerThan(text, cachedStringLength)) {
        InlineString(text);
        return;
    }
    Byte(T::cachedString);
    Number(cache->CacheString(text));
}

std::vector<uint8_t> VsonWriter::GetData() const
{
    return std::vector<uint8_t>(dataBuffer.begin(), dataBuffer.begin() + static_cast<std::ptrdiff_t>(bufferPosition));
}

int32_t VsonWriter::GetData(std::span<uint8_t> destination) const
{
    if (destination.size() < bufferPosition)
        throw JsonException("The destination holds " + std::to_string(destination.size()) + " bytes, " +
                            std::to_string(bufferPosition) + " are needed");
    std::memcpy(destination.data(), dataBuffer.data(), bufferPosition);
    return static_cast<int32_t>(bufferPosition);
}

} // namespace VorluneJson
