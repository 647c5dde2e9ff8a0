/*
 * Turns an enumeration value into text, preferring marked names. ToPreferredString goes straight
 * to PlainName for types that aren't enabled; otherwise it reads a name map that BuildCache fills
 * on first use.
 */
#include "EnumPref.h"

namespace Zividuz::Engine {

// Keyed by the descriptor's address, so a type must keep one descriptor for as long as its entry
// is used.
std::unordered_map<const EnumPrefType*, EnumPref::PreferredNames> EnumPref::cache;

std::string EnumPrefType::PlainName(int64_t value) const
{
    for (const Member& member : members)
        if (member.value == value)
            return member.name;
    return std::to_string(value);
}

std::string EnumPref::ToPreferredString(const EnumPrefType* type, int64_t value)
{
    if (type == nullptr)
        throw EngineException("The value is not enum.");
    if (!type->enabled)
        return type->PlainName(value);
    auto found = cache.find(type);
    const PreferredNames& names = found != cache.end() ? found->second : BuildCache(*type);
    const auto name = names.find(static_cast<int32_t>(value));
    return name != names.end() ? name->second : type->PlainName(value);
}

const EnumPref::PreferredNames& EnumPref::BuildCache(const EnumPrefType& type)
{
    PreferredNames names;
    for (const EnumPrefType::Member& member : type.members)
        if (member.preferred)
            names[static_cast<int32_t>(member.value)] = member.name;
    // The returned reference survives later insertions, because unordered_map doesn't move its
    // elements when it rehashes.
    return cache[&type] = std::move(names);
}

} // namespace Zividuz::Engine
