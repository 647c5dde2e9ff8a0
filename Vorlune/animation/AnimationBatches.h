#pragma once

namespace Zividuz::Graphics {
class BatchManager;
}

namespace Zividuz::Animation {

// The two values of the batch manager that drawing a graph reads: the interpolation fraction
// between the last two game steps and the drawing time in seconds. Sprites themselves go to
// the fast sprite batch through their sheets.
struct AnimationBatches {
    float lerp = 0.0f;
    double time = 0.0;

    static AnimationBatches Of(const Graphics::BatchManager& batches);
};

} // namespace Zividuz::Animation
