#pragma once
#include "engine/services/GameSystem.h"
#include "engine/objects/Owned.h"

#include <functional>

namespace Zividuz::Engine {

class GameModeParams;

// The makers of the four game modes. Each world's subsystem sets its maker when it starts;
// an empty maker means that mode does not exist in this build.
class GameModes {
public:
    using GameModeMaker = std::function<Owned<GameSystem>(GameModeParams&)>;

    static inline GameModeMaker createMenu;
    static inline GameModeMaker createGame;
    static inline GameModeMaker createSandbox;
    static inline GameModeMaker create3DAnimationsConverter;
};

} // namespace Zividuz::Engine
