#pragma once
#include "SerializerWriter.h"
#include "StringSink.h"

#include <string>

namespace VorluneJson {

// Writes JSON text, indented (two spaces per level) or minified.
class JsonWriter final : public SerializerWriter {
public:
    // The sink stays the caller's; Dispose closes it.
    explicit JsonWriter(TextSink& sink);
    ~JsonWriter() override;

    bool SupportsCustomFormatters() const override { return false; }
    bool CachesMemberNames() const override { return false; }
    void SetStringCache(StringCache&) override {}
    void WriteMemberCache() override {}
    void WriteMemberKey(int32_t, bool) override {}
    void ReserveSpaceForMemberCache() override {}
    void BeginArray(int32_t count, bool isInline, bool indent) override;
    void BeginObject(bool lineBreak, bool indent) override;
    void Dispose() override;
    void EndArray(bool isInline, bool indent, bool comma) override;
    void EndObject(bool comma, bool indent) override;
    void Flush() override;
    void WriteCustomData(const uint8_t* data, int32_t length, bool comma) override;
    bool IsPrimitiveArray(Reflection::TypeCode) const override { return false; }
    void WritePrimitiveArray(Reflection::TypeCode, const void*, int32_t) override {}
    void WriteType(const Reflection::Value& tag, const CachedType* kind, bool comma, bool minified) override;
    void WriteKey(std::string_view key, bool space) override;
    void WriteLine() override;
    void WriteSpace() override;
    void WriteValue(const Reflection::Value& value, const CachedType* kind, bool comma, bool minified) override;

    // The shortest text that reads back to the same value, in the invariant format.
    static void AppendSingle(std::string& out, float value);
    static void AppendDouble(std::string& out, double value);

private:
    void WriteIndent();
    void Spill();

    TextSink& writer;
    int32_t currentIndent = 0;
    std::string buffer; // written to the sink in large pieces
    std::string& pending; // the sink's own string when it offers one, else `buffer`
    bool disposed = false;
};

} // namespace VorluneJson
