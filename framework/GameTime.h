#pragma once
#include "TimeSpan.h"

namespace Framework {

// The frame's clock as the loop hands it to Update and Draw.
struct GameTime {
    TimeSpan TotalGameTime;
    TimeSpan ElapsedGameTime;
    bool IsRunningSlowly = false;
};

} // namespace Framework
