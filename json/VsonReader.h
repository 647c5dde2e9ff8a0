#pragma once
#include "IntegerKind.h"
#include "JsonBinaryTokens.h"
#include "SerializerReader.h"
#include "StringCache.h"
#include "VsonWriter.h"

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
    void EndObject() override
    {
        if (bufferPosition >= buffer.size() || buffer[bufferPosition] != JsonBinaryTokens::binaryObjectEnd)
            EndObjectSlow();
        ++bufferPosition;
        --depth;
    }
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

    // ---- Inline steps for a caller that knows it reads this form (the object generator's
    // binary path). Each gives what the general calls give, or false with nothing consumed
    // where they must decide. ----

    // The next byte, -1 at the end.
    int Peek() const { return bufferPosition < buffer.size() ? buffer[bufferPosition] : -1; }
    // ReadMemberKey without the call.
    int32_t MemberKey()
    {
        if (buffer.size() - bufferPosition >= 2 && buffer[bufferPosition] == JsonBinaryTokens::i8Token) {
            const auto key = static_cast<int8_t>(buffer[bufferPosition + 1]);
            bufferPosition += 2;
            return key;
        }
        return ReadMemberKey();
    }
    // The two bytes a member key of index 0-127 takes (its token and number), -1 for a larger
    // index.
    static int32_t ShortMemberKey(int32_t index)
    {
        if (index < 0 || index > 127)
            return -1;
        const uint8_t bytes[2] = {JsonBinaryTokens::i8Token, static_cast<uint8_t>(index)};
        uint16_t key;
        std::memcpy(&key, bytes, sizeof key);
        return key;
    }
    // The member key ShortMemberKey gave, consumed; false with nothing consumed for any other.
    bool TryMemberKey(int32_t key)
    {
        if (buffer.size() - bufferPosition < 2)
            return false;
        uint16_t bytes;
        std::memcpy(&bytes, buffer.data() + bufferPosition, sizeof bytes);
        if (bytes != key)
            return false;
        bufferPosition += 2;
        return true;
    }
    // TryReadNumberInto for a kind that is not nullable, by its type code.
    [[gnu::always_inline]] bool ReadNumberInto(Reflection::TypeCode code, void* field);
    // A text value (inline, from the table or null) assigned to a text field as ReadValue and a
    // text field's Set would store it.
    [[gnu::always_inline]] bool ReadTextInto(std::string& field);
    // A counted array's opening: consumed and counted as NullCheckBeginArray counts it, with its
    // length; false with nothing consumed for anything else (null, a bad length).
    bool TryBeginCountedArray(int32_t& count)
    {
        const std::size_t at = bufferPosition;
        const std::size_t left = buffer.size() - at;
        if (left >= 2 && buffer[at] == JsonBinaryTokens::binaryArrayBegin8) {
            count = buffer[at + 1];
            bufferPosition = at + 2;
        } else if (left >= 3 && buffer[at] == JsonBinaryTokens::binaryArrayBegin16) {
            uint16_t length;
            std::memcpy(&length, buffer.data() + at + 1, sizeof length);
            count = length;
            bufferPosition = at + 3;
        } else {
            return false;
        }
        Open();
        return true;
    }
    // Custom data of exactly `size` bytes (not null), consumed.
    const uint8_t* TryCustomData(int32_t size)
    {
        const std::size_t at = bufferPosition;
        if (at >= buffer.size() || buffer[at] != JsonBinaryTokens::customToken ||
            buffer.size() - at - 1 < static_cast<std::size_t>(size))
            return nullptr;
        bufferPosition = at + 1 + static_cast<std::size_t>(size);
        return buffer.data() + at + 1;
    }
    // An object's opening not followed by a type record: consumed and counted as
    // NullCheckBeginObject counts it.
    bool TryBeginPlainObject()
    {
        const std::size_t at = bufferPosition;
        if (buffer.size() - at < 2 || buffer[at] != JsonBinaryTokens::binaryObjectBegin ||
            buffer[at + 1] == JsonBinaryTokens::typeToken)
            return false;
        ++bufferPosition;
        Open();
        return true;
    }
    // A dictionary key written in place (not from the table), as a view of the data.
    bool TryReadInlineKey(std::string_view& key)
    {
        const int next = Peek();
        if (next < JsonBinaryTokens::stringToken8b || next > JsonBinaryTokens::stringToken32b)
            return false;
        ++bufferPosition;
        key = InlineString(static_cast<uint8_t>(next));
        return true;
    }

private:
    // The next n bytes, consumed; past the end is "Unexpected end of stream".
    const uint8_t* Take(std::size_t n);
    uint8_t Token() { return *Take(1); }
    template <class T>
    T Number()
    {
        T value;
        std::memcpy(&value, Take(sizeof(T)), sizeof(T));
        return value;
    }
    [[noreturn]] void UnexpectedToken(uint8_t token, std::size_t at);
    // EndObject's refusal of anything but the end of an object.
    [[noreturn]] void EndObjectSlow();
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

[[gnu::always_inline]] inline bool VsonReader::ReadNumberInto(Reflection::TypeCode code, void* field)
{
    using T = JsonBinaryTokens;
    using Reflection::TypeCode;
    const std::size_t at = bufferPosition;
    if (at >= buffer.size())
        return false;
    const uint8_t token = buffer[at];
    const std::size_t left = buffer.size() - at - 1;
    const uint8_t* data = buffer.data() + at + 1;
    // Integers come in the fewest bytes that hold them, so their tokens vary from value to value:
    // decoded by arithmetic on the token instead of a jump per token (eight bytes read at once).
    const bool isSigned = token - 1u < 4u;
    if ((isSigned || token - 8u < 4u) && left >= 8) {
        const unsigned width = 1u << ((token - (isSigned ? 1u : 8u)) & 3u);
        const unsigned shift = 64 - 8 * width;
        uint64_t raw;
        std::memcpy(&raw, data, sizeof raw);
        const bool stored = isSigned ? StoreInteger(static_cast<int64_t>(raw << shift) >> shift, code, field)
                                     : StoreInteger((raw << shift) >> shift, code, field);
        if (stored)
            bufferPosition = at + 1 + width;
        return stored;
    }
    const auto integer = [&]<class N>(N) {
        if (left < sizeof(N))
            return false;
        N number;
        std::memcpy(&number, data, sizeof(N));
        if (!PutInteger(number, code, field))
            return false;
        bufferPosition = at + 1 + sizeof(N);
        return true;
    };
    // A member's kind keeps its token apart from the integers' widths: tested one by one, which
    // predicts better than a jump per token.
    if (token == T::f32Token) {
        if (code != TypeCode::Single || left < sizeof(float))
            return false;
        std::memcpy(field, data, sizeof(float));
        bufferPosition = at + 1 + sizeof(float);
        return true;
    }
    if (token == T::f64Token) {
        if (code != TypeCode::Double || left < sizeof(double))
            return false;
        std::memcpy(field, data, sizeof(double));
        bufferPosition = at + 1 + sizeof(double);
        return true;
    }
    if (token == T::boolFalseToken || token == T::boolTrueToken) {
        if (code != TypeCode::Boolean)
            return false;
        *static_cast<bool*>(field) = token == T::boolTrueToken;
        bufferPosition = at + 1;
        return true;
    }
    switch (token) {
    case T::i8Token: return integer(int8_t{});
    case T::i16Token: return integer(int16_t{});
    case T::i32Token: return integer(int32_t{});
    case T::i64Token: return integer(int64_t{});
    case T::ui8Token: return integer(uint8_t{});
    case T::ui16Token: return integer(uint16_t{});
    case T::ui32Token: return integer(uint32_t{});
    case T::ui64Token: return integer(uint64_t{});
    default: return false;
    }
}

namespace detail {

// The text never overlaps the field: appended to the emptied field, which spares the general
// replacement's checks.
inline void AssignText(std::string& field, std::string_view text)
{
    field.clear();
    field.append(text.data(), text.size());
}

} // namespace detail

[[gnu::always_inline]] inline bool VsonReader::ReadTextInto(std::string& field)
{
    const std::size_t at = bufferPosition;
    const int token = Peek();
    using T = JsonBinaryTokens;
    if (token == T::nullToken) {
        ++bufferPosition;
        field.clear();
        return true;
    }
    if (token == T::cachedString) {
        if (buffer.size() - at < 5)
            return false;
        int32_t index;
        std::memcpy(&index, buffer.data() + at + 1, sizeof index);
        const auto& strings = cache->Loaded();
        if (index < 0 || static_cast<std::size_t>(index) >= strings.size())
            return false;
        const std::string_view text = strings[static_cast<std::size_t>(index)];
        if (text.size() > 3 * VsonWriter::cachedStringLength)
            return false; // refused by the general read
        bufferPosition = at + 5;
        detail::AssignText(field, text);
        return true;
    }
    if (token == T::stringToken8b || token == T::stringToken16b || token == T::stringToken32b) {
        ++bufferPosition;
        detail::AssignText(field, InlineString(static_cast<uint8_t>(token)));
        return true;
    }
    return false;
}

} // namespace VorluneJson
