#pragma once
#include <stdexcept>
#include <string>

namespace VorluneJson {

class SerializerReader;

// The library's general error. Raised with a reader, the message ends with ", code: " and
// the reader's excerpt of the data around the failing position.
class JsonException : public std::runtime_error {
public:
    JsonException();
    explicit JsonException(const std::string& message);
    JsonException(const std::string& message, const std::exception& inner);
    explicit JsonException(const SerializerReader* reader);
    JsonException(const SerializerReader* reader, const std::string& message);

    // The reader that raised the error, or nullptr. Valid only while that reader lives.
    const SerializerReader* Reader() const { return reader; }
    // The whole message (what() stops at a character 0 inside it).
    const std::string& Message() const { return message; }

private:
    static std::string WithCode(const SerializerReader* reader, const std::string& message);

    const SerializerReader* reader = nullptr;
    std::string message;
};

} // namespace VorluneJson
