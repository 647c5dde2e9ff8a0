/*
 * Registers the basic Lua types of a host and the C functions behind their handles. CreateLuaApi
 * makes the services and the bindings, and the LuaApi constructor then calls Register while it
 * prepares its state. AddType gives each record the same four entries, which find their host
 * through the Lua state they are called with.
 */
#include "scripting/lua/CoreBindings.h"

#include "engine/services/GameSystem.h"
#include "engine/services/IEngine.h"
#include "engine/services/ScriptTypes.h"
#include "engine/ui/UIManager.h"
#include "gameplay/objects/creature/MonsterNode.h"
#include "gameplay/objects/player/PlayerManager.h"
#include "gameplay/sequences/ScriptedSequence.h"
#include "physics/Body.h"
#include "physics/BodyDescription.h"
#include "scene/Level.h"

#include "ValueTemplates.h"
#include "FrameworkTypes.h"
#include "Vector2.h"

namespace Zividuz::Scripting::Lua {

namespace {

LuaMeta& RecordOf(lua_State* L)
{
    LuaApi& api = LuaApi::Of(L);
    // The first upvalue must hold the index of the record in the host's list; at() throws for a
    // number outside it.
    const auto typeId = static_cast<std::size_t>(lua_tointeger(L, lua_upvalueindex(1)));
    return *api.Records().at(typeId);
}

} // namespace

int CoreBindings::Reserve(lua_State* L)
{
    // BindNew leaves the new handle on the stack, and the 1 returns it to the script.
    return LuaApi::Entry(L, [&](LuaApi&) {
        RecordOf(L).BindNew();
        return 1;
    });
}

// free and __close do nothing once the host has failed: they may run while Lua unwinds.
int CoreBindings::Free(lua_State* L)
{
    LuaApi& api = LuaApi::Of(L);
    if (api.IsFatalError())
        return 0;
    bool failed = false;
    try {
        api.Free(L, 1);
    } catch (const std::exception& failure) {
        api.DisplayError(failure.what());
        failed = true;
    }
    // Raised only here, after the catch block has ended, because lua_error may jump out of the
    // function and skip the clean-up of C++ objects such as the caught exception.
    if (failed)
        api.RaiseMarker(L);
    return 0;
}

// Lua passes the pending error as a second argument to __close; Free looks only at the first, the
// handle.
int CoreBindings::Close(lua_State* L) { return Free(L); }

int CoreBindings::Finalize(lua_State* L)
{
    LuaApi::Of(L).FindMemoryLeaks(L, 1);
    return 0;
}

LuaMeta& CoreBindings::AddType(LuaApi& api, const Reflection::Type* type, const char* globalName, std::string metaName,
                               int32_t size, std::vector<luaL_Reg> entries)
{
    entries.push_back({"reserve", &CoreBindings::Reserve});
    entries.push_back({"free", &CoreBindings::Free});
    entries.push_back({"__close", &CoreBindings::Close});
    entries.push_back({"__gc", &CoreBindings::Finalize});
    // For a type that is already registered this returns the existing record and drops the new
    // name, entries and size. The global is still set.
    LuaMeta& record = api.AddGenType(type, std::move(metaName), std::move(entries), size);
    record.SetGlobal(globalName);
    return record;
}

void CoreBindings::Register(LuaApi& api)
{
    using Gameplay::Sequences::SequenceCode;
    AddType(api, Reflection::TypeOf<Physics::Body>(), "Body", "Body_121", 0);
    AddType(api, Reflection::TypeOf<Framework::Vector2>(), "Vector2", "Vector2_730",
            static_cast<int32_t>(sizeof(Framework::Vector2)));
    AddType(api, Reflection::TypeOf<Engine::IEngine>(), "EngineSystem", "EngineSystem_7", 0);
    AddType(api, Reflection::TypeOf<SequenceCode::ScriptedSequence>(), "SequenceCode_ScriptedSequence",
            "SequenceCode_ScriptedSequence_565", 0);
    AddType(api, Reflection::TypeOf<Engine::GameSystem>(), "GameSystem", "GameSystem_416", 0);
    AddType(api, Reflection::TypeOf<Scene::Level>(), "Level", "Level_36", 0);
    AddType(api, Reflection::TypeOf<Gameplay::Objects::PlayerManager>(), "PlayerManager", "PlayerManager_336", 0);
}

void EngineLuaServices::DisplayExternalScriptError(const std::string& message)
{
    engine->DisplayExternalScriptError(message);
}

void EngineLuaServices::ShowErrorPopup(const std::string& text)
{
    // Without an interface the popup is dropped.
    if (Engine::UI::UIManager* ui = engine->Interface())
        ui->ShowErrorPopup(text);
}

Engine::ScriptObject EngineLuaServices::EngineObject() { return Engine::ScriptObject::Of(engine); }

std::unique_ptr<LuaApi> CreateLuaApi(Engine::IEngine& engine)
{
    auto services = std::make_unique<EngineLuaServices>(engine);
    // A local is enough: the LuaApi constructor uses the bindings only while it runs.
    CoreBindings bindings;
    auto api = std::make_unique<LuaApi>(*services, bindings);
    // The api already points at the services. Moving the unique_ptr hands over ownership without
    // changing their address.
    api->Own(std::move(services));
    return api;
}

} // namespace Zividuz::Scripting::Lua
