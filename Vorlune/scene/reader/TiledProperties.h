#pragma once
#include "scene/reader/RawTiled.h"

#include "Color.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace Zividuz::Scene::Reader {

// One custom property with its typed views; parsing never follows the process locale.
struct TiledObjectProperty {
    std::string name;
    std::string kind; // "float", "int", "bool", "color", "string", ... as written
    std::string stringValue;
    float floatValue = 0;
    int32_t intValue = 0;
    Framework::Color colorValue{0, 0, 0, 0};
    bool boolValue = false;
    // The text is no value of the property's kind ("big" for a float): the views hold 0 or false.
    bool isMalformed = false;

    TiledObjectProperty() = default;
    explicit TiledObjectProperty(const RawTiledObjectProperty& raw);

    bool IsEmpty() const { return stringValue.empty(); }

    // Each entry under its name; a repeated name is a duplicate key.
    static std::map<std::string, TiledObjectProperty, std::less<>> TranslateProperties(
        const std::vector<RawTiledObjectProperty>& list);
};

using TiledPropertyMap = std::map<std::string, TiledObjectProperty, std::less<>>;

// What has custom properties (the level, its layers and objects). The level and layers look
// only at their own; an object also asks its template and its type.
class TiledPropertyHolder {
public:
    virtual ~TiledPropertyHolder() = default;

    TiledPropertyMap properties;

    virtual bool TryGetProperty(std::string_view name, TiledObjectProperty& property) const;
    bool HasProperty(std::string_view name) const { return properties.find(name) != properties.end(); }
    TiledObjectProperty GetProperty(std::string_view name) const;
    // Each changes the value only when the property is found, so a caller sets its default first.
    bool GetProperty(std::string_view name, float& value) const;
    bool GetProperty(std::string_view name, int32_t& value) const;
    bool GetProperty(std::string_view name, uint32_t& value) const;
    bool GetProperty(std::string_view name, Framework::Color& value) const;
    bool GetProperty(std::string_view name, std::string& value) const;
    bool GetProperty(std::string_view name, bool& value) const;
};

class TiledUtils {
public:
    // "#AARRGGBB" or "#RRGGBB"; anything else is transparent black.
    static Framework::Color ConvertFromTiledColor(std::string_view text);
    static uint32_t SwapBytes(uint32_t value);
    // The JSON library's duplicate-key message, naming the key.
    [[noreturn]] static void ThrowDuplicateKey(std::string_view key);
};

} // namespace Zividuz::Scene::Reader
