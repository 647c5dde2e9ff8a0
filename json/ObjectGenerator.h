#pragma once
#include "JsonOptions.h"
#include "Value.h"

#include <optional>
#include <string>
#include <vector>

namespace Reflection {
class Type;
}

namespace VorluneJson {

class CachedType;
class ReflectionCache;
class SerializerReader;
class StringCache;
struct ObjectTypeRecord;

// The reading half of the serializer: rebuilds a graph of a requested type from a reader.
// Objects are made with their parameterless constructor and then receive the members found
// in the data: missing members keep their defaults, unknown ones are skipped.
class ObjectGenerator {
public:
    ObjectGenerator(ReflectionCache& cache, StringCache& stringCache, JsonOptions options);

    // The root value (owned), or no value for null. A failed read yields nothing.
    Reflection::Value GenerateTree(SerializerReader& reader, const Reflection::Type* rootType);
    void Reset();

private:
    Reflection::Value ReadType(const CachedType* kind, SerializerReader& reader);
    Reflection::Value ReadEntity(const CachedType* kind, SerializerReader& reader);
    Reflection::Value ReadSequence(const CachedType* kind, SerializerReader& reader);
    Reflection::Value ReadDictionary(const CachedType* kind, SerializerReader& reader);
    Reflection::Value ReadObject(const CachedType* kind, SerializerReader& reader);
    std::optional<std::string> ReadObjectsType(const CachedType*& kind, SerializerReader& reader);
    std::string GetTypeQualifiedName(SerializerReader& reader, const ObjectTypeRecord& record);
    void Skip(SerializerReader& reader, const std::string& memberName, const CachedType* owner);
    void SetMember(const CachedType* kind, void* object, const std::string& name, SerializerReader& reader);

    ReflectionCache& cache;
    JsonOptions options;
    std::vector<std::string> typeNameLookup;
    StringCache& stringCache;
};

} // namespace VorluneJson
