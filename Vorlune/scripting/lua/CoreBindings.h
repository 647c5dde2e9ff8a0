#pragma once
// The records every host needs of its own: the listener arguments (Body, Vector2), the engine
// ("get_Engine") and the four accessor types of the scripted sequences. Each has the standard
// entries: reserve, free, __close and __gc. The generated bindings of every other type extend
// this set.
#include "scripting/lua/LuaApi.h"

#include <memory>
#include <string>
#include <vector>

namespace Zividuz::Engine {
class IEngine;
}

namespace Zividuz::Scripting::Lua {

class CoreBindings : public ILuaBindings {
public:
    void Register(LuaApi& api) override;

    // A record with the standard entries and the given ones, its metatable set as the global.
    static LuaMeta& AddType(LuaApi& api, const Reflection::Type* type, const char* globalName, std::string metaName,
                            int32_t size, std::vector<luaL_Reg> entries = {});

    // The standard entries.
    static int Reserve(lua_State* L);
    static int Free(lua_State* L);
    static int Close(lua_State* L);
    static int Finalize(lua_State* L);
};

// What a host of the engine's reaches of it.
class EngineLuaServices final : public LuaHostServices {
public:
    explicit EngineLuaServices(Engine::IEngine& engine) : engine(&engine) {}
    void DisplayExternalScriptError(const std::string& message) override;
    void ShowErrorPopup(const std::string& text) override;
    Engine::ScriptObject EngineObject() override;

private:
    Engine::IEngine* engine;
};

// A host of its own for the engine's script or a scripted sequence. Throws when the state
// cannot be made.
std::unique_ptr<LuaApi> CreateLuaApi(Engine::IEngine& engine);

} // namespace Zividuz::Scripting::Lua
