#pragma once
#include "engine/camera/ICameraLevel.h"
#include "engine/math/AABB.h"
#include "scene/AmbientSound.h"
#include "scene/ChamberDecal.h"
#include "scene/EternalFogEffect.h"
#include "scene/objects/LayerObjectCreators.h"
#include "scene/lighting/Lighting.h"
#include "scene/look/LookGenerator.h"
#include "scene/objects/ObjectSystemContainer.h"
#include "scene/ParallaxLayer.h"

#include "Color.h"
#include "Point.h"
#include "Vector2.h"
#include "Vector3.h"
#include "Vector4.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Framework {
class Effect;
class EffectParameter;
class RenderTarget2D;
} // namespace Framework
namespace Zividuz::Graphics {
class BatchManager;
}
namespace Zividuz::Engine {
class RenderTargetPool;
class RenderTargetSlot;
} // namespace Zividuz::Engine

namespace Zividuz::Scene {

class Level;
class LevelHivePlace;

// The inclusive range of collision buckets a box covers.
struct BucketSpan {
    int32_t minX = 0, maxX = -1, minY = 0, maxY = -1;
};

// A pixel collision mask of one chamber of one layer, lent to the layer while the chamber is current.
// It is made when the chamber is prepared and freed with the chamber's textures (whose generation
// fills it again), so that memory follows the chambers near the player, not the whole map.
struct ChamberCollision {
    ChamberCollision(int32_t width, int32_t height) : width(width), height(height) {}
    void Allocate()
    {
        if (mask.empty())
            mask.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    }
    void Free() { std::vector<uint8_t>().swap(mask); }
    bool IsAllocated() const { return !mask.empty(); }
    std::vector<uint8_t> mask;
    int32_t width, height;
};

// One chamber's generated looks of one layer, in 256 × 256 render targets borrowed from the
// engine's pool while the chamber is current or near.
class ChamberTextureGraphics {
public:
    static constexpr int32_t textureSize = 256;

    ChamberTextureGraphics(Engine::RenderTargetPool* pool, int32_t chamberWidth, int32_t chamberHeight);
    ~ChamberTextureGraphics() { Free(); }
    ChamberTextureGraphics(const ChamberTextureGraphics&) = delete;
    ChamberTextureGraphics& operator=(const ChamberTextureGraphics&) = delete;

    void Allocate();
    void Free();
    bool IsAllocated() const { return isAllocated; }
    int32_t TextureCols() const { return textureCols; }
    int32_t TextureRows() const { return textureRows; }
    int32_t TextureCount() const { return textureCols * textureRows; }
    const std::vector<Framework::RenderTarget2D*>& Textures() const { return textures; }

    const LookGenerator* generator = nullptr;

private:
    Engine::RenderTargetPool* pool;
    std::vector<Engine::RenderTargetSlot*> textureSlots;
    std::vector<Framework::RenderTarget2D*> textures;
    int32_t textureCols, textureRows;
    bool isAllocated = false;
};

// A room of the level: the systems of the objects placed in it and what applies while the
// camera shows it (margins, music, colours, wind, look generators).
class Chamber : public ObjectSystemContainer, public Engine::ICameraChamber {
public:
    Chamber(uint32_t id, Engine::GameSystem* game, Level& parentLevel, const Engine::AABB& aabb,
            std::optional<GeneratorConfig> backgroundConfig, std::optional<GeneratorConfig> foregroundConfig,
            std::string_view backgroundMusic, std::string_view actionMusic, std::string_view areaName,
            bool isAreaDisplayed, std::string areaParameter);
    // A chamber made by a save's instance table: its level and fields come from the record.
    Chamber();
    ~Chamber() override;

    // The saved chamber (scene/LevelData.h).
    struct Data;
    static void Describe(Reflection::TypeBuilder<Chamber>& type);

    void InitializeForLoad(Engine::GameSystem* loadedGame);
    // Each run starts from an empty list of overlapping sub-areas and replaces the generators
    // this chamber made; the level's shared ones are only borrowed.
    void CreateGenerators(const std::vector<std::unique_ptr<LevelGeneratorConfig>>& levelSubChambers);
    void AddToBuckets();

    // Engine::ICameraChamber
    const Engine::AABB& Bounds() const override { return aabb; }
    Engine::ChamberMargin Margin() const override { return {margin.X, margin.Y, margin.Z, margin.W}; }
    void Activate() override;
    void Deactivate() override;
    void TakeOverIntersectingObjects() override;

    // While the chamber is the active one, a system made here joins the level's merged view.
    ObjectSystem& AddObject(Engine::GameObject& object, int32_t insertion, uint32_t subtype) override;
    // Then the eternal fog's quads become vertex buffers (with a graphics device).
    void PostLevelLoad() override;

    // The parallax pictures behind and in front of the scene; a run of one parallax type shares
    // one sprite batch and one effect set-up.
    void DrawBackgroundParallax(Graphics::BatchManager& batches) { DrawParallaxes(this, batches, backgroundParallax); }
    void DrawForegroundParallax(Graphics::BatchManager& batches) { DrawParallaxes(this, batches, foregroundParallax); }
    static void DrawParallaxes(Chamber* chamber, Graphics::BatchManager& batches,
                               const std::vector<std::shared_ptr<ParallaxLayer>>& parallaxes);
    // The hive places' step, drawing and pending corruption (the current chamber's).
    void UpdateObjects();
    void DrawHives(Graphics::BatchManager& batches);
    void DrawPendingHivesCorruption();
    // Gameplay's flashes for this frame: the colour's channels (0 to 1) times the amount join
    // the sky or ambient colour until the lighting has used them.
    void AddSkyColor(Framework::Color c, float amount);
    void AddAmbientColor(Framework::Color c, float amount);
    void SetParallaxTransition(float transition);
    // Queues the chamber's static lights with the game's lighting, made from their seeds on
    // the first call that finds a lighting.
    void DrawLights();
    const std::vector<Lighting::Light>& Lights() const { return lights; }

    bool IsNearSide(Framework::Vector2 point, Framework::Vector2& sideNormal) const;
    Framework::Vector2 GetCenter() const { return {(aabb.minX + aabb.maxX) / 2, (aabb.minY + aabb.maxY) / 2}; }
    bool ContainsPoint(Framework::Vector2 p) const
    {
        return p.X >= aabb.minX && p.X <= aabb.maxX && p.Y >= aabb.minY && p.Y <= aabb.maxY;
    }
    const LookGenerator* BackgroundGenerator() const { return backgroundGenerator; }
    // How many times the generators were made: a rebuilt one may reuse the old one's address.
    uint32_t GeneratorBuilds() const { return generatorBuilds; }
    const LookGenerator* ForegroundGenerator() const { return foregroundGenerator; }
    uint32_t Id() const { return id; }
    Level& ParentLevel() const { return *parentLevel; }
    void SetParentLevel(Level& level) { parentLevel = &level; }

    // Every entry that is not blank gets the prefix "music/".
    static std::vector<std::string> ConvertToFullMusicPath(std::vector<std::string> entries);
    // Splits at every ";", keeping empty pieces.
    static std::vector<std::string> SplitMusic(std::string_view text);

    Engine::AABB aabb;
    BucketSpan span;
    std::unique_ptr<LevelGeneratorConfig> generatorConfig;
    std::vector<LevelGeneratorConfig*> subChambers;
    std::optional<GeneratorConfig> backgroundConfig, foregroundConfig;
    std::string areaName, areaParameter;
    bool isAreaDisplayed = false;
    std::vector<std::string> backgroundMusic, actionMusic;
    bool overrideAmbientColor = false;
    Framework::Color ambientColor{0, 0, 0, 255};
    Framework::Vector3 addedAmbientColor{0, 0, 0};
    Framework::Vector4 margin{140, 140, 140, 140};
    float wind = 0;
    Framework::Point tileAdjustedOffset{0, 0}, tileAdjustedSize{0, 0};
    std::unique_ptr<ChamberCollision> foregroundCollision, backgroundCollision;
    // None without a graphics device (no render-target pool to draw into).
    std::unique_ptr<ChamberTextureGraphics> foregroundGraphics, backgroundGraphics;
    uint32_t id = 0;
    bool overrideSkyColor = false;
    Framework::Color skyColor{0, 0, 0, 255};
    Framework::Vector3 addedSkyColor{0, 0, 0};
    bool copyMusicFromPrevious = false;
    // Set by tile removal: the next light pass rebuilds every queued light near the box.
    bool forceUpdateAllShadowcasters = false;
    Engine::AABB forceUpdateAABB;
    // "Effects/Objects/Parallax" and its "Clamps" (none without it), loaded with a graphics device.
    Framework::Effect* parallaxEffect = nullptr;
    Framework::EffectParameter* parallaxClamps = nullptr;
    // The hive places in this chamber (the level owns them).
    std::vector<LevelHivePlace*> hiveCheckpoints;
    std::vector<ChamberDecal> decals;
    std::vector<StaticLightSeed> staticLights;
    std::vector<AmbientSound> ambientSounds;
    // A parallax picture over several chambers is one object in each of their lists.
    std::vector<std::shared_ptr<ParallaxLayer>> backgroundParallax, foregroundParallax;
    std::vector<EternalFog> eternalFogs;
    Engine::Owned<EternalFogEffect::EternalFogRenderer> eternalFogsRenderer =
        Engine::MakeOwned<EternalFogEffect::EternalFogRenderer>();

protected:
    void DisposeManaged() override;

private:
    Level* parentLevel = nullptr;
    std::vector<Lighting::Light> lights; // never grows once made: the lighting keeps their addresses
    const LookGenerator* backgroundGenerator = nullptr;
    const LookGenerator* foregroundGenerator = nullptr;
    std::unique_ptr<LookGenerator> ownBackgroundGenerator, ownForegroundGenerator;
    uint32_t generatorBuilds = 0;
};

} // namespace Zividuz::Scene
