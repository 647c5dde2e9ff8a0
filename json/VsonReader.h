#pragma once
#include "SerializerReader.h"

#include <cstring>
#include <span>
#include <string>

namespace VorluneJson {

// Reads the binary form straight from the caller's bytes (no copy). Every read is checked
// against the end of the data.
class VsonReader final : public SerializerReader {
public:
    VsonReader() = default;
    explicit VsonReader(std::span<const uint8_t> data) : buffer(data) {}
    void Reset(std::span<const uint8_t> data)
    {
        buffer = data;
        bufferPosition = 0;
        depth = 0;
    }
    std::size_t Position() const { return bufferPosition; }

    void SetStringCache(StringCache& stringCache) override { cache = &stringCache; }
    void ReadMemberCache() override;
    int32_t ReadMemberKey() override;
    void Dispose() override {}
    void End() override {}
    void EndArray() override { --depth; }
    void EndObject() override;
    std::string GetAdjacentCodeForError() const override;
    bool NextArrayValue() override { return true; }
    bool NextObjectValue() override;
    bool NullCheckBeginArray(int32_t& count) override;
    bool NullCheckBeginObject() override;
    void Proceed() override { ++bufferPosition; }
    Reflection::Value ReadDictionaryKey(const CachedType* keyKind, ReflectionCache& reflectionCache) override;
    std::string_view ReadMemberNameView() override;
    std::optional<std::string> ReadStringEntity(bool unescape) override;
    bool IsPrimitiveArray(const CachedType* kind) override;
    Reflection::Value ReadPrimitiveArray(const CachedType* arrayKind) override;
    std::optional<std::span<const uint8_t>> ReadCustomData(int32_t size) override;
    bool ReadObjectsType(ObjectTypeRecord& record) override;
    Reflection::Value ReadValue(const CachedType* kind, ReflectionCache& reflectionCache) override;
    bool TryReadNumberInto(const CachedType* kind, void* field) override;
    void SkipEntity() override;
    void Start() override {}
    bool TryEndArray() override { return false; }
    bool TryEndObject() override;
    int64_t Remaining() const override { return static_cast<int64_t>(buffer.size() - bufferPosition); }

private:
    // The next n bytes, consumed; past the end is "Unexpected end of stream".
    const uint8_t* Take(std::size_t n);
    uint8_t Token() { return *Take(1); }
    int Peek() const { return bufferPosition < buffer.size() ? buffer[bufferPosition] : -1; }
    template <class T>
    T Number()
    {
        T value;
        std::memcpy(&value, Take(sizeof(T)), sizeof(T));
        return value;
    }
    [[noreturn]] void UnexpectedToken(uint8_t token, std::size_t at);
    std::string_view InlineString(uint8_t token);
    std::string_view StringOf(uint8_t token, std::size_t at);
    void Open();
    Reflection::Value Convert(Reflection::Value&& value, const CachedType* kind, std::size_t at);
    // The value as the kind takes it.
    Reflection::Value Fit(Reflection::Value&& value, const CachedType* kind, std::size_t at);
    template <class N>
    Reflection::Value Integer(N number, const CachedType* kind, std::size_t at);

    StringCache* cache = nullptr;
    std::span<const uint8_t> buffer;
    std::size_t bufferPosition = 0;
    int depth = 0;
};

} // namespace VorluneJson
