/*
 * Reads a tile set description and builds a table of its listed tiles, with their flags and
 * collision outlines, keyed by tile id. Both constructors end in Build, which checks the grid and
 * the picture's dimensions first, then the tile ids against them, and only then makes the tiles. A
 * broken rule throws out of the constructor, so a set that exists has met the limits tested there.
 */
#include "scene/reader/TiledTileSet.h"

#include "engine/math/EngineMath.h"
#include "scene/LevelException.h"
#include "scene/reader/TiledProperties.h"

#include "JsonException.h"

namespace Zividuz::Scene::Reader {

using Framework::Vector2;

TiledTile::TiledTile(const RawTiledTile& raw) : type(raw.type.empty() ? raw.className : raw.type)
{
    for (const RawTiledObjectProperty& property : raw.properties) {
        // The comparison is exact and ignores the declared kind: "True" or "1" leaves the flag
        // off.
        if (property.value != "true")
            continue;
        if (property.name == "Platform")
            isPlatform = true;
        else if (property.name == "CanClimb")
            canClimb = true;
        else if (property.name == "Overlay")
            isOverlay = true;
        else if (property.name == "IsPipe")
            isPipe = true;
    }
    // Without a shape the collision list stays empty.
    if (!raw.objectgroup)
        return;
    const std::vector<RawTiledObject>& objects = raw.objectgroup->objects;
    if (objects.size() > 1)
        throw LevelException("Only one collision layer per tile is supported.");
    if (objects.empty())
        return;
    const RawTiledObject& shape = objects[0];
    const float x = shape.x.value_or(0), y = shape.y.value_or(0);
    if (shape.polygon && !shape.polygon->empty()) {
        for (const RawTiledPoint& p : *shape.polygon)
            collision.emplace_back(x + p.x, y + p.y);
        // Repeats the first point to close the ring, so a triangle is stored as four points. A
        // polyline below is left open.
        collision.push_back(collision.front());
        Engine::EngineMath::EnsureConvexWinding(collision, 1);
    } else if (shape.polyline && !shape.polyline->empty()) {
        for (const RawTiledPoint& p : *shape.polyline)
            collision.emplace_back(x + p.x, y + p.y);
        Engine::EngineMath::EnsureConvexWinding(collision, 1);
    } else {
        // A missing size means a full tile side. A shape at (0, 8) with height 8 and no width
        // spans (0, 8) to (16, 16), stored as five points with the first repeated.
        const float w = shape.width.value_or(16), h = shape.height.value_or(16);
        collision = {Vector2(x, y), Vector2(x + w, y), Vector2(x + w, y + h), Vector2(x, y + h), Vector2(x, y)};
    }
}

TiledTileSet::TiledTileSet(const LevelFiles& files, const std::string& tileSetPath)
{
    Engine::JsonUtils json;
    const auto path = files.Resolve(tileSetPath, LevelFiles::Kind::TILE_SET, "the level");
    RawTiledTileSet raw;
    // The parse and Build each get their own handler, so a JSON error and a broken rule both leave
    // as a LevelException that names the tile set.
    try {
        raw = json.ReadJsonFromFile<RawTiledTileSet>(path);
    } catch (const VorluneJson::JsonException& error) {
        throw LevelException("Tile set " + tileSetPath + ": " + error.what());
    }
    try {
        Build(raw);
    } catch (const LevelException& error) {
        throw LevelException("Tile set " + tileSetPath + ": " + error.what());
    }
}

TiledTileSet::TiledTileSet(const RawTiledTileSet& raw) { Build(raw); }

void TiledTileSet::Build(const RawTiledTileSet& raw)
{
    imagePath = raw.image;
    imageWidth = raw.imagewidth;
    imageHeight = raw.imageheight;
    if (raw.tilewidth != 16 || raw.tileheight != 16)
        throw LevelException("Tileset tile size size should be 16x16");
    if (raw.margin != 0)
        throw LevelException("Tileset margin should be 0.");
    if (raw.spacing != 0)
        throw LevelException("Tileset spacing should be 0.");
    // The picture's size sets the tile table; the texture itself is checked when it is loaded.
    if (raw.imagewidth < 16 || raw.imageheight < 16 || raw.imagewidth > maxImageSide || raw.imageheight > maxImageSide)
        throw LevelException("The tile set's picture size " + std::to_string(raw.imagewidth) + "x" +
                             std::to_string(raw.imageheight) + " is not between 16 and " + std::to_string(maxImageSide) +
                             " pixels a side.");
    // The column count is optional and checked only when given. Division drops a partial tile: a
    // picture 100 pixels wide has 6 columns.
    if (raw.columns && *raw.columns != raw.imagewidth / 16)
        throw LevelException("The tile set has " + std::to_string(*raw.columns) + " columns where its picture holds " +
                             std::to_string(raw.imagewidth / 16) + ".");
    // Computed after the size check, which rules out zero and negative sides. A 256 by 128 picture
    // gives 16 * 8 = 128 tiles, so ids 0 to 127 pass.
    const uint32_t tileCount = static_cast<uint32_t>(raw.imagewidth / 16) * static_cast<uint32_t>(raw.imageheight / 16);
    for (const RawTiledTile& tile : raw.tiles)
        if (tile.id >= tileCount)
            throw LevelException("The tile id " + std::to_string(tile.id) + " lies past the tile set's " +
                                 std::to_string(tileCount) + " tiles.");
    // Runs after all ids have passed, so an id out of range is reported before any tile's shape is
    // examined. Tiles the description does not list get no entry.
    for (const RawTiledTile& tile : raw.tiles)
        if (!tiles.emplace(tile.id, TiledTile(tile)).second)
            TiledUtils::ThrowDuplicateKey(std::to_string(tile.id));
}

} // namespace Zividuz::Scene::Reader
