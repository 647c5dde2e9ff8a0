/*
 * Describes how a drawn pixel is mixed with the one already in the target: one factor for each
 * side and an operation joining them, set separately for colour and alpha, plus a mask of channels
 * to write. BlendState is a plain aggregate compared field by field, so a preset can be copied,
 * altered and compared by value.
 */
#pragma once
#include "Color.h"

#include <cstdint>

namespace Framework {

enum class Blend {
    One,
    Zero,
    SourceColor,
    InverseSourceColor,
    SourceAlpha,
    InverseSourceAlpha,
    DestinationColor,
    InverseDestinationColor,
    DestinationAlpha,
    InverseDestinationAlpha,
    BlendFactor,
    InverseBlendFactor,
    SourceAlphaSaturation,
};

// result = source × sourceFactor (op) destination × destinationFactor; Min and Max ignore the
// factors.
enum class BlendFunction { Add, Subtract, ReverseSubtract, Min, Max };

enum class ColorWriteChannels : uint8_t { None = 0, Red = 1, Green = 2, Blue = 4, Alpha = 8, All = 15 };

// A scoped enum has no bit operators of its own. Red | Blue is 1 | 4 = 5.
constexpr ColorWriteChannels operator|(ColorWriteChannels a, ColorWriteChannels b)
{
    return static_cast<ColorWriteChannels>(static_cast<uint8_t>(a) | static_cast<uint8_t>(b));
}
// True when the two share at least one bit, so a combined `channel` asks for any of its parts, and
// None gives false.
constexpr bool HasChannel(ColorWriteChannels set, ColorWriteChannels channel)
{
    return (static_cast<uint8_t>(set) & static_cast<uint8_t>(channel)) != 0;
}

// How drawn pixels combine with the target. A value: build custom states by changing fields.
struct BlendState {
    Blend ColorSourceBlend = Blend::One;
    Blend ColorDestinationBlend = Blend::Zero;
    BlendFunction ColorBlendFunction = BlendFunction::Add;
    Blend AlphaSourceBlend = Blend::One;
    Blend AlphaDestinationBlend = Blend::Zero;
    BlendFunction AlphaBlendFunction = BlendFunction::Add;
    Framework::ColorWriteChannels ColorWriteChannels = Framework::ColorWriteChannels::All;

    // Premultiplied alpha: source + destination × (1 − source alpha).
    static const BlendState& AlphaBlend();
    // source × its alpha + destination.
    static const BlendState& Additive();
    static const BlendState& Opaque();
    // Straight alpha: source × its alpha + destination × (1 − source alpha).
    static const BlendState& NonPremultiplied();

    friend constexpr bool operator==(const BlendState&, const BlendState&) = default;
};

inline const BlendState& BlendState::AlphaBlend()
{
    // The values fill the fields in declaration order, so reordering the fields would change the
    // presets. The write mask is left out and keeps its default, All.
    static const BlendState s{Blend::One, Blend::InverseSourceAlpha, BlendFunction::Add,
                              Blend::One, Blend::InverseSourceAlpha, BlendFunction::Add};
    return s;
}
inline const BlendState& BlendState::Additive()
{
    static const BlendState s{Blend::SourceAlpha, Blend::One, BlendFunction::Add,
                              Blend::SourceAlpha, Blend::One, BlendFunction::Add};
    return s;
}
inline const BlendState& BlendState::Opaque()
{
    // The defaults give source × 1 + destination × 0, so the source replaces the target.
    static const BlendState s{};
    return s;
}
inline const BlendState& BlendState::NonPremultiplied()
{
    // With source 200, alpha 0.5 and destination 100, the colour is 100 + 50 = 150.
    static const BlendState s{Blend::SourceAlpha, Blend::InverseSourceAlpha, BlendFunction::Add,
                              Blend::SourceAlpha, Blend::InverseSourceAlpha, BlendFunction::Add};
    return s;
}

} // namespace Framework
