#pragma once
#include "engine/objects/GameObject.h"
#include "engine/objects/HandleSlots.h"
#include "engine/objects/IHandle.h"

#include <concepts>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <typeindex>

namespace Zividuz::Engine {

// A reference to a gameplay object that may be recycled or destroyed: it records the object's
// slot and generation and yields the object only while both still match. It never keeps an
// object alive and never reads an object to learn that it is gone (see HandleSlots).
// Handle<> (T = GameObject) is the untyped handle; Handle<T> the typed one.
template <class T = GameObject>
class Handle final : public IHandle {
    static_assert(std::is_base_of_v<GameObject, T>);

public:
    // Null: no object.
    Handle() = default;
    static Handle Null() { return Handle(); }

    Handle(T* gameObject)
    {
        if (gameObject) {
            slot = gameObject->Slot();
            generation = gameObject->Generation();
        }
    }

    // Null unless the object has every bit of requiredInterface.
    Handle(GameObject* gameObject, uint32_t requiredInterface)
        requires std::same_as<T, GameObject>
        : Handle(gameObject && gameObject->Is(requiredInterface) ? gameObject : nullptr)
    {
    }

    // A typed handle widens to the untyped one.
    template <class U>
        requires(!std::same_as<U, T> && std::derived_from<U, T>)
    Handle(const Handle<U>& other) : slot(other.slot), generation(other.generation)
    {
    }

    bool IsValid() const { return HandleSlots::Resolve(slot, generation) != nullptr; }
    T* Value() const { return static_cast<T*>(HandleSlots::Resolve(slot, generation)); }
    GameObject* BaseValue() const override { return HandleSlots::Resolve(slot, generation); }
    std::type_index ValueType() const override { return typeid(T); }
    uint32_t Generation() const { return generation; }

    // Same object (same slot tenure) at the same generation.
    bool Equals(const Handle& other) const
    {
        return slot.index == other.slot.index && slot.serial == other.slot.serial && generation == other.generation;
    }
    bool operator==(const Handle& other) const { return Equals(other); }

private:
    template <class U> friend class Handle;

    static constexpr uint32_t noSlot = std::numeric_limits<uint32_t>::max();
    HandleSlots::Ref slot{noSlot, 0};
    uint32_t generation = 0;
};

} // namespace Zividuz::Engine
