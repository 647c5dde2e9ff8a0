/*
 * An integer 2D point with component-wise arithmetic, and a std::hash specialisation that lets it
 * key unordered containers.
 */
#pragma once
#include "Vector2.h"

#include <cstddef>
#include <functional>

namespace Framework {

struct Point {
    int X = 0;
    int Y = 0;

    constexpr Point() = default;
    constexpr Point(int x, int y) : X(x), Y(y) {}

    static constexpr Point Zero() { return {0, 0}; }
    constexpr Vector2 ToVector2() const { return {static_cast<float>(X), static_cast<float>(Y)}; }

    constexpr Point& operator+=(Point o) { X += o.X; Y += o.Y; return *this; }
    constexpr Point& operator-=(Point o) { X -= o.X; Y -= o.Y; return *this; }
    friend constexpr Point operator+(Point a, Point b) { return a += b; }
    friend constexpr Point operator-(Point a, Point b) { return a -= b; }
    friend constexpr Point operator*(Point a, int s) { return {a.X * s, a.Y * s}; }
    friend constexpr Point operator-(Point a) { return {-a.X, -a.Y}; }
    friend constexpr bool operator==(Point, Point) = default;
};

} // namespace Framework

template <>
struct std::hash<Framework::Point> {
    std::size_t operator()(Framework::Point p) const noexcept
    {
        // X fills the high 32 bits and Y the low 32. Going through unsigned keeps a negative Y
        // from sign-extending over X: (1, -1) packs to 0x00000001FFFFFFFF.
        return std::hash<unsigned long long>()(static_cast<unsigned long long>(static_cast<unsigned>(p.X)) << 32 |
                                               static_cast<unsigned>(p.Y));
    }
};
