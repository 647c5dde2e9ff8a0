#include "engine/objects/HandleSlots.h"

#include "engine/errors/EngineException.h"

#include <memory>
#include <mutex>
#include <vector>

namespace Zividuz::Engine {

namespace {

struct Slot {
    GameObject* object = nullptr;
    uint32_t serial = 0;     // moves on each time the slot is emptied
    uint32_t generation = 0; // the holder's generation
};

// Chunks never move once made, so a slot's address is stable while the table grows.
struct Table {
    std::mutex mutex;
    Slot* chunks[HandleSlots::maxChunks] = {};
    uint32_t used = 0;              // slots handed out at least once
    std::vector<uint32_t> freeList; // emptied slots, reused last-in first-out
};

Table& TheTable()
{
    static Table* table = new Table(); // never freed: handles may be checked until the very end
    return *table;
}

Slot& At(uint32_t index)
{
    return TheTable().chunks[index >> HandleSlots::chunkBits][index & (HandleSlots::chunkSize - 1)];
}

} // namespace

HandleSlots::Ref HandleSlots::Acquire(GameObject* object)
{
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    uint32_t index;
    if (!t.freeList.empty()) {
        index = t.freeList.back();
        t.freeList.pop_back();
    } else {
        if (t.used == chunkSize * maxChunks)
            throw EngineException("Too many game objects alive at once.");
        index = t.used++;
        Slot*& chunk = t.chunks[index >> chunkBits];
        if (!chunk)
            chunk = new Slot[chunkSize]();
    }
    Slot& slot = At(index);
    slot.object = object;
    slot.generation = 0;
    return {index, slot.serial};
}

void HandleSlots::Release(uint32_t index)
{
    Table& t = TheTable();
    std::lock_guard lock(t.mutex);
    Slot& slot = At(index);
    slot.object = nullptr;
    ++slot.serial;
    t.freeList.push_back(index);
}

uint32_t HandleSlots::Generation(uint32_t index)
{
    return At(index).generation;
}

void HandleSlots::IncrementGeneration(uint32_t index)
{
    ++At(index).generation; // wraps like any 32-bit unsigned counter
}

GameObject* HandleSlots::Resolve(Ref ref, uint32_t generation)
{
    if (ref.index >= chunkSize * maxChunks)
        return nullptr;
    const Slot* chunk = TheTable().chunks[ref.index >> chunkBits];
    if (!chunk)
        return nullptr;
    const Slot& slot = chunk[ref.index & (chunkSize - 1)];
    if (slot.serial != ref.serial || slot.generation != generation)
        return nullptr;
    return slot.object;
}

} // namespace Zividuz::Engine
