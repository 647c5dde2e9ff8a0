#pragma once
// The base of a save's root record. Saves keep and pass roots by this base; the game's own root
// class (and the declared type a payload is written as) is registered with the save serializer.
#include "Reflection.h"

namespace Zividuz::Saves {

class SaveRoot {
public:
    virtual ~SaveRoot() = default;

    static void Describe(Reflection::TypeBuilder<SaveRoot>& type);
};

} // namespace Zividuz::Saves
