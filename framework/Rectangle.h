/*
 * Integer rectangles with hit tests, overlap, union and resizing. Right() and Bottom() are
 * exclusive edges, so a size is a plain difference of edges, which is how Intersect and Union
 * rebuild Width and Height. Intersect first asks Intersects, so it subtracts only when there is a
 * real overlap.
 */
#pragma once
#include "Point.h"
#include "Vector2.h"

#include <algorithm>

namespace Framework {

// Integer rectangle: covers X <= x < X + Width and Y <= y < Y + Height.
struct Rectangle {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;

    constexpr Rectangle() = default;
    constexpr Rectangle(int x, int y, int width, int height) : X(x), Y(y), Width(width), Height(height) {}
    constexpr Rectangle(Point location, Point size) : X(location.X), Y(location.Y), Width(size.X), Height(size.Y) {}

    static constexpr Rectangle Empty() { return {}; }

    constexpr int Left() const { return X; }
    // One past the last covered column: X = 10 and Width = 5 give 15, while column 14 is the last
    // inside.
    constexpr int Right() const { return X + Width; }
    constexpr int Top() const { return Y; }
    constexpr int Bottom() const { return Y + Height; }
    constexpr Point Location() const { return {X, Y}; }
    constexpr Point Size() const { return {Width, Height}; }
    // Rounded toward zero by integer halving.
    constexpr Point Center() const { return {X + Width / 2, Y + Height / 2}; }
    // True only for the all-zero rectangle; one at (5, 5) with no size is not empty by this test.
    constexpr bool IsEmpty() const { return X == 0 && Y == 0 && Width == 0 && Height == 0; }

    constexpr bool Contains(int x, int y) const { return X <= x && x < X + Width && Y <= y && y < Y + Height; }
    constexpr bool Contains(Point p) const { return Contains(p.X, p.Y); }
    // Fractions count up to the exclusive edge: with X = 0 and Width = 10, 9.5 is inside and 10.0
    // is not.
    constexpr bool Contains(Vector2 p) const { return X <= p.X && p.X < X + Width && Y <= p.Y && p.Y < Y + Height; }
    // In 64 bits: callers check rectangles that come from data against bounds.
    constexpr bool Contains(const Rectangle& r) const
    {
        using Wide = long long;
        // Equal edges pass, so a rectangle contains itself. A right edge of 2147483647 + 1 is
        // still compared correctly at this width.
        return X <= r.X && Wide{r.X} + r.Width <= Wide{X} + Width && Y <= r.Y &&
               Wide{r.Y} + r.Height <= Wide{Y} + Height;
    }
    // Touching edges do not intersect.
    constexpr bool Intersects(const Rectangle& r) const
    {
        return r.Left() < Right() && Left() < r.Right() && r.Top() < Bottom() && Top() < r.Bottom();
    }
    constexpr void Offset(int dx, int dy) { X += dx; Y += dy; }
    constexpr void Offset(Point d) { Offset(d.X, d.Y); }
    constexpr void Inflate(int horizontal, int vertical)
    {
        // The size grows by twice the amount because both sides move: X = 10, Width = 20 inflated
        // by 2 becomes X = 8, Width = 24. Negative amounts shrink it.
        X -= horizontal;
        Y -= vertical;
        Width += horizontal * 2;
        Height += vertical * 2;
    }
    // The overlap, or Empty() when there is none.
    static constexpr Rectangle Intersect(const Rectangle& a, const Rectangle& b)
    {
        // Without this exit, spans 0..10 and 20..30 would give left = 20 and a width of -10.
        if (!a.Intersects(b))
            return Empty();
        const int left = std::max(a.X, b.X), top = std::max(a.Y, b.Y);
        return {left, top, std::min(a.Right(), b.Right()) - left, std::min(a.Bottom(), b.Bottom()) - top};
    }
    static constexpr Rectangle Union(const Rectangle& a, const Rectangle& b)
    {
        // Covers any gap between the two as well. Empty() is not neutral here: joined with {10,
        // 10, 5, 5} it gives {0, 0, 15, 15}, since its origin counts as a corner.
        const int left = std::min(a.X, b.X), top = std::min(a.Y, b.Y);
        return {left, top, std::max(a.Right(), b.Right()) - left, std::max(a.Bottom(), b.Bottom()) - top};
    }
    friend constexpr bool operator==(const Rectangle&, const Rectangle&) = default;
};

} // namespace Framework
