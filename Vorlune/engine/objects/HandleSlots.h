#pragma once
#include <cstdint>

namespace Zividuz::Engine {

class GameObject;

// The table that handles are checked against. Every GameObject holds one slot from its
// construction to its destruction; the slot keeps the object's generation. The table
// outlives every object (it is never freed), so checking a handle never reads an object that
// may be gone: a destroyed object's slot is emptied and its serial moves on, a recycled
// object's generation moves on, and either makes older handles read as none.
// Slots are taken and given back under a lock; lookups are for the main thread.
class HandleSlots {
public:
    struct Ref {
        uint32_t index = 0;
        uint32_t serial = 0;
    };

    static Ref Acquire(GameObject* object);
    static void Release(uint32_t index);

    static uint32_t Generation(uint32_t index);
    static void IncrementGeneration(uint32_t index);

    // The object when the slot still holds the same object at the same generation, else null.
    static GameObject* Resolve(Ref ref, uint32_t generation);

    static constexpr uint32_t chunkBits = 12;
    static constexpr uint32_t chunkSize = 1u << chunkBits;
    static constexpr uint32_t maxChunks = 1024;
};

} // namespace Zividuz::Engine
