/*
 * Checks what tentacles and adhesives hand to the sprite and pixel batches. The fixture wires both
 * batches to a recording renderer and gives each movement tentacle small sprite collections with
 * known frames, so that a quad's texture coordinates tell which frame was drawn. Tests set a
 * tentacle's state and the batches' time and lerp, call Draw, then read the queued vertices back
 * through Quads() and Lines() while the batches are still open. Ending and beginning a batch
 * empties its queue between cases. The last test ends both batches and digests everything the
 * renderer received.
 */
#include "CreatureWorld.h"

#include "../graphics/BatchTestDoubles.h"
#include "engine/math/EngineMath.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/PixelBatch.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/bodies/SinglePointBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>

using namespace CreatureTesting;
using Framework::Color;
using Objects::Adhesive;
using Objects::CreatureBatches;
namespace Graphics = Zividuz::Graphics;

namespace {

// Frames of 8 × h pixels side by side in row y of a 64 × 32 page; pivot at the left middle.
std::unique_ptr<Graphics::SpriteCollection> Frames(int n, float y, float h, Graphics::FastSpriteBatch::SpriteSheet* sheet)
{
    auto frames = std::make_unique<Graphics::SpriteCollection>();
    // Frame f starts at x = 8 * f, so the smallest texture X of a quad names its frame: frame 3
    // gives 24 / 64 = 0.375.
    for (int f = 0; f < n; ++f)
        frames->AddSprite({static_cast<float>(8 * f), y, 8, h}, Zividuz::Scene::MaterialType::CONCRETE,
                          Graphics::SpriteAttachment::Default(), Vector2(0, 0.5f));
    // Quads drawn with these frames are queued on this sheet, which is where Quads() looks for
    // them.
    frames->SetSpriteSheet(sheet);
    return frames;
}

// One drawn segment read back from four queued vertices: the corners in queue order, the first
// vertex's colour, and the smallest texture coordinates, which are the frame's corner on the page.
struct Quad {
    Vector2 corners[4];
    Color color;
    Vector2 uv;
    // The shorter side: the thickness of a segment longer than it is thick.
    float Thickness() const
    {
        // Corners 0-1 and 1-2 are two sides that meet, so one is the segment's length and the
        // other its thickness, whichever order the batch writes them in.
        const float a = Vector2::Distance(corners[0], corners[1]), b = Vector2::Distance(corners[1], corners[2]);
        return std::min(a, b);
    }
};

// The members' order matters: the batches keep to the renderer and layers above them, the sheet
// comes from fastSprites and page, and the sprite collections take the sheet's address.
struct TentacleDrawing : ::testing::Test {
    CreatureWorld world;
    Creature* creature = nullptr;
    Graphics::Testing::RecordingRenderer renderer;
    Graphics::BatchLayerManager layers;
    Graphics::FastSpriteBatch fastSprites{renderer, layers};
    Graphics::PixelBatch pixels{renderer, nullptr, layers};
    Graphics::Testing::FakeTextureAsset page{64, 32};
    Graphics::FastSpriteBatch::SpriteSheet& sheet = fastSprites.GetSpriteSheet(page, Graphics::BatchSpriteUse::DISPLAYED);
    // Four ordinary frames 4 px thick in row 0; two large ones 6 px thick in row 8.
    std::unique_ptr<Graphics::SpriteCollection> small = Frames(4, 0, 4, &sheet), large = Frames(2, 8, 6, &sheet);
    CreatureBatches batches;

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        // Spawned without nodes, so that each test adds its own through Node() at an exact place.
        creature = &world.Players().SpawnMonster(0, Vector2(100, 100), false);
        // A creature that is still squeezing has its throws miss the level, so the value is set to
        // 0 before any tentacle is shot.
        creature->squeezing->Set(0);
        layers.BeginLayer(Graphics::BatchLayer::FOREGROUND_0);
        fastSprites.Begin(Framework::Matrix::Identity());
        pixels.Begin(Framework::Matrix::Identity());
        // A lerp of 1 draws at the present positions and gives the old ones no weight; tests that
        // need a blend set their own.
        batches.lerp = 1;
        batches.pixels = &pixels;
        batches.deltaSeconds = 1.0 / 60;
    }
    // Takes a pending node, attaches it to the creature without a neighbour and swaps its
    // tentacles' sprites for the fixture's. The tentacles get plain pointers, so the collections
    // stay owned by the fixture.
    MonsterNode& Node(Vector2 at)
    {
        MonsterNode& n = world.Players().PendingNodes().Get(at, PlayerManager::NodeResource::NONE);
        creature->AddExistingNode(n, nullptr);
        n.Body().UpdateAABB();
        // Both display positions are the same, so the node is drawn at this place whatever the
        // lerp.
        n.center->displayPosition = n.center->oldDisplayPosition = at;
        for (MovementTentacle& t : n.movementTentacles) {
            t.tentacleSprites = small.get();
            t.tentacleLargeSprite = large.get();
        }
        return n;
    }
    // Returns the quads queued since fastSprites last began, in drawing order; after an End it has
    // to be called again, as the result is a copy.
    std::vector<Quad> Quads() const
    {
        std::vector<Quad> quads;
        const auto v = sheet.QueuedVertices();
        // The bound i + 3 skips an incomplete group at the end, and an empty queue gives no quads.
        for (size_t i = 0; i + 3 < v.size(); i += 4) {
            Quad q;
            for (size_t k = 0; k < 4; ++k)
                q.corners[k] = Vector2(v[i + k].Position.X, v[i + k].Position.Y);
            q.color = v[i].Color;
            // The minimum over all four vertices is used so that the result does not depend on
            // which corner comes first.
            q.uv = Vector2(std::min({v[i].TextureCoordinate.X, v[i + 1].TextureCoordinate.X, v[i + 2].TextureCoordinate.X,
                                     v[i + 3].TextureCoordinate.X}),
                           std::min({v[i].TextureCoordinate.Y, v[i + 1].TextureCoordinate.Y, v[i + 2].TextureCoordinate.Y,
                                     v[i + 3].TextureCoordinate.Y}));
            quads.push_back(q);
        }
        return quads;
    }
    // Two vertices per line, as a view into the queue. Lines from several Draw calls add up, since
    // the tests leave the pixel batch open until they have read it.
    std::span<const Graphics::PixelBatch::Vertex> Lines() const { return pixels.QueuedVertices(); }
};

} // namespace

TEST_F(TentacleDrawing, AnInactiveTentacleDrawsNothing)
{
    MonsterNode& n = Node(Vector2(250, 200));
    // The tentacle was never shot, which is all that makes it inactive here.
    n.movementTentacles[0].Draw(batches, Color(200, 100, 50));
    EXPECT_TRUE(Quads().empty());
}

TEST_F(TentacleDrawing, AHeldTentacleRunsFromTheNodeToTheAnchorTinted)
{
    MonsterNode& n = Node(Vector2(250, 200));
    MovementTentacle& t = n.movementTentacles[0];
    ASSERT_TRUE(t.Shoot(Vector2(0, 1), 1, 1, false));
    // Set by hand after the shot, so that the expected tint is a fixed number.
    t.randomColor = 0.75f;
    // A hundred flight times after the shot, well past landing, so no part of the flight's curl is
    // left in the picture.
    batches.time = t.shootTime + 100 * (t.shootEndTime - t.shootTime);
    t.Draw(batches, Color(200, 101, 50, 128));
    const std::vector<Quad> quads = Quads();
    ASSERT_GE(quads.size(), 1u);
    // Segment 0 reaches the anchor (4 px behind the tip, on the floor) straight from the node.
    const float reach = std::max({Vector2::Distance(quads[0].corners[0], quads[0].corners[1]),
                                  Vector2::Distance(quads[0].corners[1], quads[0].corners[2])});
    // The node is at y = 200 and the floor's top at 240, straight below.
    EXPECT_NEAR(reach, 40.0f, 1e-3f);
    // With 0.75: 200 gives 150, 101 gives 75.75 and so 75, 50 gives 37.5 and so 37. Rounding to
    // nearest would give 76 for green.
    EXPECT_EQ(quads[0].color, Color(150, 75, 37, 128)) << "channels truncated, alpha kept";
    EXPECT_FLOAT_EQ(quads[0].uv.Y, 8.0f / 32) << "the large collection's last frame";
    EXPECT_FLOAT_EQ(quads[0].uv.X, 8.0f / 64);
    EXPECT_NEAR(quads[0].Thickness(), 6.0f, 1e-3f);

    // Empties the queue, so that quad 0 below belongs to the fat tentacle and not to the first
    // draw.
    fastSprites.End();
    fastSprites.Begin(Framework::Matrix::Identity());
    t.isFat = true;
    t.Draw(batches, Color(200, 101, 50, 128));
    ASSERT_GE(Quads().size(), 1u);
    // A fat tentacle is 1.2 times as thick: 6 * 1.2 = 7.2.
    EXPECT_NEAR(Quads()[0].Thickness(), 7.2f, 1e-3f);
}

TEST_F(TentacleDrawing, InFlightTheCurlHasEverySegmentWithItsFrameAndThickness)
{
    MonsterNode& n = Node(Vector2(100, 150));
    MovementTentacle& t = n.movementTentacles[0];
    ASSERT_TRUE(t.Shoot(Vector2(1, 0), 1, 1, false));
    // Halfway through the flight, when the tentacle is still curled and all its segments show.
    batches.time = t.shootTime + 0.5 * (t.shootEndTime - t.shootTime);
    t.Draw(batches, Color(255, 255, 255));
    const std::vector<Quad> quads = Quads();
    ASSERT_EQ(quads.size(), 25u);
    for (size_t i = 0; i < quads.size(); ++i) {
        // The first three segments use the large collection. From then on the small one's four
        // frames repeat by segment index: segment 3 has frame 3, segment 4 frame 0 again.
        if (i < 3) {
            EXPECT_FLOAT_EQ(quads[i].uv.Y, 8.0f / 32) << i;
        } else {
            EXPECT_FLOAT_EQ(quads[i].uv.Y, 0.0f) << i;
            EXPECT_FLOAT_EQ(quads[i].uv.X, static_cast<float>(8 * (i % 4)) / 64) << i;
        }
    }
}

TEST_F(TentacleDrawing, ARetractingRopeDrawsItsVisiblePoints)
{
    MonsterNode& n = Node(Vector2(250, 200));
    MovementTentacle& t = n.movementTentacles[0];
    ASSERT_TRUE(t.Shoot(Vector2(0, 1), 1, 1, false));
    world.clock.time += 0.3;
    t.Update({}, true, {}, false);
    t.PullBack(true);
    // Spread the rope out so no segment has zero length.
    for (int i = 0; i <= MovementTentacle::maxPointIndex; ++i)
        t.positions[static_cast<size_t>(i)] = t.oldPositions[static_cast<size_t>(i)] = Vector2(253.0f + 3 * i, 200);
    // The offsets count from shootTime as it stands after PullBack, so they sample the retraction
    // and not the flight.
    for (const double at : {0.0, 0.1, 0.2, 0.3}) {
        fastSprites.End();
        fastSprites.Begin(Framework::Matrix::Identity());
        batches.time = t.shootTime + at;
        t.Draw(batches, Color(255, 255, 255));
        // At a pullback of 0 this gives 24 and so 25 quads, at 0.25 it gives 18 and 19 quads, and
        // at 1 a single quad remains. nearbyint rounds ties to the even number by default, unlike
        // std::round.
        const int g = static_cast<int>(std::nearbyint((1 - t.GetPullbackLerp(batches.time)) * 24));
        EXPECT_EQ(static_cast<int>(Quads().size()), g + 1) << at;
    }
}

TEST_F(TentacleDrawing, TheWormDrawsByAmountUntinted)
{
    MonsterNode& n = Node(Vector2(250, 100));
    MovementTentacle& t = n.movementTentacles[0];
    // Nine points make eight segments of 4 px. Old and present positions agree, so the lerp has no
    // say.
    for (int j = 0; j <= 8; ++j)
        t.positions[static_cast<size_t>(j)] = t.oldPositions[static_cast<size_t>(j)] = Vector2(250.0f + 4 * j, 100);
    // Would halve the colour if the worm were tinted like an ordinary tentacle.
    t.randomColor = 0.5f;
    struct Case {
        float amount;
        size_t segments;
    };
    // Amounts above 1 count as 1; otherwise the count is amount * 8 rounded, ties to even: 0.0625
    // gives 0.5 and so 0, 0.1875 gives 1.5 and so 2.
    for (const Case k : {Case{1.0f, 8}, Case{2.0f, 8}, Case{0.5f, 4}, Case{0.0f, 0}, Case{0.0625f, 0}, Case{0.1875f, 2}}) {
        fastSprites.End();
        fastSprites.Begin(Framework::Matrix::Identity());
        t.DrawWorm(batches, Color(10, 20, 30), k.amount);
        const std::vector<Quad> quads = Quads();
        EXPECT_EQ(quads.size(), k.segments) << k.amount;
        for (const Quad& q : quads)
            EXPECT_EQ(q.color, Color(10, 20, 30));
    }
}

TEST_F(TentacleDrawing, DecorationTentaclesDrawTheirLinesAndWaveOnlyWhenDrawn)
{
    Objects::DecorationTentacle d(4, Vector2(100, 100), Vector2(1, 0));
    d.Draw(Vector2(100, 100), Vector2(), batches, Color(100, 200, 50), 1.0f, 1.0f);
    // The span only views the queue, so it is read before the next Draw adds to it.
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 6u) << "3 lines";
    EXPECT_EQ(lines[0].Color, Color(70, 140, 35)) << "point 0: 0.7";
    EXPECT_EQ(lines[1].Color, Color(100, 200, 50)) << "point 1: 1.0";
    // Each inner point is written twice, as the end of one line and the start of the next, so
    // vertices 1 and 2 are both point 1.
    EXPECT_EQ(lines[2].Color, Color(100, 200, 50));
    EXPECT_EQ(lines[3].Color, Color(70, 140, 35));
    EXPECT_NEAR(lines[0].Position.X, 104.0f, 1e-4f) << "from the root, 4 px out";
    // One draw of a resting tentacle advances the phase by half a unit per second, taken from
    // deltaSeconds.
    EXPECT_NEAR(d.time, 0.5 / 60, 1e-9);

    // At 0.5 px per step the phase runs 7 units per second faster than at rest.
    Objects::DecorationTentacle still(4, Vector2(), Vector2(1, 0)), moving(4, Vector2(), Vector2(1, 0));
    // The many draws beforehand let the rate settle; only the single draw after them is measured.
    for (int frame = 0; frame < 120; ++frame) {
        still.Draw(Vector2(), Vector2(), batches, Color(1, 1, 1), 1, 1);
        moving.Draw(Vector2(), Vector2(0.5f, 0), batches, Color(1, 1, 1), 1, 1);
    }
    const double t0 = still.time, t1 = moving.time;
    still.Draw(Vector2(), Vector2(), batches, Color(1, 1, 1), 1, 1);
    moving.Draw(Vector2(), Vector2(0.5f, 0), batches, Color(1, 1, 1), 1, 1);
    EXPECT_NEAR((moving.time - t1) - (still.time - t0), 7.0 / 60, 1e-6);

    // The node's step leaves it alone.
    MonsterNode& n = Node(Vector2(250, 100));
    const double before = n.tentacles[0].time;
    // The phase belongs to drawing alone: a node that is stepped but not drawn keeps its wave
    // where it was.
    n.UpdateCore({}, 1.0f, true);
    EXPECT_EQ(n.tentacles[0].time, before);
}

// A node's tentacles drawn together give the very lines, points and phases of drawing them one
// by one: groups of four short ones, and groups holding an empty, a one-point or a long one.
TEST_F(TentacleDrawing, DecorationTentaclesDrawnTogetherMatchThemDrawnOneByOne)
{
    Zividuz::Engine::EngineMath::InitLookupTables();
    std::vector<Objects::DecorationTentacle> together, alone;
    // Taken four at a time: 4, 7, 5, 6 are all short; 1, 0, 9, 8 mix in a single point, an empty
    // one and a long one; 8, 2, 3 leave an incomplete group.
    const int counts[] = {4, 7, 5, 6, 1, 0, 9, 8, 8, 2, 3};
    for (size_t i = 0; i < std::size(counts); ++i) {
        const float a = 0.6f * static_cast<float>(i);
        together.emplace_back(counts[i], Vector2(50, 60), Vector2(std::cos(a), std::sin(a)));
        // Each tentacle has its own phase, and the third a very large one, where a different way
        // of reducing the angle would show in the last bits.
        together.back().time = i == 2 ? 3.0e6 : 0.37 * static_cast<double>(i);
    }
    // Copied only after the phases are set, so both lists start from identical state.
    alone = together;
    Graphics::PixelBatch alonePixels{renderer, nullptr, layers};
    alonePixels.Begin(Framework::Matrix::Identity());
    // Everything but the pixel batch is shared, so time step and lerp cannot be the cause of a
    // difference.
    CreatureBatches aloneBatches = batches;
    aloneBatches.pixels = &alonePixels;
    const Color colour(230, 180, 120, 200);
    for (int frame = 0; frame < 4; ++frame) {
        // Position, velocity and scale change with every frame, so state carried over from one
        // draw to the next is compared too.
        const Vector2 at(50.0f + static_cast<float>(frame), 60), velocity(1.5f * static_cast<float>(frame), -0.25f);
        const float scale = 0.8f + 0.1f * static_cast<float>(frame);
        Objects::DecorationTentacle::DrawGroup(together, at, velocity, batches, colour, scale, 1.1f);
        for (Objects::DecorationTentacle& t : alone)
            t.Draw(at, velocity, aloneBatches, colour, scale, 1.1f);
    }
    // The depth is each batch's own.
    const auto bits = [](std::span<const Graphics::PixelBatch::Vertex> v) {
        std::vector<uint32_t> b;
        for (const auto& x : v)
            b.insert(b.end(), {std::bit_cast<uint32_t>(x.Position.X), std::bit_cast<uint32_t>(x.Position.Y),
                               std::bit_cast<uint32_t>(x.Color)});
        return b;
    };
    // Four frames, two vertices per line, and one line fewer than points, with none for 0 or 1
    // point: 4 * 2 * 43 = 344.
    EXPECT_EQ(Lines().size(), 4u * 2u * (3 + 6 + 4 + 5 + 0 + 0 + 8 + 7 + 7 + 1 + 2));
    EXPECT_EQ(bits(Lines()), bits(alonePixels.QueuedVertices()));
    for (size_t i = 0; i < together.size(); ++i) {
        // Bit patterns are compared, so even a difference in the last place, or between 0 and -0,
        // fails.
        EXPECT_EQ(std::bit_cast<uint64_t>(together[i].time), std::bit_cast<uint64_t>(alone[i].time)) << i;
        EXPECT_EQ(std::bit_cast<uint32_t>(together[i].oldVelocity), std::bit_cast<uint32_t>(alone[i].oldVelocity)) << i;
        for (size_t p = 0; p < together[i].points.size(); ++p)
            EXPECT_TRUE(std::bit_cast<uint64_t>(together[i].points[p]) == std::bit_cast<uint64_t>(alone[i].points[p]))
                << i << " point " << p;
    }
}

TEST_F(TentacleDrawing, AnAdhesiveIsOneLineFromTheRimToTheWall)
{
    MonsterNode& n = Node(Vector2(250, 230));
    n.center->oldDisplayPosition = Vector2(250, 220);
    Adhesive a;
    a.offset = Vector2(0, 10);
    a.targetPoint = Vector2(252, 240);
    // Halfway from 220 to 230 the centre is drawn at 225, and the offset of 10 puts the rim at
    // 235. The wall end is targetPoint itself and does not move with the lerp.
    batches.lerp = 0.5f;
    a.Draw(batches, *n.center);
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NEAR(lines[0].Position.Y, 235.0f, 1e-4f);
    EXPECT_NEAR(lines[1].Position.X, 252.0f, 1e-4f);
    EXPECT_EQ(lines[0].Color, Color(76, 0, 0, 255));
    EXPECT_EQ(lines[1].Color, Color(76, 76, 102, 255));
}

namespace {

// FNV-1a over the exact bits of every vertex handed to the renderer.
struct VertexDigest {
    uint64_t value = 1469598103934665603ull;
    void Add(uint32_t bits)
    {
        // Takes the lowest byte first by shifting, so the result does not depend on the machine's
        // byte order.
        for (int b = 0; b < 4; ++b) {
            value ^= (bits >> (8 * b)) & 0xffu;
            // Overflow is meant here: unsigned arithmetic wraps modulo 2^64.
            value *= 1099511628211ull;
        }
    }
    void Add(float f) { Add(std::bit_cast<uint32_t>(f)); }
    void Add(Color c) { Add(std::bit_cast<uint32_t>(c)); }
};

} // namespace

// Every movement tentacle of a node thrown around it and drawn in flight, holding and
// retracting, its worm, its decoration tentacles and an adhesive: the vertices handed to the
// renderer, bit for bit, stay those of this fixed scene.
TEST_F(TentacleDrawing, AFixedNodesTentaclesDrawTheSameVerticesBitForBit)
{
    // The decoration tentacles wave by the quick sine's table.
    Zividuz::Engine::EngineMath::InitLookupTables();
    MonsterNode& n = Node(Vector2(250, 200));
    const size_t count = n.movementTentacles.size();
    for (size_t k = 0; k < count; ++k) {
        MovementTentacle& t = n.movementTentacles[k];
        const float angle = 6.2831853f * static_cast<float>(k) / static_cast<float>(count);
        // Directions are spread evenly round the circle with a growing length and an alternating
        // last argument, so the throws end in different ways.
        ASSERT_TRUE(t.Shoot(Vector2(std::cos(angle), std::sin(angle)) * (0.4f + 0.07f * static_cast<float>(k)), 1, 1, k % 2 == 0));
        t.randomColor = 0.5f + 0.05f * static_cast<float>(k);
        t.isFat = k % 3 == 0;
    }
    const Color colour(230, 180, 120, 200);
    // Draws in list order, which the digest depends on: the same vertices in another order give
    // another value.
    const auto drawAll = [&](double at, float lerp) {
        batches.time = at;
        batches.lerp = lerp;
        for (MovementTentacle& t : n.movementTentacles)
            t.Draw(batches, colour);
    };
    const double shot = n.movementTentacles[0].shootTime;
    for (const double at : {0.0, 0.01, 0.03, 0.05, 0.1, 0.2, 0.26})
        drawAll(shot + at, 0.25f + static_cast<float>(at));
    // Landed, missed or failed; then half of them retract, fast and slow, their ropes in motion.
    for (int step = 0; step < 36; ++step) {
        // Only the clock is moved and the world is not stepped, so the node stays in place while
        // its tentacles update.
        world.clock.time += 1.0 / 60;
        for (size_t k = 0; k < count; ++k) {
            MovementTentacle& t = n.movementTentacles[k];
            // Halfway through the loop the odd tentacles let go, 1, 5 and so on with true, 3, 7
            // and so on with false. PullBack comes before Update, so the rope already moves in
            // this step.
            if (step == 18 && k % 2 == 1)
                t.PullBack(k % 4 == 1);
            t.Update(Vector2(1, 0), true, {}, false);
        }
        if (step % 3 == 0)
            drawAll(world.clock.time, 0.6f);
    }
    MovementTentacle& worm = n.movementTentacles[0];
    for (int step = 0; step < 5; ++step)
        worm.UpdateWorm(Vector2(250.0f + 2.0f * static_cast<float>(step), 200));
    for (const float amount : {0.3f, 1.0f})
        worm.DrawWorm(batches, colour, amount);
    // Without decoration tentacles the loop below would draw nothing and only the final counts
    // would tell.
    ASSERT_FALSE(n.tentacles.empty());
    for (int frame = 0; frame < 3; ++frame)
        for (Objects::DecorationTentacle& d : n.tentacles)
            d.Draw(Vector2(250, 200), Vector2(0.3f * static_cast<float>(frame), 0.2f), batches, colour, 0.9f, 1.1f);
    // 37 points give 36 lines, so its two draws make 144 of the 272 line vertices expected below.
    Objects::DecorationTentacle longOne(37, Vector2(240, 190), Vector2(0.6f, -0.8f));
    for (int frame = 0; frame < 2; ++frame)
        longOne.Draw(Vector2(240, 190), Vector2(0.5f, 0), batches, colour, 1.0f, 1.0f);
    Adhesive a;
    a.offset = Vector2(3, 9);
    a.targetPoint = Vector2(255, 240);
    a.Draw(batches, *n.center);
    // The renderer receives the vertices only when the batches end, so both must end before the
    // draws are read.
    fastSprites.End();
    pixels.End();

    VertexDigest digest;
    size_t quads = 0, lineVertices = 0;
    // Sheet draws are digested before line draws, and each vertex field in a fixed order; changing
    // either changes the expected value.
    for (const auto& draw : renderer.sheetDraws) {
        quads += draw.vertices.size() / 4;
        for (const auto& v : draw.vertices) {
            digest.Add(v.Position.X), digest.Add(v.Position.Y), digest.Add(v.Position.Z);
            digest.Add(v.Color);
            digest.Add(v.TextureCoordinate.X), digest.Add(v.TextureCoordinate.Y);
        }
    }
    for (const auto& draw : renderer.lineDraws) {
        lineVertices += draw.vertices.size();
        for (const auto& v : draw.vertices) {
            digest.Add(v.Position.X), digest.Add(v.Position.Y), digest.Add(v.Position.Z);
            digest.Add(v.Color);
        }
    }
    // The counts are checked beside the digest, so a failure shows whether vertices were added or
    // lost or only their contents changed.
    EXPECT_EQ(quads, 3902u);
    EXPECT_EQ(lineVertices, 272u);
    EXPECT_EQ(digest.value, 10236698615032287251ull);
}
