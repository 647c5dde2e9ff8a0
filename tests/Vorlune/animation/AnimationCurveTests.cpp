/*
 * Checks what animation curves return for given inputs, with no graph running. GetValue takes a
 * node, a random number and a time, and many checks give the two numbers different values, so that
 * a mix-up shows. Blend tests use constant curves as sub-curves, which leaves the blend rule alone
 * to decide the result. Sprite curves return pointers into a SpriteCollection, and IndexOf turns
 * them back into frame numbers.
 */
#include "AnimationTestSupport.h"

#include "animation/AnimationCurve.h"
#include "animation/SpriteCurves.h"
#include "graphics/sprites/SpriteCollection.h"

#include <limits>
#include <memory>

namespace Zividuz::Animation::Curves {
namespace {

using Framework::Color;
using Framework::Vector2;
using Graphics::Sprite;
using Graphics::SpriteCollection;

struct AnimationCurves : Testing::AnimationWorld {
    AnimationState& node = State(1.0);

    static SpriteCollection Frames(int n)
    {
        SpriteCollection frames;
        for (int i = 0; i < n; ++i)
            frames.AddSprite({static_cast<float>(4 * i), 0, 4, 4}, Scene::MaterialType::CONCRETE,
                             Graphics::SpriteAttachment::Default(), std::nullopt);
        return frames;
    }
    // Compares addresses, not rectangles, so a sprite counts only if it lives in this very
    // collection. Gives −1 for no sprite and −2 for one from elsewhere; a check for at least 0
    // rejects both.
    static int IndexOf(const SpriteCollection& frames, const Sprite* sprite)
    {
        if (sprite == nullptr)
            return -1;
        for (int i = 0; i < frames.Count(); ++i)
            if (&frames.GetUnchecked(static_cast<size_t>(i)) == sprite)
                return i;
        return -2;
    }
    template <class T>
    static StateCurvePtr<T> Const(T value)
    {
        return std::make_shared<Constant<T>>(value);
    }
};

void ExpectNear(Vector2 actual, Vector2 expected)
{
    EXPECT_NEAR(actual.X, expected.X, 1e-5f);
    EXPECT_NEAR(actual.Y, expected.Y, 1e-5f);
}

TEST_F(AnimationCurves, LerpsAndBeziersFollowTheTime)
{
    // 10 × 0.25 = 2.5 and −4 × 0.25 = −1; weighting by the random 0.9 would give (9, −3.6).
    ExpectNear(LerpVector2({0, 0}, {10, -4}).GetValue(node, 0.9f, 0.25f), {2.5f, -1.0f});
    EXPECT_FLOAT_EQ(LerpFloat(2, 6).GetValue(node, 0.9f, 0.75f), 5.0f);
    const Color a(0, 100, 200, 255);
    const Color b(100, 0, 0, 55);
    EXPECT_EQ(LerpColor(a, b).GetValue(node, 0.0f, 0.3f), Color::Lerp(a, b, 0.3f));
    EXPECT_EQ(Constant<int32_t>(7).GetValue(node, 0.5f, 0.5f), 7);

    const Vector2 begin(0, 0), end(10, 0), p(5, 10), q(10, 10);
    for (float t : {0.0f, 0.3f, 0.5f, 1.0f}) {
        SCOPED_TRACE(t);
        // The constructor takes both end points before the control points, while the EngineMath
        // functions take the points in their order along the curve.
        ExpectNear(QuadraticBezierVector2(begin, end, p).GetValue(node, 0, t),
                   Engine::EngineMath::QuadraticBezierCurve(begin, p, end, t));
        ExpectNear(CubicBezierVector2(begin, end, p, q).GetValue(node, 0, t),
                   Engine::EngineMath::CubicBezierCurve(begin, p, q, end, t));
    }
    // Worked out without EngineMath: 0.5 × (5, 10) + 0.25 × (10, 0) = (5, 5).
    ExpectNear(QuadraticBezierVector2(begin, end, p).GetValue(node, 0, 0.5f), {5.0f, 5.0f});
}

TEST_F(AnimationCurves, BlendsMixBySubCurvesByRandomAndTimeBlendsByTime)
{
    // Equal inputs tell this rule from a plain interpolation, which would stay at 1: here 1 + (1 +
    // 1) × 0.5 = 2.
    const BlendFloat sum(Const(1.0f), Const(1.0f));
    EXPECT_EQ(sum.GetValue(node, 0.0f, 0.7f), 1.0f);
    EXPECT_EQ(sum.GetValue(node, 0.5f, 0.7f), 2.0f); // va + (va + vb) × r
    // The vector blend does interpolate, so equal inputs come out unchanged, unlike in the float
    // blend above.
    const BlendVector2 flat(Const(Vector2(1, 1)), Const(Vector2(1, 1)));
    for (float r : {0.0f, 0.3f, 0.99f})
        ExpectNear(flat.GetValue(node, r, 0.5f), {1, 1});
    ExpectNear(BlendVector2(Const(Vector2(0, 0)), Const(Vector2(4, 8))).GetValue(node, 0.25f, 0.9f), {1, 2});
    // (3 + 4) × 0.5 + 3 = 6.5, truncated.
    EXPECT_EQ(BlendInt(Const<int32_t>(3), Const<int32_t>(4)).GetValue(node, 0.5f, 0.0f), 6);
    // −3 + (−3 + 0) × 0.5 = −4.5. Rounding down would give −5.
    EXPECT_EQ(BlendInt(Const<int32_t>(-3), Const<int32_t>(0)).GetValue(node, 0.5f, 0.0f), -4); // −4.5 toward zero
    const Color a(0, 0, 0, 0), b(200, 100, 50, 250);
    EXPECT_EQ(BlendColor(Const(a), Const(b)).GetValue(node, 0.5f, 0.0f), Color::Lerp(a, b, 0.5f));

    // The same sums as for the random blends, now weighted by time: a blend that still read the
    // random 0 would return 1 here.
    EXPECT_EQ(TimeBlendFloat(Const(1.0f), Const(1.0f)).GetValue(node, 0.0f, 0.5f), 2.0f);
    ExpectNear(TimeBlendVector2(Const(Vector2(0, 0)), Const(Vector2(4, 8))).GetValue(node, 0.0f, 0.25f), {1, 2});
    EXPECT_EQ(TimeBlendInt(Const<int32_t>(3), Const<int32_t>(4)).GetValue(node, 0.0f, 0.5f), 6);
    EXPECT_EQ(TimeBlendColor(Const(a), Const(b)).GetValue(node, 0.0f, 0.5f), Color::Lerp(a, b, 0.5f));

    // Sub-curves see the same data, random and time.
    const auto lerp = std::make_shared<LerpFloat>(0.0f, 10.0f);
    // The lerp reads the time, 10 × 0.2 = 2, and the blend then weights by the random: 2 + (2 + 0)
    // × 0.5 = 3.
    EXPECT_FLOAT_EQ(BlendFloat(lerp, Const(0.0f)).GetValue(node, 0.5f, 0.2f), 2.0f + 2.0f * 0.5f);
    EXPECT_THROW(BlendFloat(nullptr, lerp), Engine::ArgumentException);
}

TEST_F(AnimationCurves, SpriteCurvesPickFramesByTheFrameRule)
{
    const SpriteCollection six = Frames(6);
    // With n frames, forward play shows min(trunc(n × t), n − 1): 6 × 0.5 gives frame 3, and t = 1
    // gives 6, held at 5. Backward play uses 1 − t. The limited curve stretches its window, both
    // ends included, to 0..1 and has no sprite outside it. The scaled curve multiplies the time
    // first, 0.25 × 2 = 0.5, and the variants curve uses the random in place of the time.
    const struct {
        const char* name;
        std::shared_ptr<const StateCurve<const Sprite*>> curve;
        float r, t;
        int frame;
    } cases[] = {
        {"forward end", std::make_shared<SpriteAnimation>(&six), 0, 1.0f, 5},
        {"forward start", std::make_shared<SpriteAnimation>(&six), 0, 0.0f, 0},
        {"forward middle", std::make_shared<SpriteAnimation>(&six), 0, 0.5f, 3},
        {"backward end", std::make_shared<Generic::SpriteAnimation<AnimationState>>(&six, SpriteCurveMode::BACKWARD),
         0, 1.0f, 0},
        {"backward start", std::make_shared<Generic::SpriteAnimation<AnimationState>>(&six, SpriteCurveMode::BACKWARD),
         0, 0.0f, 5},
        {"limited before", std::make_shared<SpriteAnimationLimited>(&six, 0.25f, 0.75f), 0, 0.2f, -1},
        {"limited start", std::make_shared<SpriteAnimationLimited>(&six, 0.25f, 0.75f), 0, 0.25f, 0},
        {"limited end", std::make_shared<SpriteAnimationLimited>(&six, 0.25f, 0.75f), 0, 0.75f, 5},
        {"limited after", std::make_shared<SpriteAnimationLimited>(&six, 0.25f, 0.75f), 0, 0.8f, -1},
        {"scaled", std::make_shared<Generic::SpriteAnimationScaled<AnimationState>>(&six, 2.0f,
                                                                                    SpriteCurveMode::FORWARD),
         0, 0.25f, 3},
        {"variants", std::make_shared<SpriteVariants>(&six), 0.5f, 0.9f, 3},
        {"single", std::make_shared<SingleSprite>(&six.GetUnchecked(2)), 0.5f, 0.9f, 2},
        // Two rows of three: row trunc(1/3 × 6 × 0.6) = 1, then min(trunc(3 × 0.5), 2) = 1.
        {"rows", std::make_shared<Generic::SpriteAnimationRandomRows<AnimationState>>(&six, 3,
                                                                                       SpriteCurveMode::FORWARD),
         0.6f, 0.5f, 4},
        {"rows backward", std::make_shared<Generic::SpriteAnimationRandomRows<AnimationState>>(
                              &six, 3, SpriteCurveMode::BACKWARD),
         0.0f, 0.0f, 2},
        // Rows of four over six frames: row 1, place 3 is frame 7, which wraps to 1.
        {"rows wrap", std::make_shared<Generic::SpriteAnimationRandomRows<AnimationState>>(&six, 4,
                                                                                            SpriteCurveMode::FORWARD),
         0.9f, 0.8f, 1},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(IndexOf(six, k.curve->GetValue(node, k.r, k.t)), k.frame);
    }
}

TEST_F(AnimationCurves, TheBaseRulesLoopAndPickByRandom)
{
    const SpriteCollection six = Frames(6);
    const Generic::SpriteAnimation<AnimationState> forward(&six, SpriteCurveMode::FORWARD);
    const Generic::SpriteAnimation<AnimationState> backward(&six, SpriteCurveMode::BACKWARD);
    EXPECT_EQ(IndexOf(six, forward.FirstSprite()), 0);
    EXPECT_EQ(IndexOf(six, forward.RandomToSprite(0.99f)), 5);
    EXPECT_EQ(IndexOf(six, forward.TimeToSprite(0.34f)), 2);
    EXPECT_EQ(IndexOf(six, forward.TimeToSpriteLoop(1.5f)), 3); // trunc(9) mod 6
    // trunc(12) mod 6 = 0: the loop starts again where TimeToSprite would hold the last frame.
    EXPECT_EQ(IndexOf(six, forward.TimeToSpriteLoop(2.0f)), 0);
    EXPECT_EQ(IndexOf(six, backward.TimeToSpriteLoop(0.0f)), 0); // trunc(6) mod 6
    EXPECT_EQ(IndexOf(six, backward.TimeToSpriteLoop(0.5f)), 3);
    // Row 1 of three frames, place 1 in it: 1 × 3 + 1 = 4.
    EXPECT_EQ(IndexOf(six, forward.TimeToSprite(0.5f, 0.6f, 1.0f / 3.0f, 3)), 4);
}

TEST_F(AnimationCurves, NoCurveReadsOutsideItsFramesOrVariants)
{
    const SpriteCollection six = Frames(6);
    const SpriteCollection empty;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Generic::SpriteAnimationScaled<AnimationState> backwardScaled(&six, 3.0f, SpriteCurveMode::BACKWARD);
    EXPECT_EQ(IndexOf(six, backwardScaled.GetValue(node, 0, 0.9f)), 0); // 1 − 2.7 is below the frames
    // Converting NaN, an infinity or a value out of range from float to int is undefined in C++,
    // so the limits must apply before the cast. Below the range gives the first frame, above it
    // the last, and NaN the first.
    EXPECT_EQ(IndexOf(six, SpriteAnimation(&six).GetValue(node, 0, -0.5f)), 0);
    EXPECT_EQ(IndexOf(six, SpriteAnimation(&six).GetValue(node, 0, inf)), 5);
    EXPECT_EQ(IndexOf(six, SpriteAnimation(&six).GetValue(node, 0, nan)), 0);
    EXPECT_EQ(IndexOf(six, SpriteVariants(&six).GetValue(node, 1.0f, 0)), 5);
    EXPECT_EQ(IndexOf(six, SpriteVariants(&six).GetValue(node, -1.0f, 0)), 0);
    const Generic::SpriteAnimationRandomRows<AnimationState> rows(&six, 3, SpriteCurveMode::FORWARD);
    // For these inputs only the bounds are pinned: at least 0 means some frame of the six, not a
    // null or foreign pointer.
    EXPECT_GE(IndexOf(six, rows.GetValue(node, 1.0f, 2.0f)), 0);
    EXPECT_GE(IndexOf(six, rows.GetValue(node, nan, -inf)), 0);
    const Generic::SpriteAnimationRandomRows<AnimationState> noStride(&six, 0, SpriteCurveMode::FORWARD);
    EXPECT_GE(IndexOf(six, noStride.GetValue(node, 0.5f, 0.5f)), 0);

    // An empty collection and no collection at all behave alike: each way of choosing answers
    // null.
    for (const SpriteCollection* frames : {&empty, static_cast<const SpriteCollection*>(nullptr)}) {
        const Generic::SpriteAnimation<AnimationState> none(frames, SpriteCurveMode::FORWARD);
        EXPECT_EQ(none.FirstSprite(), nullptr);
        EXPECT_EQ(none.TimeToSprite(0.5f), nullptr);
        EXPECT_EQ(none.RandomToSprite(0.5f), nullptr);
        EXPECT_EQ(none.TimeToSpriteLoop(0.5f), nullptr);
        EXPECT_EQ(none.TimeToSprite(0.5f, 0.5f, 1.0f, 1), nullptr);
        EXPECT_EQ(SpriteAnimationLimited(frames, 0.0f, 1.0f).GetValue(node, 0, 0.5f), nullptr);
    }

    const SpriteCollection two = Frames(2);
    // The random picks the curve, then the time picks the frame in it: trunc(2 × 0.2) = 0 takes
    // six and trunc(2 × 0.7) = 1 takes two. Randoms beyond the range are held at the first or last
    // curve. A pick from the wrong collection would show up as −2.
    const SpriteAnimationVariants variants({std::make_shared<SpriteAnimation>(&six),
                                            std::make_shared<SpriteAnimation>(&two)});
    EXPECT_EQ(IndexOf(six, variants.GetValue(node, 0.2f, 1.0f)), 5);
    EXPECT_EQ(IndexOf(two, variants.GetValue(node, 0.7f, 1.0f)), 1);
    EXPECT_EQ(IndexOf(two, variants.GetValue(node, 1.0f, 0.0f)), 0);
    EXPECT_EQ(IndexOf(six, variants.GetValue(node, -3.0f, 0.0f)), 0);
    EXPECT_EQ(SpriteAnimationVariants({}).GetValue(node, 0.5f, 0.5f), nullptr);
    EXPECT_THROW(SpriteAnimationVariants({nullptr}), Engine::ArgumentException);
}

} // namespace
} // namespace Zividuz::Animation::Curves
