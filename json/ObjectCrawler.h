#pragma once
#include "JsonOptions.h"
#include "TypePair.h"

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace Reflection {
class Type;
}

namespace VorluneJson {

class CachedType;
class GettableSettable;
class ReflectionCache;
class SerializerWriter;
class StringCache;

// The writing half of the serializer: walks a graph depth first and drives a writer.
class ObjectCrawler {
public:
    ObjectCrawler(StringCache& stringCache, ReflectionCache& cache, JsonOptions options);

    // Writes one document. The member-name indices are reset afterwards, also on failure.
    void WriteTree(const Reflection::Value& root, SerializerWriter& writer, const CachedType* rootKind, bool minified);
    void Reset();

    // Keys as the text form sorts them: letters alphabetically whatever their case, the
    // lower-case form first at a tie, digits before letters, other signs before digits.
    static int ComparePairsAlphabetically(std::string_view a, std::string_view b);

private:
    void Crawl(const Reflection::Value& value, SerializerWriter& writer, const CachedType* expected, bool comma,
               bool lineBreak);
    // Writes a value of declared kind `kind`: plainly when primitive or null, else by Crawl.
    void Write(const Reflection::Value& value, SerializerWriter& writer, const CachedType* kind, bool comma,
               bool lineBreak, std::string_view name, const CachedType* owner);
    void WriteSequence(const Reflection::Value& sequence, SerializerWriter& writer, const CachedType* kind, bool comma);
    void WritePairsInOrder(std::vector<TypePair>& pairs, SerializerWriter& writer, const CachedType* owner);
    std::pair<Reflection::Value, const CachedType*> GetTypeQualifiedName(const Reflection::Type* type);

    // The members of a record in the text form's key order, sorted once per type.
    const std::vector<const GettableSettable*>& SortedMembers(const CachedType* kind);

    std::unordered_map<const Reflection::Type*, int32_t> typeNameLookup;
    std::unordered_map<const CachedType*, std::vector<const GettableSettable*>> sortedMembers;
    std::vector<uint8_t> tmpBytes;
    int32_t typeNameCounter = 0;
    JsonOptions options;
    ReflectionCache& cache;
    StringCache& stringCache;
    bool isMinified;
    int depth = 0;
};

} // namespace VorluneJson
