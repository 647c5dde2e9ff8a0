#pragma once
// One measure of a box rule: pixels, or a share of the container's size.
#include <cstdint>

namespace Zividuz::Engine::UI {

enum class StyleUnit : int32_t {
    UNDEFINED = -1,
    PIXELS = 0,
    RATIO = 1,
};

struct StyleValue {
    float value = 0.0f;
    StyleUnit unitValue = StyleUnit::UNDEFINED;

    static constexpr StyleValue Create(float value, StyleUnit unit) { return {value, unit}; }
    static const StyleValue ZERO;

    StyleUnit Unit() const { return unitValue; }
    // The integer factor (size − 1) × unit + 1 times the value, truncated toward zero: a
    // pixel measure is its value, a ratio its share of the size.
    int32_t ComputeValue(int32_t size) const;
};

inline constexpr StyleValue StyleValue::ZERO{0.0f, StyleUnit::UNDEFINED};

} // namespace Zividuz::Engine::UI
