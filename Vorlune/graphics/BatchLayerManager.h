#pragma once
#include "graphics/BatchLayer.h"
#include <array>
#include <cstdint>

namespace Zividuz::Graphics {

// Hands out depths instead of sorting: each drawing pass opens a layer, and every switch
// between batches inside it moves on to the next sublayer, so what is drawn later lies in
// front whatever order the batches are flushed in.
class BatchLayerManager {
public:
    BatchLayerManager();

    int32_t GenerateBatchID() { return definedBatchID++; }
    int32_t Depth() const { return depth; }

    void BeginLayer(BatchLayer layer);
    void EndLayer();

    // Consecutive requests of one batch share a sublayer; any other batch moves on by one.
    // After 256 changes within a layer the counter wraps to the layer's first sublayer.
    float GetDepth(int32_t batchID)
    {
        if (batchID != currentBatchID) {
            currentBatchID = batchID;
            depth = (depth + 1) & BatchConstants::layerSizeMinus1;
            if (depth >= mostSublayers)
                mostSublayers = depth + 1;
        }
        return depthOffset + static_cast<float>(depth);
    }

    // The most sublayers one layer used since CleanUp (at most BatchConstants::layerSize).
    int32_t MostSublayers() const { return mostSublayers; }
    void CleanUp();
    void CleanUpBetweenLayers() { currentBatchID = -1; }

    int32_t waterID;
    int32_t weaponID;

private:
    int32_t definedBatchID = 0;
    std::array<BatchLayer, BatchConstants::maxStackLevels> layerStack{};
    std::array<int32_t, BatchConstants::maxStackLevels + 2> depthStack{};
    int32_t currentLayerIndex = -1;
    BatchLayer currentLayer = BatchLayer::MIDGROUND_2;
    float depthOffset = 0.0f;
    int32_t currentBatchID = -1;
    int32_t depth = 0;
    int32_t mostSublayers = 0;
};

} // namespace Zividuz::Graphics
