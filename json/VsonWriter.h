#pragma once
#include "SerializerWriter.h"

#include <cstring>
#include <span>
#include <string_view>
#include <vector>

namespace VorluneJson {

// Writes the binary form into one growing byte buffer, copied out only at the end.
class VsonWriter final : public SerializerWriter {
public:
    static constexpr std::size_t bufferSize = 4096;
    // Texts of up to this many UTF-16 units go to the string table, longer ones inline.
    static constexpr std::size_t cachedStringLength = 64;
    static constexpr std::size_t cachePointerPosition = 0;

    VsonWriter();

    void SetStringCache(StringCache& stringCache) override { cache = &stringCache; }
    void WriteMemberCache() override;
    void WriteMemberKey(int32_t index, bool comma) override;
    void ReserveSpaceForMemberCache() override;
    void BeginArray(int32_t count, bool isInline, bool indent) override;
    void BeginObject(bool lineBreak, bool indent) override;
    void Dispose() override {}
    void EndArray(bool, bool, bool) override {}
    void EndObject(bool comma, bool indent) override;
    void Flush() override {}
    void WriteCustomData(const uint8_t* data, int32_t length, bool comma) override;
    bool IsPrimitiveArray(Reflection::TypeCode elementCode) const override;
    void WritePrimitiveArray(Reflection::TypeCode elementCode, const void* elements, int32_t count) override;
    void WriteType(const Reflection::Value& tag, const CachedType* kind, bool comma, bool minified) override;
    void WriteKey(std::string_view key, bool space) override;
    void WriteLine() override {}
    void WriteSpace() override {}
    void WriteValue(const Reflection::Value& value, const CachedType* kind, bool comma, bool minified) override;

    void Reset() { bufferPosition = 0; }
    std::size_t Position() const { return bufferPosition; }
    std::size_t Capacity() const { return dataBuffer.size(); }
    // A copy of the bytes written.
    std::vector<uint8_t> GetData() const;
    // Copies the bytes written into `destination` and gives their count; a destination that
    // is too small is refused (JsonException) and left untouched.
    int32_t GetData(std::span<uint8_t> destination) const;

private:
    uint8_t* Reserve(std::size_t n);
    void Byte(uint8_t value) { *Reserve(1) = value; }
    template <class T>
    void Number(T value)
    {
        std::memcpy(Reserve(sizeof(T)), &value, sizeof(T)); // the host is little-endian
    }
    void InlineString(std::string_view text);

    StringCache* cache = nullptr;
    std::vector<uint8_t> dataBuffer;
    std::size_t bufferPosition = 0;
};

} // namespace VorluneJson
