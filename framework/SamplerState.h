/*
 * Describes how a texture is sampled as a plain value: a filter, one address mode per axis and an
 * anisotropy limit, compared member by member. Each preset is a function-local static, built on
 * its first call and returned by const reference, so callers share one object and do not own it.
 */
#pragma once

namespace Framework {

enum class TextureFilter { Linear, Point, LinearMipPoint, PointMipLinear, Anisotropic };
enum class TextureAddressMode { Wrap, Clamp, Mirror };

// An aggregate that the presets fill by position: Filter, then U, V and W. Reordering the members
// would change what those initialisers mean.
struct SamplerState {
    TextureFilter Filter = TextureFilter::Linear;
    TextureAddressMode AddressU = TextureAddressMode::Clamp;
    TextureAddressMode AddressV = TextureAddressMode::Clamp;
    TextureAddressMode AddressW = TextureAddressMode::Clamp;
    int MaxAnisotropy = 4;

    static const SamplerState& PointClamp();
    static const SamplerState& LinearClamp();
    static const SamplerState& PointWrap();
    static const SamplerState& LinearWrap();
    static const SamplerState& AnisotropicClamp();

    friend constexpr bool operator==(const SamplerState&, const SamplerState&) = default;
};

inline const SamplerState& SamplerState::PointClamp()
{
    // Only the filter is given, so the address modes keep their default, Clamp.
    static const SamplerState s{TextureFilter::Point};
    return s;
}
inline const SamplerState& SamplerState::LinearClamp()
{
    static const SamplerState s{};
    return s;
}
inline const SamplerState& SamplerState::PointWrap()
{
    static const SamplerState s{TextureFilter::Point, TextureAddressMode::Wrap, TextureAddressMode::Wrap,
                                TextureAddressMode::Wrap};
    return s;
}
inline const SamplerState& SamplerState::LinearWrap()
{
    static const SamplerState s{TextureFilter::Linear, TextureAddressMode::Wrap, TextureAddressMode::Wrap,
                                TextureAddressMode::Wrap};
    return s;
}
inline const SamplerState& SamplerState::AnisotropicClamp()
{
    static const SamplerState s{TextureFilter::Anisotropic};
    return s;
}

} // namespace Framework
