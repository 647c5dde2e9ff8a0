#pragma once

namespace Zividuz::Engine {

// A level's graph script as the game world keeps it.
class ILevelScript {
public:
    virtual ~ILevelScript() = default;
};

} // namespace Zividuz::Engine
