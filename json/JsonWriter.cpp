/*
 * Writes JSON text piece by piece as a caller walks a value, appending to a string that is either
 * the sink's own or a local buffer. With the local buffer, text moves on to the sink when a
 * container closes on a large buffer, on Flush and at the end. Commas, line ends and indentation
 * follow the flags of each call; the only layout state kept is the current indent, so each Begin
 * call that indents needs an End call that does too. Dispose finishes the document and closes the
 * sink.
 */
#include "JsonWriter.h"

#include "CachedType.h"
#include "JsonException.h"
#include "JsonUtils.h"
#include "Utf8.h"

#include <charconv>
#include <cmath>

namespace VorluneJson {

namespace {

// Size in bytes at which the local buffer is passed to the sink.
constexpr std::size_t spillSize = 1 << 16;

// The 24 characters hold any 64-bit integer, whose longest form takes 20 with its sign.
template <class I>
void AppendInteger(std::string& out, I value)
{
    char buffer[24];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

// Lays out the shortest round-trip digits: exponent notation ("1E+09", "1.5E-05") when the
// decimal exponent is -5 or less, or at least the larger of the digit count and `precision`.
template <class F>
void AppendFloating(std::string& out, F value, int precision)
{
    if (std::isnan(value)) {
        out += "NaN";
        return;
    }
    if (std::isinf(value)) {
        out += value < 0 ? "-Infinity" : "Infinity";
        return;
    }
    if (value == 0) {
        out += std::signbit(value) ? "-0" : "0";
        return;
    }
    char buffer[64];
    // Without a precision, to_chars gives the fewest digits that read back as the same value, in a
    // form such as 1.5e-05 that is then taken apart into digits and exponent.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view text(buffer, static_cast<std::size_t>(result.ptr - buffer));
    if (text.front() == '-') {
        out += '-';
        text.remove_prefix(1);
    }
    const auto e = text.find('e');
    char digitBuffer[32];
    std::size_t digitCount = 0;
    for (char c : text.substr(0, e))
        if (c != '.' && digitCount < sizeof digitBuffer)
            digitBuffer[digitCount++] = c;
    const std::string_view digits(digitBuffer, digitCount);
    int exponent = 0;
    std::string_view exponentText = text.substr(e + 1);
    // from_chars does not accept a leading plus and would leave the exponent at 0.
    if (exponentText.front() == '+')
        exponentText.remove_prefix(1);
    std::from_chars(exponentText.data(), exponentText.data() + exponentText.size(), exponent);
    const int count = static_cast<int>(digits.size());
    // For a float the limit is at least 9, so 1e9 becomes "1E+09" while 1e8 is written out. A
    // longer digit count raises the limit: a double with 17 digits and exponent 16 still appears
    // in full.
    if (exponent <= -5 || exponent >= std::max(count, precision)) {
        out += digits[0];
        if (count > 1) {
            out += '.';
            out.append(digits.substr(1));
        }
        out += 'E';
        out += exponent < 0 ? '-' : '+';
        const int magnitude = exponent < 0 ? -exponent : exponent;
        if (magnitude < 10)
            out += '0';
        AppendInteger(out, magnitude);
    } else if (exponent < 0) {
        // For 0.00015 the digits are 15 and the exponent is -4, so three zeros follow the point.
        out += "0.";
        out.append(static_cast<std::size_t>(-exponent - 1), '0');
        out += digits;
    } else if (count <= exponent + 1) {
        // A whole number is filled up with zeros: 1500 has digits 15 and exponent 3, which adds
        // two.
        out += digits;
        out.append(static_cast<std::size_t>(exponent + 1 - count), '0');
    } else {
        // The point goes after exponent + 1 digits: 125 with exponent 1 gives 12.5.
        out.append(digits.substr(0, static_cast<std::size_t>(exponent + 1)));
        out += '.';
        out.append(digits.substr(static_cast<std::size_t>(exponent + 1)));
    }
}

} // namespace

// Appending straight to the sink's string, where it offers one, saves a copy; comparing the
// address of pending with that of buffer later tells the two cases apart.
JsonWriter::JsonWriter(TextSink& sink)
    : writer(sink), pending(sink.DirectBuffer() ? *sink.DirectBuffer() : buffer)
{
}

// A writer dropped without Dispose still passes on its buffered text, but neither flushes nor
// closes the sink.
JsonWriter::~JsonWriter()
{
    if (!disposed && &pending == &buffer && !buffer.empty())
        writer.Write(buffer);
}

void JsonWriter::AppendSingle(std::string& out, float value)
{
    AppendFloating(out, value, 9);
}

void JsonWriter::AppendDouble(std::string& out, double value)
{
    AppendFloating(out, value, 15);
}

// Called when a container ends, so the buffer can grow past the limit while one long array of
// plain values is being written. Text in the sink's own string needs no moving.
void JsonWriter::Spill()
{
    if (&pending == &buffer && buffer.size() >= spillSize) {
        writer.Write(buffer);
        buffer.clear();
    }
}

void JsonWriter::WriteIndent()
{
    for (int32_t i = 0; i < currentIndent; ++i)
        pending += "  ";
}

// The element count is ignored, since JSON text marks the end of an array by its bracket.
void JsonWriter::BeginArray(int32_t, bool isInline, bool indent)
{
    pending += '[';
    if (isInline)
        pending += ' ';
    if (indent)
        ++currentIndent;
}

void JsonWriter::BeginObject(bool lineBreak, bool indent)
{
    // The brace is placed at the indent of the surrounding level, before the indent grows for the
    // members.
    if (lineBreak) {
        pending += TextSink::lineEnd;
        WriteIndent();
    }
    pending += '{';
    if (indent) {
        pending += TextSink::lineEnd;
        ++currentIndent;
    }
}

void JsonWriter::EndArray(bool isInline, bool indent, bool comma)
{
    if (isInline)
        pending += ' ';
    if (indent) {
        // The indent drops first so that the bracket lines up with the line that opened the array.
        --currentIndent;
        pending += TextSink::lineEnd;
        WriteIndent();
    }
    pending += ']';
    if (comma)
        pending += ',';
    Spill();
}

// Unlike EndArray this adds no line end before the indent, so the caller must already have ended
// the last member's line.
void JsonWriter::EndObject(bool comma, bool indent)
{
    if (indent) {
        --currentIndent;
        WriteIndent();
    }
    pending += '}';
    if (comma)
        pending += ',';
    Spill();
}

void JsonWriter::Dispose()
{
    if (disposed)
        return;
    // The flush comes before the sink is closed, and the flag keeps a second call or the
    // destructor from writing again.
    Flush();
    disposed = true;
    writer.Close();
}

void JsonWriter::Flush()
{
    if (&pending == &buffer && !buffer.empty()) {
        writer.Write(buffer);
        buffer.clear();
    }
    writer.Flush();
}

// Bytes become a plain array of decimal numbers: 1 and 255 give [1,255], and a length of 0 gives
// [].
void JsonWriter::WriteCustomData(const uint8_t* data, int32_t length, bool comma)
{
    pending += '[';
    for (int32_t i = 0; i < length; ++i) {
        if (i)
            pending += ',';
        AppendInteger(pending, static_cast<unsigned>(data[i]));
    }
    pending += ']';
    if (comma)
        pending += ',';
}

// The type tag is written like any other member, a key followed by a value, so it needs the same
// indentation and comma handling.
void JsonWriter::WriteType(const Reflection::Value& tag, const CachedType* kind, bool comma, bool minified)
{
    WriteKey("", !minified);
    WriteValue(tag, kind, comma, minified);
}

// Indents first, which adds nothing while no container has raised the indent, as in compact
// output.
void JsonWriter::WriteKey(std::string_view key, bool space)
{
    WriteIndent();
    pending += '"';
    JsonUtils::AppendEscaped(pending, key);
    pending += "\":";
    if (space)
        pending += ' ';
}

void JsonWriter::WriteLine()
{
    pending += TextSink::lineEnd;
}

void JsonWriter::WriteSpace()
{
    pending += ' ';
}

// The form depends on the type code the value carries, not on the cached type passed along.
void JsonWriter::WriteValue(const Reflection::Value& value, const CachedType*, bool comma, bool minified)
{
    using Reflection::TypeCode;
    switch (value.Code()) {
    case TypeCode::Empty: pending += "null"; break;
    case TypeCode::Boolean:
        pending += minified ? (value.Bool() ? "1" : "0") : (value.Bool() ? "true" : "false");
        break;
    case TypeCode::SByte:
    case TypeCode::Int16:
    case TypeCode::Int32:
    case TypeCode::Int64: AppendInteger(pending, value.Int()); break;
    case TypeCode::Byte:
    case TypeCode::UInt16:
    case TypeCode::UInt32:
    case TypeCode::UInt64: AppendInteger(pending, value.UInt()); break;
    case TypeCode::Single:
    case TypeCode::Double: {
        // Widening a float keeps NaN and infinity, so one pair of tests serves both types. Finite
        // floats are still printed as floats: 0.1f gives 0.1, not the longer digits of its double.
        const double d = value.Code() == TypeCode::Single ? value.Float() : value.Double();
        // JSON has no number form for these values, so they are written as quoted words, or single
        // letters when minified.
        if (std::isnan(d))
            pending += minified ? "\"N\"" : "\"NaN\"";
        else if (std::isinf(d))
            pending += d > 0 ? (minified ? "\"I\"" : "\"Infinity\"") : (minified ? "\"i\"" : "\"-Infinity\"");
        else if (value.Code() == TypeCode::Single)
            AppendSingle(pending, value.Float());
        else
            AppendDouble(pending, value.Double());
        break;
    }
    case TypeCode::Char: {
        // One UTF-16 unit; a lone surrogate cannot stand in UTF-8 and becomes U+FFFD.
        std::string one;
        Framework::AppendUtf8(one, value.Char());
        pending += '"';
        JsonUtils::AppendEscaped(pending, one);
        pending += '"';
        break;
    }
    default:
        // Whatever is not text by now, such as a record or a container, has no plain form and is
        // refused.
        if (!value.IsText())
            throw JsonException("A value of type " + value.Describe() + " cannot be written as a plain value");
        pending += '"';
        JsonUtils::AppendEscaped(pending, value.TextValue());
        pending += '"';
        break;
    }
    if (comma)
        pending += ',';
}

} // namespace VorluneJson
