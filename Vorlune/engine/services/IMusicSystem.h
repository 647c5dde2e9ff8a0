/*
 * Lets a holder update the music and destroy it through this base.
 */
#pragma once

namespace Zividuz::Engine {

class IMusicSystem {
public:
    virtual ~IMusicSystem() = default;
    virtual void Update() = 0;
};

} // namespace Zividuz::Engine
