#include "JsonException.h"

#include "SerializerReader.h"

#include <algorithm>

namespace VorluneJson {

namespace {

// Messages reach the console and the log: control characters the data brought in (a
// character 0, an escape) are shown as \u00XX.
std::string WithoutControlCharacters(std::string text)
{
    const auto isControl = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; };
    if (std::none_of(text.begin(), text.end(), isControl))
        return text;
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + 16);
    for (const char c : text) {
        if (!isControl(c)) {
            out += c;
            continue;
        }
        const auto byte = static_cast<unsigned char>(c);
        out += "\\u00";
        out += hex[byte >> 4];
        out += hex[byte & 0xF];
    }
    return out;
}

} // namespace

JsonException::JsonException() : JsonException(std::string()) {}

JsonException::JsonException(const std::string& message)
    : std::runtime_error(WithoutControlCharacters(message)), message(WithoutControlCharacters(message))
{
}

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
    return WithoutControlCharacters(reader ? message + ", code: " + reader->GetAdjacentCodeForError() : message);
}

} // namespace VorluneJson
