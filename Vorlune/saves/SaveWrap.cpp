/*
 * Packs a payload into an 8-byte header plus either an LZ4 block or the raw bytes, and unpacks it
 * again. Wrap falls back to raw bytes whenever compression doesn't make the data smaller, so
 * Unwrap can tell the two forms apart by comparing the two lengths. Unwrap checks both lengths
 * before it decodes.
 */
#include "saves/SaveWrap.h"

#include "saves/SaveExceptions.h"

#include <lz4.h>
#include <lz4hc.h>

#include <cstring>
#include <limits>

namespace Zividuz::Saves {

namespace {

// Little-endian whatever the host: 0x01020304 is stored as 04 03 02 01.
void PutUInt32(std::uint8_t* target, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        target[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

std::uint32_t GetUInt32(const std::uint8_t* source)
{
    std::uint32_t value = 0;
    // Widened before the shift: a byte of 0x80 or more moved up 24 bits would not fit a signed
    // int.
    for (int i = 0; i < 4; ++i)
        value |= static_cast<std::uint32_t>(source[i]) << (8 * i);
    return value;
}

constexpr const char* invalidSize = "inputBuffer size is invalid";
constexpr const char* corrupted = "inputBuffer size is invalid or has been corrupted";

} // namespace

std::vector<std::uint8_t> SaveWrap::Wrap(std::span<const std::uint8_t> data, const Encoder& encoder)
{
    if (data.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        throw SaveWrapException("The save is too large to compress: " + std::to_string(data.size()) + " bytes");
    const int n = static_cast<int>(data.size());
    std::vector<std::uint8_t> block(8 + data.size());
    int m = 0;
    if (n > 0) {
        const auto* source = reinterpret_cast<const char*>(data.data());
        auto* destination = reinterpret_cast<char*>(block.data() + 8);
        m = encoder ? encoder(source, destination, n, n) : LZ4_compress_HC(source, destination, n, n, LZ4HC_CLEVEL_DEFAULT);
    }
    // A failed encode (0) and one that saves nothing both store the data raw: 100 such bytes give
    // a 108-byte block with both lengths 100.
    if (m <= 0 || m >= n) {
        m = n;
        if (n > 0)
            std::memcpy(block.data() + 8, data.data(), data.size());
    }
    block.resize(8 + static_cast<std::size_t>(m));
    PutUInt32(block.data(), static_cast<std::uint32_t>(n));
    PutUInt32(block.data() + 4, static_cast<std::uint32_t>(m));
    return block;
}

std::vector<std::uint8_t> SaveWrap::Unwrap(std::span<const std::uint8_t> block)
{
    if (block.size() < 8)
        throw SaveWrapException(invalidSize);
    const std::uint32_t n = GetUInt32(block.data());
    const std::uint32_t m = GetUInt32(block.data() + 4);
    if (m > block.size() - 8)
        throw SaveWrapException(corrupted);
    const std::uint8_t* stored = block.data() + 8;
    // Equal lengths mean raw data, including the empty payload, where both are 0.
    if (m >= n)
        return std::vector<std::uint8_t>(stored, stored + m);
    // The encoder never expands a block past 255 × M + 16, and no save is that large.
    if (n > maxUncompressed || static_cast<std::uint64_t>(n) > 255ull * m + 16)
        throw SaveWrapException(corrupted);
    // With m = 10 the check above lets n reach 2566 at most.
    std::vector<std::uint8_t> data(n);
    const int decoded = LZ4_decompress_safe(reinterpret_cast<const char*>(stored), reinterpret_cast<char*>(data.data()),
                                            static_cast<int>(m), static_cast<int>(n));
    // LZ4 returns a negative number for malformed input; a shorter result is refused too.
    if (decoded != static_cast<int>(n))
        throw SaveWrapException(corrupted);
    return data;
}

} // namespace Zividuz::Saves
