/*
 * Wraps a signed 64-bit tick count as a small value type, with conversions to and from
 * floating-point seconds and milliseconds. Arithmetic and comparison work on the whole ticks, so
 * sums gather no rounding error.
 */
#pragma once
#include <compare>
#include <cstdint>

namespace Framework {

// A duration in ticks of 100 nanoseconds.
struct TimeSpan {
    static constexpr int64_t TicksPerSecond = 10'000'000;
    static constexpr int64_t TicksPerMillisecond = 10'000;

    int64_t ticks = 0;

    constexpr TimeSpan() = default;
    // Explicit, so a bare number cannot pass for a duration without its unit being named.
    constexpr explicit TimeSpan(int64_t ticks) : ticks(ticks) {}

    static constexpr TimeSpan Zero() { return TimeSpan(0); }
    static constexpr TimeSpan FromTicks(int64_t t) { return TimeSpan(t); }
    // Truncated to whole ticks.
    static constexpr TimeSpan FromSeconds(double seconds) { return TimeSpan(static_cast<int64_t>(seconds * TicksPerSecond)); }
    // Also truncated toward zero: 1.5 ms gives 15,000 ticks, and 0.00019 ms gives 1.
    static constexpr TimeSpan FromMilliseconds(double ms) { return TimeSpan(static_cast<int64_t>(ms * TicksPerMillisecond)); }

    constexpr int64_t Ticks() const { return ticks; }
    // The cast to double keeps the fraction: 5,000,000 ticks give 0.5, not 0.
    constexpr double TotalSeconds() const { return static_cast<double>(ticks) / TicksPerSecond; }
    constexpr double TotalMilliseconds() const { return static_cast<double>(ticks) / TicksPerMillisecond; }

    friend constexpr TimeSpan operator+(TimeSpan a, TimeSpan b) { return TimeSpan(a.ticks + b.ticks); }
    friend constexpr TimeSpan operator-(TimeSpan a, TimeSpan b) { return TimeSpan(a.ticks - b.ticks); }
    constexpr TimeSpan& operator+=(TimeSpan o) { ticks += o.ticks; return *this; }
    constexpr TimeSpan& operator-=(TimeSpan o) { ticks -= o.ticks; return *this; }
    // Defaulting this also supplies == and !=.
    friend constexpr auto operator<=>(TimeSpan, TimeSpan) = default;
};

} // namespace Framework
