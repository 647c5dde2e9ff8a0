/*
 * Copies the batch manager's drawing values, so later changes there do not reach the copy.
 */
#include "animation/AnimationBatches.h"

#include "graphics/BatchManager.h"

namespace Zividuz::Animation {

AnimationBatches AnimationBatches::Of(const Graphics::BatchManager& batches)
{
    return {batches.lerp, batches.time, batches.Matrix()};
}

} // namespace Zividuz::Animation
