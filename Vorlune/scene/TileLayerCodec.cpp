#include "scene/TileLayerCodec.h"

#include "engine/errors/EngineException.h"

#include <limits>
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
    if (tiles.empty())
        return bytes;
    bytes.reserve(tiles.size() / 8 + 16);
    uint32_t value = tiles[0];
    uint32_t length = 1;
    for (std::size_t i = 1; i < tiles.size(); ++i) {
        if (tiles[i] == value && length < 255) {
            ++length;
            continue;
        }
        bytes.push_back(static_cast<uint8_t>(length));
        EncodeVarLength(bytes, value);
        value = tiles[i];
        length = 1;
    }
    bytes.push_back(static_cast<uint8_t>(length));
    EncodeVarLength(bytes, value);
    return bytes;
}

std::vector<uint32_t> TileLayerCodec::PostDecompress(std::span<const uint8_t> bytes, std::size_t expectedTiles)
{
    std::vector<uint32_t> tiles;
    tiles.reserve(expectedTiles);
    std::size_t position = 0;
    while (position < bytes.size()) {
        const uint8_t length = bytes[position++];
        const uint32_t value = DecodeVarLength(bytes, position);
        if (length > expectedTiles - tiles.size())
            Corrupted("a tile layer holds more than its " + std::to_string(expectedTiles) + " tiles.");
        tiles.insert(tiles.end(), length, value);
    }
    if (tiles.size() != expectedTiles)
        Corrupted("a tile layer holds " + std::to_string(tiles.size()) + " tiles instead of " +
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
    // Tile indices are 32-bit throughout the layer code.
    if (w != 0 && h > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()) / w)
        Corrupted("a tile layer of " + std::to_string(w) + " x " + std::to_string(h) + " tiles is too large.");
    return static_cast<std::size_t>(w * h);
}

} // namespace Zividuz::Scene
