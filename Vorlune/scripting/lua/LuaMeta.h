#pragma once
// The record of one bound type in a Lua state: its metatable, its entries and the slots that
// the type's handles name. A handle is an 8-byte userdata (slot, type id) the record anchors in
// the registry for the state's life, so a freed slot hands the very same userdata out again.
// Object-stored types keep a checked reference per slot; value-stored types keep their values
// unboxed in one buffer.
#include "engine/objects/ScriptObject.h"

#include <lua.hpp>

#include <cstdint>
#include <string>
#include <vector>

namespace Reflection {
class Type;
}

namespace Zividuz::Scripting::Lua {

class LuaApi;

// The bytes of a handle.
struct HandleData {
    int32_t slot;
    int32_t typeId;
};
static_assert(sizeof(HandleData) == 8);

// One block of plain memory, `size` bytes per slot.
class MemBuffer {
public:
    explicit MemBuffer(int32_t size) { SetBufferSize(size); }
    // The old bytes are kept at the start; new ones are not cleared.
    void SetBufferSize(int32_t size);
    int32_t StackSize() const { return static_cast<int32_t>(memory.size()); }
    uint8_t* Get(int32_t offset) { return memory.data() + offset; }
    // Throws "Access violation." outside the block.
    void Zero(int32_t offset, int32_t count);

private:
    std::vector<uint8_t> memory;
};

struct RefData {
    bool isOccupied = false;
    int32_t luaRef = 0;
};

class LuaMeta {
public:
    static constexpr int32_t initialCapacity = 32;

    // size 0: object-stored; else the byte size of one value.
    LuaMeta(LuaApi& api, const Reflection::Type* type, std::string metaName, std::vector<luaL_Reg> functions,
            int32_t size, int32_t typeId);
    LuaMeta(const LuaMeta&) = delete;
    LuaMeta& operator=(const LuaMeta&) = delete;

    const std::string& MetaName() const { return metaName; }
    const Reflection::Type* Type() const { return type; }
    // The bound type's name, as messages show it.
    std::string TypeName() const;
    int32_t TypeId() const { return typeId; }
    int32_t Size() const { return size; }
    bool IsValueStored() const { return size != 0; }
    int32_t Allocated() const { return allocated; }
    int32_t GlobalAllocated() const { return globalAllocated; }
    int32_t Capacity() const { return static_cast<int32_t>(refs.size()); }
    int32_t FreeCount() const { return static_cast<int32_t>(freeHandles.size()); }

    // The metatable's parent: its entries are found through the parent's.
    void Inherit(const LuaMeta& parent);
    // The metatable becomes the global of that name (the type's table for scripts).
    void SetGlobal(const char* name);

    // Hands out a slot, empty, and pushes its handle.
    int32_t BindNew();
    // Stores the object into the slot of the handle at `index` and pushes that handle; nil
    // when the value there is none. The handle must be of this record (checked by the host).
    void Bind(Engine::ScriptObject object, int index);
    // Pushes the handle at `index` and answers where its value lives; value-stored only.
    void* BindVal(int index);
    void* GetVal(int32_t slot);
    const Engine::ScriptObject& GetObj(int32_t slot) const;
    // Throws "Attempted to assign an object of type …" for an object of another type.
    void SetObj(int32_t slot, Engine::ScriptObject object);
    // Nothing for a slot that is not handed out.
    void Free(int32_t slot);
    // Throws "<type> - memory leak detected. …" when a handle reserved after the chunk's top
    // level was never freed.
    void FindMemoryLeaks() const;
    // Whether objects of that type may be held in this record's slots.
    bool Accepts(const Reflection::Type* runtime) const;

private:
    void Grow();

    std::string metaName;
    const Reflection::Type* type;
    int32_t typeId;
    LuaApi* api;
    lua_State* lua;
    std::vector<luaL_Reg> functions;
    int32_t size;
    int32_t globalAllocated = 0;
    int32_t allocated = 0;
    std::vector<RefData> refs;
    std::vector<int32_t> freeHandles;
    std::vector<Engine::ScriptObject> handles;
    MemBuffer mem;
};

} // namespace Zividuz::Scripting::Lua
