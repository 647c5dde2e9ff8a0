#pragma once
// The table of every save record class, in the fixed order the cache is built in. Each entry
// is filled when its class registers its record; entries not yet filled are pending.
#include "Reflection.h"

#include <array>
#include <string_view>
#include <vector>

namespace Zividuz::Saves {

class SavedTypes {
public:
    static constexpr size_t count = 158;
    // The live class of each entry ("A::B": class B nested in A).
    static const std::array<std::string_view, count>& Names();

    // Fills the entry of the live class named `name` with its record class. A name outside the
    // table, or an entry filled already, fails.
    static void Add(std::string_view name, const Reflection::Type* record);
    // The filled entries' record classes, in table order: what the cache is built from.
    static std::vector<const Reflection::Type*> Types();
    static std::vector<std::string_view> Pending();
};

} // namespace Zividuz::Saves
