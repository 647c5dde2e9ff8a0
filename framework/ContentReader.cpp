/*
 * Decodes values from a borrowed span of bytes while moving one cursor forward. Reads that consume
 * bytes go through Take, which checks what is left before it moves, and failures end in Fail,
 * which throws with the asset name and the cursor's offset. ReadString and ReadCount put the
 * cursor back before reporting a length or count that is too large, so the offset points at the
 * start of that value.
 */
#include "ContentReader.h"

#include "ContentLoadException.h"

#include <bit>
#include <cstring>

namespace Framework {

namespace {

// Copies the bytes because a value may start at an address not aligned for T. The caller must
// already have taken sizeof(T) bytes.
template <typename T>
T LoadLittleEndian(const std::uint8_t* p)
{
    static_assert(std::endian::native == std::endian::little, "big-endian hosts are not supported");
    T value;
    std::memcpy(&value, p, sizeof(T));
    return value;
}

} // namespace

ContentReader::ContentReader(std::span<const std::uint8_t> data, std::string assetName,
                             ContentManager* content, std::filesystem::path filePath)
    : data(data), assetName(std::move(assetName)), content(content), filePath(std::move(filePath))
{
}

ContentManager& ContentReader::Content() const
{
    if (!content)
        Fail("this payload is not being read by a content manager");
    return *content;
}

void ContentReader::Fail(std::string_view message) const
{
    throw ContentLoadException("Content asset \"" + assetName + "\" at byte " + std::to_string(position) +
                               ": " + std::string(message));
}

const std::uint8_t* ContentReader::Take(std::size_t count, std::string_view what)
{
    // Comparing with what is left avoids the sum position + count, which could wrap for a huge
    // count. The cursor has not moved yet, so the error gives the offset where the value begins.
    if (count > Remaining())
        Fail("truncated: " + std::string(what) + " needs " + std::to_string(count) + " bytes, " +
             std::to_string(Remaining()) + " left");
    const std::uint8_t* p = data.data() + position;
    position += count;
    return p;
}

std::uint8_t ContentReader::ReadByte() { return *Take(1, "a byte"); }
bool ContentReader::ReadBoolean() { return *Take(1, "a boolean") != 0; }
std::int16_t ContentReader::ReadInt16() { return LoadLittleEndian<std::int16_t>(Take(2, "an Int16")); }
std::uint16_t ContentReader::ReadUInt16() { return LoadLittleEndian<std::uint16_t>(Take(2, "a UInt16")); }
std::int32_t ContentReader::ReadInt32() { return LoadLittleEndian<std::int32_t>(Take(4, "an Int32")); }
std::uint32_t ContentReader::ReadUInt32() { return LoadLittleEndian<std::uint32_t>(Take(4, "a UInt32")); }
std::int64_t ContentReader::ReadInt64() { return LoadLittleEndian<std::int64_t>(Take(8, "an Int64")); }
float ContentReader::ReadSingle() { return LoadLittleEndian<float>(Take(4, "a Single")); }
double ContentReader::ReadDouble() { return LoadLittleEndian<double>(Take(8, "a Double")); }

std::uint32_t ContentReader::Read7BitEncodedUInt()
{
    // The bytes AC 02 decode as 0x2C | 2 << 7 = 44 + 256 = 300.
    std::uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        const std::uint8_t b = *Take(1, "a 7-bit-encoded integer");
        // The fifth byte holds only the top 4 bits of a 32-bit value.
        if (shift == 28 && b > 0x0F)
            Fail("7-bit-encoded integer does not fit in 32 bits");
        value |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        // A clear high bit marks the last group. The lone byte 00 is a valid 0, while 80 00 fails
        // because its second group adds nothing.
        if ((b & 0x80) == 0) {
            // Writers never emit an empty top group, so each value has exactly one encoding
            // and what is read writes back to the same bytes.
            if (b == 0 && shift != 0)
                Fail("7-bit-encoded integer has a needless last byte 0");
            return value;
        }
    }
    Fail("7-bit-encoded integer longer than 5 bytes"); // unreachable: the fifth byte is checked above
}

std::string ContentReader::ReadString()
{
    const std::size_t start = position;
    const std::uint32_t length = Read7BitEncodedUInt();
    if (length > Remaining()) {
        // Built before the cursor goes back, because Remaining depends on it. If a one-byte length
        // of 10 is followed by 4 bytes, the message says 4 left; after the rewind it would say 5.
        const std::string message = "string length " + std::to_string(length) + " exceeds the " +
                                    std::to_string(Remaining()) + " bytes left";
        position = start;
        Fail(message);
    }
    const std::uint8_t* p = Take(length, "a string");
    // Built from pointer and length, so zero bytes inside the string are kept.
    return std::string(reinterpret_cast<const char*>(p), length);
}

std::span<const std::uint8_t> ContentReader::ReadBytes(std::size_t count)
{
    const std::uint8_t* p = Take(count, "a byte block");
    return {p, count};
}

void ContentReader::RequireBytes(std::size_t count, std::size_t elementSize, std::string_view what) const
{
    // Dividing avoids overflow in count × elementSize. With 10 bytes left and 4-byte elements, 10
    // / 4 = 2, so a count of 3 fails. An element size of 0 skips the check and the division by
    // zero.
    if (elementSize != 0 && count > Remaining() / elementSize)
        Fail(std::string(what) + " count " + std::to_string(count) + " of " + std::to_string(elementSize) +
             "-byte elements exceeds the " + std::to_string(Remaining()) + " bytes left");
}

std::size_t ContentReader::ReadCount(std::size_t minElementSize)
{
    const std::size_t start = position;
    const std::int32_t count = ReadInt32();
    // Tested before the cast, which would turn -1 into an enormous unsigned count.
    if (count < 0) {
        position = start;
        Fail("negative count " + std::to_string(count));
    }
    const auto n = static_cast<std::size_t>(count);
    // Bounds the count by the payload's size, so a caller can allocate for n elements. With a
    // minimum size of 0 there is no such bound.
    if (minElementSize != 0 && n > Remaining() / minElementSize) {
        const std::string message = "count " + std::to_string(n) + " of at least " +
                                    std::to_string(minElementSize) + " bytes each exceeds the " +
                                    std::to_string(Remaining()) + " bytes left";
        position = start;
        Fail(message);
    }
    return n;
}

} // namespace Framework
