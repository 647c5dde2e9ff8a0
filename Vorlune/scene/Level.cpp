#include "scene/Level.h"

#include "engine/output/Out.h"
#include "physics/PhysicsSystem.h"
#include "scene/LevelException.h"
#include "scene/reader/TiledTileSet.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace Zividuz::Scene {

using Engine::Out;
using LogLineMode = Engine::Out::LogLineMode;

Level::Level() = default;

Level::~Level() = default;

const Reader::LayerProcessorConfig& Level::LayerProcessors()
{
    static const Reader::LayerProcessorConfig table = [] {
        Reader::LayerProcessorConfig config;
        config.foreground = &Level::CreateForegroundLayer;
        config.background = &Level::CreateBackgroundLayer;
        return config;
    }();
    return table;
}

Level& Level::Initialize(ILevelWorld& levelWorld, bool isProgress)
{
    CheckpointsToBeActivated = 0;
    IsCompleted = false;
    NextLevel.clear();
    if (!isProgress)
        globalObjectSystems = Engine::MakeOwned<GlobalObjectSystems>(levelWorld.Game());
    InitializeCore(levelWorld);
    return *this;
}

void Level::InitializeCore(ILevelWorld& levelWorld)
{
    world = &levelWorld;
    game = levelWorld.Game();
    clearTileTexture = levelWorld.LoadTexture("Textures/System/LayerClear");
    shownActivatedCheckpoints = activatedCheckpoints;
}

bool Level::Load(const std::string& levelName, ILevelProgress* progress)
{
    Out::InitStart("Loading level:", levelName);
    name = levelName;
    overworldInfo = world->GetLevelInfo(name);

    Out::InitLine("Initializing humans and monsters...", LogLineMode::QUIET);
    const LevelObjectSaveMode mode = progress ? LevelObjectSaveMode::SAVE_PROGRESS : LevelObjectSaveMode::SAVE_ALL;
    const auto restored = [mode](ObjectTypeOrder order) {
        return mode == LevelObjectSaveMode::SAVE_PROGRESS && ObjectTypeOrderTools::IsSavedAsProgress(order);
    };
    if (!restored(ObjectTypeOrder::MONSTER))
        players = world->CreateManager(LevelManager::Kind::PLAYERS, *this);
    if (!restored(ObjectTypeOrder::HUMAN))
        humans = world->CreateManager(LevelManager::Kind::HUMANS, *this);
    if (!restored(ObjectTypeOrder::COCOON))
        cocoons = world->CreateManager(LevelManager::Kind::COCOONS, *this);

    Out::InitLine("Parsing level file...", LogLineMode::REPORT_LAST_MS);
    // The name comes from the command line, the console, level objects and scripts: one that
    // leaves the levels folder is treated like a missing file.
    bool exists = false;
    try {
        const std::filesystem::path path =
            world->Files().Resolve(name + ".json", Reader::LevelFiles::Kind::LEVEL, "the level name");
        std::error_code error;
        exists = std::filesystem::is_regular_file(path, error);
        fileName = path.generic_string();
    } catch (const LevelException&) {
        exists = false;
    }
    if (!exists) {
        Out::Error("Level doesn't exist: " + name);
        return false;
    }

    try {
        tiledLevelReader = std::make_unique<Reader::TiledLevel>(world->Files(), this, name, layerProcessors);

        Out::InitLine("Cleaning up tile layers...", LogLineMode::REPORT_LAST_MS);
        firstGID = tiledLevelReader->firstGID;
        // The picture is the content manager's, which hands it out again: only the reference goes.
        if (tileSet)
            tileSet->Uninitialize();
        if (foregroundLayer || backgroundLayer)
            if (Physics::PhysicsSystem* physics = world->Physics(); physics && physics->ActiveLayer() == foregroundLayer.get())
                physics->SetLevel(nullptr);
        for (Engine::Owned<Layer>* layer : {&foregroundLayer, &backgroundLayer})
            if (*layer) {
                if (!(*layer)->IsDisposed())
                    (*layer)->Dispose();
                layer->reset();
            }
        generalForegroundGenerator.reset();
        generalBackgroundGenerator.reset();

        width = tiledLevelReader->width;
        height = tiledLevelReader->height;
        tileSetPath = tiledLevelReader->tileSet;

        Out::InitLine("Reading level properties...", LogLineMode::REPORT_LAST_MS);
        ReadTileSet();
        ReadProperties();
        if (!restored(ObjectTypeOrder::MONSTER))
            world->ReadLevelSkills(players.get(), *tiledLevelReader);

        Out::InitLine("Filling up tile layers...", LogLineMode::REPORT_LAST_MS);
        tiledLevelReader->ReadTileLayers(foregroundSize, backgroundSize);
        if (!foregroundLayer || !backgroundLayer)
            throw LevelException("The level " + name + " has no foreground or no background layer.");
        world->BuildPathfinding(*this);
        HandOverToPhysics();

        Out::InitLine("Placing objects...", LogLineMode::REPORT_LAST_MS);
        if (progress)
            world->LoadTo(*progress, *this, mode);
        tiledLevelReader->ReadObjectLayers(mode);
        if (globalObjectSystems) {
            globalObjectSystems->SortSystems();
            globalObjectSystems->PostLevelLoad();
        }

        Out::InitLine("Finalizing...", LogLineMode::REPORT_LAST_MS);
        const auto marker = namedMarkers.find("init_cam_position");
        initCamPosition = marker != namedMarkers.end() ? marker->second : Framework::Vector2(0, 0);
        Out::InitDone();
    } catch (...) {
        tiledLevelReader.reset();
        throw;
    }
    tiledLevelReader.reset();
    return true;
}

void Level::InitializeForLoad(ILevelWorld& levelWorld)
{
    world = &levelWorld;
    overworldInfo = levelWorld.GetLevelInfo(name);
    InitializeCore(levelWorld);
    ReadTileSet();
    CreateTileLayer(foregroundSize, rawForegroundData, generalForegroundGeneratorConfig, true);
    CreateTileLayer(backgroundSize, rawBackgroundData, generalBackgroundGeneratorConfig, false);
    foregroundLayer->PreprocessEdges();
    levelWorld.BuildPathfinding(*this);
    HandOverToPhysics();
}

void Level::HandOverToPhysics()
{
    if (Physics::PhysicsSystem* physics = world->Physics())
        physics->SetLevel(this);
}

void Level::ReadTileSet()
{
    const Reader::TiledTileSet description(world->Files(), tileSetPath);
    Framework::Texture2D* texture = world->LoadTexture("TileSets/tiles");
    auto set = std::make_unique<TileSet>("tiles", description.imageWidth >> 4, description.imageHeight >> 4,
                                         static_cast<int32_t>(firstGID), texture);
    for (const auto& [id, tile] : description.tiles)
        set->ReadCollisions(static_cast<int32_t>(id + firstGID), tile);
    set->BuildGluedCache();
    tileSet = std::move(set);
}

void Level::ReadProperties()
{
    Framework::Color sky = tiledLevelReader->backgroundColor;
    Framework::Color ambient{0, 0, 0, 255};
    Reader::TiledObjectProperty property;
    for (const char* key : {"AmbientLight", "AmbientColor"})
        if (tiledLevelReader->TryGetProperty(key, property) && !property.IsEmpty())
            ambient = property.colorValue;
    if (tiledLevelReader->TryGetProperty("SkyColor", property) && !property.IsEmpty())
        sky = property.colorValue;
    skyColor = sky;
    ambientColor = ambient;
    world->SetLightingColors(sky, ambient);
}

void Level::CreateForegroundLayer(Level* level, std::vector<Reader::TiledTileLayer>& layers)
{
    level->ReadTileLayerProperties(layers, level->rawForegroundData, level->generalForegroundGeneratorConfig,
                                   level->foregroundSize);
    level->CreateTileLayer(level->foregroundSize, level->rawForegroundData, level->generalForegroundGeneratorConfig, true);
    level->foregroundLayer->PreprocessEdges();
}

void Level::CreateBackgroundLayer(Level* level, std::vector<Reader::TiledTileLayer>& layers)
{
    level->ReadTileLayerProperties(layers, level->rawBackgroundData, level->generalBackgroundGeneratorConfig,
                                   level->backgroundSize);
    level->CreateTileLayer(level->backgroundSize, level->rawBackgroundData, level->generalBackgroundGeneratorConfig, false);
}

void Level::ReadTileLayerProperties(std::vector<Reader::TiledTileLayer>& layers, TileData2D& data,
                                    GeneratorConfig& config, Framework::Rectangle& size)
{
    if (layers.empty())
        throw LevelException("The level " + name + " has an empty tile layer group.");
    // The layer's workers read without bounds: every array must cover the whole level.
    const auto expected = static_cast<std::size_t>(size.Width) * static_cast<std::size_t>(size.Height);
    for (std::size_t i = 0; i < layers.size(); ++i) {
        const std::size_t n = layers[i].data.size();
        if (i == 0 && n > expected)
            throw LevelException("Data index is larger than the last tile index. (Tile layer " + layers[i].name +
                                 " of level " + name + ")");
        if (n != expected)
            throw LevelException("Tile layer " + layers[i].name + " of level " + name + " holds " + std::to_string(n) +
                                 " tiles, but the level is " + std::to_string(size.Width) + " x " +
                                 std::to_string(size.Height) + " tiles.");
    }
    data.clear();
    data.resize(layers.size());
    for (std::size_t i = 0; i < layers.size(); ++i)
        data[i] = std::move(layers[i].data);
    config = ReadGeneratorConfig(layers[0], "");
    PadToEven(size, data);
}

void Level::PadToEven(Framework::Rectangle& size, TileData2D& data)
{
    const int32_t w = size.Width, h = size.Height;
    const int32_t paddedW = w + (w & 1), paddedH = h + (h & 1);
    if (paddedW == w && paddedH == h)
        return;
    for (std::vector<uint32_t>& layer : data) {
        std::vector<uint32_t> padded(static_cast<std::size_t>(paddedW) * static_cast<std::size_t>(paddedH), 0u);
        for (int32_t y = 0; y < h; ++y)
            std::copy_n(layer.begin() + static_cast<std::ptrdiff_t>(y) * w, w,
                        padded.begin() + static_cast<std::ptrdiff_t>(y) * paddedW);
        layer = std::move(padded);
    }
    size.Width = paddedW;
    size.Height = paddedH;
}

void Level::CreateTileLayer(Framework::Rectangle layerRect, TileData2D& allData, const GeneratorConfig& generatorConfig,
                            bool isForeground)
{
    if (!tileSet)
        throw LevelException("The level " + name + " has no tile set for its tile layers.");
    auto layer = Engine::MakeOwned<Layer>(game, world->ThreadPool(), *tileSet, layerRect, allData, isForeground,
                                          isForeground ? nullptr : foregroundLayer.get());
    auto generator = std::make_unique<LookGenerator>(game, *layer, generatorConfig, std::vector<LevelGeneratorConfig*>{});
    if (isForeground) {
        generalForegroundGeneratorConfig = generatorConfig;
        foregroundLayer = std::move(layer);
        generalForegroundGenerator = std::move(generator);
    } else {
        generalBackgroundGeneratorConfig = generatorConfig;
        backgroundLayer = std::move(layer);
        generalBackgroundGenerator = std::move(generator);
    }
}

GeneratorConfig Level::ReadGeneratorConfig(const Reader::TiledPropertyHolder& props, std::string_view prefix)
{
    GeneratorConfig config = GeneratorConfig::CreateDefault();
    const std::string p(prefix);
    props.GetProperty(p + "GenHue", config.hue);
    props.GetProperty(p + "GenSaturation", config.saturation);
    props.GetProperty(p + "GenValue", config.value);
    props.GetProperty(p + "NoiseBiasX", config.noiseBias.X);
    props.GetProperty(p + "NoiseBiasY", config.noiseBias.Y);
    props.GetProperty(p + "NoiseBiasZ", config.noiseBias.Z);
    props.GetProperty(p + "NoiseScaleX", config.noiseScale.X);
    props.GetProperty(p + "NoiseScaleY", config.noiseScale.Y);
    props.GetProperty(p + "NoiseScaleZ", config.noiseScale.Z);
    props.GetProperty(p + "Texture", config.texture);
    props.GetProperty(p + "Seed", config.seed);
    props.GetProperty(p + "StirTextures", config.stirTextures);
    return config;
}

std::string Level::GetLevelAssetName(std::string_view levelName)
{
    std::string path = (std::filesystem::path("Levels") / (std::string(levelName) + ".json")).string();
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

void Level::ReloadLocale()
{
    if (players)
        players->ReloadLocale();
    if (globalObjectSystems)
        globalObjectSystems->ReloadLocale();
}

void Level::ReloadControls()
{
    if (players)
        players->ReloadControls();
    if (globalObjectSystems)
        globalObjectSystems->ReloadLocale();
}

void Level::DisposeManaged()
{
    const auto dispose = [](Engine::DisposableResource* resource) {
        if (resource && !resource->IsDisposed())
            resource->Dispose();
    };
    dispose(globalObjectSystems.get());
    dispose(cocoons.get());
    dispose(foregroundLayer.get());
    dispose(backgroundLayer.get());
    dispose(players.get());
    dispose(humans.get());
    ObjectSystemContainer::DisposeManaged();
}

} // namespace Zividuz::Scene
