#include "JsonException.h"

#include "SerializerReader.h"

namespace VorluneJson {

JsonException::JsonException() : JsonException(std::string()) {}

JsonException::JsonException(const std::string& message) : std::runtime_error(message), message(message) {}

JsonException::JsonException(const std::string& message, const std::exception&) : JsonException(message) {}

JsonException::JsonException(const SerializerReader* reader) : JsonException(std::string())
{
    this->reader = reader;
}

JsonException::JsonException(const SerializerReader* reader, const std::string& message)
    : std::runtime_error(WithCode(reader, message)), reader(reader), message(WithCode(reader, message))
{
}

std::string JsonException::WithCode(const SerializerReader* reader, const std::string& message)
{
    return reader ? message + ", code: " + reader->GetAdjacentCodeForError() : message;
}

} // namespace VorluneJson
