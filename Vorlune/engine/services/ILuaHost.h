#pragma once

namespace Zividuz::Engine {

// A running Lua state of the engine with its registered "update" and "drawUI" functions.
class ILuaHost {
public:
    virtual ~ILuaHost() = default;
    virtual void CollectGarbageStep() = 0;
    virtual void CallUpdate() = 0;
    virtual void CallDrawUI() = 0;
};

} // namespace Zividuz::Engine
