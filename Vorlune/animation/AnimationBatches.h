#pragma once
#include "Matrix.h"

namespace Zividuz::Graphics {
class BatchManager;
}

namespace Zividuz::Animation {

// The values of the batch manager that drawing a graph reads: the interpolation fraction
// between the last two game steps, the drawing time in seconds and the transform the 3-D graph
// draws its model through. Sprites themselves go to the fast sprite batch through their sheets.
struct AnimationBatches {
    float lerp = 0.0f;
    double time = 0.0;
    Framework::Matrix matrix = Framework::Matrix::Identity();

    static AnimationBatches Of(const Graphics::BatchManager& batches);
};

} // namespace Zividuz::Animation
