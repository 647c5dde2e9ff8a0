#include "graphics/BatchLayerManager.h"
#include "graphics/BatchError.h"

namespace Zividuz::Graphics {

BatchLayerManager::BatchLayerManager()
{
    waterID = GenerateBatchID();
    weaponID = GenerateBatchID();
}

void BatchLayerManager::BeginLayer(BatchLayer layer)
{
    const int32_t i = currentLayerIndex;
    if (i >= BatchConstants::maxStackLevels - 1)
        ThrowBatchError("Too many layer stack levels.");
    depthStack[i + 1] = depth;
    currentLayerIndex = i + 1;
    layerStack[i + 1] = currentLayer;
    // The counter with which the previous layer at this level ended this frame (−1 after
    // CleanUp, so the first request lands on sublayer 0).
    depth = depthStack[i + 2];
    currentBatchID = -1;
    currentLayer = layer;
    depthOffset = static_cast<float>(BaseDepth(layer));
}

void BatchLayerManager::EndLayer()
{
    const int32_t i = currentLayerIndex;
    if (i < 0)
        ThrowBatchError("Too many EndLayer calls.");
    depthStack[i + 1] = depth;
    currentLayerIndex = i - 1;
    currentLayer = layerStack[i];
    depth = depthStack[i];
    depthOffset = static_cast<float>(BaseDepth(currentLayer));
}

void BatchLayerManager::CleanUp()
{
    currentBatchID = -1;
    depthStack.fill(-1);
    depth = 0;
    mostSublayers = 0;
}

} // namespace Zividuz::Graphics
