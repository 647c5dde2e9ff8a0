#pragma once
#include "SerializerReader.h"

#include <algorithm>
#include <istream>
#include <string>
#include <string_view>

namespace VorluneJson {

// Reads JSON text (UTF-8). Lenient where the data is hand-edited (numbers for Booleans,
// quoted numbers, the one-letter minified forms), strict elsewhere (no line breaks inside
// strings, nothing but white space after the root value). One reader reads one document.
class JsonReader final : public SerializerReader {
public:
    // The text must outlive the reader.
    explicit JsonReader(std::string_view text);
    // Reads the whole stream first.
    explicit JsonReader(std::istream& stream);

    bool SupportsCustomFormatters() const override { return false; }
    bool CachesStrings() const override { return false; }
    void SetStringCache(StringCache&) override {}
    void ReadMemberCache() override {}
    int32_t ReadMemberKey() override { return -1; }
    void Dispose() override;
    void End() override;
    void EndArray() override;
    void EndObject() override;
    std::string GetAdjacentCodeForError() const override;
    bool NextArrayValue() override;
    bool NextObjectValue() override;
    bool NullCheckBeginArray(int32_t& count) override;
    bool NullCheckBeginObject() override;
    void Proceed() override;
    Reflection::Value ReadDictionaryKey(const CachedType* keyKind, ReflectionCache& cache) override;
    // Text values view the document where they can: they are stored before the reader goes.
    std::string_view ReadMemberNameView() override;
    bool TryReadMemberName(std::string_view expected) override;
    std::optional<std::string> ReadStringEntity(bool unescape) override;
    bool IsPrimitiveArray(const CachedType*) override { return false; }
    Reflection::Value ReadPrimitiveArray(const CachedType*) override { return {}; }
    std::optional<std::span<const uint8_t>> ReadCustomData(int32_t size) override;
    bool ReadObjectsType(ObjectTypeRecord& record) override;
    Reflection::Value ReadValue(const CachedType* kind, ReflectionCache& cache) override;
    bool TryReadNumberInto(const CachedType* kind, void* field) override;
    bool TryReadTextInto(std::string& field) override;
    void SkipEntity() override;
    void Start() override;
    bool TryEndArray() override;
    bool TryEndObject() override;

    int64_t Remaining() const override { return static_cast<int64_t>(text.size() - std::min(position, text.size())); }
    bool IsFinished() const { return position >= text.size(); }

    // The number check of unquoted values: -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?
    static bool IsNumber(std::string_view text);

private:
    char Current() const { return position < text.size() ? text[position] : '\0'; }
    void Advance()
    {
        if (position < text.size())
            ++position;
    }
    std::size_t WhiteSpaceAt(std::size_t at) const;
    void SkipWhiteSpace()
    {
        if (position < text.size() && text[position] == '\n')
            SkipIndentation();
        while (position < text.size()) {
            const char c = text[position];
            if (c != ' ' && c != '\n' && c != '\r' && c != '\t')
                break;
            ++position;
        }
        if (position < text.size() && (static_cast<unsigned char>(text[position]) >= 0x80 || text[position] < ' '))
            SkipOtherWhiteSpace();
    }
    void SkipOtherWhiteSpace();
    // A line end and the indentation after it, 16 characters at a time.
    void SkipIndentation();
    // The current character as text, for messages (a whole UTF-8 sequence).
    std::string_view CurrentCharacter() const;
    [[noreturn]] void UnexpectedToken() const;
    void Require(char c);
    void Open();
    // Opens a container that begins with `opener`; true for null instead.
    bool NullCheckOpen(char opener);
    // After the opening quote; leaves the position after the closing one. The raw text
    // (escapes kept) is a view of the document; rawHadEscape tells whether it holds a backslash.
    std::string_view ReadRawString();
    std::optional<std::string> ReadString(bool unescape);
    std::string_view ReadRawValue();
    // Plain decimal digits (at most 18) ending where a raw value ends, for an integer or Boolean
    // kind: the bulk of tile layers and minified Booleans, converted by ReadValue as Convert
    // would. Passes them and the white space after; false (nothing read) for anything else.
    bool ScanPlainInteger(const CachedType* kind, uint64_t& number, std::string_view& raw);
    void RecordSkippedTypeName();
    // inDocument: the text lies in the document, so a string value may view it.
    Reflection::Value Convert(std::string_view text, bool quoted, const CachedType* kind, bool inDocument = false);

    std::string owned;
    std::string_view text;
    std::size_t position = 0;
    std::string valueBuilder; // an unescaped member name
    std::vector<uint8_t> customData;
    int depth = 0;
    bool openedContainer = false;
    bool rawHadEscape = false;
};

} // namespace VorluneJson
