#pragma once
#include "engine/objects/ScriptObject.h"
#include "engine/services/LuaValue.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Zividuz::Engine {

// One Lua state with its script. Once loading, running or a call fails, the error has been
// shown once, IsFatalError is set and no script code runs again.
class ILuaState {
public:
    static constexpr int32_t noReference = -1;

    virtual ~ILuaState() = default;
    // A global function that hands the object to the script in a handle of the type named by
    // its registry full name (or of its nearest bound base).
    virtual void AddObjAccessor(std::string_view typeName, std::string_view globalName, ScriptObject object) = 0;
    // Loads and runs the chunk; false after a load or run error.
    virtual bool Init(const std::string& code, const std::string& chunkName) = 0;
    // A registry reference to the global's current value, noReference when it is nil.
    virtual int32_t GetGlobalReference(std::string_view globalName) = 0;
    virtual void ReleaseReference(int32_t reference) = 0;
    // Calls the global without arguments when it is a function.
    virtual void Call(std::string_view globalName) = 0;
    // Calls the referenced function with at most four arguments; nothing for noReference.
    virtual void CallRef(int32_t reference, std::span<const LuaValue> arguments) = 0;
    // The per-step collection under its time budget.
    virtual void GC() = 0;
    virtual bool IsFatalError() const = 0;
    // Closes the state; nothing runs afterwards.
    virtual void Close() = 0;
};

} // namespace Zividuz::Engine
