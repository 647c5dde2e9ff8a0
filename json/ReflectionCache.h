#pragma once
#include "CachedType.h"
#include "CustomJsonFormatter.h"
#include "EnumCache.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace Reflection {
class Type;
}

namespace VorluneJson {

// What the serializer knows of types, asked of the registry once per type. Belongs to one
// serializer; not for concurrent use.
class ReflectionCache {
public:
    using CachedType = VorluneJson::CachedType;
    using EnumCache = VorluneJson::EnumCache;

    ReflectionCache();
    ReflectionCache(const ReflectionCache&) = delete;
    ReflectionCache& operator=(const ReflectionCache&) = delete;

    // The record of a type, made on first request; nullptr for no type. A failure is
    // "Type {0} threw an exception: {1}" (a JsonException), raised again on every request.
    const CachedType* FindType(const Reflection::Type* type);
    // The record of a qualified name read from data; nullptr when no registered type has that
    // name (remembered for the life of the cache).
    const CachedType* FindType(std::string_view qualifiedName);
    CustomJsonFormatter* FindFormatter(const Reflection::Type* type) const;
    // Registers the formatter of a type; a second one for the same type is an error. Records
    // made before keep what they had.
    void AddFormatter(const Reflection::Type* type, std::unique_ptr<CustomJsonFormatter> formatter);

    const CachedType* stringType = nullptr;
    const CachedType* intType = nullptr;

private:
    struct Entry {
        std::unique_ptr<CachedType> record;
        std::string failure;
    };
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };

    void Populate(CachedType& record);

    std::unordered_map<std::string, const CachedType*, NameHash, std::equal_to<>> requestedTypes;
    std::unordered_map<const Reflection::Type*, Entry> types;
    std::unordered_map<const Reflection::Type*, std::unique_ptr<CustomJsonFormatter>> formatters;
};

} // namespace VorluneJson
