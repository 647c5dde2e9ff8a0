#pragma once
// The root record of a save: what a checkpoint keeps of the running game world. A saved root
// names its run-time type in the payload, so a record derived from this one comes back as
// itself.
#include "Reflection.h"
#include "VorluneModule.h"

namespace Zividuz::Gameplay {

class GameWorldData {
public:
    virtual ~GameWorldData() = default;

    static void Describe(Reflection::TypeBuilder<GameWorldData>& type)
    {
        type.Name("Zividuz.Gameplay.GameWorld+Data", vorluneModule);
    }
};

} // namespace Zividuz::Gameplay
