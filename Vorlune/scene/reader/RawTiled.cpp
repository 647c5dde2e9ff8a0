/*
 * Ties the members of the map records to the JSON keys they are read from. Each Describe first
 * gives its type a qualified name and then pairs key texts with members, so a key can differ from
 * the member it fills. The descriptions nest: a level leads to its layers, and a layer to its
 * chunks, objects, properties and child layers. The encoding and kind records at the end describe
 * the same map files with fewer keys, for the second read that TiledLevel::ThrowUnreadable makes
 * after the full one has failed.
 */
#include "scene/reader/RawTiled.h"

namespace Zividuz::Scene::Reader {

void RawTiledObjectProperty::Describe(Reflection::TypeBuilder<RawTiledObjectProperty>& type)
{
    type.Name("Zividuz.Scene.Reader.RawTiledObjectProperty", vorluneModule);
    type.Field("name", &RawTiledObjectProperty::name);
    type.Field("type", &RawTiledObjectProperty::type);
    // One text member takes the value whatever the type key says. An object does not fit it, so a
    // property of type "class" makes the whole read fail.
    type.Field("value", &RawTiledObjectProperty::value);
}

void RawTiledPoint::Describe(Reflection::TypeBuilder<RawTiledPoint>& type)
{
    type.Name("Zividuz.Scene.Reader.RawTiledPoint", vorluneModule);
    type.Field("x", &RawTiledPoint::x);
    type.Field("y", &RawTiledPoint::y);
}

void RawTiledObject::Describe(Reflection::TypeBuilder<RawTiledObject>& type)
{
    using O = RawTiledObject;
    type.Name("Zividuz.Scene.Reader.RawTiledObject", vorluneModule);
    type.Field("id", &O::id);
    type.Field("name", &O::name);
    type.Field("type", &O::type);
    // The key is a C++ keyword, as is "template" below, so the member needs another name; the text
    // must stay as the file spells it.
    type.Field("class", &O::className);
    type.Field("template", &O::templateName);
    type.Field("x", &O::x);
    type.Field("y", &O::y);
    type.Field("width", &O::width);
    type.Field("height", &O::height);
    type.Field("rotation", &O::rotation);
    type.Field("visible", &O::visible);
    type.Field("ellipse", &O::ellipse);
    type.Field("polyline", &O::polyline);
    type.Field("polygon", &O::polygon);
    type.Field("properties", &O::properties);
}

void RawTiledChunk::Describe(Reflection::TypeBuilder<RawTiledChunk>& type)
{
    type.Name("Zividuz.Scene.Reader.RawTiledChunk", vorluneModule);
    type.Field("x", &RawTiledChunk::x);
    type.Field("y", &RawTiledChunk::y);
    type.Field("width", &RawTiledChunk::width);
    type.Field("height", &RawTiledChunk::height);
    type.Field("data", &RawTiledChunk::data);
    // No file supplies this: SortedChunks overwrites it with the chunk's place in the level span,
    // so it must stay out of the JSON.
    type.Field("startIndex", &RawTiledChunk::startIndex).Mark<Reflection::JsonIgnore>();
}

void RawTiledLayer::Describe(Reflection::TypeBuilder<RawTiledLayer>& type)
{
    using L = RawTiledLayer;
    type.Name("Zividuz.Scene.Reader.RawTiledLayer", vorluneModule);
    type.Field("name", &L::name);
    type.Field("type", &L::type);
    type.Field("visible", &L::visible);
    type.Field("x", &L::x);
    type.Field("y", &L::y);
    type.Field("offsetx", &L::offsetx);
    type.Field("offsety", &L::offsety);
    type.Field("width", &L::width);
    type.Field("height", &L::height);
    // Takes an array of numbers. Tiles stored as one base64 text do not fit, and the read then
    // fails.
    type.Field("data", &L::data);
    // Presence alone marks a layer as infinite: an empty chunk array still makes TiledTileLayer
    // treat it as chunked.
    type.Field("chunks", &L::chunks);
    type.Field("objects", &L::objects);
    // The record holds its own kind, so groups nest to whatever depth the file has.
    type.Field("layers", &L::layers);
    type.Field("properties", &L::properties);
}

void RawTileSets::Describe(Reflection::TypeBuilder<RawTileSets>& type)
{
    type.Name("Zividuz.Scene.Reader.RawTileSets", vorluneModule);
    type.Field("firstgid", &RawTileSets::firstgid);
    type.Field("source", &RawTileSets::source);
    type.Field("image", &RawTileSets::image);
}

void RawTiledLevel::Describe(Reflection::TypeBuilder<RawTiledLevel>& type)
{
    using M = RawTiledLevel;
    type.Name("Zividuz.Scene.Reader.RawTiledLevel", vorluneModule);
    // These two keys differ only in case, so matching them without regard to case would mix up the
    // two members.
    type.Field("backgroundColor", &M::backgroundColor);
    type.Field("backgroundcolor", &M::backgroundcolor);
    type.Field("width", &M::width);
    type.Field("height", &M::height);
    type.Field("tilewidth", &M::tilewidth);
    type.Field("tileheight", &M::tileheight);
    type.Field("tilesets", &M::tilesets);
    type.Field("layers", &M::layers);
    type.Field("properties", &M::properties);
}

void RawTiledTile::Describe(Reflection::TypeBuilder<RawTiledTile>& type)
{
    type.Name("Zividuz.Scene.Reader.RawTiledTile", vorluneModule);
    type.Field("id", &RawTiledTile::id);
    type.Field("type", &RawTiledTile::type);
    type.Field("class", &RawTiledTile::className);
    type.Field("properties", &RawTiledTile::properties);
    type.Field("objectgroup", &RawTiledTile::objectgroup);
}

void RawTiledTileSet::Describe(Reflection::TypeBuilder<RawTiledTileSet>& type)
{
    using S = RawTiledTileSet;
    type.Name("Zividuz.Scene.Reader.RawTiledTileSet", vorluneModule);
    type.Field("image", &S::image);
    type.Field("imagewidth", &S::imagewidth);
    type.Field("imageheight", &S::imageheight);
    type.Field("margin", &S::margin);
    type.Field("spacing", &S::spacing);
    type.Field("tilecount", &S::tilecount);
    type.Field("tilewidth", &S::tilewidth);
    type.Field("tileheight", &S::tileheight);
    type.Field("tiles", &S::tiles);
    // Optional, unlike its neighbours, so that a file without the key can be told from one that
    // says 0.
    type.Field("columns", &S::columns);
}

void RawObjectType::Describe(Reflection::TypeBuilder<RawObjectType>& type)
{
    type.Name("Zividuz.Scene.Reader.RawObjectType", vorluneModule);
    type.Field("name", &RawObjectType::name);
    type.Field("color", &RawObjectType::color);
    type.Field("properties", &RawObjectType::properties);
}

void TiledTemplateRaw::Describe(Reflection::TypeBuilder<TiledTemplateRaw>& type)
{
    type.Name("Zividuz.Scene.Reader.TiledTemplateRaw", vorluneModule);
    // The same record as an object placed in a map, so a value the template leaves out stays
    // distinct from 0 or false.
    type.Field("object", &TiledTemplateRaw::object);
}

// Has no value key on purpose: a property whose value is an object can then still be read and
// named.
void RawTiledPropertyKind::Describe(Reflection::TypeBuilder<RawTiledPropertyKind>& type)
{
    type.Name("Zividuz.Scene.Reader.RawTiledPropertyKind", vorluneModule);
    type.Field("name", &RawTiledPropertyKind::name);
    type.Field("type", &RawTiledPropertyKind::type);
}

void RawTiledObjectKinds::Describe(Reflection::TypeBuilder<RawTiledObjectKinds>& type)
{
    type.Name("Zividuz.Scene.Reader.RawTiledObjectKinds", vorluneModule);
    type.Field("id", &RawTiledObjectKinds::id);
    type.Field("name", &RawTiledObjectKinds::name);
    type.Field("properties", &RawTiledObjectKinds::properties);
}

// Binds no data key, so tiles in a form the full record rejects do not stop this read.
void RawTiledLayerEncoding::Describe(Reflection::TypeBuilder<RawTiledLayerEncoding>& type)
{
    type.Name("Zividuz.Scene.Reader.RawTiledLayerEncoding", vorluneModule);
    type.Field("name", &RawTiledLayerEncoding::name);
    type.Field("encoding", &RawTiledLayerEncoding::encoding);
    type.Field("compression", &RawTiledLayerEncoding::compression);
    type.Field("layers", &RawTiledLayerEncoding::layers);
    type.Field("objects", &RawTiledLayerEncoding::objects);
    type.Field("properties", &RawTiledLayerEncoding::properties);
}

void RawTiledLevelEncoding::Describe(Reflection::TypeBuilder<RawTiledLevelEncoding>& type)
{
    type.Name("Zividuz.Scene.Reader.RawTiledLevelEncoding", vorluneModule);
    type.Field("layers", &RawTiledLevelEncoding::layers);
    type.Field("properties", &RawTiledLevelEncoding::properties);
}

} // namespace Zividuz::Scene::Reader
