#pragma once
// Names enumeration values by the name their authors marked as preferred, where several
// names share one value. The type marker EnumPrefEnableAttribute turns it on; the member
// marker EnumPrefAttribute marks a preferred name (both are registry markers:
// type.Mark<EnumPrefEnableAttribute>(), type.Enumerator(...).Mark<EnumPrefAttribute>()).
// The plain name of a value, used when a type is not marked or a value has no marked name,
// is its first name in declaration order (as everywhere the game turns an enumeration into
// text, so any alias reads back), or its decimal number when it has no name.
#include "Reflection.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>

namespace Zividuz::Engine {

struct EnumPrefEnableAttribute {};
struct EnumPrefAttribute {};

class EnumPref {
public:
    using PreferredNames = std::unordered_map<int32_t, std::string>;

    template <class E>
    static std::string ToPreferredString(E value)
    {
        static_assert(std::is_enum_v<E>, "The value is not enum.");
        return ToPreferredString(Reflection::Value::From(value));
    }
    // For values that arrive untyped (scripts): raises EngineException "The value is not
    // enum." unless the value is of an enumeration type.
    static std::string ToPreferredString(const Reflection::Value& value);
    // Value → marked name, members in declaration order (a later marked name for a value
    // wins); added to the cache for the type. Main thread only, like the cache.
    static const PreferredNames& BuildCache(const Reflection::Type* type);
    static std::string PlainName(const Reflection::Type* type, int64_t value);

private:
    static std::unordered_map<const Reflection::Type*, PreferredNames> cache;
};

} // namespace Zividuz::Engine
