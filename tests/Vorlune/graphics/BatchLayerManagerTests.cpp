/*
 * Checks how BatchLayerManager turns a batch id into a depth: the base of the open layer plus a
 * sublayer counter that advances when a different batch asks. The depth tests share one order of
 * calls: CleanUp, BeginLayer, then GetDepth. The rest of the cases cover what survives EndLayer
 * and nesting, the limits of the layer stack, the wrap of the counter and the numbering of batch
 * ids.
 */
#include "BatchTestDoubles.h"
#include "graphics/BatchLayerManager.h"
#include <gtest/gtest.h>

namespace Zividuz::Graphics {
namespace {

using Testing::ErrorOf;

TEST(BatchLayerManager, EachLayerStartsAtItsBaseDepth)
{
    const struct {
        BatchLayer layer;
        float base;
    } cases[] = {
        {BatchLayer::BACKGROUND_0, -2048}, {BatchLayer::BACKGROUND_3, -1280},
        {BatchLayer::MIDGROUND_0, -1024},  {BatchLayer::MIDGROUND_3, -256},
        {BatchLayer::FOREGROUND_0, 0},     {BatchLayer::FOREGROUND_1, 256},
        {BatchLayer::FOREGROUND_3, 768},   {BatchLayer::UI_0, 1024},
        {BatchLayer::UI_3, 1792},
    };
    for (const auto& c : cases) {
        // A new manager per case keeps counters and open layers from carrying over, so the first
        // request lands on sublayer 0 and returns the bare base.
        BatchLayerManager layers;
        layers.CleanUp();
        layers.BeginLayer(c.layer);
        EXPECT_EQ(layers.GetDepth(9), c.base) << static_cast<int>(c.layer);
    }
}

TEST(BatchLayerManager, OnlyAChangeOfBatchMovesToTheNextSublayer)
{
    BatchLayerManager layers;
    layers.CleanUp();
    layers.BeginLayer(BatchLayer::FOREGROUND_0);
    EXPECT_EQ(layers.GetDepth(5), 0.0f);
    EXPECT_EQ(layers.GetDepth(5), 0.0f);
    EXPECT_EQ(layers.GetDepth(7), 1.0f);
    EXPECT_EQ(layers.GetDepth(5), 2.0f);
    // This forgets which batch asked last but keeps the counter, so batch 5 moves on to sublayer 3
    // instead of sharing 2 with its own previous request.
    layers.CleanUpBetweenLayers();
    EXPECT_EQ(layers.GetDepth(5), 3.0f);
    EXPECT_EQ(layers.Depth(), 3);
}

TEST(BatchLayerManager, ALayerAtTheSameLevelContinuesTheCounter)
{
    BatchLayerManager layers;
    layers.CleanUp();
    layers.BeginLayer(BatchLayer::UI_0);
    EXPECT_EQ(layers.GetDepth(1), 1024.0f);
    EXPECT_EQ(layers.GetDepth(2), 1025.0f);
    layers.EndLayer();
    layers.BeginLayer(BatchLayer::UI_1);
    // 1280 + 2: the counter goes on from 1 even though batch 2 was also the last to ask, because
    // opening a layer ends its claim.
    EXPECT_EQ(layers.GetDepth(2), 1282.0f);
    layers.EndLayer();
    // CleanUp starts the next frame from sublayer 0 again.
    layers.CleanUp();
    layers.BeginLayer(BatchLayer::UI_1);
    EXPECT_EQ(layers.GetDepth(2), 1280.0f);
}

TEST(BatchLayerManager, NestedLayersRestoreTheEnclosingCounterAndBase)
{
    BatchLayerManager layers;
    layers.CleanUp();
    layers.BeginLayer(BatchLayer::FOREGROUND_0);
    EXPECT_EQ(layers.GetDepth(1), 0.0f);
    EXPECT_EQ(layers.GetDepth(2), 1.0f);
    layers.BeginLayer(BatchLayer::UI_2);
    // A nested layer counts from 0 again, so this is the bare UI_2 base.
    EXPECT_EQ(layers.GetDepth(1), 1536.0f);
    EXPECT_EQ(layers.GetDepth(3), 1537.0f);
    layers.EndLayer();
    // The batch that asked last inside the nested layer keeps its claim on the sublayer.
    EXPECT_EQ(layers.GetDepth(3), 1.0f);
    EXPECT_EQ(layers.GetDepth(1), 2.0f);
    layers.EndLayer();
    // Back outside every layer: MIDGROUND_2 (the layer the manager starts on) with the counter
    // it had before the first layer opened (0 after CleanUp).
    EXPECT_EQ(layers.GetDepth(4), -512.0f + 1.0f);
}

TEST(BatchLayerManager, SixteenLevelsNestAndTheSeventeenthFails)
{
    BatchLayerManager layers;
    layers.CleanUp();
    for (int i = 0; i < 16; ++i)
        layers.BeginLayer(BatchLayer::FOREGROUND_2);
    EXPECT_EQ(layers.GetDepth(1), 512.0f);
    EXPECT_EQ(ErrorOf([&] { layers.BeginLayer(BatchLayer::UI_3); }), "Too many layer stack levels.");
    // Nothing changed: same layer, same sublayer.
    EXPECT_EQ(layers.GetDepth(1), 512.0f);
    for (int i = 0; i < 16; ++i)
        layers.EndLayer();
    // All 16 levels are closed by now, so there is no enclosing layer left to restore.
    EXPECT_EQ(ErrorOf([&] { layers.EndLayer(); }), "Too many EndLayer calls.");
    EXPECT_EQ(ErrorOf([] { BatchLayerManager fresh; fresh.EndLayer(); }), "Too many EndLayer calls.");
}

TEST(BatchLayerManager, TheCounterWrapsAfter256BatchChanges)
{
    BatchLayerManager layers;
    layers.CleanUp();
    layers.BeginLayer(BatchLayer::BACKGROUND_1);
    float last = 0;
    // The ids alternate between 0 and 1, so each call is a change of batch and the 256 calls use
    // sublayers 0 to 255.
    for (int i = 0; i < 256; ++i)
        last = layers.GetDepth(i % 2);
    EXPECT_EQ(last, -1792.0f + 255.0f);
    EXPECT_EQ(layers.GetDepth(0), -1792.0f); // the 257th change: back to the first sublayer
}

TEST(BatchLayerManager, HandsOutBatchIdsInCreationOrder)
{
    BatchLayerManager layers;
    EXPECT_EQ(layers.waterID, 0);
    EXPECT_EQ(layers.weaponID, 1);
    EXPECT_EQ(layers.GenerateBatchID(), 2);
    EXPECT_EQ(layers.GenerateBatchID(), 3);
}

} // namespace
} // namespace Zividuz::Graphics
