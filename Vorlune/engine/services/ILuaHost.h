#pragma once
#include "engine/services/ILuaState.h"

namespace Zividuz::Engine {

// The engine's Lua state: the script the engine script loads, with its "update" (each logic
// step, after a collection step) and "drawUI" (each frame of the interface pass).
class ILuaHost : public ILuaState {
public:
    virtual void CollectGarbageStep() = 0;
    virtual void CallUpdate() = 0;
    virtual void CallDrawUI() = 0;
};

} // namespace Zividuz::Engine
