/*
 * Builds a level and then runs it. Initialize or InitializeForLoad sets the world the rest works
 * through; Load then reads the map file, whose layer groups come back through the static Create
 * functions, while InitializeForLoad rebuilds the tile layers from raw data already held. The
 * level owns the chambers, but several lists and the two tile layers keep plain pointers into
 * them, so these are cleared before chambers go. PrepareChamber switches the shown chamber,
 * merging its object systems with the global ones and lending its masks to the layers, and
 * UpdateObjects steps what was merged.
 */
#include "scene/Level.h"
#include "engine/objects/ScriptObject.h"

#include "engine/camera/Camera.h"
#include "engine/display/RenderTargetPool.h"
#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"
#include "engine/math/EngineRandom.h"
#include "engine/output/Out.h"
#include "physics/PhysicsSystem.h"
#include "scene/LevelException.h"
#include "scene/reader/TiledTileSet.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace Zividuz::Scene {

using Engine::Out;
using LogLineMode = Engine::Out::LogLineMode;

// Scripts may keep the level ("get_Level"); they find it gone once it is.
Level::Level() { Engine::ScriptLives::Begin(this); }

Level::~Level() { Engine::ScriptLives::End(this); }

// One shared table, built on the first call. The entries are plain static functions, which is why
// each takes the level as its first argument; both parallax groups use the same one.
const Reader::LayerProcessorConfig& Level::LayerProcessors()
{
    static const Reader::LayerProcessorConfig table = [] {
        Reader::LayerProcessorConfig config;
        config.foreground = &Level::CreateForegroundLayer;
        config.background = &Level::CreateBackgroundLayer;
        config.chambers = &Level::CreateChamberLayer;
        config.objects = &Level::CreateObjectLayer;
        config.decals = &Level::CreateDecalLayer;
        config.parallax = &Level::CreateParallaxLayer;
        config.parallaxFront = &Level::CreateParallaxLayer;
        config.lights = &Level::CreateLightLayer;
        config.water = &Level::CreateWaterLayer;
        config.verlets = &Level::CreateVerletLayer;
        config.fog = &Level::CreateFogLayer;
        config.ambientSounds = &Level::CreateAmbientSoundLayer;
        return config;
    }();
    return table;
}

// Resets the run's state before a load. With isProgress the global object systems are left as they
// are, and until some exist AddObject and PrepareChamber throw.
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
    if (game && !areaTitle)
        areaTitle = std::make_unique<AreaTitle>(game->Engine().CameraClock());
    clearTileTexture = levelWorld.LoadTexture("Textures/System/LayerClear");
    shownActivatedCheckpoints = activatedCheckpoints;
}

// Returns false when the name leads to no file, with the old layers and chambers still in place,
// and throws when the file itself is broken. The old content goes only after the reader has been
// constructed, so a failure there leaves it too.
bool Level::Load(const std::string& levelName, ILevelProgress* progress)
{
    Out::InitStart("Loading level:", levelName);
    name = levelName;
    overworldInfo = world->GetLevelInfo(name);

    Out::InitLine("Initializing humans and monsters...", LogLineMode::QUIET);
    const LevelObjectSaveMode mode = progress ? LevelObjectSaveMode::SAVE_PROGRESS : LevelObjectSaveMode::SAVE_ALL;
    // True for the kinds a progress save restores. Their managers are not made here, and
    // CreateChamberLayer skips its objects by the same test.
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
    } catch (const LevelException& e) {
        // A name that leaves the folder is no level; a link that leads out of it is refused, and says so.
        if (Reader::LevelFiles::NameStaysInside(world->Files().contentRoot, name + ".json", Reader::LevelFiles::Kind::LEVEL))
            Out::Error(e.what());
        else
            Out::Error("Level doesn't exist: " + name);
        return false;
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
        // Physics holds a plain pointer to the foreground layer, so it must let go before the
        // layer is destroyed. It is left alone when it is working on another level's layer.
        if (foregroundLayer || backgroundLayer)
            if (Physics::PhysicsSystem* physics = world->Physics(); physics && physics->ActiveLayer() == foregroundLayer.get())
                physics->SetLevel(nullptr);
        pathfinder.reset();
        for (Engine::Owned<Layer>* layer : {&foregroundLayer, &backgroundLayer})
            if (*layer) {
                if (!(*layer)->IsDisposed())
                    (*layer)->Dispose();
                layer->reset();
            }
        DisposeChambers();
        // A second load reads the file's names and hive places again.
        namedMarkers.clear();
        namedPolygons.clear();
        namedObjects.clear();
        allHivePlaces.clear();
        generalForegroundGenerator.reset();
        generalBackgroundGenerator.reset();

        width = tiledLevelReader->width;
        height = tiledLevelReader->height;
        tileSetPath = tiledLevelReader->tileSet;

        Out::InitLine("Reading level properties...", LogLineMode::REPORT_LAST_MS);
        ReadTileSet();
        tiledLevelReader->tileCount = static_cast<uint32_t>(tileSet->cols) * static_cast<uint32_t>(tileSet->rows);
        ReadProperties();
        if (!restored(ObjectTypeOrder::MONSTER))
            world->ReadLevelSkills(players.get(), *tiledLevelReader);

        Out::InitLine("Filling up tile layers...", LogLineMode::REPORT_LAST_MS);
        // Leads back into CreateForegroundLayer and CreateBackgroundLayer through the layer
        // processors; a map lacking either group is caught by the next test.
        tiledLevelReader->ReadTileLayers(foregroundSize, backgroundSize);
        if (!foregroundLayer || !backgroundLayer)
            throw LevelException("The level " + name + " has no foreground or no background layer.");
        CreatePathfinder();
        HandOverToPhysics();

        Out::InitLine("Placing objects...", LogLineMode::REPORT_LAST_MS);
        // The save goes first and the map fills in the kinds it does not hold, so restored
        // chambers already exist when the object layers are read.
        if (progress)
            world->LoadTo(*progress, *this, mode);
        tiledLevelReader->ReadObjectLayers(mode);
        // Sorting and PostLevelLoad wait until the object layers have been read, so an object can
        // find another one that stands later in the file.
        if (globalObjectSystems) {
            globalObjectSystems->SortSystems();
            globalObjectSystems->PostLevelLoad();
        }
        for (const auto& chamber : chambers) {
            chamber->Deactivate();
            chamber->SortSystems();
            chamber->PostLevelLoad();
        }
        for (LevelHivePlace* place : allHivePlaces)
            place->OnLevelLoad();

        Out::InitLine("Finalizing...", LogLineMode::REPORT_LAST_MS);
        const auto marker = namedMarkers.find("init_cam_position");
        initCamPosition = marker != namedMarkers.end() ? marker->second : Framework::Vector2(0, 0);
        Out::InitDone();
    } catch (...) {
        // The reader lives only for the load: ReadProperties and CheckChamberBox use it without a
        // test, so neither may run later. On failure the half-built level stays as it is and the
        // exception goes on.
        tiledLevelReader.reset();
        throw;
    }
    tiledLevelReader.reset();
    return true;
}

// Brings a level back from fields already filled, without reading the map file: the name, the tile
// set path, firstGID, the sizes, the raw tiles and the generator settings must be set. The sizes
// are expected in their padded form, since PadToEven is not called here.
void Level::InitializeForLoad(ILevelWorld& levelWorld)
{
    world = &levelWorld;
    overworldInfo = levelWorld.GetLevelInfo(name);
    InitializeCore(levelWorld);
    ReadTileSet();
    CreateTileLayer(foregroundSize, rawForegroundData, generalForegroundGeneratorConfig, true);
    CreateTileLayer(backgroundSize, rawBackgroundData, generalBackgroundGeneratorConfig, false);
    foregroundLayer->PreprocessEdges();
    CreatePathfinder();
    HandOverToPhysics();
}

// Fills the gaps Load leaves for managers that a save was to bring; those that exist are kept.
void Level::CreateMissingManagers()
{
    if (world == nullptr)
        return;
    if (!players)
        players = world->CreateManager(LevelManager::Kind::PLAYERS, *this);
    if (!humans)
        humans = world->CreateManager(LevelManager::Kind::HUMANS, *this);
    if (!cocoons)
        cocoons = world->CreateManager(LevelManager::Kind::COCOONS, *this);
}

void Level::CreatePathfinder()
{
    // Floaters read the distance field; without it (no look generated, as headless) every tile
    // would seem to touch a wall.
    foregroundLayer->ComputeDistances();
    pathfinder = std::make_unique<Pathfinder>(*this);
}

void Level::HandOverToPhysics()
{
    if (Physics::PhysicsSystem* physics = world->Physics())
        physics->SetLevel(this);
}

// Layers are built on a reference to tileSet, so this must come before them and may not replace
// the set while old layers are in use. The member is assigned last: if the description fails to
// read, the former set stays.
void Level::ReadTileSet()
{
    const Reader::TiledTileSet description(world->Files(), tileSetPath);
    Framework::Texture2D* texture = world->LoadTexture("TileSets/tiles");
    // Tiles are 16 pixels, so an image 512 wide gives 32 columns.
    auto set = std::make_unique<TileSet>("tiles", description.imageWidth >> 4, description.imageHeight >> 4,
                                         static_cast<int32_t>(firstGID), texture);
    // The description numbers its tiles on their own and the map counts from firstGID: with
    // firstGID 1, tile 5 is stored as 6.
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
    // The later key wins, so AmbientColor replaces AmbientLight when both are set; an empty value
    // changes nothing.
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

// Empties the reader's layers: the tile arrays are moved into data. The sizes are compared before
// PadToEven runs, against the size in the map, and the generator settings come from the first
// layer of the group alone.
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

// Makes both sides even by adding a column or row of tile 0, which Tiled uses for no tile; 25 x 11
// becomes 26 x 12. size is changed along with the data, so the layer is built with the padded
// sides.
void Level::PadToEven(Framework::Rectangle& size, TileData2D& data)
{
    const int32_t w = size.Width, h = size.Height;
    const int32_t paddedW = w + (w & 1), paddedH = h + (h & 1);
    if (paddedW == w && paddedH == h)
        return;
    for (std::vector<uint32_t>& layer : data) {
        std::vector<uint32_t> padded(static_cast<std::size_t>(paddedW) * static_cast<std::size_t>(paddedH), 0u);
        // Rows are copied one by one because the stride changes: at width 25, row 1 starts at 25
        // in the old array and at 26 in the new.
        for (int32_t y = 0; y < h; ++y)
            std::copy_n(layer.begin() + static_cast<std::ptrdiff_t>(y) * w, w,
                        padded.begin() + static_cast<std::ptrdiff_t>(y) * paddedW);
        layer = std::move(padded);
    }
    size.Width = paddedW;
    size.Height = paddedH;
}

// The callers here pass the settings member itself, so storing the settings again changes nothing.
// Moving the layer into its member moves just the owning handle, which keeps the reference given
// to the generator good.
void Level::CreateTileLayer(Framework::Rectangle layerRect, TileData2D& allData, const GeneratorConfig& generatorConfig,
                            bool isForeground)
{
    if (!tileSet)
        throw LevelException("The level " + name + " has no tile set for its tile layers.");
    // The background layer gets a pointer to the foreground, or null if that is not built yet, so
    // the foreground has to come first.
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

// Starts from the defaults and asks for each setting under prefix plus name: the prefix "Bg" looks
// for "BgGenHue", "BgSeed" and so on.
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

// Gives forward slashes on each platform: "cave" becomes "Levels/cave.json", also where the path
// class joins with a backslash.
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
    ReloadContainersLocale();
}

void Level::ReloadControls()
{
    if (players)
        players->ReloadControls();
    // Texts that show key glyphs are rebuilt.
    ReloadContainersLocale();
}

void Level::ReloadContainersLocale()
{
    if (globalObjectSystems)
        globalObjectSystems->ReloadLocale();
    for (const auto& chamber : chambers)
        chamber->ReloadLocale();
}

// Drops the plain pointers to chambers and their systems first, so these lists refer to no chamber
// while the owners destroy them. Load and DisposeManaged both come through here.
void Level::DisposeChambers()
{
    activeChamber = nullptr;
    currentChamber = nullptr;
    visitedChambers.clear();
    mergedSystems.clear();
    systemsToSync.clear();
    ClearMapAndPasses();
    // PrepareChamber lent the layers a chamber's mask and textures, which must be given back
    // before that chamber is disposed.
    for (Layer* layer : {foregroundLayer.get(), backgroundLayer.get()})
        if (layer && !layer->IsDisposed())
            layer->ClearChamber();
    for (const auto& chamber : chambers)
        if (!chamber->IsDisposed())
            chamber->Dispose();
    chambers.clear();
    subChambers.clear();
    water.clear();
    layerObjects.clear();
}

// Returns at once when the save restores the chambers. Otherwise each object becomes either a
// chamber or, for a sub-chamber, a region with its own generator settings; an object of another
// kind fails the load.
void Level::CreateChamberLayer(Level* level, Reader::TiledObjectLayer* layer, LevelObjectSaveMode saveMode)
{
    if (saveMode != LevelObjectSaveMode::SAVE_ALL && ObjectTypeOrderTools::IsSavedAsProgress(ObjectTypeOrder::CHAMBER))
        return;
    for (const Reader::TiledObject& object : layer->objects) {
        if (object.type->order != ObjectTypeOrder::CHAMBER)
            ThrowUnsupportedException(*layer, object);
        std::string music, actionMusic;
        bool copyMusic = false, isSubChamber = false, overrideBg = false, overrideFg = false;
        float fadeDistance = 0;
        Framework::Vector4 margin{0, 0, 0, 0};
        object.GetProperty("Music", music);
        object.GetProperty("MusicAction", actionMusic);
        object.GetProperty("CopyMusicFromPrevious", copyMusic);
        object.GetProperty("IsSubChamber", isSubChamber);
        object.GetProperty("SubChamberFadeDistance", fadeDistance);
        object.GetProperty("MarginL", margin.X);
        object.GetProperty("MarginR", margin.Y);
        object.GetProperty("MarginU", margin.Z);
        object.GetProperty("MarginD", margin.W);
        std::optional<GeneratorConfig> bg, fg;
        if (object.GetProperty("OverrideBgGenerator", overrideBg) && overrideBg)
            bg = ReadGeneratorConfig(object, "Bg");
        if (object.GetProperty("OverrideFgGenerator", overrideFg) && overrideFg)
            fg = ReadGeneratorConfig(object, "Fg");

        // Must come before the casts below: a float outside the int32_t range has no defined
        // result when cast.
        CheckChamberBox(*level, *layer, object);
        Engine::AABB box{};
        box.Update(Framework::Rectangle(static_cast<int32_t>(object.position.X), static_cast<int32_t>(object.position.Y),
                                        static_cast<int32_t>(object.size.X), static_cast<int32_t>(object.size.Y)));

        // A sub-chamber overriding neither generator has no settings to carry, so it goes on and
        // becomes an ordinary chamber.
        if (isSubChamber && (bg || fg)) {
            auto config = std::make_unique<LevelGeneratorConfig>();
            config->Initialize(box, bg, fg, fadeDistance);
            level->subChambers.push_back(std::move(config));
            continue;
        }

        // Text that is empty (or absent) means no override, whatever the colour says.
        Reader::TiledObjectProperty ambient, sky;
        const bool hasAmbient = object.TryGetProperty("AmbientColor", ambient) && !ambient.IsEmpty();
        const bool hasSky = object.TryGetProperty("SkyColor", sky) && !sky.IsEmpty();
        float windX = 0;
        std::string areaName, areaParam;
        bool areaIsDisplayed = false;
        object.GetProperty("WindX", windX);
        object.GetProperty("AreaName", areaName);
        object.GetProperty("AreaIsDisplayed", areaIsDisplayed);
        object.GetProperty("AreaParam", areaParam);

        auto chamber = Engine::MakeOwned<Chamber>(object.id, level->game, *level, box, bg, fg, music, actionMusic,
                                                  areaName, areaIsDisplayed, areaParam);
        chamber->copyMusicFromPrevious = copyMusic;
        chamber->overrideAmbientColor = hasAmbient;
        if (hasAmbient)
            chamber->ambientColor = ambient.colorValue;
        chamber->overrideSkyColor = hasSky;
        if (hasSky)
            chamber->skyColor = sky.colorValue;
        // The map writes wind in ten-thousandths: 250 becomes 0.025.
        chamber->wind = windX / 10000.0f;
        chamber->margin = margin;
        level->chambers.push_back(std::move(chamber));
    }
    // A second loop, because a sub-chamber may stand after the chambers it affects in the file.
    for (const auto& chamber : level->chambers)
        chamber->CreateGenerators(level->subChambers);
}

// Throws for a box that has a negative side, reaches past the level by more than chamberBoxSlack
// or covers more than maxChamberPixels. A level 100 tiles wide has 1600 pixels, so x 1500 with
// width 100 just fits without using the slack. The arithmetic is done in double so large sides
// cannot overflow.
void Level::CheckChamberBox(const Level& level, const Reader::TiledObjectLayer& layer, const Reader::TiledObject& object)
{
    // A chamber's masks and textures follow its box: a downloaded map must not name one past its tiles.
    const Reader::TiledRect& span = level.tiledLevelReader->levelSpan;
    const double spanW = span.IsBlank() ? 0.0 : (static_cast<double>(span.maxX) - span.minX) * 16;
    const double spanH = span.IsBlank() ? 0.0 : (static_cast<double>(span.maxY) - span.minY) * 16;
    const double x = object.position.X, y = object.position.Y, w = object.size.X, h = object.size.Y;
    const auto n = [](double v) {
        return v == std::trunc(v) && std::abs(v) < 1e15 ? std::to_string(static_cast<int64_t>(v)) : Out::ToText(v);
    };
    const auto box = [&] { return " (" + n(x) + ", " + n(y) + ", " + n(w) + " x " + n(h) + ")"; };
    if (w < 0 || h < 0 || x < -chamberBoxSlack || y < -chamberBoxSlack || x + w > spanW + chamberBoxSlack ||
        y + h > spanH + chamberBoxSlack)
        throw LevelException("The chamber box of " + layer.Describe(object) + box() + " lies outside the level's " +
                             n(spanW) + " x " + n(spanH) + " pixels.");
    if (w * h > static_cast<double>(maxChamberPixels))
        throw LevelException("The chamber box of " + layer.Describe(object) + box() + " covers more than the " +
                             std::to_string(maxChamberPixels) + " pixels a chamber may.");
}

void Level::ThrowUnsupportedException(const Reader::TiledObjectLayer& layer, const Reader::TiledObject& object)
{
    throw LevelException("Unsupported object type \"" + object.typeName + "\" of " + layer.Describe(object) + ".");
}

// Both ends are inclusive and cut to the level. A box beyond the right edge gets minX above maxX,
// so loops over the span do nothing. GetOverlappingChambers also counts on the span being empty
// without a foreground layer, as it uses that layer in its loop.
BucketSpan Level::GetBucketSpan(const Engine::AABB& box) const
{
    BucketSpan span;
    if (!foregroundLayer)
        return span;
    span.minX = std::max(0, static_cast<int32_t>(box.minX) >> bucketSizeBits);
    span.maxX = std::min(static_cast<int32_t>(box.maxX) >> bucketSizeBits, foregroundLayer->BucketsW() - 1);
    span.minY = std::max(0, static_cast<int32_t>(box.minY) >> bucketSizeBits);
    span.maxY = std::min(static_cast<int32_t>(box.maxY) >> bucketSizeBits, foregroundLayer->BucketsH() - 1);
    return span;
}

// The bucket narrows the search to nearby chambers; where chambers overlap, the first in the
// bucket's list wins.
Chamber* Level::GetChamber(Framework::Vector2 position)
{
    if (!foregroundLayer)
        return nullptr;
    Physics::CollisionBucket* bucket = foregroundLayer->GetBucketFromPosition(position);
    if (!bucket)
        return nullptr;
    for (Chamber* chamber : bucket->chambers)
        if (chamber->ContainsPoint(position))
            return chamber;
    return nullptr;
}

// Asks the active chamber first, so a position in the overlap of two chambers does not switch away
// from it.
Chamber* Level::GetNewOrCurrentChamber(Framework::Vector2 position)
{
    if (activeChamber && activeChamber->ContainsPoint(position))
        return activeChamber;
    return GetChamber(position);
}

// Replaces the contents of tmpChambers. A chamber listed in several buckets is met once in each,
// so it is looked up in the result before being added.
void Level::GetOverlappingChambers(const Engine::AABB& box, std::vector<Chamber*>& tmpChambers)
{
    tmpChambers.clear();
    const BucketSpan span = GetBucketSpan(box);
    for (int32_t y = span.minY; y <= span.maxY; ++y)
        for (int32_t x = span.minX; x <= span.maxX; ++x) {
            Physics::CollisionBucket* bucket = foregroundLayer->GetBucket(x, y);
            if (!bucket)
                continue;
            for (Chamber* chamber : bucket->chambers)
                if (chamber->aabb.Overlaps(box) &&
                    std::find(tmpChambers.begin(), tmpChambers.end(), chamber) == tmpChambers.end())
                    tmpChambers.push_back(chamber);
        }
}

ObjectSystem& Level::AddObject(Engine::GameObject& object, int32_t insertion, uint32_t subtype)
{
    if (!globalObjectSystems)
        throw LevelException("The level " + name + " has no global object systems to add an object to.");
    ObjectSystem& system = globalObjectSystems->AddObject(object, insertion, subtype);
    AddPendingSystemIfAbsent(system);
    return system;
}

// A type that is already mapped needs nothing more, so a known system is not listed twice. A new
// one waits in systemsToSync, and UpdateObjects puts it into the passes after its own loop over
// them.
void Level::AddPendingSystemIfAbsent(ObjectSystem& system)
{
    if (!MapSystem(system.objectType, system))
        return;
    mergedSystems.push_back(&system);
    systemsToSync.push_back(&system);
}

// Rebuilds the lists from nothing. Systems still waiting in systemsToSync can be dropped, as they
// belong to the global container merged here. The systems are assigned first and sorted once at
// the end, whereas UpdateObjects passes sortedInsertion for a late arrival.
void Level::MergeSystemContainers(const ObjectSystemContainer& globalObjects, const Chamber* chamberObjects)
{
    systemsToSync.clear();
    mergedSystems.clear();
    ClearMapAndPasses();
    MergeFrom(globalObjects, nullptr);
    if (chamberObjects)
        MergeFrom(*chamberObjects, chamberObjects);
    for (ObjectSystem* system : mergedSystems)
        AssignSystem(*system, 0);
    SortSystems();
}

// The map holds one system per type, so a type found both globally and in the chamber is an error.
// chamber is null for the global pass and serves the message alone.
void Level::MergeFrom(const ObjectSystemContainer& container, const Chamber* chamber)
{
    for (const auto& system : container.AllSystems()) {
        if (!MapSystem(system->objectType, *system))
            throw LevelException("The object system " + system->objectType.ToString() + " of chamber " +
                                 std::to_string(chamber ? chamber->Id() : 0) + " in level " + name +
                                 " is also one of the level's global systems.");
        mergedSystems.push_back(system.get());
    }
}

// The order is fixed: players prepare, water moves, then players, humans and cocoons update, and
// the systems of the UPDATE pass follow. Water therefore moves between the two player steps.
void Level::UpdateObjects()
{
    if (pathfinder)
        pathfinder->Update();
    if (players)
        players->PreUpdate();
    for (std::size_t i = 0; i < water.size(); ++i)
        water[i]->Update();
    if (players)
        players->Update();
    if (humans)
        humans->Update();
    if (cocoons)
        cocoons->Update();
    const PassList& updated = Pass(ObjectLayers::UPDATE);
    // Counted by index with the size read anew, so the list may grow during an update without
    // breaking the loop.
    for (std::size_t i = 0; i < updated.size(); ++i)
        updated[i]->Update();
    while (!systemsToSync.empty()) {
        ObjectSystem* system = systemsToSync.back();
        systemsToSync.pop_back();
        AssignSystem(*system, sortedInsertion);
    }
}

void Level::PostPhysicsUpdateObjects()
{
    if (humans)
        humans->PostPhysicsUpdate();
}

void Level::DebugPrintGlobalSystems() const
{
    if (globalObjectSystems)
        globalObjectSystems->DebugPrint();
}

// A camera chamber of another class, or none, casts to null, which shows the global objects alone.
void Level::PrepareChamber(Engine::Camera& camera)
{
    PrepareChamber(dynamic_cast<Chamber*>(camera.CurrentChamber()));
}

// Switches the shown chamber; asking for the current one again returns at once. currentChamber is
// set before PruneChambers, which measures from it, and pruning comes before Allocate so that far
// chambers give up their memory first.
void Level::PrepareChamber(Chamber* chamber)
{
    if (chamber == currentChamber)
        return;
    if (!globalObjectSystems)
        throw LevelException("The level " + name + " has no global object systems to show with its chambers.");
    currentChamber = chamber;
    PruneChambers();
    if (chamber) {
        if (game)
            game->Engine().ExpectFPSHiccup();
        MergeSystemContainers(*globalObjectSystems, chamber);
        if (std::find(visitedChambers.begin(), visitedChambers.end(), chamber) == visitedChambers.end())
            visitedChambers.push_back(chamber);
        // Allocate has to come first, because the layer is given a pointer straight into the mask.
        // That memory must stay until the next PrepareChamber or ClearChamber of the layer.
        const auto prepare = [chamber](Layer* layer, ChamberCollision& collision, ChamberTextureGraphics* graphics) {
            collision.Allocate();
            if (layer)
                layer->PrepareChamber(chamber->Id(), chamber->tileAdjustedOffset, collision.mask.data(), collision.width,
                                      collision.height, graphics);
        };
        prepare(foregroundLayer.get(), *chamber->foregroundCollision, chamber->foregroundGraphics.get());
        prepare(backgroundLayer.get(), *chamber->backgroundCollision, chamber->backgroundGraphics.get());
    } else {
        MergeSystemContainers(*globalObjectSystems, nullptr);
        for (Layer* layer : {foregroundLayer.get(), backgroundLayer.get()})
            if (layer)
                layer->ClearChamber();
    }
    if (game)
        if (Engine::RenderTargetPool* pool = game->Engine().RenderTargets())
            pool->PrintDiagnostics();
}

// Keeps visited chambers that touch an area around the current one: its size plus a margin on each
// side. With a width of 1600 and a margin of 400, say, the area reaches 1200 to either side of the
// centre. With no current chamber, the visited ones are all freed.
void Level::PruneChambers()
{
    if (!currentChamber) {
        FreeAllChambers();
        return;
    }
    const Framework::Vector2 centre = currentChamber->GetCenter();
    const float halfWidth = static_cast<float>(currentChamber->tileAdjustedSize.X + 2 * marginOfDestructionX) / 2;
    const float halfHeight = static_cast<float>(currentChamber->tileAdjustedSize.Y + 2 * marginOfDestructionY) / 2;
    const Engine::AABB keep(centre.X - halfWidth, centre.Y - halfHeight, centre.X + halfWidth, centre.Y + halfHeight);
    int32_t pruned = 0;
    // The test frees the chamber as it decides to drop it, so list and memory stay in step.
    std::erase_if(visitedChambers, [&](Chamber* chamber) {
        if (chamber->aabb.Overlaps(keep))
            return false;
        FreeChamber(*chamber);
        ++pruned;
        return true;
    });
    if (pruned > 0)
        Out::Log("Chambers pruned:", pruned);
}

void Level::FreeAllChambers()
{
    for (Chamber* chamber : visitedChambers)
        FreeChamber(*chamber);
    visitedChambers.clear();
}

// Frees the textures and masks, not the chamber or its objects; PrepareChamber allocates the masks
// again on the next visit.
void Level::FreeChamber(Chamber& chamber)
{
    for (ChamberTextureGraphics* graphics : {chamber.foregroundGraphics.get(), chamber.backgroundGraphics.get()})
        if (graphics)
            graphics->Free();
    for (ChamberCollision* collision : {chamber.foregroundCollision.get(), chamber.backgroundCollision.get()})
        if (collision)
            collision->Free();
}

void ILevelWorld::DisplayExternalScriptError(const std::string& message)
{
    if (Engine::GameSystem* system = Game())
        system->Engine().DisplayExternalScriptError(message);
    else
        Out::Error(message);
}

// The first object keeps a name; a duplicate is reported and left unnamed, and an empty name is
// ignored. The map holds plain pointers and does not own the objects.
void Level::TryAddNamedObject(const std::string& objectName, Engine::GameObject* object)
{
    if (objectName.empty())
        return;
    if (namedObjects.contains(objectName)) {
        world->DisplayExternalScriptError("Object already exists: " + objectName);
        return;
    }
    namedObjects.emplace(objectName, object);
}

Engine::GameObject* Level::FindObject(std::string_view objectName) const
{
    const auto it = namedObjects.find(objectName);
    return it != namedObjects.end() ? it->second : nullptr;
}

// Null can mean an unknown name or an object that is no circuit object; the interface is tested
// before get_CircuitNode is called.
Gameplay::Logic::CircuitNode* Level::FindNode(std::string_view objectName) const
{
    Engine::GameObject* object = FindObject(objectName);
    return object && object->Is(Engine::Interface::CIRCUIT_OBJECT) ? object->get_CircuitNode() : nullptr;
}

bool Level::FindMarker(std::string_view markerName, Framework::Vector2& marker) const
{
    const auto it = namedMarkers.find(markerName);
    if (it == namedMarkers.end())
        return false;
    marker = it->second;
    return true;
}

// Relies on the other overload leaving marker alone on failure, so an unknown name gives (0, 0),
// the same as a marker placed there.
Framework::Vector2 Level::FindMarker(std::string_view markerName) const
{
    Framework::Vector2 marker(0, 0);
    FindMarker(markerName, marker);
    return marker;
}

bool Level::FindPolygon(std::string_view polygonName, std::vector<Framework::Vector2>& polygon) const
{
    const auto it = namedPolygons.find(polygonName);
    if (it == namedPolygons.end())
        return false;
    polygon = it->second;
    return true;
}

Framework::Vector2 Level::RandomizeChamberPosition()
{
    if (chambers.empty() || !game || !game->Random())
        return {0, 0};
    return chambers[static_cast<std::size_t>(game->Random()->Next(static_cast<int32_t>(chambers.size())))]->GetCenter();
}

// Takes the level apart in a fixed order, systems and layers before the chambers, and the base
// class last. DisposeChambers skips the layers already disposed here.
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
    DisposeChambers();
    dispose(players.get());
    dispose(humans.get());
    // After the systems and chambers that list them.
    for (auto it = createdObjects.rbegin(); it != createdObjects.rend(); ++it)
        dispose(it->get());
    createdObjects.clear();
    // Its followers leave its ring as their owners go.
    pathfinder.reset();
    ObjectSystemContainer::DisposeManaged();
}

} // namespace Zividuz::Scene
