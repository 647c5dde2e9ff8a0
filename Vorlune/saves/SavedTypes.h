#pragma once
// The table of every save record class, in the fixed order the cache is built in. Each entry
// is filled when its class registers its record; entries not yet filled are pending. A record
// of a class the table does not name comes after the table, in the order registered.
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

    // Fills the entry of the live class named `name` with its record class, or adds the record
    // after the table for a name outside it. A name given another record already fails.
    static void Add(std::string_view name, const Reflection::Type* record);
    // The filled entries' record classes in table order, then the added ones: what the cache is
    // built from.
    static std::vector<const Reflection::Type*> Types();
    static std::vector<std::string_view> Pending();
};

} // namespace Zividuz::Saves
