#pragma once
// The host of one Lua 5.4 state: the engine's script, a scripted sequence's, a mod's menu.
// It runs one chunk, calls its globals by name or reference, steps the collector under a
// budget and shows every script error once; after the first error no script code runs again.
//
// Lua is built as C++ here, so a Lua error unwinds as an exception of Lua's own through the
// host's frames. Every host function and entry keeps three rules (see Entry): Lua's argument
// checks first; the program's work inside one try that catches only std::exception; a caught
// failure is shown once (DisplayError) and the script call is ended by a Lua error carrying a
// marker, which the protected calls recognise and show nothing more for.
//
// The sandbox: only the base, table, string, utf8 and math libraries; chunks load as text only
// (a binary chunk is not verified by Lua and could corrupt memory); no loadfile or dofile; a
// memory cap per state; handles checked before any slot or buffer is touched.
#include "engine/services/ILuaHost.h"
#include "engine/threads/Stopwatch.h"
#include "scripting/lua/LuaMeta.h"

#include <lua.hpp>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace Zividuz::Scripting::Lua {

class LuaApi;

// What a host needs of its owner.
class LuaHostServices {
public:
    virtual ~LuaHostServices() = default;
    virtual void DisplayExternalScriptError(const std::string& message) = 0;
    virtual void ShowErrorPopup(const std::string& text) = 0;
    // The engine as "get_Engine" hands it out.
    virtual Engine::ScriptObject EngineObject() = 0;
};

// Creates the records, metatables and global helpers of the bound types.
class ILuaBindings {
public:
    virtual ~ILuaBindings() = default;
    virtual void Register(LuaApi& api) = 0;
};

class LuaApi final : public Engine::ILuaHost {
public:
    static constexpr int32_t LUA_NOOBJECT = -1;
    // Above this many kilobytes in use a step runs a whole collection (10 GiB; the memory cap
    // keeps a state far below it).
    static constexpr int fullCollectionKilobytes = 10485760;
    static constexpr double collectionBudgetMilliseconds = 4.0;
    static constexpr std::size_t defaultMemoryCap = std::size_t{512} << 20;
    using MemoryCount = std::function<int(lua_State*)>;

    // Throws when the state cannot be made (the message says why).
    LuaApi(LuaHostServices& services, ILuaBindings& bindings, Engine::Stopwatch::TimeSource time = {},
           std::size_t memoryCap = defaultMemoryCap);
    ~LuaApi() override;
    LuaApi(const LuaApi&) = delete;
    LuaApi& operator=(const LuaApi&) = delete;

    // ---- the state's script
    bool Init(const std::string& code, const std::string& chunkName) override;
    void AddObjAccessor(std::string_view typeName, std::string_view globalName, Engine::ScriptObject object) override;
    int32_t GetGlobalReference(std::string_view globalName) override { return GetGlobalRef(globalName); }
    int32_t GetGlobalRef(std::string_view globalName);
    // Pops the top value into the registry.
    int32_t GetRef();
    void ReleaseReference(int32_t reference) override;
    void Call(std::string_view globalName) override;
    void Call(std::string_view globalName, int count, Engine::LuaValue a, Engine::LuaValue b = {},
              Engine::LuaValue c = {}, Engine::LuaValue d = {});
    void CallRef(int32_t reference, std::span<const Engine::LuaValue> arguments) override;
    void CallRef(int32_t reference);
    void CallRef(int32_t reference, int count, Engine::LuaValue a, Engine::LuaValue b = {},
                 Engine::LuaValue c = {}, Engine::LuaValue d = {});
    void GC() override;
    bool IsFatalError() const override { return isFatalError; }
    void Close() override;

    // ---- as the engine's state
    void CollectGarbageStep() override { GC(); }
    void CallUpdate() override { CallRef(updateRef); }
    void CallDrawUI() override { CallRef(drawUIRef); }
    // References of "update" and "drawUI", taken once the chunk has run.
    void TakeEngineFunctions();

    // ---- records and handles
    LuaMeta& AddGenType(const Reflection::Type* type, std::string metaName, std::vector<luaL_Reg> entries,
                        int32_t size);
    LuaMeta* GetMeta(const Reflection::Type* type);
    // The record of the type or of its nearest bound base.
    LuaMeta* GetBoundMeta(const Reflection::Type* type);
    const std::vector<std::unique_ptr<LuaMeta>>& Records() const { return metaList; }
    // The record and slot of one of this state's handles at `index`; null and LUA_NOOBJECT for
    // anything else (not a handle, an unknown type id, a slot never created).
    LuaMeta* CheckMeta(lua_State* L, int index, int32_t& slot);
    bool IsNull(lua_State* L, int index);
    // Throws for an object the handle's type cannot hold.
    void SetObj(lua_State* L, int index, Engine::ScriptObject object);
    // Throws "Object cannot be freed - …" (and enters the error state) for neither a handle
    // nor a table.
    void Free(lua_State* L, int index);
    // The leak check of the handle's type; shows a leak once and enters the error state.
    void FindMemoryLeaks(lua_State* L, int index);
    // The object in the handle at `index` as T; null for no handle. Throws "Expected type …,
    // got null" for an empty slot and a cast error for an object of another type.
    void* CheckObj(lua_State* L, int index, const Reflection::Type* as);
    static void* AssertType(const Engine::ScriptObject& object, const Reflection::Type* as);
    bool IsType(lua_State* L, int index, const Reflection::Type* as);

    void AddFunc(const char* name, lua_CFunction function);
    bool IsReserveGlobal() const { return isReserveGlobal; }
    lua_State* State() const { return lua; }
    static LuaApi& Of(lua_State* L);

    // Shows the message with the calling script's position and enters the error state.
    void DisplayError(const std::string& message);
    // Source, kind and line of the Lua function that called the running host function; false
    // when none is running.
    bool CurrentPosition(std::string& source, std::string& kind, int& line);
    // Ends the running script call without a further message.
    [[noreturn]] void RaiseMarker(lua_State* L);

    // Runs an entry's program work under the three rules. `work` returns the result count.
    template <class F>
    static int Entry(lua_State* L, F&& work)
    {
        LuaApi& api = Of(L);
        if (api.isFatalError)
            api.RaiseMarker(L);
        int results = 0;
        bool failed = false;
        try {
            results = work(api);
        } catch (const std::exception& failure) {
            api.DisplayError(failure.what());
            failed = true;
        }
        if (failed)
            api.RaiseMarker(L);
        return results;
    }

    // The host keeps its services for its life.
    void Own(std::unique_ptr<LuaHostServices> owned) { ownedServices = std::move(owned); }

    // ---- figures and test hooks
    void SetMemoryCount(MemoryCount count) { memoryCount = std::move(count); }
    std::size_t BytesInUse() const { return bytesInUse; }
    // Allocations and growths the state's allocator has made.
    uint64_t AllocationCount() const { return allocations; }
    int32_t ListenerBodyRef(int i) const { return tmpBEventRef[i]; }
    int32_t ListenerVectorRef(int i) const { return tmpV2EventRef[i]; }

private:
    static void* Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize);
    static int LuaPanic(lua_State* L);
    static int LuaPrint(lua_State* L);
    static int TextLoad(lua_State* L);
    static int Accessor(lua_State* L);
    static int AddEventListener(lua_State* L);
    static int RemoveEventListener(lua_State* L);
    void Construct(ILuaBindings& bindings);
    void OpenLibs();
    // A protected call of the function below the top `arguments` values; a failure is shown
    // (unless it is the marker) and enters the error state.
    void PCall(int arguments);
    void ShowErrorValue();
    void PushRef(int32_t reference);
    void Dispose();

    bool isReserveGlobal = true;
    Engine::Stopwatch stopwatch;
    bool isFatalError = false;
    bool isDisposed = false;
    bool leakReported = false;
    LuaHostServices* services;
    std::unique_ptr<LuaHostServices> ownedServices;
    lua_State* lua = nullptr;
    std::map<const Reflection::Type*, LuaMeta*> types;
    std::vector<std::unique_ptr<LuaMeta>> metaList;
    struct AccessorData {
        LuaMeta* record;
        Engine::ScriptObject object;
    };
    std::vector<std::unique_ptr<AccessorData>> accessors;
    int32_t tmpBEventHandler[2]{LUA_NOOBJECT, LUA_NOOBJECT};
    int32_t tmpBEventRef[2]{LUA_REFNIL, LUA_REFNIL};
    int32_t tmpV2EventHandler[4]{LUA_NOOBJECT, LUA_NOOBJECT, LUA_NOOBJECT, LUA_NOOBJECT};
    int32_t tmpV2EventRef[4]{LUA_REFNIL, LUA_REFNIL, LUA_REFNIL, LUA_REFNIL};
    int32_t updateRef = LUA_REFNIL;
    int32_t drawUIRef = LUA_REFNIL;
    MemoryCount memoryCount;
    std::size_t memoryCap;
    std::size_t bytesInUse = 0;
    uint64_t allocations = 0;
};

} // namespace Zividuz::Scripting::Lua
