#pragma once
#include "EnumCache.h"
#include "GettableSettable.h"
#include "TypeCode.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Reflection {
class Type;
}

namespace VorluneJson {

class CustomJsonFormatter;

// What the serializer knows of one type (ReflectionCache::CachedType). Fixed once made;
// only the members' _tmpStrId change during a binary write, and the order text reads met the
// members in is remembered (firstRead, GettableSettable::readAfter), as is a list's length.
class CachedType {
public:
    // The type itself; for a nullable type the nullable type.
    const Reflection::Type* type = nullptr;
    // The type the other fields describe: the wrapped type of a nullable, else `type`.
    const Reflection::Type* valueType = nullptr;
    std::string name;
    bool isNullable = false;
    bool isArray = false;
    bool isEnum = false;
    bool isList = false;
    bool isGenericList = false;
    bool isDictionary = false;
    bool isPrimitive = false;
    bool isObject = false;
    Reflection::TypeCode typeCode = Reflection::TypeCode::Empty;
    Reflection::TypeCode matchTypeCode = Reflection::TypeCode::Empty;
    const CachedType* elementType1 = nullptr;
    const CachedType* elementType2 = nullptr;
    CustomJsonFormatter* customFormatter = nullptr;
    std::unique_ptr<EnumCache> enumCache;
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>()(text); }
    };
    std::unordered_map<std::string, GettableSettable*, NameHash, std::equal_to<>> memberMap;
    std::vector<std::unique_ptr<GettableSettable>> members;
    mutable GettableSettable* firstRead = nullptr;
    // A list kind: the length the last text read of one found (text states no lengths).
    mutable std::size_t lastTextLength = 0;
    // Whether a value of this type may be read straight into storage holding a default-made one
    // (a list's new element, a field): a record made by its parameterless constructor.
    bool readsInPlace = false;

    // Binary reads: the member each string-table index names, resolved on first use for the
    // document `binaryTable` numbers (see ObjectGenerator); an entry holds the number of the table
    // it was resolved for.
    struct BinaryMember {
        GettableSettable* member = nullptr;
        // A record held by value that its formatter decodes in place.
        CustomJsonFormatter* formatter = nullptr;
        // The field's place in the object for numbers, text and records.
        int32_t offset = 0;
        int32_t size = 0;
        uint64_t table = 0;
        // How the member's value is stored (see ObjectGenerator), and for a number the field's
        // type code.
        uint8_t step = 0;
        Reflection::TypeCode code = Reflection::TypeCode::Empty;
    };
    mutable std::vector<BinaryMember> binaryMembers;
    // The same entries in the order the first object of the kind listed its members, with their
    // indices: the order the others usually follow.
    struct PlanStep {
        int32_t index = -1;
        // The key's bytes (VsonReader::ShortMemberKey).
        int32_t key = -1;
        BinaryMember entry;
    };
    mutable std::vector<PlanStep> binaryPlan;
    // Whether the plan holds only numbers and text (keys of two bytes), which records in a list
    // read without the member loop.
    mutable bool binaryPlanFlat = true;
    mutable uint64_t binaryTable = 0;
    // A dictionary kind: whether reads fill it straight from text keys (0: not decided yet,
    // 1: yes, 2: no).
    mutable uint8_t directPairs = 0;

    GettableSettable* FindMember(std::string_view memberName) const
    {
        auto it = memberMap.find(memberName);
        return it != memberMap.end() ? it->second : nullptr;
    }
};

} // namespace VorluneJson
