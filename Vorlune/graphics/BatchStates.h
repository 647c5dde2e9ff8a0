#pragma once
#include "RasterizerState.h"

namespace Zividuz::Graphics {

// Culling off and the scissor test on: the state of every batch draw.
inline const Framework::RasterizerState& CullNoneScissorTestRasterizerState()
{
    static const Framework::RasterizerState state{Framework::CullMode::None, Framework::FillMode::Solid, true};
    return state;
}

} // namespace Zividuz::Graphics
