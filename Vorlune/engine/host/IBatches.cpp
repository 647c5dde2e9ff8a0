/*
 * Lets callers hand over a camera, whose DisplayPosition goes to the position-based overload.
 */
#include "engine/host/IBatches.h"

#include "engine/camera/Camera.h"

namespace Zividuz::Engine {

void IBatches::UpdateRenderData(const Camera& camera, float lerp, double time, Framework::TimeSpan frameTime)
{
    UpdateRenderData(camera.DisplayPosition(), lerp, time, frameTime);
}

} // namespace Zividuz::Engine
