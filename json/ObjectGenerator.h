#pragma once
#include "JsonOptions.h"
#include "Value.h"

#include <functional>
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
class VsonReader;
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
    // Limits the types a type record in data may name (checked before the fit test and before
    // anything is made); none: any registered type that fits.
    void SetTypeRecordFilter(std::function<bool(const Reflection::Type*)> filter) { typeFilter = std::move(filter); }

private:
    Reflection::Value ReadType(const CachedType* kind, SerializerReader& reader);
    Reflection::Value ReadEntity(const CachedType* kind, SerializerReader& reader);
    Reflection::Value ReadSequence(const CachedType* kind, SerializerReader& reader);
    Reflection::Value ReadDictionary(const CachedType* kind, SerializerReader& reader);
    // A list or dictionary read into an existing empty one; false (left empty) for null.
    bool ReadSequenceInto(const CachedType* kind, void* sequence, SerializerReader& reader);
    bool ReadDictionaryInto(const CachedType* kind, void* dictionary, SerializerReader& reader);
    // The elements after the opening (count: stated length, -1 for none), and the closing.
    void ReadElements(const CachedType* kind, int32_t count, void* sequence, SerializerReader& reader);
    void ReadPairs(const CachedType* kind, void* dictionary, SerializerReader& reader);
    Reflection::Value ReadObject(const CachedType* kind, SerializerReader& reader);
    // An object of a kind that reads in place: into the storage place() gives when the data
    // holds exactly that kind (true), else into `value` as ReadObject reads it (no value for
    // null).
    template <class Place>
    bool ReadInPlace(const CachedType* kind, SerializerReader& reader, Place&& place, Reflection::Value& value);
    // Whether values of kind are read in place from this reader.
    static bool ReadsInPlace(const CachedType* kind, const SerializerReader& reader);
    Reflection::Value Create(const CachedType* kind, SerializerReader& reader);
    // The members after the opening and type record, and the closing.
    void ReadMembers(const CachedType* kind, void* object, std::optional<std::string_view> first,
                     SerializerReader& reader);
    // The first member's name when the object starts with one instead of a type record; it views
    // the reader's data or the record.
    std::optional<std::string_view> ReadObjectsType(const CachedType*& kind, SerializerReader& reader,
                                                    ObjectTypeRecord& record);
    std::string GetTypeQualifiedName(SerializerReader& reader, const ObjectTypeRecord& record);
    void Skip(SerializerReader& reader, std::string_view memberName, const CachedType* owner);
    // The member named after `last` (nullptr: the first); returns the member read, or `last`
    // when the name names none.
    GettableSettable* SetMember(const CachedType* kind, void* object, std::string_view name, GettableSettable* last,
                                SerializerReader& reader);
    void SetMember(const CachedType* kind, void* object, std::string_view name, SerializerReader& reader);
    void SetMember(const CachedType* kind, void* object, int32_t index, SerializerReader& reader);
    // Binary reads: the members after the opening, and the closing, each member found through
    // its type's table of string indices and stored by the step its kind takes.
    void ReadMembersBinary(const CachedType* kind, void* object, VsonReader& reader);
    // The entry of the member an index names, resolved on first use (object: one of the kind).
    const void* ResolveBinaryMember(const CachedType* kind, int32_t index, void* object);
    // One pair of a dictionary, read through values.
    void ReadPair(const CachedType* kind, void* dictionary, SerializerReader& reader);
    // The member's value; name (the member's name in the data) is kept for messages.
    void ReadMember(const CachedType* owner, void* object, GettableSettable& member, std::string_view name,
                    SerializerReader& reader);
    // An object that came out as the general object type: refused, naming the member that holds it.
    void RefuseGeneralObject(const CachedType* kind, const CachedType* memberOwner, SerializerReader& reader) const;

    ReflectionCache& cache;
    JsonOptions options;
    std::vector<std::string> typeNameLookup;
    std::function<bool(const Reflection::Type*)> typeFilter;
    StringCache& stringCache;
    // The general-object member whose value is read next, named when its object has no type record.
    std::string objectMember;
    const CachedType* objectMemberOwner = nullptr;
    // Binary reads: the member last found for each string-table index, with its record.
    std::vector<std::pair<const CachedType*, GettableSettable*>> membersByIndex;
    // The binary reader of the tree being read (nullptr for other forms), and the number of its
    // string table among all tables read.
    VsonReader* binary = nullptr;
    uint64_t binaryTable = 0;
};

} // namespace VorluneJson
