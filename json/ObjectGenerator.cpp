#include "ObjectGenerator.h"

#include "CachedType.h"
#include "CustomDataSkipped.h"
#include "JsonException.h"
#include "JsonSyntaxError.h"
#include "JsonTypeMismatch.h"
#include "JsonUtils.h"
#include "Reflection.h"
#include "ReflectionCache.h"
#include "SerializerReader.h"
#include "StringCache.h"

namespace VorluneJson {

using Reflection::Value;

ObjectGenerator::ObjectGenerator(ReflectionCache& cache, StringCache& stringCache, JsonOptions options)
    : cache(cache), options(options), stringCache(stringCache)
{
    typeNameLookup.reserve(16);
}

void ObjectGenerator::Reset()
{
    typeNameLookup.clear();
    stringCache.Clear();
}

Value ObjectGenerator::GenerateTree(SerializerReader& reader, const Reflection::Type* rootType)
{
    const bool lookup = HasOption(options, JsonOptions::TYPE_NAME_LOOKUP);
    reader.SetSkippedTypeNames(lookup ? &typeNameLookup : nullptr);
    reader.Start();
    if (reader.CachesStrings()) {
        reader.SetStringCache(stringCache);
        reader.ReadMemberCache();
    }
    const CachedType* kind = cache.FindType(rootType);
    Value value;
    try {
        value = ReadType(kind, reader);
    } catch (const Reflection::ReflectionError& error) {
        // A value that does not fit where it is stored; callers catch only the library's errors.
        throw JsonException(&reader, error.what());
    }
    if (value && !rootType->IsAssignableFrom(value.GetType()))
        throw JsonTypeMismatch(&reader, rootType, value.GetType());
    reader.End();
    reader.SetSkippedTypeNames(nullptr);
    return value;
}

Value ObjectGenerator::ReadType(const CachedType* kind, SerializerReader& reader)
{
    if (kind->isObject)
        return ReadEntity(kind, reader);
    return reader.ReadValue(kind, cache); // a nullable value needs no wrapping
}

Value ObjectGenerator::ReadEntity(const CachedType* kind, SerializerReader& reader)
{
    if (kind->customFormatter != nullptr && reader.SupportsCustomFormatters()) {
        auto data = reader.ReadCustomData(kind->customFormatter->Size());
        if (!data)
            return {};
        return kind->customFormatter->ReadData(*data);
    }
    if (kind->isArray || kind->isList)
        return ReadSequence(kind, reader);
    if (kind->isDictionary)
        return ReadDictionary(kind, reader);
    return ReadObject(kind, reader);
}

Value ObjectGenerator::ReadSequence(const CachedType* kind, SerializerReader& reader)
{
    if (kind->isArray && reader.IsPrimitiveArray(kind))
        return reader.ReadPrimitiveArray(kind);
    int32_t count = -1;
    if (reader.NullCheckBeginArray(count))
        return {};
    const CachedType* element = kind->elementType1;
    if (element == nullptr)
        throw JsonException(&reader, "Type " + kind->name + " does not name its element type");
    const Reflection::SequenceAdapter* adapter = kind->valueType->Sequence();
    Value sequence = kind->valueType->Create();
    void* object = sequence.Object();

    if (count > 0 && element->customFormatter != nullptr && reader.SupportsCustomFormatters()) {
        const int64_t bytes = int64_t{element->customFormatter->Size()} * count;
        if (bytes > reader.Remaining())
            throw JsonSyntaxError::CreateUnexpectedEndOfStream(&reader);
        auto data = reader.ReadCustomData(static_cast<int32_t>(bytes));
        if (data) {
            if (kind->isArray) {
                adapter->Resize(object, static_cast<std::size_t>(count));
                element->customFormatter->ReadIntoArray(*adapter, object, static_cast<std::size_t>(count), *data);
            } else {
                element->customFormatter->ReadData(*adapter, object, static_cast<std::size_t>(count), *data);
            }
        }
    } else if (count < 0) {
        // Text: the length is known at the end only.
        if (reader.TryEndArray()) {
            reader.Proceed();
            return sequence;
        }
        if (kind->isArray) {
            // Grown by doubling from 8, then cut to the length read.
            std::size_t capacity = 8;
            std::size_t length = 0;
            adapter->Resize(object, capacity);
            do {
                if (length == capacity)
                    adapter->Resize(object, capacity *= 2);
                adapter->Set(object, length++, ReadType(element, reader));
            } while (reader.NextArrayValue());
            adapter->Resize(object, length);
        } else {
            do
                adapter->Add(object, ReadType(element, reader));
            while (reader.NextArrayValue());
        }
    } else if (count > 0) {
        // Every element takes at least one byte: a count beyond the data is refused before
        // anything is allocated for it.
        if (count > reader.Remaining())
            throw JsonSyntaxError::CreateUnexpectedEndOfStream(&reader);
        if (kind->isArray) {
            adapter->Resize(object, static_cast<std::size_t>(count));
            for (int32_t i = 0; i < count; ++i)
                adapter->Set(object, static_cast<std::size_t>(i), ReadType(element, reader));
        } else {
            for (int32_t i = 0; i < count; ++i)
                adapter->Add(object, ReadType(element, reader));
        }
    }
    reader.EndArray();
    return sequence;
}

Value ObjectGenerator::ReadDictionary(const CachedType* kind, SerializerReader& reader)
{
    if (reader.NullCheckBeginObject())
        return {};
    if (kind->elementType1 == nullptr || kind->elementType2 == nullptr)
        throw JsonException(&reader, "Dictionary type " + kind->name + " does not name its key and value types");
    const Reflection::DictionaryAdapter* adapter = kind->valueType->Dictionary();
    Value dictionary = kind->valueType->Create();
    if (reader.TryEndObject()) {
        reader.Proceed();
        return dictionary;
    }
    do {
        Value key = reader.ReadDictionaryKey(kind->elementType1, cache);
        if (!key)
            throw JsonException(&reader, "A dictionary key is null");
        const std::string shown = key.IsText() ? std::string(key.TextValue()) : std::string();
        Value value = ReadType(kind->elementType2, reader);
        if (!adapter->Add(dictionary.Object(), std::move(key), std::move(value)))
            throw JsonException(&reader, "An item with the same key has already been added. Key: " + shown);
    } while (reader.NextObjectValue());
    reader.EndObject();
    return dictionary;
}

void ObjectGenerator::Skip(SerializerReader& reader, const std::string& memberName, const CachedType* owner)
{
    try {
        reader.SkipEntity();
    } catch (const CustomDataSkipped&) {
        throw JsonException(&reader, "Member " + memberName + " of " + owner->name +
                                         " is unknown and holds custom formatter data, which cannot be skipped");
    }
}

void ObjectGenerator::SetMember(const CachedType* kind, void* object, const std::string& name,
                                SerializerReader& reader)
{
    GettableSettable* member = kind->FindMember(name);
    if (member == nullptr) {
        Skip(reader, name, kind);
        return;
    }
    member->SetValue(object, ReadType(member->memberType, reader));
}

Value ObjectGenerator::ReadObject(const CachedType* kind, SerializerReader& reader)
{
    if (reader.NullCheckBeginObject())
        return {};
    const std::optional<std::string> first = ReadObjectsType(kind, reader);
    Value instance;
    try {
        instance = kind->valueType->Create();
    } catch (const std::exception& error) {
        throw JsonException(&reader, std::string(error.what()) + " Type: " + kind->name);
    }
    void* object = instance.Object();
    if (first)
        SetMember(kind, object, *first, reader);
    if (!reader.TryEndObject()) {
        if (!reader.CachesStrings()) {
            while (reader.NextObjectValue())
                SetMember(kind, object, reader.ReadMemberName(), reader);
        } else {
            while (reader.NextObjectValue())
                SetMember(kind, object, stringCache.GetString(reader.ReadMemberKey()), reader);
        }
    }
    reader.EndObject();
    return instance;
}

std::optional<std::string> ObjectGenerator::ReadObjectsType(const CachedType*& kind, SerializerReader& reader)
{
    if (reader.TryEndObject())
        return std::nullopt;
    ObjectTypeRecord record;
    if (!reader.ReadObjectsType(record))
        return record.firstMemberName;
    const std::string name = GetTypeQualifiedName(reader, record);
    const CachedType* recorded = cache.FindType(std::string_view(name));
    if (recorded == nullptr)
        throw JsonException(&reader, "Unknown type: " + JsonUtils::EscapeString(name));
    // Data may only name a registered type that fits where it stands, checked before
    // anything is made.
    if (!kind->valueType->IsAssignableFrom(recorded->valueType) || !recorded->isObject || recorded->isArray ||
        recorded->isList || recorded->isDictionary)
        throw JsonTypeMismatch(&reader, kind->valueType, recorded->valueType);
    kind = recorded;
    return std::nullopt;
}

std::string ObjectGenerator::GetTypeQualifiedName(SerializerReader& reader, const ObjectTypeRecord& record)
{
    if (!HasOption(options, JsonOptions::TYPE_NAME_LOOKUP))
        return record.typeName.value_or(std::string());
    if (record.typeName) {
        typeNameLookup.push_back(*record.typeName);
        return *record.typeName;
    }
    if (record.typeNumber < 0 || static_cast<std::size_t>(record.typeNumber) >= typeNameLookup.size())
        throw JsonException(&reader, "Wrong type lookup format: " + std::to_string(record.typeNumber));
    return typeNameLookup[static_cast<std::size_t>(record.typeNumber)];
}

} // namespace VorluneJson
