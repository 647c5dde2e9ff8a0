#pragma once
#include "engine/content/JsonUtils.h"
#include "scene/objects/ObjectTypeOrder.h"
#include "scene/reader/LevelFiles.h"
#include "scene/reader/TiledProperties.h"

#include "Vector2.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Zividuz::Scene::Reader {

// A type of the object-type file: its place in the global order and its default properties.
class ObjectType {
public:
    std::string name;
    ObjectTypeOrder order = ObjectTypeOrder::NONE;
    TiledPropertyMap properties;

    ObjectType() = default;
    explicit ObjectType(std::string name) : name(std::move(name)) {}
    explicit ObjectType(const RawObjectType& raw);

    bool TryGetProperty(std::string_view propertyName, TiledObjectProperty& property) const;
};

// The object-type table of one level, always read from the game's content.
class ObjectTypes {
public:
    static constexpr std::string_view typesPath = "ObjectTypes/object_types.json";

    explicit ObjectTypes(const LevelFiles& files) : files(files) {}

    void ReadObjectTypes(Engine::JsonUtils& json);
    // The type of that name; the empty type (no defaults, order NONE) for an unknown name.
    std::shared_ptr<const ObjectType> GetType(const std::string& name) const;
    const std::shared_ptr<const ObjectType>& EmptyType() const { return emptyType; }

private:
    const LevelFiles& files;
    std::map<std::string, std::shared_ptr<const ObjectType>, std::less<>> types;
    std::shared_ptr<const ObjectType> emptyType = std::make_shared<ObjectType>();
};

class TiledTemplates;

// An object of a level file with its template and type merged in. A property is looked up in
// the object's own map, then its template (and so the template's template and type), then
// its type's defaults.
class TiledObject : public TiledPropertyHolder {
public:
    using Vector2 = Framework::Vector2;

    uint32_t id = 0;
    std::string name;
    std::shared_ptr<const TiledObject> templateObject; // never null except in the empty template
    std::shared_ptr<const ObjectType> type;
    std::string typeName; // as written (or the template's): an unknown one gets the empty type
    Vector2 position;
    float rotation = 0;
    Vector2 direction{1, 0};
    Vector2 pivotOffset;
    Vector2 size;
    bool visible = false;
    bool isEllipse = false;
    bool isPolyline = false;
    bool isPolygon = false;
    // Relative to position; shared with the template when the object has none of its own.
    std::shared_ptr<const std::vector<Vector2>> points;

    TiledObject(); // the empty object
    TiledObject(TiledTemplates& templates, const ObjectTypes& types, const RawTiledObject& raw, Vector2 offset);

    Vector2 Center() const { return position + pivotOffset; }
    bool TryGetProperty(std::string_view propertyName, TiledObjectProperty& property) const override;
};

// The templates of one level, cached by name as written.
class TiledTemplates {
public:
    TiledTemplates(const LevelFiles& files, Engine::JsonUtils& json, const ObjectTypes& types)
        : files(files), json(json), types(types)
    {
    }

    std::shared_ptr<const TiledObject> LoadTemplate(const std::string& fileName);
    const std::shared_ptr<const TiledObject>& EmptyTemplate() const { return emptyTemplate; }

private:
    const LevelFiles& files;
    Engine::JsonUtils& json;
    const ObjectTypes& types;
    std::map<std::string, std::shared_ptr<const TiledObject>, std::less<>> templates;
    std::vector<std::string> loading; // the chain being built, to refuse templates naming each other
    std::shared_ptr<const TiledObject> emptyTemplate = std::make_shared<TiledObject>();
};

} // namespace Zividuz::Scene::Reader
