/*
 * Carries values between objects and data by joining a crawler or generator to a writer or reader.
 * Text calls build a fresh writer or reader each time, while binary calls keep one of each and
 * reset it before use. Writing and reading both go through the same type cache and string cache,
 * and every call starts by resetting the side it uses. Because that state is shared between calls,
 * a call must finish before the next one begins on the same serializer.
 */
#include "JsonSerializer.h"

#include "JsonSyntaxError.h"
#include "JsonWriter.h"
#include "StringSink.h"

namespace VorluneJson {

// The caches and options are declared before the crawler and the generator in the class, so they
// are already built when handed over here.
JsonSerializer::JsonSerializer(JsonOptions options)
    : options(options), jsonGenerator(stringCache, cache, options), objectGenerator(cache, stringCache, options)
{
}

void JsonSerializer::AddFormatter(const Reflection::Type* type, std::unique_ptr<CustomJsonFormatter> formatter)
{
    cache.AddFormatter(type, std::move(formatter));
}

void JsonSerializer::Serialize(const Reflection::Value& value, SerializerWriter& writer, const Reflection::Type* declared)
{
    if (!value)
        throw JsonException("The value to serialize must be present");
    // A declared type must be a base of the value's type or that type itself; the check comes
    // before anything is written.
    if (declared && !declared->IsAssignableFrom(value.GetType()))
        throw JsonException("A value of type " + std::string(value.GetType()->Name()) + " cannot stand as " +
                            std::string(declared->Name()));
    jsonGenerator.Reset();
    const CachedType* kind = cache.FindType(declared ? declared : value.GetType());
    try {
        jsonGenerator.WriteTree(value, writer, kind, HasOption(options, JsonOptions::MINIFIED));
    } catch (const Reflection::ReflectionError& error) {
        // Reflection failures leave as JsonException, so callers need to catch only one family of
        // errors.
        throw JsonException(error.what());
    }
}

std::string JsonSerializer::SerializeValue(const Reflection::Value& value, const Reflection::Type* declared)
{
    StringSink sink;
    sink.Reserve(lastTextSize); // owners write documents of much the same size again
    JsonWriter writer(sink);
    Serialize(value, writer, declared);
    // Dispose hands over what the writer may still hold in its own buffer, so the size and the
    // text are taken only afterwards.
    writer.Dispose();
    lastTextSize = sink.Text().size();
    return sink.TakeText();
}

void JsonSerializer::WriteBinary(const Reflection::Value& value, const Reflection::Type* declared)
{
    if (!vsonWriter)
        vsonWriter = std::make_unique<VsonWriter>();
    // The kept writer still holds the previous document until it is reset.
    vsonWriter->Reset();
    Serialize(value, *vsonWriter, declared);
}

std::vector<uint8_t> JsonSerializer::SerializeValueToBinary(const Reflection::Value& value,
                                                            const Reflection::Type* declared)
{
    WriteBinary(value, declared);
    return vsonWriter->GetData();
}

int32_t JsonSerializer::SerializeValueToBinary(const Reflection::Value& value, std::span<uint8_t> destination)
{
    WriteBinary(value);
    return vsonWriter->GetData(destination);
}

Reflection::Value JsonSerializer::Deserialize(SerializerReader& reader, const Reflection::Type* type)
{
    objectGenerator.Reset();
    return objectGenerator.GenerateTree(reader, type);
}

Reflection::Value JsonSerializer::DeserializeValue(std::string_view text, const Reflection::Type* type)
{
    JsonReader reader(text);
    Reflection::Value value = Deserialize(reader, type);
    reader.Dispose();
    return value;
}

Reflection::Value JsonSerializer::DeserializeValueFromBinary(std::span<const uint8_t> data, std::size_t length,
                                                             const Reflection::Type* type)
{
    if (!vsonReader)
        vsonReader = std::make_unique<VsonReader>();
    // The length is clamped because a span may not be cut beyond its end: a length of 10 over 6
    // bytes reads 6.
    vsonReader->Reset(data.first(std::min(length, data.size())));
    Reflection::Value value = Deserialize(*vsonReader, type);
    if (vsonReader->Position() > length)
        throw JsonSyntaxError::CreateUnexpectedEndOfStream(vsonReader.get());
    return value;
}

} // namespace VorluneJson
