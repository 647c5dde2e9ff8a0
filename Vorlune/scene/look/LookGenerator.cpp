/*
 * Chooses sprites for the tiles of a layer and paints them pixel by pixel, blending the look of
 * sub areas into the main look with noise; it also describes and registers the saved types
 * involved. The constructor builds the contexts, with the main look at index 0 and the sub areas
 * after it. For a tile, GenerateThreadRandom seeds the generators, TileGenerator stores its
 * choices in a GeneratorState, and PixelGenerator turns a row of such states into colours and mask
 * values. The states therefore have to be filled before their pixels are painted. Sheets and
 * sprites are held as plain pointers into the cache entries that the contexts share.
 */
#include "scene/look/LookGenerator.h"

#include "saves/SaveTraits.h"
#include "saves/SavedTypes.h"
#include "saves/SaveRegistrations.h"
#include "scene/AmbientSound.h"
#include "scene/LevelData.h"
#include "scene/lighting/Lighting.h"
#include "scene/ParallaxLayer.h"

#include "VorluneModule.h"

namespace Zividuz::Scene {

// The fade box is derived last, because it needs both the rectangle and the fade distance set
// here. Returning the object allows the call to be chained.
LevelGeneratorConfig& LevelGeneratorConfig::Initialize(const Engine::AABB& rect, std::optional<GeneratorConfig> bg,
                                                       std::optional<GeneratorConfig> fg, float fade)
{
    originalAABB = rect;
    backgroundConfig = std::move(bg);
    foregroundConfig = std::move(fg);
    fadeDistance = fade;
    UpdateFadeAABB();
    return *this;
}

// Converts the rectangle and passes it on, so that the fade box is derived in one place.
LevelGeneratorConfig& LevelGeneratorConfig::Initialize(const Framework::Rectangle& rect, std::optional<GeneratorConfig> bg,
                                                       std::optional<GeneratorConfig> fg, float fade)
{
    Engine::AABB box{};
    box.Update(rect);
    return Initialize(box, std::move(bg), std::move(fg), fade);
}

// The saved record holds the original box and the fade distance but not the grown box, which has
// to be worked out again after loading.
void LevelGeneratorConfig::InitializeForLoad(Engine::GameSystem*) { UpdateFadeAABB(); }

// Grows the original box by the fade distance on all four sides: 100 to 200 with a fade of 16
// becomes 84 to 216. The fade band thus lies outside the original rectangle, and GetFade reaches 1
// at its border. Starting from originalAABB makes repeated calls harmless, as the growth does not
// add up.
void LevelGeneratorConfig::UpdateFadeAABB()
{
    aabb = Engine::AABB(originalAABB.minX - fadeDistance, originalAABB.minY - fadeDistance,
                        originalAABB.maxX + fadeDistance, originalAABB.maxY + fadeDistance);
}

// The strings are the names under which the fields are reflected, independent of the C++ members,
// so renaming a member does not require changing its string.
void GeneratorConfig::Describe(Reflection::TypeBuilder<GeneratorConfig>& type)
{
    type.Name("Zividuz.Scene.GeneratorConfig", vorluneModule).Mark(Saves::CloneableOf<GeneratorConfig>());
    type.Field("texture", &GeneratorConfig::texture);
    type.Field("seed", &GeneratorConfig::seed);
    type.Field("noiseScale", &GeneratorConfig::noiseScale);
    type.Field("noiseBias", &GeneratorConfig::noiseBias);
    type.Field("stirTextures", &GeneratorConfig::stirTextures);
    type.Field("hue", &GeneratorConfig::hue);
    type.Field("saturation", &GeneratorConfig::saturation);
    type.Field("value", &GeneratorConfig::value);
}

// Exposes the derived aabb next to its inputs. Changing originalAABB or fadeDistance directly
// leaves aabb as it was until UpdateFadeAABB runs.
void LevelGeneratorConfig::Describe(Reflection::TypeBuilder<LevelGeneratorConfig>& type)
{
    type.Name("Zividuz.Scene.LevelGeneratorConfig", vorluneModule);
    type.Field("fadeDistance", &LevelGeneratorConfig::fadeDistance);
    type.Field("originalAABB", &LevelGeneratorConfig::originalAABB);
    type.Field("aabb", &LevelGeneratorConfig::aabb);
    type.Field("backgroundConfig", &LevelGeneratorConfig::backgroundConfig);
    type.Field("foregroundConfig", &LevelGeneratorConfig::foregroundConfig);
}

// Lists what a save holds. The grown box is left out because InitializeForLoad derives it from
// originalAABB and fadeDistance.
void LevelGeneratorConfig::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Scene.LevelGeneratorConfig+Data", vorluneModule).Base<Saves::DataModel<>>();
    Saves::BoundMembers<Data> bound(type);
    bound.Field("foregroundConfig", &Data::foregroundConfig);
    bound.Field("backgroundConfig", &Data::backgroundConfig);
    bound.Field("originalAABB", &Data::originalAABB);
    bound.Field("fadeDistance", &Data::fadeDistance);
}

// Links the record names to their reflected Data types. The names are plain strings, separate from
// the C++ type names, so renaming a class does not alter them.
void RegisterSavedTypes()
{
    Saves::SavedTypes::Add("LevelGeneratorConfig", Reflection::TypeOf<LevelGeneratorConfig::Data>());
    Saves::SavedTypes::Add("Chamber", Reflection::TypeOf<Chamber::Data>());
    Saves::SavedTypes::Add("GlobalObjectSystems", Reflection::TypeOf<GlobalObjectSystems::Data>());
    Saves::SavedTypes::Add("Level", Reflection::TypeOf<Level::Data>());
    Saves::SavedTypes::Add("ParallaxLayer", Reflection::TypeOf<ParallaxLayer::Data>());
    Saves::SavedTypes::Add("Lighting::Light", Reflection::TypeOf<Lighting::Light::Data>());
    Saves::SavedTypes::Add("AmbientSound", Reflection::TypeOf<AmbientSound::Data>());
}

namespace {
// A namespace-scope object, so its constructor receives RegisterSavedTypes during static
// initialisation, without an explicit call.
const Saves::SaveRegistration saveRecords(&RegisterSavedTypes);
}

} // namespace Zividuz::Scene

// ------------------------------------------------------------------------------------------------

#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "scene/Layer.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Scene {

using Framework::Vector2;
using Framework::Vector3;

namespace {

// Wraps a context index into the range of the random generators. Masking equals a modulo only
// while the maximum is a power of two; with a maximum of 16, context 17 would use generator 1.
constexpr int32_t randomMask = Layer::maxRandomGeneratorsPerChamber - 1;

// Folds a missing and an empty sheet into null, so callers need one test before they read element
// 0 or pick at random.
const GenSpriteSheet* NonEmpty(const GenSpriteSheet* sheet) { return sheet && !sheet->Empty() ? sheet : nullptr; }

// An empty sheet gives null without drawing a number, so it does not advance the random sequence.
// The result points into the sheet and is valid as long as the cache entry holding it.
const GenSprite* RandomPick(const GenSpriteSheet& sheet, Engine::EngineRandom& random)
{
    return sheet.Empty() ? nullptr : &sheet[random.Next(sheet.Count())];
}

const GenSprite* RandomPick(const std::vector<GenSprite>& list, Engine::EngineRandom& random)
{
    return list.empty() ? nullptr : &list[static_cast<std::size_t>(random.Next(static_cast<int32_t>(list.size())))];
}

// Wraps the position into the sprite with masks, which also works for negative coordinates: -1 &
// 15 is 15. In a 32 x 16 sprite, x 35 and y 18 become 3 and 2, and the index is (2 << 5) + 3 = 67.
// If the sprite has fewer pixels than its sides promise, the answer is 0, which is fully
// transparent.
uint32_t Sample(const GenSprite& sprite, int32_t x, int32_t y)
{
    const int32_t sx = x & (sprite.width - 1), sy = y & (sprite.height - 1);
    const std::size_t at = (static_cast<std::size_t>(sy) << sprite.widthBits) + static_cast<std::size_t>(sx);
    return at < sprite.data.size() ? sprite.data[at] : 0u;
}

float Lerp(float a, float b, float t) { return a + (b - a) * t; }

} // namespace

// The noise reads this->config because the parameter has already been moved from. That needs
// config to be declared before noise in the class, since members are initialised in declaration
// order. A fade distance of 0 makes the reciprocal infinite; GetFade returns before using it.
LookGenerator::Context::Context(int32_t index, const Engine::AABB& area, GeneratorConfig config,
                                std::shared_ptr<const LookGeneratorCacheEntry> entry, float fadeDistance)
    : index(index), aabb(area), config(std::move(config)),
      // The seed is unsigned 32-bit, widened without sign.
      noise(static_cast<int64_t>(static_cast<uint32_t>(this->config.seed))), cacheEntry(std::move(entry)),
      fadeDistance(fadeDistance), invFadeDistance(1.0f / fadeDistance)
{
}

// Measures the distance to the nearest edge and scales it to 0 to 1. In a box from 84 to 216 with
// a fade of 16, x 92 is 8 pixels inside and gives 0.5 if y lies deeper. Points outside give 0, but
// with a fade distance of 0 the result is 1 everywhere, so the caller has to test the box itself.
float LookGenerator::Context::GetFade(Vector2 position) const
{
    if (fadeDistance == 0)
        return 1;
    const float dx = std::min(position.X - aabb.minX, aabb.maxX - position.X);
    const float dy = std::min(position.Y - aabb.minY, aabb.maxY - position.Y);
    const float d = std::min(dx, dy);
    if (d >= fadeDistance)
        return 1;
    return std::max(d, 0.0f) * invFadeDistance;
}

// Without a game there is no texture file, and the generator is created without contexts.
LookGenerator::LookGenerator(Engine::GameSystem* game, Layer& layer, GeneratorConfig config,
                             std::vector<LevelGeneratorConfig*> subChambers)
    : LookGenerator(game ? game->Engine().GeneratorTextures() : nullptr, layer, std::move(config), std::move(subChambers))
{
}

LookGenerator::LookGenerator(const GeneratorTextureFile* textures, Layer& layer, GeneratorConfig config,
                             std::vector<LevelGeneratorConfig*> subChambers)
    : layer(&layer), mainConfig(std::move(config)), subChambers(std::move(subChambers))
{
    // With no textures the contexts stay empty. TileGenerator and PixelGenerator then return at
    // once and leave their output untouched.
    if (textures)
        MakeContexts(*textures);
}

// Appends the contexts, so it is meant to run once per generator. A texture missing from the file
// makes Get throw, which ends the construction.
void LookGenerator::MakeContexts(const GeneratorTextureFile& textures)
{
    const std::string prefix = layer->IsForeground() ? "fg" : "bg";
    // Context 0 is the main look. Its empty box and zero fade are placeholders: TileGenerator
    // starts its box tests at index 1, and PixelGenerator skips the test for the main context.
    contexts.push_back(std::make_unique<Context>(0, Engine::AABB{}, mainConfig, textures.Get(mainConfig.texture, prefix), 0.0f));
    for (LevelGeneratorConfig* area : subChambers) {
        if (!area)
            continue;
        const std::optional<GeneratorConfig>& own = layer->IsForeground() ? area->foregroundConfig : area->backgroundConfig;
        // An area may define a look for just one of foreground and background. Without one for
        // this layer it gets no context, and the main look shows there.
        if (!own || own->texture.empty())
            continue;
        // The index is the position in the list, taken before the append. Skipped areas leave no
        // gap, so GenerateThreadRandom and TileGenerator agree on which generator belongs to which
        // context.
        contexts.push_back(std::make_unique<Context>(static_cast<int32_t>(contexts.size()), area->aabb, *own,
                                                     textures.Get(own->texture, prefix), area->fadeDistance));
    }
}

// Derives the seeds from the context's own seed and the position alone, so the result for a
// position does not depend on the order or the thread in which it is generated. The unsigned
// arithmetic wraps on overflow and accepts negative positions. Seed 5 at column 1 and row 0 gives
// 12307032.
void LookGenerator::GenerateThreadRandom(int32_t column, int32_t row, std::vector<Engine::EngineRandom>& randoms) const
{
    const std::size_t count = std::min(randoms.size(), contexts.size());
    for (std::size_t i = 0; i < count; ++i) {
        const uint32_t seed = static_cast<uint32_t>(contexts[i]->config.seed) + static_cast<uint32_t>(column) * 12307027u +
                              static_cast<uint32_t>(row) * 32307211u;
        randoms[i].SetSeed(static_cast<int32_t>(seed));
    }
}

bool LookGenerator::IsPipeBlock(TileType type)
{
    return type == TileType::PIPE_BLOCK_L || type == TileType::PIPE_BLOCK_U || type == TileType::PIPE_BLOCK_R ||
           type == TileType::PIPE_BLOCK_D;
}

// Reads the type through the layer's SnapshotType and not from the tile's typeInt, which
// TileGenerator may overwrite with GENERATED while it works.
TileType LookGenerator::GetTileType(int32_t col, int32_t row) const { return static_cast<TileType>(layer->SnapshotType(col, row)); }

// A position outside the layer counts as 0, the same as a tile with no depth, so the border of the
// layer is lit like an open edge.
float LookGenerator::GetTileSolidDistance(int32_t col, int32_t row) const
{
    LayerTileData* tile = nullptr;
    if (!layer->GetTileFromTilePosition(col, row, tile))
        return 0;
    return std::clamp(tile->solidDistance, 0.0f, 1.0f);
}

// Adds three noise samples at the scales X, Y and Z, weighted by the matching bias, and moves the
// sum from around 0 to around 0.5. Samples that cancel out give exactly 0.5. Large weights can
// push the result outside 0 to 1; PickByNoise copes with that.
float LookGenerator::ComputeSimplex(const Context& context, float x, float y) const
{
    const Vector3 s = context.config.noiseScale, w = context.config.noiseBias;
    return (context.noise.Evaluate(x * s.X, y * s.X) * w.X + context.noise.Evaluate(x * s.Y, y * s.Y) * w.Y +
            context.noise.Evaluate(x * s.Z, y * s.Z) * w.Z) *
               0.5f +
           0.5f;
}

// Divides 0 to 1 evenly among the sprites: with four sprites, 0.6 becomes 2.4 and picks index 2.
// Values of 1 and above take the last sprite; negative values and NaN take the first. The
// comparisons come before the cast, because casting a float that does not fit an int is undefined.
const GenSprite* LookGenerator::PickByNoise(const GenSpriteSheet* sheet, float value)
{
    if (!sheet || sheet->Empty())
        return nullptr;
    const float scaled = static_cast<float>(sheet->Count()) * value;
    int32_t index = scaled >= static_cast<float>(sheet->Count()) ? sheet->Count() - 1 : scaled > 0 ? static_cast<int32_t>(scaled) : 0;
    index = std::clamp(index, 0, sheet->Count() - 1);
    return &(*sheet)[index];
}

// Finds the other three cells of the 2 x 2 block that this tile belongs to and tests their types;
// the tile's own type is taken for granted. Rows pair as even and following odd. Parity moves the
// column pairs by one: column 5 pairs with 4 at parity 0 and with 6 at parity 1.
bool LookGenerator::Is2x2Square(int32_t col, int32_t row, int32_t parity, TileType type) const
{
    const bool right = ((col & 1) ^ parity) == 1;
    const int32_t hx = right ? col - 1 : col + 1;
    const int32_t vy = (row & 1) ? row - 1 : row + 1;
    return GetTileType(hx, row) == type && GetTileType(col, vy) == type && GetTileType(hx, vy) == type;
}

// Uses the same column pairing as Is2x2Square, so both agree on which half of a wide plate the
// tile is.
bool LookGenerator::Is2x1Square(int32_t col, int32_t row, int32_t parity, TileType type) const
{
    const bool right = ((col & 1) ^ parity) == 1;
    return GetTileType(right ? col - 1 : col + 1, row) == type;
}

// Row pairs do not move with parity, so no parity is needed here.
bool LookGenerator::Is1x2Square(int32_t col, int32_t row, TileType type) const
{
    return GetTileType(col, (row & 1) ? row - 1 : row + 1) == type;
}

// Decides how a tile of this type is drawn in one context. The outputs are reset first, so after
// false there is no sheet, no sprite and NO_TILE; TileGenerator relies on this for the sub
// context, whose result it ignores. A true result can still come with a null sprite, for instance
// for noise tiles or a plate without a fitting sprite.
bool LookGenerator::CanGenerate(int32_t col, int32_t row, TileType type, int32_t& offsetX, Engine::EngineRandom& random,
                                const GenSpriteSheet*& sheet, const GenSprite*& sprite, GeneratorTileSelectMethod& method,
                                const Context& context) const
{
    offsetX = 0;
    sheet = nullptr;
    sprite = nullptr;
    method = GeneratorTileSelectMethod::NO_TILE;
    // An open tile next to a wall, ceiling or floor is drawn with the matching decals. Later tests
    // overwrite earlier ones, so a floor below wins over a ceiling above, which wins over a wall
    // on the right and then on the left. Just the local copy of the type changes, not the tile.
    if (type == TileType::UNKNOWN) {
        if (GetTileType(col + 1, row) == TileType::WALL_LEFT)
            type = TileType::WALL_LEFT_DECALS;
        if (GetTileType(col - 1, row) == TileType::WALL_RIGHT)
            type = TileType::WALL_RIGHT_DECALS;
        if (GetTileType(col, row - 1) == TileType::CEILING)
            type = TileType::CEILING_DECALS;
        if (GetTileType(col, row + 1) == TileType::FLOOR)
            type = TileType::FLOOR_DECALS;
        if (type == TileType::UNKNOWN)
            return false;
    }
    const auto typeIndex = static_cast<int32_t>(type);
    if (!context.cacheEntry || typeIndex < 0 || typeIndex >= LookGeneratorCacheEntry::platformCount)
        return false;
    const GenSpriteSheet& found = context.cacheEntry->platformTypes[static_cast<std::size_t>(typeIndex)];
    if (found.Empty())
        return false;
    sheet = &found;
    // These tiles get one sprite for their whole area, drawn at random here. Using noise per pixel
    // could mix several sprites within one tile.
    if ((typeIndex >= TileTypeLimits::PIPES_MIN && typeIndex <= TileTypeLimits::PIPES_MAX) || type == TileType::LAMP ||
        type == TileType::LADDER) {
        method = GeneratorTileSelectMethod::PRESELECT;
        sprite = RandomPick(found, random);
    } else if (type == TileType::PLATE) {
        method = GeneratorTileSelectMethod::PRESELECT;
        // Both rows of a pair share this value, and it flips with the next pair, which staggers
        // the plates like bricks. The offset of 16 moves sampling to match: at parity 1, column 5
        // is a left half, and its first pixel 80 + 16 = 96 wraps to 0 in a sprite 32 wide.
        const int32_t parity = (row >> 1) & 1;
        offsetX = parity * 16;
        // Tries the largest plate first. A size is skipped when the neighbours do not fit or the
        // sheet has no sprite of that size.
        if (Is2x2Square(col, row, parity, type) && !found.sprites2x2.empty())
            sprite = RandomPick(found.sprites2x2, random);
        else if (Is2x1Square(col, row, parity, type) && !found.sprites2x1.empty())
            sprite = RandomPick(found.sprites2x1, random);
        else if (Is1x2Square(col, row, type) && !found.sprites1x2.empty())
            sprite = RandomPick(found.sprites1x2, random);
        else
            sprite = RandomPick(found.sprites1x1, random);
    } else {
        // The sprite stays null; PixelGenerator picks one from the sheet for each pixel.
        method = GeneratorTileSelectMethod::SIMPLEX_NOISE;
    }
    return true;
}

// Picks one of the nine sheets for a pipe block from its neighbours. For other tile types it
// returns with both sheets unchanged, so a fence or stairs sheet chosen before the call survives.
// The direction numbers follow pipeDirectionNames.
void LookGenerator::GeneratePipeBlocks(TileType type, TileType above, TileType below, TileType left, TileType right,
                                       bool hasSubContext, const Context* subContext, const GenSpriteSheet*& sheet,
                                       const GenSpriteSheet*& subSheet) const
{
    int32_t direction = 0;
    switch (type) {
    case TileType::PIPE_BLOCK_L: direction = 0; break;
    case TileType::PIPE_BLOCK_U: direction = 1; break;
    case TileType::PIPE_BLOCK_R: direction = 2; break;
    case TileType::PIPE_BLOCK_D: direction = 3; break;
    default: return;
    }
    // Left and right blocks are lined up vertically, so their like neighbours are above and below;
    // for up and down blocks they are left and right.
    const bool vertical = direction == 0 || direction == 2;
    const TileType before = vertical ? above : left, after = vertical ? below : right;
    // The base is 1 when the run starts here, 7 when it ends here and 4 when it goes on or the
    // block stands alone. These are the middle sheets of the three groups that PipeBlockName calls
    // "_a_", "_b_" and "_".
    int32_t k = before == type ? 4 : 1;
    if (after != type)
        k += 3;
    const bool emptyFirst = (vertical ? left : above) == TileType::UNKNOWN;
    const bool emptySecond = (vertical ? right : below) == TileType::UNKNOWN;
    // An open side moves the index by one within its group, in opposite senses for the two
    // opposite directions. Open on both sides cancels out, so the index stays within 0 to 8. A
    // PIPE_BLOCK_L with its like above, another type below and open space on the left gives 7 - 1
    // = 6, the "_exit" sheet of the "_b_" group.
    const int32_t sign = direction < 2 ? 1 : -1;
    if (emptyFirst)
        k -= sign;
    if (emptySecond)
        k += sign;
    const auto pick = [&](const Context& context) -> const GenSpriteSheet* {
        if (!context.cacheEntry)
            return nullptr;
        const auto& sheets = context.cacheEntry->pipeBlockSprites[static_cast<std::size_t>(direction)];
        return k >= 0 && static_cast<std::size_t>(k) < sheets.size() ? &sheets[static_cast<std::size_t>(k)] : nullptr;
    };
    sheet = pick(*contexts[0]);
    if (hasSubContext && subContext)
        subSheet = pick(*subContext);
}

// Works out everything about a tile that its pixels have in common and stores it in the state. It
// also writes the tile's material and filth counter, and sometimes its type. If the position lies
// outside the layer or there are no contexts, the state keeps its previous contents.
void LookGenerator::TileGenerator(int32_t col, int32_t row, GeneratorState& state, std::vector<Engine::EngineRandom>& randoms,
                                  bool edgeLight) const
{
    LayerTileData* tile = nullptr;
    if (contexts.empty() || !layer->GetTileFromTilePosition(col, row, tile))
        return;
    // CONCRETE remains the material when none of the sheets considered below has a sprite to take
    // one from.
    tile->filthCounter = 0;
    tile->material = MaterialType::CONCRETE;
    const auto type = static_cast<TileType>(tile->typeInt);
    const auto overlayType = tile->overlayTypeInt;
    const float distance = std::clamp(tile->solidDistance, 0.0f, 1.0f);

    const Context& main = *contexts[0];
    const Context* chosen = &main;
    const Engine::AABB tileBox(static_cast<float>(col * 16), static_cast<float>(row * 16), static_cast<float>(col * 16 + 16),
                               static_cast<float>(row * 16 + 16));
    // When several areas overlap the tile, the last one in the list wins. Mere touching counts as
    // overlap, so PixelGenerator tests the box again for single pixels.
    for (std::size_t i = 1; i < contexts.size(); ++i) {
        const Engine::AABB& a = contexts[i]->aabb;
        if (a.minX <= tileBox.maxX && a.maxX >= tileBox.minX && a.minY <= tileBox.maxY && a.maxY >= tileBox.minY)
            chosen = contexts[i].get();
    }
    const bool hasSub = chosen != &main;
    const Context* sub = hasSub ? chosen : nullptr;

    // The shifts by 2 give blocks of 4 x 4 tiles the same noise value and so the same shift of the
    // fill texture.
    const float variationNoise = chosen->noise.Evaluate(static_cast<float>(col >> 2), static_cast<float>(row >> 2));
    // Rounds the shift down to a multiple of 16, which keeps the fill aligned with the tile grid.
    // A noise of -0.4 gives 51 and then 48.
    const int32_t variation = (static_cast<int32_t>(std::fabs(variationNoise * 128.0f)) / 16) * 16;
    state.textureVariation = main.config.stirTextures ? variation : 0;
    state.subTextureVariation = chosen->config.stirTextures ? variation : 0;

    // Without a sub context both references name the same generator.
    Engine::EngineRandom& mainRandom = randoms[static_cast<std::size_t>(main.index & randomMask)];
    Engine::EngineRandom& subRandom = randoms[static_cast<std::size_t>(chosen->index & randomMask)];

    // Builds a 3 x 3 grid of depths for the tile: corners average the four tiles that meet there,
    // edge centres average two, and the middle is the tile itself. Neighbouring tiles compute the
    // same value for a shared corner or edge, so the shading runs across the border without a
    // seam.
    if (edgeLight) {
        const float c = distance;
        const float ul = GetTileSolidDistance(col - 1, row - 1), u = GetTileSolidDistance(col, row - 1),
                    ur = GetTileSolidDistance(col + 1, row - 1), l = GetTileSolidDistance(col - 1, row),
                    r = GetTileSolidDistance(col + 1, row), dl = GetTileSolidDistance(col - 1, row + 1),
                    dn = GetTileSolidDistance(col, row + 1), dr = GetTileSolidDistance(col + 1, row + 1);
        state.edgeLightUp = Vector3((ul + u + l + c) / 4, (u + c) / 2, (ur + u + r + c) / 4);
        state.edgeLightMiddle = Vector3((l + c) / 2, c, (r + c) / 2);
        state.edgeLightDown = Vector3((dl + dn + l + c) / 4, (dn + c) / 2, (dr + dn + r + c) / 4);
    } else {
        state.edgeLightUp = state.edgeLightMiddle = state.edgeLightDown = Vector3(0, 0, 0);
    }

    const GenSpriteSheet* overlaySheet = nullptr;
    const GenSpriteSheet* overlaySubSheet = nullptr;
    bool isOverlay = false, isSubOverlay = false;
    // Overlay types of 0 and below mean no overlay. The upper limit keeps the index inside
    // platformTypes.
    if (overlayType > 0 && overlayType < LookGeneratorCacheEntry::platformCount) {
        const GenSpriteSheet& o = main.cacheEntry->platformTypes[static_cast<std::size_t>(overlayType)];
        if (!o.Empty()) {
            isOverlay = true;
            overlaySheet = &o;
        }
        // The sub look is searched separately, so an overlay may exist in one look and be missing
        // in the other.
        if (sub) {
            const GenSpriteSheet& so = sub->cacheEntry->platformTypes[static_cast<std::size_t>(overlayType)];
            if (!so.Empty()) {
                isSubOverlay = true;
                overlaySubSheet = &so;
            }
        }
    }

    int32_t offsetX = 0, subOffsetX = 0;
    const GenSpriteSheet* sheet = nullptr;
    const GenSpriteSheet* subSheet = nullptr;
    const GenSprite* sprite = nullptr;
    const GenSprite* subSprite = nullptr;
    GeneratorTileSelectMethod method = GeneratorTileSelectMethod::NO_TILE, subMethod = GeneratorTileSelectMethod::NO_TILE;
    // The main look decides which branch is taken below. If just the sub look lacks the tile, its
    // sheet stays null, and its pixels fall back to the fill texture where the mask is solid.
    const bool canMain = CanGenerate(col, row, type, offsetX, mainRandom, sheet, sprite, method, main);
    if (sub)
        CanGenerate(col, row, type, subOffsetX, subRandom, subSheet, subSprite, subMethod, *sub);

    // Takes the material from the first sprite of the first sheet that has one. Callers pass the
    // sub sheet first, so the area's material applies to the whole tile, including pixels that
    // fade back to the main look.
    const auto setMaterial = [&](const GenSpriteSheet* first, const GenSpriteSheet* second) {
        if (NonEmpty(first))
            tile->material = static_cast<MaterialType>((*first)[0].material);
        else if (NonEmpty(second))
            tile->material = static_cast<MaterialType>((*second)[0].material);
    };

    if (canMain) {
        setMaterial(subSheet, sheet);
        state.tileSelectMethod = method;
        state.tileSelectSubMethod = subMethod;
        state.spriteSheet = sheet;
        state.subSpriteSheet = subSheet;
        state.preSelectedSprite = sprite;
        state.preSelectedSubSprite = subSprite;
        state.offsetX = offsetX;
        state.offsetY = 0;
    } else {
        // No sheet for the tile itself, so its neighbours decide whether it shows the underside of
        // stairs, a fence or a pipe block.
        const TileType above = GetTileType(col, row - 1), below = GetTileType(col, row + 1),
                       left = GetTileType(col - 1, row), right = GetTileType(col + 1, row);
        // A pointer to member lets one decision apply to both the main and the sub entry.
        GenSpriteSheet const LookGeneratorCacheEntry::*field = nullptr;
        switch (above) {
        case TileType::PLATFORM_SLOPE_27_L_A: field = &LookGeneratorCacheEntry::stairsSub27lSprites; break;
        case TileType::PLATFORM_SLOPE_45_L: field = &LookGeneratorCacheEntry::stairsSub45lSprites; break;
        case TileType::PLATFORM_SLOPE_27_R_A: field = &LookGeneratorCacheEntry::stairsSub27rSprites; break;
        case TileType::PLATFORM_SLOPE_45_R: field = &LookGeneratorCacheEntry::stairsSub45rSprites; break;
        default: break;
        }
        // Runs after the test of the tile above, so a fence standing on the platform below
        // replaces the stairs underside of a slope above.
        switch (below) {
        case TileType::PLATFORM_LEFT:
        case TileType::PLATFORM_MID:
        case TileType::PLATFORM_RIGHT: field = &LookGeneratorCacheEntry::fenceSprites; break;
        case TileType::PLATFORM_SLOPE_27_L_A: field = &LookGeneratorCacheEntry::fence27laSprites; break;
        case TileType::PLATFORM_SLOPE_27_L_B: field = &LookGeneratorCacheEntry::fence27lbSprites; break;
        case TileType::PLATFORM_SLOPE_45_L: field = &LookGeneratorCacheEntry::fence45lSprites; break;
        case TileType::PLATFORM_SLOPE_27_R_A: field = &LookGeneratorCacheEntry::fence27raSprites; break;
        case TileType::PLATFORM_SLOPE_27_R_B: field = &LookGeneratorCacheEntry::fence27rbSprites; break;
        case TileType::PLATFORM_SLOPE_45_R: field = &LookGeneratorCacheEntry::fence45rSprites; break;
        default: break;
        }
        sheet = subSheet = nullptr;
        if (field) {
            // The local copy of the type keeps its old value, which GeneratePipeBlocks still
            // needs.
            tile->typeInt = static_cast<int32_t>(TileType::GENERATED);
            sheet = &((*main.cacheEntry).*field);
            if (sub)
                subSheet = &((*sub->cacheEntry).*field);
        }
        // Comes last so that a pipe block's own sheet replaces a sheet chosen from the neighbours.
        GeneratePipeBlocks(type, above, below, left, right, hasSub, sub, sheet, subSheet);
        // Empty sheets must become null here, since the branch below tests for null and then picks
        // from the main sheet.
        sheet = NonEmpty(sheet);
        subSheet = NonEmpty(subSheet);
        state.offsetX = state.offsetY = 0;
        if (!sheet) {
            // Without a main sheet the sub sheet is dropped too. The overlay is then the remaining
            // source for a material, and solid pixels still receive the fill texture in
            // PixelGenerator.
            setMaterial(overlaySubSheet, overlaySheet);
            state.tileSelectMethod = state.tileSelectSubMethod = GeneratorTileSelectMethod::NO_TILE;
            state.spriteSheet = state.subSpriteSheet = nullptr;
            state.preSelectedSprite = state.preSelectedSubSprite = nullptr;
        } else {
            setMaterial(subSheet, sheet);
            state.tileSelectMethod = state.tileSelectSubMethod = GeneratorTileSelectMethod::PRESELECT;
            state.spriteSheet = sheet;
            state.subSpriteSheet = subSheet;
            // Both picks draw from the main generator, main sprite first. Changing the order or
            // adding a draw between them would change the generated look for existing seeds.
            state.preSelectedSprite = RandomPick(*sheet, mainRandom);
            state.preSelectedSubSprite = subSheet ? RandomPick(*subSheet, mainRandom) : nullptr;
        }
    }

    state.tilePosX = col * 16;
    state.tilePosY = row * 16;
    state.isOverlay = isOverlay;
    state.isSubOverlay = isSubOverlay;
    state.overlaySpritesheet = overlaySheet;
    state.overlaySubSpriteSheet = overlaySubSheet;
    // Equals the main context when no area overlaps; PixelGenerator compares the pointers to
    // detect that.
    state.subContext = chosen;
    state.isPipe = (static_cast<uint64_t>(tile->mask) & static_cast<uint64_t>(Physics::CollisionMask::PIPE_BLOCK)) != 0;
}

// Paints one row of lastIndex + 1 pixels. The states are indexed by i >> 4, so the row has to
// start at the left edge of a tile: pixels 0 to 15 use states[0] and 16 to 31 use states[1]. The
// offset turns buffer positions into the coordinates that TileGenerator used for tilePosX and
// tilePosY.
void LookGenerator::PixelGenerator(uint32_t* pixels, uint8_t* mask, int32_t x0, int32_t y, int32_t lastIndex,
                                   int32_t pixelOffset, int32_t maskOffset, Framework::Point offset,
                                   const GeneratorState* states, bool edgeLight) const
{
    if (contexts.empty())
        return;
    const Context& main = *contexts[0];
    const int32_t wy = y + offset.Y;
    for (int32_t i = 0; i <= lastIndex; ++i) {
        const int32_t wx = x0 + i + offset.X;
        const GeneratorState& state = states[i >> 4];
        // The mask is input and output at once: a value above 0 marks the pixel as solid on entry.
        // Painting the same row again would start from the results of the first run.
        uint8_t m = mask[maskOffset + i];
        float noise = 0;
        bool hasNoise = false;
        // Evaluates the noise on first use and keeps it for the rest of the pixel, as several
        // steps may need it. It comes from the main context even inside a sub area, so both looks
        // are compared with and picked by the same value.
        const auto noiseValue = [&] {
            if (!hasNoise) {
                noise = ComputeSimplex(main, static_cast<float>(wx), static_cast<float>(wy));
                hasNoise = true;
            }
            return noise;
        };

        // 1. The context of this pixel.
        const Context* context = &main;
        GeneratorTileSelectMethod method = state.tileSelectMethod;
        const GenSprite* sprite = state.preSelectedSprite;
        const GenSpriteSheet* sheet = state.spriteSheet;
        const GenSpriteSheet* overlay = state.overlaySpritesheet;
        bool isOverlay = state.isOverlay;
        int32_t variation = state.textureVariation;
        if (state.subContext && state.subContext != &main) {
            const Engine::AABB& a = state.subContext->aabb;
            const float fx = static_cast<float>(wx), fy = static_cast<float>(wy);
            // The tile was matched as a whole, so part of its pixels can lie outside the area.
            // This test also covers a fade distance of 0, where GetFade returns 1 for positions
            // outside too.
            if (fx >= a.minX && fx <= a.maxX && fy >= a.minY && fy <= a.maxY) {
                const float f = state.subContext->GetFade(Vector2(fx, fy));
                // In the fade band the noise decides pixel by pixel, which gives a ragged border
                // in place of a straight one. A fade of 0.3 shows the sub look where the noise is
                // 0.2 and the main look where it is 0.5. At full fade the noise is not evaluated.
                if (f >= 1 || f - noiseValue() > 0) {
                    context = state.subContext;
                    // These values are switched together, so a pixel does not combine the method
                    // of one look with the sheet of the other.
                    method = state.tileSelectSubMethod;
                    sprite = state.preSelectedSubSprite;
                    sheet = state.subSpriteSheet;
                    overlay = state.overlaySubSpriteSheet;
                    isOverlay = state.isSubOverlay;
                    variation = state.subTextureVariation;
                }
            }
        }

        // 2. Depth shading from the tile's 3 × 3 grid.
        float shade = 1;
        if (edgeLight) {
            // Maps the position in the tile to 0 up to 1.875 on the grid, whose cells are 8 pixels
            // wide. Pixel 12 gives 1.5, which lies in the second cell at 0.5.
            float u = static_cast<float>(wx - state.tilePosX) * 2 / 16, v = static_cast<float>(wy - state.tilePosY) * 2 / 16;
            const Vector3* r0 = &state.edgeLightUp;
            const Vector3* r1 = &state.edgeLightMiddle;
            if (v >= 1) {
                r0 = &state.edgeLightMiddle;
                r1 = &state.edgeLightDown;
                v -= 1;
            }
            float a0 = r0->X, a1 = r0->Y, b0 = r1->X, b1 = r1->Y;
            if (u >= 1) {
                a0 = r0->Y;
                a1 = r0->Z;
                b0 = r1->Y;
                b1 = r1->Z;
                u -= 1;
            }
            // Interpolates between the four surrounding grid points and inverts the depth: 1 at an
            // open edge, 0 where the solid distance is 1.
            shade = 1 - Lerp(Lerp(a0, a1, u), Lerp(b0, b1, u), v);
        }

        // 3. The sprite's pixel.
        uint32_t colour = 0;
        if (method == GeneratorTileSelectMethod::PRESELECT) {
            // A preselected tile can lack a sprite, for example in a sub look; the colour then
            // stays transparent and step 4 may fill it. Sampling uses world coordinates, so wide
            // sprites continue across tile borders.
            if (sprite)
                colour = Sample(*sprite, wx + state.offsetX, wy + state.offsetY);
        } else if (method == GeneratorTileSelectMethod::SIMPLEX_NOISE) {
            if (const GenSprite* picked = PickByNoise(sheet, noiseValue()))
                colour = Sample(*picked, wx + state.offsetX, wy + state.offsetY);
        }

        // 4. A solid pixel the sprite leaves open takes the fill texture.
        if ((colour >> 24) != 0) {
            // Sprite pixels that are not fully transparent become solid, even where the mask was 0
            // on entry.
            m = 1;
        } else if (m > 0 && context->cacheEntry) {
            // The fill comes from the look chosen in step 1 and is moved by the variation, not by
            // the plate offset.
            if (const GenSprite* fill = PickByNoise(&context->cacheEntry->textureSprites, noiseValue()))
                colour = Sample(*fill, wx + variation, wy + variation);
        }

        // 5. The overlay.
        if (isOverlay && overlay) {
            if (const GenSprite* picked = PickByNoise(overlay, noiseValue())) {
                const uint32_t o = Sample(*picked, wx + state.offsetX, wy + state.offsetY);
                const uint32_t oa = o >> 24;
                // A fully opaque overlay pixel replaces the colour and makes the pixel solid. A
                // translucent one is blended over an existing colour and dropped where there is
                // none, and it leaves the mask unchanged.
                if (oa == 255) {
                    colour = o;
                    m = 1;
                } else if ((colour >> 24) != 0 && oa != 0) {
                    // Mixes by the overlay's alpha and makes the result opaque. With an alpha of
                    // 128, a channel of 100 under 200 becomes 150.
                    const float t = static_cast<float>(oa) / 255.0f;
                    uint32_t blended = 0xFF000000u;
                    for (int shift = 0; shift < 24; shift += 8) {
                        const float c = static_cast<float>((colour >> shift) & 0xFF), p = static_cast<float>((o >> shift) & 0xFF);
                        blended |= static_cast<uint32_t>(std::clamp(Lerp(c, p, t), 0.0f, 255.0f)) << shift;
                    }
                    colour = blended;
                }
            }
        }

        // 6. Edge light: darker and more opaque deeper inside the wall.
        if (edgeLight && (colour >> 24) != 0) {
            const float r = static_cast<float>(colour & 0xFF) / 255.0f, g = static_cast<float>((colour >> 8) & 0xFF) / 255.0f,
                        b = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
            // A brightness measure that reaches 0.85 for white and 0.7225 after squaring. It
            // limits the darkening below, so bright pixels stay visible deep inside a wall where
            // dark ones turn black.
            float l = (r + g + b) * 0.28333336f;
            l *= l;
            // Adds 0.02 on every other pixel in a checkerboard, which breaks up the visible bands
            // between the rounded steps. A shade of 0.49 rounds to 5/12 without it and to 6/12
            // with it.
            const float dither = static_cast<float>((wx + wy) & 1) * 0.02f;
            const float a = std::floor((shade + dither) * 12) / 12;
            // The colour factor moves in steps of one eighth. At shade 0 a white pixel keeps 0.625
            // of its colour, and a black one stays black.
            const float s = std::floor(((1 - l) * shade + l + dither) * 8) * 0.125f;
            const float value = std::clamp(static_cast<float>(colour >> 24) * a, 128.0f, 255.0f);
            uint32_t lit = 0;
            for (int shift = 0; shift < 24; shift += 8)
                lit |= static_cast<uint32_t>(std::clamp(static_cast<float>((colour >> shift) & 0xFF) * s, 0.0f, 255.0f)) << shift;
            // Alpha runs against the mask value, and the two add up to about 383, which is 128 +
            // 255. An opaque pixel at shade 1 gets mask 255 and alpha 128; at shade 0 it gets mask
            // 128 and alpha 255. At 0.75 without dither both are 191 after truncation.
            lit |= static_cast<uint32_t>(static_cast<uint8_t>(383.0f - value)) << 24;
            colour = lit;
            m = static_cast<uint8_t>(value);
        }

        // 7. Store.
        mask[maskOffset + i] = state.isPipe ? 0 : m;
        // Pipe tiles keep their colour although their mask value is cleared.
        pixels[pixelOffset + i] = colour;
    }
}

// Fills a sheet from numbered sprite sets, with the lookup and the pixel access supplied by the
// caller. Like the version in GeneratorTextureFile it stops at the first missing number, but sets
// and frames with unusable sizes are skipped instead of raising an error.
void LookGenerator::IterateCollection(GenSpriteSheet& sheet,
                                      const std::function<const Graphics::SpriteCollection*(const std::string&)>& find,
                                      const std::function<std::vector<uint32_t>(const Graphics::Sprite&)>& pixels,
                                      const std::string& prefix)
{
    for (int32_t n = 0;; ++n) {
        const Graphics::SpriteCollection* set = find(prefix + std::to_string(n));
        if (!set)
            return;
        const Graphics::Sprite* last = set->LastSprite();
        if (!last)
            continue;
        const auto w = static_cast<int32_t>(last->Width()), h = static_cast<int32_t>(last->Height());
        // A power of two has a single bit set, so w & (w - 1) is 0 for 32 and 32 for 48. Zero
        // would pass that test, which is why the sign is checked first. The last sprite speaks for
        // the whole set here; frames are tested again one by one below.
        if (w <= 0 || h <= 0 || (w & (w - 1)) != 0 || (h & (h - 1)) != 0)
            continue;
        for (const auto& frame : set->GetEnumerator()) {
            GenSprite sprite;
            sprite.width = static_cast<int32_t>(frame->Width());
            sprite.height = static_cast<int32_t>(frame->Height());
            sprite.ComputeSizeBits();
            if (sprite.width <= 0 || sprite.height <= 0 || !sprite.IsValid())
                continue;
            sprite.data = pixels(*frame);
            // Brings the data to exactly the size the sides call for. Missing pixels become 0, and
            // surplus ones are cut off.
            sprite.data.resize(static_cast<std::size_t>(sprite.width) * static_cast<std::size_t>(sprite.height));
            sprite.material = static_cast<uint8_t>(frame->Material());
            sheet.Add(sprite);
        }
    }
}

} // namespace Zividuz::Scene
