/*
 * Builds the errors raised for malformed data, each factory fixing the wording for one kind of
 * failure and passing the reader on to the base class.
 */
#include "JsonSyntaxError.h"

#include "JsonUtils.h"
#include "TextExcerpt.h"

namespace VorluneJson {

JsonSyntaxError::JsonSyntaxError() = default;

JsonSyntaxError::JsonSyntaxError(const std::string& message) : JsonException(message) {}

JsonSyntaxError::JsonSyntaxError(const std::string& message, const std::exception& inner) : JsonException(message, inner) {}

// Only this constructor adds the prefix; the ones taking a bare message pass it on unchanged.
JsonSyntaxError::JsonSyntaxError(const SerializerReader* reader, const std::string& message)
    : JsonException(reader, "Syntax error: " + message)
{
}

JsonSyntaxError JsonSyntaxError::CreateUnexpectedToken(const SerializerReader* reader, std::string_view text)
{
    // The excerpt is taken first and escaped second, so a line feed in the token shows as \n and
    // the message stays on one line.
    return JsonSyntaxError(reader, "Unexpected token: " + JsonUtils::EscapeString(Framework::TextExcerpt(text)));
}

JsonSyntaxError JsonSyntaxError::CreateUnexpectedEndOfStream(const SerializerReader* reader)
{
    return JsonSyntaxError(reader, "Unexpected end of stream");
}

JsonSyntaxError JsonSyntaxError::CreateUnexpectedFileData(const SerializerReader* reader)
{
    return JsonSyntaxError(reader, "Unexpected data before the EOF.");
}

JsonSyntaxError JsonSyntaxError::CreateInvalidNumber(const SerializerReader* reader, std::string_view text)
{
    return JsonSyntaxError(reader, "Invalid number: " + Framework::TextExcerpt(text));
}

} // namespace VorluneJson
