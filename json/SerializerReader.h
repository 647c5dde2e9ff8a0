#pragma once
#include "Value.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace VorluneJson {

class CachedType;
class ReflectionCache;
class StringCache;

// What ReadObjectsType found at the start of an object: the first member's name (text form,
// when it is not a type record), or a type record's name or number.
struct ObjectTypeRecord {
    std::optional<std::string> firstMemberName;
    // Set by the caller: a reader may then give the first member's name as a view of its data
    // (valid while the reader lives) in firstMemberView instead of a copy in firstMemberName.
    bool viewWanted = false;
    std::optional<std::string_view> firstMemberView;
    std::optional<std::string> typeName;
    int32_t typeNumber = 0;
};

// The reading half of a form: the object generator calls these to rebuild a graph.
class SerializerReader {
public:
    // Deeper nesting than this is refused with a JsonException rather than exhausting the
    // stack of whoever walks the data.
    static constexpr int maxDepth = 256;

    virtual ~SerializerReader() = default;

    virtual bool SupportsCustomFormatters() const { return true; }
    virtual bool CachesStrings() const { return true; }
    virtual void SetStringCache(StringCache& cache) = 0;
    virtual void ReadMemberCache() = 0;
    virtual int32_t ReadMemberKey() = 0;
    virtual void Dispose() = 0;
    virtual void End() = 0;
    virtual void EndArray() = 0;
    virtual void EndObject() = 0;
    virtual std::string GetAdjacentCodeForError() const = 0;
    virtual bool NextArrayValue() = 0;
    virtual bool NextObjectValue() = 0;
    // True when the value is null; otherwise the array is open and count holds its length,
    // -1 when the form does not state it.
    virtual bool NullCheckBeginArray(int32_t& count) = 0;
    virtual bool NullCheckBeginObject() = 0;
    virtual void Proceed() = 0;
    virtual Reflection::Value ReadDictionaryKey(const CachedType* keyKind, ReflectionCache& cache) = 0;
    std::string ReadMemberName() { return std::string(ReadMemberNameView()); }
    // The same without a copy, valid until the next call on the reader.
    virtual std::string_view ReadMemberNameView() = 0;
    // When the next member name is exactly `expected` (a name without quotes, backslashes or
    // line ends), passes it as ReadMemberNameView would and gives true; false with nothing
    // consumed otherwise, for ReadMemberNameView to read it.
    virtual bool TryReadMemberName(std::string_view) { return false; }
    // Nothing when the text cannot be unescaped (it reads as null).
    virtual std::optional<std::string> ReadStringEntity(bool unescape) = 0;
    virtual bool IsPrimitiveArray(const CachedType* elementKind) = 0;
    // The elements of a block array, or no value.
    virtual Reflection::Value ReadPrimitiveArray(const CachedType* arrayKind) = 0;
    // Exactly `size` bytes of custom data, or nothing for null.
    virtual std::optional<std::span<const uint8_t>> ReadCustomData(int32_t size) = 0;
    virtual bool ReadObjectsType(ObjectTypeRecord& record) = 0;
    virtual Reflection::Value ReadValue(const CachedType* kind, ReflectionCache& cache) = 0;
    // A plain number or Boolean for a kind of exactly that type (not nullable; the binary form
    // also an enumeration's number), stored straight into `field` as ReadValue and the member's
    // Set would store it;
    // false with nothing consumed where ReadValue must decide (other forms, errors).
    virtual bool TryReadNumberInto(const CachedType*, void*) { return false; }
    // Plain text (no escapes) for a text member, assigned to `field` as ReadValue and storing
    // it would; false with nothing consumed for anything else.
    virtual bool TryReadTextInto(std::string&) { return false; }
    virtual void SkipEntity() = 0;
    virtual void Start() = 0;
    virtual bool TryEndArray() = 0;
    virtual bool TryEndObject() = 0;
    // Characters or bytes left: an upper bound of the elements a stated count may announce.
    virtual int64_t Remaining() const = 0;

    // While set, SkipEntity appends the type names of the type records it steps over, so that
    // later type numbers still name the right types.
    void SetSkippedTypeNames(std::vector<std::string>* names) { skippedTypeNames = names; }

protected:
    std::vector<std::string>* skippedTypeNames = nullptr;
};

} // namespace VorluneJson
