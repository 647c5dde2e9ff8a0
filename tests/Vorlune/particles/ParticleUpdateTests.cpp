/*
 * Exercises a pool over time through two calls. Frame sets the clock's step and calls Draw, which
 * ages the live particles and queues what they show; Update moves them, casts their rays and
 * removes those whose life has run out. Tests that need an expired particle therefore run Frame
 * with enough ticks first, at 10,000,000 ticks to the second. Some tests let callbacks change the
 * pool while it is being walked, and the last one covers the separate Particle record.
 */
#include "ParticleTestSupport.h"

#include "particles/Particle.h"
#include "particles/ParticleCurves.h"

namespace Zividuz::Particles {
namespace {

using namespace Testing;
using Physics::CollisionMask;
using Physics::RaycastMode;

using ParticleUpdate = ParticleWorld;

TEST_F(ParticleUpdate, AnEmptyPoolRunsNoCurve)
{
    auto pool = Pool(4);
    auto life = std::make_shared<RecordingCurve<float>>(1.0f);
    auto acceleration = std::make_shared<RecordingCurve<Vector2>>(Vector2(0, 0));
    auto color = std::make_shared<RecordingCurve<Color>>(Color::White());
    auto rotation = std::make_shared<RecordingCurve<int32_t>>(0);
    auto scale = std::make_shared<RecordingCurve<Vector2>>(Vector2(1, 1));
    auto sprite = std::make_shared<RecordingCurve<const Graphics::Sprite*>>(nullptr);
    pool->SetLifeCurve(life);
    pool->SetAccelerationCurve(acceleration);
    pool->SetColorCurve(color);
    pool->SetRotationCurve(rotation);
    pool->SetScaleCurve(scale);
    pool->SetAnimationCurve(sprite);
    Spawn(*pool, 0);
    pool->Clear();
    // Only the life curve's notes are wiped, because the birth above ran it. The others stay as
    // they are, so the final check also shows that a birth runs none of them.
    life->counts.clear();
    pool->Update();
    Frame(*pool);
    auto direction = std::make_shared<RecordingCurve<Vector2>>(Vector2(1, 0));
    pool->SetDirectionCurve(direction);
    Frame(*pool);
    for (const auto* counts : {&life->counts, &acceleration->counts, &color->counts, &rotation->counts,
                               &scale->counts, &sprite->counts, &direction->counts})
        EXPECT_TRUE(counts->empty());
}

TEST_F(ParticleUpdate, AStepKeepsTheOldPositionsThenAcceleratesAndMoves)
{
    auto pool = Pool(4);
    auto life = std::make_shared<RecordingCurve<float>>(0.5f);
    pool->SetLifeCurve(life);
    pool->SetAccelerationCurve(std::make_shared<Curves::Constant<Vector2>>(Vector2(0, 1)));
    Spawn(*pool, 10, 4.0f, Vector2(2, 0));
    Spawn(*pool, 20, 6.0f, Vector2(-1, -1));
    Frame(*pool); // normalized times for the life curve
    life->counts.clear();

    // Velocity changes before the move: (2, 0) + (0, 1) = (2, 1) takes (10, 0) to (12, 1). The
    // second step starts from that velocity, so (2, 2) leads on to (14, 3). The lives are 0.5 × 4
    // and 0.5 × 6.
    pool->Update();
    EXPECT_EQ(life->counts, std::vector<int32_t>{2});
    EXPECT_EQ(life->lastTime, (std::vector<float>{pool->NormalizedTimes()[0], pool->NormalizedTimes()[1]}));
    EXPECT_EQ(pool->OldPositions()[0], Vector2(10, 0));
    EXPECT_EQ(pool->Velocities()[0], Vector2(2, 1));
    EXPECT_EQ(pool->Positions()[0], Vector2(12, 1));
    EXPECT_EQ(pool->Positions()[1], Vector2(19, 0));
    EXPECT_EQ(pool->Lives()[0], 2.0f);
    EXPECT_EQ(pool->Lives()[1], 3.0f);

    pool->Update();
    EXPECT_EQ(pool->OldPositions()[0], Vector2(12, 1));
    EXPECT_EQ(pool->Positions()[0], Vector2(14, 3));

    pool->SetLifeCurve(nullptr); // the life is the multiplier itself
    pool->Update();
    EXPECT_EQ(pool->Lives()[0], 4.0f);
}

TEST_F(ParticleUpdate, RaysFollowEachMovingParticlesStepExtendedByAFiftieth)
{
    auto pool = Pool(4);
    Spawn(*pool, 0, 10.0f, Vector2(10, 0));
    Spawn(*pool, 50, 10.0f, Vector2(0, 0)); // stands still: no ray
    Spawn(*pool, 100, 10.0f, Vector2(0, -20));
    raycaster.hitWhen = [](const Engine::Segment& ray) { return ray.start.X == 100.0f; };
    std::vector<std::pair<int32_t, size_t>> hits;
    const auto token = pool->OnRaycast().Add([&](int32_t i, std::vector<RaycastResult>& results) {
        hits.emplace_back(i, results.size());
        EXPECT_EQ(&results, &raycastResults);
    });

    pool->Update(); // no mask: no rays
    EXPECT_TRUE(raycaster.casts.empty());

    pool->raycastMask = CollisionMask::LEVEL_SOLID;
    pool->raycastMode = RaycastMode::BOX_RAYCAST;
    raycastResults.resize(3); // stale entries of another user
    // The first Update already moved the particles, so this ray starts at x = 10. It covers the
    // step times 1.05: 10 becomes 10.5 and ends at 20.5, and the third particle's 20 becomes 21,
    // from −20 to −41.
    pool->Update();
    ASSERT_EQ(raycaster.casts.size(), 2u);
    EXPECT_EQ(raycaster.casts[0].ray.start, Vector2(10, 0));
    EXPECT_EQ(raycaster.casts[0].ray.end, Vector2(20.5f, 0));
    EXPECT_EQ(raycaster.casts[1].ray.start, Vector2(100, -20));
    EXPECT_EQ(raycaster.casts[1].ray.end, Vector2(100, -41));
    for (const auto& cast : raycaster.casts) {
        EXPECT_EQ(cast.mask, CollisionMask::LEVEL_SOLID);
        EXPECT_EQ(cast.mode, RaycastMode::BOX_RAYCAST);
        EXPECT_FALSE(cast.stopImmediately);
        // The shared list has to be emptied before each cast, or the three stale entries would
        // reach the callback along with the real hit.
        EXPECT_EQ(cast.resultsBefore, 0u);
    }
    EXPECT_EQ((hits), (std::vector<std::pair<int32_t, size_t>>{{2, 1}}));
    EXPECT_TRUE(raycastResults.empty());

    pool->OnRaycast().Remove(token); // no callback: no rays
    raycaster.casts.clear();
    pool->Update();
    EXPECT_TRUE(raycaster.casts.empty());
}

TEST_F(ParticleUpdate, TheDefaultModeIntersectsAtTheStart)
{
    auto pool = Pool(1);
    EXPECT_EQ(pool->raycastMode, RaycastMode::INTERSECT_AT_START);
    EXPECT_EQ(pool->raycastMask, CollisionMask::NONE);
}

TEST_F(ParticleUpdate, TheDeadAreAnnouncedThenReplacedByTheLastWhichIsExaminedAtOnce)
{
    auto pool = Pool(4);
    Spawn(*pool, 1, 0.5f);  // dies
    Spawn(*pool, 2, 10.0f); // lives
    Spawn(*pool, 3, 0.5f);  // dies, after being moved to index 0
    std::vector<std::pair<int32_t, float>> deaths;
    pool->OnDie().Add([&](int32_t i) {
        deaths.emplace_back(i, pool->Positions()[static_cast<size_t>(i)].X);
        EXPECT_LT(i, pool->UsedParticles());
    });
    // At 0.6 s both 0.5 s lives are over. The particle at x = 1 dies, the last one (x = 3) moves
    // into slot 0, and the pass looks at slot 0 again before going on, so index 0 is announced
    // twice. Advancing at once would let x = 3 outlive this Update.
    Frame(*pool, 6'000'000);
    pool->Update();
    EXPECT_EQ((deaths), (std::vector<std::pair<int32_t, float>>{{0, 1.0f}, {0, 3.0f}}));
    ASSERT_EQ(pool->UsedParticles(), 1);
    EXPECT_EQ(pool->Positions()[0], Vector2(2, 0));
}

TEST_F(ParticleUpdate, TheAgeIsComparedWithTheLifeInDoublePrecision)
{
    // 1,000,000 ticks are 0.1 s, just short of the single-precision life 0.1f.
    auto pool = Pool(2);
    Spawn(*pool, 0, 0.1f);
    Frame(*pool, 1'000'000);
    pool->Update();
    EXPECT_EQ(pool->UsedParticles(), 1);
    // One more tick makes 0.1000001 s, which is past 0.1f, about 0.1000000015, so the particle now
    // goes.
    Frame(*pool, 1);
    pool->Update();
    EXPECT_EQ(pool->UsedParticles(), 0);
}

TEST_F(ParticleUpdate, RemovalSwapsEveryArrayWithTheLastLiveParticle)
{
    auto pool = Pool(3);
    Spawn(*pool, 0);
    Spawn(*pool, 1);
    Graphics::Sprite sprite;
    // Give the last particle a distinct value in every array.
    auto mark = [&](size_t i, float v) {
        pool->InherentColors()[i] = Color(static_cast<int>(v), 0, 0, 0);
        pool->Rotations()[i] = static_cast<int32_t>(v);
        for (auto array : {pool->Positions(), pool->OldPositions(), pool->Directions(), pool->Velocities(),
                           pool->Scale(), pool->Accelerations(), pool->StartPositions()})
            array[i] = Vector2(v, v);
        for (auto array : {pool->Lives(), pool->LifeMultipliers(), pool->NormalizedTimes(), pool->BounceTimeOffsets(),
                           pool->RotationRandoms(), pool->ColorRandoms(), pool->ScaleRandoms(),
                           pool->AccelerationRandoms(), pool->LifeRandoms(), pool->VelocityRandoms(),
                           pool->DirectionRandoms(), pool->AnimationRandoms()})
            array[i] = v;
        pool->Ticks()[i] = static_cast<uint32_t>(v);
    };
    mark(0, 5);
    mark(1, 7);
    pool->Animations()[1] = &sprite;
    // Removal exchanges slots 0 and 1 instead of copying over the first: the removed particle's 5
    // must turn up in slot 1.
    pool->RemoveParticle(0);
    ASSERT_EQ(pool->UsedParticles(), 1);
    EXPECT_EQ(pool->InherentColors()[0].R, 7);
    EXPECT_EQ(pool->Rotations()[0], 7);
    EXPECT_EQ(pool->Ticks()[0], 7u);
    EXPECT_EQ(pool->Animations()[0], &sprite);
    EXPECT_EQ(pool->Animations()[1], nullptr);
    for (auto array : {pool->Positions(), pool->OldPositions(), pool->Directions(), pool->Velocities(), pool->Scale(),
                       pool->Accelerations(), pool->StartPositions()}) {
        EXPECT_EQ(array[0], Vector2(7, 7));
        EXPECT_EQ(array[1], Vector2(5, 5));
    }
    for (auto array : {pool->Lives(), pool->LifeMultipliers(), pool->NormalizedTimes(), pool->BounceTimeOffsets(),
                       pool->RotationRandoms(), pool->ColorRandoms(), pool->ScaleRandoms(), pool->AccelerationRandoms(),
                       pool->LifeRandoms(), pool->VelocityRandoms(), pool->DirectionRandoms(),
                       pool->AnimationRandoms()}) {
        EXPECT_EQ(array[0], 7.0f);
        EXPECT_EQ(array[1], 5.0f);
    }

    // The last live particle swaps with itself: it keeps its values outside the live range.
    pool->RemoveParticle(0);
    EXPECT_EQ(pool->UsedParticles(), 0);
    EXPECT_EQ(pool->Positions()[0], Vector2(7, 7));
    // The sprite pointer is the exception: removal nulls it in the freed slot, though the numbers
    // beside it stay.
    EXPECT_EQ(pool->Animations()[0], nullptr);
}

TEST_F(ParticleUpdate, AKilledParticleIsDrawnOnceMoreThenRemovedWithItsDeath)
{
    auto pool = Pool(2);
    Spawn(*pool, 4, 10.0f);
    std::vector<int32_t> deaths;
    pool->OnDie().Add([&](int32_t i) { deaths.push_back(i); });
    pool->KillParticle(0);
    EXPECT_EQ(pool->Ticks()[0], 0xFECED2FFu);
    Frame(*pool);
    // One line takes two vertices, so the particle, which has no sprite, was still drawn after the
    // kill. Its death waits for Update.
    EXPECT_EQ(QueuedLines().size(), 2u);
    EXPECT_TRUE(deaths.empty());
    pool->Update();
    EXPECT_EQ(deaths, std::vector<int32_t>{0});
    EXPECT_EQ(pool->UsedParticles(), 0);
}

TEST_F(ParticleUpdate, AKilledParticleDiesWhateverItsLife)
{
    // Lives at or past the kill marker's age (427.5 s) used to keep a killed particle.
    for (const float life : {427.4967f, 500.0f, 1e9f}) {
        auto pool = Pool(1);
        Spawn(*pool, 0, life);
        pool->KillParticle(0);
        // The marker is itself a tick count, so comparing ages alone would keep a particle with a
        // life of 500 s. Update has to treat a killed particle as dead apart from that comparison.
        pool->Update();
        EXPECT_EQ(pool->UsedParticles(), 0) << life;
    }
}

TEST_F(ParticleUpdate, TheAgeSaturatesInsteadOfWrappingSoAVeryLongLifeStillEnds)
{
    auto pool = Pool(1);
    Spawn(*pool, 0, 1000.0f);
    pool->Ticks()[0] = 0xFFFFFFFFu - 100;
    // The counter ends at 4,294,967,295 ticks, about 429.5 s, well below the 1000 s life. Wrapping
    // would leave 19,999,899 ticks, a particle two seconds old; the count stays at its maximum
    // instead, and Update takes that as dead.
    Frame(*pool, 20'000'000);
    EXPECT_EQ(pool->Ticks()[0], 0xFFFFFFFFu);
    pool->Update();
    EXPECT_EQ(pool->UsedParticles(), 0);
}

TEST_F(ParticleUpdate, KillAndRemoveRefuseIndicesOutsideTheLiveParticles)
{
    auto pool = Pool(4);
    Spawn(*pool, 0);
    Spawn(*pool, 1);
    int deaths = 0;
    pool->OnDie().Add([&](int32_t) { ++deaths; });
    // With two of four slots live, 2 and 3 lie inside the arrays but past the live range. The
    // limit is the live count, not the capacity.
    for (const int32_t index : {-1, 2, 3, 4}) {
        for (const bool kill : {true, false}) {
            try {
                kill ? pool->KillParticle(index) : pool->RemoveParticle(index);
                ADD_FAILURE() << "no error for " << index;
            } catch (const Engine::ArgumentOutOfRangeException& e) {
                EXPECT_NE(std::string(e.what()).find("particle index " + std::to_string(index) + " "), std::string::npos)
                    << e.what();
            }
        }
    }
    EXPECT_EQ(deaths, 0);
    EXPECT_EQ(pool->UsedParticles(), 2);
    // Slot 2 keeps its zero age, so KillParticle refuses before it writes the marker.
    EXPECT_EQ(pool->Ticks()[2], 0u);
}

TEST_F(ParticleUpdate, ClearDropsEveryParticleSilently)
{
    auto pool = Pool(4);
    Spawn(*pool, 0);
    Spawn(*pool, 1);
    int deaths = 0;
    pool->OnDie().Add([&](int32_t) { ++deaths; });
    pool->Clear();
    EXPECT_EQ(pool->UsedParticles(), 0);
    EXPECT_EQ(deaths, 0);
    pool->Update();
    Frame(*pool);
    EXPECT_TRUE(QueuedLines().empty());
}

TEST_F(ParticleUpdate, CallbacksRunInTheOrderAddedAndCanBeRemovedWhileRaised)
{
    auto pool = Pool(4);
    std::vector<std::string> calls;
    // Captured by reference, so the first handler sees the token assigned further down. During the
    // raise, the handler it removes must no longer run, and the one it adds must not run yet.
    CPUParticleSystemBirthEvent::Token second = 0;
    pool->OnBirth().Add([&](int32_t) {
        calls.push_back("first");
        pool->OnBirth().Remove(second);
        pool->OnBirth().Add([&](int32_t) { calls.push_back("late"); });
    });
    second = pool->OnBirth().Add([&](int32_t) { calls.push_back("second"); });
    Spawn(*pool, 0);
    EXPECT_EQ(calls, std::vector<std::string>{"first"});
}

} // namespace
} // namespace Zividuz::Particles

namespace Zividuz::Particles {
namespace {

using namespace Testing;
using ParticleDeathCallbacks = ParticleWorld;

TEST_F(ParticleDeathCallbacks, ADeathMaySpawnOrClearAndThePassGoesOn)
{
    auto pool = Pool(4);
    Spawn(*pool, 1, 0.1f);
    Spawn(*pool, 2, 10.0f);
    bool spawned = false;
    pool->OnDie().Add([&](int32_t) {
        if (!spawned) {
            spawned = true;
            Spawn(*pool, 9, 10.0f); // debris: lands in the dying particle's slot
        }
    });
    // At 0.2 s the first particle dies. Its handler appends x = 9 at index 2, then the removal
    // moves that last entry into slot 0, which gives the order 9, 2. The flag keeps later deaths
    // from spawning again.
    Frame(*pool, 2'000'000);
    pool->Update();
    ASSERT_EQ(pool->UsedParticles(), 2);
    EXPECT_EQ(pool->Positions()[0], Vector2(9, 0));
    EXPECT_EQ(pool->Positions()[1], Vector2(2, 0));

    // This handler empties the pool that Update is walking. Once it returns, Update must not
    // remove the dead particle as well, since that would take the count below zero.
    pool->OnDie().Add([&](int32_t) { pool->Clear(); });
    pool->KillParticle(1);
    pool->Update();
    EXPECT_EQ(pool->UsedParticles(), 0);
}

TEST(ParticleRecord, DyingMovesTheStartBackByTheLife)
{
    Particle p;
    EXPECT_FALSE(p.userData.IsValid());
    p.timeStart = 5.0;
    p.life = 2.5;
    // The start ends up as the negated life, −2.5; the 5.0 set before leaves no trace in the
    // result.
    p.Die();
    EXPECT_EQ(p.timeStart, -2.5);
}

} // namespace
} // namespace Zividuz::Particles
