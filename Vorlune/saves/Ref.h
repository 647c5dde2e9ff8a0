#pragma once
// A reference between saved objects: the object's index in the save's instance table.
#include "Reflection.h"
#include "VorluneModule.h"

#include <cstdint>
#include <vector>

namespace Zividuz::Saves {

struct Ref {
    // Indices count from 1; 0 or less, or beyond the table, stand for no object.
    int32_t i = -1;

    static constexpr int32_t invalidIndex = -1;
    static Ref INVALID() { return Ref{}; }

    bool operator==(const Ref&) const = default;

    static void Describe(Reflection::TypeBuilder<Ref>& type)
    {
        type.Name("Zividuz.Saves.Ref", vorluneModule);
        type.Field("i", &Ref::i);
    }
};

using RefList = std::vector<Ref>;

} // namespace Zividuz::Saves
