/*
 * Builds the message of the general error. Each constructor passes its text through
 * WithoutControlCharacters, and the one taking a reader and a message first has WithCode append
 * the excerpt. The base class and the message member receive the same cleaned text.
 */
#include "JsonException.h"

#include "SerializerReader.h"
#include "Utf8.h"

#include <algorithm>

namespace VorluneJson {

namespace {

// Messages reach the console and the log: control characters the data brought in (a
// character 0, an escape) are shown as \u00XX, bytes that are not UTF-8 as \xNN.
std::string WithoutControlCharacters(std::string text)
{
    const auto isControl = [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == '\x7F'; };
    const auto isAscii = [](char c) { return static_cast<unsigned char>(c) < 0x80; };
    if (std::none_of(text.begin(), text.end(), isControl) && std::all_of(text.begin(), text.end(), isAscii))
        return text;
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() + 16);
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t start = at;
        char32_t c = 0;
        Framework::NextCodePoint(text, at, c);
        const std::string_view bytes = std::string_view(text).substr(start, at - start);
        // The decoder also yields U+FFFD for a correctly encoded EF BF BD, so the consumed bytes
        // decide: that sequence is kept, while a lone byte C3 is written as \xC3.
        if (c == U'\uFFFD' && bytes != "\xEF\xBF\xBD") {
            for (const char b : bytes) {
                out += "\\x";
                out += hex[static_cast<unsigned char>(b) >> 4];
                out += hex[static_cast<unsigned char>(b) & 0xF];
            }
        } else if (bytes.size() == 1 && isControl(bytes[0])) {
            const auto byte = static_cast<unsigned char>(bytes[0]);
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += bytes;
        }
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

// The message stays empty and no excerpt is taken. A delegating constructor cannot initialise
// members, hence the assignment in the body.
JsonException::JsonException(const SerializerReader* reader) : JsonException(std::string())
{
    this->reader = reader;
}

// The excerpt is taken here, so the reader must still stand at the failing position.
JsonException::JsonException(const SerializerReader* reader, const std::string& message)
    : std::runtime_error(WithCode(reader, message)), reader(reader), message(WithCode(reader, message))
{
}

std::string JsonException::WithCode(const SerializerReader* reader, const std::string& message)
{
    return WithoutControlCharacters(reader ? message + ", code: " + reader->GetAdjacentCodeForError() : message);
}

} // namespace VorluneJson
