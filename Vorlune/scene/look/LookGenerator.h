#pragma once
#include "engine/math/AABB.h"
#include "engine/math/EngineRandom.h"
#include "saves/DataModel.h"
#include "scene/look/GeneratorTextureFile.h"
#include "scene/look/OpenSimplexNoise.h"
#include "scene/TileType.h"

#include "FrameworkTypes.h"

#include "Point.h"
#include "Rectangle.h"
#include "Vector2.h"
#include "Vector3.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Zividuz::Engine {
class GameSystem;
}
namespace Zividuz::Graphics {
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics

namespace Zividuz::Scene {

class Layer;

// The look-generator settings of a layer, a chamber or a sub-chamber.
struct GeneratorConfig {
    std::string texture = "Whitebox";
    uint32_t seed = 0;
    Framework::Vector3 noiseScale{0.01f, 0.04f, 0.3f};
    Framework::Vector3 noiseBias{1.2f, 0.6f, 0.2f};
    bool stirTextures = true;
    float hue = 0, saturation = 0, value = 0;

    static GeneratorConfig CreateDefault() { return GeneratorConfig{}; }
    friend bool operator==(const GeneratorConfig&, const GeneratorConfig&) = default;
    static void Describe(Reflection::TypeBuilder<GeneratorConfig>& type);
};

// A part of the map inside which the look generator uses other settings than the chamber
// around it; they fade out over fadeDistance pixels around it.
class LevelGeneratorConfig {
public:
    float fadeDistance = 0;
    Engine::AABB originalAABB{};
    Engine::AABB aabb{};
    std::optional<GeneratorConfig> backgroundConfig;
    std::optional<GeneratorConfig> foregroundConfig;

    LevelGeneratorConfig& Initialize(const Engine::AABB& rect, std::optional<GeneratorConfig> bg,
                                     std::optional<GeneratorConfig> fg, float fade);
    LevelGeneratorConfig& Initialize(const Framework::Rectangle& rect, std::optional<GeneratorConfig> bg,
                                     std::optional<GeneratorConfig> fg, float fade);
    void InitializeForLoad(Engine::GameSystem* game);
    void UpdateFadeAABB();

    // The saved form: the settings and the area before its fade margin.
    struct Data : Saves::DataModel<LevelGeneratorConfig> {
        std::optional<GeneratorConfig> foregroundConfig;
        std::optional<GeneratorConfig> backgroundConfig;
        Engine::AABB originalAABB{};
        float fadeDistance = 0;
        static void Describe(Reflection::TypeBuilder<Data>& type);
    };
    static void Describe(Reflection::TypeBuilder<LevelGeneratorConfig>& type);
};

// Fills the table of saved types with the records of the level model.
void RegisterSavedTypes();

enum class GeneratorTileSelectMethod : int32_t { NO_TILE = 0, PRESELECT = 1, SIMPLEX_NOISE = 2 };

// Dresses a tile layer: picks baked sprites by tile type, neighbours, generator area and noise,
// and shades them by their depth inside the wall. Made on the main thread; TileGenerator and
// PixelGenerator then run on several workers at once, each on its own block.
class LookGenerator {
public:
    // The look of the layer (index 0, no area) or of one generator area.
    struct Context {
        int32_t index = 0;
        Engine::AABB aabb{};
        GeneratorConfig config;
        OpenSimplexNoise noise;
        std::shared_ptr<const LookGeneratorCacheEntry> cacheEntry;
        float fadeDistance = 0, invFadeDistance = 0;

        Context(int32_t index, const Engine::AABB& area, GeneratorConfig config,
                std::shared_ptr<const LookGeneratorCacheEntry> entry, float fadeDistance);
        // 1 without a fade, and at fadeDistance from the border or deeper.
        float GetFade(Framework::Vector2 position) const;
    };

    // One tile column of the block a worker is generating.
    struct GeneratorState {
        const Context* subContext = nullptr;
        GeneratorTileSelectMethod tileSelectMethod = GeneratorTileSelectMethod::NO_TILE;
        GeneratorTileSelectMethod tileSelectSubMethod = GeneratorTileSelectMethod::NO_TILE;
        int32_t textureVariation = 0, subTextureVariation = 0;
        const GenSprite* preSelectedSprite = nullptr;
        const GenSprite* preSelectedSubSprite = nullptr;
        const GenSpriteSheet* spriteSheet = nullptr;
        const GenSpriteSheet* subSpriteSheet = nullptr;
        const GenSpriteSheet* overlaySpritesheet = nullptr;
        const GenSpriteSheet* overlaySubSpriteSheet = nullptr;
        int32_t offsetX = 0, offsetY = 0;
        int32_t tilePosX = 0, tilePosY = 0;
        bool isPipe = false, isOverlay = false, isSubOverlay = false;
        Framework::Vector3 edgeLightUp{}, edgeLightMiddle{}, edgeLightDown{};

        void Clear() { *this = GeneratorState{}; }
    };

    // The sprites come from the host's generator texture file; without a game or a file the
    // generator has no looks and dresses nothing.
    LookGenerator(Engine::GameSystem* game, Layer& layer, GeneratorConfig config,
                  std::vector<LevelGeneratorConfig*> subChambers);
    // A configuration whose texture is not in the file fails naming "fg_"/"bg_" + texture.
    LookGenerator(const GeneratorTextureFile* textures, Layer& layer, GeneratorConfig config,
                  std::vector<LevelGeneratorConfig*> subChambers);

    const GeneratorConfig& Config() const { return mainConfig; }
    const Layer& TargetLayer() const { return *layer; }
    const std::vector<LevelGeneratorConfig*>& SubChambers() const { return subChambers; }
    // False when no texture file was at hand.
    bool HasLooks() const { return !contexts.empty(); }
    const std::vector<std::unique_ptr<Context>>& Contexts() const { return contexts; }

    void GenerateThreadRandom(int32_t column, int32_t row, std::vector<Engine::EngineRandom>& randoms) const;
    void TileGenerator(int32_t col, int32_t row, GeneratorState& state, std::vector<Engine::EngineRandom>& randoms,
                       bool edgeLight) const;
    void PixelGenerator(uint32_t* pixels, uint8_t* mask, int32_t x0, int32_t y, int32_t lastIndex, int32_t pixelOffset,
                        int32_t maskOffset, Framework::Point offset, const GeneratorState* states, bool edgeLight) const;
    bool CanGenerate(int32_t col, int32_t row, TileType type, int32_t& offsetX, Engine::EngineRandom& random,
                     const GenSpriteSheet*& sheet, const GenSprite*& sprite, GeneratorTileSelectMethod& method,
                     const Context& context) const;
    bool Is2x2Square(int32_t col, int32_t row, int32_t parity, TileType type) const;
    bool Is2x1Square(int32_t col, int32_t row, int32_t parity, TileType type) const;
    bool Is1x2Square(int32_t col, int32_t row, TileType type) const;
    void GeneratePipeBlocks(TileType type, TileType above, TileType below, TileType left, TileType right,
                            bool hasSubContext, const Context* subContext, const GenSpriteSheet*& sheet,
                            const GenSpriteSheet*& subSheet) const;
    static bool IsPipeBlock(TileType type);
    TileType GetTileType(int32_t col, int32_t row) const;
    float GetTileSolidDistance(int32_t col, int32_t row) const;
    float ComputeSimplex(const Context& context, float x, float y) const;
    // The sprite of a sheet that a noise value picks, clamped to the sheet; null for an empty one.
    static const GenSprite* PickByNoise(const GenSpriteSheet* sheet, float value);

    // Fills a sheet from a sprite set collection: prefix + 0, 1, ... up to the first missing
    // name; a set whose last frame is not a power of two on both sides is skipped.
    // `find` gives the set of a name (null when missing), `pixels` a frame's packed colours.
    static void IterateCollection(GenSpriteSheet& sheet,
                                  const std::function<const Graphics::SpriteCollection*(const std::string&)>& find,
                                  const std::function<std::vector<uint32_t>(const Graphics::Sprite&)>& pixels,
                                  const std::string& prefix);

private:
    void MakeContexts(const GeneratorTextureFile& textures);

    Layer* layer;
    GeneratorConfig mainConfig;
    std::vector<LevelGeneratorConfig*> subChambers;
    std::vector<std::unique_ptr<Context>> contexts;
};

} // namespace Zividuz::Scene
