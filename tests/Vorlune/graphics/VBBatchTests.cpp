/*
 * Checks the geometry that VBBatch builds for static sprites and the layout of its multi-texture
 * vertex. PrepareVertices computes the four corners of a turned quad, and AddStaticSprite stores a
 * quad as six vertices without an index list. The layout test pins the byte offsets that the
 * vertex declaration reports.
 */
#include "graphics/VBBatch.h"
#include <gtest/gtest.h>

namespace Zividuz::Graphics {
namespace {

using Framework::Vector2;
using Engine::FloatRect;

// The rectangle fixes where the unturned quad lies, and the pivot, a fraction of its size, stays
// in place during the turn. In the last case the corner at (4, 0) from the pivot turns to (-4, 0)
// and lands at (1, 6).
TEST(VBBatch, CornersOfAQuadTurnedAboutItsPivot)
{
    const struct {
        FloatRect rect;
        Vector2 pivot, direction;
        Vector2 p[4];
    } cases[] = {
        // A quarter turn about the centre (2, 1).
        {{0, 0, 4, 2}, {0.5f, 0.5f}, {0, 1}, {{3, -1}, {3, 3}, {1, 3}, {1, -1}}},
        // Unturned: the pivot has no effect.
        {{5, 6, 4, 2}, {0.5f, 0.5f}, {1, 0}, {{5, 6}, {9, 6}, {9, 8}, {5, 8}}},
        {{5, 6, 4, 2}, {1.0f, 0.0f}, {1, 0}, {{5, 6}, {9, 6}, {9, 8}, {5, 8}}},
        // A half turn about the top-left corner.
        {{5, 6, 4, 2}, {0, 0}, {-1, 0}, {{5, 6}, {1, 6}, {1, 4}, {5, 4}}},
    };
    for (const auto& c : cases) {
        Vector2 p[4];
        VBBatch::PrepareVertices(c.rect, c.pivot, c.direction, p[0], p[1], p[2], p[3]);
        for (int i = 0; i < 4; ++i) {
            EXPECT_FLOAT_EQ(p[i].X, c.p[i].X) << i;
            EXPECT_FLOAT_EQ(p[i].Y, c.p[i].Y) << i;
        }
    }
}

TEST(VBBatch, EachQuadIsTwoTrianglesOverTheWholeTexture)
{
    VBBatchVertexPositionColorMultiTexture batch;
    batch.AddStaticSprite({0, 0, 4, 2}, {0, 0}, {1, 0}, Framework::Color(9, 8, 7, 6), {0.25f, 0.5f}, {3, 4});
    const auto& v = batch.Vertices();
    ASSERT_EQ(v.size(), 6u);
    const struct {
        // The corners come in the order 0, 1, 3 and 1, 2, 3, so the two on the shared diagonal are
        // stored twice.
        float x, y, u, v;
    } expected[6] = {{0, 0, 0, 0}, {4, 0, 1, 0}, {0, 2, 0, 1}, {4, 0, 1, 0}, {4, 2, 1, 1}, {0, 2, 0, 1}};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(v[i].Position.X, expected[i].x);
        EXPECT_EQ(v[i].Position.Y, expected[i].y);
        EXPECT_EQ(v[i].Position.Z, 0.0f);
        EXPECT_EQ(v[i].TextureCoordinate1.X, expected[i].u);
        EXPECT_EQ(v[i].TextureCoordinate1.Y, expected[i].v);
        // The two extra coordinate pairs are the same at all six vertices; just the first pair
        // varies by corner.
        EXPECT_EQ(v[i].TextureCoordinate2.X, 0.25f);
        EXPECT_EQ(v[i].TextureCoordinate3.Y, 4.0f);
        EXPECT_EQ(v[i].Color.PackedValue(), Framework::Color(9, 8, 7, 6).PackedValue());
    }
}

TEST(VBBatch, MultiTextureVertexLayout)
{
    const auto& d = VertexPositionColorMultiTexture::VertexDeclaration();
    EXPECT_EQ(d.VertexStride(), 40);
    ASSERT_EQ(d.Elements().size(), 5u);
    // Three floats of position take 12 bytes, the packed colour 4 and each coordinate pair 8,
    // which ends at 40. The three pairs are told apart by usage indices 0, 1 and 2.
    const int offsets[5] = {0, 12, 16, 24, 32};
    const int usageIndices[5] = {0, 0, 0, 1, 2};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(d.Elements()[i].Offset, offsets[i]);
        EXPECT_EQ(d.Elements()[i].UsageIndex, usageIndices[i]);
    }
    VertexPositionColorMultiTexture a{}, b{};
    // Changes the last field alone, so the hash has to cover the vertex to its end.
    b.TextureCoordinate3 = {1, 0};
    EXPECT_EQ(a.GetHashCode(), VertexPositionColorMultiTexture{}.GetHashCode());
    EXPECT_NE(a.GetHashCode(), b.GetHashCode());
}

} // namespace
} // namespace Zividuz::Graphics
