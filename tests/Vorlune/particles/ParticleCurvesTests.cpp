/*
 * Checks particle curves against values worked out by hand. Most tests call a curve directly
 * through Compute, giving it one random number and one normalized age per particle, and so need no
 * drawing; the motion and rotation tests first add particles, because those curves read the pool's
 * own arrays. Blends of two curves need SetupBuffers before they can compute, either called by the
 * test or triggered by assigning the curve to a pool. The remaining tests cover that ownership
 * rule and the behaviour at the ends of the ranges and with empty sprite collections.
 */
#include "ParticleTestSupport.h"

#include "particles/ParticleCurves.h"

#include <cmath>

namespace Zividuz::Particles {
namespace {

using namespace Testing;
using namespace Curves;
using Graphics::Sprite;

// Runs a curve over n particles of the pool with the given randoms and times.
template <class T>
std::vector<T> Compute(ParticleCurve<T>& curve, CPUParticleSystem& pool, std::vector<float> random,
                   std::vector<float> time)
{
    // Entry i of random, time and the result belongs to particle i. The count is taken from
    // random, so time has to be at least as long.
    std::vector<T> out(random.size());
    curve.ComputeForAll(pool, out, random, time, static_cast<int32_t>(random.size()));
    return out;
}

using ParticleCurves = ParticleWorld;

TEST_F(ParticleCurves, ValueBlendsFollowTheAgeOrTheRandomNumber)
{
    auto pool = Pool(4);
    // The random numbers rise while the times fall, so a curve that read the wrong array would
    // give a different result. From 2 to 6 the Lerp curve yields 4 at time 0.5, while the Random
    // curve yields 3 at 0.25.
    const std::vector<float> r = {0.0f, 0.25f, 1.0f}, t = {1.0f, 0.5f, 0.0f};
    LerpFloat lerpFloat(2.0f, 6.0f);
    EXPECT_EQ(Compute<float>(lerpFloat, *pool, r, t), (std::vector<float>{6.0f, 4.0f, 2.0f}));
    RandomFloat randomFloat(2.0f, 6.0f);
    EXPECT_EQ(Compute<float>(randomFloat, *pool, r, t), (std::vector<float>{2.0f, 3.0f, 6.0f}));
    LerpVector2 lerpVector(Vector2(0, 10), Vector2(4, 2));
    EXPECT_EQ(Compute<Vector2>(lerpVector, *pool, r, t), (std::vector<Vector2>{{4, 2}, {2, 6}, {0, 10}}));
    RandomVector2 randomVector(Vector2(0, 10), Vector2(4, 2));
    EXPECT_EQ(Compute<Vector2>(randomVector, *pool, r, t), (std::vector<Vector2>{{0, 10}, {1, 8}, {4, 2}}));
    const Color a(0, 100, 200, 255), b(200, 0, 100, 55);
    LerpColor lerpColor(a, b);
    EXPECT_EQ(Compute<Color>(lerpColor, *pool, r, t), (std::vector<Color>{b, Color::Lerp(a, b, 0.5f), a}));
    // At 0.25 each channel moves a quarter of the way: 0 to 200 gives 50, 100 to 0 gives 75, 200
    // to 100 gives 175, and alpha 255 to 55 gives 205.
    RandomColor randomColor(a, b);
    EXPECT_EQ(Compute<Color>(randomColor, *pool, r, t), (std::vector<Color>{a, Color(50, 75, 175, 205), b}));
}

TEST_F(ParticleCurves, CurveBlendsRunBothCurvesWithTheSameNumbersThenMix)
{
    auto pool = Pool(4);
    const std::vector<float> r = {0.0f, 0.25f, 1.0f}, t = {1.0f, 0.5f, 0.0f};
    auto lo = std::make_shared<LerpFloat>(0.0f, 4.0f); // 4, 2, 0 by time
    auto hi = std::make_shared<Constant<float>>(8.0f);
    LerpFloatCurves lerpCurves(lo, hi);
    // Must precede Compute: the blend evaluates its two curves into buffers sized here and mixes
    // them afterwards. Four entries cover the three particles computed.
    lerpCurves.SetupBuffers(4);
    // At time 0.5 the low curve gives 2 and the high one 8, and half way between them is 5. The
    // time is used twice, inside the low curve and again as the weight.
    EXPECT_EQ(Compute<float>(lerpCurves, *pool, r, t), (std::vector<float>{8.0f, 5.0f, 0.0f}));
    RandomFloatCurves randomCurves(lo, hi);
    randomCurves.SetupBuffers(4);
    // Here the low curve still follows the time, while the random number is the weight: for the
    // second particle 2 + 0.25 × (8 - 2) = 3.5.
    EXPECT_EQ(Compute<float>(randomCurves, *pool, r, t), (std::vector<float>{4.0f, 3.5f, 8.0f}));

    RandomVector2Curves vectors(std::make_shared<Constant<Vector2>>(Vector2(0, 4)),
                                std::make_shared<Constant<Vector2>>(Vector2(4, 0)));
    vectors.SetupBuffers(4);
    EXPECT_EQ(Compute<Vector2>(vectors, *pool, r, t), (std::vector<Vector2>{{0, 4}, {1, 3}, {4, 0}}));
    LerpColorCurves colors(std::make_shared<Constant<Color>>(Color::Black()),
                           std::make_shared<Constant<Color>>(Color::White()));
    colors.SetupBuffers(4);
    EXPECT_EQ(Compute<Color>(colors, *pool, r, t)[0], Color::White());
}

TEST_F(ParticleCurves, IntegerBlendsRoundHalvesToEven)
{
    auto pool = Pool(4);
    // The unrounded values are 2.5, 3.5, -2.5, 2.6 and 2.4. Cutting off the fraction would fail on
    // the second and fourth, and rounding halves away from zero on the first and third.
    const struct {
        int32_t x, y;
        float w;
        int32_t expected;
    } cases[] = {{2, 3, 0.5f, 2}, {3, 4, 0.5f, 4}, {-3, -2, 0.5f, -2}, {0, 10, 0.26f, 3}, {0, 10, 0.24f, 2}};
    for (const auto& c : cases) {
        RandomIntCurves randomInts(std::make_shared<Constant<int32_t>>(c.x), std::make_shared<Constant<int32_t>>(c.y));
        randomInts.SetupBuffers(1);
        // The weight is passed in the one array that the curve should read, with 0 in the other.
        // Reading the wrong one would return x, which differs from the expected value in four of
        // the five cases.
        EXPECT_EQ(Compute<int32_t>(randomInts, *pool, {c.w}, {0.0f})[0], c.expected) << c.x << " " << c.y << " " << c.w;
        LerpIntCurves lerpInts(std::make_shared<Constant<int32_t>>(c.x), std::make_shared<Constant<int32_t>>(c.y));
        lerpInts.SetupBuffers(1);
        EXPECT_EQ(Compute<int32_t>(lerpInts, *pool, {0.0f}, {c.w})[0], c.expected);
    }
}

TEST_F(ParticleCurves, ACurveBlendBelongsToOnePool)
{
    auto first = Pool(8);
    auto second = Pool(8);
    auto inner = std::make_shared<RecordingCurve<Color>>(Color::White());
    auto blend = std::make_shared<RandomColorCurves>(inner, inner);
    // Assigning the curve makes the pool set up the blend's buffers for its capacity. From then on
    // the blend is tied to this pool, because a second pool would write into the same buffers.
    first->SetColorCurve(blend);
    EXPECT_TRUE(inner->setups.empty()); // inner curves are not set up
    const std::string message = "This curve has to be assigned to a single CPUParticleSystem";
    // Turns an engine exception into its message, so that type and text are checked by one
    // comparison. Without an exception the marker text is returned and the comparison fails.
    auto errorOf = [](auto&& action) -> std::string {
        try {
            action();
        } catch (const Engine::EngineException& e) {
            return e.what();
        }
        return "(no error)";
    };
    EXPECT_EQ(errorOf([&] { second->SetColorCurve(blend); }), message);
    // Even the pool that already holds the blend cannot take it again, since a second setup is
    // refused regardless of who asks.
    EXPECT_EQ(errorOf([&] { first->SetColorCurve(blend); }), message);
    // The refused assignment must leave the second pool's previous curve in place.
    EXPECT_NE(second->ColorCurve(), blend);

    // Every curve property sets its curve up with the pool's capacity.
    auto life = std::make_shared<RecordingCurve<float>>(1.0f);
    auto acceleration = std::make_shared<RecordingCurve<Vector2>>(Vector2(0, 0));
    auto direction = std::make_shared<RecordingCurve<Vector2>>(Vector2(1, 0));
    auto scale = std::make_shared<RecordingCurve<Vector2>>(Vector2(1, 1));
    auto rotation = std::make_shared<RecordingCurve<int32_t>>(0);
    auto sprite = std::make_shared<RecordingCurve<const Sprite*>>(nullptr);
    first->SetLifeCurve(life);
    first->SetAccelerationCurve(acceleration);
    first->SetDirectionCurve(direction);
    first->SetScaleCurve(scale);
    first->SetRotationCurve(rotation);
    first->SetAnimationCurve(sprite);
    // Exactly one entry of 8 means that each curve was set up once and with the capacity, not with
    // the number of live particles, which is zero here.
    for (const auto* setups :
         {&life->setups, &acceleration->setups, &direction->setups, &scale->setups, &rotation->setups, &sprite->setups})
        EXPECT_EQ(*setups, std::vector<int32_t>{8});
}

TEST_F(ParticleCurves, ABlendUsedInsideAnotherHasNoBufferAndSaysSo)
{
    auto pool = Pool(4);
    auto inner = std::make_shared<LerpFloatCurves>(std::make_shared<Constant<float>>(1.0f),
                                                   std::make_shared<Constant<float>>(2.0f));
    // The assignment succeeds, because the pool sets up the outer blend and does not reach the one
    // inside it. The missing buffer shows when the life curve is first evaluated, which happens on
    // spawning a particle.
    pool->SetLifeCurve(std::make_shared<LerpFloatCurves>(inner, std::make_shared<Constant<float>>(3.0f)));
    EXPECT_THROW(Spawn(*pool, 0), Engine::EngineException);
    // The life is computed before the particle counts as used, so the failed spawn leaves the pool
    // empty.
    EXPECT_EQ(pool->UsedParticles(), 0);
    // A null curve is rejected in the constructor, long before a computation would need it.
    EXPECT_THROW(LerpFloatCurves(nullptr, inner), Engine::ArgumentException);
}

TEST_F(ParticleCurves, MotionCurvesReadThePoolsArrays)
{
    auto pool = Pool(4);
    // Three velocities are chosen for their cases: (3, 4) has the length 5, (0, 0) has no
    // direction, and (0, -2) points along one axis.
    pool->AddParticle(Vector2(0, 0), Vector2(3, 4), 0.0f, nullptr, 1.0f);
    pool->AddParticle(Vector2(0, 0), Vector2(0, 0), 0.0f, nullptr, 1.0f);
    pool->AddParticle(Vector2(0, 0), Vector2(0, -2), 0.0f, nullptr, 1.0f);
    const std::vector<float> r = {0.5f, 0.5f, 0.5f}, t = {0.0f, 0.5f, 1.0f};

    AirResistance air(0.5f, Vector2(0, 1));
    // The result is the constant force minus half the velocity: (0, 1) - 0.5 × (3, 4) = (-1.5,
    // -1).
    EXPECT_EQ(Compute<Vector2>(air, *pool, r, t), (std::vector<Vector2>{{-1.5f, -1}, {0, 1}, {0, 2}}));
    VelocityDirection direction;
    // A particle at rest gets (1, 0), which avoids a division by its zero length.
    EXPECT_EQ(Compute<Vector2>(direction, *pool, r, t), (std::vector<Vector2>{{0.6f, 0.8f}, {1, 0}, {0, -1}}));

    // 10, 0 and 1.5 away from their start (startDistance 2).
    pool->Positions()[0] = Vector2(6, 8);
    pool->Positions()[2] = Vector2(0, -1.5f);
    VelocityScale streak(4.0f, 1.0f, 2.0f, 1.0f, 3.0f);
    // The first particle has speed 5, and 5 / 4 gives the x scale 1.25. The other two are less
    // than 2 away from their start and get no size at all. The y scale runs from 1 to 3 with the
    // age.
    EXPECT_EQ(Compute<Vector2>(streak, *pool, r, t), (std::vector<Vector2>{{1.25f, 1}, {0, 0}, {0, 0}}));
    VelocityScale longStreak(4.0f, 10.0f, 0.0f, 1.0f, 3.0f);
    // Ten steps at speed 5 would reach back 50, but the particle is just 10 from its start, so the
    // streak is 10 / 4 = 2.5 and does not extend behind the point of birth.
    EXPECT_EQ(Compute<Vector2>(longStreak, *pool, r, t)[0], Vector2(2.5f, 1)); // capped at the distance 10
    EXPECT_EQ(Compute<Vector2>(longStreak, *pool, r, t)[2], Vector2(0.375f, 3)); // 1.5 < 10 steps of 2

    FlameScale flame(2.0f, 3.0f);
    const auto flames = Compute<Vector2>(flame, *pool, {0.5f, 0.0f, 1.0f}, {0.0f, 0.05f, 1.0f});
    EXPECT_EQ(flames[0], Vector2(0, 0)); // newborn
    EXPECT_EQ(flames[1], Vector2(0.0f, 0.9f * 3.0f * 0.25f)); // standing still, ramp 0.05 × 10 × 0.5
    // The third particle has speed 2, and the width grows with the square root of the speed. Its
    // random number 1 gives the factor 1.1, where 0 gives 0.9, and at the end of life the growth
    // ramp has reached 1.
    EXPECT_FLOAT_EQ(flames[2].X, std::sqrt(2.0f) * 2.0f * 1.1f);
    EXPECT_FLOAT_EQ(flames[2].Y, 1.1f * 3.0f);
}

TEST_F(ParticleCurves, RotationTurnsTheBirthAngleByItsRadiansOverTheLife)
{
    auto pool = Pool(4);
    // 40.7437 is 256 / 2π, the steps of a 256-step circle per radian, so this birth angle is
    // stored as 10. Adding the angle in radians goes through the same conversion the pool uses.
    for (int i = 0; i < 4; ++i)
        pool->AddParticle(Vector2(0, 0), Vector2(0, 0), 10.0f / 40.74366543152521f, nullptr, 1.0f);
    ASSERT_EQ(pool->Rotations()[0], 10);
    Rotation once(Engine::EngineMath::fTAU);
    EXPECT_EQ(once.rotations256, 256);
    // Each result is 10 plus the whole part of 256 × time: 0.999 gives 255.7 and so 265. The
    // values are not wrapped at 256; that is left to whoever looks them up.
    EXPECT_EQ((Compute<int32_t>(once, *pool, {0, 0, 0, 0}, {0.0f, 0.5f, 1.0f, 0.999f})),
              (std::vector<int32_t>{10, 138, 266, 265}));
    Rotation back(-1.0f);
    // One radian is 40.74 steps, and the fraction is cut towards zero, giving -40 and not -41.
    // Half way through the life that makes 10 - 20 = -10.
    EXPECT_EQ(back.rotations256, -40);
    EXPECT_EQ(Compute<int32_t>(back, *pool, {0}, {0.5f})[0], -10);
}

TEST_F(ParticleCurves, SpriteAnimationsSpanTheLife)
{
    auto pool = Pool(1);
    auto frames = Frames(4, &sheet);
    // Recovers the index of a frame from its place on the sheet, where the frames stand side by
    // side and are 8 pixels wide. A missing sprite becomes -1, so it cannot be taken for frame 0.
    auto frame = [&](const Sprite* s) { return s == nullptr ? -1 : static_cast<int>(s->floatRect.position.X / 8); };
    auto run = [&](SpriteCurve& curve, std::vector<float> r, std::vector<float> t) {
        std::vector<int> out;
        for (const Sprite* s : Compute<const Sprite*>(curve, *pool, r, t))
            out.push_back(frame(s));
        return out;
    };
    const std::vector<float> zeros(5, 0.0f), times = {0.0f, 0.24f, 0.25f, 0.99f, 1.0f};
    SpriteAnimation forward(frames.get(), SpriteCurveMode::FORWARD);
    // The index is the whole part of time × 4, limited to 3: 0.24 gives 0.96 and so frame 0, and a
    // time of exactly 1 stays on the last frame.
    EXPECT_EQ(run(forward, zeros, times), (std::vector<int>{0, 0, 1, 3, 3}));
    SpriteAnimation backward(frames.get(), SpriteCurveMode::BACKWARD);
    // Playing backwards applies the same rule to 1 - time, which is not the mirror image of the
    // forward index. At 0.25 it gives 0.75 × 4 = 3, so frame 3, where mirroring would give 2.
    EXPECT_EQ(run(backward, zeros, times), (std::vector<int>{3, 3, 3, 0, 0}));

    SpriteAnimationScaled fast(frames.get(), SpriteCurveMode::FORWARD, 2.0f);
    // At double speed the time is doubled before the frame is chosen: 0.24 becomes 0.48, times 4
    // is 1.92, so frame 1. From half the life on the animation has ended and rests on its last
    // frame.
    EXPECT_EQ(run(fast, zeros, times), (std::vector<int>{0, 1, 2, 3, 3}));
    SpriteAnimationScaled fastBack(frames.get(), SpriteCurveMode::BACKWARD, 2.0f);
    EXPECT_EQ(run(fastBack, zeros, times), (std::vector<int>{3, 2, 2, 0, 0})); // past 1: the first frame

    RandomSprites pick(frames.get());
    EXPECT_EQ(run(pick, {0.0f, 0.3f, 0.5f, 0.99f, 1.0f}, zeros), (std::vector<int>{0, 1, 2, 3, 3}));
}

TEST_F(ParticleCurves, RandomCollectionsPickOneAnimationPerParticleAndStayInside)
{
    auto pool = Pool(1);
    auto one = Frames(1, &sheet);
    auto four = Frames(4, &sheet);
    Graphics::SpriteCollection empty;
    RandomSpriteCollections pick({one.get(), four.get(), &empty});
    // The random number chooses among three collections and the time chooses the frame inside: 0.4
    // × 3 = 1.2 picks the second, and time 0.5 × 4 its frame 2. The time 1.0 in the one-frame
    // collection must stay on frame 0.
    const auto sprites = Compute<const Sprite*>(pick, *pool, {0.0f, 0.4f, 0.4f, 0.9f, 1.0f}, {1.0f, 0.0f, 0.5f, 0.5f, 0.5f});
    EXPECT_EQ(sprites[0], &one->GetUnchecked(0));
    EXPECT_EQ(sprites[1], &four->GetUnchecked(0));
    EXPECT_EQ(sprites[2], &four->GetUnchecked(2));
    EXPECT_EQ(sprites[3], nullptr); // the empty collection
    EXPECT_EQ(sprites[4], nullptr); // 1.0 takes the last collection, not one past it

    RandomSpriteCollections none({});
    // With no collections there is no index to clamp to, so the answer has to be null; the same
    // holds for the empty collections below.
    EXPECT_EQ(Compute<const Sprite*>(none, *pool, {0.5f}, {0.5f})[0], nullptr);
    RandomSprites fromEmpty(&empty);
    EXPECT_EQ(Compute<const Sprite*>(fromEmpty, *pool, {0.5f}, {0.5f})[0], nullptr);
    SpriteAnimationScaled scaledEmpty(&empty, SpriteCurveMode::BACKWARD, 2.0f);
    EXPECT_EQ(Compute<const Sprite*>(scaledEmpty, *pool, {0.5f}, {0.5f})[0], nullptr);
}

} // namespace
} // namespace Zividuz::Particles
