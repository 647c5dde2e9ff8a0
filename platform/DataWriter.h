#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace PlatformAPI {

class Stream;

// Little-endian numbers and UTF-8 text into a stream it does not own; closing the writer
// writes out what is buffered and closes the stream.
class DataWriter {
public:
    explicit DataWriter(Stream& stream);

    void WriteByte(std::uint8_t value);
    void WriteBoolean(bool value);
    void WriteInt16(std::int16_t value);
    void WriteUInt16(std::uint16_t value);
    void WriteInt32(std::int32_t value);
    void WriteUInt32(std::uint32_t value);
    void WriteInt64(std::int64_t value);
    void WriteUInt64(std::uint64_t value);
    void WriteSingle(float value);
    void WriteDouble(double value);
    void WriteBytes(std::span<const std::byte> bytes);
    // The UTF-8 byte length in 7-bit groups (low group first), then the bytes.
    void WriteString(std::string_view text);
    // The UTF-8 bytes alone, without a length.
    void WriteChars(std::string_view text);
    void Flush();
    void Close();

private:
    template <typename T>
    void WriteLittleEndian(T value);

    Stream& stream;
};

} // namespace PlatformAPI
