#pragma once
// Builds expected binary sheets byte by byte, independently of the writer under test.
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

namespace SheetTests {

class Bytes {
public:
    Bytes& U8(uint8_t v)
    {
        data.push_back(v);
        return *this;
    }
    Bytes& I32(int32_t v) { return Raw(&v, 4); }
    Bytes& F32(float v) { return Raw(&v, 4); }
    // 7-bit groups, lowest first.
    Bytes& Str(std::string_view s)
    {
        uint32_t n = static_cast<uint32_t>(s.size());
        while (n >= 0x80) {
            data.push_back(static_cast<uint8_t>(n | 0x80));
            n >>= 7;
        }
        data.push_back(static_cast<uint8_t>(n));
        data.insert(data.end(), s.begin(), s.end());
        return *this;
    }
    // A frame record: material, rect, pivot in pixels, attachment.
    Bytes& Frame(uint8_t material, float x, float y, float w, float h, float px = 0, float py = 0, float ax = 0,
                 float ay = 0, float nx = 0, float ny = 0)
    {
        U8(material);
        for (float v : {x, y, w, h, px, py, ax, ay, nx, ny})
            F32(v);
        return *this;
    }
    // A grid record with the given columns, rows and trims, other fields at their defaults.
    Bytes& Grid(std::string_view name, int32_t columns, int32_t rows, int32_t trimStart = 0, int32_t trimEnd = 0)
    {
        Str(name).F32(1.0f).U8(0).I32(trimStart).I32(trimEnd);
        F32(0).F32(0).F32(64).F32(32);
        I32(columns).I32(rows);
        F32(1).F32(1).F32(0.5f).F32(0.5f).U8(0);
        return *this;
    }
    const std::vector<uint8_t>& Data() const { return data; }
    operator const std::vector<uint8_t>&() const { return data; }

private:
    Bytes& Raw(const void* p, std::size_t n)
    {
        static_assert(std::endian::native == std::endian::little);
        const auto* b = static_cast<const uint8_t*>(p);
        data.insert(data.end(), b, b + n);
        return *this;
    }
    std::vector<uint8_t> data;
};

} // namespace SheetTests
