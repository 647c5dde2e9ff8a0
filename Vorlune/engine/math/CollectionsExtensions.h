#pragma once
// List operations that draw from a generator or keep a list sorted. The draws each member
// makes, and their order, are part of the seeded sequences.
#include "engine/math/EngineRandom.h"
#include "engine/math/SortOrder.h"

#include <cstdint>
#include <span>
#include <utility>

namespace Zividuz::Engine {

class CollectionsExtensions {
public:
    // The default value, without drawing, when the list is empty.
    template <class List>
    static typename List::value_type GetRandom(const List& list, EngineRandom& r)
    {
        if (list.empty())
            return typename List::value_type{};
        return list[static_cast<size_t>(r.Next(static_cast<int32_t>(list.size())))];
    }

    // Fisher-Yates from the end, one Next per step.
    template <class List>
    static void Shuffle(List& list, EngineRandom& random)
    {
        int32_t n = static_cast<int32_t>(list.size());
        while (n > 1) {
            const int32_t k = random.Next(n);
            --n;
            using std::swap;
            swap(list[static_cast<size_t>(k)], list[static_cast<size_t>(n)]);
        }
    }

    template <class T>
    static void Reverse(std::span<T> items)
    {
        const size_t count = items.size();
        for (size_t i = 0; i < count / 2; ++i) {
            using std::swap;
            swap(items[i], items[count - 1 - i]);
        }
    }
    template <class List>
    static void Reverse(List& list)
    {
        Reverse(std::span<typename List::value_type>(list.data(), list.size()));
    }

    // The first smallest element by the element type's own ordering; the default value when empty.
    template <class List>
    static typename List::value_type Min(const List& items)
    {
        if (items.empty())
            return typename List::value_type{};
        auto min = items[0];
        for (size_t i = 1; i < items.size(); ++i)
            if (CompareOwnOrder(min, items[i]) > 0)
                min = items[i];
        return min;
    }

    // Where to insert element into a list sorted by comparison (called as
    // comparison(list[index], element)): after all smaller elements, and just after an equal
    // element when the search meets one.
    template <class List, class Comparison>
    static int32_t BinarySearchInsertIndex(const List& list, const typename List::value_type& element, Comparison comparison)
    {
        const int32_t n = static_cast<int32_t>(list.size());
        if (n == 0)
            return 0;
        int32_t step = n >> 1;
        int32_t low = 0;
        while (true) {
            const int32_t index = low + step;
            const int f = comparison(list[static_cast<size_t>(index)], element);
            if (f == 0 || step == 0)
                return f <= 0 ? index + 1 : index;
            if (f < 0) {
                step = (n - index) >> 1;
                low = index;
            } else {
                step >>= 1;
            }
        }
    }
};

} // namespace Zividuz::Engine
