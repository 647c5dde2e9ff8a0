#pragma once
#include "scene/TileType.h"

#include "Rectangle.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Framework {
class ContentReader;
class ContentReaderRegistry;
class ContentWriter;
} // namespace Framework
namespace Zividuz::Graphics {
class SpritesheetFile;
struct SpriteRect;
} // namespace Zividuz::Graphics

namespace Zividuz::Scene {

// One baked picture of the look generator: packed colours (red in the lowest byte), row-major,
// with power-of-two sides so that sampling wraps with a mask.
struct GenSprite {
    std::vector<uint32_t> data;
    int32_t width = 0, height = 0;
    int32_t widthBits = 0, heightBits = 0;
    uint8_t material = 0;

    bool IsValid() const { return widthBits >= 0 && heightBits >= 0 && (1 << widthBits) == width && (1 << heightBits) == height; }
    void ComputeSizeBits()
    {
        widthBits = IntLog2(width);
        heightBits = IntLog2(height);
    }
    // −1 for a negative value, else the halvings until the value is at most 1.
    static int32_t IntLog2(int32_t value);

    // Missing pixels are written as 0.
    void ToBinary(Framework::ContentWriter& output) const;
    // Sides must be positive powers of two and the pixels must be in the payload.
    static GenSprite FromBinary(Framework::ContentReader& input);
    int64_t EstimateSize() const { return 16 + 4 * static_cast<int64_t>(data.size()); }
};

// A sheet's sprites of any size, and again by tile footprint.
struct GenSpriteSheet {
    std::vector<GenSprite> sprites;
    std::vector<GenSprite> sprites1x1; // 16 × 16
    std::vector<GenSprite> sprites1x2; // 16 wide, 32 high
    std::vector<GenSprite> sprites2x1; // 32 wide, 16 high
    std::vector<GenSprite> sprites2x2; // 32 × 32

    int32_t Count() const { return static_cast<int32_t>(sprites.size()); }
    bool Empty() const { return sprites.empty(); }
    const GenSprite& operator[](int32_t i) const { return sprites[static_cast<std::size_t>(i)]; }
    // Appends to the own list and to the size list it fits.
    void Add(const GenSprite& sprite);

    void ToBinary(Framework::ContentWriter& output) const;
    static GenSpriteSheet FromBinary(Framework::ContentReader& input);
    static void WriteSprites(Framework::ContentWriter& output, const std::vector<GenSprite>& list);
    static void ReadSprites(Framework::ContentReader& input, std::vector<GenSprite>& list);
    int64_t EstimateSize() const;
};

// The baked sheets of one look ("fg" or "bg" with a texture name).
struct LookGeneratorCacheEntry {
    static constexpr int32_t sheetFields = 13;
    static constexpr int32_t pipeDirections = 4;
    static constexpr int32_t pipeSheets = 9;
    static constexpr int32_t platformCount = static_cast<int32_t>(TileType::MAX);

    GenSpriteSheet textureSprites, ladderTopsSprites, fenceSprites, fence45lSprites, fence45rSprites,
        stairsSub45lSprites, stairsSub45rSprites, stairsSub27lSprites, stairsSub27rSprites, fence27laSprites,
        fence27lbSprites, fence27raSprites, fence27rbSprites;
    // l, u, r, d; at least nine sheets each once read or built.
    std::array<std::vector<GenSpriteSheet>, 4> pipeBlockSprites;
    std::array<GenSpriteSheet, static_cast<std::size_t>(TileType::MAX)> platformTypes;

    // The 13 sheet fields in file order.
    std::array<GenSpriteSheet*, 13> Sheets();
    std::array<const GenSpriteSheet*, 13> Sheets() const;

    void ToBinary(Framework::ContentWriter& output) const;
    static std::unique_ptr<LookGeneratorCacheEntry> FromBinary(Framework::ContentReader& input);
    int64_t EstimateSize() const;
};

// A picture that sprites are cut from.
class RawGeneratorTexture {
public:
    RawGeneratorTexture(std::string name, std::vector<uint32_t> data, int32_t w, int32_t h)
        : name(std::move(name)), data(std::move(data)), w(w), h(h)
    {
    }
    const std::string& Name() const { return name; }
    const std::vector<uint32_t>& Data() const { return data; }
    int32_t W() const { return w; }
    int32_t H() const { return h; }
    bool IsWithinBounds(Framework::Rectangle rect) const;

private:
    std::string name;
    std::vector<uint32_t> data;
    int32_t w, h;
};

// The look generator's baked sprites by key (fill keyword + "_" + texture name), in the order
// the keys were first added. Entries are shared, so a generator keeps the entry it looked up
// even when a script replaces it.
class GeneratorTextureFile {
public:
    static constexpr const char* pipeDirectionNames[4] = {"_l", "_u", "_r", "_d"};
    static constexpr const char* pipeTypeNames[3] = {"_exit", "", "_entry"};
    static constexpr const char* pipeSubTypeNames[3] = {"_a_", "_", "_b_"};

    GeneratorTextureFile() = default;

    // Fails naming the key when it is missing.
    std::shared_ptr<const LookGeneratorCacheEntry> Get(std::string_view texture, std::string_view fillKeyword) const;
    const LookGeneratorCacheEntry* Find(const std::string& key) const;
    std::size_t Count() const { return order.size(); }
    const std::vector<std::string>& Keys() const { return order; }

    // Builds the entry from the sprites the sheet places on the texture; stored only when
    // every sprite could be cut.
    void AddTexture(const RawGeneratorTexture& texture, const Graphics::SpritesheetFile& spritesheet,
                    const std::string& fillKeyword);
    void Add(const std::string& key, std::shared_ptr<const LookGeneratorCacheEntry> entry);

    void ToBinary(Framework::ContentWriter& output) const;
    std::vector<uint8_t> ToBinary() const;
    // Sizes, counts and keys are checked; failures are ContentLoadExceptions naming the asset.
    static std::unique_ptr<GeneratorTextureFile> FromBinary(Framework::ContentReader& input);
    int64_t EstimateSize() const;

    static std::vector<uint32_t> SampleTexture(const RawGeneratorTexture& texture, const Graphics::SpriteRect& rect);
    static void IterateCollection(const RawGeneratorTexture& texture, GenSpriteSheet& sprites,
                                  const Graphics::SpritesheetFile& tileSprites, const std::string& pattern);
    static std::string PipeBlockName(const std::string& fillKeyword, int32_t direction, int32_t sheet);
    static std::string PlatformName(const std::string& fillKeyword, int32_t type);

private:
    std::vector<std::string> order;
    std::unordered_map<std::string, std::shared_ptr<const LookGeneratorCacheEntry>> cache;
};

// The content reader of the generator texture file: the payload itself, no container.
class GeneratorTextureFileReader {
public:
    static constexpr const char* extension = "lvltex";

    static std::unique_ptr<GeneratorTextureFile> Read(Framework::ContentReader& input);
    static void Register(Framework::ContentReaderRegistry& registry);
};

} // namespace Zividuz::Scene
