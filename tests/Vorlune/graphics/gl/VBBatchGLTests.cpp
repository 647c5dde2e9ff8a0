/*
 * Collects static quads in a vertex batch, turns them into buffers on a real device and reads one
 * back to check what was stored. BatchDone reports whether it made a buffer, and the buffers stay
 * in the batch in the order they were made.
 */
#include "BatchGLSupport.h"
#include "graphics/VBBatch.h"
#include <gtest/gtest.h>

namespace Zividuz::Graphics {
namespace {

using Framework::Vector2;

// Each BatchDone turns what was collected since the last one into one more buffer.
TEST(VBBatchGL, EachBatchDoneMakesOneBufferOfTheQuadsSinceTheLast)
{
    GLTesting::DeviceGame game;
    Framework::GraphicsDevice& device = *game.graphics.GraphicsDevice();
    VBBatchVertexPositionColorTexture batch;
    // With nothing collected it returns false and adds no empty buffer.
    EXPECT_FALSE(batch.BatchDone(device));
    EXPECT_TRUE(batch.Buffers().empty());

    batch.AddStaticSprite({0, 0, 1, 1}, {0, 0}, {1, 0}, Framework::Color::White());
    batch.AddStaticSprite({2, 0, 1, 1}, {0, 0}, {1, 0}, Framework::Color::White());
    EXPECT_TRUE(batch.BatchDone(device));
    batch.AddStaticSprite({0, 0, 4, 2}, {0.5f, 0.5f}, {0, 1}, Framework::Color(1, 2, 3, 4));
    EXPECT_TRUE(batch.BatchDone(device));
    EXPECT_FALSE(batch.BatchDone(device));
    ASSERT_EQ(batch.Buffers().size(), 2u);
    // Six vertices per quad, as two separate triangles without indices: two quads make 12.
    EXPECT_EQ(batch.Buffers()[0]->VertexCount(), 12);
    EXPECT_EQ(batch.Buffers()[1]->VertexCount(), 6);
    EXPECT_EQ(batch.Buffers()[1]->Declaration(), Framework::VertexPositionColorTexture::Declaration());

    // The quarter-turned quad as stored: p0, p1, p3, p1, p2, p3.
    std::vector<Framework::VertexPositionColorTexture> stored(6);
    batch.Buffers()[1]->GetData(std::span<Framework::VertexPositionColorTexture>(stored));
    // The rotation is given as (cos, sin), here (0, 1), about the middle (2, 1) of the 4 × 2 quad.
    // Its first corner lies at (−2, −1) from there, turns to (1, −2) and lands on (3, −1).
    const Vector2 corners[6] = {{3, -1}, {3, 3}, {1, -1}, {3, 3}, {1, 3}, {1, -1}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_NEAR(stored[i].Position.X, corners[i].X, 1e-6f) << i;
        EXPECT_NEAR(stored[i].Position.Y, corners[i].Y, 1e-6f) << i;
        EXPECT_EQ(stored[i].Color, Framework::Color(1, 2, 3, 4));
    }

    VBBatchVertexPositionColorMultiTexture multi;
    multi.AddStaticSprite({0, 0, 1, 1}, {0, 0}, {1, 0}, Framework::Color::White(), {1, 2}, {3, 4});
    EXPECT_TRUE(multi.BatchDone(device));
    EXPECT_EQ(multi.Buffers()[0]->Declaration().VertexStride(), 40);

    batch.Dispose();
    multi.Dispose();
    // Dispose releases the buffers but leaves them in the list, so they can still be asked.
    EXPECT_TRUE(batch.Buffers()[0]->IsDisposed());
    EXPECT_TRUE(batch.Buffers()[1]->IsDisposed());
    EXPECT_TRUE(multi.Buffers()[0]->IsDisposed());
}

} // namespace
} // namespace Zividuz::Graphics
