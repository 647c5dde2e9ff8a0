/*
 * Checks the path of a sprite through FastSpriteBatch: a draw call computes four corners and
 * texture coordinates, takes a depth from the layer manager and queues four vertices in the sheet
 * of its texture. A sheet hands its queue to the renderer when it needs room beyond 512 quads, or
 * on Flush or End. RecordingRenderer copies what it is handed, so the tests can inspect draws
 * after the queues have been emptied. Geometry tests read the live queue instead, before End.
 * Sheets in PROCESSED use that belong to a caller stand outside the batch's own Begin, Flush and
 * End.
 */
#include "BatchTestDoubles.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/FastSpriteBatch.h"
#include <gtest/gtest.h>
#include <numbers>

namespace Zividuz::Graphics {
namespace {

using Framework::Color;
using Framework::Vector2;
using Engine::FloatRect;
using Testing::ErrorOf;
using Testing::FakeTextureAsset;
using Testing::RecordingRenderer;
using Sheet = FastSpriteBatch::SpriteSheet;

// Opens FOREGROUND_0, whose base depth is 0, so a vertex's Z in these tests is simply its sublayer
// number. The renderer and the layer manager are declared before the batch because members are
// initialised in declaration order and the batch is constructed from both.
class FastSpriteBatchTest : public ::testing::Test {
protected:
    FastSpriteBatchTest()
    {
        layers.CleanUp();
        layers.BeginLayer(BatchLayer::FOREGROUND_0);
    }

    // Queues one 1×1 quad into the sheet.
    static void Quad(Sheet& sheet) { FastSpriteBatch::DrawSprite(sheet, FloatRect(0, 0, 1, 1), {0, 0}, white); }

    struct Expected {
        float x, y, u, v;
    };
    // Corners run top left, top right, bottom right, bottom left for an unturned quad. Positions
    // get a tolerance because a turn given as an angle goes through sine and cosine, which leave
    // small rounding errors. A failed ASSERT here leaves just this helper; the calling test
    // carries on.
    static void ExpectQuad(std::span<const FastSpriteBatch::Vertex> q, const Expected (&corners)[4])
    {
        ASSERT_EQ(q.size(), 4u);
        for (int i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            EXPECT_NEAR(q[i].Position.X, corners[i].x, 1e-5);
            EXPECT_NEAR(q[i].Position.Y, corners[i].y, 1e-5);
            EXPECT_FLOAT_EQ(q[i].TextureCoordinate.X, corners[i].u);
            EXPECT_FLOAT_EQ(q[i].TextureCoordinate.Y, corners[i].v);
        }
    }

    static constexpr Color white = Color(255, 255, 255, 255);
    RecordingRenderer renderer;
    BatchLayerManager layers;
    FastSpriteBatch batch{renderer, layers};
    // The fake pages all have a null texture, yet page64x32 and pageB get separate sheets, so
    // sheets are looked up by asset and not by the device texture.
    FakeTextureAsset page64x32{64, 32};
    FakeTextureAsset pageB{16, 16};
    FakeTextureAsset pageC{16, 16};
};

// Both triangles use the diagonal from corner 1 to corner 3. Quad 511 is the last of a full queue:
// its corners start at 4 × 511 = 2044 and end at 2047, well within 16 bits.
TEST(FastSpriteBatchIndices, TwoTrianglesPerQuadSharingCorners1And3)
{
    const auto& indices = FastSpriteBatch::Indices();
    const struct {
        int quad;
        uint16_t expected[6];
    } cases[] = {{0, {0, 1, 3, 1, 2, 3}}, {1, {4, 5, 7, 5, 6, 7}}, {511, {2044, 2045, 2047, 2045, 2046, 2047}}};
    for (const auto& c : cases)
        for (int k = 0; k < 6; ++k)
            EXPECT_EQ(indices[static_cast<size_t>(6 * c.quad + k)], c.expected[k]) << c.quad << " " << k;
}

TEST_F(FastSpriteBatchTest, AxisAlignedSpritesTakeTheirTexCoordsFromTheSourceInTexels)
{
    Sheet& sheet = batch.GetSpriteSheet(page64x32, BatchSpriteUse::DISPLAYED);
    batch.Begin(Framework::Matrix::Identity());
    // On the 64×32 page, u runs from 16 / 64 to 24 / 64 and v from 8 / 32 to 12 / 32.
    const FloatRect source(16, 8, 8, 4); // u 0.25..0.375, v 0.25..0.375
    FastSpriteBatch::DrawSprite(sheet, source, {10, 20}, white);                            // natural size, no pivot
    FastSpriteBatch::DrawSprite(sheet, source, {10, 20}, {0.5f, 1.0f}, white);              // pivot bottom centre
    FastSpriteBatch::DrawSprite(sheet, source, {10, 20}, {0.5f, 1.0f}, white, {16, 8});     // drawn size
    FastSpriteBatch::DrawSprite(sheet, source, {10, 20}, Color(1, 2, 3, 4), Vector2(2, 2)); // size, no pivot

    auto v = sheet.QueuedVertices();
    ASSERT_EQ(v.size(), 16u);
    ExpectQuad(v.subspan(0, 4), {{10, 20, 0.25f, 0.25f}, {18, 20, 0.375f, 0.25f}, {18, 24, 0.375f, 0.375f},
                                 {10, 24, 0.25f, 0.375f}});
    // The pivot is a fraction of the drawn size and lands on the position: the left edge is 10 -
    // 0.5 × 8 = 6 and the top is 20 - 1 × 4 = 16.
    ExpectQuad(v.subspan(4, 4), {{6, 16, 0.25f, 0.25f}, {14, 16, 0.375f, 0.25f}, {14, 20, 0.375f, 0.375f},
                                 {6, 20, 0.25f, 0.375f}});
    // With a drawn size of 16×8 the same pivot gives 10 - 8 = 2 and 20 - 8 = 12, while the texture
    // coordinates still come from the 8×4 source.
    ExpectQuad(v.subspan(8, 4), {{2, 12, 0.25f, 0.25f}, {18, 12, 0.375f, 0.25f}, {18, 20, 0.375f, 0.375f},
                                 {2, 20, 0.25f, 0.375f}});
    ExpectQuad(v.subspan(12, 4), {{10, 20, 0.25f, 0.25f}, {12, 20, 0.375f, 0.25f}, {12, 22, 0.375f, 0.375f},
                                  {10, 22, 0.25f, 0.375f}});
    EXPECT_EQ(v[12].Color.PackedValue(), Color(1, 2, 3, 4).PackedValue());
    // One sheet asking again and again: one sublayer of FOREGROUND_0.
    for (const auto& vertex : v)
        EXPECT_EQ(vertex.Position.Z, 0.0f);
}

// A direction is the cosine and sine of the turn, so (0, 1) and an angle of π / 2 must give the
// same quad. Each corner keeps its texture coordinates as it moves: the top left one sits at (-2,
// -1) from the pivot, turns to (1, -2) and ends at (3, -1).
TEST_F(FastSpriteBatchTest, RotatedSpritesTurnAboutThePivotAtThePosition)
{
    Sheet& sheet = batch.GetSpriteSheet(page64x32, BatchSpriteUse::DISPLAYED);
    batch.Begin(Framework::Matrix::Identity());
    const FloatRect source(0, 0, 4, 2);
    // A quarter turn of a 4×2 quad about its centre (2, 1).
    const Expected quarter[4] = {{3, -1, 0, 0}, {3, 3, 4 / 64.0f, 0}, {1, 3, 4 / 64.0f, 2 / 32.0f}, {1, -1, 0, 2 / 32.0f}};
    FastSpriteBatch::DrawSprite(sheet, source, {2, 1}, {0.5f, 0.5f}, Vector2(0, 1), white);
    FastSpriteBatch::DrawSprite(sheet, source, {2, 1}, {0.5f, 0.5f}, std::numbers::pi_v<float> / 2, white);
    FastSpriteBatch::DrawRotatedSprite(sheet, source, {2, 1}, {0.5f, 0.5f}, {0, 1}, white, {4, 2});
    // Direction (1, 0) with the pivot at the top-left corner is the axis-aligned quad.
    FastSpriteBatch::DrawSprite(sheet, source, {5, 6}, {0, 0}, Vector2(1, 0), white, {8, 2});

    auto v = sheet.QueuedVertices();
    ASSERT_EQ(v.size(), 16u);
    ExpectQuad(v.subspan(0, 4), quarter);
    ExpectQuad(v.subspan(4, 4), quarter);
    ExpectQuad(v.subspan(8, 4), quarter);
    // The drawn size of 8×2 stretches the quad to x 13, but u still stops at 4 / 64, the width of
    // the source.
    ExpectQuad(v.subspan(12, 4), {{5, 6, 0, 0}, {13, 6, 4 / 64.0f, 0}, {13, 8, 4 / 64.0f, 2 / 32.0f},
                                  {5, 8, 0, 2 / 32.0f}});
}

TEST_F(FastSpriteBatchTest, QuarterTurnedAndCornerTexCoords)
{
    Sheet& sheet = batch.GetSpriteSheet(page64x32, BatchSpriteUse::DISPLAYED);
    batch.Begin(Framework::Matrix::Identity());
    sheet.DrawQuad90Rotated({0, 0}, {1, 0}, {1, 1}, {0, 1}, 0.1f, 0.2f, 0.3f, 0.4f, white);
    FastSpriteBatch::DrawSpriteCore(sheet, FloatRect(32, 16, 16, 8), {0, 0}, {9, 0}, {9, 9}, {0, 9}, white);
    auto v = sheet.QueuedVertices();
    // Every corner takes the coordinates that the next corner has in an unturned quad: the top
    // left gets (0.3, 0.2), which is normally the top right. Across the screen v rises, and down
    // the screen u falls from 0.3 to 0.1.
    ExpectQuad(v.subspan(0, 4), {{0, 0, 0.3f, 0.2f}, {1, 0, 0.3f, 0.4f}, {1, 1, 0.1f, 0.4f}, {0, 1, 0.1f, 0.2f}});
    // The corners are given outright, so the source size affects nothing but the texture
    // coordinates: 32 / 64 to 48 / 64 and 16 / 32 to 24 / 32.
    ExpectQuad(v.subspan(4, 4), {{0, 0, 0.5f, 0.5f}, {9, 0, 0.75f, 0.5f}, {9, 9, 0.75f, 0.75f}, {0, 9, 0.5f, 0.75f}});
}

// In this mode the vertex colour carries data instead of a tint: red and green hold the caller's
// two values, the same at all four corners, while blue and alpha tell which corner the vertex is.
TEST_F(FastSpriteBatchTest, DoubleUVPacksTheChannelAndTheCornerIntoTheColour)
{
    Sheet& sheet = batch.GetSpriteSheet(page64x32, BatchSpriteUse::DISPLAYED);
    batch.Begin(Framework::Matrix::Identity());
    const FloatRect source(0, 0, 4, 2);
    FastSpriteBatch::DrawSpriteDoubleUV(sheet, source, {0, 0}, {0, 0}, {1, 0}, {0.5f, 1.0f});
    FastSpriteBatch::DrawRotatedSpriteDoubleUV(sheet, source, {0, 0}, {0, 0}, {1, 0}, {-0.25f, 2.0f}, {8, 8});
    FastSpriteBatch::DrawSpriteCoreDoubleUV(sheet, source, {0, 0}, {1, 0}, {1, 1}, {0, 1}, {0.999f, 0.0f});

    // 0.5 gives 127.5 and so 127, and 0.999 gives 254.745 and so 254; rounding to nearest would
    // yield 128 and 255. The second pair, -0.25 and 2, exercises both ends of the clamp.
    const struct {
        uint8_t r, g;
    } channels[] = {{127, 255}, {0, 255}, {254, 0}}; // trunc(255 × value), clamped to 0..255
    const uint8_t corner[4][2] = {{0, 0}, {255, 0}, {255, 255}, {0, 255}};
    auto v = sheet.QueuedVertices();
    ASSERT_EQ(v.size(), 12u);
    for (size_t q = 0; q < 3; ++q)
        for (size_t i = 0; i < 4; ++i) {
            const Color c = v[4 * q + i].Color;
            EXPECT_EQ(c.R, channels[q].r) << q;
            EXPECT_EQ(c.G, channels[q].g) << q;
            EXPECT_EQ(c.B, corner[i][0]) << q << " " << i;
            EXPECT_EQ(c.A, corner[i][1]) << q << " " << i;
        }
    EXPECT_EQ(v[6].Position.X, 8.0f); // the second quad has the given size
}

TEST_F(FastSpriteBatchTest, ClippedSpritesKeepTheVisiblePartOfTheSource)
{
    // A square page makes both axes divide by 64, so the expected coordinates below read directly
    // as texels.
    FakeTextureAsset page{64, 64};
    Sheet& sheet = batch.GetSpriteSheet(page, BatchSpriteUse::DISPLAYED);
    batch.Begin(Framework::Matrix::Identity());

    // Not flipped: a clip that cuts the left 4 and bottom 8 pixels of a 16×16 sprite.
    FastSpriteBatch::DrawSpriteClipped(sheet, FloatRect(0, 0, 16, 16), {0, 0}, {0, 0}, FloatRect(4, -10, 100, 18), white,
                                       false);
    // Flipped: an 8×16 source stored transposed is drawn 16 wide and 8 high; cutting the left edge
    // on screen cuts the top of the source in the texture.
    FastSpriteBatch::DrawSpriteClipped(sheet, FloatRect(32, 0, 8, 16), {0, 0}, {0, 0}, FloatRect(4, -100, 100, 200),
                                       white, true);
    // The pivot is swapped with the axes: (0, 1) becomes (1, 0), so the drawn rectangle ends at x 20.
    FastSpriteBatch::DrawSpriteClipped(sheet, FloatRect(32, 0, 8, 16), {20, 0}, {0, 1}, FloatRect(0, 0, 100, 100),
                                       white, true);

    auto v = sheet.QueuedVertices();
    ASSERT_EQ(v.size(), 12u);
    // The clip spans x 4 to 104 and y -10 to 8, which leaves 4 to 16 by 0 to 8 of the sprite.
    // Texture coordinates are trimmed by the same amounts, so the visible part is cut and not
    // squeezed.
    ExpectQuad(v.subspan(0, 4), {{4, 0, 4 / 64.0f, 0}, {16, 0, 16 / 64.0f, 0}, {16, 8, 16 / 64.0f, 8 / 64.0f},
                                 {4, 8, 4 / 64.0f, 8 / 64.0f}});
    // Here screen x follows v and screen y follows u, both rising. That is a transposition, unlike
    // DrawQuad90Rotated, where u falls down the screen. Cutting 4 pixels on the left therefore
    // starts v at 4 / 64 and leaves u whole.
    ExpectQuad(v.subspan(4, 4), {{4, 0, 32 / 64.0f, 4 / 64.0f}, {16, 0, 32 / 64.0f, 16 / 64.0f},
                                 {16, 8, 40 / 64.0f, 16 / 64.0f}, {4, 8, 40 / 64.0f, 4 / 64.0f}});
    ExpectQuad(v.subspan(8, 4), {{4, 0, 32 / 64.0f, 0}, {20, 0, 32 / 64.0f, 16 / 64.0f},
                                 {20, 8, 40 / 64.0f, 16 / 64.0f}, {4, 8, 40 / 64.0f, 0}});
}

// Of the three clips, one is far away and two merely touch the 8×8 sprite, at x 8 and at x 0. A
// shared edge has no area, so it counts as outside. The early exit has to come before the depth
// request, or an invisible sprite would use up a sublayer.
TEST_F(FastSpriteBatchTest, ClippedSpritesOutsideTheClipQueueNothing)
{
    Sheet& sheet = batch.GetSpriteSheet(page64x32, BatchSpriteUse::DISPLAYED);
    batch.Begin(Framework::Matrix::Identity());
    const FloatRect source(0, 0, 8, 8);
    for (const FloatRect& clip : {FloatRect(100, 100, 5, 5), FloatRect(8, 0, 5, 5), FloatRect(-10, -10, 10, 30)})
        for (bool flipped : {false, true})
            FastSpriteBatch::DrawSpriteClipped(sheet, source, {0, 0}, {0, 0}, clip, white, flipped);
    EXPECT_EQ(sheet.BuffCount(), 0);
    EXPECT_EQ(layers.Depth(), -1); // no depth was asked for
}

TEST_F(FastSpriteBatchTest, AFullSheetDrawsOnlyItsOwnQueue)
{
    Sheet& a = batch.GetSpriteSheet(page64x32, BatchSpriteUse::DISPLAYED);
    Sheet& b = batch.GetSpriteSheet(pageB, BatchSpriteUse::DISPLAYED);
    batch.Begin(Framework::Matrix::Identity());
    Quad(b);
    for (int i = 0; i < 512; ++i)
        Quad(a);
    // A queue that is exactly full stays put; the draw waits until another quad needs the room.
    EXPECT_TRUE(renderer.sheetDraws.empty());
    Quad(a); // the 513th
    ASSERT_EQ(renderer.sheetDraws.size(), 1u);
    EXPECT_EQ(renderer.sheetDraws[0].sheet, &a);
    EXPECT_EQ(renderer.sheetDraws[0].vertices.size(), 2048u);
    // BuffCount counts vertices, so 4 means the one quad that caused the draw. The other sheet
    // still holds its quad, since running full empties no queue but its own.
    EXPECT_EQ(a.BuffCount(), 4);
    EXPECT_EQ(b.BuffCount(), 4);
}

// ReserveQuads may grant fewer quads than asked for, so a caller has to loop until it has placed
// them all. Quads from one grant must be written before the next reservation, because that one may
// draw the queue and start again at its beginning.
TEST_F(FastSpriteBatchTest, ReservedQuadsStopAtAFullQueueAndTheNextReservationDrawsIt)
{
    Sheet& a = batch.GetSpriteSheet(page64x32, BatchSpriteUse::DISPLAYED);
    Sheet& b = batch.GetSpriteSheet(pageB, BatchSpriteUse::DISPLAYED);
    batch.Begin(Framework::Matrix::Identity());
    for (int i = 0; i < 509; ++i)
        Quad(a);
    Quad(b);
    int granted = 0;
    float z = -1;
    FastSpriteBatch::Vertex* q = a.ReserveQuads(5, granted, z);
    ASSERT_EQ(granted, 3); // the room left
    EXPECT_EQ(z, 2.0f);    // a, b, then a again
    for (int k = 0; k < granted; ++k)
        Sheet::PutQuad(q + 4 * k, {0, 0}, {1, 0}, {1, 1}, {0, 1}, z, 0, 0, 1, 1, white);
    EXPECT_TRUE(renderer.sheetDraws.empty());
    // The three granted quads filled the queue to 512, so this request first draws all 2048
    // vertices and then grants from an empty queue. The depth stays 2 because no other batch has
    // asked since.
    q = a.ReserveQuads(2, granted, z);
    ASSERT_EQ(renderer.sheetDraws.size(), 1u);
    EXPECT_EQ(renderer.sheetDraws[0].vertices.size(), 2048u);
    EXPECT_EQ(granted, 2);
    EXPECT_EQ(z, 2.0f);
    EXPECT_EQ(q, a.QueuedVertices().data());
    // Reserved quads count as queued at once, even though nothing has been written to these two
    // yet.
    EXPECT_EQ(a.BuffCount(), 8);
}

// PutQuad merely fills four vertices and leaves the depth to its caller, whereas DrawQuad fetches
// it itself. Both quads come from one sheet in a row, so the depths must match as well.
TEST_F(FastSpriteBatchTest, AQuadPutInReservedRoomIsTheQuadDrawQuadQueues)
{
    Sheet& a = batch.GetSpriteSheet(page64x32, BatchSpriteUse::DISPLAYED);
    batch.Begin(Framework::Matrix::Identity());
    const Color c(1, 2, 3, 4);
    a.DrawQuad({1, 2}, {3, 4}, {5, 6}, {7, 8}, 0.1f, 0.2f, 0.3f, 0.4f, c);
    int granted = 0;
    float z = 0;
    FastSpriteBatch::Vertex* q = a.ReserveQuads(1, granted, z);
    Sheet::PutQuad(q, {1, 2}, {3, 4}, {5, 6}, {7, 8}, z, 0.1f, 0.2f, 0.3f, 0.4f, c);
    const auto v = a.QueuedVertices();
    ASSERT_EQ(v.size(), 8u);
    const Expected corners[4] = {{1, 2, 0.1f, 0.2f}, {3, 4, 0.3f, 0.2f}, {5, 6, 0.3f, 0.4f}, {7, 8, 0.1f, 0.4f}};
    ExpectQuad(v.subspan(0, 4), corners);
    ExpectQuad(v.subspan(4, 4), corners);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(v[i].Position.Z, v[0].Position.Z);
        EXPECT_EQ(v[i].Color, c);
    }
}

TEST_F(FastSpriteBatchTest, OneDrawPerSheetPer512QuadsHoweverTheCallsInterleave)
{
    Sheet& a = batch.GetSpriteSheet(page64x32, BatchSpriteUse::DISPLAYED);
    Sheet& b = batch.GetSpriteSheet(pageB, BatchSpriteUse::DISPLAYED);
    Sheet& c = batch.GetSpriteSheet(pageC, BatchSpriteUse::DISPLAYED);
    batch.Begin(Framework::Matrix::Identity());
    // Sheet a fills up at its 513th and 1025th quads, giving two draws inside the loop. The
    // remaining 76 quads, 304 vertices, wait for End, as do all of b and c.
    for (int i = 0; i < 1100; ++i) {
        Quad(a);
        if (i % 3 == 0)
            Quad(b); // 367 quads
        if (i % 200 == 0)
            Quad(c); // 6 quads
    }
    batch.End();
    // a: 512 + 512 + 76; b and c: one each at End, in creation order.
    ASSERT_EQ(renderer.sheetDraws.size(), 5u);
    const struct {
        const Sheet* sheet;
        size_t vertices;
    } expected[] = {{&a, 2048}, {&a, 2048}, {&a, 304}, {&b, 4 * 367}, {&c, 24}};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(renderer.sheetDraws[i].sheet, expected[i].sheet) << i;
        EXPECT_EQ(renderer.sheetDraws[i].vertices.size(), expected[i].vertices) << i;
    }
}

// All quads of a sheet go out in one draw, so the order of the calls survives in the depths alone.
// Here the sequence a, a, b, a gives 0, 0, 1, 2.
TEST_F(FastSpriteBatchTest, InterleavedSheetsGetRisingDepths)
{
    Sheet& a = batch.GetSpriteSheet(page64x32, BatchSpriteUse::DISPLAYED);
    Sheet& b = batch.GetSpriteSheet(pageB, BatchSpriteUse::DISPLAYED);
    batch.Begin(Framework::Matrix::Identity());
    Quad(a);
    Quad(a);
    Quad(b);
    Quad(a);
    batch.End();
    ASSERT_EQ(renderer.sheetDraws.size(), 2u);
    const auto& av = renderer.sheetDraws[0].vertices;
    const auto& bv = renderer.sheetDraws[1].vertices;
    EXPECT_EQ(av[0].Position.Z, 0.0f);
    EXPECT_EQ(av[4].Position.Z, 0.0f);
    EXPECT_EQ(bv[0].Position.Z, 1.0f);
    // Vertices 8 to 11 are the third quad of sheet a, queued after b and therefore one sublayer
    // above it.
    EXPECT_EQ(av[8].Position.Z, 2.0f);
    EXPECT_EQ(av[11].Position.Z, 2.0f);
}

// A displayed sheet serves later requests of either use. Without one, each PROCESSED request
// creates a new sheet that SpriteSheets does not list, as it belongs to the caller.
TEST_F(FastSpriteBatchTest, SheetsAreRegisteredOncePerTextureUnlessProcessed)
{
    Sheet& a = batch.GetSpriteSheet(page64x32, BatchSpriteUse::DISPLAYED);
    EXPECT_EQ(&batch.GetSpriteSheet(page64x32, BatchSpriteUse::DISPLAYED), &a);
    EXPECT_EQ(&batch.GetSpriteSheet(page64x32, BatchSpriteUse::PROCESSED), &a);
    Sheet& p1 = batch.GetSpriteSheet(pageB, BatchSpriteUse::PROCESSED);
    Sheet& p2 = batch.GetSpriteSheet(pageB, BatchSpriteUse::PROCESSED);
    EXPECT_NE(&p1, &p2);
    ASSERT_EQ(batch.SpriteSheets().size(), 1u);
    // Batch ids follow the layer manager's order: 0 and 1 are taken at its construction.
    EXPECT_EQ(a.BatchID(), 2);
    // The repeated lookups of sheet a used up no id, so the first processed sheet follows directly
    // with 3.
    EXPECT_EQ(p1.BatchID(), 3);
    EXPECT_EQ(p2.BatchID(), 4);
    EXPECT_EQ(p1.TexelWidth(), 1 / 16.0f);
}

TEST_F(FastSpriteBatchTest, ReleasingATextureForgetsItsSheetsSoItsAddressGetsAFreshOne)
{
    // Two distinct addresses that are not null are enough here, since textures are compared and
    // not dereferenced.
    alignas(8) static unsigned char standIns[2][8];
    auto* texture = reinterpret_cast<Framework::Texture2D*>(standIns[0]);
    page64x32.texture = texture;
    pageB.texture = reinterpret_cast<Framework::Texture2D*>(standIns[1]);
    Sheet& displayed = batch.GetSpriteSheet(page64x32, BatchSpriteUse::DISPLAYED);
    batch.GetSpriteSheet(page64x32, BatchSpriteUse::PROCESSED);
    Sheet& other = batch.GetSpriteSheet(pageB, BatchSpriteUse::DISPLAYED);
    // Read before the release so that the test need not touch the sheet afterwards. The ids are
    // compared later because a new sheet could occupy the old one's memory, which makes its
    // address no proof of freshness.
    const int32_t releasedId = displayed.BatchID();
    batch.ReleaseTexture(texture);
    EXPECT_EQ(batch.SpriteSheets(), std::vector<Sheet*>{&other});
    page64x32.Reload(8, 8); // its released sheets hear nothing
    // The asset (or a new one at its address) gets a sheet of its own, which follows reloads.
    Sheet& fresh = batch.GetSpriteSheet(page64x32, BatchSpriteUse::DISPLAYED);
    EXPECT_NE(fresh.BatchID(), releasedId);
    EXPECT_EQ(batch.SpriteSheets(), (std::vector<Sheet*>{&other, &fresh}));
    page64x32.Reload(32, 32);
    EXPECT_EQ(fresh.TexelWidth(), 1 / 32.0f);
    batch.ReleaseTexture(nullptr); // a texture-less page is never released by address
    EXPECT_EQ(batch.SpriteSheets().size(), 2u);
}

TEST_F(FastSpriteBatchTest, ProcessedSheetsAreLeftToTheirOwner)
{
    Sheet& owned = batch.GetSpriteSheet(pageB, BatchSpriteUse::PROCESSED);
    // The owner's Begin sets a matrix of its own. The draw recorded at the end must carry this
    // scale and not the identity given to the batch.
    owned.Begin(Framework::Matrix::CreateScale(2), nullptr, nullptr, nullptr);
    Quad(owned);
    batch.Begin(Framework::Matrix::Identity()); // neither empties it
    Quad(owned);
    batch.Flush();
    batch.End();
    EXPECT_TRUE(renderer.sheetDraws.empty());
    owned.End();
    ASSERT_EQ(renderer.sheetDraws.size(), 1u);
    EXPECT_EQ(renderer.sheetDraws[0].vertices.size(), 8u);
    EXPECT_EQ(renderer.sheetDraws[0].matrix, Framework::Matrix::CreateScale(2));
    owned.End(); // empty now: nothing more
    EXPECT_EQ(renderer.sheetDraws.size(), 1u);
}

// Quads may be queued before Begin without an error, but Begin empties the queues, so they are
// never drawn. Flush draws with the matrix from Begin and leaves the batch open for more quads.
TEST_F(FastSpriteBatchTest, BeginDropsQuadsQueuedWhileInactiveAndFlushKeepsTheBatchActive)
{
    Sheet& a = batch.GetSpriteSheet(page64x32, BatchSpriteUse::DISPLAYED);
    Quad(a);
    const auto matrix = Framework::Matrix::CreateTranslation(1, 2, 3);
    batch.Begin(matrix);
    EXPECT_EQ(a.BuffCount(), 0);
    Quad(a);
    batch.Flush();
    EXPECT_TRUE(batch.IsActive());
    ASSERT_EQ(renderer.sheetDraws.size(), 1u);
    EXPECT_EQ(renderer.sheetDraws[0].matrix, matrix);
    batch.Flush(); // empty queues: no draw
    batch.End();
    EXPECT_FALSE(batch.IsActive());
    EXPECT_EQ(renderer.sheetDraws.size(), 1u);
}

// ErrorOf returns "(no error)" when nothing is thrown, so a missing exception fails the
// comparison. The bare ValidateFrameEnd calls check that a closed batch passes. The refused second
// Begin leaves the batch active, which is why End still succeeds.
TEST_F(FastSpriteBatchTest, UsageErrors)
{
    EXPECT_EQ(ErrorOf([&] { batch.End(); }), "SimpleSpriteBatch: please call Begin() before calling End().");
    EXPECT_EQ(ErrorOf([&] { batch.Flush(); }), "SimpleSpriteBatch: please call Begin() before calling End().");
    batch.ValidateFrameEnd();
    batch.Begin(Framework::Matrix::Identity());
    EXPECT_EQ(ErrorOf([&] { batch.Begin(Framework::Matrix::Identity()); }),
              "SimpleSpriteBatch: please call End() before calling Begin().");
    EXPECT_EQ(ErrorOf([&] { batch.ValidateFrameEnd(); }),
              "SimpleSpriteBatch: please call End() before the end of the frame.");
    batch.End();
    batch.ValidateFrameEnd();
}

// The sheet updates through the asset's reload callback, with no new lookup. A stale texel size
// would scale the texture coordinates of later sprites wrongly.
TEST_F(FastSpriteBatchTest, AReloadedTextureChangesTheTexelSize)
{
    Sheet& a = batch.GetSpriteSheet(page64x32, BatchSpriteUse::DISPLAYED);
    EXPECT_EQ(a.TexelWidth(), 1 / 64.0f);
    EXPECT_EQ(a.TexelHeight(), 1 / 32.0f);
    page64x32.Reload(128, 8);
    EXPECT_EQ(a.TexelWidth(), 1 / 128.0f);
    EXPECT_EQ(a.TexelHeight(), 1 / 8.0f);
}

} // namespace
} // namespace Zividuz::Graphics
