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
class GettableSettable;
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
    void Skip(SerializerReader& reader, std::string_view memberName, const CachedType* owner);
    void SetMember(const CachedType* kind, void* object, std::string_view name, SerializerReader& reader);
    void SetMember(const CachedType* kind, void* object, int32_t index, SerializerReader& reader);

    ReflectionCache& cache;
    JsonOptions options;
    std::vector<std::string> typeNameLookup;
    StringCache& stringCache;
    // The general-object member whose value is read next, named when its object has no type record.
    std::string objectMember;
    const CachedType* objectMemberOwner = nullptr;
    void SetMemberValue(const CachedType* owner, GettableSettable* member, void* object, std::string_view name,
                        SerializerReader& reader);
    // Binary reads: the member last found for each string-table index, with its record.
    std::vector<std::pair<const CachedType*, GettableSettable*>> membersByIndex;
};

} // namespace VorluneJson
