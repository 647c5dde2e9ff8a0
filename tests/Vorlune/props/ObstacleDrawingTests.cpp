// The obstacle's drawing read back from the quads queued in its sheet: culling, the sprite by
// state, the tile each cell takes, rotation and scales from the grid, strips and corners, and
// the single-sprite mode.
#include "../creature/ObstacleWorld.h"
#include "../graphics/BatchTestDoubles.h"

#include "graphics/BatchLayerManager.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicalPoint.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace CreatureTesting;
using Objects::Obstacle;
using Objects::ObstacleConfig;
namespace Graphics = Zividuz::Graphics;

// One drawn piece, rebuilt from its four queued vertices. Centre, size and direction come from the
// vertex positions, the rest from the texture coordinates.
struct Quad {
    Vector2 centre, size, direction;
    // The source rectangle relative to the drawn sprite's own rectangle.
    float x, y, w, h;
};

// Texture coordinates run from 0 to 1 over the page, so the page size is needed to turn them back
// into pixels. The page is made with these same constants, and the two must agree.
constexpr float pageWidth = 512, pageHeight = 64;

struct ObstacleDrawing : ::testing::Test {
    CreatureWorld world;
    ObstacleWorld obstacles{world};
    Graphics::Testing::RecordingRenderer renderer;
    Graphics::BatchLayerManager layers;
    Graphics::FastSpriteBatch fastSprites{renderer, layers};
    Graphics::Testing::FakeTextureAsset page{static_cast<int>(pageWidth), static_cast<int>(pageHeight)};
    Graphics::FastSpriteBatch::SpriteSheet& sheet = fastSprites.GetSpriteSheet(page, Graphics::BatchSpriteUse::DISPLAYED);
    std::vector<Engine::Owned<Obstacle>> made;

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        // Two tiles across and one down (V = 2, W = 1) inside the named margins.
        world.sprites.AddSpritesheet("Test", CreatureWorld::TestSheet({{"plain", 32, 16},
                                                                       {"plain_broken", 32, 16},
                                                                       {"plain_gone", 32, 16},
                                                                       {"sides", 36, 16},
                                                                       {"framed", 38, 20}}));
        // The quads are read back from this one sheet's queue, so each test sprite has to draw
        // into it. The sizes leave a 32 x 16 middle: 36 = 32 + 2 x 2 for the sides, and 38 x 20 =
        // (32 + 2 x 3) x (16 + 2 x 2) for the frame.
        for (const char* name : {"Test/plain", "Test/plain_broken", "Test/plain_gone", "Test/sides", "Test/framed"})
            world.Sprites(name).SetSpriteSheet(&sheet);
        // The layer is opened before the batch begins, and the batch is ended in TearDown. The
        // tests read the vertices in between, while they are still queued.
        layers.BeginLayer(Graphics::BatchLayer::BACKGROUND_2);
        fastSprites.Begin(Framework::Matrix::Identity());
    }
    void TearDown() override { fastSprites.End(); }

    // Starts from a plain recipe, so the global offset is off and the tiles begin at the sprite's
    // first one wherever the obstacle stands. One sprite serves all three states unless a test
    // replaces some of them.
    static std::shared_ptr<ObstacleConfig> Config(const char* sprite, int marginX, int marginY)
    {
        auto c = std::make_shared<ObstacleConfig>();
        c->spriteNormal = c->spriteDamaged = c->spriteDemolished = std::string("Test/") + sprite;
        c->marginSizeX = marginX;
        c->marginSizeY = marginY;
        return c;
    }
    Obstacle& Make(Vector2 at, int w, int h, std::shared_ptr<ObstacleConfig> config)
    {
        made.push_back(Engine::MakeOwned<Obstacle>());
        return made.back()->Initialize(obstacles, at, w, h, 1, std::move(config), false);
    }
    const Graphics::Sprite& Sprite(const char* name) { return world.Sprites(std::string("Test/") + name)[0]; }
    // The quads queued so far; from a Mark on.
    size_t Mark() const { return sheet.QueuedVertices().size() / 4; }
    // Reads the queue in groups of four vertices, taking 0 to 1 as the top edge and 0 to 3 as the
    // left one. The sprite passed in filters nothing; it just supplies the origin for x and y.
    // Quads of earlier draws are therefore included unless from skips them.
    std::vector<Quad> Quads(const Graphics::Sprite& drawn, size_t from = 0) const
    {
        std::vector<Quad> quads;
        const auto v = sheet.QueuedVertices();
        for (size_t i = 4 * from; i + 3 < v.size(); i += 4) {
            const auto p = [&](size_t k) { return Vector2(v[i + k].Position.X, v[i + k].Position.Y); };
            Quad q;
            q.centre = (p(0) + p(1) + p(2) + p(3)) / 4.0f;
            q.size = Vector2((p(1) - p(0)).Length(), (p(3) - p(0)).Length());
            // A quad of zero width has no direction of its own, so it is given the unturned one
            // instead of dividing by zero.
            q.direction = q.size.X > 0 ? (p(1) - p(0)) / q.size.X : Vector2(1, 0);
            // Going through 0 to 1 coordinates and back leaves small float errors; rounding
            // restores whole pixels, which the tests can compare exactly.
            q.x = std::round(v[i].TextureCoordinate.X * pageWidth - drawn.Rect().position.X);
            q.y = std::round(v[i].TextureCoordinate.Y * pageHeight - drawn.Rect().position.Y);
            q.w = std::round((v[i + 2].TextureCoordinate.X - v[i].TextureCoordinate.X) * pageWidth);
            q.h = std::round((v[i + 2].TextureCoordinate.Y - v[i].TextureCoordinate.Y) * pageHeight);
            quads.push_back(q);
        }
        return quads;
    }
    static bool Near(Vector2 a, Vector2 b) { return std::fabs(a.X - b.X) < 1e-3f && std::fabs(a.Y - b.Y) < 1e-3f; }
    // Moves a point where the drawing reads it, both display positions at once.
    static void Place(Obstacle& o, int i, Vector2 at)
    {
        o.points[static_cast<size_t>(i)]->TeleportTo(at);
    }
};

TEST_F(ObstacleDrawing, NothingOutsideTheCameraOrOnceDestroyedAndTheTornSpriteOnceLoose)
{
    Obstacle& o = Make(Vector2(32, 32), 48, 32, Config("plain", 0, 0));
    auto single = Config("plain", 0, 0);
    single->drawSingleSprite = true;
    Obstacle& one = Make(Vector2(32, 96), 48, 32, single);
    // The obstacles span x 32 to 80 and end at y 64 and y 128, wholly left of a view that starts
    // at x 300. Both the grid and the single-sprite path must queue nothing.
    world.view = Engine::AABB(300, 100, 400, 200);
    o.Draw(1.0f, 0, 0);
    one.Draw(1.0f, 0, 0);
    EXPECT_EQ(sheet.QueuedVertices().size(), 0u);
    world.view = Engine::AABB(-1000, -1000, 1000, 1000);

    auto states = Config("plain", 0, 0);
    states->spriteDamaged = "Test/plain_broken";
    states->spriteDemolished = "Test/plain_gone";
    Obstacle& s = Make(Vector2(100, 32), 32, 16, states);
    s.Draw(1.0f, 0, 0);
    ASSERT_EQ(Quads(Sprite("plain")).size(), 2u);
    EXPECT_EQ(Quads(Sprite("plain"))[0].x, 0.0f) << "the normal sprite";
    s.TearOff(Vector2(), false);
    s.Draw(1.0f, 0, 0);
    const auto torn = Quads(Sprite("plain_gone"));
    // The queue still holds the two quads drawn before the tear, so the total is four and the new
    // ones are 2 and 3. Their x is measured from the demolished sprite's rectangle; 0 and 16 show
    // that the tiles came from there.
    ASSERT_EQ(torn.size(), 4u);
    EXPECT_EQ(torn[2].x, 0.0f) << "the demolished sprite's own tiles";
    EXPECT_EQ(torn[3].x, 16.0f);
    s.DestroyPermanently();
    s.Draw(1.0f, 0, 0);
    // The count stays at four, so the draw after the permanent destruction added nothing.
    EXPECT_EQ(Quads(Sprite("plain")).size(), 4u);
}

TEST_F(ObstacleDrawing, ARestGridRepeatsTheTilesEdgeToEdgeUnturnedAtFullSize)
{
    Obstacle& o = Make(Vector2(32, 32), 48, 32, Config("plain", 0, 0));
    o.Draw(1.0f, 0, 0);
    const auto quads = Quads(Sprite("plain"));
    ASSERT_EQ(quads.size(), 6u) << "3 x 2 cells, no margins";
    // The sprite is two tiles wide and the grid three columns, so the third column wraps round to
    // tile 0. The second row starts over with the same sequence.
    const float columns[] = {0, 16, 0};
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(quads[i].x, columns[i % 3]);
        EXPECT_EQ(quads[i].y, 0.0f);
        EXPECT_EQ(quads[i].w, 16.0f);
        EXPECT_EQ(quads[i].h, 16.0f);
        EXPECT_TRUE(Near(quads[i].centre, o.points[i]->Position()));
        EXPECT_TRUE(Near(quads[i].size, Vector2(16, 16)));
        EXPECT_TRUE(Near(quads[i].direction, Vector2(1, 0)));
    }
    EXPECT_EQ(o.scaleHoriz, std::vector<float>(6, 1.0f));
    EXPECT_EQ(o.scaleVert, std::vector<float>(6, 1.0f));
}

TEST_F(ObstacleDrawing, ScalesFollowStretchesButNeverSqueezesAndTheBottomRowKeepsItsOwn)
{
    Obstacle& o = Make(Vector2(32, 32), 32, 32, Config("plain", 0, 0));
    // Body 1 pushed into body 0; body 2 (bottom left) pulled down by 8 px.
    Place(o, 1, o.points[0]->Position() + Vector2(8, 0));
    Place(o, 2, o.points[2]->Position() + Vector2(0, 8));
    o.ComputePositionsAndAngles(1.0f);
    EXPECT_EQ(o.scaleHoriz[0], 1.0f) << "squeezed pieces stay at full size";
    // Body 2 now hangs 16 + 8 = 24 px below body 0, which gives 24 / 16 = 1.5. A row's vertical
    // scale is taken from the distance to the row below it.
    EXPECT_FLOAT_EQ(o.scaleVert[0], 24.0f / 16.0f);
    // Body 3 stayed in place, 16 px across and 8 px up from body 2: the square root of 320 is
    // about 17.9, and 17.9 / 16 is about 1.12.
    EXPECT_FLOAT_EQ(o.scaleHoriz[2], std::hypot(16.0f, 8.0f) / 16.0f);
    EXPECT_EQ(o.scaleVert[2], 1.0f) << "the bottom row keeps its earlier scale";
    // Pushed up into body 0: full size again.
    Place(o, 2, o.points[2]->Position() - Vector2(0, 16));
    // Body 2 moved from 24 to 8 px below body 0. A ratio of 0.5 would shrink the piece, so it is
    // held at 1.
    o.ComputePositionsAndAngles(1.0f);
    EXPECT_EQ(o.scaleVert[0], 1.0f);

    Obstacle& row = Make(Vector2(32, 120), 32, 16, Config("plain", 0, 0));
    Place(row, 1, row.points[1]->Position() + Vector2(0, 30));
    row.ComputePositionsAndAngles(1.0f);
    EXPECT_EQ(row.scaleVert, std::vector<float>(2, 1.0f)) << "a single row never changes it";
}

TEST_F(ObstacleDrawing, AColumnLyingOnItsSideDrawsItsPiecesAQuarterTurned)
{
    Obstacle& o = Make(Vector2(200, 32), 16, 48, Config("plain", 0, 0));
    for (int i = 0; i < 3; ++i)
        Place(o, i, Vector2(200.0f + 16 * i, 100));
    o.Draw(1.0f, 0, 0);
    const auto quads = Quads(Sprite("plain"));
    ASSERT_EQ(quads.size(), 3u);
    // The column's downward line now points right on the screen. Turning the pieces with it
    // carries their own rightward edge to straight up, and up is (0, -1) because y grows
    // downwards.
    for (const Quad& q : quads)
        EXPECT_TRUE(Near(q.direction, Vector2(0, -1))) << q.direction.X << ", " << q.direction.Y;
}

TEST_F(ObstacleDrawing, StripsAndCornersFrameTheOuterCells)
{
    // No margins: only the cells.
    Make(Vector2(32, 32), 32, 32, Config("plain", 0, 0)).Draw(1.0f, 0, 0);
    EXPECT_EQ(Quads(Sprite("plain")).size(), 4u);

    // Side strips only: zero-high top and bottom pieces, no corners.
    size_t from = Mark();
    Obstacle& sides = Make(Vector2(32, 96), 32, 32, Config("sides", 2, 0));
    sides.Draw(1.0f, 0, 0);
    auto quads = Quads(Sprite("sides"), from);
    // Pieces are queued as the four cells, then top and bottom for each column, then left and
    // right for each row. That puts the strips above and below at 4 to 7 and the side strips from
    // 8 on; the indices used here depend on this order.
    ASSERT_EQ(quads.size(), 4u + 2 * 2 + 2 * 2);
    for (size_t i = 4; i < 8; ++i)
        EXPECT_EQ(quads[i].h, 0.0f) << i;
    // Inward strips: (16 - 2) >> 1 = 7 from the outer bodies' centres.
    EXPECT_TRUE(Near(quads[8].centre, sides.points[0]->Position() - Vector2(7, 0)));
    EXPECT_EQ(quads[8].x, 0.0f);
    EXPECT_EQ(quads[8].w, 2.0f);
    EXPECT_TRUE(Near(quads[9].centre, sides.points[1]->Position() + Vector2(7, 0)));
    // The right strip is taken from the far edge of the sprite: 36 - 2 = 34.
    EXPECT_EQ(quads[9].x, 34.0f);

    // Both margins: the four corners too, at the outer bodies plus both edge offsets.
    from = Mark();
    auto outward = Config("framed", 3, 2);
    // Outward margins lie beyond the cells, so half the margin is added to half the cell instead
    // of being taken off.
    outward->marginIsInward = false;
    Obstacle& framed = Make(Vector2(32, 160), 32, 32, outward);
    framed.Draw(1.0f, 0, 0);
    quads = Quads(Sprite("framed"), from);
    // Four cells, four pieces above and below, then four for each of the two rows, because with
    // both margins set an outer row also brings its two corners.
    ASSERT_EQ(quads.size(), 4u + 4 + 4 + 4);
    // Cells start inside the frame.
    EXPECT_EQ(quads[0].x, 3.0f);
    EXPECT_EQ(quads[0].y, 2.0f);
    // Top strip of column 0 at (16 + 2) >> 1 = 9 above; bottom strip of column 0 below body 2.
    EXPECT_TRUE(Near(quads[4].centre, framed.points[0]->Position() - Vector2(0, 9)));
    EXPECT_TRUE(Near(quads[5].centre, framed.points[2]->Position() + Vector2(0, 9)));
    // The bottom strip is cut from the sprite's last two pixel rows: 20 - 2 = 18.
    EXPECT_EQ(quads[5].y, 18.0f);
    // Row 0: left, right, top-left, top-right; (16 + 3) >> 1 = 9 sideways.
    const Vector2 tl = framed.points[0]->Position(), tr = framed.points[1]->Position();
    EXPECT_TRUE(Near(quads[8].centre, tl - Vector2(9, 0)));
    EXPECT_TRUE(Near(quads[9].centre, tr + Vector2(9, 0)));
    EXPECT_TRUE(Near(quads[10].centre, tl - Vector2(9, 9)));
    EXPECT_EQ(quads[10].w, 3.0f);
    EXPECT_EQ(quads[10].h, 2.0f);
    EXPECT_TRUE(Near(quads[11].centre, tr + Vector2(9, -9)));
    // The right corners start where the right margin does: 38 - 3 = 35.
    EXPECT_EQ(quads[11].x, 35.0f);
    // Row 1: left, right, bottom-left, bottom-right.
    const Vector2 bl = framed.points[2]->Position(), br = framed.points[3]->Position();
    EXPECT_TRUE(Near(quads[14].centre, bl + Vector2(-9, 9)));
    EXPECT_EQ(quads[14].y, 18.0f);
    EXPECT_TRUE(Near(quads[15].centre, br + Vector2(9, 9)));
}

TEST_F(ObstacleDrawing, OneSpriteAtTheMeanOfTheEndsTurnedByTheFirstAndPositionsInterpolated)
{
    auto single = Config("plain", 0, 0);
    single->drawSingleSprite = true;
    Obstacle& o = Make(Vector2(32, 32), 48, 32, single);
    o.Draw(1.0f, 5, -3);
    auto quads = Quads(Sprite("plain"));
    ASSERT_EQ(quads.size(), 1u);
    // Points 0 and 5 are opposite corners of the 3 x 2 grid, at (40, 40) and (72, 56). Their mean
    // is (56, 48), and the draw offset moves the sprite to (61, 45). It keeps its own 32 x 16 size
    // and is not stretched over the 48 x 32 obstacle.
    const Vector2 mean = (o.points[0]->Position() + o.points[5]->Position()) / 2.0f;
    EXPECT_TRUE(Near(quads[0].centre, mean + Vector2(5, -3)));
    EXPECT_TRUE(Near(quads[0].size, Vector2(32, 16)));

    // Between the last two steps by the frame's factor.
    const size_t from = Mark();
    Obstacle& grid = Make(Vector2(32, 96), 32, 16, Config("plain", 0, 0));
    // A quarter of the way from (40, 100) to (48, 108) is (42, 102). The two display positions are
    // set apart by hand, since an obstacle that has not moved would look the same at any factor.
    grid.points[0]->oldDisplayPosition = Vector2(40, 100);
    grid.points[0]->displayPosition = Vector2(48, 108);
    grid.Draw(0.25f, 0, 0);
    quads = Quads(Sprite("plain"), from);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_TRUE(Near(quads[0].centre, Vector2(42, 102)));
}

} // namespace
