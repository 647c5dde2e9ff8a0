#pragma once
// The records a Tiled map, tile set, template or object-type file is read into, member by key
// (keys no member matches are skipped). Numbers and flags of an object are optional, since an
// absent one comes from the object's template.
#include "Reflection.h"
#include "VorluneModule.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Zividuz::Scene::Reader {

struct RawTiledObjectProperty {
    std::string name;
    std::string type;
    std::string value;
    static void Describe(Reflection::TypeBuilder<RawTiledObjectProperty>& type);
};

struct RawTiledPoint {
    float x = 0;
    float y = 0;
    static void Describe(Reflection::TypeBuilder<RawTiledPoint>& type);
};

struct RawTiledObject {
    std::optional<uint32_t> id;
    std::optional<std::string> name;
    std::optional<std::string> type;
    std::optional<std::string> className; // Tiled 1.9 and later write "class" for "type"
    std::string templateName;
    std::optional<float> x, y, width, height, rotation;
    std::optional<bool> visible, ellipse;
    std::optional<std::vector<RawTiledPoint>> polyline, polygon;
    std::vector<RawTiledObjectProperty> properties;
    static void Describe(Reflection::TypeBuilder<RawTiledObject>& type);
};

struct RawTiledChunk {
    int32_t x = 0, y = 0, width = 0, height = 0;
    std::vector<uint32_t> data;
    int32_t startIndex = 0; // computed by the reader
    static void Describe(Reflection::TypeBuilder<RawTiledChunk>& type);
};

struct RawTiledLayer {
    std::string name;
    std::string type;
    bool visible = false;
    int32_t x = 0, y = 0, offsetx = 0, offsety = 0, width = 0, height = 0;
    std::vector<uint32_t> data;
    std::optional<std::vector<RawTiledChunk>> chunks;
    std::vector<RawTiledObject> objects;
    std::vector<RawTiledLayer> layers;
    std::vector<RawTiledObjectProperty> properties;
    static void Describe(Reflection::TypeBuilder<RawTiledLayer>& type);
};

struct RawTileSets {
    uint32_t firstgid = 0;
    std::string source;
    std::optional<std::string> image; // only an embedded tile set has one
    static void Describe(Reflection::TypeBuilder<RawTileSets>& type);
};

struct RawTiledLevel {
    // Tiled writes "backgroundcolor"; "backgroundColor" wins when a file has both.
    std::optional<std::string> backgroundColor;
    std::optional<std::string> backgroundcolor;
    int32_t width = 0, height = 0, tilewidth = 0, tileheight = 0;
    std::vector<RawTileSets> tilesets;
    std::vector<RawTiledLayer> layers;
    std::vector<RawTiledObjectProperty> properties;
    static void Describe(Reflection::TypeBuilder<RawTiledLevel>& type);
};

struct RawTiledTile {
    uint32_t id = 0;
    std::string type;
    std::string className;
    std::vector<RawTiledObjectProperty> properties;
    std::optional<RawTiledLayer> objectgroup;
    static void Describe(Reflection::TypeBuilder<RawTiledTile>& type);
};

struct RawTiledTileSet {
    std::string image;
    int32_t imagewidth = 0, imageheight = 0, margin = 0, spacing = 0, tilecount = 0, tilewidth = 0, tileheight = 0;
    std::optional<int32_t> columns;
    std::vector<RawTiledTile> tiles;
    static void Describe(Reflection::TypeBuilder<RawTiledTileSet>& type);
};

struct RawObjectType {
    std::string name;
    std::string color;
    std::vector<RawTiledObjectProperty> properties;
    static void Describe(Reflection::TypeBuilder<RawObjectType>& type);
};

struct TiledTemplateRaw {
    RawTiledObject object;
    static void Describe(Reflection::TypeBuilder<TiledTemplateRaw>& type);
};

// Only what tells how a layer stores its tiles and which kinds its properties are (a "class"
// property holds an object, which no value text takes): read when a map fails to load, to say why.
struct RawTiledPropertyKind {
    std::string name;
    std::string type;
    static void Describe(Reflection::TypeBuilder<RawTiledPropertyKind>& type);
};

struct RawTiledObjectKinds {
    uint32_t id = 0;
    std::string name;
    std::vector<RawTiledPropertyKind> properties;
    static void Describe(Reflection::TypeBuilder<RawTiledObjectKinds>& type);
};

struct RawTiledLayerEncoding {
    std::string name;
    std::string encoding;
    std::string compression;
    std::vector<RawTiledLayerEncoding> layers;
    std::vector<RawTiledObjectKinds> objects;
    std::vector<RawTiledPropertyKind> properties;
    static void Describe(Reflection::TypeBuilder<RawTiledLayerEncoding>& type);
};

struct RawTiledLevelEncoding {
    std::vector<RawTiledLayerEncoding> layers;
    std::vector<RawTiledPropertyKind> properties;
    static void Describe(Reflection::TypeBuilder<RawTiledLevelEncoding>& type);
};

} // namespace Zividuz::Scene::Reader
