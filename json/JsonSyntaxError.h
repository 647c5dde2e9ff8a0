/*
 * Declares the error for malformed data, whose factories return the exception by value, so the
 * caller has to throw the result itself.
 */
#pragma once
#include "JsonException.h"

#include <string_view>

namespace VorluneJson {

// Malformed data: the message starts with "Syntax error: ".
class JsonSyntaxError : public JsonException {
public:
    JsonSyntaxError();
    explicit JsonSyntaxError(const std::string& message);
    JsonSyntaxError(const std::string& message, const std::exception& inner);
    // The message is given without the prefix, which this constructor puts in front.
    JsonSyntaxError(const SerializerReader* reader, const std::string& message);

    // The text is the offending token as it stands in the data; escaping happens inside.
    static JsonSyntaxError CreateUnexpectedToken(const SerializerReader* reader, std::string_view text);
    static JsonSyntaxError CreateUnexpectedEndOfStream(const SerializerReader* reader);
    static JsonSyntaxError CreateUnexpectedFileData(const SerializerReader* reader);
    static JsonSyntaxError CreateInvalidNumber(const SerializerReader* reader, std::string_view text);
};

} // namespace VorluneJson
