#pragma once
#include "MarkerSet.h"
#include "TypeCode.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Reflection {

class Type;
class Value;

struct EnumMember {
    std::string name;
    uint64_t bits = 0; // the value, sign-extended to 64 bits for signed enumerations
    MarkerSet markers;
};

// Names and values of an enumeration, in declaration order.
class EnumInfo {
public:
    TypeCode Underlying() const { return underlying; }
    bool IsSigned() const { return IsSignedIntegerCode(underlying); }
    const std::vector<EnumMember>& Members() const { return members; }
    // Ascending by value; members of equal value keep their declaration order.
    std::vector<const EnumMember*> SortedByValue() const;
    const EnumMember* FindName(std::string_view name) const;
    // The first member in declaration order with this value, or nullptr.
    const EnumMember* FindValue(uint64_t bits) const;
    // A value of the enumeration from any number, named or not, truncated to the underlying
    // width as a cast would.
    Value FromBits(uint64_t bits) const;

private:
    template <class T>
    friend class TypeBuilder;

    const Type* type = nullptr;
    TypeCode underlying = TypeCode::Int32;
    std::vector<EnumMember> members;
};

} // namespace Reflection
