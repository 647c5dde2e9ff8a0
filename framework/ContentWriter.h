#pragma once
// The writing side of ContentReader: little-endian values and 7-bit-length strings appended
// to a byte buffer. Used by the content tools.
#include <bit>
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace Framework {

class ContentWriter {
public:
    const std::vector<std::uint8_t>& Data() const { return data; }
    std::vector<std::uint8_t> TakeData() { return std::move(data); }

    void WriteByte(std::uint8_t v) { data.push_back(v); }
    void WriteBoolean(bool v) { data.push_back(v ? 1 : 0); }
    void WriteInt16(std::int16_t v) { Put(v); }
    void WriteUInt16(std::uint16_t v) { Put(v); }
    void WriteInt32(std::int32_t v) { Put(v); }
    void WriteUInt32(std::uint32_t v) { Put(v); }
    void WriteInt64(std::int64_t v) { Put(v); }
    void WriteSingle(float v) { Put(v); }
    void WriteDouble(double v) { Put(v); }
    void Write7BitEncodedUInt(std::uint32_t v)
    {
        while (v >= 0x80) {
            data.push_back(static_cast<std::uint8_t>(v | 0x80));
            v >>= 7;
        }
        data.push_back(static_cast<std::uint8_t>(v));
    }
    void WriteString(std::string_view s)
    {
        if (s.size() > 0xFFFFFFFFu)
            throw std::length_error("string too long for a content payload");
        Write7BitEncodedUInt(static_cast<std::uint32_t>(s.size()));
        Append(s.data(), s.size());
    }
    void WriteBytes(std::span<const std::uint8_t> bytes) { Append(bytes.data(), bytes.size()); }

private:
    template <typename T>
    void Put(T v)
    {
        static_assert(std::endian::native == std::endian::little, "big-endian hosts are not supported");
        Append(&v, sizeof(T));
    }
    // Grown, then copied into: GCC 12 takes a range insert into a vector that was empty for an
    // overflow (-Wstringop-overflow, -Warray-bounds) once inlined at -O3.
    void Append(const void* bytes, std::size_t count)
    {
        if (count == 0)
            return;
        const std::size_t at = data.size();
        data.resize(at + count);
        std::memcpy(data.data() + at, bytes, count);
    }

    std::vector<std::uint8_t> data;
};

} // namespace Framework
