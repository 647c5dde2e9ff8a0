/*
 * Checks PixelBatch, which turns rectangles, pixels, crosses and lines into pairs of vertices in a
 * single queue. The queue goes to the renderer when a line needs room beyond 500, or on Flush or
 * End. Shape tests read the live queue after Begin, while the queue tests look at the copies
 * RecordingRenderer made. Depths come from the same layer manager that sprite sheets use.
 */
#include "BatchTestDoubles.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/PixelBatch.h"
#include <gtest/gtest.h>

namespace Zividuz::Graphics {
namespace {

using Framework::Color;
using Testing::ErrorOf;
using Testing::RecordingRenderer;

struct Line {
    float x1, y1, x2, y2;
};

// The open layer is UI_0, so lines queued by this one batch lie at depth 1024. Declaration order
// matters: the batch is constructed from the renderer and the layer manager.
class PixelBatchTest : public ::testing::Test {
protected:
    PixelBatchTest()
    {
        layers.CleanUp();
        layers.BeginLayer(BatchLayer::UI_0);
    }

    // Compares the whole queue, two vertices per line, and the order of a line's ends counts.
    // Exact equality works because the coordinates are small whole numbers.
    void ExpectLines(std::initializer_list<Line> lines)
    {
        auto v = batch.QueuedVertices();
        ASSERT_EQ(v.size(), 2 * lines.size());
        size_t i = 0;
        for (const Line& l : lines) {
            SCOPED_TRACE(i / 2);
            EXPECT_EQ(v[i].Position.X, l.x1);
            EXPECT_EQ(v[i].Position.Y, l.y1);
            EXPECT_EQ(v[i + 1].Position.X, l.x2);
            EXPECT_EQ(v[i + 1].Position.Y, l.y2);
            i += 2;
        }
    }

    RecordingRenderer renderer;
    BatchLayerManager layers;
    PixelBatch batch{renderer, nullptr, layers};
};

TEST_F(PixelBatchTest, RectanglesAreFourLinesInsideTheirTopLeftPixel)
{
    const Color c1(1, 0, 0), c2(2, 0, 0), c3(3, 0, 0), c4(4, 0, 0);
    batch.Begin(Framework::Matrix::Identity());
    batch.PutRect(10, 20, 5, 3, c1, c2, c3, c4);
    // Left and top move in by one, to 10 + 1 and 20 + 1, while right and bottom are 10 + 5 and 20
    // + 3. The closing left line runs up to y 20, not to 21 where the first line began.
    ExpectLines({{11, 21, 15, 21}, {15, 21, 15, 23}, {15, 23, 11, 23}, {11, 23, 11, 20}});
    // Each corner keeps its colour at both lines that meet there.
    const uint8_t reds[8] = {1, 2, 2, 3, 3, 4, 4, 1};
    for (size_t i = 0; i < 8; ++i)
        EXPECT_EQ(batch.QueuedVertices()[i].Color.R, reds[i]) << i;
}

TEST_F(PixelBatchTest, RectangleOverloadsAgree)
{
    const Color c = Color::White();
    batch.Begin(Framework::Matrix::Identity());
    batch.PutRect(Framework::Rectangle(10, 20, 5, 3), c);
    batch.PutRect(Engine::FloatRect(10, 20, 5, 3), c);
    auto v = batch.QueuedVertices();
    ASSERT_EQ(v.size(), 16u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(v[i].Position.X, v[i + 8].Position.X);
        EXPECT_EQ(v[i].Position.Y, v[i + 8].Position.Y);
    }
    // Pins one absolute value, since two overloads could agree with each other and both be wrong.
    EXPECT_EQ(v[0].Position.X, 11.0f);
}

TEST_F(PixelBatchTest, PixelsCrossesAndLines)
{
    const Color c = Color::Red();
    batch.Begin(Framework::Matrix::Identity());
    batch.PutPixel(3, 4, c);
    batch.PutPixel(Framework::Point(3, 4), c);
    batch.PutCross(0, 0, c, 4);
    batch.PutLine(Framework::Point(1, 2), Framework::Point(7, 9), c, Color::Blue());
    // A pixel is a diagonal line to the next pixel, (3, 4) to (4, 5). A cross of size 4 reaches 2
    // to each side of its centre, as two diagonals.
    ExpectLines({{3, 4, 4, 5}, {3, 4, 4, 5}, {-2, -2, 2, 2}, {-2, 2, 2, -2}, {1, 2, 7, 9}});
    auto v = batch.QueuedVertices();
    EXPECT_EQ(v[8].Color.PackedValue(), Color::Red().PackedValue());
    EXPECT_EQ(v[9].Color.PackedValue(), Color::Blue().PackedValue());
    // One batch asking again and again: one sublayer.
    for (const auto& vertex : v)
        EXPECT_EQ(vertex.Position.Z, 1024.0f);
}

TEST_F(PixelBatchTest, The501stLineDrawsTheFirst500)
{
    batch.Begin(Framework::Matrix::Identity());
    for (int i = 0; i < 500; ++i)
        batch.PutPixel(static_cast<float>(i), 0, Color::White());
    EXPECT_TRUE(renderer.lineDraws.empty());
    batch.PutPixel(-1, -1, Color::White());
    ASSERT_EQ(renderer.lineDraws.size(), 1u);
    EXPECT_EQ(renderer.lineDraws[0].vertices.size(), 1000u);
    // The last of the 500 pixels starts at x 499 and its line ends at 500.
    EXPECT_EQ(renderer.lineDraws[0].vertices[999].Position.X, 500.0f);
    // BuffCount counts lines here, not vertices as it does for a sprite sheet.
    EXPECT_EQ(batch.BuffCount(), 1);
    batch.End();
    ASSERT_EQ(renderer.lineDraws.size(), 2u);
    EXPECT_EQ(renderer.lineDraws[1].vertices.size(), 2u);
}

// ReserveLines grants what fits, here 500 - 498 = 2 of the 5 lines asked for, and the caller
// writes two vertices for each. The next reservation finds the queue full, draws it and starts
// over at the beginning of the buffer.
TEST_F(PixelBatchTest, ReservedLinesStopAtAFullQueueAndAreTheLinesPutLineQueues)
{
    batch.Begin(Framework::Matrix::Identity());
    for (int i = 0; i < 498; ++i)
        batch.PutPixel(static_cast<float>(i), 0, Color::White());
    int granted = 0;
    float z = -1;
    PixelBatch::Vertex* v = batch.ReserveLines(5, granted, z);
    ASSERT_EQ(granted, 2); // the room left
    EXPECT_EQ(z, batch.QueuedVertices()[0].Position.Z);
    for (int k = 0; k < granted; ++k) {
        v[2 * k] = {{1, 2, z}, Color::Red()};
        v[2 * k + 1] = {{3, 4, z}, Color::Blue()};
    }
    EXPECT_TRUE(renderer.lineDraws.empty());
    v = batch.ReserveLines(1, granted, z);
    ASSERT_EQ(renderer.lineDraws.size(), 1u);
    EXPECT_EQ(renderer.lineDraws[0].vertices.size(), 1000u);
    // Vertex 999 is the second end of the last reserved line, so the draw includes what was
    // written through the pointer.
    EXPECT_EQ(renderer.lineDraws[0].vertices[999].Position.X, 3.0f);
    EXPECT_EQ(granted, 1);
    EXPECT_EQ(v, batch.QueuedVertices().data());
    v[0] = {{1, 2, z}, Color::Red()};
    v[1] = {{3, 4, z}, Color::Blue()};
    batch.PutLine(1, 2, 3, 4, Color::Red(), Color::Blue());
    const auto q = batch.QueuedVertices();
    ASSERT_EQ(q.size(), 4u);
    for (size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(q[i].Position.X, q[i + 2].Position.X);
        EXPECT_EQ(q[i].Position.Y, q[i + 2].Position.Y);
        EXPECT_EQ(q[i].Position.Z, q[i + 2].Position.Z);
        EXPECT_EQ(q[i].Color, q[i + 2].Color);
    }
}

TEST_F(PixelBatchTest, EmptyQueuesDrawNothingAndBeginDropsLinesQueuedWhileInactive)
{
    batch.PutPixel(0, 0, Color::White());
    batch.Begin(Framework::Matrix::CreateScale(3));
    EXPECT_EQ(batch.BuffCount(), 0);
    EXPECT_EQ(batch.GetMatrix(), Framework::Matrix::CreateScale(3));
    // The pixel queued before Begin is already gone, so these three calls meet an empty queue and
    // must not reach the renderer.
    batch.EndSubBatch();
    batch.Flush();
    batch.End();
    EXPECT_TRUE(renderer.lineDraws.empty());
}

// Flush outside Begin and End reports the same text as End. The refused second Begin leaves the
// batch active, so the later End is valid.
TEST_F(PixelBatchTest, UsageErrors)
{
    EXPECT_EQ(ErrorOf([&] { batch.End(); }), "PixelBatch: please call Begin() before calling End().");
    EXPECT_EQ(ErrorOf([&] { batch.Flush(); }), "PixelBatch: please call Begin() before calling End().");
    batch.ValidateFrameEnd();
    batch.Begin(Framework::Matrix::Identity());
    EXPECT_EQ(ErrorOf([&] { batch.Begin(Framework::Matrix::Identity()); }),
              "PixelBatch: please call End() before calling Begin().");
    EXPECT_EQ(ErrorOf([&] { batch.ValidateFrameEnd(); }), "PixelBatch: please call End() before the end of the frame.");
    batch.End();
    batch.ValidateFrameEnd();
}

} // namespace
} // namespace Zividuz::Graphics
