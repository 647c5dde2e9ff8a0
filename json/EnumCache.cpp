/*
 * Turns stored numbers and texts into values of one enumeration. The constructor fills a table
 * keyed by bits and one keyed by text, and the text overload of Parse looks there before it reads
 * a number. Unnamed integers are accepted too, provided FitsUnderlying finds them in the range of
 * the underlying type. Signed and unsigned numbers travel as the same 64-bit pattern, negative
 * ones sign-extended.
 */
#include "EnumCache.h"

#include "NumberText.h"
#include "Reflection.h"

#include <utility>

namespace VorluneJson {

namespace {

// Whether an integer fits the underlying type of the enumeration; gives its bits.
bool FitsUnderlying(Reflection::TypeCode code, bool isNegative, int64_t signedValue, uint64_t unsignedValue,
                    uint64_t& bits)
{
    using Reflection::TypeCode;
    // The sample only carries the type to test against. For SByte, -1 fits and gives 64 set bits,
    // while 200 is refused because the range ends at 127.
    auto fits = [&](auto sample) {
        using I = decltype(sample);
        if (isNegative) {
            if (!std::in_range<I>(signedValue))
                return false;
            bits = static_cast<uint64_t>(signedValue);
            return true;
        }
        if (!std::in_range<I>(unsignedValue))
            return false;
        bits = unsignedValue;
        return true;
    };
    switch (code) {
    case TypeCode::SByte: return fits(int8_t{});
    case TypeCode::Byte: return fits(uint8_t{});
    case TypeCode::Int16: return fits(int16_t{});
    case TypeCode::UInt16: return fits(uint16_t{});
    case TypeCode::Int32: return fits(int32_t{});
    case TypeCode::UInt32: return fits(uint32_t{});
    case TypeCode::Int64: return fits(int64_t{});
    default: return fits(uint64_t{});
    }
}

} // namespace

EnumCache::EnumCache(const Reflection::Type* enumType)
    : enumType(enumType), underlyingType(enumType->Enum()->Underlying())
{
    const Reflection::EnumInfo& info = *enumType->Enum();
    for (const Reflection::EnumMember* member : info.SortedByValue()) {
        strValues.emplace(member->name, member->bits);
        // An emplace leaves an existing key alone, so when names share a number only the first in
        // sorted order enters it, along with its decimal text.
        if (numbers.emplace(member->bits, member->bits).second) {
            const std::string number = info.IsSigned() ? std::to_string(static_cast<int64_t>(member->bits))
                                                       : std::to_string(member->bits);
            strValues.emplace(number, member->bits);
        }
    }
}

std::optional<Reflection::Value> EnumCache::Parse(const Reflection::Value& stored) const
{
    const Reflection::EnumInfo& info = *enumType->Enum();
    // A dictionary key holds the text form, where an unnamed value is its number.
    if (stored.IsText())
        return Parse(stored.TextValue());
    const Reflection::TypeCode code = stored.Code();
    if (!Reflection::IsIntegerCode(code))
        return std::nullopt;
    const bool isNegative = Reflection::IsSignedIntegerCode(code) && stored.Int() < 0;
    uint64_t bits = 0;
    // Both readings of the number are passed and isNegative picks the one that counts, so an
    // unsigned 65535 is refused for Int16 instead of wrapping to -1.
    if (!FitsUnderlying(underlyingType, isNegative, stored.Int(), stored.UInt(), bits))
        return std::nullopt;
    if (auto it = numbers.find(bits); it != numbers.end())
        return info.FromBits(it->second);
    return info.FromBits(bits);
}

std::optional<Reflection::Value> EnumCache::Parse(std::string_view text) const
{
    const Reflection::EnumInfo& info = *enumType->Enum();
    if (auto it = strValues.find(std::string(text)); it != strValues.end())
        return info.FromBits(it->second);
    uint64_t bits = 0;
    // Zero and positive texts go on to the unsigned parse, which also reaches numbers above the
    // Int64 maximum, such as 18446744073709551615 for UInt64.
    if (auto negative = NumberText::ParseSigned(text); negative && *negative < 0) {
        if (!FitsUnderlying(underlyingType, true, *negative, 0, bits))
            return std::nullopt;
    } else if (auto positive = NumberText::ParseUnsigned(text)) {
        if (!FitsUnderlying(underlyingType, false, 0, *positive, bits))
            return std::nullopt;
    } else {
        return std::nullopt;
    }
    return info.FromBits(bits);
}

} // namespace VorluneJson
