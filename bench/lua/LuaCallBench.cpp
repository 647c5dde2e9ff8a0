// A host-initiated call of a small Lua function with two number arguments, through the host
// (CallRef with LuaValues) and written directly against Lua's C interface.
#include "scripting/lua/CoreBindings.h"
#include "scripting/lua/LuaApi.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using namespace Zividuz;

// Error messages are dropped here, so BM_CallRef asks IsFatalError after its loop.
struct Services : Scripting::Lua::LuaHostServices {
    void DisplayExternalScriptError(const std::string&) override {}
    void ShowErrorPopup(const std::string&) override {}
    Engine::ScriptObject EngineObject() override { return {}; }
};

// Adding to a global gives each call a lasting effect: 2 × 3 raises total by 6.
constexpr const char* script = "total = 0 function f(a, b) total = total + a * b end";

void BM_CallRef(benchmark::State& state)
{
    Services services;
    Scripting::Lua::CoreBindings bindings;
    Scripting::Lua::LuaApi api(services, bindings);
    api.Init(script, "bench");
    const int32_t f = api.GetGlobalRef("f");
    for (auto _ : state)
        api.CallRef(f, 2, Engine::LuaValue::Create(2.0), Engine::LuaValue::Create(int64_t{3}));
    if (api.IsFatalError())
        state.SkipWithError("the script failed");
}
BENCHMARK(BM_CallRef);

void BM_DirectCall(benchmark::State& state)
{
    lua_State* L = luaL_newstate();
    luaL_openlibs(L);
    luaL_dostring(L, script);
    lua_getglobal(L, "f");
    // luaL_ref pops the function and keeps it in the registry, so the name is looked up once,
    // outside the timing, and the loop starts with a balanced stack.
    const int f = luaL_ref(L, LUA_REGISTRYINDEX);
    for (auto _ : state) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, f);
        lua_pushnumber(L, 2.0);
        lua_pushinteger(L, 3);
        // lua_pcall consumes the function and both arguments, which is why they are pushed each
        // time. A failed call leaves one message, popped to keep the stack from growing.
        if (lua_pcall(L, 2, 0, 0) != LUA_OK)
            lua_pop(L, 1);
    }
    lua_close(L);
}
BENCHMARK(BM_DirectCall);

} // namespace
