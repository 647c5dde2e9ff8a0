#pragma once

namespace Zividuz::Engine {

class Logger;

// What the program entry needs of the game host it creates and runs.
class IEngineHost {
public:
    virtual ~IEngineHost() = default;
    // The frame loop, until the window closes or the game exits.
    virtual void Run() = 0;
    // The host's log, or null when it has none.
    virtual Logger* Log() = 0;
    virtual void Dispose() = 0;
};

} // namespace Zividuz::Engine
