#pragma once
// Names enumeration values by the name their authors marked as preferred, where several
// names share one value. EnumPrefEnable on the type turns it on; EnumPref marks a member.
// The plain name of a value, used when a type is not marked or a value has no marked name,
// is its first name in declaration order (the rule every enumeration-to-text conversion of
// the game follows, so any alias reads back), or its decimal number when it has none.
#include "EngineException.h"

#include <cstdint>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace Zividuz::Engine {

struct EnumPrefEnableAttribute {};
struct EnumPrefAttribute {};

// One enumeration as EnumPref sees it: whether it carries EnumPrefEnable, and its members in
// declaration order with their EnumPref marks.
struct EnumPrefType {
    struct Member {
        std::string name;
        int64_t value = 0;
        bool preferred = false;
    };
    bool enabled = false;
    std::vector<Member> members;

    std::string PlainName(int64_t value) const;
};

// Specialised beside each enumeration that uses EnumPref: static const EnumPrefType& Type().
template <class E>
struct EnumPrefDescription;

class EnumPref {
public:
    using PreferredNames = std::unordered_map<int32_t, std::string>;

    template <class E>
    static std::string ToPreferredString(E value)
    {
        static_assert(std::is_enum_v<E>, "The value is not enum.");
        return ToPreferredString(&EnumPrefDescription<E>::Type(), static_cast<int64_t>(value));
    }
    // For values that arrive untyped (scripts): a missing type raises "The value is not enum.".
    static std::string ToPreferredString(const EnumPrefType* type, int64_t value);
    // Value → marked name, in declaration order (a later marked name for a value wins); kept
    // in the cache for the type. Main thread only.
    static const PreferredNames& BuildCache(const EnumPrefType& type);

private:
    static std::unordered_map<const EnumPrefType*, PreferredNames> cache;
};

} // namespace Zividuz::Engine
