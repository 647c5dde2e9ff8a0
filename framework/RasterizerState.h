#pragma once

namespace Framework {

// Which triangles are dropped, by their winding as seen on the screen (or on the render
// target, whose top row is row 0).
enum class CullMode { None, CullClockwiseFace, CullCounterClockwiseFace };
enum class FillMode { Solid, WireFrame };

struct RasterizerState {
    Framework::CullMode CullMode = Framework::CullMode::CullCounterClockwiseFace;
    Framework::FillMode FillMode = Framework::FillMode::Solid;
    bool ScissorTestEnable = false;
    float DepthBias = 0.0f;
    float SlopeScaleDepthBias = 0.0f;

    static const RasterizerState& CullNone();
    static const RasterizerState& CullClockwise();
    static const RasterizerState& CullCounterClockwise();

    friend constexpr bool operator==(const RasterizerState&, const RasterizerState&) = default;
};

inline const RasterizerState& RasterizerState::CullNone()
{
    static const RasterizerState s{Framework::CullMode::None};
    return s;
}
inline const RasterizerState& RasterizerState::CullClockwise()
{
    static const RasterizerState s{Framework::CullMode::CullClockwiseFace};
    return s;
}
inline const RasterizerState& RasterizerState::CullCounterClockwise()
{
    static const RasterizerState s{Framework::CullMode::CullCounterClockwiseFace};
    return s;
}

} // namespace Framework
