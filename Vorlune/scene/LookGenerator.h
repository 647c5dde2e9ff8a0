#pragma once
#include "engine/math/AABB.h"
#include "saves/DataModel.h"

#include "FrameworkTypes.h"

#include "Rectangle.h"
#include "Vector3.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Zividuz::Engine {
class GameSystem;
}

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

// Keeps a layer's look settings until the generator that dresses the walls with them exists.
class LookGenerator {
public:
    // One worker's scratch state for one texture column.
    struct GeneratorState {
        Framework::Vector3 noise{};
        float distance = 0;
    };

    LookGenerator(Engine::GameSystem* game, Layer& layer, GeneratorConfig config,
                  std::vector<LevelGeneratorConfig*> subChambers)
        : game(game), layer(&layer), config(std::move(config)), subChambers(std::move(subChambers))
    {
    }

    const GeneratorConfig& Config() const { return config; }
    const Layer& TargetLayer() const { return *layer; }
    const std::vector<LevelGeneratorConfig*>& SubChambers() const { return subChambers; }

private:
    Engine::GameSystem* game;
    Layer* layer;
    GeneratorConfig config;
    std::vector<LevelGeneratorConfig*> subChambers;
};

} // namespace Zividuz::Scene
