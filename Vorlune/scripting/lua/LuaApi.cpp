/*
 * Runs one Lua state for the host: it creates the state under a memory cap, loads a script, calls
 * its functions and collects its garbage. The constructor prepares libraries and bindings, Init
 * runs the code, and later calls go through Call or CallRef to PCall. A script failure sets
 * isFatalError, which stops further calls and keeps later errors from being shown. Script handles
 * name their object by typeId and slot, which CheckMeta turns back into a LuaMeta record. Dispose
 * closes the state before it clears the records, because finalisers still look them up.
 */
#include "scripting/lua/LuaApi.h"

#include "VorluneModule.h"
#include "engine/output/Out.h"
#include "scripting/lua/LuaText.h"

#include "Registry.h"
#include "Type.h"
#include "ValueTemplates.h"
#include "FrameworkTypes.h"
#include "Vector2.h"
#include "physics/Body.h"
#include "physics/BodyDescription.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace Zividuz::Scripting::Lua {

namespace {

// The value that ends a script call whose failure has been shown already.
char errorMarker;

// Only the address of errorMarker counts, not its content, so no string, number or table a script
// raises is mistaken for it.
bool IsMarker(lua_State* L, int index)
{
    return lua_islightuserdata(L, index) && lua_touserdata(L, index) == &errorMarker;
}

// One call the host makes into the script, run inside a protected call so that nothing the
// script set up (a metatable on the globals, a full memory cap) can raise outside one.
struct CallRequest {
    // When this is null, the function is taken from the registry through reference.
    const char* name = nullptr;
    int32_t reference = LUA_REFNIL;
    int count = 0;
    const Engine::LuaValue* values = nullptr;
};

// A type outside these four pushes nothing. Callers therefore compare the stack height before and
// after instead of trusting their count of values.
void Push(lua_State* L, const Engine::LuaValue& value)
{
    switch (value.type) {
    case Engine::LuaValueType::INTEGER: lua_pushinteger(L, value._integer); break;
    case Engine::LuaValueType::NUMBER: lua_pushnumber(L, value._number); break;
    case Engine::LuaValueType::BOOLEAN: lua_pushboolean(L, value._bool ? 1 : 0); break;
    case Engine::LuaValueType::NIL: lua_pushnil(L); break;
    default: break;
    }
}

// Finds the function and calls it. A global that is missing or is no function is skipped without
// an error, so a script need not define every callback.
int CallTrampoline(lua_State* L)
{
    const auto* request = static_cast<const CallRequest*>(lua_touserdata(L, 1));
    // Removes only the pointer from the Lua stack. The request itself lives in the frame of Call,
    // which waits until the script returns.
    lua_settop(L, 0);
    if (request->name)
        lua_getglobal(L, request->name);
    else
        lua_rawgeti(L, LUA_REGISTRYINDEX, request->reference);
    if (lua_type(L, -1) != LUA_TFUNCTION) {
        lua_pop(L, 1);
        return 0;
    }
    int pushed = 0;
    for (int i = 0; i < request->count && i < 4; ++i) {
        const int before = lua_gettop(L);
        Push(L, request->values[i]);
        pushed += lua_gettop(L) - before;
    }
    // An error raised in here travels up to the lua_pcall in PCall.
    lua_call(L, pushed, 0);
    return 0;
}

// Runs `work` inside a protected call; a program exception becomes a Lua error raised outside
// its handler, so it never crosses a Lua frame.
struct ProtectedWork {
    const std::function<void(lua_State*)>* work;
};

int ProtectedTrampoline(lua_State* L)
{
    const auto* request = static_cast<const ProtectedWork*>(lua_touserdata(L, 1));
    lua_settop(L, 0);
    std::string failure;
    try {
        (*request->work)(L);
    } catch (const std::exception& error) {
        failure = error.what();
    }
    if (!failure.empty()) {
        lua_pushlstring(L, failure.data(), failure.size());
        lua_error(L);
    }
    return 0;
}

// The error value as text, without metamethods: empty when it is neither string nor number.
std::string ErrorText(lua_State* L, int index)
{
    // For other types lua_tolstring gives null, from which no string_view may be built. A number
    // is turned into a string in its stack slot, which the callers discard afterwards.
    if (lua_type(L, index) == LUA_TSTRING || lua_type(L, index) == LUA_TNUMBER) {
        std::size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return FromLuaText(std::string_view(text, length));
    }
    return {};
}

// Returns true when the work finished; otherwise failure receives the error text. The stack ends
// at its starting height either way: success asks for no results, and a failure leaves one value,
// popped here. The work is only borrowed, for the length of the call.
bool RunProtected(lua_State* L, const std::function<void(lua_State*)>& work, std::string& failure)
{
    ProtectedWork request{&work};
    lua_pushcfunction(L, ProtectedTrampoline);
    lua_pushlightuserdata(L, &request);
    if (lua_pcall(L, 1, 0, 0) == LUA_OK)
        return true;
    failure = ErrorText(L, -1);
    lua_pop(L, 1);
    return false;
}

const Reflection::Type* BodyType() { return Reflection::TypeOf<Physics::Body>(); }
const Reflection::Type* Vector2Type() { return Reflection::TypeOf<Framework::Vector2>(); }

} // namespace

LuaApi::LuaApi(LuaHostServices& services, ILuaBindings& bindings, Engine::Stopwatch::TimeSource time,
               std::size_t memoryCap)
    : stopwatch(std::move(time)), services(&services), memoryCap(memoryCap)
{
    // Lua calls Allocate during this very call, so memoryCap must already be set, as the
    // initialiser list does.
    lua = lua_newstate(&LuaApi::Allocate, this);
    if (lua == nullptr)
        throw std::runtime_error("The Lua state couldn't be created: out of memory.");
    *static_cast<LuaApi**>(lua_getextraspace(lua)) = this;
    lua_atpanic(lua, &LuaApi::LuaPanic);
    std::string failure;
    if (!RunProtected(lua, [&](lua_State*) { Construct(bindings); }, failure)) {
        // A constructor that throws gets no destructor call, so the state has to be closed here.
        Dispose();
        throw std::runtime_error("The Lua state couldn't be prepared: " + failure);
    }
}

LuaApi::~LuaApi() { Dispose(); }

// Reads the pointer that the constructor put into the extra space. Lua copies that space from the
// main thread into each new coroutine, so any thread of the state leads to its host.
LuaApi& LuaApi::Of(lua_State* L) { return **static_cast<LuaApi**>(lua_getextraspace(L)); }

// Allocates, resizes and frees for Lua while counting the bytes in use. With a cap of 1000 and 900
// in use, growing a block from 50 to 200 bytes needs 150 more, exceeds the 100 left and is refused
// with null.
void* LuaApi::Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize)
{
    auto* api = static_cast<LuaApi*>(self);
    // For a new block Lua passes the kind of object here, not a size, which would spoil the count.
    if (block == nullptr)
        oldSize = 0;
    if (newSize == 0) {
        std::free(block);
        api->bytesInUse -= oldSize;
        return nullptr;
    }
    // A refused growth is Lua's memory error, shown like any script error.
    if (newSize > oldSize && newSize - oldSize > api->memoryCap - api->bytesInUse)
        return nullptr;
    // When realloc fails the old block stays valid, so the count is left as it was.
    void* moved = std::realloc(block, newSize);
    if (moved == nullptr)
        return nullptr;
    if (newSize > oldSize)
        ++api->allocations;
    api->bytesInUse = api->bytesInUse - oldSize + newSize;
    return moved;
}

// Runs inside a protected call, since almost each step can raise a Lua error. The bindings must
// come before GetMeta, which looks up the records they add, and the host's functions come last so
// that its print replaces the one of the base library.
void LuaApi::Construct(ILuaBindings& bindings)
{
    OpenLibs();
    bindings.Register(*this);
    LuaMeta* body = GetMeta(BodyType());
    LuaMeta* vector = GetMeta(Vector2Type());
    if (!body || !vector)
        throw std::runtime_error("the bindings have no record for Body or Vector2.");
    for (int i = 0; i < 2; ++i) {
        // BindNew leaves the handle on the stack and luaL_ref moves it into the registry. That
        // reference keeps the collector from finalising a handle the host wants to reuse.
        tmpBEventHandler[i] = body->BindNew();
        tmpBEventRef[i] = luaL_ref(lua, LUA_REGISTRYINDEX);
    }
    for (int i = 0; i < 4; ++i) {
        tmpV2EventHandler[i] = vector->BindNew();
        tmpV2EventRef[i] = luaL_ref(lua, LUA_REGISTRYINDEX);
    }
    AddFunc("print", &LuaApi::LuaPrint);
    AddFunc("addEventListener", &LuaApi::AddEventListener);
    AddFunc("removeEventListener", &LuaApi::RemoveEventListener);
    // A pause below 100 starts the next cycle without waiting for memory to grow. The zeros leave
    // the other two settings unchanged.
    lua_gc(lua, LUA_GCINC, 1, 0, 0);
}

// Opens the base, table, string, utf8 and math libraries, and no others. luaL_requiref sets each
// one as a global and also leaves it on the stack, hence the pop after each call.
void LuaApi::OpenLibs()
{
    luaL_requiref(lua, "_G", luaopen_base, 1);
    lua_pop(lua, 1);
    luaL_requiref(lua, LUA_TABLIBNAME, luaopen_table, 1);
    lua_pop(lua, 1);
    luaL_requiref(lua, LUA_STRLIBNAME, luaopen_string, 1);
    lua_pop(lua, 1);
    luaL_requiref(lua, LUA_UTF8LIBNAME, luaopen_utf8, 1);
    lua_pop(lua, 1);
    luaL_requiref(lua, LUA_MATHLIBNAME, luaopen_math, 1);
    lua_pop(lua, 1);
    // Scripts come from other people: no file access, and no binary chunks, which Lua does not
    // verify.
    lua_pushnil(lua);
    lua_setglobal(lua, "loadfile");
    lua_pushnil(lua);
    lua_setglobal(lua, "dofile");
    // The original function becomes the upvalue of TextLoad, which then takes over its global
    // name.
    lua_getglobal(lua, "load");
    lua_pushcclosure(lua, &LuaApi::TextLoad, 1);
    lua_setglobal(lua, "load");
}

int LuaApi::TextLoad(lua_State* L)
{
    // load(chunk [, chunkname [, mode [, env]]]) with the mode always "t"; an absent env stays
    // absent, as load treats a given nil env differently.
    const int given = lua_gettop(L);
    // The mode is the third argument, so shorter calls are padded: load(s) becomes s, nil, "t".
    // With four arguments the env stays in fourth place.
    const int count = given < 3 ? 3 : given;
    lua_settop(L, count);
    lua_pushliteral(L, "t");
    lua_replace(L, 3);
    // The original load goes below its arguments, where lua_call expects the function.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, count, LUA_MULTRET);
    // Only the results are left on the stack by now, so its height is their number: one for a
    // loaded function, two for nil and a message.
    return lua_gettop(L);
}

void LuaApi::AddFunc(const char* name, lua_CFunction function)
{
    lua_pushcclosure(lua, function, 0);
    lua_setglobal(lua, name);
}

// Lua comes here for an error outside any protected call and aborts the process once this returns.
// That is why script code is run through lua_pcall.
int LuaApi::LuaPanic(lua_State* L)
{
    Of(L).isFatalError = true;
    return 0;
}

int LuaApi::LuaPrint(lua_State* L)
{
    std::string line;
    const int top = lua_gettop(L);
    for (int i = 1; i <= top; ++i) {
        std::size_t length = 0;
        // Pushes the text as a new value, using __tostring where there is one; the pop below
        // removes it again. print("a", 1) logs "a 1".
        const char* text = luaL_tolstring(L, i, &length);
        if (i > 1)
            line += ' ';
        line.append(text, length);
        lua_pop(L, 1);
    }
    Engine::Out::Log(FromLuaText(line));
    return 0;
}

// Collision listeners come with the bindings of lists and listeners; until then a script that
// registers one gets no listener.
int LuaApi::AddEventListener(lua_State* L)
{
    lua_pushinteger(L, -1);
    return 1;
}

int LuaApi::RemoveEventListener(lua_State*) { return 0; }

// Runs the top-level code once and tells whether the host can go on. get_Engine is added first so
// that this code can already call it.
bool LuaApi::Init(const std::string& code, const std::string& chunkName)
{
    if (isDisposed)
        return false;
    AddObjAccessor("Zividuz.Engine.EngineSystem", "get_Engine", services->EngineObject());
    const std::string text = ToLuaText(code);
    // The chunk may return any number of values; resetting to this height drops them, or the error
    // value.
    const int top = lua_gettop(lua);
    int status = luaL_loadbufferx(lua, text.data(), text.size(), chunkName.c_str(), "t");
    if (status == LUA_OK)
        status = lua_pcall(lua, 0, LUA_MULTRET, 0);
    // Cleared once the top-level code has ended, whether it succeeded or failed.
    isReserveGlobal = false;
    if (status != LUA_OK) {
        ShowErrorValue();
        lua_settop(lua, top);
        return false;
    }
    lua_settop(lua, top);
    // A good status is not enough: the script may have caught an error with pcall after
    // DisplayError had set the flag.
    return !isFatalError;
}

// Expects the error value on top of the stack and leaves it there for the caller to remove. The
// marker means that the message has been shown already. An error value such as a table is reported
// with an empty text.
void LuaApi::ShowErrorValue()
{
    if (!IsMarker(lua, -1) && !isFatalError)
        services->DisplayExternalScriptError(ErrorText(lua, -1));
    isFatalError = true;
}

// Creates a global function that returns a handle to the object. The record comes from the named
// type or its nearest bound base, else from the object's declared type in the same way. If neither
// has one, the host fails.
void LuaApi::AddObjAccessor(std::string_view typeName, std::string_view globalName, Engine::ScriptObject object)
{
    if (isDisposed)
        return;
    LuaMeta* record = nullptr;
    if (const Reflection::Type* named = Reflection::Registry::Instance().FindByFullName(vorluneModule.name, typeName))
        record = GetBoundMeta(named);
    if (record == nullptr)
        record = GetBoundMeta(object.DeclaredType());
    if (record == nullptr) {
        if (!isFatalError)
            services->DisplayExternalScriptError("No Lua type is bound for " + std::string(typeName) + " (" +
                                                 std::string(globalName) + ").");
        isFatalError = true;
        return;
    }
    // The closure keeps the plain address of this data, which Lua neither owns nor frees. Holding
    // it by unique_ptr keeps the address fixed while the vector grows.
    accessors.push_back(std::make_unique<AccessorData>(AccessorData{record, std::move(object)}));
    AccessorData* data = accessors.back().get();
    const std::string name(globalName);
    std::string failure;
    if (!RunProtected(lua,
                      [&](lua_State* L) {
                          lua_pushlightuserdata(L, data);
                          lua_pushcclosure(L, &LuaApi::Accessor, 1);
                          lua_setglobal(L, name.c_str());
                      },
                      failure)) {
        if (!isFatalError)
            services->DisplayExternalScriptError(failure);
        isFatalError = true;
    }
}

int LuaApi::Accessor(lua_State* L)
{
    auto* data = static_cast<AccessorData*>(lua_touserdata(L, lua_upvalueindex(1)));
    return Entry(L, [&](LuaApi&) {
        data->record->Bind(data->object, 1);
        return 1;
    });
}

// Takes a registry reference to the current value of a global; the caller gives it back through
// ReleaseReference. A nil value, a failed lookup or a closed host yields LUA_REFNIL. Whether the
// value is a function is checked only when it is called.
int32_t LuaApi::GetGlobalRef(std::string_view globalName)
{
    if (isDisposed)
        return LUA_REFNIL;
    int32_t reference = LUA_REFNIL;
    const std::string name(globalName);
    std::string failure;
    if (!RunProtected(lua,
                      [&](lua_State* L) {
                          lua_getglobal(L, name.c_str());
                          // luaL_ref pops the value it stores; nil gets no reference and is popped
                          // by hand.
                          reference = lua_isnil(L, -1) ? (lua_pop(L, 1), LUA_REFNIL) : luaL_ref(L, LUA_REGISTRYINDEX);
                      },
                      failure)) {
        if (!isFatalError)
            services->DisplayExternalScriptError(failure);
        isFatalError = true;
    }
    return reference;
}

// Pops the value on top of the stack, so the caller must have pushed one.
int32_t LuaApi::GetRef() { return luaL_ref(lua, LUA_REGISTRYINDEX); }

// After Dispose the registry is gone together with the state, so there is nothing left to release.
void LuaApi::ReleaseReference(int32_t reference)
{
    if (!isDisposed && reference != LUA_REFNIL)
        luaL_unref(lua, LUA_REGISTRYINDEX, reference);
}

void LuaApi::Call(std::string_view globalName)
{
    Call(globalName, 0, {});
}

// Passes up to four values to a global function. The request points to the name and values in this
// frame, which stays alive until PCall returns.
void LuaApi::Call(std::string_view globalName, int count, Engine::LuaValue a, Engine::LuaValue b, Engine::LuaValue c,
                  Engine::LuaValue d)
{
    if (isFatalError || isDisposed)
        return;
    const std::string name(globalName);
    const Engine::LuaValue values[4]{a, b, c, d};
    CallRequest request{name.c_str(), LUA_REFNIL, count, values};
    // A C function without upvalues and a light userdata need no memory from Lua, so these pushes
    // cannot raise outside the protected call.
    lua_pushcfunction(lua, CallTrampoline);
    lua_pushlightuserdata(lua, &request);
    // The one argument is the request; the script's own arguments are pushed later by
    // CallTrampoline.
    PCall(1);
}

void LuaApi::CallRef(int32_t reference)
{
    if (reference == LUA_REFNIL)
        return;
    CallRef(reference, 0, {});
}

void LuaApi::CallRef(int32_t reference, std::span<const Engine::LuaValue> arguments)
{
    const Engine::LuaValue none{};
    // Fills the places that were not given. For two arguments the count is 2, so the fillers in
    // the third and fourth place are never pushed. Arguments after the fourth are dropped.
    const auto at = [&](std::size_t i) { return i < arguments.size() ? arguments[i] : none; };
    if (arguments.empty())
        CallRef(reference);
    else
        CallRef(reference, static_cast<int>(arguments.size()), at(0), at(1), at(2), at(3));
}

// LUA_REFNIL reads as nil from the registry and so ends at the function check. At most five stack
// slots are used, the function and four values.
void LuaApi::CallRef(int32_t reference, int count, Engine::LuaValue a, Engine::LuaValue b, Engine::LuaValue c,
                     Engine::LuaValue d)
{
    if (isFatalError || isDisposed)
        return;
    // Raw reads and plain pushes cannot raise, so the function is called straight from here:
    // one call level, whose record the collector never frees between steps.
    if (!lua_checkstack(lua, 6))
        return;
    lua_rawgeti(lua, LUA_REGISTRYINDEX, reference);
    if (lua_type(lua, -1) != LUA_TFUNCTION) {
        lua_pop(lua, 1);
        return;
    }
    const Engine::LuaValue values[4]{a, b, c, d};
    // Measured above the function, so the difference below counts just the arguments that were
    // really pushed.
    const int top = lua_gettop(lua);
    for (int i = 0; i < count && i < 4; ++i)
        Push(lua, values[i]);
    PCall(lua_gettop(lua) - top);
}

// Expects the function with its arguments on top of the stack. lua_pcall removes them in either
// case and leaves one error value on failure, which is popped after it has been shown.
void LuaApi::PCall(int arguments)
{
    if (lua_pcall(lua, arguments, 0, 0) != LUA_OK) {
        ShowErrorValue();
        lua_pop(lua, 1);
    }
}

// Collects garbage in small steps until a cycle ends or the time budget is used up. The time is
// checked after a step, so at least one is done even with no budget.
void LuaApi::GC()
{
    if (isDisposed)
        return;
    stopwatch.Restart();
    // memoryCount, when set, replaces Lua's own figure, which is also in kilobytes.
    const int kilobytes = memoryCount ? memoryCount(lua) : lua_gc(lua, LUA_GCCOUNT);
    if (kilobytes > fullCollectionKilobytes) {
        // Above the limit a whole collection is run, however long it takes.
        lua_gc(lua, LUA_GCCOLLECT);
        return;
    }
    do {
        // 1 means that this step finished a cycle.
        if (lua_gc(lua, LUA_GCSTEP, 0) == 1)
            return;
    } while (stopwatch.ElapsedMilliseconds() < collectionBudgetMilliseconds);
}

// Must follow Init, since the script defines these globals while it runs. The references keep the
// functions found now, even if the script assigns the globals anew later.
void LuaApi::TakeEngineFunctions()
{
    updateRef = GetGlobalRef("update");
    drawUIRef = GetGlobalRef("drawUI");
}

bool LuaApi::CurrentPosition(std::string& source, std::string& kind, int& line)
{
    lua_Debug info{};
    // Level 0 is the function running now, usually the host's C function, and level 1 is its
    // caller. Outside a call there is no such level and the result is false.
    if (lua_getstack(lua, 1, &info) == 0 || lua_getinfo(lua, "nSl", &info) == 0)
        return false;
    source = info.short_src;
    kind = info.what ? info.what : "";
    line = info.currentline;
    return true;
}

void LuaApi::DisplayError(const std::string& message)
{
    std::string source, kind;
    int line = 0;
    std::string text = message;
    if (CurrentPosition(source, kind, line))
        text = source + ":" + std::to_string(line) + " " + kind + "(): " + message;
    if (!isFatalError)
        services->DisplayExternalScriptError(FromLuaText(text));
    isFatalError = true;
}

// Ends the script's call after the message has been shown. ShowErrorValue recognises the marker
// and shows nothing more.
void LuaApi::RaiseMarker(lua_State* L)
{
    lua_pushlightuserdata(L, &errorMarker);
    lua_error(L);
    std::abort(); // lua_error does not return
}

// The typeId is the record's index in metaList, starting at 0. Handles carry this number, so
// records must not be removed or reordered while the state lives. Adding a type again returns its
// first record and ignores the other arguments.
LuaMeta& LuaApi::AddGenType(const Reflection::Type* type, std::string metaName, std::vector<luaL_Reg> entries,
                            int32_t size)
{
    if (const auto found = types.find(type); found != types.end())
        return *found->second;
    const auto typeId = static_cast<int32_t>(metaList.size());
    metaList.push_back(std::make_unique<LuaMeta>(*this, type, std::move(metaName), std::move(entries), size, typeId));
    // The plain pointer stays valid when metaList grows, since only the unique_ptr moves.
    types[type] = metaList.back().get();
    return *metaList.back();
}

LuaMeta* LuaApi::GetMeta(const Reflection::Type* type)
{
    if (type == nullptr)
        return nullptr;
    const auto found = types.find(type);
    return found == types.end() ? nullptr : found->second;
}

// Walks from the type up through its bases, so an object whose own type is not bound gets the
// record of its nearest bound base.
LuaMeta* LuaApi::GetBoundMeta(const Reflection::Type* type)
{
    for (const Reflection::Type* t = type; t != nullptr; t = t->BaseType())
        if (LuaMeta* record = GetMeta(t))
            return record;
    return nullptr;
}

// Turns a handle on the stack into its record and slot. Anything else gives null and LUA_NOOBJECT,
// without raising an error.
LuaMeta* LuaApi::CheckMeta(lua_State* L, int index, int32_t& slot)
{
    slot = LUA_NOOBJECT;
    // Only this host makes full userdata in its state; still every number is checked before a
    // table or buffer is touched.
    if (lua_type(L, index) != LUA_TUSERDATA || lua_rawlen(L, index) != sizeof(HandleData))
        return nullptr;
    // The size was compared above, so the block is large enough to be read as HandleData. With
    // three records the valid typeIds are 0 to 2.
    const auto* data = static_cast<const HandleData*>(lua_touserdata(L, index));
    if (data == nullptr || data->typeId < 0 || data->typeId >= static_cast<int32_t>(metaList.size()))
        return nullptr;
    LuaMeta* record = metaList[static_cast<std::size_t>(data->typeId)].get();
    if (data->slot < 0 || data->slot >= record->Allocated())
        return nullptr;
    slot = data->slot;
    return record;
}

// A value that is no handle, nil included, counts as null. A record that stores values has no
// empty state, so its handles do not.
bool LuaApi::IsNull(lua_State* L, int index)
{
    int32_t slot = LUA_NOOBJECT;
    LuaMeta* record = CheckMeta(L, index, slot);
    if (record == nullptr)
        return true;
    if (record->IsValueStored())
        return false;
    return record->GetObj(slot).IsEmpty();
}

void LuaApi::SetObj(lua_State* L, int index, Engine::ScriptObject object)
{
    int32_t slot = LUA_NOOBJECT;
    if (LuaMeta* record = CheckMeta(L, index, slot))
        record->SetObj(slot, std::move(object));
}

// Throws for an argument that is no handle; the Free entry of the bindings catches this and turns
// it into a script error.
void LuaApi::Free(lua_State* L, int index)
{
    if (isFatalError)
        return;
    int32_t slot = LUA_NOOBJECT;
    if (LuaMeta* record = CheckMeta(L, index, slot)) {
        record->Free(slot);
        return;
    }
    // Body:free() passes the global type table itself and is ignored, while obj.free() passes
    // nothing and reaches the throw.
    if (lua_type(L, 1) == LUA_TTABLE)
        return;
    throw std::invalid_argument("Object cannot be freed - wrong argument (obj.free() instead of obj:free()?)");
}

// Called as a handle is finalised. The record reports a leak by throwing; the catch turns that
// into text, so the exception does not cross the Lua frame that called the finaliser. One leak is
// reported per host, and none after a fatal error.
void LuaApi::FindMemoryLeaks(lua_State* L, int index)
{
    if (isFatalError || leakReported)
        return;
    int32_t slot = LUA_NOOBJECT;
    LuaMeta* record = CheckMeta(L, index, slot);
    if (record == nullptr)
        return;
    std::string leak;
    try {
        record->FindMemoryLeaks();
    } catch (const std::exception& failure) {
        leak = failure.what();
    }
    if (leak.empty())
        return;
    leakReported = true;
    isFatalError = true;
    services->DisplayExternalScriptError(leak);
    services->ShowErrorPopup("Lua - memory leak detected.");
}

// Callers must use the returned address, which comes from UpcastTo and belongs to the requested
// type. An empty object throws instead of giving null.
void* LuaApi::AssertType(const Engine::ScriptObject& object, const Reflection::Type* as)
{
    void* address = object.Get();
    if (address == nullptr)
        throw std::invalid_argument("Expected type " + std::string(as->Name()) + ", got null");
    void* cast = object.Type()->UpcastTo(address, as);
    if (cast == nullptr)
        throw std::invalid_argument("Unable to cast an object of type " + std::string(object.Type()->Name()) +
                                    " to type " + std::string(as->Name()) + ".");
    return cast;
}

// Returns null when the argument is no handle, but throws for a stored value, an empty handle or
// an object of another type.
void* LuaApi::CheckObj(lua_State* L, int index, const Reflection::Type* as)
{
    int32_t slot = LUA_NOOBJECT;
    LuaMeta* record = CheckMeta(L, index, slot);
    if (record == nullptr)
        return nullptr;
    if (record->IsValueStored())
        throw std::invalid_argument("A value of type " + record->TypeName() + " is not an object of type " +
                                    std::string(as->Name()) + ".");
    return AssertType(record->GetObj(slot), as);
}

// Answers false where CheckObj would throw for a mismatch. Stored values must match the type
// exactly; objects may also be of a derived type.
bool LuaApi::IsType(lua_State* L, int index, const Reflection::Type* as)
{
    int32_t slot = LUA_NOOBJECT;
    LuaMeta* record = CheckMeta(L, index, slot);
    if (record == nullptr)
        return false;
    if (record->IsValueStored())
        return record->Type() == as;
    const Engine::ScriptObject& object = record->GetObj(slot);
    return !object.IsEmpty() && as->IsAssignableFrom(object.Type());
}

void LuaApi::Close() { Dispose(); }

void LuaApi::Dispose()
{
    if (isDisposed)
        return;
    // Set before the state closes, so that a finaliser which calls back into Call, GC or
    // ReleaseReference finds the host closed.
    isDisposed = true;
    if (lua) {
        // Every handle is finalised now, which runs the leak checks.
        lua_close(lua);
        lua = nullptr;
    }
    // These go after lua_close: finalisers read metaList through CheckMeta, and the accessor
    // closures point into accessors.
    metaList.clear();
    types.clear();
    accessors.clear();
}

} // namespace Zividuz::Scripting::Lua
