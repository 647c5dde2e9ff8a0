#pragma once
#include "graphics/sprites/SingleSpriteFile.h"

#include <cstdint>

namespace Zividuz::Graphics {

class ArrangedSpritesFile;

// Cuts a grid into frames. The run starts at the first cell and yields
// columns × rows − trimStart − trimEnd cells in row order (trimStart shortens the run, it does
// not skip leading cells). Every step rewrites and returns the same record, so callers copy
// what they keep.
class ArrangedSingleSpriteInfoEnumerator {
public:
    explicit ArrangedSingleSpriteInfoEnumerator(const ArrangedSpritesFile& arrangedSprites);

    const SingleSpriteFile& Current() const { return currentSprite; }
    bool MoveNext();
    // Back to the first cell; the run's length is unchanged.
    void Reset();
    void Dispose() {}

private:
    SingleSpriteFile currentSprite;
    const ArrangedSpritesFile* arrangedSprites;
    // In 64 bits: columns × rows does not fit 32.
    int64_t count;
    int32_t x = -1;
    int32_t y = 0;
    int64_t index;
};

} // namespace Zividuz::Graphics
