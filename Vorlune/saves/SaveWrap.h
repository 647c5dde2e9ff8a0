#pragma once
// The save payload's LZ4 wrap: the uncompressed length N, the stored length M, then M bytes
// (one raw LZ4 block when M < N, the data itself when M = N).
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace Zividuz::Saves {

class SaveWrap {
public:
    // The block encoder's shape (LZ4_compress_HC without the level): the compressed length,
    // or 0 when the result does not fit.
    using Encoder = std::function<int(const char* source, char* destination, int sourceSize, int capacity)>;
    // No wrap block names a larger N.
    static constexpr std::uint32_t maxUncompressed = 256u << 20;

    static std::vector<std::uint8_t> Wrap(std::span<const std::uint8_t> data, const Encoder& encoder = {});
    static std::vector<std::uint8_t> Unwrap(std::span<const std::uint8_t> block);
};

} // namespace Zividuz::Saves
