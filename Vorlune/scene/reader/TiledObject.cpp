/*
 * Turns raw map objects into TiledObject records by laying each one over its template and its
 * named type. ReadObjectTypes has to fill the type table before objects are built, since a name
 * missing from it quietly gets the empty type. Building an object calls LoadTemplate, which builds
 * the template through the same constructor, so the two recurse until an object names no template.
 * Plain fields are merged once at construction, while properties stay in separate maps that are
 * searched at lookup time.
 */
#include "scene/reader/TiledObject.h"
#include "engine/text/AsciiCase.h"

#include "scene/LevelException.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Scene::Reader {

ObjectType::ObjectType(const RawObjectType& raw) : name(raw.name)
{
    const auto member = ObjectTypeOrderTools::FromName(Engine::ToUpperAscii(raw.name));
    // One entry without a matching order member fails the whole table, unlike an unknown type on a
    // level object, which does not throw.
    if (!member)
        throw LevelException("Unknown type: " + raw.name);
    order = *member;
    properties = TiledObjectProperty::TranslateProperties(raw.properties);
}

bool ObjectType::TryGetProperty(std::string_view propertyName, TiledObjectProperty& property) const
{
    const auto it = properties.find(propertyName);
    if (it == properties.end())
        return false;
    property = it->second;
    return true;
}

void ObjectTypes::ReadObjectTypes(Engine::JsonUtils& json)
{
    const auto raw = json.ReadJsonFromFile<std::vector<RawObjectType>>(files.contentRoot / typesPath);
    for (const RawObjectType& entry : raw) {
        auto type = std::make_shared<const ObjectType>(entry);
        if (!types.emplace(entry.name, std::move(type)).second)
            TiledUtils::ThrowDuplicateKey(entry.name);
    }
}

std::shared_ptr<const ObjectType> ObjectTypes::GetType(const std::string& name) const
{
    const auto it = types.find(name);
    return it != types.end() ? it->second : emptyType;
}

// Type and points are allocated so both can be dereferenced without a null check; templateObject
// stays null and ends the template chain.
TiledObject::TiledObject() : type(std::make_shared<ObjectType>()), points(std::make_shared<std::vector<Vector2>>()) {}

TiledObject::TiledObject(TiledTemplates& templates, const ObjectTypes& types, const RawTiledObject& raw, Vector2 offset)
{
    properties = TiledObjectProperty::TranslateProperties(raw.properties);
    templateObject = templates.LoadTemplate(raw.templateName);
    const TiledObject& t = *templateObject;

    id = raw.id.value_or(t.id);
    name = raw.name.value_or(t.name);
    const float x = raw.x.value_or(t.position.X);
    const float y = raw.y.value_or(t.position.Y);
    const float w = raw.width.value_or(t.size.X);
    const float h = raw.height.value_or(t.size.Y);
    rotation = raw.rotation.value_or(t.rotation);
    visible = raw.visible.value_or(t.visible);
    isEllipse = raw.ellipse.value_or(t.isEllipse);
    // A non-empty type wins, then className. An empty type without className still counts as
    // written, so the template's type is not inherited.
    const std::optional<std::string>& written = raw.type && !raw.type->empty() ? raw.type : raw.className ? raw.className : raw.type;
    type = written ? types.GetType(*written) : t.type;
    typeName = written ? *written : t.typeName;

    // The sum is floored, not its parts: offset 0.5 and x 10.75 give 11. Templates are built with
    // a zero offset, so the offset is added just once.
    position = Vector2(std::floor(offset.X + x), std::floor(offset.Y + y));
    size = Vector2(std::floor(w), std::floor(h));

    if (rotation != 0) {
        const float r = rotation * 0.017453292f;
        const float c = std::cos(r), s = std::sin(r);
        direction = Vector2(c, s);
        // Half the size turned by the rotation, so Center() follows an object that turns about its
        // position: 16 by 32 at 90 degrees gives about (-16, 8), against (8, 16) unrotated.
        pivotOffset = Vector2((size.X * c - size.Y * s) * 0.5f, (size.X * s + size.Y * c) * 0.5f);
    } else {
        direction = Vector2(1, 0);
        pivotOffset = Vector2(size.X * 0.5f, size.Y * 0.5f);
    }

    isPolyline = raw.polyline.has_value();
    isPolygon = raw.polygon.has_value();
    // An own list replaces the template's points and both flags together, even when it is empty;
    // with both lists present the polygon supplies the points.
    if (isPolyline || isPolygon) {
        const std::vector<RawTiledPoint>& source = raw.polygon ? *raw.polygon : *raw.polyline;
        auto own = std::make_shared<std::vector<Vector2>>();
        own->reserve(source.size());
        for (const RawTiledPoint& p : source)
            own->emplace_back(p.x, p.y);
        points = std::move(own);
    } else {
        isPolyline = t.isPolyline;
        isPolygon = t.isPolygon;
        points = t.points;
    }
}

bool TiledObject::TryGetProperty(std::string_view propertyName, TiledObjectProperty& property) const
{
    if (TiledPropertyHolder::TryGetProperty(propertyName, property))
        return true;
    // Recurses through nested templates until the empty one. An answer found there hides this
    // object's own type defaults.
    if (templateObject && templateObject->TryGetProperty(propertyName, property))
        return true;
    return type && type->TryGetProperty(propertyName, property);
}

std::shared_ptr<const TiledObject> TiledTemplates::LoadTemplate(const std::string& fileName)
{
    if (fileName.empty())
        return emptyTemplate;
    if (files.IsModLoaded() && !fileName.starts_with("../Templates/"))
        throw LevelException("Wrong template path: " + fileName);
    if (const auto it = templates.find(fileName); it != templates.end())
        return it->second;
    // With X, A and B being built, a request for A reports the chain A, B, A and leaves out X,
    // which is not part of the cycle.
    if (std::find(loading.begin(), loading.end(), fileName) != loading.end()) {
        std::string chain;
        for (auto it = std::find(loading.begin(), loading.end(), fileName); it != loading.end(); ++it)
            chain += *it + " \u2192 ";
        throw LevelException("Templates name each other in a cycle: " + chain + fileName);
    }
    const std::string namedBy = loading.empty() ? std::string("an object") : "the template " + loading.back();
    const auto path = files.Resolve(fileName, LevelFiles::Kind::TEMPLATE, namedBy);
    // Pushed before building because the constructor calls back into LoadTemplate; the pop on
    // failure keeps a later request for the same name from looking like a cycle.
    loading.push_back(fileName);
    try {
        const auto raw = json.ReadJsonFromFile<TiledTemplateRaw>(path);
        auto made = std::make_shared<const TiledObject>(*this, types, raw.object, Framework::Vector2(0, 0));
        loading.pop_back();
        templates.emplace(fileName, made);
        return made;
    } catch (...) {
        loading.pop_back();
        throw;
    }
}

} // namespace Zividuz::Scene::Reader
