#pragma once
// The "own ordering" of a value type, as a three-way comparison (-1, 0, 1), and ready
// ascending and descending callbacks over it.
#include <concepts>
#include <type_traits>

namespace Zividuz::Engine {

// Floats use a total order: NaN below every number and equal to NaN; -0 equals +0.
template <class T>
int CompareOwnOrder(const T& a, const T& b)
{
    if constexpr (std::is_floating_point_v<T>) {
        if (a < b)
            return -1;
        if (a > b)
            return 1;
        if (a == b)
            return 0;
        const bool aNaN = a != a, bNaN = b != b;
        if (aNaN)
            return bNaN ? 0 : -1;
        return 1;
    } else if constexpr (requires { { a.CompareTo(b) } -> std::convertible_to<int>; }) {
        const int c = a.CompareTo(b);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    } else {
        if (a < b)
            return -1;
        if (b < a)
            return 1;
        return 0;
    }
}

template <class T>
struct SortOrder {
    static int DoAscending(const T& a, const T& b) { return CompareOwnOrder(a, b); }
    static int DoDescending(const T& a, const T& b) { return CompareOwnOrder(b, a); }
    static constexpr int (*ascending)(const T&, const T&) = &DoAscending;
    static constexpr int (*descending)(const T&, const T&) = &DoDescending;
};

} // namespace Zividuz::Engine
