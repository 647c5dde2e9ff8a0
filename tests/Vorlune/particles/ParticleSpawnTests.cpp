/*
 * Pins down how a pool writes new particles: where they land, which values they start from and how
 * many random numbers a birth consumes. The pool draws from the fixture's `random`, seeded with
 * 1234. Several tests run a second generator from the same seed in step with it, so both the order
 * and the number of draws are checked; an equal next sample at the end shows that neither drew
 * more than the other.
 */
#include "ParticleTestSupport.h"

#include "engine/math/RandomExtensions.h"

#include <cmath>
#include <limits>

namespace Zividuz::Particles {
namespace {

using namespace Testing;
using Engine::EngineMath;
using Engine::EngineRandom;

using ParticleSpawn = ParticleWorld;

TEST_F(ParticleSpawn, ABirthIsWrittenAtTheEndCountedAndThenAnnounced)
{
    auto pool = Pool(2);
    std::vector<std::pair<int32_t, int32_t>> births; // index, UsedParticles() at the time
    // The callback runs once the slot is filled and the count raised: births at x = 1 and x = 2
    // must be readable at indices 0 and 1, with counts 1 and 2.
    pool->OnBirth().Add([&](int32_t i) {
        births.emplace_back(i, pool->UsedParticles());
        EXPECT_EQ(pool->Positions()[static_cast<size_t>(i)], Vector2(static_cast<float>(i + 1), 0));
    });
    Spawn(*pool, 1);
    Spawn(*pool, 2);
    // Two births at six draws each take 12 samples, which brings the reference level with the
    // pool's generator. A draw made by the refused third birth would shift the comparison below.
    EngineRandom reference(1234);
    for (int k = 0; k < 12; ++k)
        reference.Sample();

    Spawn(*pool, 3); // full: nothing happens, not even a random draw
    EXPECT_EQ(pool->UsedParticles(), 2);
    EXPECT_EQ((births), (std::vector<std::pair<int32_t, int32_t>>{{0, 1}, {1, 2}}));
    EXPECT_EQ(random.Sample(), reference.Sample());
    EXPECT_EQ(pool->Positions()[1], Vector2(2, 0));
}

TEST_F(ParticleSpawn, SixRandomNumbersAreDrawnInTheirOrderAndTheOthersKeepTheSlotsValues)
{
    auto pool = Pool(4);
    Spawn(*pool, 0);
    Spawn(*pool, 0);
    EngineRandom reference(1234);
    // The order of these lines is the draw order, so swapping two would compare against the wrong
    // samples. Rotation and acceleration get no draw and still hold the zero of a fresh pool.
    for (size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(pool->LifeRandoms()[i], static_cast<float>(reference.Sample()));
        EXPECT_EQ(pool->ColorRandoms()[i], static_cast<float>(reference.Sample()));
        EXPECT_EQ(pool->ScaleRandoms()[i], static_cast<float>(reference.Sample()));
        EXPECT_EQ(pool->VelocityRandoms()[i], static_cast<float>(reference.Sample()));
        EXPECT_EQ(pool->AnimationRandoms()[i], static_cast<float>(reference.Sample()));
        EXPECT_EQ(pool->DirectionRandoms()[i], static_cast<float>(reference.Sample()));
        EXPECT_EQ(pool->RotationRandoms()[i], 0.0f);
        EXPECT_EQ(pool->AccelerationRandoms()[i], 0.0f);
    }
    // A slot reused after a removal keeps what its last particle left there.
    pool->RotationRandoms()[1] = 0.25f;
    pool->AccelerationRandoms()[1] = 0.75f;
    // Index 1 is the last live particle, so the removal leaves its values in slot 1 and the next
    // birth lands there again.
    pool->RemoveParticle(1);
    Spawn(*pool, 0);
    EXPECT_EQ(pool->RotationRandoms()[1], 0.25f);
    EXPECT_EQ(pool->AccelerationRandoms()[1], 0.75f);
}

TEST_F(ParticleSpawn, RotationsAreStoredAsTheLowByteOfTheAngleIn256ths)
{
    // The stored value is the angle times 256/2π, cut to an integer and masked with 255: −40 & 255
    // = 216, and half a turn gives 128. NaN and products too large for 32 bits must end up as 0.
    const struct {
        float radians;
        int32_t stored;
    } cases[] = {
        {0.0f, 0},
        {-1.0f, 216}, // −40.7 truncates to −40
        {1.0f, 40},
        {EngineMath::fPI, 128},
        {10.0f, 151}, // 407 & 255
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {1e10f, 0},
        {-1e10f, 0},
        {std::numeric_limits<float>::infinity(), 0},
    };
    auto pool = Pool(16);
    for (const auto& c : cases) {
        pool->AddParticle(Vector2(0, 0), Vector2(0, 0), c.radians, nullptr, 1.0f);
        EXPECT_EQ(pool->Rotations()[static_cast<size_t>(pool->UsedParticles() - 1)], c.stored) << c.radians;
    }
}

TEST_F(ParticleSpawn, AutoAngleTakesTheVelocitysAngleAndAZeroVelocityGivesZero)
{
    auto pool = Pool(4);
    pool->AddParticleAutoAngle(Vector2(0, 0), Vector2(0, 3), nullptr, 1.0f);
    pool->AddParticleAutoAngle(Vector2(0, 0), Vector2(0, 0), Color(1, 2, 3, 4), nullptr, 1.0f);
    pool->AddParticleAutoAngle(Vector2(0, 0), Vector2(-2, 0), nullptr, 1.0f);
    EXPECT_EQ(pool->Rotations()[0], 64);
    EXPECT_EQ(pool->Rotations()[1], 0);
    EXPECT_EQ(pool->InherentColors()[1], Color(1, 2, 3, 4));
    EXPECT_EQ(pool->Rotations()[2], 128);
}

TEST_F(ParticleSpawn, ANewbornStartsFromItsBirthValuesAndItsLifeCurveAtTimeZero)
{
    auto pool = Pool(2);
    auto life = std::make_shared<RecordingCurve<float>>(0.5f);
    pool->SetLifeCurve(life);
    ASSERT_EQ(life->setups, std::vector<int32_t>{2});
    pool->Velocities()[0] = Vector2(9, 9); // leftovers of an earlier particle
    pool->Accelerations()[0] = Vector2(9, 9);
    pool->Directions()[0] = Vector2(0, 1);
    pool->Ticks()[0] = 77;

    // The curve returns 0.5 and the multiplier is 8, so the life becomes 4. The curve runs within
    // the birth, for this one particle, and after the random numbers are drawn, since it is handed
    // the new LifeRandoms value.
    pool->AddParticle(Vector2(3, 4), Vector2(1, 2), Vector2(2, 3), Color(10, 20, 30, 40), 0.0f, nullptr, 8.0f);
    EXPECT_EQ(life->counts, std::vector<int32_t>{1});
    EXPECT_EQ(life->lastRandom, std::vector<float>{pool->LifeRandoms()[0]});
    EXPECT_EQ(life->lastTime, std::vector<float>{0.0f});
    EXPECT_EQ(pool->Lives()[0], 4.0f);
    EXPECT_EQ(pool->LifeMultipliers()[0], 8.0f);
    EXPECT_EQ(pool->Positions()[0], Vector2(3, 4));
    EXPECT_EQ(pool->OldPositions()[0], Vector2(3, 4));
    EXPECT_EQ(pool->StartPositions()[0], Vector2(3, 4));
    EXPECT_EQ(pool->Velocities()[0], Vector2(1, 2));
    EXPECT_EQ(pool->Scale()[0], Vector2(2, 3));
    EXPECT_EQ(pool->InherentColors()[0], Color(10, 20, 30, 40));
    EXPECT_EQ(pool->Directions()[0], Vector2(1, 0));
    EXPECT_EQ(pool->Accelerations()[0], Vector2(0, 0));
    EXPECT_EQ(pool->Animations()[0], nullptr);
    EXPECT_EQ(pool->Ticks()[0], 0u);
    EXPECT_EQ(pool->NormalizedTimes()[0], 0.0f);
    EXPECT_EQ(pool->BounceTimeOffsets()[0], 0.0f);
    EXPECT_FALSE(pool->UserData()[0].IsValid());

    pool->SetLifeCurve(nullptr);
    Spawn(*pool, 0, 3.0f);
    EXPECT_EQ(pool->Lives()[1], 3.0f);
}

TEST_F(ParticleSpawn, ExplodeDrawsTheCircleThenTheSpreadAndAimsOutwardBelowFullRandomness)
{
    for (const float angleRandom : {0.0f, 0.5f, 1.0f, 2.0f}) {
        SCOPED_TRACE(angleRandom);
        random = EngineRandom(99);
        EngineRandom reference(99);
        auto pool = Pool(8);
        const Vector2 offset(1, -2);
        pool->Explode(Vector2(5, 6), 3, 4.0f, offset, Color(9, 8, 7, 6), 2.0f, angleRandom);
        ASSERT_EQ(pool->UsedParticles(), 3);
        for (size_t i = 0; i < 3; ++i) {
            // The replay has to follow the pool particle by particle: circle point, spread if
            // there is one, then the six draws of the birth. Drawing all circle points first would
            // put the rest out of step.
            const Vector2 v = Engine::RandomExtensions::InsideUnitCircle(reference) * 4.0f;
            float spread = 0.0f;
            // At angleRandom 0 no spread number is drawn at all, so the branch affects the count
            // of draws too. With 0.5, u = 0 gives −π/2 and u = 0.5 gives 0.
            if (angleRandom > 0.0f) {
                const auto u = static_cast<float>(reference.InternalSample() * 4.656612875245797e-10);
                spread = (u * EngineMath::fTAU - EngineMath::fPI) * angleRandom;
            }
            // The aim comes from the scattered velocity before `offset` is added, so a common
            // drift does not turn the particles. From 1 upwards the aim is dropped and the spread
            // is taken around 0.
            const float angle = angleRandom < 1.0f ? EngineMath::ApproxAtan2(v.Y, v.X) : 0.0f;
            EXPECT_EQ(pool->LifeRandoms()[i], static_cast<float>(reference.Sample()));
            for (int k = 0; k < 5; ++k)
                reference.Sample();
            EXPECT_EQ(pool->Velocities()[i], v + offset);
            EXPECT_EQ(pool->Positions()[i], Vector2(5, 6));
            EXPECT_EQ(pool->InherentColors()[i], Color(9, 8, 7, 6));
            EXPECT_EQ(pool->LifeMultipliers()[i], 2.0f);
            const double turns = static_cast<double>(angle + spread) * EngineMath::RadTo256;
            EXPECT_EQ(pool->Rotations()[i], static_cast<int32_t>(turns) & 255);
        }
        EXPECT_EQ(random.Sample(), reference.Sample());
    }
}

TEST_F(ParticleSpawn, ExplodeWithoutParticlesOrWithoutVelocity)
{
    auto pool = Pool(8);
    pool->Explode(Vector2(0, 0), 0, 1.0f, Vector2(0, 0), 1.0f, 0.0f);
    pool->Explode(Vector2(0, 0), -5, 1.0f, Vector2(0, 0), 1.0f, 0.0f);
    EXPECT_EQ(pool->UsedParticles(), 0);
    EngineRandom untouched(1234);
    EXPECT_EQ(random.Sample(), untouched.Sample());

    // No velocity: the outward angle is NaN, and so is the rotation, which stores 0.
    pool->Explode(Vector2(0, 0), 4, 0.0f, Vector2(3, 0), Color::White(), 1.0f, 0.5f);
    ASSERT_EQ(pool->UsedParticles(), 4);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(pool->Rotations()[i], 0) << i;
        EXPECT_EQ(pool->Velocities()[i], Vector2(3, 0)) << i;
    }
}

TEST_F(ParticleSpawn, ACapacityBelowZeroIsRefused)
{
    EXPECT_THROW(Pool(-1), Engine::ArgumentOutOfRangeException);
    // Zero is a legal capacity: such a pool is full from the start, so a birth is dropped without
    // an error.
    auto empty = Pool(0);
    Spawn(*empty, 0);
    EXPECT_EQ(empty->UsedParticles(), 0);
}

} // namespace
} // namespace Zividuz::Particles
