/*
 * Drives the base AI controller's activity window and the human personality's random stream
 * directly, with no world or level. The controller tests feed one chamber and a point or box to
 * UpdateActiveState and read back its flags and the frames left in the window. The personality
 * tests run a twin generator beside the real one, or start from a fixed seed whose next states are
 * known. Every test builds its own objects, so no state passes between them.
 */
#include <gtest/gtest.h>

#include "engine/math/AABB.h"
#include "engine/math/EngineRandom.h"
#include "gameplay/ai/AIController.h"
#include "gameplay/ai/HumanPersonality.h"

#include <cmath>
#include <optional>

namespace {

using Framework::Vector2;
using Zividuz::Engine::AABB;
using Zividuz::Engine::EngineRandom;
using Zividuz::Gameplay::AI::HumanPersonality;

struct Actor {};

// The base cannot be instantiated without these overrides. They stay empty because the tests call
// UpdateActiveState themselves.
struct Mind : Zividuz::Gameplay::AI::AIController<Actor> {
    void Update() override {}
    void DrawDebug() override {}
    void Reset() override {}
};

const AABB chamber{0, 0, 512, 256};

TEST(AIControllerBase, ThePointOrTheBoxIsInsideTheChamberWithItsEdges)
{
    struct Case {
        const char* name;
        std::optional<Vector2> point;
        std::optional<AABB> box;
        bool hasChamber;
        bool inside;
    };
    const Case cases[] = {
        {"point inside", Vector2(100, 100), std::nullopt, true, true},
        {"point on the far corner", Vector2(512, 256), std::nullopt, true, true},
        {"point on the near edge", Vector2(0, 30), std::nullopt, true, true},
        {"point just outside", Vector2(512.5f, 100), std::nullopt, true, false},
        {"point without a chamber", Vector2(100, 100), std::nullopt, false, false},
        {"box overlapping", std::nullopt, AABB(500, 100, 600, 120), true, true},
        {"box touching the edge", std::nullopt, AABB(512, 100, 600, 120), true, true},
        {"box beside it", std::nullopt, AABB(513, 100, 600, 120), true, false},
        {"box without a chamber", std::nullopt, AABB(10, 10, 20, 20), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new mind for each case: one that had been inside before would still hold part of its
        // window, and the outside cases could not expect 0 frames.
        Mind mind;
        const AABB* shown = c.hasChamber ? &chamber : nullptr;
        if (c.point)
            mind.UpdateActiveState(shown, *c.point);
        else
            mind.UpdateActiveState(shown, *c.box);
        EXPECT_EQ(mind.isInChamber, c.inside);
        EXPECT_EQ(mind.isActive, c.inside);
        EXPECT_EQ(mind.visibilityFrames, c.inside ? 240 : 0);
    }
}

// The mind stays awake for exactly 240 steps after its actor left, not 239.
TEST(AIControllerBase, StaysActiveExactly240StepsAfterTheActorLeft)
{
    Mind mind;
    mind.UpdateActiveState(&chamber, Vector2(100, 100));
    ASSERT_TRUE(mind.isActive);
    int awake = 0;
    // The first step outside leaves 239 frames and the 240th leaves 0 while the mind is still
    // awake; step 241 finds the window empty and breaks before it is counted. The limit of 300
    // ends the loop if the mind never falls asleep.
    for (int step = 0; step < 300; ++step) {
        mind.UpdateActiveState(&chamber, Vector2(-50, 100));
        if (!mind.isActive)
            break;
        ++awake;
    }
    EXPECT_EQ(awake, 240);
    EXPECT_EQ(mind.visibilityFrames, 0);
    EXPECT_FALSE(mind.isActive);
    // Coming back refills the window at once.
    mind.UpdateActiveState(&chamber, Vector2(100, 100));
    EXPECT_TRUE(mind.isActive);
    EXPECT_EQ(mind.visibilityFrames, 240);
}

TEST(AIControllerBase, WithoutAChamberTestOnlyTheWindowRuns)
{
    Mind mind;
    mind.UpdateActiveState();
    EXPECT_FALSE(mind.isActive);
    // The overload without arguments does not work out the flag but takes it as it stands, so the
    // test sets it by hand.
    mind.isInChamber = true;
    mind.UpdateActiveState();
    EXPECT_TRUE(mind.isActive);
    EXPECT_EQ(mind.visibilityFrames, 240);
    mind.isInChamber = false;
    mind.UpdateActiveState();
    EXPECT_TRUE(mind.isActive);
    EXPECT_EQ(mind.visibilityFrames, 239);
}

TEST(HumanPersonality, DrawsSeedThenThreeChancesInOrderFromTheGamesGenerator)
{
    // The twin has the same seed and repeats the draws in the expected order, so the chances can
    // be compared exactly. Equal Next() values at the end show that both generators have moved
    // equally far.
    EngineRandom random(77), twin(77);
    const HumanPersonality p(random);
    const int32_t seed = twin.InternalSample();
    // A drawn 0 is replaced by 1, because an xorshift state of 0 would stay 0 for good.
    EXPECT_EQ(p.seed, seed == 0 ? 1u : static_cast<uint32_t>(seed));
    EXPECT_EQ(p.screamProbability, 0.2f + static_cast<float>(twin.Sample()) * 0.2f);
    EXPECT_EQ(p.panicBreathProbability, 0.2f + static_cast<float>(twin.Sample()) * 0.2f);
    EXPECT_EQ(p.contagiousScreamProbability, 0.3f + static_cast<float>(twin.Sample()) * 0.59999996f);
    EXPECT_EQ(random.Next(), twin.Next()) << "four draws, no more";
}

TEST(HumanPersonality, ChancesStayInTheirRanges)
{
    EngineRandom random(5);
    for (int i = 0; i < 200; ++i) {
        const HumanPersonality p(random);
        EXPECT_NE(p.seed, 0u);
        EXPECT_GE(p.screamProbability, 0.2f);
        EXPECT_LT(p.screamProbability, 0.4f);
        EXPECT_GE(p.panicBreathProbability, 0.2f);
        EXPECT_LT(p.panicBreathProbability, 0.4f);
        EXPECT_GE(p.contagiousScreamProbability, 0.3f);
        EXPECT_LT(p.contagiousScreamProbability, 0.9f);
    }
}

// From seed 1 the xorshift steps give 270,369 and then 67,634,689; each question takes one
// step and compares its probability with the new state as a fraction of 2^32.
TEST(HumanPersonality, EachQuestionTakesOneXorshiftStep)
{
    // The factor is 2^-32, which makes the two states about 0.000063 and 0.0157.
    const float first = static_cast<float>(270369.0) * 2.3283064e-10f;
    const float second = static_cast<float>(67634689.0) * 2.3283064e-10f;
    struct Case {
        const char* name;
        bool (HumanPersonality::*ask)();
        float HumanPersonality::*chance;
    };
    const Case cases[] = {
        {"scream", &HumanPersonality::CanScream, &HumanPersonality::screamProbability},
        {"panic breath", &HumanPersonality::CanPanicBreath, &HumanPersonality::panicBreathProbability},
        {"scream from hearing", &HumanPersonality::CanScreamFromHearing,
         &HumanPersonality::contagiousScreamProbability},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HumanPersonality p;
        p.seed = 1;
        // The next float above the state's fraction is the smallest chance that still says yes.
        // The second question continues from the stored state, so its chance is set to the second
        // fraction exactly and must say no.
        p.*c.chance = std::nextafter(first, 1.0f);
        EXPECT_TRUE((p.*c.ask)());
        EXPECT_EQ(p.seed, 270369u);
        p.*c.chance = second;
        EXPECT_FALSE((p.*c.ask)()) << "equal is not greater";
        EXPECT_EQ(p.seed, 67634689u);
    }
}

TEST(HumanPersonality, TheStreamNeverReturnsToZero)
{
    HumanPersonality p;
    p.seed = 1;
    for (int i = 0; i < 100000; ++i) {
        // The answer does not matter here; the call is made for the step it takes.
        p.CanScream();
        ASSERT_NE(p.seed, 0u) << "after " << i + 1 << " steps";
    }
}

} // namespace
