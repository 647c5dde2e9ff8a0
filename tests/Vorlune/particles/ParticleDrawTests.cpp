/*
 * Checks what a pool does when it is drawn: it ages its particles, evaluates the curves into its
 * arrays and queues two line vertices per particle, or four quad vertices when an animation curve
 * supplies a sprite. The tests add particles, move them with Update where interpolation matters,
 * call Frame and then compare the pool's arrays and the queued vertices with values worked out by
 * hand. Ageing belongs to drawing and removal to Update, so the order of the two calls decides in
 * which frame a particle disappears. A final group covers allocations and a missing line batch.
 */
#include "ParticleTestSupport.h"

#include "alloc/AllocationCounter.h"
#include "particles/ParticleCurves.h"

#include <cmath>

namespace Zividuz::Particles {
namespace {

using namespace Testing;
using Engine::EngineMath;
using Graphics::Sprite;

using ParticleDraw = ParticleWorld;

TEST_F(ParticleDraw, AFrameAgesByItsScaledTimeCappedAtTwoSeconds)
{
    auto pool = Pool(2);
    // A life of 10 seconds is 100,000,000 ticks, so one frame of 166,666 ticks gives the
    // normalized time 0.00166666.
    Spawn(*pool, 0, 10.0f);
    const struct {
        int64_t frame;
        uint32_t ticks;
        float normalized;
    } frames[] = {
        {166'666, 166'666, 0.00166666f},
        {-5, 166'666, 0.00166666f}, // a negative frame does not rejuvenate
        {30'000'000, 20'166'666, 0.20166666f},
        {20'000'000, 40'166'666, 0.40166666f},
        {70'000'000, 100'166'666, 1.0f}, // 10.0167 s: clamped to 1
    };
    // The entries build on each other, since the same particle keeps ageing. A frame of 30,000,000
    // ticks counts as 20,000,000, the cap of two seconds, which takes 166,666 to 20,166,666.
    for (const auto& f : frames) {
        // The last entry needs three capped frames to pass the life: 40,166,666 + 3 × 20,000,000 =
        // 100,166,666. Two are drawn here and the third by the common call below.
        if (f.frame == 70'000'000)
            for (int k = 0; k < 2; ++k)
                Frame(*pool, f.frame);
        Frame(*pool, f.frame);
        EXPECT_EQ(pool->Ticks()[0], f.ticks) << f.frame;
        EXPECT_NEAR(pool->NormalizedTimes()[0], f.normalized, 1e-6) << f.frame;
    }
}

TEST_F(ParticleDraw, TheNormalizedTimeStaysInsideZeroToOne)
{
    auto pool = Pool(4);
    Spawn(*pool, 0, 0.0f);   // 0 / 0
    Spawn(*pool, 0, -1.0f);  // a negative life
    Spawn(*pool, 0, 1e-30f); // far past its life
    // A frame of no length leaves the ages at 0, which produces the 0 / 0 of the first particle.
    // That one has to come out as 1, a finished life, and not as NaN, which would pass into each
    // curve that reads the time.
    Frame(*pool, 0);
    EXPECT_EQ(pool->NormalizedTimes()[0], 1.0f);
    EXPECT_EQ(pool->NormalizedTimes()[1], 0.0f);
    EXPECT_EQ(pool->NormalizedTimes()[2], 0.0f);
    // A single tick separates the other two: divided by the negative life it is below 0 and clamps
    // to 0, while divided by 1e-30 it is huge and clamps to 1.
    Frame(*pool, 1);
    EXPECT_EQ(pool->NormalizedTimes()[1], 0.0f);
    EXPECT_EQ(pool->NormalizedTimes()[2], 1.0f);
}

TEST_F(ParticleDraw, TheColourCurveModulatesTheInherentColourPerChannel)
{
    auto pool = Pool(4);
    auto curve = std::make_shared<RecordingCurve<Color>>(Color(255, 127, 0, 255));
    pool->SetColorCurve(curve);
    pool->AddParticle(Vector2(0, 0), Vector2(0, 0), Color(255, 128, 255, 0), 0.0f, nullptr, 1.0f);
    pool->AddParticle(Vector2(0, 0), Vector2(0, 0), Color(1, 255, 77, 128), 0.0f, nullptr, 1.0f);
    Frame(*pool);
    // The colour curve receives the random numbers stored for the particles, in particle order, so
    // a particle keeps its random colour from frame to frame.
    EXPECT_EQ(curve->lastRandom, (std::vector<float>{pool->ColorRandoms()[0], pool->ColorRandoms()[1]}));
    // Channels are multiplied as fractions of 255 and rounded: 128 × 127 / 255 = 63.75 becomes 64.
    // Alpha takes part too, and an inherent alpha of 0 stays 0.
    EXPECT_EQ(pool->DrawnColors()[0], Color(255, 64, 0, 0));
    EXPECT_EQ(pool->DrawnColors()[1], Color(1, 127, 0, 128));
    auto lines = QueuedLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].Color, Color(255, 64, 0, 0));
    EXPECT_EQ(lines[1].Color, Color(255, 64, 0, 0));
    // Each particle contributes two vertices, so indices 2 and 3 belong to the second one.
    EXPECT_EQ(lines[3].Color, Color(1, 127, 0, 128));

    pool->SetColorCurve(nullptr);
    // Starts a new frame so that indices 0 and 2 refer to the vertices drawn without a curve.
    // Removing the curve leaves the inherent colours unchanged.
    NextFrame();
    Frame(*pool);
    EXPECT_EQ(QueuedLines()[0].Color, Color(255, 128, 255, 0));
    EXPECT_EQ(QueuedLines()[2].Color, Color(1, 255, 77, 128));
}

TEST_F(ParticleDraw, TheDirectionComesFromTheDirectionCurveElseTheRotationCurveElseTheBirthAngle)
{
    auto pool = Pool(2);
    pool->AddParticle(Vector2(0, 0), Vector2(0, 0), EngineMath::fHalfPI, nullptr, 1.0f); // 64
    const auto& cosTable = EngineMath::CosTable();
    const auto& sinTable = EngineMath::SinTable();

    Frame(*pool);
    // A quarter turn is step 64 of the 256-step tables, and the direction has to be exactly the
    // table's entry.
    EXPECT_EQ(pool->Directions()[0], Vector2(cosTable[64], sinTable[64]));

    // The curve replaces the birth angle and does not add to it. Its value is wrapped to the
    // table: 288 becomes 32, and -1 below becomes 255, so curves may return steps outside 0 to
    // 255.
    pool->SetRotationCurve(std::make_shared<Curves::Constant<int32_t>>(256 + 32));
    Frame(*pool);
    EXPECT_EQ(pool->Directions()[0], Vector2(cosTable[32], sinTable[32]));
    pool->SetRotationCurve(std::make_shared<Curves::Constant<int32_t>>(-1));
    Frame(*pool);
    EXPECT_EQ(pool->Directions()[0], Vector2(cosTable[255], sinTable[255]));

    auto rotation = std::make_shared<RecordingCurve<int32_t>>(0);
    pool->SetRotationCurve(rotation);
    pool->SetDirectionCurve(std::make_shared<Curves::Constant<Vector2>>(Vector2(0.6f, 0.8f)));
    Frame(*pool);
    EXPECT_EQ(pool->Directions()[0], Vector2(0.6f, 0.8f));
    // With a direction curve present the rotation curve is not evaluated at all, so its result
    // cannot leak in and no time is spent on it.
    EXPECT_TRUE(rotation->counts.empty());
}

TEST_F(ParticleDraw, LinesRunFromTheInterpolatedPositionBackAlongTheDirectionByTheXScale)
{
    auto pool = Pool(2);
    // The y scale is made large on purpose: a line uses x as its length, and a mix-up with y would
    // shift the end point by 100 pixels.
    pool->SetScaleCurve(std::make_shared<Curves::Constant<Vector2>>(Vector2(3, 100)));
    pool->AddParticle(Vector2(10, 20), Vector2(4, -8), 0.0f, nullptr, 1.0f);
    // The step moves the particle from (10, 20) to (14, 12). Drawing a quarter of the way between
    // the two gives (11, 18), the first vertex expected below.
    pool->Update();
    lerp = 0.25f;
    Frame(*pool);
    EXPECT_EQ(pool->Scale()[0], Vector2(3, 100));
    auto lines = QueuedLines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].Position.X, 11.0f);
    EXPECT_EQ(lines[0].Position.Y, 18.0f);
    EXPECT_EQ(lines[1].Position.X, 11.0f - EngineMath::CosTable()[0] * 3.0f);
    EXPECT_EQ(lines[1].Position.Y, 18.0f - EngineMath::SinTable()[0] * 3.0f);
}

TEST_F(ParticleDraw, SpriteParticlesAreTheSpritesRotatedQuadWithSeparateScales)
{
    auto frames = Frames(2, &sheet);
    // The second frame is used, so its texture coordinates do not start at 0. The off-centre pivot
    // makes the four corners unequal, and a swapped or mirrored corner would be noticed.
    Sprite& sprite = frames->GetUnchecked(1);
    sprite.pivot = Vector2(0.25f, 0.75f);
    auto pool = Pool(2);
    pool->SetAnimationCurve(std::make_shared<Curves::Constant<const Sprite*>>(&sprite));
    pool->SetScaleCurve(std::make_shared<Curves::Constant<Vector2>>(Vector2(2, 0.5f)));
    pool->SetColorCurve(nullptr);
    pool->AddParticle(Vector2(10, 20), Vector2(3, 1), Color(1, 2, 3, 4), 1.0f, nullptr, 1.0f);
    pool->Update();
    lerp = 0.5f;
    Frame(*pool);

    auto drawn = QueuedQuads();
    ASSERT_EQ(drawn.size(), 4u);
    // Keeps a copy of the first four vertices, because DrawRotated further down adds to the same
    // queue.
    const std::vector<Graphics::FastSpriteBatch::Vertex> quad(drawn.begin(), drawn.end());
    // Taken from the pool because the birth angle of 1 radian is first turned into a step of the
    // 256-step table; cos(1) and sin(1) would be slightly off.
    const Vector2 direction = pool->Directions()[0];
    // Corners by hand: 16 × 2 pixels, pivot 4 right of the left edge and 1.5 below the top.
    const float c = direction.X, s = direction.Y;
    // Half way between the start (10, 20) and the position after one step, (13, 21).
    const Vector2 p(11.5f, 20.5f);
    const float xs[4] = {-4, 12, 12, -4}, ys[4] = {-1.5f, -1.5f, 0.5f, 0.5f};
    const float us[4] = {0.125f, 0.25f, 0.25f, 0.125f}, vs[4] = {0, 0, 0.125f, 0.125f};
    for (size_t k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        // Each corner, measured from the pivot, is rotated by the direction (c, s) and then moved
        // to the particle. Scaling happens before the rotation, so the two scales act along the
        // sprite's own axes.
        EXPECT_NEAR(quad[k].Position.X, p.X + xs[k] * c - ys[k] * s, 1e-4);
        EXPECT_NEAR(quad[k].Position.Y, p.Y + xs[k] * s + ys[k] * c, 1e-4);
        EXPECT_EQ(quad[k].TextureCoordinate.X, us[k]);
        EXPECT_EQ(quad[k].TextureCoordinate.Y, vs[k]);
        EXPECT_EQ(quad[k].Color, Color(1, 2, 3, 4));
    }

    // The sprite's own rotated drawing gives the same vertices, bit for bit.
    sprite.DrawRotated(p, direction, Color(1, 2, 3, 4), 2.0f, 0.5f);
    // The queue now holds the pool's quad followed by the sprite's own. They are compared with
    // EXPECT_EQ, without tolerance, so both paths must do the same arithmetic in the same order.
    auto both = QueuedQuads();
    ASSERT_EQ(both.size(), 8u);
    for (size_t k = 0; k < 4; ++k) {
        EXPECT_EQ(both[4 + k].Position.X, quad[k].Position.X) << k;
        EXPECT_EQ(both[4 + k].Position.Y, quad[k].Position.Y) << k;
        EXPECT_EQ(both[4 + k].Position.Z, quad[k].Position.Z) << k;
        EXPECT_EQ(both[4 + k].TextureCoordinate.X, quad[k].TextureCoordinate.X) << k;
        EXPECT_EQ(both[4 + k].TextureCoordinate.Y, quad[k].TextureCoordinate.Y) << k;
    }
    EXPECT_TRUE(QueuedLines().empty());
}

TEST_F(ParticleDraw, TheSheetDrawsItsQueueWhenFullLikeAnyQuad)
{
    auto frames = Frames(1, &sheet);
    auto pool = Pool(600);
    pool->SetAnimationCurve(std::make_shared<Curves::RandomSprites>(frames.get()));
    for (int i = 0; i < 513; ++i)
        Spawn(*pool, static_cast<float>(i));
    Frame(*pool);
    // The 513 particles need 2052 vertices. The sheet's queue takes 2048, or 512 quads, so it is
    // drawn once on the way and the last quad remains with 4 vertices.
    ASSERT_EQ(renderer.sheetDraws.size(), 1u);
    EXPECT_EQ(renderer.sheetDraws[0].vertices.size(), 2048u);
    EXPECT_EQ(renderer.sheetDraws[0].sheet, &sheet);
    EXPECT_EQ(QueuedQuads().size(), 4u);
}

TEST_F(ParticleDraw, AParticleWithoutASpriteIsNotDrawn)
{
    // An empty collection gives no sprite; the particle is skipped, the others are drawn.
    Graphics::SpriteCollection empty;
    auto frames = Frames(1, &sheet);
    auto pool = Pool(3);
    pool->SetAnimationCurve(std::make_shared<Curves::RandomSpriteCollections>(
        std::vector<const Graphics::SpriteCollection*>{&empty, frames.get()}));
    for (int i = 0; i < 3; ++i)
        Spawn(*pool, static_cast<float>(i));
    int withSprite = 0;
    // Of two collections, a random number below 0.5 picks the empty one and the rest pick the one
    // with a frame. The count uses the numbers stored in the pool, the same ones the curve
    // receives.
    for (size_t i = 0; i < 3; ++i)
        withSprite += pool->AnimationRandoms()[i] >= 0.5f;
    Frame(*pool);
    EXPECT_EQ(QueuedQuads().size(), static_cast<size_t>(4 * withSprite));
    // The three particles must include both kinds, otherwise the check of the vertex count would
    // not show that one is skipped while another is drawn.
    EXPECT_GT(withSprite, 0);
    EXPECT_LT(withSprite, 3);
}

TEST_F(ParticleDraw, WithTheDefaultCurvesAParticleIsWhiteOfScaleOneAndLivesItsLifeMultiplier)
{
    auto pool = Pool(1);
    pool->AddParticle(Vector2(0, 0), Vector2(0, 0), Color(200, 100, 50, 255), 0.0f, nullptr, 0.5f);
    for (int frame = 1; frame <= 5; ++frame) {
        NextFrame();
        // A multiplier of 0.5 gives half a second, 5,000,000 ticks, which five frames of 1,000,000
        // use up exactly.
        Frame(*pool, 1'000'000);
        if (frame == 1) {
            EXPECT_EQ(pool->Scale()[0], Vector2(1, 1));
            EXPECT_EQ(pool->DrawnColors()[0], Color(200, 100, 50, 255)); // modulated by white
            // With scale 1 and angle 0 the line ends one pixel behind the particle, at x = -1.
            EXPECT_EQ(QueuedLines()[1].Position.X, -1.0f);
        }
        // Removal happens in Update. The fifth frame still draws the particle at the end of its
        // life, and the step after it takes it away, so a life reached exactly counts as over.
        pool->Update();
        EXPECT_EQ(pool->UsedParticles(), frame < 5 ? 1 : 0) << frame;
    }
}

TEST_F(ParticleDraw, AStepAndAFrameOfABusyPoolAllocateNothing)
{
    // Batches whose queues go nowhere: the recording renderer allocates.
    struct : Graphics::BatchRenderer {
        void DrawSheet(const Graphics::FastSpriteBatch::SpriteSheet&) override {}
        void DrawLines(const Graphics::PixelBatch&) override {}
    } nowhere;
    Graphics::FastSpriteBatch quiet{nowhere, layers};
    Graphics::FastSpriteBatch::SpriteSheet& quietSheet = quiet.GetSpriteSheet(page, Graphics::BatchSpriteUse::DISPLAYED);
    quiet.Begin(Framework::Matrix::Identity());
    auto frames = Frames(4, &quietSheet);
    auto pool = Pool(1000);
    // The curves are assigned before the counter starts, because assigning a blend sets up its
    // buffers. The scale curve is such a blend, so its intermediate results are part of what the
    // loop measures.
    pool->SetColorCurve(std::make_shared<Curves::LerpColor>(Color::White(), Color(255, 0, 0, 0)));
    pool->SetScaleCurve(std::make_shared<Curves::RandomVector2Curves>(
        std::make_shared<Curves::Constant<Vector2>>(Vector2(1, 1)), std::make_shared<Curves::FlameScale>(1.0f, 2.0f)));
    pool->SetRotationCurve(std::make_shared<Curves::Rotation>(3.0f));
    pool->SetAccelerationCurve(std::make_shared<Curves::AirResistance>(0.1f, Vector2(0, 0.2f)));
    pool->SetAnimationCurve(std::make_shared<Curves::SpriteAnimation>(frames.get(), Curves::SpriteCurveMode::FORWARD));
    pool->raycastMask = Physics::CollisionMask::LEVEL_SOLID;
    // Five steps of at most 1000 particles make at most 5000 casts, so the recording list of the
    // test's raycaster does not grow while allocations are counted.
    raycaster.casts.reserve(10'000);
    raycastResults.reserve(16);
    raycaster.hitWhen = [](const Engine::Segment&) { return true; };
    int hits = 0;
    pool->OnRaycast().Add([&](int32_t i, std::vector<RaycastResult>&) {
        ++hits;
        // Killing particles inside the callback exercises removal during a step and frees places
        // in the full pool for the 50 particles that each round adds.
        if (i % 7 == 0)
            pool->KillParticle(i);
    });
    pool->Explode(Vector2(100, 100), 1000, 3.0f, Vector2(0, -1), 1.0f, 0.5f);

    // Counting begins after the pool is filled and the lists are reserved, so it covers the
    // stepping, the drawing and the new explosions of the loop alone.
    TestSupport::AllocationCounter counter;
    for (int k = 0; k < 5; ++k) {
        pool->Update();
        Frame(*pool, 100'000);
        pool->Explode(Vector2(100, 100), 50, 3.0f, Vector2(0, -1), 1.0f, 0.5f);
    }
    EXPECT_EQ(counter.Allocations(), 0);
    // Shows that the rays really hit something. Without hits the callback and its removals would
    // not have run, and the zero above would say less.
    EXPECT_GT(hits, 0);
}

TEST_F(ParticleDraw, LineParticlesNeedAPixelBatch)
{
    auto pool = Pool(1);
    Spawn(*pool, 0);
    // A pool without an animation curve draws lines, which need the batch that is null here. The
    // call must throw ArgumentException instead of using the null pointer.
    EXPECT_THROW(pool->Draw(ParticleBatches{1.0f, nullptr}), Engine::ArgumentException);
}

} // namespace
} // namespace Zividuz::Particles
