/*
 * Looks up, orders and creates enumeration values held as 64-bit patterns. Signed and unsigned
 * enumerations share this storage, so incoming bits pass through Normalise before they are
 * compared or wrapped.
 */
#include "EnumInfo.h"

#include "Value.h"

#include <algorithm>

namespace Reflection {

namespace {

// Truncates to the underlying width, then sign- or zero-extends, as a cast to the enumeration
// and back would.
uint64_t Normalise(uint64_t bits, TypeCode underlying)
{
    // For SByte, 0xFF becomes 64 one-bits, meaning -1; for Byte, 0x1FF becomes 0xFF. Types already
    // 64 bits wide fall to the default unchanged.
    switch (underlying) {
    case TypeCode::SByte: return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int8_t>(bits)));
    case TypeCode::Byte: return static_cast<uint8_t>(bits);
    case TypeCode::Int16: return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int16_t>(bits)));
    case TypeCode::UInt16: return static_cast<uint16_t>(bits);
    case TypeCode::Int32: return static_cast<uint64_t>(static_cast<int64_t>(static_cast<int32_t>(bits)));
    case TypeCode::UInt32: return static_cast<uint32_t>(bits);
    default: return bits;
    }
}

} // namespace

std::vector<const EnumMember*> EnumInfo::SortedByValue() const
{
    std::vector<const EnumMember*> sorted;
    sorted.reserve(members.size());
    for (const EnumMember& member : members)
        sorted.push_back(&member);
    const bool isSigned = IsSigned();
    std::stable_sort(sorted.begin(), sorted.end(), [isSigned](const EnumMember* a, const EnumMember* b) {
        // Compared as unsigned, -1 would sort after every positive value.
        return isSigned ? static_cast<int64_t>(a->bits) < static_cast<int64_t>(b->bits) : a->bits < b->bits;
    });
    // The pointers refer into members, so they hold only while that vector is unchanged.
    return sorted;
}

const EnumMember* EnumInfo::FindName(std::string_view name) const
{
    for (const EnumMember& member : members)
        if (member.name == name)
            return &member;
    return nullptr;
}

const EnumMember* EnumInfo::FindValue(uint64_t bits) const
{
    // Member bits are stored sign-extended, so without this step 0xFF would miss an SByte member
    // of value -1.
    bits = Normalise(bits, underlying);
    for (const EnumMember& member : members)
        if (member.bits == bits)
            return &member;
    return nullptr;
}

Value EnumInfo::FromBits(uint64_t bits) const
{
    return Value::Unsigned(type, Normalise(bits, underlying));
}

} // namespace Reflection
