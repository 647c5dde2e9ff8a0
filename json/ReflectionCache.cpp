/*
 * Turns registry types into CachedType records, built on first request and kept for the life of
 * the cache. Building a record asks for the records of its element and member types in turn, so
 * one request can fill in a whole graph of types. Lookups by qualified name end in the same
 * records as lookups by type. A formatter has to be registered before its type is first requested,
 * because the record takes it up while being built.
 */
#include "ReflectionCache.h"

#include "JsonException.h"
#include "JsonModule.h"
#include "JsonUtils.h"
#include "Reflection.h"

namespace VorluneJson {

namespace {

// Public instance members: public fields, and public properties with a public setter.
bool TakesPart(const Reflection::Member& member)
{
    if (member.GetAccess() != Reflection::Access::Public || member.Markers().Has<Reflection::JsonIgnore>())
        return false;
    // A property with no setter, or with one that is not public, is left out even if its getter is
    // public.
    return member.IsField() || (member.HasSetter() && member.SetterAccess() == Reflection::Access::Public);
}

} // namespace

ReflectionCache::ReflectionCache()
{
    stringType = FindType(Reflection::TypeOf<std::string>());
    intType = FindType(Reflection::TypeOf<int32_t>());
}

const CachedType* ReflectionCache::FindType(const Reflection::Type* type)
{
    if (type == nullptr)
        return nullptr;
    // The record found may still be under construction further up the call stack, so a caller
    // inside Populate may keep the pointer but cannot count on its members being complete.
    if (auto it = types.find(type); it != types.end()) {
        if (!it->second.failure.empty())
            throw JsonException(it->second.failure);
        return it->second.record.get();
    }
    // Added before its members are resolved, so a type that holds its own type finds itself.
    Entry& entry = types[type];
    // References into an unordered_map survive rehashing, so entry stays valid while Populate adds
    // further types.
    entry.record = std::make_unique<CachedType>();
    CachedType& record = *entry.record;
    try {
        record.type = type;
        record.name = std::string(type->Name());
        const Reflection::Type* t = type;
        // For a nullable int32_t, type stays the nullable while valueType, the flags and the codes
        // describe int32_t.
        if (type->IsNullable()) {
            record.isNullable = true;
            t = type->NullableOf();
        }
        record.valueType = t;
        record.isArray = t->IsArray();
        record.isEnum = t->IsEnum();
        record.isList = t->IsList();
        record.isGenericList = t->IsGenericList();
        record.isDictionary = t->IsDictionary();
        record.isPrimitive = t->IsPrimitive() || record.isEnum;
        // Looked up by the underlying type, so a formatter for a type also serves its nullable
        // form.
        record.customFormatter = FindFormatter(t);
        if (record.isEnum) {
            record.enumCache = std::make_unique<EnumCache>(t);
            record.typeCode = record.enumCache->underlyingType;
            // An enumeration keeps its number type in typeCode only; the Empty here tells it from
            // a plain number of that type.
            record.matchTypeCode = Reflection::TypeCode::Empty;
        } else {
            record.typeCode = record.matchTypeCode = t->Code();
        }
        record.isObject = record.typeCode == Reflection::TypeCode::Object;
        record.readsInPlace = record.isObject && !record.isNullable && !record.isArray && !record.isList &&
                              !record.isGenericList && !record.isDictionary && t->CanCreate();
        // Comes last because a type that refers back to this one receives this record, whose flags
        // must be set by then.
        Populate(record);
    } catch (const std::exception& error) {
        const JsonException* json = dynamic_cast<const JsonException*>(&error);
        // The entry stays in the map with its failure. Failures nest: a bad member type B of A
        // gives "Type A threw an exception: Type B threw an exception: ...".
        entry.failure = "Type " + record.name + " threw an exception: " + (json ? json->Message() : error.what());
        throw JsonException(entry.failure);
    }
    return &record;
}

void ReflectionCache::Populate(CachedType& record)
{
    const Reflection::Type* t = record.valueType;
    if (record.isArray || record.isList) {
        record.elementType1 = FindType(JsonUtils::GetArrayElementType(t));
    } else if (record.isDictionary) {
        auto [key, value] = JsonUtils::GetDictionaryElementTypes(t);
        record.elementType1 = FindType(key);
        record.elementType2 = FindType(value);
    }
    if (record.isArray || record.isDictionary || record.isEnum || record.isList)
        return;
    auto add = [&](const Reflection::Member* member) {
        if (!TakesPart(*member))
            return;
        auto entry = std::make_unique<GettableSettable>(*member, FindType(member->DeclaredType()));
        // Fields and properties share one map, so a property named like a field fails the whole
        // type.
        if (!record.memberMap.emplace(entry->name, entry.get()).second)
            throw JsonException("A member named " + entry->name + " already exists");
        record.members.push_back(std::move(entry));
    };
    for (const Reflection::Member* member : t->Fields())
        add(member);
    for (const Reflection::Member* member : t->Properties())
        add(member);
}

const CachedType* ReflectionCache::FindType(std::string_view qualifiedName)
{
    if (auto it = requestedTypes.find(qualifiedName); it != requestedTypes.end())
        return it->second;
    const Reflection::Type* type = Reflection::Registry::Instance().Resolve(qualifiedName, jsonModule.name);
    const CachedType* record = FindType(type);
    // Not reached when FindType throws; the next request resolves the name again and meets the
    // stored failure.
    requestedTypes.emplace(std::string(qualifiedName), record);
    return record;
}

CustomJsonFormatter* ReflectionCache::FindFormatter(const Reflection::Type* type) const
{
    auto it = formatters.find(type);
    return it != formatters.end() ? it->second.get() : nullptr;
}

void ReflectionCache::AddFormatter(const Reflection::Type* type, std::unique_ptr<CustomJsonFormatter> formatter)
{
    if (!formatters.emplace(type, std::move(formatter)).second)
        throw JsonException("A formatter for type " + std::string(type->Name()) + " is already registered");
}

} // namespace VorluneJson
