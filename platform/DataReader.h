#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace PlatformAPI {

class Stream;

// Little-endian numbers and UTF-8 text from a stream it does not own; closing the reader
// closes the stream.
class DataReader {
public:
    explicit DataReader(Stream& stream);

    std::uint8_t ReadByte();
    bool ReadBoolean();
    std::int16_t ReadInt16();
    std::uint16_t ReadUInt16();
    std::int32_t ReadInt32();
    std::uint32_t ReadUInt32();
    std::int64_t ReadInt64();
    std::uint64_t ReadUInt64();
    float ReadSingle();
    double ReadDouble();
    // Up to count bytes: fewer when the stream ends first.
    std::vector<std::byte> ReadBytes(std::int32_t count);
    // A byte length in 7-bit groups, then that many bytes of UTF-8.
    std::string ReadString();
    // Up to count characters of UTF-8 without a length prefix, stopping at the end of the
    // stream; malformed bytes read as U+FFFD.
    std::string ReadChars(std::int32_t count);

    void Close();

private:
    void ReadExactly(std::byte* target, std::size_t count);
    std::optional<std::uint8_t> NextByte();
    std::optional<std::uint8_t> PeekByte();
    std::int32_t Read7BitEncodedInt();
    // Appends one decoded character to text; false at the end of the stream.
    bool DecodeCharacter(std::string& text);
    std::int64_t Remaining();

    Stream& stream;
    std::int64_t position = 0;
    std::optional<std::uint8_t> peeked;
};

} // namespace PlatformAPI
