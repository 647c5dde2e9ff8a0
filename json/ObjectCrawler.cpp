/*
 * Walks a reflected value depth first and turns it into calls on a SerializerWriter, which alone
 * decides how the output looks. WriteTree starts a document; from there Write sends nulls and
 * primitives straight to the writer and hands the rest to Crawl, which comes back to Write for
 * each child. Crawl picks the form by the runtime type: formatter data, sequence, dictionary or
 * record. The depth count and the scratch buffer are shared by the whole walk. Type name numbers
 * last from one document to the next until Reset clears them, and the sorted member lists outlive
 * even that.
 */
#include "ObjectCrawler.h"

#include "CachedType.h"
#include "JsonException.h"
#include "JsonUtils.h"
#include "JsonWriter.h"
#include "Reflection.h"
#include "ReflectionCache.h"
#include "SerializerReader.h"
#include "SerializerWriter.h"
#include "StringCache.h"
#include "Utf8.h"

#include <algorithm>

namespace VorluneJson {

using Reflection::TypeCode;
using Reflection::Value;

namespace {

// Primary weight of one byte: other signs, then digits, then letters (case folded), then
// everything beyond ASCII.
int Primary(unsigned char c)
{
    // The weights form separate bands: other ASCII signs 0 to 127, digits 200 to 209, letters 300
    // to 325, bytes beyond ASCII from 528. So '_' (95) sorts before '7' (207), and that before 'b'
    // and 'B' (both 301).
    if (c >= '0' && c <= '9')
        return 200 + (c - '0');
    if (c >= 'a' && c <= 'z')
        return 300 + (c - 'a');
    if (c >= 'A' && c <= 'Z')
        return 300 + (c - 'A');
    if (c >= 0x80)
        return 400 + c;
    return c;
}

// Gives the text a dictionary key is written and sorted by. An enumeration key becomes its
// member's name, or its number when no member has that value; the default case takes the unsigned
// integers.
std::string KeyText(const Value& key)
{
    if (key.IsText())
        return std::string(key.TextValue());
    if (const Reflection::EnumInfo* info = key.GetType() ? key.GetType()->Enum() : nullptr) {
        if (const Reflection::EnumMember* member = info->FindValue(key.UInt()))
            return member->name;
        return info->IsSigned() ? std::to_string(key.Int()) : std::to_string(key.UInt());
    }
    std::string text;
    switch (key.Code()) {
    case TypeCode::Boolean: return key.Bool() ? "true" : "false";
    case TypeCode::Char: Framework::AppendUtf8(text, key.Char()); return text;
    case TypeCode::SByte:
    case TypeCode::Int16:
    case TypeCode::Int32:
    case TypeCode::Int64: return std::to_string(key.Int());
    case TypeCode::Single: JsonWriter::AppendSingle(text, key.Float()); return text;
    case TypeCode::Double: JsonWriter::AppendDouble(text, key.Double()); return text;
    default: return std::to_string(key.UInt());
    }
}

std::string Place(std::string_view name, const CachedType* owner)
{
    // WriteSequence passes an empty name for its elements, which have none of their own.
    if (name.empty())
        return "An element of " + owner->name;
    return (owner->isDictionary ? "The value of key " : "Member ") + std::string(name) + " of " + owner->name;
}

struct DepthGuard {
    explicit DepthGuard(int& depth) : depth(depth)
    {
        // Throwing here leaves the count raised, as the destructor of an object not fully
        // constructed does not run; WriteTree therefore sets depth to zero for each document.
        if (++depth > SerializerReader::maxDepth)
            throw JsonException("Nesting deeper than " + std::to_string(SerializerReader::maxDepth) + " levels");
    }
    ~DepthGuard() { --depth; }
    int& depth;
};

} // namespace

// Both caches are held by reference and must outlive the crawler. The scratch buffer starts at
// 1024 bytes and is enlarged through EnsureSize where formatter data needs more.
ObjectCrawler::ObjectCrawler(StringCache& stringCache, ReflectionCache& cache, JsonOptions options)
    : tmpBytes(1024), options(options), cache(cache), stringCache(stringCache),
      isMinified(HasOption(options, JsonOptions::MINIFIED))
{
}

int ObjectCrawler::ComparePairsAlphabetically(std::string_view a, std::string_view b)
{
    // Three passes decide in turn: the weights over the common length, then the length, then case.
    // "ab" comes before "Abc" because it is shorter, and before "Ab" because of its lower-case
    // first letter.
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const int pa = Primary(static_cast<unsigned char>(a[i]));
        const int pb = Primary(static_cast<unsigned char>(b[i]));
        if (pa != pb)
            return pa < pb ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // With equal weights, differing bytes can only be the two cases of one letter, so looking at
    // a's byte is enough.
    for (std::size_t i = 0; i < n; ++i)
        if (a[i] != b[i])
            return (a[i] >= 'a' && a[i] <= 'z') ? -1 : 1;
    return 0;
}

void ObjectCrawler::Reset()
{
    // The counter and the lookup must be cleared together: a reader numbers type names from 0 in
    // the order it meets them.
    typeNameCounter = 0;
    typeNameLookup.clear();
    stringCache.Clear();
}

void ObjectCrawler::WriteTree(const Value& root, SerializerWriter& writer, const CachedType* rootKind, bool minified)
{
    // Runs when WriteTree is left by return or exception, and so after WriteMemberCache has used
    // the indices.
    struct ResetMembers {
        StringCache& cache;
        ~ResetMembers() { cache.ResetCachedMembers(); }
    } resetMembers{stringCache};
    depth = 0;
    // The names are collected during the walk, but ObjectGenerator::GenerateTree loads them before
    // it reads a value. Room is therefore reserved first and the table written last.
    if (writer.CachesMemberNames()) {
        writer.SetStringCache(stringCache);
        writer.ReserveSpaceForMemberCache();
    }
    if (!root || rootKind->isPrimitive)
        writer.WriteValue(root, rootKind, false, minified);
    else
        Crawl(root, writer, rootKind, false, false);
    if (writer.CachesMemberNames())
        writer.WriteMemberCache();
}

void ObjectCrawler::Write(const Value& value, SerializerWriter& writer, const CachedType* kind, bool comma,
                          bool lineBreak, std::string_view name, const CachedType* owner)
{
    if (!value || kind->isPrimitive) {
        writer.WriteValue(value, kind, comma, isMinified);
        return;
    }
    // A value the data could not name the type of would come back lost or unreadable.
    if (kind->valueType->IsGeneralObject()) {
        // Crawl writes a type record only for records, so a primitive, list or dictionary declared
        // as Object would leave nothing to say what to create on reading.
        const Reflection::Type* runtime = value.GetType();
        if (!value.IsObject() || runtime->IsList() || runtime->IsDictionary())
            throw JsonException(Place(name, owner) + " is declared as Object and holds a value of type " +
                                std::string(runtime->Name()) + ", which cannot be read back");
    }
    Crawl(value, writer, kind, comma, lineBreak);
}

void ObjectCrawler::Crawl(const Value& value, SerializerWriter& writer, const CachedType* expected, bool comma,
                          bool lineBreak)
{
    DepthGuard guard(depth);
    // The runtime type decides the layout. The declared kind is reused when it is the same type,
    // which spares a lookup; otherwise the difference calls for a type record further down.
    const CachedType* kind =
        expected != nullptr && expected->valueType == value.GetType() ? expected : cache.FindType(value.GetType());
    const void* object = value.Object();
    const bool indent = !isMinified;

    if (kind->customFormatter != nullptr && writer.SupportsCustomFormatters()) {
        // Formatter data is bare bytes, so a reader would decode them with the declared type's
        // formatter; a differing type has to be refused.
        if (expected != nullptr && expected != kind)
            throw JsonException("A value of type " + kind->name + " stands where " + expected->name +
                                " is declared and its formatter data carries no type");
        const auto size = static_cast<std::size_t>(kind->customFormatter->Size());
        JsonUtils::EnsureSize(tmpBytes, size);
        // The shared buffer is filled and handed on with no Crawl in between, so a nested value
        // cannot overwrite it.
        kind->customFormatter->SaveData(value, tmpBytes.data());
        writer.WriteCustomData(tmpBytes.data(), static_cast<int32_t>(size), comma);
        return;
    }
    if (kind->isArray || kind->isList) {
        const CachedType* element = kind->elementType1;
        if (element == nullptr)
            throw JsonException("Type " + kind->name + " does not name its element type");
        // Arrays of plain numbers go out as one block where the writer takes them. JsonWriter
        // answers no, so text goes through WriteSequence. ObjectGenerator::ReadSequence makes the
        // matching choice when reading, and both sides must agree.
        if (kind->isArray && !element->isEnum && writer.IsPrimitiveArray(element->typeCode)) {
            const Reflection::SequenceAdapter* adapter = kind->valueType->Sequence();
            writer.WritePrimitiveArray(element->typeCode, adapter->Data(object),
                                       static_cast<int32_t>(adapter->Count(object)));
            return;
        }
        WriteSequence(value, writer, kind, comma);
        return;
    }
    if (kind->isDictionary) {
        const Reflection::DictionaryAdapter* adapter = kind->valueType->Dictionary();
        const CachedType* valueKind = kind->elementType2;
        if (kind->elementType1 == nullptr || valueKind == nullptr)
            throw JsonException("Dictionary type " + kind->name + " does not name its key and value types");
        writer.BeginObject(lineBreak, indent);
        if (HasOption(options, JsonOptions::DONT_SORT_KEYS)) {
            const std::size_t count = adapter->Count(object);
            std::size_t i = 0;
            adapter->ForEach(object, [&](Value&& key, Value&& item) {
                const std::string text = KeyText(key);
                writer.WriteKey(text, !isMinified);
                // The count goes up before the comparison, so with three entries the flag is true,
                // true, false and no comma follows the last.
                Write(item, writer, valueKind, ++i < count, false, text, kind);
                if (!isMinified)
                    writer.WriteLine();
            });
        } else {
            // Sorting needs the key texts of the whole dictionary, so the pairs are gathered
            // before the first is written.
            std::vector<TypePair> pairs;
            pairs.reserve(adapter->Count(object));
            adapter->ForEach(object, [&](Value&& key, Value&& item) {
                pairs.push_back(TypePair{valueKind, KeyText(key), std::move(item)});
            });
            WritePairsInOrder(pairs, writer, kind);
        }
        writer.EndObject(comma, indent);
        return;
    }

    writer.BeginObject(lineBreak, indent);
    // The type record must be the first thing in the object, as ObjectGenerator looks for it
    // before it creates the instance. Its comma depends on whether members follow.
    if (expected != nullptr && expected != kind) {
        auto [tag, tagKind] = GetTypeQualifiedName(kind->valueType);
        writer.WriteType(tag, tagKind, !kind->members.empty(), isMinified);
        if (!isMinified)
            writer.WriteLine();
    }
    const std::size_t count = kind->members.size();
    // With cached names the members keep their declared order whatever the sorting option says,
    // and an index stands in place of the name.
    if (writer.CachesMemberNames()) {
        for (std::size_t i = 0; i < count; ++i) {
            GettableSettable& member = *kind->members[i];
            const Value item = member.GetValue(object);
            const int32_t index = stringCache.CacheMember(member);
            const bool more = i + 1 < count;
            writer.WriteMemberKey(index, more);
            Write(item, writer, member.memberType, more, false, member.name, kind);
            if (!isMinified)
                writer.WriteLine();
        }
    } else if (HasOption(options, JsonOptions::DONT_SORT_KEYS)) {
        for (std::size_t i = 0; i < count; ++i) {
            const GettableSettable& member = *kind->members[i];
            writer.WriteKey(member.name, !isMinified);
            Write(member.GetValue(object), writer, member.memberType, i + 1 < count, false, member.name, kind);
            if (!isMinified)
                writer.WriteLine();
        }
    } else {
        // Holds the same members as kind->members in another order, so count fits both.
        const auto& sorted = SortedMembers(kind);
        for (std::size_t i = 0; i < count; ++i) {
            const GettableSettable& member = *sorted[i];
            writer.WriteKey(member.name, !isMinified);
            Write(member.GetValue(object), writer, member.memberType, i + 1 < count, false, member.name, kind);
            if (!isMinified)
                writer.WriteLine();
        }
    }
    writer.EndObject(comma, indent);
}

const std::vector<const GettableSettable*>& ObjectCrawler::SortedMembers(const CachedType* kind)
{
    // Nested Crawl calls may add other kinds while a caller still iterates over its list.
    // std::unordered_map keeps references to its elements valid through insertion, which a
    // container that moves them would not. The pointers stored belong to kind->members.
    auto [it, added] = sortedMembers.try_emplace(kind);
    if (added) {
        for (const auto& member : kind->members)
            it->second.push_back(member.get());
        std::stable_sort(it->second.begin(), it->second.end(), [](const GettableSettable* a, const GettableSettable* b) {
            return ComparePairsAlphabetically(a->name, b->name) < 0;
        });
    }
    return it->second;
}

void ObjectCrawler::WriteSequence(const Value& sequence, SerializerWriter& writer, const CachedType* kind, bool comma)
{
    const Reflection::SequenceAdapter* adapter = kind->valueType->Sequence();
    const void* object = sequence.Object();
    const CachedType* element = kind->elementType1;
    const std::size_t n = adapter->Count(object);
    // An empty sequence is written without indentation, and the element kind is not consulted.
    if (n == 0) {
        writer.BeginArray(0, false, false);
        writer.EndArray(false, false, comma);
        return;
    }
    // Primitive elements share one line, parted by spaces; others are indented on lines of their
    // own. Minified output does neither.
    const bool isInline = !isMinified && element->isPrimitive;
    const bool indent = !isMinified && !isInline;
    writer.BeginArray(static_cast<int32_t>(n), isInline, indent);
    if (element->customFormatter != nullptr && writer.SupportsCustomFormatters()) {
        const auto size = static_cast<std::size_t>(element->customFormatter->Size());
        // The elements form one block: 100 elements of 12 bytes need 1200 bytes.
        // ObjectGenerator::ReadElements reads back the same product of size and count in one
        // piece.
        JsonUtils::EnsureSize(tmpBytes, size * n);
        element->customFormatter->SaveData(*adapter, object, tmpBytes.data());
        writer.WriteCustomData(tmpBytes.data(), static_cast<int32_t>(size * n), comma);
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            const bool more = i + 1 < n;
            Write(adapter->Get(object, i), writer, element, more, !isMinified, "", kind);
            // The space goes between elements only, not after the last.
            if (isInline && more)
                writer.WriteSpace();
        }
    }
    writer.EndArray(isInline, indent, comma);
}

void ObjectCrawler::WritePairsInOrder(std::vector<TypePair>& pairs, SerializerWriter& writer, const CachedType* owner)
{
    // A stable sort keeps the dictionary's own order for keys that compare equal.
    std::stable_sort(pairs.begin(), pairs.end(), [](const TypePair& a, const TypePair& b) {
        return ComparePairsAlphabetically(a.key, b.key) < 0;
    });
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        writer.WriteKey(pairs[i].key, !isMinified);
        Write(pairs[i].value, writer, pairs[i].expectedType, i + 1 < pairs.size(), false, pairs[i].key, owner);
        if (!isMinified)
            writer.WriteLine();
    }
}

std::pair<Value, const CachedType*> ObjectCrawler::GetTypeQualifiedName(const Reflection::Type* type)
{
    // The first use of a type writes its name and reserves the next number; later uses write the
    // number alone. The first type gets 0, the second 1, matching the positions at which
    // ObjectGenerator stores the names it reads. Each call must therefore lead to one written type
    // record, in the same order.
    if (HasOption(options, JsonOptions::TYPE_NAME_LOOKUP)) {
        if (auto it = typeNameLookup.find(type); it != typeNameLookup.end())
            return {Value::From(it->second), cache.intType};
        typeNameLookup.emplace(type, typeNameCounter++);
    }
    return {Value::Text(type->QualifiedName()), cache.stringType};
}

} // namespace VorluneJson
