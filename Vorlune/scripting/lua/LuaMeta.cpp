/*
 * Keeps the slots of one bound type together with the Lua handles that name them. BindNew takes a
 * slot from the free list or creates one with its userdata; Bind stores an object through a handle
 * on the Lua stack, BindVal gives the memory to write a value into, and Free empties a slot and
 * returns it to the list. A slot number indexes refs and either handles or the byte buffer, so
 * these must grow together. FindMemoryLeaks relies on the counts that BindNew and Free maintain.
 */
#include "scripting/lua/LuaMeta.h"

#include "scripting/lua/LuaApi.h"

#include "Type.h"

#include <cstring>
#include <stdexcept>

namespace Zividuz::Scripting::Lua {

void MemBuffer::SetBufferSize(int32_t size) { memory.resize(static_cast<std::size_t>(size)); }

void MemBuffer::Zero(int32_t offset, int32_t count)
{
    // Written as a subtraction because offset + count could overflow. In a 256-byte block, offset
    // 248 with count 8 passes and offset 249 throws.
    if (offset < 0 || count < 0 || offset > StackSize() - count)
        throw std::out_of_range("Access violation.");
    std::memset(memory.data() + offset, 0, static_cast<std::size_t>(count));
}

LuaMeta::LuaMeta(LuaApi& api, const Reflection::Type* type, std::string metaName, std::vector<luaL_Reg> entries,
                 int32_t size, int32_t typeId)
    : metaName(std::move(metaName)), type(type), typeId(typeId), api(&api), lua(api.State()),
      functions(std::move(entries)), size(size), refs(initialCapacity),
      handles(size == 0 ? initialCapacity : 0), mem(size * initialCapacity)
{
    // luaL_setfuncs stops at a null name, so the list needs this closing entry.
    if (functions.empty() || functions.back().name != nullptr)
        functions.push_back({nullptr, nullptr});
    // A name already registered in this state gives 0 and the existing table, whose entries are
    // then left as they are.
    if (luaL_newmetatable(lua, this->metaName.c_str())) {
        lua_pushvalue(lua, -1);
        lua_setfield(lua, -2, "__index");
        // Every entry knows its record by the type id it carries.
        lua_pushinteger(lua, typeId);
        luaL_setfuncs(lua, functions.data(), 1);
    }
    lua_pop(lua, 1);
}

std::string LuaMeta::TypeName() const { return type ? std::string(type->Name()) : metaName; }

void LuaMeta::Inherit(const LuaMeta& parent)
{
    luaL_getmetatable(lua, metaName.c_str());
    // A key missing here is looked up through the parent's __index; metamethods are not, because
    // Lua reads those raw from the handle's own metatable.
    luaL_setmetatable(lua, parent.metaName.c_str());
    lua_pop(lua, 1);
}

void LuaMeta::SetGlobal(const char* name)
{
    luaL_getmetatable(lua, metaName.c_str());
    lua_setglobal(lua, name);
}

void LuaMeta::Grow()
{
    const std::size_t capacity = refs.size() * 2;
    if (IsValueStored())
        mem.SetBufferSize(static_cast<int32_t>(capacity) * size);
    else
        handles.resize(capacity);
    // Resized last: Capacity reads refs, so it never reports slots whose storage failed to grow.
    refs.resize(capacity);
}

int32_t LuaMeta::BindNew()
{
    int32_t slot;
    if (!freeHandles.empty()) {
        slot = freeHandles.back();
        freeHandles.pop_back();
    } else {
        if (allocated == Capacity())
            Grow();
        if (api->IsReserveGlobal())
            ++globalAllocated;
        slot = allocated++;
        auto* data = static_cast<HandleData*>(lua_newuserdatauv(lua, sizeof(HandleData), 1));
        if (IsValueStored())
            std::memset(mem.Get(slot * size), 0, static_cast<std::size_t>(size));
        data->slot = slot;
        data->typeId = typeId;
        luaL_setmetatable(lua, metaName.c_str());
        refs[static_cast<std::size_t>(slot)].luaRef = luaL_ref(lua, LUA_REGISTRYINDEX);
    }
    refs[static_cast<std::size_t>(slot)].isOccupied = true;
    // luaL_ref has popped a new userdata and a reused slot has pushed nothing, so both paths push
    // the handle here.
    lua_rawgeti(lua, LUA_REGISTRYINDEX, refs[static_cast<std::size_t>(slot)].luaRef);
    return slot;
}

void LuaMeta::Bind(Engine::ScriptObject object, int index)
{
    int32_t slot = LuaApi::LUA_NOOBJECT;
    LuaMeta* record = lua_isnoneornil(lua, index) ? nullptr : api->CheckMeta(lua, index, slot);
    if (record == nullptr) {
        lua_pushnil(lua);
        return;
    }
    // The handle's own record holds the object, after its own type check.
    record->SetObj(slot, std::move(object));
    lua_rawgeti(lua, LUA_REGISTRYINDEX, record->refs[static_cast<std::size_t>(slot)].luaRef);
}

void* LuaMeta::BindVal(int index)
{
    int32_t slot = LuaApi::LUA_NOOBJECT;
    LuaMeta* record = api->CheckMeta(lua, index, slot);
    if (record != this || !IsValueStored())
        throw std::invalid_argument("Attempted to write a value of type " + TypeName() + " into a handle of type " +
                                    (record ? record->TypeName() : std::string("none")));
    lua_rawgeti(lua, LUA_REGISTRYINDEX, refs[static_cast<std::size_t>(slot)].luaRef);
    return GetVal(slot);
}

// Points into the shared buffer, which a growing BindNew can move, so the pointer must not be kept
// across one.
void* LuaMeta::GetVal(int32_t slot) { return mem.Get(slot * size); }

const Engine::ScriptObject& LuaMeta::GetObj(int32_t slot) const { return handles.at(static_cast<std::size_t>(slot)); }

bool LuaMeta::Accepts(const Reflection::Type* runtime) const
{
    return runtime != nullptr && type != nullptr && (runtime == type || type->IsAssignableFrom(runtime));
}

void LuaMeta::SetObj(int32_t slot, Engine::ScriptObject object)
{
    if (IsValueStored())
        throw std::invalid_argument("A value of type " + TypeName() + " is not kept as an object.");
    const Reflection::Type* runtime = object.Type();
    if (runtime != nullptr && !Accepts(runtime))
        throw std::invalid_argument("Attempted to assign an object of type " + std::string(runtime->Name()) +
                                    " to a slot of type " + TypeName());
    handles.at(static_cast<std::size_t>(slot)) = runtime ? std::move(object) : Engine::ScriptObject();
}

void LuaMeta::Free(int32_t slot)
{
    RefData& ref = refs.at(static_cast<std::size_t>(slot));
    // A second Free must not list the slot twice, or two BindNew calls would hand out the same
    // one.
    if (!ref.isOccupied)
        return;
    ref.isOccupied = false;
    if (IsValueStored())
        mem.Zero(slot * size, size);
    else
        handles[static_cast<std::size_t>(slot)] = Engine::ScriptObject();
    freeHandles.push_back(slot);
}

void LuaMeta::FindMemoryLeaks() const
{
    // Compares counts: with 7 slots, 4 of them created during the global reserve, exactly 3 must
    // be on the free list.
    if (static_cast<int32_t>(freeHandles.size()) == allocated - globalAllocated)
        return;
    throw std::runtime_error(TypeName() +
                             " - memory leak detected. Call free() after each local reserve() or use the <close> "
                             "variable attribute.");
}

} // namespace Zividuz::Scripting::Lua
