#include "scene/TileLayerCodec.h"

#include "engine/errors/EngineException.h"
#include "scene/reader/TiledLevel.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <string>

namespace Zividuz::Scene {

namespace {

[[noreturn]] void Corrupted(const std::string& what)
{
    throw Engine::EngineException("Corrupted save: " + what);
}

} // namespace

void TileLayerCodec::EncodeVarLength(std::vector<uint8_t>& buffer, uint32_t value)
{
    while (value > 127) {
        buffer.push_back(static_cast<uint8_t>((value & 127) | 128));
        value >>= 7;
    }
    buffer.push_back(static_cast<uint8_t>(value));
}

uint32_t TileLayerCodec::DecodeVarLength(std::span<const uint8_t> data, std::size_t& position)
{
    uint32_t value = 0;
    for (int shift = 0; shift < 35; shift += 7) {
        if (position >= data.size())
            Corrupted("a tile value ends early.");
        const uint8_t byte = data[position++];
        if (shift == 28 && (byte & 0xF0) != 0)
            Corrupted("a tile value is longer than five bytes.");
        value |= static_cast<uint32_t>(byte & 127) << shift;
        if ((byte & 128) == 0)
            return value;
    }
    Corrupted("a tile value is longer than five bytes.");
}

std::vector<uint8_t> TileLayerCodec::PreCompress(std::span<const uint32_t> tiles)
{
    std::vector<uint8_t> bytes;
    const std::size_t n = tiles.size();
    // Room for the worst case (six bytes a tile) is reserved, not touched: writes go through a
    // pointer and the length is set once at the end.
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[n * 6 + 6]);
    uint8_t* out = buffer.get();
    std::size_t i = 0;
    while (i < n) {
        const uint32_t value = tiles[i];
        const std::size_t limit = std::min(n, i + 255);
        std::size_t j = i + 1;
        while (j < limit && tiles[j] == value)
            ++j;
        *out++ = static_cast<uint8_t>(j - i);
        uint32_t rest = value;
        while (rest > 127) {
            *out++ = static_cast<uint8_t>((rest & 127) | 128);
            rest >>= 7;
        }
        *out++ = static_cast<uint8_t>(rest);
        i = j;
    }
    bytes.assign(buffer.get(), out);
    return bytes;
}

std::vector<uint32_t> TileLayerCodec::PostDecompress(std::span<const uint8_t> bytes, std::size_t expectedTiles)
{
    // A run takes two bytes at least and covers 255 tiles at most: a damaged count asks for no memory.
    if (expectedTiles / 255 > (bytes.size() + 1) / 2)
        Corrupted("a tile layer of " + std::to_string(expectedTiles) + " tiles cannot be held by its " +
                  std::to_string(bytes.size()) + " bytes.");
    std::vector<uint32_t> tiles(expectedTiles);
    uint32_t* out = tiles.data();
    std::size_t filled = 0;
    std::size_t position = 0;
    const std::size_t size = bytes.size();
    while (position < size) {
        const uint32_t length = bytes[position++];
        uint32_t value;
        // Most tile values fit one byte.
        if (position < size && bytes[position] < 128)
            value = bytes[position++];
        else
            value = DecodeVarLength(bytes, position);
        if (length > expectedTiles - filled)
            Corrupted("a tile layer holds more than its " + std::to_string(expectedTiles) + " tiles.");
        std::fill_n(out + filled, length, value);
        filled += length;
    }
    if (filled != expectedTiles)
        Corrupted("a tile layer holds " + std::to_string(filled) + " tiles instead of " +
                  std::to_string(expectedTiles) + ".");
    return tiles;
}

std::vector<uint32_t> TileLayerCodec::PostDecompressOld(std::span<const int32_t> pairs, std::size_t expectedTiles)
{
    if (pairs.size() % 2 != 0)
        Corrupted("a tile layer of count and value pairs has an odd length.");
    std::vector<uint32_t> tiles;
    tiles.reserve(expectedTiles);
    for (std::size_t i = 0; i < pairs.size(); i += 2) {
        if (pairs[i] < 0)
            Corrupted("a tile layer has a negative run length.");
        const auto count = static_cast<std::size_t>(pairs[i]);
        if (count > expectedTiles - tiles.size())
            Corrupted("a tile layer holds more than its " + std::to_string(expectedTiles) + " tiles.");
        tiles.insert(tiles.end(), count, static_cast<uint32_t>(pairs[i + 1]));
    }
    if (tiles.size() != expectedTiles)
        Corrupted("a tile layer holds " + std::to_string(tiles.size()) + " tiles instead of " +
                  std::to_string(expectedTiles) + ".");
    return tiles;
}

std::size_t TileLayerCodec::ExpectedTiles(const Framework::Rectangle& size)
{
    if (size.Width < 0 || size.Height < 0)
        Corrupted("a tile layer has a negative size.");
    const auto w = static_cast<uint64_t>(size.Width), h = static_cast<uint64_t>(size.Height);
    // The level reader's cap on a layer, with room for the padding to even sizes.
    if (w != 0 && h > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) / w)
        Corrupted("a tile layer of " + std::to_string(w) + " x " + std::to_string(h) + " tiles is too large.");
    if (w > 0 && h > 0 && (w - 1) * (h - 1) > static_cast<uint64_t>(Reader::TiledLevel::maxLayerTiles))
        Corrupted("a tile layer of " + std::to_string(w) + " x " + std::to_string(h) + " tiles is too large.");
    return static_cast<std::size_t>(w * h);
}

} // namespace Zividuz::Scene
