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

    // ---- The same steps on a read position the caller holds (a loop keeps it in a register
    // instead of the reader's field, which every step would load and store again): `at` moves
    // past what a step takes; `end` is DataEnd(). Seek hands the position back before any other
    // call on the reader. ----

    const uint8_t* Cursor() const { return buffer.data() + bufferPosition; }
    const uint8_t* DataEnd() const { return buffer.data() + buffer.size(); }
    void Seek(const uint8_t* at) { bufferPosition = static_cast<std::size_t>(at - buffer.data()); }

    // Counts an object or array opened at `at` (the position after its opening) as Open does.
    [[gnu::always_inline]] void OpenAt(const uint8_t* at)
    {
        if (depth >= maxDepth) [[unlikely]] {
            Seek(at);
            Open();
        }
        ++depth;
    }
    // The member key ShortMemberKey gave, consumed; false with nothing consumed for any other.
    [[gnu::always_inline]] static bool KeyAt(const uint8_t*& at, const uint8_t* end, int32_t key)
    {
        if (end - at < 2)
            return false;
        uint16_t bytes;
        std::memcpy(&bytes, at, sizeof bytes);
        if (bytes != key)
            return false;
        at += 2;
        return true;
    }
    [[gnu::always_inline]] static bool ObjectEndAt(const uint8_t* at, const uint8_t* end)
    {
        return at < end && *at == JsonBinaryTokens::binaryObjectEnd;
    }
    // TryReadNumberInto for a kind that is not nullable, by its type code.
    [[gnu::always_inline]] static bool NumberAt(const uint8_t*& at, const uint8_t* end, Reflection::TypeCode code,
                                                void* field);
    // A text value (inline, from the table or null) assigned to a text field as ReadValue and a
    // text field's Set would store it.
    [[gnu::always_inline]] bool TextAt(const uint8_t*& at, const uint8_t* end, std::string& field) const;
    // Inline text's bytes (after its token) when they are all in the data.
    [[gnu::always_inline]] static bool InlineTextAt(const uint8_t*& at, const uint8_t* end, uint8_t token,
                                                    std::string_view& text);
    // Custom data of exactly `size` bytes (not null), consumed.
    [[gnu::always_inline]] static const uint8_t* CustomAt(const uint8_t*& at, const uint8_t* end, int32_t size)
    {
        if (size < 0 || at >= end || *at != JsonBinaryTokens::customToken || end - at - 1 < size)
            return nullptr;
        const uint8_t* data = at + 1;
        at = data + size;
        return data;
    }
    // An object's opening not followed by a type record: consumed and counted as
    // NullCheckBeginObject counts it.
    [[gnu::always_inline]] bool PlainObjectAt(const uint8_t*& at, const uint8_t* end)
    {
        if (end - at < 2 || at[0] != JsonBinaryTokens::binaryObjectBegin || at[1] == JsonBinaryTokens::typeToken)
            return false;
        ++at;
        OpenAt(at);
        return true;
    }
    // A counted array's opening (8- and 16-bit counts): consumed and counted as
    // NullCheckBeginArray counts it, with its length; false with nothing consumed for anything
    // else (null, a longer count).
    [[gnu::always_inline]] bool CountedArrayAt(const uint8_t*& at, const uint8_t* end, int32_t& count)
    {
        const std::ptrdiff_t left = end - at;
        if (left >= 2 && at[0] == JsonBinaryTokens::binaryArrayBegin8) {
            count = at[1];
            at += 2;
        } else if (left >= 3 && at[0] == JsonBinaryTokens::binaryArrayBegin16) {
            uint16_t length;
            std::memcpy(&length, at + 1, sizeof length);
            count = length;
            at += 3;
        } else {
            return false;
        }
        OpenAt(at);
        return true;
    }
    // The end of an object, consumed and counted as EndObject counts it; false with nothing
    // consumed for anything else.
    [[gnu::always_inline]] bool ObjectEndConsumed(const uint8_t*& at, const uint8_t* end)
    {
        if (!ObjectEndAt(at, end))
            return false;
        ++at;
        --depth;
        return true;
    }

    // ---- The same on the reader's own position. ----

    [[gnu::always_inline]] bool ReadNumberInto(Reflection::TypeCode code, void* field)
    {
        const uint8_t* at = Cursor();
        if (!NumberAt(at, DataEnd(), code, field))
            return false;
        Seek(at);
        return true;
    }
    [[gnu::always_inline]] bool ReadTextInto(std::string& field)
    {
        const uint8_t* at = Cursor();
        if (!TextAt(at, DataEnd(), field))
            return false;
        Seek(at);
        return true;
    }
    bool TryBeginPlainObject()
    {
        const uint8_t* at = Cursor();
        if (!PlainObjectAt(at, DataEnd()))
            return false;
        Seek(at);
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

[[gnu::always_inline]] inline bool VsonReader::NumberAt(const uint8_t*& at, const uint8_t* end,
                                                        Reflection::TypeCode code, void* field)
{
    using T = JsonBinaryTokens;
    using Reflection::TypeCode;
    if (at >= end)
        return false;
    const uint8_t token = *at;
    const std::size_t left = static_cast<std::size_t>(end - at) - 1;
    const uint8_t* data = at + 1;
    // A field of a fixed-width kind takes only its own token, and every value of a member shares
    // the member's code: tested by the code first, which predicts better than by the token.
    const auto copied = [&](uint8_t wanted, std::size_t width) {
        if (token != wanted || left < width)
            return false;
        std::memcpy(field, data, width);
        at = data + width;
        return true;
    };
    if (code == TypeCode::Single)
        return copied(T::f32Token, sizeof(float));
    if (code == TypeCode::Double)
        return copied(T::f64Token, sizeof(double));
    if (code == TypeCode::Boolean) {
        if (token != T::boolFalseToken && token != T::boolTrueToken)
            return false;
        *static_cast<bool*>(field) = token == T::boolTrueToken;
        at = data;
        return true;
    }
    // Integers come in the fewest bytes that hold them. Each width takes a branch of its own, so
    // that the next step's reads need not wait for this token: the branch is predicted, a width
    // computed from the token would not be.
    const auto take = [&]<class N>(N) __attribute__((always_inline)) {
        if (left < sizeof(N))
            return false;
        N number;
        std::memcpy(&number, data, sizeof(N));
        if (!StoreInteger(number, code, field))
            return false;
        at = data + sizeof(N);
        return true;
    };
    switch (token) {
    case T::i8Token: return take(int8_t{});
    case T::i16Token: return take(int16_t{});
    case T::i32Token: return take(int32_t{});
    case T::i64Token: return take(int64_t{});
    case T::ui8Token: return take(uint8_t{});
    case T::ui16Token: return take(uint16_t{});
    case T::ui32Token: return take(uint32_t{});
    case T::ui64Token: return take(uint64_t{});
    default: return false;
    }
}

namespace detail {

// The text never overlaps the field: appended to the emptied field, which spares the general
// replacement's checks (and empty text, common in saves, the call).
inline void AssignText(std::string& field, std::string_view text)
{
    field.clear();
    if (!text.empty())
        field.append(text.data(), text.size());
}

} // namespace detail

[[gnu::always_inline]] inline bool VsonReader::InlineTextAt(const uint8_t*& at, const uint8_t* end, uint8_t token,
                                                            std::string_view& text)
{
    using T = JsonBinaryTokens;
    const uint8_t* data = at + 1;
    std::size_t length;
    if (token == T::stringToken8b) {
        if (end - data < 1)
            return false;
        length = *data;
        data += 1;
    } else if (token == T::stringToken16b) {
        if (end - data < 2)
            return false;
        uint16_t stated;
        std::memcpy(&stated, data, sizeof stated);
        length = stated;
        data += 2;
    } else {
        int32_t stated;
        if (end - data < 4 || (std::memcpy(&stated, data, sizeof stated), stated < 0))
            return false;
        length = static_cast<std::size_t>(stated);
        data += 4;
    }
    if (static_cast<std::size_t>(end - data) < length)
        return false;
    text = std::string_view(reinterpret_cast<const char*>(data), length);
    at = data + length;
    return true;
}

[[gnu::always_inline]] inline bool VsonReader::TextAt(const uint8_t*& at, const uint8_t* end, std::string& field) const
{
    using T = JsonBinaryTokens;
    if (at >= end)
        return false;
    const uint8_t token = *at;
    if (token == T::nullToken) {
        ++at;
        field.clear();
        return true;
    }
    if (token == T::cachedString) {
        if (end - at < 5)
            return false;
        int32_t index;
        std::memcpy(&index, at + 1, sizeof index);
        const auto& strings = cache->Loaded();
        if (index < 0 || static_cast<std::size_t>(index) >= strings.size())
            return false;
        const std::string_view text = strings[static_cast<std::size_t>(index)];
        if (text.size() > 3 * VsonWriter::cachedStringLength)
            return false; // refused by the general read
        at += 5;
        detail::AssignText(field, text);
        return true;
    }
    if (token == T::stringToken8b || token == T::stringToken16b || token == T::stringToken32b) {
        std::string_view text;
        if (!InlineTextAt(at, end, token, text))
            return false; // refused by the general read
        detail::AssignText(field, text);
        return true;
    }
    return false;
}

} // namespace VorluneJson
