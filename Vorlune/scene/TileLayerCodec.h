#pragma once
// The saved form of a raw tile layer: runs of equal tiles, each a length byte (1 to 255) and
// the tile value as an unsigned variable-length integer (seven bits a byte, lowest first, high
// bit set while more follow; at most five bytes). The older form is (count, value) pairs.
// Decoding reads outside input: every fault is a corrupted save, and a layer never grows past
// the tile count the level loader would accept for its size.
#include "Rectangle.h"

#include <cstdint>
#include <span>
#include <vector>

namespace Zividuz::Scene {

class TileLayerCodec {
public:
    static void EncodeVarLength(std::vector<uint8_t>& buffer, uint32_t value);
    // Reads one value at `position` and moves past it.
    static uint32_t DecodeVarLength(std::span<const uint8_t> data, std::size_t& position);
    // An empty layer encodes to no bytes.
    static std::vector<uint8_t> PreCompress(std::span<const uint32_t> tiles);
    // Exactly `expectedTiles` tiles, else a corrupted save.
    static std::vector<uint32_t> PostDecompress(std::span<const uint8_t> bytes, std::size_t expectedTiles);
    static std::vector<uint32_t> PostDecompressOld(std::span<const int32_t> pairs, std::size_t expectedTiles);
    // The tiles of one raw layer of a level tile group of this (even-padded) size, as the level
    // loader requires them.
    static std::size_t ExpectedTiles(const Framework::Rectangle& size);
};

} // namespace Zividuz::Scene
