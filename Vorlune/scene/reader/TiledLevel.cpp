/*
 * Loads a Tiled map and turns its named layers into the tile grids and object lists that the
 * level's processors receive. The constructor reads the file into raw records and maps the
 * top-level layer names, and those of the "Light_World" group, to pointers into them; these
 * pointers hold only while the raw layers stay in place. ReadTileLayers then merges the extents of
 * the tile layers into levelSpan, lays chunks out over that span and applies the extensions.
 * ReadObjectLayers should follow it, since objects are shifted by the corner of levelSpan. Broken
 * maps end in a LevelException worded for the designer, while odd tiles and property values are
 * merely logged.
 */
#include "scene/reader/TiledLevel.h"

#include "engine/output/Out.h"
#include "scene/LevelException.h"

#include "JsonException.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <system_error>

namespace Zividuz::Scene::Reader {

namespace {

// Checked against the area of the merged span, before any chunked layer gets its grid.
constexpr int64_t maxLayerTiles = TiledLevel::maxLayerTiles;
// Every tile layer and the level's own tables take some tens of bytes a tile, so a file may span
// only so many tiles per byte it holds: about 64 times its size in memory. A small map always may.
constexpr int64_t tilesPerFileByte = 4;
// 65536 tiles, such as 256 x 256. At 4 tiles a byte this floor decides for files below 16384
// bytes; a file of 100000 bytes may span 400000 tiles.
constexpr int64_t smallSpanTiles = int64_t{1} << 16;
// Object coordinates beyond this are no place in a level (2^24 tiles a side would be past any cap).
constexpr float maxObjectCoordinate = 16777216.0f;
// The top three bits of a tile id. They have to be masked off before an id is compared with the
// range of the tile set.
constexpr uint32_t flipFlags = 0xE0000000u;

// Narrows a sum or difference that was worked out in 64 bits, where two 32-bit values cannot
// overflow, and throws instead of wrapping. The layer text serves the message alone.
int32_t CheckedInt32(int64_t value, std::string_view layer)
{
    if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max())
        throw LevelException("Layer " + std::string(layer) + " spans more tiles than a level can hold.");
    return static_cast<int32_t>(value);
}

// Gives null for an unknown name and leaves it to the caller whether that is an error. The pointer
// leads into the level's raw records, not to a copy.
RawTiledLayer* Find(const std::map<std::string, RawTiledLayer*, std::less<>>& map, std::string_view name)
{
    const auto it = map.find(name);
    return it != map.end() ? it->second : nullptr;
}

// Flattens one layer and its children's encodings, to name a layer that is not in CSV form.
const RawTiledLayerEncoding* FindEncoded(const std::vector<RawTiledLayerEncoding>& layers)
{
    for (const RawTiledLayerEncoding& layer : layers) {
        // An empty encoding passes, since the key may be absent from a layer with plain tiles and
        // from groups. A compression text is enough by itself to report the layer.
        if (!layer.encoding.empty() && layer.encoding != "csv")
            return &layer;
        if (!layer.compression.empty())
            return &layer;
        if (const RawTiledLayerEncoding* child = FindEncoded(layer.layers))
            return child;
    }
    return nullptr;
}

// Looks at the children of the given layers and deeper, not at the given layers themselves: the
// caller has already missed the name at that level. On success group is the direct parent of the
// layer found; on failure it is left as it was.
const RawTiledLayer* FindNested(const std::vector<RawTiledLayer>& layers, std::string_view name, const RawTiledLayer*& group)
{
    for (const RawTiledLayer& layer : layers)
        for (const RawTiledLayer& child : layer.layers) {
            if (child.name == name) {
                group = &layer;
                return &child;
            }
            if (const RawTiledLayer* found = FindNested(layer.layers, name, group))
                return found;
        }
    return nullptr;
}

const RawTiledPropertyKind* FindClass(const std::vector<RawTiledPropertyKind>& properties)
{
    for (const RawTiledPropertyKind& property : properties)
        if (property.type == "class")
            return &property;
    return nullptr;
}

std::string ClassMessage(const std::string& owner, const RawTiledPropertyKind& property)
{
    return owner + " has the property " + property.name +
           " of type class: the game reads no class properties, give it properties of plain types instead.";
}

// The first holder of a "class" property, named for the designer.
std::optional<std::string> FindClassProperty(const std::vector<RawTiledLayerEncoding>& layers, const std::string& fileName)
{
    for (const RawTiledLayerEncoding& layer : layers) {
        if (const RawTiledPropertyKind* found = FindClass(layer.properties))
            return ClassMessage("Layer " + layer.name + " of " + fileName, *found);
        for (const RawTiledObjectKinds& object : layer.objects)
            if (const RawTiledPropertyKind* found = FindClass(object.properties))
                return ClassMessage("Object " + std::to_string(object.id) + " \"" + object.name + "\" in layer " +
                                        layer.name + " of " + fileName,
                                    *found);
        if (auto child = FindClassProperty(layer.layers, fileName))
            return child;
    }
    return std::nullopt;
}

// The text for the log when a property value is malformed. It has to match the fallback that the
// property itself uses, or the log would mislead.
std::string ValueUsed(std::string_view kind)
{
    if (kind == "bool")
        return "false";
    return "0";
}

} // namespace

// Plain minimum and maximum with no test for a blank rectangle. For the first union to give
// exactly the other rectangle, a blank one must hold minimums no lower and maximums no higher than
// any real edge.
void TiledRect::Union(const TiledRect& other)
{
    minX = std::min(minX, other.minX);
    minY = std::min(minY, other.minY);
    maxX = std::max(maxX, other.maxX);
    maxY = std::max(maxY, other.maxY);
}

// The maximum edges are exclusive: minX -16 and maxX 48 give 64 columns. The subtraction is done
// in 64 bits because far-apart edges can differ by more than an int32 holds.
int32_t TiledRect::Width(std::string_view layer) const
{
    return CheckedInt32(static_cast<int64_t>(maxX) - minX, layer);
}

int32_t TiledRect::Height(std::string_view layer) const
{
    return CheckedInt32(static_cast<int64_t>(maxY) - minY, layer);
}

Framework::Rectangle TiledRect::ToRectangle() const
{
    // The edges of a blank rectangle are no real extent, so they must not reach Width and Height.
    if (IsBlank())
        return {};
    return Framework::Rectangle(minX, minY, Width("level span"), Height("level span"));
}

// The shift passed in goes into position along with the layer's own x and y, while offset stays
// separate; whoever places objects has to add both.
TiledLayer::TiledLayer(const RawTiledLayer& raw, Framework::Vector2 additionalOffset)
    : name(raw.name), visible(raw.visible),
      position(additionalOffset + Framework::Vector2(static_cast<float>(raw.x), static_cast<float>(raw.y))),
      offset(static_cast<float>(raw.offsetx), static_cast<float>(raw.offsety)),
      size(static_cast<float>(raw.width), static_cast<float>(raw.height))
{
    properties = TiledObjectProperty::TranslateProperties(raw.properties);
}

// Keeps pointers to the raw layer and its extension, so both must outlive this object. A fixed
// layer gets its tiles here; a chunked one stays empty until ProcessChunks, as its grid depends on
// the span of all tile layers.
TiledTileLayer::TiledTileLayer(RawTiledLayer& raw, RawTiledLayer* extension)
    : TiledLayer(raw, Framework::Vector2(0, 0)), layer(&raw), extensionLayer(extension), isChunked(raw.chunks.has_value())
{
    if (isChunked) {
        for (const RawTiledChunk& chunk : *raw.chunks) {
            // Must precede the size test below: a chunk of -2 x 3 asks for -6 tiles, which any
            // data would satisfy.
            if (chunk.width < 0 || chunk.height < 0)
                throw LevelException("Layer " + raw.name + " has a chunk of negative size.");
            TiledRect c;
            c.minX = chunk.x;
            c.minY = chunk.y;
            // A chunk at x -16 with width 16 ends at 0, the first column it does not cover.
            c.maxX = CheckedInt32(static_cast<int64_t>(chunk.x) + chunk.width, raw.name);
            c.maxY = CheckedInt32(static_cast<int64_t>(chunk.y) + chunk.height, raw.name);
            subLayerSpan.Union(c);
            // ProcessChunks copies whole rows without looking at the data size, so a short chunk
            // would make it read past the end.
            if (static_cast<int64_t>(chunk.data.size()) < static_cast<int64_t>(chunk.width) * chunk.height)
                throw LevelException("Layer " + raw.name + " has a chunk at (" + std::to_string(chunk.x) + ", " +
                                     std::to_string(chunk.y) + ") with fewer tiles than its size.");
        }
        // ExtendForWorld chooses its way by the base layer alone and then opens the extension's
        // chunks, so a mix of kinds has to stop here.
        if (extension && !extension->chunks)
            throw LevelException("Layer " + raw.name +
                                 " is infinite but its world extension is not: both must be of one kind.");
    } else {
        if (raw.width < 0 || raw.height < 0 ||
            static_cast<int64_t>(raw.data.size()) < static_cast<int64_t>(raw.width) * raw.height)
            throw LevelException("Layer " + raw.name + " holds fewer tiles than its size.");
        if (extension && extension->chunks)
            throw LevelException("Layer " + raw.name +
                                 " is of fixed size but its world extension is infinite: both must be of one kind.");
        data = raw.data;
    }
}

TiledLevel::TiledLevel(const LevelFiles& files, Level* parentLevel, const std::string& name,
                       LayerProcessorConfig processors, LevelCompleted isLevelCompleted)
    : files(files), parentLevel(parentLevel), processors(std::move(processors)),
      isLevelCompleted(std::move(isLevelCompleted)), fileName(name + ".json")
{
    objectTypes = std::make_unique<ObjectTypes>(files);
    // Takes the object types by reference, so they must be created first.
    templates = std::make_unique<TiledTemplates>(files, json, *objectTypes);
    objectTypes->ReadObjectTypes(json);

    const auto path = files.Resolve(fileName, LevelFiles::Kind::LEVEL, "the level name");
    std::error_code sizeError;
    fileSize = std::filesystem::file_size(path, sizeError);
    // On failure file_size returns the largest value it can, which would lift the span limit. With
    // 0 the limit falls back to smallSpanTiles.
    if (sizeError)
        fileSize = 0;
    try {
        raw = json.ReadJsonFromFile<RawTiledLevel>(path);
    } catch (const VorluneJson::JsonException& error) {
        ThrowUnreadable(path, error);
    }

    if (raw.tilesets.empty())
        throw LevelException("No tilesets available in this level.");
    // The first tile set supplies the id base and the source; further entries are not looked at
    // here.
    firstGID = raw.tilesets[0].firstgid;
    tileSet = raw.tilesets[0].source;
    if (tileSet.empty())
        throw LevelException("The tile set of " + fileName +
                             " is embedded in the map: the tile set must be an external .json/.tsj file.");
    properties = TiledObjectProperty::TranslateProperties(raw.properties);
    if (raw.tilewidth != 16 || raw.tileheight != 16)
        throw LevelException("Tile size must be 16x16");

    // Only top-level layers enter the map, so a required layer inside a group counts as missing.
    // Names must be unique at this level, because the layers are later fetched by name alone.
    for (RawTiledLayer& layer : raw.layers)
        if (!nameToLayer.emplace(layer.name, &layer).second)
            TiledUtils::ThrowDuplicateKey(layer.name);
    // The children of this group extend the main layers of the same name, which is why they have a
    // map of their own. Without the group that map stays empty and no layer is extended.
    extensionGroupLayer = Find(nameToLayer, "Light_World");
    if (extensionGroupLayer)
        for (RawTiledLayer& layer : extensionGroupLayer->layers)
            if (!nameToExtensionLayer.emplace(layer.name, &layer).second)
                TiledUtils::ThrowDuplicateKey(layer.name);

    width = raw.width;
    height = raw.height;
    const auto& colour = raw.backgroundColor ? raw.backgroundColor : raw.backgroundcolor;
    // A map without a colour gets a fully transparent one.
    backgroundColor = colour ? TiledUtils::ConvertFromTiledColor(*colour) : Framework::Color(0, 0, 0, 0);
}

// Reads the file again through the smaller records to find a cause the designer can act on. It
// checks layer storage first, then class properties of the map, then those of layers and objects.
// Either way it ends in a throw, so the constructor never goes on with a half-read level.
void TiledLevel::ThrowUnreadable(const std::filesystem::path& path, const std::exception& error)
{
    // A layer saved as base64 or compressed does not fit the records: say which one it is.
    try {
        const auto layers = json.ReadJsonFromFile<RawTiledLevelEncoding>(path);
        if (const RawTiledLayerEncoding* encoded = FindEncoded(layers.layers))
            throw LevelException("Layer " + encoded->name + " of " + fileName +
                                 " stores its tiles in another format: the layer format must be CSV.");
        if (const RawTiledPropertyKind* found = FindClass(layers.properties))
            throw LevelException(ClassMessage(fileName, *found));
        if (auto found = FindClassProperty(layers.layers, fileName))
            throw LevelException(*found);
    } catch (const VorluneJson::JsonException&) {
    }
    // Reached when the second read failed too or found nothing to blame; the first error is then
    // the best there is.
    throw LevelException(fileName + ": " + error.what());
}

// Searches the groups just to improve the message: a layer found there is still an error.
void TiledLevel::ThrowMissingLayer(const std::string& layerName) const
{
    const RawTiledLayer* group = nullptr;
    if (FindNested(raw.layers, layerName, group))
        throw LevelException("Can't find layer: " + layerName + " (it is inside the group " + group->name +
                             ": required layers must be at the top level of the map)");
    throw LevelException("Can't find layer: " + layerName);
}

void TiledLevel::AssertLayerType(const RawTiledLayer& raw, std::string_view type)
{
    if (raw.type != type)
        throw LevelException("Expected '" + std::string(type) + "' type for layer: " + raw.name);
}

// A null extension passes, since a layer need not have one.
void TiledLevel::AssertExtensionLayerTypeOrNull(const RawTiledLayer* raw, std::string_view type)
{
    if (raw && raw->type != type)
        throw LevelException("Extension layer type mismatch for " + raw->name + ": expected \"" + std::string(type) +
                             "\".");
}

// Works in two passes. All four names are read first so that levelSpan is complete; only then are
// grids built, because a later layer may still widen the span and move every index. Both output
// rectangles get the same span, so foreground and background share one grid.
void TiledLevel::ReadTileLayers(Framework::Rectangle& foregroundSize, Framework::Rectangle& backgroundSize)
{
    levelSpan.SetToBlank();
    CreateTileLayer("Foreground", foregroundLayers);
    CreateTileLayer("Foreground_Details", foregroundLayers);
    CreateTileLayer("Background", backgroundLayers);
    CreateTileLayer("Background_Details", backgroundLayers);
    // Without any extent, as when the layers are infinite but have no chunks, the level counts as
    // 0 x 0 at the origin.
    if (levelSpan.IsBlank())
        levelSpan = TiledRect{0, 0, 0, 0};
    // Two int32 sides multiply to at most about 2^62, so the 64-bit product cannot overflow.
    const int64_t area = static_cast<int64_t>(levelSpan.Width("level span")) * levelSpan.Height("level span");
    if (area > maxLayerTiles)
        throw LevelException("The tile layers of " + fileName + " span " + std::to_string(area) +
                             " tiles, more than a level can hold.");
    const int64_t fileAllows = std::max(smallSpanTiles, static_cast<int64_t>(fileSize) * tilesPerFileByte);
    if (area > fileAllows)
        throw LevelException("The tile layers of " + fileName + " span " + std::to_string(levelSpan.Width("level span")) +
                             " x " + std::to_string(levelSpan.Height("level span")) + " tiles, more than its " +
                             std::to_string(fileSize) + " bytes can fill: a level may span " +
                             std::to_string(tilesPerFileByte) + " tiles for each byte of its file.");
    PostProcessTileLayers(foregroundLayers);
    PostProcessTileLayers(backgroundLayers);
    foregroundSize = levelSpan.ToRectangle();
    backgroundSize = levelSpan.ToRectangle();
    // Called after both groups are finished. A processor that is not set is skipped.
    if (processors.foreground)
        processors.foreground(parentLevel, foregroundLayers);
    if (processors.background)
        processors.background(parentLevel, backgroundLayers);
}

// Appends one entry for a plain tile layer, or one for each child of a group. Groups go one level
// deep: a child that is itself a group fails the type check.
void TiledLevel::CreateTileLayer(const std::string& layerName, std::vector<TiledTileLayer>& target)
{
    RawTiledLayer* layer = Find(nameToLayer, layerName);
    if (!layer)
        ThrowMissingLayer(layerName);
    RawTiledLayer* extension = Find(nameToExtensionLayer, layerName);
    // Two calls share each target, so the entries already there must be left out when the new ones
    // are merged into the span.
    const std::size_t first = target.size();
    if (layer->type == "group") {
        AssertExtensionLayerTypeOrNull(extension, "group");
        for (std::size_t i = 0; i < layer->layers.size(); ++i) {
            RawTiledLayer& child = layer->layers[i];
            // Children pair up by position, not by name, so their order in both groups matters.
            // With three children and two extension children the third gets null; surplus
            // extension children are ignored.
            RawTiledLayer* childExtension =
                extension && i < extension->layers.size() ? &extension->layers[i] : nullptr;
            AssertLayerType(child, "tilelayer");
            AssertExtensionLayerTypeOrNull(childExtension, "tilelayer");
            target.emplace_back(child, childExtension);
        }
    } else {
        AssertLayerType(*layer, "tilelayer");
        AssertExtensionLayerTypeOrNull(extension, "tilelayer");
        target.emplace_back(*layer, extension);
    }
    ReadChunks(target, first);
}

void TiledLevel::ReadChunks(const std::vector<TiledTileLayer>& layers, std::size_t first)
{
    for (std::size_t i = first; i < layers.size(); ++i) {
        const TiledTileLayer& layer = layers[i];
        if (layer.isChunked) {
            levelSpan.Union(layer.subLayerSpan);
        } else {
            // A fixed layer always starts at tile 0, 0; its x and y do not move it within the
            // span.
            TiledRect fixed{0, 0, layer.layer->width, layer.layer->height};
            levelSpan.Union(fixed);
        }
    }
}

// The order matters. ProcessChunks replaces the whole grid and would wipe an extension applied
// before it, and ReportTiles is to count the ids that are left at the end.
void TiledLevel::PostProcessTileLayers(std::vector<TiledTileLayer>& layers)
{
    for (TiledTileLayer& layer : layers) {
        if (layer.isChunked)
            ProcessChunks(layer);
        if (layer.extensionLayer)
            ExtendForWorld(layer);
        ReportTiles(layer);
    }
}

namespace {

// Start indices over the span, then sorted ascending so that a later chunk wins where two overlap.
std::vector<RawTiledChunk*> SortedChunks(std::vector<RawTiledChunk>& chunks, const TiledRect& span, int32_t spanWidth)
{
    std::vector<RawTiledChunk*> sorted;
    sorted.reserve(chunks.size());
    for (RawTiledChunk& chunk : chunks) {
        // With a span from -16, -16 and 64 columns wide, the chunk at 0, 0 starts at 16 * 64 + 16
        // = 1040.
        const int64_t start = (static_cast<int64_t>(chunk.y) - span.minY) * spanWidth + (static_cast<int64_t>(chunk.x) - span.minX);
        // Extension chunks may lie outside the span, so their index can be negative or too large
        // for an int32. The clamped value then serves for sorting only.
        chunk.startIndex = static_cast<int32_t>(std::clamp<int64_t>(start, std::numeric_limits<int32_t>::min(),
                                                                    std::numeric_limits<int32_t>::max()));
        sorted.push_back(&chunk);
    }
    // The pointers are sorted, not the chunks, so the raw list keeps its order. Being stable, the
    // sort leaves chunks with equal starts in file order, and the later one wins.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const RawTiledChunk* a, const RawTiledChunk* b) { return a->startIndex < b->startIndex; });
    return sorted;
}

} // namespace

// Turns the chunks into one row-major grid over levelSpan, where cells no chunk covers stay 0. It
// relies on ReadChunks having merged these chunks into the span: that keeps each copied row inside
// the grid.
void TiledLevel::ProcessChunks(TiledTileLayer& layer)
{
    const int32_t spanWidth = levelSpan.Width(layer.name);
    const int32_t spanHeight = levelSpan.Height(layer.name);
    layer.data.assign(static_cast<std::size_t>(spanWidth) * static_cast<std::size_t>(spanHeight), 0u);
    auto& chunks = layer.layer->chunks.value();
    for (const RawTiledChunk* chunk : SortedChunks(chunks, levelSpan, spanWidth)) {
        for (int32_t r = 0; r < chunk->height; ++r) {
            const auto from = chunk->data.begin() + static_cast<std::ptrdiff_t>(r) * chunk->width;
            // Rows of the chunk are spanWidth apart in the grid: a chunk starting at 1040 in a
            // span 64 wide puts its second row at 1104. Zeros are copied too, so an empty cell of
            // a later chunk clears an overlapped tile.
            std::copy(from, from + chunk->width,
                      layer.data.begin() + chunk->startIndex + static_cast<std::ptrdiff_t>(r) * spanWidth);
        }
    }
}

// Lays the extension over the finished grid. An id of 0 leaves the base tile alone, so an
// extension can replace or add tiles but not remove them.
void TiledLevel::ExtendForWorld(TiledTileLayer& layer)
{
    RawTiledLayer& extension = *layer.extensionLayer;
    if (layer.isChunked) {
        const int32_t spanWidth = levelSpan.Width(layer.name);
        const int32_t spanHeight = levelSpan.Height(layer.name);
        for (const RawTiledChunk* chunk : SortedChunks(*extension.chunks, levelSpan, spanWidth)) {
            // Extension chunks did not go through the size test of the TiledTileLayer constructor,
            // so their data is checked here before it is indexed.
            if (static_cast<int64_t>(chunk->data.size()) < static_cast<int64_t>(chunk->width) * chunk->height)
                throw LevelException("World extension of layer " + layer.name + " has a chunk with fewer tiles than its size.");
            for (int32_t r = 0; r < chunk->height; ++r) {
                // The cell comes from the coordinates and not from startIndex. Extension chunks do
                // not widen levelSpan, and in a flat index a column past the right edge would land
                // in the next row. Tiles outside the span are dropped.
                const int64_t y = static_cast<int64_t>(chunk->y) + r - levelSpan.minY;
                if (y < 0 || y >= spanHeight)
                    continue;
                for (int32_t c = 0; c < chunk->width; ++c) {
                    const int64_t x = static_cast<int64_t>(chunk->x) + c - levelSpan.minX;
                    const uint32_t id = chunk->data[static_cast<std::size_t>(r) * static_cast<std::size_t>(chunk->width) + static_cast<std::size_t>(c)];
                    if (id != 0 && x >= 0 && x < spanWidth)
                        layer.data[static_cast<std::size_t>(y * spanWidth + x)] = id;
                }
            }
        }
    } else {
        // The loop below indexes both arrays alike, so their lengths must agree.
        if (extension.data.size() != layer.data.size())
            throw LevelException("World extension tile map " + layer.name + " is of wrong dimensions.");
        for (std::size_t i = 0; i < layer.data.size(); ++i)
            if (extension.data[i] != 0)
                layer.data[i] = extension.data[i];
    }
}

// Counts and logs, and changes no tile. There is at most one line of each sort per layer, however
// many tiles are affected.
void TiledLevel::ReportTiles(const TiledTileLayer& layer) const
{
    std::size_t flipped = 0, past = 0;
    uint32_t firstPast = 0;
    for (const uint32_t id : layer.data) {
        if (id == 0)
            continue;
        if (id & flipFlags)
            ++flipped;
        const uint32_t local = (id & ~flipFlags) - firstGID;
        // With firstGID 1 and 100 tiles, id 100 is local 99 and fits, while 101 is local 100 and
        // is counted. The test against firstGID covers smaller ids, whose unsigned difference
        // wraps. A tileCount of 0 turns the check off. The increment stands last so that it runs
        // for ids out of range alone, and the first of them is kept.
        if (tileCount != 0 && ((id & ~flipFlags) < firstGID || local >= tileCount) && past++ == 0)
            firstPast = id & ~flipFlags;
    }
    // Tiled draws these mirrored, the game collides with the plain tile.
    if (flipped != 0)
        Engine::Out::Log("Layer " + layer.name + " of " + fileName + " holds " + std::to_string(flipped) +
                         " flipped or rotated tiles: the game draws and collides with them unflipped.");
    if (past != 0)
        Engine::Out::Log("Layer " + layer.name + " of " + fileName + " holds " + std::to_string(past) +
                         " tile ids past its tile set of " + std::to_string(tileCount) + " tiles (the first: " +
                         std::to_string(firstPast) + "): they are no tile.");
}

// Names the object through the layer, so the layer's mapName must be set before this is called.
void TiledLevel::ReportProperties(const TiledObjectLayer& layer, const TiledObject& object) const
{
    for (const auto& [name, property] : object.properties)
        if (property.isMalformed)
            Engine::Out::Log("Property " + name + " of " + layer.Describe(object) + " is \"" + property.stringValue +
                             "\", no " + property.kind + ": " + ValueUsed(property.kind) + " is used instead.");
}

std::string TiledObjectLayer::Describe(const TiledObject& object) const
{
    return "object " + std::to_string(object.id) + " \"" + object.name + "\" in layer " + name + " of " + mapName;
}

// Returns null for a missing layer if canFail is set and throws otherwise. A layer that exists but
// has the wrong type throws in both cases.
std::unique_ptr<TiledObjectLayer> TiledLevel::CreateObjectLayer(const std::string& layerName, bool canFail)
{
    const RawTiledLayer* layer = Find(nameToLayer, layerName);
    if (!layer) {
        if (canFail)
            return nullptr;
        ThrowMissingLayer(layerName);
    }
    const RawTiledLayer* extension = Find(nameToExtensionLayer, layerName);
    AssertLayerType(*layer, "objectgroup");
    AssertExtensionLayerTypeOrNull(extension, "objectgroup");
    const TiledRect span = levelSpan.IsBlank() ? TiledRect{0, 0, 0, 0} : levelSpan;
    // Moves the corner of the span to pixel 0, 0 at 16 pixels a tile: a minX of -16 gives +256, so
    // an object at x -256 lands on 0. Widening before the negation matters, as the lowest int32
    // has no positive counterpart.
    const Framework::Vector2 additional(static_cast<float>(-static_cast<int64_t>(span.minX) * 16),
                                        static_cast<float>(-static_cast<int64_t>(span.minY) * 16));
    auto made = std::make_unique<TiledObjectLayer>(*layer, additional);
    // Has to be set before any object is added, since Describe puts it into the messages.
    made->mapName = fileName;
    // Extension objects get this offset of the base layer too, not one of their own layer.
    const Framework::Vector2 objectOffset = made->position + made->offset;
    auto add = [&](const RawTiledLayer& from) {
        for (const RawTiledObject& rawObject : from.objects) {
            TiledObject object(*templates, *objectTypes, rawObject, objectOffset);
            for (const float value : {object.position.X, object.position.Y, object.size.X, object.size.Y})
                if (!std::isfinite(value) || std::abs(value) > maxObjectCoordinate)
                    throw LevelException("The box of " + made->Describe(object) + " lies outside any level: " +
                                         Engine::Out::ToText(value) + " pixels.");
            ReportProperties(*made, object);
            TiledObjectProperty required;
            // An object that names a required level is kept only if the callback confirms it;
            // without a callback it is dropped. Its malformed properties have been logged by then
            // all the same.
            if (object.TryGetProperty(TiledObjectLayer::requireLevelProperty, required) &&
                !(isLevelCompleted && isLevelCompleted(required.stringValue)))
                continue;
            made->objects.push_back(std::move(object));
        }
    };
    // Base objects come first, then those of the extension, which are added and never replace any.
    add(*layer);
    if (extension)
        add(*extension);
    return made;
}

// Runs the processors in table order. Each layer is destroyed at the end of its turn, so a
// processor must not keep the pointer it is given.
void TiledLevel::ReadObjectLayers(LevelObjectSaveMode saveMode)
{
    struct Row {
        const char* name;
        LayerProcessorConfig::ObjectLayerProcessor LayerProcessorConfig::*processor;
        bool canFail;
    };
    // Rows may share a processor, which is then called once per row: parallax runs for "Parallax",
    // "Parallax+" and "Parallax++". Where the last column is true the layer may be absent, and the
    // processor must accept null.
    static constexpr Row rows[] = {
        {"Chambers", &LayerProcessorConfig::chambers, false},
        {"Decals", &LayerProcessorConfig::decals, true},
        {"Parallax", &LayerProcessorConfig::parallax, false},
        {"Parallax+", &LayerProcessorConfig::parallax, true},
        {"Parallax++", &LayerProcessorConfig::parallax, true},
        {"ParallaxFront", &LayerProcessorConfig::parallaxFront, true},
        {"ParallaxFront+", &LayerProcessorConfig::parallaxFront, true},
        {"ParallaxFront++", &LayerProcessorConfig::parallaxFront, true},
        {"Lights", &LayerProcessorConfig::lights, false},
        {"Water", &LayerProcessorConfig::water, false},
        {"Verlets", &LayerProcessorConfig::verlets, false},
        {"Fog", &LayerProcessorConfig::fog, false},
        {"Fog+", &LayerProcessorConfig::fog, true},
        {"Fog++", &LayerProcessorConfig::fog, true},
        {"Objects", &LayerProcessorConfig::objects, false},
        {"Objects+", &LayerProcessorConfig::objects, true},
        {"Objects++", &LayerProcessorConfig::objects, true},
        {"AmbientSounds", &LayerProcessorConfig::ambientSounds, true},
    };
    for (const Row& row : rows) {
        const auto& processor = processors.*(row.processor);
        // Skipped before the lookup, so a required layer may be missing when nothing would process
        // it.
        if (!processor)
            continue;
        const auto layer = CreateObjectLayer(row.name, row.canFail);
        processor(parentLevel, layer.get(), saveMode);
    }
}

} // namespace Zividuz::Scene::Reader
