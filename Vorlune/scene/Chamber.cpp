/*
 * Sets up one room of a level and switches it on and off. InitializeForLoad derives tile-aligned
 * sizes, bucket entries, collision masks and texture holders from the bounds; CreateGenerators
 * then picks the look generators and hands them to those holders. Activate makes the chamber the
 * level's active one and starts its systems, sounds, music and wind, while Deactivate notifies its
 * systems and hive places and stops its sounds. The level's activeChamber pointer is shared state:
 * AddObject reads it, and Deactivate and DisposeManaged clear it only while it names this chamber.
 */
#include "scene/Chamber.h"

#include "engine/display/RenderTargetPool.h"
#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"
#include "sound/music/MusicState.h"
#include "scene/Layer.h"
#include "scene/Level.h"
#include "scene/LevelException.h"

#include "ContentManager.h"
#include "Effect.h"
#include "EffectParameter.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Scene {

// Sizes round up to whole textures: a width of 600 gives (600 + 255) / 256 = 3 columns. The slots
// stay null until Allocate borrows the targets.
ChamberTextureGraphics::ChamberTextureGraphics(Engine::RenderTargetPool* pool, int32_t chamberWidth,
                                               int32_t chamberHeight)
    : pool(pool), textureCols((chamberWidth + textureSize - 1) / textureSize),
      textureRows((chamberHeight + textureSize - 1) / textureSize)
{
    textureSlots.assign(static_cast<std::size_t>(TextureCount()), nullptr);
    textures.assign(static_cast<std::size_t>(TextureCount()), nullptr);
}

void ChamberTextureGraphics::Allocate()
{
    if (!isAllocated) {
        if (!pool)
            throw LevelException("A chamber's textures need the engine's render-target pool.");
        for (std::size_t i = 0; i < textureSlots.size(); ++i) {
            textureSlots[i] = &pool->GetRenderTexture(textureSize, textureSize, true);
            textures[i] = textureSlots[i]->RenderTarget();
        }
    }
    isAllocated = true;
}

// Gives each target back and clears both lists, so the destructor can call it again after an
// explicit Free.
void ChamberTextureGraphics::Free()
{
    if (isAllocated)
        for (std::size_t i = 0; i < textureSlots.size(); ++i) {
            if (textureSlots[i])
                textureSlots[i]->Release();
            textureSlots[i] = nullptr;
            textures[i] = nullptr;
        }
    isAllocated = false;
}

Chamber::Chamber(uint32_t id, Engine::GameSystem* game, Level& parentLevel, const Engine::AABB& aabb,
                 std::optional<GeneratorConfig> backgroundConfig, std::optional<GeneratorConfig> foregroundConfig,
                 std::string_view backgroundMusic, std::string_view actionMusic, std::string_view areaName,
                 bool isAreaDisplayed, std::string areaParameter)
    : ObjectSystemContainer(game), aabb(aabb), backgroundConfig(std::move(backgroundConfig)),
      foregroundConfig(std::move(foregroundConfig)), areaName(areaName), areaParameter(std::move(areaParameter)),
      isAreaDisplayed(isAreaDisplayed), backgroundMusic(ConvertToFullMusicPath(SplitMusic(backgroundMusic))),
      actionMusic(ConvertToFullMusicPath(SplitMusic(actionMusic))), id(id), parentLevel(&parentLevel)
{
    InitializeForLoad(game);
}

Chamber::Chamber() = default;

Chamber::~Chamber() = default;

// An empty text gives one empty piece, and "a;;b" gives "a", "" and "b".
std::vector<std::string> Chamber::SplitMusic(std::string_view text)
{
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (;;) {
        const std::size_t at = text.find(';', start);
        pieces.emplace_back(text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
        if (at == std::string_view::npos)
            return pieces;
        start = at + 1;
    }
}

// Blank entries keep their place without a prefix. The unsigned char parameter matters, since
// isspace is undefined for negative char values.
std::vector<std::string> Chamber::ConvertToFullMusicPath(std::vector<std::string> entries)
{
    for (std::string& entry : entries)
        if (std::any_of(entry.begin(), entry.end(), [](unsigned char c) { return !std::isspace(c); }))
            entry = "music/" + entry;
    return entries;
}

void Chamber::InitializeForLoad(Engine::GameSystem* loadedGame)
{
    game = loadedGame;
    const int32_t minX = static_cast<int32_t>(aabb.minX), minY = static_cast<int32_t>(aabb.minY);
    const int32_t maxX = static_cast<int32_t>(aabb.maxX), maxY = static_cast<int32_t>(aabb.maxY);
    // The shift rounds down for negative coordinates too, where integer division would round
    // toward zero. With 16-unit tiles, for example, bounds from 20 to 70 give an offset of 16 and
    // a size of 80 − 16 = 64.
    tileAdjustedOffset = {(minX >> Level::tileSizeBits) << Level::tileSizeBits,
                          (minY >> Level::tileSizeBits) << Level::tileSizeBits};
    tileAdjustedSize = {static_cast<int32_t>(std::ceil(static_cast<float>(maxX) / Level::tileSize)) * Level::tileSize -
                            tileAdjustedOffset.X,
                        static_cast<int32_t>(std::ceil(static_cast<float>(maxY) / Level::tileSize)) * Level::tileSize -
                            tileAdjustedOffset.Y};
    // The span must be set before AddToBuckets, which walks it.
    span = parentLevel->GetBucketSpan(aabb);
    AddToBuckets();
    generatorConfig = std::make_unique<LevelGeneratorConfig>();
    generatorConfig->Initialize(aabb, backgroundConfig, foregroundConfig, 0);
    foregroundCollision = std::make_unique<ChamberCollision>(tileAdjustedSize.X, tileAdjustedSize.Y);
    backgroundCollision = std::make_unique<ChamberCollision>(tileAdjustedSize.X, tileAdjustedSize.Y);
    Engine::RenderTargetPool* pool = game ? game->Engine().RenderTargets() : nullptr;
    if (pool) {
        foregroundGraphics = std::make_unique<ChamberTextureGraphics>(pool, tileAdjustedSize.X, tileAdjustedSize.Y);
        backgroundGraphics = std::make_unique<ChamberTextureGraphics>(pool, tileAdjustedSize.X, tileAdjustedSize.Y);
    }
    if (game && game->Engine().Device()) {
        parallaxEffect = &game->Engine().Content().Load<Framework::Effect>("Effects/Objects/Parallax");
        parallaxClamps = parallaxEffect->Parameters()["Clamps"];
    }
}

// Registers with the foreground layer only, and appends without looking for an earlier entry, so a
// second run on the same buckets would list the chamber twice.
void Chamber::AddToBuckets()
{
    Layer* layer = parentLevel->Foreground();
    if (!layer)
        return;
    for (int32_t y = span.minY; y <= span.maxY; ++y)
        for (int32_t x = span.minX; x <= span.maxX; ++x)
            if (Physics::CollisionBucket* bucket = layer->GetBucket(x, y))
                bucket->chambers.push_back(this);
}

void Chamber::CreateGenerators(const std::vector<std::unique_ptr<LevelGeneratorConfig>>& levelSubChambers)
{
    ++generatorBuilds;
    subChambers.clear();
    // The comparison is inclusive, so a sub-area that only touches the chamber's edge counts as
    // overlapping. The list must be complete before choose runs, which tests whether it is empty.
    for (const auto& config : levelSubChambers)
        if (aabb.maxX >= config->aabb.minX && config->aabb.maxX >= aabb.minX && aabb.maxY >= config->aabb.minY &&
            config->aabb.maxY >= aabb.minY)
            subChambers.push_back(config.get());

    // The chamber's own configuration comes first and gives a generator of its own. With no
    // overlapping sub-area, the level's shared generator is borrowed; otherwise a new one is made
    // from the level's general configuration plus the sub-areas. Without a layer the shared
    // pointer is returned as it is.
    const auto choose = [&](const std::optional<GeneratorConfig>& own, Layer* layer, const LookGenerator* general,
                            const GeneratorConfig& generalConfig, std::unique_ptr<LookGenerator>& made) {
        made.reset();
        if (own && layer)
            made = std::make_unique<LookGenerator>(game, *layer, *own, subChambers);
        else if (subChambers.empty() || !layer)
            return general;
        else
            made = std::make_unique<LookGenerator>(game, *layer, generalConfig, subChambers);
        // The cast gives both returns one type, which the lambda's deduced return type requires.
        return static_cast<const LookGenerator*>(made.get());
    };
    backgroundGenerator = choose(generatorConfig->backgroundConfig, parentLevel->Background(),
                                 parentLevel->GeneralBackgroundGenerator(),
                                 parentLevel->generalBackgroundGeneratorConfig, ownBackgroundGenerator);
    foregroundGenerator = choose(generatorConfig->foregroundConfig, parentLevel->Foreground(),
                                 parentLevel->GeneralForegroundGenerator(),
                                 parentLevel->generalForegroundGeneratorConfig, ownForegroundGenerator);
    // The texture holders keep raw pointers, so they must be given the new choice once the old
    // generators are destroyed above.
    if (foregroundGraphics)
        foregroundGraphics->generator = foregroundGenerator;
    if (backgroundGraphics)
        backgroundGraphics->generator = backgroundGenerator;
}

void Chamber::Activate()
{
    // Set before the callbacks below, so that an object added by one of them brings its system
    // into the level's merged view through AddObject.
    parentLevel->activeChamber = this;
    // A chamber without an area name leaves the title alone (the empty token changes nothing).
    if (!areaName.empty())
        parentLevel->SetArea(Engine::LocToken::Create(areaName), areaParameter, isAreaDisplayed);
    // The size is read again on each pass, so the loop follows a list that grows during a
    // callback.
    for (std::size_t i = 0; i < AllSystems().size(); ++i)
        AllSystems()[i]->OnChamberActivate();
    for (LevelHivePlace* place : hiveCheckpoints)
        place->OnChamberActivate();
    AmbientSound::PlayAll(game ? game->Engine().GameSounds() : nullptr, ambientSounds);
    // Stable sorting keeps layers that compare equal in their existing order, so repeated
    // activations do not reshuffle them.
    std::stable_sort(foregroundParallax.begin(), foregroundParallax.end(),
                     [](const auto& a, const auto& b) { return ParallaxLayer::Compare(a.get(), b.get()); });
    std::stable_sort(backgroundParallax.begin(), backgroundParallax.end(),
                     [](const auto& a, const auto& b) { return ParallaxLayer::Compare(a.get(), b.get()); });
    if (Gameplay::MusicState* music = game ? game->MusicState() : nullptr) {
        if (copyMusicFromPrevious)
            music->MusifyChamber(this);
        else
            music->MusifyChamber(this, backgroundMusic, actionMusic);
    }
    if (game)
        game->SetChamberWind(wind);
    for (LevelWater* water : parentLevel->water)
        water->PrecomputeSwells();
    if (game)
        game->OnChamberActivate(this);
}

void Chamber::Deactivate()
{
    // Another chamber may already have become active, and then its entry must stay. Clearing first
    // also stops AddObject from joining new systems to the merged view during the callbacks below.
    if (parentLevel && parentLevel->activeChamber == this)
        parentLevel->activeChamber = nullptr;
    for (std::size_t i = 0; i < AllSystems().size(); ++i)
        AllSystems()[i]->OnChamberDeactivate();
    for (LevelHivePlace* place : hiveCheckpoints)
        place->OnChamberDeactivate();
    for (AmbientSound& sound : ambientSounds)
        sound.OnChamberDeactivate();
}

void Chamber::PostLevelLoad()
{
    ObjectSystemContainer::PostLevelLoad();
    if (Framework::GraphicsDevice* device = game ? game->Engine().Device() : nullptr)
        eternalFogsRenderer->Build(*device);
}

// Asks the systems of every other chamber in the level, whatever its distance, passing the source
// and this chamber; the choice of objects lies with each system.
void Chamber::TakeOverIntersectingObjects()
{
    for (const auto& other : parentLevel->chambers) {
        if (other.get() == this)
            continue;
        for (std::size_t i = 0; i < other->AllSystems().size(); ++i)
            other->AllSystems()[i]->TakeOverIntersectingObjects(*other, *this);
    }
}

ObjectSystem& Chamber::AddObject(Engine::GameObject& object, int32_t insertion, uint32_t subtype)
{
    ObjectSystem& system = ObjectSystemContainer::AddObject(object, insertion, subtype);
    if (parentLevel->activeChamber == this)
        parentLevel->AddPendingSystemIfAbsent(system);
    return system;
}

void Chamber::UpdateObjects()
{
    for (LevelHivePlace* place : hiveCheckpoints)
        place->Update();
}

void Chamber::DrawHives(Graphics::BatchManager& batches)
{
    for (LevelHivePlace* place : hiveCheckpoints)
        place->Draw(batches);
}

void Chamber::DrawPendingHivesCorruption()
{
    for (LevelHivePlace* place : hiveCheckpoints)
        place->DrawPendingCorruption();
}

namespace {
// Adds without clamping and ignores alpha: a red of 51 at amount 0.5 adds 51 / 255 × 0.5 = 0.1,
// and several flashes add up.
void AddColor(Framework::Vector3& sum, Framework::Color c, float amount)
{
    sum.X += static_cast<float>(c.R) / 255.0f * amount;
    sum.Y += static_cast<float>(c.G) / 255.0f * amount;
    sum.Z += static_cast<float>(c.B) / 255.0f * amount;
}
} // namespace

void Chamber::AddSkyColor(Framework::Color c, float amount) { AddColor(addedSkyColor, c, amount); }

void Chamber::AddAmbientColor(Framework::Color c, float amount) { AddColor(addedAmbientColor, c, amount); }

void Chamber::SetParallaxTransition(float transition)
{
    for (const auto& layer : backgroundParallax)
        layer->SetTransition(transition);
    for (const auto& layer : foregroundParallax)
        layer->SetTransition(transition);
}

bool Chamber::IsNearSide(Framework::Vector2 point, Framework::Vector2& sideNormal) const
{
    constexpr float inset = 8;
    const float left = point.X - (aabb.minX + inset), right = (aabb.maxX - inset) - point.X;
    const float top = point.Y - (aabb.minY + inset), bottom = (aabb.maxY - inset) - point.Y;
    float best = inset;
    bool found = false;
    Framework::Vector2 side;
    if (left < inset) {
        best = left;
        side = {-1, 0};
        found = true;
    }
    // Strict comparisons let the earlier side win a tie, in the order left, right, top, bottom.
    if (best > right) {
        best = right;
        side = {1, 0};
        found = true;
    }
    if (best > top) {
        best = top;
        side = {0, -1};
        found = true;
    }
    if (best > bottom) {
        side = {0, 1};
        found = true;
    }
    if (found)
        sideNormal = side;
    return found;
}

void Chamber::DisposeManaged()
{
    for (ChamberTextureGraphics* graphics : {foregroundGraphics.get(), backgroundGraphics.get()})
        if (graphics)
            graphics->Free();
    if (parentLevel->activeChamber == this)
        parentLevel->activeChamber = nullptr;
    if (!eternalFogsRenderer->IsDisposed())
        eternalFogsRenderer->Dispose();
    // A parallax picture can be in several chambers' lists, so one already disposed through
    // another chamber is skipped.
    for (auto* list : {&foregroundParallax, &backgroundParallax})
        for (const auto& layer : *list)
            if (!layer->IsDisposed())
                layer->Dispose();
    ObjectSystemContainer::DisposeManaged();
}

} // namespace Zividuz::Scene
