#include "ObjectGenerator.h"

#include "BinaryPlan.h"
#include "CachedType.h"
#include "CustomDataSkipped.h"
#include "JsonException.h"
#include "JsonSyntaxError.h"
#include "JsonTypeMismatch.h"
#include "JsonUtils.h"
#include "Reflection.h"
#include "ReflectionCache.h"
#include "SerializerReader.h"
#include "StringCache.h"
#include "TextExcerpt.h"
#include "VsonReader.h"

#include <atomic>
#include <utility>

namespace VorluneJson {

namespace {

// A name quoted in a message: whole up to the length of the longest type names.
std::string ShownName(std::string_view name)
{
    return JsonUtils::EscapeString(Framework::TextExcerpt(name, 256));
}

} // namespace

using Reflection::Value;

namespace {

// Stores a number read for an array element straight into the array's memory (the reader
// gives exactly the element's type, or no value for zero).
template <class T>
void Store(void* elements, std::size_t index, const Value& value)
{
    T number{};
    if (value) {
        if constexpr (std::is_same_v<T, bool>) number = value.Bool();
        else if constexpr (std::is_same_v<T, char16_t>) number = value.Char();
        else if constexpr (std::is_same_v<T, float>) number = value.Float();
        else if constexpr (std::is_same_v<T, double>) number = value.Double();
        else if constexpr (std::is_signed_v<T>) number = static_cast<T>(value.Int());
        else number = static_cast<T>(value.UInt());
    }
    static_cast<T*>(elements)[index] = number;
}

using StoreFunction = void (*)(void*, std::size_t, const Value&);

template <class T>
void Put(void* field, T number)
{
    *static_cast<T*>(field) = number;
}

// A value read for a field of a number, Boolean, character or enumeration kind, stored as the
// field's Set stores it (no value: zero); false when the value is not exactly of the kind's type,
// for Set to refuse.
bool StoreScalar(const CachedType* kind, void* field, const Value& value)
{
    using Reflection::TypeCode;
    if (value && value.GetType() != kind->valueType)
        return false;
    const bool has = value.HasValue();
    switch (kind->typeCode) {
    case TypeCode::Boolean: Put<bool>(field, has && value.Bool()); return true;
    case TypeCode::Char: Put<char16_t>(field, has ? value.Char() : char16_t{}); return true;
    case TypeCode::SByte: Put<int8_t>(field, has ? static_cast<int8_t>(value.UInt()) : 0); return true;
    case TypeCode::Byte: Put<uint8_t>(field, has ? static_cast<uint8_t>(value.UInt()) : 0); return true;
    case TypeCode::Int16: Put<int16_t>(field, has ? static_cast<int16_t>(value.UInt()) : 0); return true;
    case TypeCode::UInt16: Put<uint16_t>(field, has ? static_cast<uint16_t>(value.UInt()) : 0); return true;
    case TypeCode::Int32: Put<int32_t>(field, has ? static_cast<int32_t>(value.UInt()) : 0); return true;
    case TypeCode::UInt32: Put<uint32_t>(field, has ? static_cast<uint32_t>(value.UInt()) : 0); return true;
    case TypeCode::Int64: Put<int64_t>(field, has ? static_cast<int64_t>(value.UInt()) : 0); return true;
    case TypeCode::UInt64: Put<uint64_t>(field, has ? value.UInt() : 0); return true;
    case TypeCode::Single: Put<float>(field, has ? value.Float() : 0.0f); return true;
    case TypeCode::Double: Put<double>(field, has ? value.Double() : 0.0); return true;
    default: return false;
    }
}

// The same for a text field.
bool StoreText(void* field, Value& value)
{
    std::string& text = *static_cast<std::string*>(field);
    if (!value)
        text.clear();
    else if (!value.IsText())
        return false;
    else if (value.IsOwnedText())
        text = value.TakeText();
    else
        text.assign(value.TextValue()); // keeps the field's buffer
    return true;
}

// Lists at least this long are reserved to their last length when read again: the lists of
// one kind in a document tend to be alike, and each growth step moves every element.
constexpr std::size_t longList = 2;

// Member names are short: compared in place, without a library call.
bool SameName(const std::string& name, std::string_view read)
{
    if (name.size() != read.size())
        return false;
    for (std::size_t i = 0; i < read.size(); ++i)
        if (name[i] != read[i])
            return false;
    return true;
}

StoreFunction DirectStore(const CachedType* element)
{
    using Reflection::TypeCode;
    if (element->isEnum || element->isNullable)
        return nullptr;
    switch (element->typeCode) {
    case TypeCode::Boolean: return &Store<bool>;
    case TypeCode::Char: return &Store<char16_t>;
    case TypeCode::SByte: return &Store<int8_t>;
    case TypeCode::Byte: return &Store<uint8_t>;
    case TypeCode::Int16: return &Store<int16_t>;
    case TypeCode::UInt16: return &Store<uint16_t>;
    case TypeCode::Int32: return &Store<int32_t>;
    case TypeCode::UInt32: return &Store<uint32_t>;
    case TypeCode::Int64: return &Store<int64_t>;
    case TypeCode::UInt64: return &Store<uint64_t>;
    case TypeCode::Single: return &Store<float>;
    case TypeCode::Double: return &Store<double>;
    default: return nullptr;
    }
}

// The size of an element DirectStore stores.
std::size_t ElementSize(const CachedType* element)
{
    using Reflection::TypeCode;
    switch (element->typeCode) {
    case TypeCode::Boolean: return sizeof(bool);
    case TypeCode::Char: return sizeof(char16_t);
    case TypeCode::SByte:
    case TypeCode::Byte: return 1;
    case TypeCode::Int16:
    case TypeCode::UInt16: return 2;
    case TypeCode::Int32:
    case TypeCode::UInt32:
    case TypeCode::Single: return 4;
    default: return 8;
    }
}

// Numbers the string tables of binary reads: a type's table of member indices belongs to one.
std::atomic<uint64_t> binaryTables{0};

} // namespace

ObjectGenerator::ObjectGenerator(ReflectionCache& cache, StringCache& stringCache, JsonOptions options)
    : cache(cache), options(options), stringCache(stringCache)
{
    typeNameLookup.reserve(16);
}

void ObjectGenerator::Reset()
{
    typeNameLookup.clear();
    membersByIndex.clear();
    stringCache.Clear();
}

Value ObjectGenerator::GenerateTree(SerializerReader& reader, const Reflection::Type* rootType)
{
    const bool lookup = HasOption(options, JsonOptions::TYPE_NAME_LOOKUP);
    reader.SetSkippedTypeNames(lookup ? &typeNameLookup : nullptr);
    reader.Start();
    if (reader.CachesStrings()) {
        reader.SetStringCache(stringCache);
        reader.ReadMemberCache();
    }
    const CachedType* kind = cache.FindType(rootType);
    Value value;
    binary = dynamic_cast<VsonReader*>(&reader);
    binaryTable = binary != nullptr ? ++binaryTables : 0;
    try {
        value = ReadType(kind, reader);
    } catch (const Reflection::ReflectionError& error) {
        binary = nullptr;
        // A value that does not fit where it is stored; callers catch only the library's errors.
        throw JsonException(&reader, error.what());
    } catch (...) {
        binary = nullptr;
        throw;
    }
    binary = nullptr;
    if (value && !rootType->IsAssignableFrom(value.GetType()))
        throw JsonTypeMismatch(&reader, rootType, value.GetType());
    // Text may view the reader's data, which the root value outlives.
    if (value.IsText() && !value.IsOwnedText())
        value = value.Clone();
    reader.End();
    reader.SetSkippedTypeNames(nullptr);
    return value;
}

Value ObjectGenerator::ReadType(const CachedType* kind, SerializerReader& reader)
{
    if (kind->isObject)
        return ReadEntity(kind, reader);
    return reader.ReadValue(kind, cache); // a nullable value needs no wrapping
}

Value ObjectGenerator::ReadEntity(const CachedType* kind, SerializerReader& reader)
{
    if (kind->customFormatter != nullptr && reader.SupportsCustomFormatters()) {
        auto data = reader.ReadCustomData(kind->customFormatter->Size());
        if (!data)
            return {};
        return kind->customFormatter->ReadData(*data);
    }
    if (kind->isArray || kind->isList)
        return ReadSequence(kind, reader);
    if (kind->isDictionary)
        return ReadDictionary(kind, reader);
    return ReadObject(kind, reader);
}

Value ObjectGenerator::ReadSequence(const CachedType* kind, SerializerReader& reader)
{
    if (kind->isArray && reader.IsPrimitiveArray(kind))
        return reader.ReadPrimitiveArray(kind);
    int32_t count = -1;
    if (reader.NullCheckBeginArray(count))
        return {};
    if (kind->elementType1 == nullptr)
        throw JsonException(&reader, "Type " + kind->name + " does not name its element type");
    Value sequence = kind->valueType->Create();
    ReadElements(kind, count, sequence.Object(), reader);
    return sequence;
}

bool ObjectGenerator::ReadSequenceInto(const CachedType* kind, void* object, SerializerReader& reader)
{
    int32_t count = -1;
    if (reader.NullCheckBeginArray(count))
        return false;
    if (kind->elementType1 == nullptr)
        throw JsonException(&reader, "Type " + kind->name + " does not name its element type");
    ReadElements(kind, count, object, reader);
    return true;
}

void ObjectGenerator::ReadElements(const CachedType* kind, int32_t count, void* object, SerializerReader& reader)
{
    const CachedType* element = kind->elementType1;
    const Reflection::SequenceAdapter* adapter = kind->valueType->Sequence();

    if (count > 0 && element->customFormatter != nullptr && reader.SupportsCustomFormatters()) {
        const int64_t bytes = int64_t{element->customFormatter->Size()} * count;
        if (bytes > reader.Remaining())
            throw JsonSyntaxError::CreateUnexpectedEndOfStream(&reader);
        auto data = reader.ReadCustomData(static_cast<int32_t>(bytes));
        if (data) {
            if (kind->isArray) {
                adapter->Resize(object, static_cast<std::size_t>(count));
                element->customFormatter->ReadIntoArray(*adapter, object, static_cast<std::size_t>(count), *data);
            } else {
                element->customFormatter->ReadData(*adapter, object, static_cast<std::size_t>(count), *data);
            }
        }
    } else if (count < 0) {
        // Text: the length is known at the end only.
        if (reader.TryEndArray()) {
            reader.Proceed();
            return;
        }
        if (kind->isArray) {
            // Grown by doubling from 8, then cut to the length read.
            const StoreFunction direct = DirectStore(element);
            const std::size_t directSize = direct != nullptr ? ElementSize(element) : 0;
            std::size_t capacity = 8;
            std::size_t length = 0;
            adapter->Resize(object, capacity);
            void* elements = adapter->MutableData(object);
            do {
                if (length == capacity) {
                    adapter->Resize(object, capacity *= 2);
                    elements = adapter->MutableData(object);
                }
                if (direct != nullptr) {
                    // A plain number goes straight into its element; anything else through a value.
                    if (!reader.TryReadNumberInto(element, static_cast<char*>(elements) + length * directSize))
                        direct(elements, length, reader.ReadValue(element, cache));
                    ++length;
                } else
                    adapter->Set(object, length++, ReadType(element, reader));
            } while (reader.NextArrayValue());
            adapter->Resize(object, length);
        } else {
            // A long list read again is usually about as long as last time: room for that
            // spares growing it step by step (and moving every element each time).
            if (kind->lastTextLength >= longList)
                adapter->Reserve(object, kind->lastTextLength);
            if (ReadsInPlace(element, reader)) {
                do {
                    Value read;
                    if (!ReadInPlace(element, reader, [&] { return adapter->Emplace(object); }, read))
                        adapter->Add(object, std::move(read));
                } while (reader.NextArrayValue());
            } else {
                do
                    adapter->Add(object, ReadType(element, reader));
                while (reader.NextArrayValue());
            }
            kind->lastTextLength = adapter->Count(object);
        }
    } else if (count > 0) {
        // Every element takes at least one byte: a count beyond the data is refused before
        // anything is allocated for it.
        if (count > reader.Remaining())
            throw JsonSyntaxError::CreateUnexpectedEndOfStream(&reader);
        if (kind->isArray) {
            adapter->Resize(object, static_cast<std::size_t>(count));
            for (int32_t i = 0; i < count; ++i)
                adapter->Set(object, static_cast<std::size_t>(i), ReadType(element, reader));
        } else if (ReadsInPlace(element, reader)) {
            adapter->Reserve(object, static_cast<std::size_t>(count));
            const bool general = element->valueType->IsGeneralObject();
            for (int32_t i = 0; i < count; ++i) {
                // Binary records without a type record, as ReadInPlace reads them.
                if (binary == &reader && !general && binary->TryBeginPlainObject()) {
                    objectMemberOwner = nullptr;
                    if (void* place = adapter->Emplace(object)) {
                        ReadMembersBinary(element, place, *binary);
                    } else {
                        Value created = Create(element, reader);
                        ReadMembersBinary(element, created.Object(), *binary);
                        adapter->Add(object, std::move(created));
                    }
                    continue;
                }
                Value read;
                if (!ReadInPlace(element, reader, [&] { return adapter->Emplace(object); }, read))
                    adapter->Add(object, std::move(read));
            }
        } else {
            for (int32_t i = 0; i < count; ++i)
                adapter->Add(object, ReadType(element, reader));
        }
    }
    reader.EndArray();
}

Value ObjectGenerator::ReadDictionary(const CachedType* kind, SerializerReader& reader)
{
    if (reader.NullCheckBeginObject())
        return {};
    if (kind->elementType1 == nullptr || kind->elementType2 == nullptr)
        throw JsonException(&reader, "Dictionary type " + kind->name + " does not name its key and value types");
    Value dictionary = kind->valueType->Create();
    ReadPairs(kind, dictionary.Object(), reader);
    return dictionary;
}

bool ObjectGenerator::ReadDictionaryInto(const CachedType* kind, void* dictionary, SerializerReader& reader)
{
    if (reader.NullCheckBeginObject())
        return false;
    if (kind->elementType1 == nullptr || kind->elementType2 == nullptr)
        throw JsonException(&reader, "Dictionary type " + kind->name + " does not name its key and value types");
    ReadPairs(kind, dictionary, reader);
    return true;
}

namespace {

// Whether a dictionary kind (naming its key and value types) takes text keys with number or text
// values straight in: the key's text from the data, the value into the place made for it. The
// text form's keys are member names (ReadDictionaryKey converts ReadMemberNameView's name; a
// text key is that name).
bool DirectPairs(const CachedType* kind)
{
    if (kind->directPairs == 0) {
        const Reflection::DictionaryAdapter* adapter = kind->valueType->Dictionary();
        const CachedType* keyKind = kind->elementType1;
        const CachedType* valueKind = kind->elementType2;
        const Reflection::DirectStorage storage = adapter->ValueStorage();
        kind->directPairs = adapter->KeyedByText() && !keyKind->isNullable && !keyKind->isEnum &&
                                    keyKind->typeCode == Reflection::TypeCode::String && !valueKind->isNullable &&
                                    !valueKind->isEnum &&
                                    ((storage == Reflection::DirectStorage::Scalar && !valueKind->isObject) ||
                                     (storage == Reflection::DirectStorage::Text &&
                                      valueKind->typeCode == Reflection::TypeCode::String))
                                ? 1
                                : 2;
    }
    return kind->directPairs == 1;
}

} // namespace

void ObjectGenerator::ReadPairs(const CachedType* kind, void* dictionary, SerializerReader& reader)
{
    const Reflection::DictionaryAdapter* adapter = kind->valueType->Dictionary();
    // Closed like any object, so that both readers count the level as left.
    if (reader.TryEndObject()) {
        reader.EndObject();
        return;
    }
    const CachedType* valueKind = kind->elementType2;
    const bool inBinary = binary == &reader;
    const bool direct = DirectPairs(kind) && (inBinary || !reader.CachesStrings());
    if (!direct) {
        do
            ReadPair(kind, dictionary, reader);
        while (reader.NextObjectValue());
        reader.EndObject();
        return;
    }
    const bool scalar = valueKind->typeCode != Reflection::TypeCode::String;
    do {
        std::string_view key;
        if (!inBinary) {
            key = reader.ReadMemberNameView();
        } else if (!binary->TryReadInlineKey(key)) {
            ReadPair(kind, dictionary, reader);
            continue;
        }
        if (void* place = adapter->EmplaceTextKey(dictionary, key)) {
            std::string& text = *static_cast<std::string*>(place);
            if (inBinary ? (scalar ? binary->ReadNumberInto(valueKind->typeCode, place) : binary->ReadTextInto(text))
                         : (scalar ? reader.TryReadNumberInto(valueKind, place) : reader.TryReadTextInto(text)))
                continue;
            // A value the general read must convert or refuse.
            adapter->EraseTextKey(dictionary, key);
        }
        Value value = ReadType(valueKind, reader);
        if (!adapter->Add(dictionary, Value::TextView(key), std::move(value)))
            throw JsonException(&reader, "An item with the same key has already been added. Key: " +
                                             (key.empty() ? std::string() : Framework::TextExcerpt(key)));
    } while (inBinary ? binary->Peek() != JsonBinaryTokens::binaryObjectEnd : reader.NextObjectValue());
    if (inBinary)
        binary->EndObject();
    else
        reader.EndObject();
}

// Inlined into the text read's loop, as it stood there.
inline void ObjectGenerator::ReadPair(const CachedType* kind, void* dictionary, SerializerReader& reader)
{
    Value key = reader.ReadDictionaryKey(kind->elementType1, cache);
    if (!key)
        throw JsonException(&reader, "A dictionary key is null");
    // Viewed text outlives the move into the dictionary; owned text is copied for the message.
    const std::string_view viewed = key.IsText() && !key.IsOwnedText() ? key.TextValue() : std::string_view();
    const std::string shown = key.IsOwnedText() ? Framework::TextExcerpt(key.TextValue()) : std::string();
    Value value = ReadType(kind->elementType2, reader);
    if (!kind->valueType->Dictionary()->Add(dictionary, std::move(key), std::move(value)))
        throw JsonException(&reader, "An item with the same key has already been added. Key: " +
                                         (viewed.empty() ? shown : Framework::TextExcerpt(viewed)));
}

void ObjectGenerator::Skip(SerializerReader& reader, std::string_view memberName, const CachedType* owner)
{
    try {
        reader.SkipEntity();
    } catch (const CustomDataSkipped&) {
        throw JsonException(&reader, "Member " + ShownName(memberName) + " of " + owner->name +
                                         " is unknown and holds custom formatter data, which cannot be skipped");
    }
}

GettableSettable* ObjectGenerator::SetMember(const CachedType* kind, void* object, std::string_view name,
                                             GettableSettable* last, SerializerReader& reader)
{
    GettableSettable*& guess = last != nullptr ? last->readAfter : kind->firstRead;
    GettableSettable* member = guess;
    if (member == nullptr || !SameName(member->name, name)) {
        member = kind->FindMember(name);
        if (member == nullptr) {
            Skip(reader, name, kind);
            return last;
        }
        guess = member;
    }
    ReadMember(kind, object, *member, name, reader);
    return member;
}

void ObjectGenerator::SetMember(const CachedType* kind, void* object, std::string_view name,
                                SerializerReader& reader)
{
    GettableSettable* member = kind->FindMember(name);
    if (member == nullptr) {
        Skip(reader, name, kind);
        return;
    }
    ReadMember(kind, object, *member, name, reader);
}

void ObjectGenerator::ReadMember(const CachedType* owner, void* object, GettableSettable& member,
                                 std::string_view name, SerializerReader& reader)
{
    const CachedType* kind = member.memberType;
    switch (member.directStorage) {
    case Reflection::DirectStorage::Scalar:
        if (!kind->isNullable && !kind->isObject) {
            void* field = member.ScalarField(object);
            if (reader.TryReadNumberInto(kind, field))
                return;
            Value read = reader.ReadValue(kind, cache);
            if (!StoreScalar(kind, field, read))
                member.SetValue(object, std::move(read));
            return;
        }
        break;
    case Reflection::DirectStorage::Text:
        if (!kind->isNullable && kind->typeCode == Reflection::TypeCode::String) {
            if (!kind->isEnum && reader.TryReadTextInto(*static_cast<std::string*>(member.ScalarField(object))))
                return;
            Value read = reader.ReadValue(kind, cache);
            if (!StoreText(member.ScalarField(object), read))
                member.SetValue(object, std::move(read));
            return;
        }
        break;
    case Reflection::DirectStorage::Container:
        if (!kind->isNullable && !kind->isArray && (kind->isList || kind->isDictionary) &&
            (kind->customFormatter == nullptr || !reader.SupportsCustomFormatters())) {
            // Emptied first: null leaves the empty container that storing no value gives.
            void* field = member.DirectField(object);
            if (kind->isList)
                ReadSequenceInto(kind, field, reader);
            else
                ReadDictionaryInto(kind, field, reader);
            return;
        }
        break;
    case Reflection::DirectStorage::None: break;
    }
    if (kind->customFormatter != nullptr && kind->readsInPlace && !kind->isArray && !kind->isList &&
        !kind->isDictionary && reader.SupportsCustomFormatters()) {
        // A record held by value is decoded straight into its field (null: its default, as
        // storing no value gives), without a value made and moved in.
        const auto data = reader.ReadCustomData(kind->customFormatter->Size());
        if (void* field = member.ResetForRead(object)) {
            if (data)
                kind->customFormatter->ReadInto(field, *data);
            return;
        }
        member.SetValue(object, data ? kind->customFormatter->ReadData(*data) : Value());
        return;
    }
    if (ReadsInPlace(member.memberType, reader)) {
        Value read;
        if (!ReadInPlace(member.memberType, reader, [&] { return member.ResetForRead(object); }, read))
            member.SetValue(object, std::move(read));
        return;
    }
    if (member.memberType->valueType->IsGeneralObject()) {
        objectMember.assign(name);
        objectMemberOwner = owner;
    }
    member.SetValue(object, ReadType(member.memberType, reader));
}

void ObjectGenerator::SetMember(const CachedType* kind, void* object, int32_t index, SerializerReader& reader)
{
    // An index out of the table gives the empty name, which no member has.
    if (index < 0 || index >= stringCache.LoadedCount()) {
        SetMember(kind, object, stringCache.GetString(index), reader);
        return;
    }
    if (membersByIndex.size() < static_cast<std::size_t>(stringCache.LoadedCount()))
        membersByIndex.resize(static_cast<std::size_t>(stringCache.LoadedCount()));
    auto& [owner, member] = membersByIndex[static_cast<std::size_t>(index)];
    if (owner != kind) {
        owner = kind;
        member = kind->FindMember(stringCache.GetString(index));
    }
    if (member == nullptr) {
        Skip(reader, stringCache.GetString(index), kind);
        return;
    }
    ReadMember(kind, object, *member, stringCache.Loaded()[static_cast<std::size_t>(index)], reader);
}

Value ObjectGenerator::ReadObject(const CachedType* kind, SerializerReader& reader)
{
    const CachedType* memberOwner = std::exchange(objectMemberOwner, nullptr);
    if (reader.NullCheckBeginObject())
        return {};
    ObjectTypeRecord record;
    const std::optional<std::string_view> first = ReadObjectsType(kind, reader, record);
    if (kind->valueType->IsGeneralObject())
        RefuseGeneralObject(kind, memberOwner, reader);
    Value instance = Create(kind, reader);
    ReadMembers(kind, instance.Object(), first, reader);
    return instance;
}

bool ObjectGenerator::ReadsInPlace(const CachedType* kind, const SerializerReader& reader)
{
    return kind->readsInPlace && (kind->customFormatter == nullptr || !reader.SupportsCustomFormatters());
}

template <class Place>
bool ObjectGenerator::ReadInPlace(const CachedType* kind, SerializerReader& reader, Place&& place, Value& value)
{
    const CachedType* memberOwner = std::exchange(objectMemberOwner, nullptr);
    if (binary == &reader && binary->TryBeginPlainObject()) {
        // No type record: exactly the declared kind, as the general steps below find.
        if (kind->valueType->IsGeneralObject())
            RefuseGeneralObject(kind, memberOwner, reader);
        void* object = place();
        if (object == nullptr) {
            value = Create(kind, reader);
            object = value.Object();
        }
        ReadMembersBinary(kind, object, *binary);
        return !value;
    }
    if (reader.NullCheckBeginObject())
        return false;
    const CachedType* declared = kind;
    ObjectTypeRecord record;
    const std::optional<std::string_view> first = ReadObjectsType(kind, reader, record);
    if (kind->valueType->IsGeneralObject())
        RefuseGeneralObject(kind, memberOwner, reader);
    void* object = kind == declared ? place() : nullptr;
    if (object == nullptr) {
        value = Create(kind, reader);
        object = value.Object();
    }
    ReadMembers(kind, object, first, reader);
    return !value;
}

void ObjectGenerator::RefuseGeneralObject(const CachedType* kind, const CachedType* memberOwner,
                                          SerializerReader& reader) const
{
    // The general object type has no members of its own: only a type record says what to make.
    if (kind->valueType->IsGeneralObject())
        throw JsonException(&reader, (memberOwner != nullptr ? "Member " + objectMember + " of " + memberOwner->name
                                                             : std::string("A value")) +
                                         " of type " + kind->name + " holds an object without a type record");
}

Value ObjectGenerator::Create(const CachedType* kind, SerializerReader& reader)
{
    try {
        return kind->valueType->Create();
    } catch (const std::exception& error) {
        throw JsonException(&reader, std::string(error.what()) + " Type: " + kind->name);
    }
}

void ObjectGenerator::ReadMembers(const CachedType* kind, void* object, std::optional<std::string_view> first,
                                  SerializerReader& reader)
{
    GettableSettable* last = nullptr;
    if (first) {
        // Matched in place as the type's usual first member: its name is that member's own.
        if (GettableSettable* usual = kind->firstRead; usual != nullptr && first->data() == usual->name.data()) {
            ReadMember(kind, object, *usual, *first, reader);
            last = usual;
        } else {
            last = SetMember(kind, object, *first, last, reader);
        }
    }
    if (binary == &reader && !first) {
        ReadMembersBinary(kind, object, *binary);
        return;
    }
    if (!reader.TryEndObject()) {
        if (!reader.CachesStrings()) {
            while (reader.NextObjectValue()) {
                // Usually the member that followed the last one before: its name is matched in
                // place, without reading it first.
                GettableSettable* guess = last != nullptr ? last->readAfter : kind->firstRead;
                if (guess != nullptr && guess->plainName && reader.TryReadMemberName(guess->name)) {
                    ReadMember(kind, object, *guess, guess->name, reader);
                    last = guess;
                } else {
                    last = SetMember(kind, object, reader.ReadMemberNameView(), last, reader);
                }
            }
        } else {
            while (reader.NextObjectValue())
                SetMember(kind, object, reader.ReadMemberKey(), reader);
        }
    }
    reader.EndObject();
}

const void* ObjectGenerator::ResolveBinaryMember(const CachedType* kind, int32_t index, void* object)
{
    auto& members = kind->binaryMembers;
    if (kind->binaryTable != binaryTable) {
        kind->binaryTable = binaryTable;
        kind->binaryPlan.clear();
        kind->binaryPlanFlat = true;
    }
    const auto at = static_cast<std::size_t>(index);
    if (at >= members.size())
        members.resize(at + 1);
    CachedType::BinaryMember& entry = members[at];
    if (entry.table != binaryTable) {
        GettableSettable* member = kind->FindMember(stringCache.GetString(index));
        entry = CachedType::BinaryMember{};
        entry.member = member;
        entry.table = binaryTable;
        entry.step = member != nullptr ? stepOther : stepUnknown;
        if (member != nullptr) {
            const CachedType* memberKind = member->memberType;
            if (member->directStorage == Reflection::DirectStorage::Scalar && !memberKind->isNullable &&
                !memberKind->isObject)
                entry.step = stepNumber;
            else if (member->directStorage == Reflection::DirectStorage::Text && !memberKind->isNullable &&
                     memberKind->typeCode == Reflection::TypeCode::String)
                entry.step = stepText;
            if (entry.step != stepOther) {
                entry.code = memberKind->typeCode;
                entry.offset = static_cast<int32_t>(static_cast<char*>(member->ScalarField(object)) -
                                                    static_cast<char*>(object));
            } else if (member->directStorage == Reflection::DirectStorage::None &&
                       memberKind->customFormatter != nullptr && memberKind->readsInPlace && !memberKind->isArray &&
                       !memberKind->isList && !memberKind->isDictionary) {
                // Reset to its default as the general read resets it before decoding.
                if (void* field = member->ResetForRead(object)) {
                    entry.step = stepRecord;
                    entry.offset = static_cast<int32_t>(static_cast<char*>(field) - static_cast<char*>(object));
                    entry.formatter = memberKind->customFormatter;
                    entry.size = memberKind->customFormatter->Size();
                }
            } else if (member->directStorage == Reflection::DirectStorage::None && memberKind->customFormatter == nullptr &&
                       memberKind->readsInPlace && !memberKind->valueType->IsGeneralObject() &&
                       member->ResetForRead(object) != nullptr) {
                entry.step = stepObject;
            } else if (member->directStorage == Reflection::DirectStorage::Container && !memberKind->isNullable &&
                       !memberKind->isArray && (memberKind->isList || memberKind->isDictionary) &&
                       memberKind->customFormatter == nullptr) {
                entry.step = stepContainer;
                // A list of records read in place (no custom data, not the general object).
                if (const CachedType* element = memberKind->elementType1;
                    memberKind->isList && element != nullptr && element->readsInPlace &&
                    element->customFormatter == nullptr && !element->valueType->IsGeneralObject())
                    entry.step = stepRecordList;
                else if (memberKind->isDictionary && memberKind->elementType1 != nullptr &&
                         memberKind->elementType2 != nullptr && DirectPairs(memberKind))
                    entry.step = stepTextPairs;
            }
        }
    }
    return &entry;
}

void ObjectGenerator::ReadMembersBinary(const CachedType* kind, void* object, VsonReader& reader)
{
    const int32_t strings = stringCache.LoadedCount();
    // The entries of an earlier table stay, marked with its number, so that a long table does
    // not clear and fill again a long list of entries for every read.
    if (kind->binaryTable != binaryTable) {
        kind->binaryTable = binaryTable;
        kind->binaryPlan.clear();
        kind->binaryPlanFlat = true;
    }
    auto& plan = kind->binaryPlan;
    // The plan's next step and end, kept across the plain steps; taken again after anything that
    // may read a nested object of this kind (which may grow the plan and move it; within one tree
    // it never shrinks). The lambdas that touch them are always inlined: a closure left out of
    // line makes the compiler keep the loop's variables in memory.
    const CachedType::PlanStep* planData = plan.data();
    const CachedType::PlanStep* next = planData;
    const CachedType::PlanStep* planEnd = planData + plan.size();
    const auto retakePlan = [&]() __attribute__((always_inline)) {
        const std::ptrdiff_t done = next - planData;
        planData = plan.data();
        next = planData + done;
        planEnd = planData + plan.size();
    };
    // The read position, handed to the reader around every call that reads through it.
    const uint8_t* at = reader.Cursor();
    const uint8_t* const end = reader.DataEnd();
    const auto call = [&](auto&& read) __attribute__((always_inline)) {
        reader.Seek(at);
        read();
        at = reader.Cursor();
        retakePlan();
    };
    for (;;) {
        const CachedType::BinaryMember* entry;
        int32_t index;
        // Usually the key of the plan's next member: matched as it stands in the data.
        if (next != planEnd && VsonReader::KeyAt(at, end, next->key)) {
            entry = &next->entry;
            index = next->index;
        } else if (VsonReader::ObjectEndAt(at, end)) {
            break;
        } else {
            reader.Seek(at);
            index = reader.MemberKey();
            at = reader.Cursor();
            if (index < 0 || index >= strings) {
                call([&] { SetMember(kind, object, index, reader); });
                continue;
            }
            if (next != planEnd && next->index == index) {
                entry = &next->entry;
            } else {
                const auto slot = static_cast<std::size_t>(index);
                const auto& members = kind->binaryMembers;
                entry = slot < members.size() && members[slot].table == binaryTable
                            ? &members[slot]
                            : static_cast<const CachedType::BinaryMember*>(ResolveBinaryMember(kind, index, object));
                if (next == planEnd) {
                    plan.push_back({index, VsonReader::ShortMemberKey(index), *entry});
                    kind->binaryPlanFlat = kind->binaryPlanFlat && plan.back().key >= 0 &&
                                           (entry->step == stepNumber || entry->step == stepText);
                    retakePlan();
                }
            }
        }
        ++next;
        // The general read below takes whatever these leave unread.
        char* field = static_cast<char*>(object) + entry->offset;
        GettableSettable* member = entry->member;
        // The two commonest steps by a branch each, which follows the plan's pattern better than
        // the jump of a switch.
        const uint8_t kindOfStep = entry->step;
        if (kindOfStep == stepNumber) {
            if (VsonReader::NumberAt(at, end, entry->code, field))
                continue;
        } else if (kindOfStep == stepText) {
            if (reader.TextAt(at, end, *reinterpret_cast<std::string*>(field)))
                continue;
        } else switch (kindOfStep) {
        case stepUnknown: call([&] { Skip(reader, stringCache.GetString(index), kind); }); continue;
        case stepRecord:
            // Decoding assigns the whole record, as resetting it first and decoding would.
            if (const uint8_t* data = VsonReader::CustomAt(at, end, entry->size)) {
                entry->formatter->ReadInto(field, {data, static_cast<std::size_t>(entry->size)});
                continue;
            }
            break;
        case stepObject:
            // A record held by value without a type record: reset and read in place, as the
            // general in-place read does.
            if (reader.PlainObjectAt(at, end)) {
                objectMemberOwner = nullptr;
                const CachedType* recordKind = member->memberType;
                void* place = member->ResetForRead(object);
                if (recordKind->binaryTable == binaryTable && recordKind->binaryPlanFlat &&
                    !recordKind->binaryPlan.empty()) {
                    if (const uint8_t* after = ReadFlatRecord(recordKind->binaryPlan.data(),
                                                              recordKind->binaryPlan.size(), place, at, end, reader)) {
                        at = after;
                        continue;
                    }
                }
                call([&] { ReadMembersBinary(recordKind, place, reader); });
                continue;
            }
            break;
        case stepContainer:
            // Emptied first: null leaves the empty container that storing no value gives.
            call([&] {
                void* container = member->DirectField(object);
                if (member->memberType->isList)
                    ReadSequenceInto(member->memberType, container, reader);
                else
                    ReadDictionaryInto(member->memberType, container, reader);
            });
            continue;
        case stepTextPairs: {
            // ReadDictionaryInto's direct pairs (text keys written in place), without its general
            // steps; from the first pair they do not take, the general read takes the rest.
            const CachedType* dictionaryKind = member->memberType;
            void* dictionary = member->DirectField(object);
            if (at >= end || *at != JsonBinaryTokens::binaryObjectBegin) {
                call([&] { ReadDictionaryInto(dictionaryKind, dictionary, reader); });
                continue;
            }
            reader.OpenAt(++at);
            const Reflection::DictionaryAdapter* adapter = dictionaryKind->valueType->Dictionary();
            const CachedType* valueKind = dictionaryKind->elementType2;
            const bool scalar = valueKind->typeCode != Reflection::TypeCode::String;
            while (!reader.ObjectEndConsumed(at, end)) {
                const uint8_t* pair = at;
                std::string_view key;
                if (at < end && *at >= JsonBinaryTokens::stringToken8b && *at <= JsonBinaryTokens::stringToken32b &&
                    VsonReader::InlineTextAt(at, end, *at, key)) {
                    if (void* place = adapter->EmplaceTextKey(dictionary, key)) {
                        if (scalar ? VsonReader::NumberAt(at, end, valueKind->typeCode, place)
                                   : reader.TextAt(at, end, *static_cast<std::string*>(place)))
                            continue;
                        adapter->EraseTextKey(dictionary, key);
                    }
                }
                at = pair;
                call([&] { ReadPairs(dictionaryKind, dictionary, reader); });
                break;
            }
            retakePlan();
            continue;
        }
        case stepRecordList: {
            // ReadSequenceInto's counted read of records, without its general steps.
            const CachedType* listKind = member->memberType;
            void* list = member->DirectField(object);
            int32_t count;
            if (!reader.CountedArrayAt(at, end, count)) {
                call([&] { ReadSequenceInto(listKind, list, reader); });
                continue;
            }
            if (count > 0) {
                if (count > end - at) {
                    reader.Seek(at);
                    throw JsonSyntaxError::CreateUnexpectedEndOfStream(&reader);
                }
                const CachedType* element = listKind->elementType1;
                const Reflection::SequenceAdapter* adapter = listKind->valueType->Sequence();
                adapter->Reserve(list, static_cast<std::size_t>(count));
                // Records whose plan holds only numbers and text are read here, each member as the
                // plan predicts; the first thing it does not predict (another order, a missing or
                // further member, a value the steps leave) sends the record from its start to the
                // member loop, which stores the same values again and decides the rest.
                const CachedType::PlanStep* flat = nullptr;
                std::size_t flatSize = 0;
                const auto takeFlatPlan = [&] {
                    const bool current = element->binaryTable == binaryTable && element->binaryPlanFlat;
                    flat = current && !element->binaryPlan.empty() ? element->binaryPlan.data() : nullptr;
                    flatSize = element->binaryPlan.size();
                };
                takeFlatPlan();
                for (int32_t i = 0; i < count; ++i) {
                    if (reader.PlainObjectAt(at, end)) {
                        objectMemberOwner = nullptr;
                        if (void* place = adapter->Emplace(list)) {
                            if (flat != nullptr) {
                                if (const uint8_t* after = ReadFlatRecord(flat, flatSize, place, at, end, reader)) {
                                    at = after;
                                    continue;
                                }
                            }
                            reader.Seek(at);
                            ReadMembersBinary(element, place, reader);
                            at = reader.Cursor();
                            takeFlatPlan();
                            continue;
                        }
                        reader.Seek(at);
                        Value created = Create(element, reader);
                        ReadMembersBinary(element, created.Object(), reader);
                        adapter->Add(list, std::move(created));
                        at = reader.Cursor();
                        takeFlatPlan();
                        continue;
                    }
                    call([&] {
                        Value read;
                        if (!ReadInPlace(element, reader, [&] { return adapter->Emplace(list); }, read))
                            adapter->Add(list, std::move(read));
                    });
                    takeFlatPlan();
                }
            }
            reader.Seek(at);
            reader.EndArray();
            retakePlan();
            continue;
        }
        default: break;
        }
        call([&] { ReadMember(kind, object, *member, stringCache.Loaded()[static_cast<std::size_t>(index)], reader); });
    }
    reader.Seek(at);
    reader.EndObject();
}

std::optional<std::string_view> ObjectGenerator::ReadObjectsType(const CachedType*& kind, SerializerReader& reader,
                                                                 ObjectTypeRecord& record)
{
    if (reader.TryEndObject())
        return std::nullopt;
    // The member objects of this type began with last time is no type record (its name is not
    // empty): matched in place, as ReadMembers matches the rest.
    if (const GettableSettable* first = kind->firstRead;
        first != nullptr && first->plainName && reader.TryReadMemberName(first->name))
        return std::string_view(first->name);
    record.viewWanted = true;
    if (!reader.ReadObjectsType(record)) {
        if (record.firstMemberView)
            return record.firstMemberView;
        if (record.firstMemberName)
            return std::string_view(*record.firstMemberName);
        return std::nullopt;
    }
    const std::string name = GetTypeQualifiedName(reader, record);
    const CachedType* recorded = cache.FindType(std::string_view(name));
    if (recorded == nullptr)
        throw JsonException(&reader, "Unknown type: " + ShownName(name));
    if (typeFilter && !typeFilter(recorded->valueType))
        throw JsonException(&reader, "Type not allowed here: " + ShownName(name));
    // Data may only name a registered type that fits where it stands, checked before
    // anything is made.
    if (!kind->valueType->IsAssignableFrom(recorded->valueType) || !recorded->isObject || recorded->isArray ||
        recorded->isList || recorded->isDictionary)
        throw JsonTypeMismatch(&reader, kind->valueType, recorded->valueType);
    kind = recorded;
    return std::nullopt;
}

std::string ObjectGenerator::GetTypeQualifiedName(SerializerReader& reader, const ObjectTypeRecord& record)
{
    if (!HasOption(options, JsonOptions::TYPE_NAME_LOOKUP))
        return record.typeName.value_or(std::string());
    if (record.typeName) {
        typeNameLookup.push_back(*record.typeName);
        return *record.typeName;
    }
    if (record.typeNumber < 0 || static_cast<std::size_t>(record.typeNumber) >= typeNameLookup.size())
        throw JsonException(&reader, "Wrong type lookup format: " + std::to_string(record.typeNumber));
    return typeNameLookup[static_cast<std::size_t>(record.typeNumber)];
}

} // namespace VorluneJson
