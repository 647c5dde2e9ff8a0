#pragma once
#include "CustomJsonFormatter.h"
#include "JsonException.h"
#include "JsonOptions.h"
#include "JsonReader.h"
#include "ObjectCrawler.h"
#include "ObjectGenerator.h"
#include "Reflection.h"
#include "ReflectionCache.h"
#include "StringCache.h"
#include "VsonReader.h"
#include "VsonWriter.h"

#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace VorluneJson {

class SerializerWriter;

// Turns objects into JSON text or the binary form and back. Each owner keeps and reuses its
// own serializer; one serializer serves one thread at a time.
//
//     JsonSerializer serializer(JsonOptions::MINIFIED | JsonOptions::DONT_SORT_KEYS);
//     std::string text = serializer.Serialize(settings);
//     auto copy = serializer.Deserialize<Settings>(text);
//     auto save = serializer.Deserialize<std::unique_ptr<SaveData>>(text); // keeps run-time type
class JsonSerializer {
public:
    explicit JsonSerializer(JsonOptions options = JsonOptions::NONE);

    // Must come before the type is first used: a type's record takes its formatter when made.
    void AddFormatter(const Reflection::Type* type, std::unique_ptr<CustomJsonFormatter> formatter);
    template <class T>
    void AddFormatter(std::unique_ptr<CustomJsonFormatter> formatter)
    {
        AddFormatter(Reflection::TypeOf<T>(), std::move(formatter));
    }
    const CachedType* AddType(const Reflection::Type* type) { return cache.FindType(type); }
    // Only types the filter accepts may be named by a type record in data (the save
    // serializer's allow-list); other serializers keep the default, any type that fits.
    void SetTypeRecordFilter(std::function<bool(const Reflection::Type*)> filter)
    {
        objectGenerator.SetTypeRecordFilter(std::move(filter));
    }

    // Writes one present value through any writer. With `declared` (a base of the value's
    // type) the root stands as a member of that type would: the data names its run-time type.
    void Serialize(const Reflection::Value& value, SerializerWriter& writer, const Reflection::Type* declared = nullptr);
    std::string SerializeValue(const Reflection::Value& value, const Reflection::Type* declared = nullptr);
    std::vector<uint8_t> SerializeValueToBinary(const Reflection::Value& value,
                                                const Reflection::Type* declared = nullptr);
    int32_t SerializeValueToBinary(const Reflection::Value& value, std::span<uint8_t> destination);

    template <class T>
    std::string Serialize(const T& value)
    {
        return SerializeValue(Reflection::Slot<T>::Get(value));
    }
    template <class T>
    std::vector<uint8_t> SerializeToBinary(const T& value)
    {
        return SerializeValueToBinary(Reflection::Slot<T>::Get(value));
    }
    template <class T>
    int32_t SerializeToBinary(const T& value, std::span<uint8_t> destination)
    {
        return SerializeValueToBinary(Reflection::Slot<T>::Get(value), destination);
    }

    // The root value read from any reader, of `type` or a type derived from it.
    Reflection::Value Deserialize(SerializerReader& reader, const Reflection::Type* type);
    Reflection::Value DeserializeValue(std::string_view text, const Reflection::Type* type);
    // Reads only the first `length` bytes: a payload running past them is "Unexpected end of
    // stream" whatever follows in the array.
    Reflection::Value DeserializeValueFromBinary(std::span<const uint8_t> data, std::size_t length,
                                                 const Reflection::Type* type);

    // T may be a value, a record, or a std::unique_ptr to a record (which keeps the run-time
    // type named in the data). Null gives T's empty or zero state.
    template <class T>
    T Deserialize(std::string_view text)
    {
        return Store<T>(DeserializeValue(text, Reflection::TypeOf<T>()));
    }
    template <class T>
    T DeserializeFromBinary(std::span<const uint8_t> data, std::size_t length)
    {
        return Store<T>(DeserializeValueFromBinary(data, length, Reflection::TypeOf<T>()));
    }
    template <class T>
    T DeserializeFromBinary(std::span<const uint8_t> data)
    {
        return DeserializeFromBinary<T>(data, data.size());
    }

    JsonOptions Options() const { return options; }
    // The binary writer, once made (its buffer keeps the largest size it grew to).
    const VsonWriter* BinaryWriter() const { return vsonWriter.get(); }

private:
    template <class T>
    static T Store(Reflection::Value&& value)
    {
        T result{};
        try {
            Reflection::Slot<T>::Set(result, std::move(value));
        } catch (const Reflection::ReflectionError& error) {
            throw JsonException(error.what());
        }
        return result;
    }
    void WriteBinary(const Reflection::Value& value, const Reflection::Type* declared = nullptr);

    StringCache stringCache;
    std::unique_ptr<VsonReader> vsonReader;
    std::unique_ptr<VsonWriter> vsonWriter;
    const JsonOptions options;
    ReflectionCache cache;
    ObjectCrawler jsonGenerator;
    ObjectGenerator objectGenerator;
    std::size_t lastTextSize = 0;
};

} // namespace VorluneJson
