/*
 * Turns an enumeration value into text, preferring a marked member name. A type with the enabling
 * marker gets its value-to-name map on the first lookup and reuses it; other types, and values
 * without a marked name, fall back to the plain name.
 */
#include "engine/text/EnumPref.h"

#include "engine/errors/EngineException.h"

namespace Zividuz::Engine {

std::unordered_map<const Reflection::Type*, EnumPref::PreferredNames> EnumPref::cache;

std::string EnumPref::PlainName(const Reflection::Type* type, int64_t value)
{
    const Reflection::EnumInfo& info = *type->Enum();
    if (const Reflection::EnumMember* member = info.FindValue(static_cast<uint64_t>(value)))
        return member->name;
    // Signedness decides the text: a value of -1 prints as -1 for a signed type and as
    // 18446744073709551615 for an unsigned one.
    return info.IsSigned() ? std::to_string(value) : std::to_string(static_cast<uint64_t>(value));
}

std::string EnumPref::ToPreferredString(const Reflection::Value& value)
{
    const Reflection::Type* type = value.GetType();
    if (type == nullptr || !type->IsEnum())
        throw EngineException("The value is not enum.");
    if (!type->Markers().Has<EnumPrefEnableAttribute>())
        return PlainName(type, value.Int());
    const auto found = cache.find(type);
    // The reference stays good when other types are cached later, because a rehash of
    // unordered_map does not move its elements.
    const PreferredNames& names = found != cache.end() ? found->second : BuildCache(type);
    const auto name = names.find(static_cast<int32_t>(value.Int()));
    return name != names.end() ? name->second : PlainName(type, value.Int());
}

const EnumPref::PreferredNames& EnumPref::BuildCache(const Reflection::Type* type)
{
    const Reflection::EnumInfo& info = *type->Enum();
    PreferredNames names;
    for (const Reflection::EnumMember& member : info.Members())
        if (member.markers.Has<EnumPrefAttribute>())
            names[static_cast<int32_t>(info.FindName(member.name)->bits)] = member.name; // the name read back
    return cache[type] = std::move(names);
}

} // namespace Zividuz::Engine
