/*
 * Writes little-endian numbers, raw bytes and UTF-8 text to a Stream in the layout DataReader
 * reads. Integers and the bit patterns of floating-point values go through WriteLittleEndian, and
 * text goes out with or without a length prefix. No data is held here between calls, so output
 * order is simply call order.
 */
#include "DataWriter.h"
#include "Stream.h"
#include <array>
#include <bit>

namespace PlatformAPI {

DataWriter::DataWriter(Stream& target) : stream(target)
{
}

template <typename T>
void DataWriter::WriteLittleEndian(T value)
{
    using Unsigned = std::make_unsigned_t<T>;
    auto bits = static_cast<Unsigned>(value);
    std::array<std::byte, sizeof(T)> bytes{};
    // Peels off the low byte first, whatever the host's byte order: 0x1234 goes out as 34 12.
    for (std::size_t i = 0; i < sizeof(T); ++i) {
        bytes[i] = static_cast<std::byte>(bits & 0xFFu);
        bits = static_cast<Unsigned>(bits >> 8);
    }
    stream.Write(bytes);
}

void DataWriter::WriteByte(std::uint8_t value) { WriteLittleEndian(value); }
void DataWriter::WriteBoolean(bool value) { WriteByte(value ? 1 : 0); }
void DataWriter::WriteInt16(std::int16_t value) { WriteLittleEndian(value); }
void DataWriter::WriteUInt16(std::uint16_t value) { WriteLittleEndian(value); }
void DataWriter::WriteInt32(std::int32_t value) { WriteLittleEndian(value); }
void DataWriter::WriteUInt32(std::uint32_t value) { WriteLittleEndian(value); }
void DataWriter::WriteInt64(std::int64_t value) { WriteLittleEndian(value); }
void DataWriter::WriteUInt64(std::uint64_t value) { WriteLittleEndian(value); }
void DataWriter::WriteSingle(float value) { WriteLittleEndian(std::bit_cast<std::uint32_t>(value)); }
void DataWriter::WriteDouble(double value) { WriteLittleEndian(std::bit_cast<std::uint64_t>(value)); }

void DataWriter::WriteBytes(std::span<const std::byte> bytes)
{
    stream.Write(bytes);
}

void DataWriter::WriteString(std::string_view text)
{
    auto length = static_cast<std::uint64_t>(text.size());
    // Ten groups of seven bits are enough for any 64-bit length.
    std::array<std::byte, 10> prefix{};
    std::size_t used = 0;
    // The top bit marks that more groups follow: 300 becomes AC 02, and an empty text gets the
    // single byte 00.
    while (length >= 0x80) {
        prefix[used++] = static_cast<std::byte>((length & 0x7F) | 0x80);
        length >>= 7;
    }
    prefix[used++] = static_cast<std::byte>(length);
    stream.Write(std::span<const std::byte>(prefix.data(), used));
    WriteChars(text);
}

void DataWriter::WriteChars(std::string_view text)
{
    stream.Write(std::as_bytes(std::span<const char>(text.data(), text.size())));
}

void DataWriter::Flush()
{
    stream.Flush();
}

void DataWriter::Close()
{
    stream.Close();
}

} // namespace PlatformAPI
