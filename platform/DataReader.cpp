/*
 * Reads little-endian numbers, raw bytes and UTF-8 text from a Stream. Decoding characters needs
 * one byte of lookahead, which is kept in peeked after it has left the stream, so ReadExactly and
 * ReadBytes take that byte before reading on. The position field counts bytes handed to callers
 * and excludes a byte that is only peeked. Numbers go through ReadExactly, which throws at the end
 * of the stream, while ReadBytes and ReadChars return what they got.
 */
#include "DataReader.h"
#include "PlatformExceptions.h"
#include "Stream.h"
#include "Utf8.h"
#include <array>
#include <bit>

namespace PlatformAPI {

namespace {

constexpr char32_t replacement = 0xFFFD;

// Appends one character decoded from the bytes that peek shows and advance consumes; false
// when there are none. A malformed sequence gives U+FFFD, and the byte that broke it starts
// the next character.
template <typename Peek, typename Advance>
bool DecodeUtf8(Peek peek, Advance advance, std::string& text)
{
    const auto first = peek();
    if (!first) {
        return false;
    }
    advance();
    const std::uint8_t lead = *first;
    std::size_t need = 0;
    // Range allowed for the first continuation byte. The special cases below narrow it to reject
    // overlong forms (after E0 and F0), surrogates (after ED) and values above U+10FFFF (after
    // F4).
    std::uint8_t low = 0x80, high = 0xBF;
    char32_t c = 0;
    if (lead < 0x80) {
        text.push_back(static_cast<char>(lead));
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        need = 1;
        c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        need = 2;
        c = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        need = 3;
        c = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        // Bytes 80 to C1 and F5 to FF cannot start a character, so each gives one replacement.
        Framework::AppendUtf8(text, replacement);
        return true;
    }
    for (std::size_t k = 1; k <= need; ++k) {
        const auto next = peek();
        const std::uint8_t lo = k == 1 ? low : 0x80, hi = k == 1 ? high : 0xBF;
        // The offending byte is only peeked, not consumed: E2 82 41 gives U+FFFD and then the
        // letter A.
        if (!next || *next < lo || *next > hi) {
            Framework::AppendUtf8(text, replacement);
            return true;
        }
        advance();
        // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC, the euro
        // sign.
        c = (c << 6) | (*next & 0x3F);
    }
    Framework::AppendUtf8(text, c);
    return true;
}

} // namespace

DataReader::DataReader(Stream& source) : stream(source)
{
}

// Repeated calls return the same byte without touching the stream again. The end of the stream is
// not remembered, so a later call tries to read once more.
std::optional<std::uint8_t> DataReader::PeekByte()
{
    if (!peeked) {
        std::byte b{};
        if (stream.Read(std::span<std::byte>(&b, 1)) == 1) {
            peeked = static_cast<std::uint8_t>(b);
        }
    }
    return peeked;
}

std::optional<std::uint8_t> DataReader::NextByte()
{
    auto b = PeekByte();
    if (b) {
        peeked.reset();
        ++position;
    }
    return b;
}

std::int64_t DataReader::Remaining()
{
    const std::int64_t left = stream.Length() - position;
    return left < 0 ? 0 : left;
}

void DataReader::ReadExactly(std::byte* target, std::size_t count)
{
    std::size_t done = 0;
    // The peeked byte is already gone from the stream and precedes whatever the stream gives next.
    if (count > 0 && peeked) {
        target[done++] = static_cast<std::byte>(*peeked);
        peeked.reset();
        ++position;
    }
    // A stream may deliver fewer bytes than asked, so only a read of zero counts as the end. Bytes
    // taken before the exception stay consumed.
    while (done < count) {
        const std::size_t got = stream.Read(std::span<std::byte>(target + done, count - done));
        if (got == 0) {
            throw EndOfStreamException();
        }
        done += got;
        position += static_cast<std::int64_t>(got);
    }
}

template <typename T>
static T FromLittleEndian(const std::array<std::byte, sizeof(T)>& bytes)
{
    using Unsigned = std::make_unsigned_t<T>;
    Unsigned value = 0;
    // Goes from the last byte to the first, so the result does not depend on the host's byte
    // order: 34 12 gives 0x12, then 0x1234.
    for (std::size_t i = sizeof(T); i-- > 0;) {
        value = static_cast<Unsigned>((value << 8) | static_cast<Unsigned>(bytes[i]));
    }
    return static_cast<T>(value);
}

// Expands to a complete function body, including the return.
#define PLATFORM_READ(T)                         \
    std::array<std::byte, sizeof(T)> bytes{};    \
    ReadExactly(bytes.data(), bytes.size());     \
    return FromLittleEndian<T>(bytes)

std::uint8_t DataReader::ReadByte() { PLATFORM_READ(std::uint8_t); }
bool DataReader::ReadBoolean() { return ReadByte() != 0; }
std::int16_t DataReader::ReadInt16() { PLATFORM_READ(std::int16_t); }
std::uint16_t DataReader::ReadUInt16() { PLATFORM_READ(std::uint16_t); }
std::int32_t DataReader::ReadInt32() { PLATFORM_READ(std::int32_t); }
std::uint32_t DataReader::ReadUInt32() { PLATFORM_READ(std::uint32_t); }
std::int64_t DataReader::ReadInt64() { PLATFORM_READ(std::int64_t); }
std::uint64_t DataReader::ReadUInt64() { PLATFORM_READ(std::uint64_t); }
#undef PLATFORM_READ

float DataReader::ReadSingle() { return std::bit_cast<float>(ReadUInt32()); }
double DataReader::ReadDouble() { return std::bit_cast<double>(ReadUInt64()); }

std::vector<std::byte> DataReader::ReadBytes(std::int32_t count)
{
    if (count < 0) {
        throw PlatformException("Non-negative number required.");
    }
    // Limits the allocation by what the stream reports, so a huge count on a short stream does not
    // reserve that much memory.
    const auto wanted = std::min<std::int64_t>(count, Remaining() + (peeked ? 1 : 0));
    std::vector<std::byte> bytes(static_cast<std::size_t>(wanted));
    std::size_t done = 0;
    if (!bytes.empty() && peeked) {
        bytes[done++] = static_cast<std::byte>(*peeked);
        peeked.reset();
        ++position;
    }
    while (done < bytes.size()) {
        const std::size_t got = stream.Read(std::span<std::byte>(bytes.data() + done, bytes.size() - done));
        if (got == 0) {
            break;
        }
        done += got;
        position += static_cast<std::int64_t>(got);
    }
    // Drops the unfilled tail when the stream ended early.
    bytes.resize(done);
    return bytes;
}

// Low groups come first, and a set top bit means another byte follows: AC 02 gives 44 + (2 << 7) =
// 300.
std::int32_t DataReader::Read7BitEncodedInt()
{
    std::uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        const std::uint8_t b = ReadByte();
        // Four groups fill 28 bits, so the fifth byte has room for only four more. A larger one,
        // including any with the continuation bit set, is refused.
        if (shift == 28 && b > 0x0F) {
            break;
        }
        value |= static_cast<std::uint32_t>(b & 0x7F) << shift;
        if ((b & 0x80) == 0) {
            return static_cast<std::int32_t>(value);
        }
    }
    throw PlatformIOException("Too many bytes in what should have been a 7-bit encoded integer.");
}

std::string DataReader::ReadString()
{
    const std::int32_t length = Read7BitEncodedInt();
    // A fifth byte of 08 to 0F sets the sign bit and so arrives here as a negative length.
    if (length < 0) {
        throw PlatformIOException("Invalid string length " + std::to_string(length) + ".");
    }
    // Bounded by what the stream holds before anything is allocated.
    if (length > Remaining() + (peeked ? 1 : 0)) {
        throw EndOfStreamException();
    }
    std::vector<std::byte> raw(static_cast<std::size_t>(length));
    ReadExactly(raw.data(), raw.size());
    // Decode again so malformed bytes never leave the reader.
    std::string text;
    // Only a starting size: a malformed byte grows into the three bytes of U+FFFD.
    text.reserve(raw.size());
    std::size_t i = 0;
    auto peek = [&]() -> std::optional<std::uint8_t> {
        if (i < raw.size()) {
            return static_cast<std::uint8_t>(raw[i]);
        }
        return std::nullopt;
    };
    auto advance = [&]() { ++i; };
    // Ends when raw is used up. A sequence cut off by the length prefix becomes U+FFFD and cannot
    // pull in bytes that follow the string.
    while (DecodeUtf8(peek, advance, text)) {
    }
    return text;
}

// Runs the decoder on the live stream. After a broken sequence the next byte may remain in peeked
// for the following read, of whatever kind.
bool DataReader::DecodeCharacter(std::string& text)
{
    return DecodeUtf8([this] { return PeekByte(); }, [this] { NextByte(); }, text);
}

// Counts decoded code points, not bytes, and each replacement character counts as one.
std::string DataReader::ReadChars(std::int32_t count)
{
    if (count < 0) {
        throw PlatformException("Non-negative number required.");
    }
    std::string text;
    text.reserve(static_cast<std::size_t>(std::min<std::int64_t>(count, Remaining() + 1)));
    for (std::int32_t i = 0; i < count; ++i) {
        if (!DecodeCharacter(text)) {
            break;
        }
    }
    return text;
}

void DataReader::Close()
{
    stream.Close();
}

} // namespace PlatformAPI
