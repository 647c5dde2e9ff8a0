#pragma once
// The world a restored mechanism runs in: the one the restore provides (a headless world), else
// one over the game, which the device keeps.
#include "gameplay/objects/mechanisms/IMechanismWorld.h"

#include "engine/errors/EngineException.h"
#include "saves/DataInstances.h"
#include "saves/DataModel.h"

#include <memory>
#include <string>

namespace Zividuz::Gameplay::Objects {

inline IMechanismWorld& RestoringWorld(Saves::DataInstances& instances, Saves::World* game,
                                       std::unique_ptr<IMechanismWorld>& owned, const char* record)
{
    if (IMechanismWorld* provided = instances.Service<IMechanismWorld>())
        return *provided;
    if (!game)
        throw Engine::EngineException(std::string(record) + ": no level to restore into.");
    owned = MakeGameMechanismWorld(*game);
    return *owned;
}

} // namespace Zividuz::Gameplay::Objects
