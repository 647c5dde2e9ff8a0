#pragma once
#include "engine/errors/EngineException.h"
#include "engine/objects/Owned.h"

#include <algorithm>
#include <cstddef>
#include <stdexcept>
#include <vector>

namespace Zividuz::Engine {

// A pool of recycled objects, which it owns. Slots 0 .. Count()-1 hold live objects,
// Count() .. TotalCount()-1 free ones ready for reuse, the rest of the backing array is empty.
// Protocol: GetFree, else create and Add; release with ReturnToPool(stored index), then update
// the stored index of the object that took the released one's place.
template <class T>
class ObjectPool {
public:
    explicit ObjectPool(int initCapacity) : objects(static_cast<size_t>(initCapacity)) {}

    int Count() const { return usedObjects; }
    int TotalCount() const { return count; }
    int Capacity() const { return static_cast<int>(objects.size()); }
    bool IsPoolOccupied() const { return usedObjects == count; }

    bool GetFree(T*& free, int& poolIndex)
    {
        if (usedObjects < count) {
            poolIndex = usedObjects;
            free = objects[usedObjects++].get();
            return true;
        }
        poolIndex = count;
        free = nullptr;
        return false;
    }
    bool GetFree(T*& free)
    {
        int index;
        return GetFree(free, index);
    }

    // Any slot of the backing array (null when empty); std::out_of_range outside it.
    T* operator[](int i) const { return objects.at(static_cast<size_t>(i)).get(); }

    // A new live object. Used after GetFree failed; should free objects exist anyway, the
    // first of them moves behind the new one so the live range stays unbroken.
    T* Add(Owned<T> o) { return Insert(std::move(o), true); }

    // Add when o is a T; otherwise o is left with the caller and false returned.
    template <class U>
    bool AddIfType(Owned<U>& o)
    {
        T* t = dynamic_cast<T*>(o.get());
        if (!t)
            return false;
        o.release();
        Add(Owned<T>(t));
        return true;
    }

    // A new free object (pre-filling, rebuilding after a load).
    T* AddDead(Owned<T> o) { return Insert(std::move(o), false); }

    bool ReturnToPool(int index, T*& takingPlace)
    {
        if (index < 0 || index >= usedObjects) {
            takingPlace = nullptr;
            return false;
        }
        --usedObjects;
        takingPlace = objects[usedObjects].get();
        std::swap(objects[index], objects[usedObjects]);
        return true;
    }

    int IndexOf(const T* obj) const
    {
        for (int i = 0; i < usedObjects; ++i)
            if (objects[i].get() == obj)
                return i;
        return -1;
    }

    // Sorts the live objects by less(a, b).
    template <class Less>
    void Sort(Less less)
    {
        std::sort(objects.begin(), objects.begin() + usedObjects,
                  [&](const Owned<T>& a, const Owned<T>& b) { return less(a.get(), b.get()); });
    }

    std::vector<T*> GetStateForSavegame() const
    {
        std::vector<T*> live;
        live.reserve(static_cast<size_t>(usedObjects));
        for (int i = 0; i < usedObjects; ++i)
            live.push_back(objects[i].get());
        return live;
    }

    // The loaded objects become the live ones, in list order, ahead of any free objects the
    // pool already holds. Fails, leaving the pool as it was, once an object is in use or when
    // the list holds a null.
    void SetStateFromSavegame(std::vector<Owned<T>> loaded)
    {
        if (usedObjects > 0)
            throw EngineException("Can't set ObjectPool's state if it's been already used.");
        for (const auto& o : loaded)
            if (!o)
                throw EngineException("Can't set ObjectPool's state from a list holding a null object.");
        for (auto& o : loaded)
            Add(std::move(o));
    }

private:
    T* Insert(Owned<T> o, bool live)
    {
        // Doubling from an empty array would never make room: start at one slot.
        while (static_cast<size_t>(count) >= objects.size())
            objects.resize(std::max<size_t>(1, objects.size() * 2));
        T* added = o.get();
        if (live && usedObjects < count) {
            objects[count] = std::move(objects[usedObjects]);
            objects[usedObjects] = std::move(o);
        } else {
            objects[count] = std::move(o);
        }
        ++count;
        if (live)
            ++usedObjects;
        return added;
    }

    int count = 0;
    std::vector<Owned<T>> objects;
    int usedObjects = 0;
};

} // namespace Zividuz::Engine
