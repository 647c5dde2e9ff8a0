// The cells transition: its points' motion, its randomisation, its sound and its passes.
#include "PostfxGL.h"

#include "engine/math/EngineRandom.h"
#include "engine/math/RandomExtensions.h"
#include "postprocessing/CellsEffect.h"

#include <cmath>
#include <limits>

using namespace PostfxGL;
using namespace Zividuz::Postprocessing;

namespace {

class Cells : public Postfx {
protected:
    ~Cells() override { cells->Dispose(); }

    // Every point of every layer at rest at the same place.
    void AllAt(Vector2 p)
    {
        for (int layer = 0; layer < CellsEffect::layers; ++layer) {
            cells->Positions(layer).fill(p);
            cells->Velocities(layer).fill({0, 0});
        }
    }
    void Draw()
    {
        cells->Render(device, batch, {0, 0, host.width, host.height}, *source, *destination);
    }
    // A frame in which the points already moved: the wander step is skipped.
    void SameFrame() { host.frame = 0; }

    // Has to stand before cells: the effect looks its sound up while it is being built, so the
    // host must already point here. It is also destroyed after the effect.
    RecordingSound sound;
    std::unique_ptr<CellsEffect> cells = [this] {
        host.sound = &sound;
        return std::make_unique<CellsEffect>(host);
    }();
    // Plain grey, so that covered pixels, which are black, and shown ones, which are grey, can be
    // told apart and counted.
    std::unique_ptr<RenderTarget2D> source = Filled(device, 640, 360, Color::Gray());
    std::unique_ptr<RenderTarget2D> destination = Target(device, 640, 360);
};

} // namespace

TEST_F(Cells, BuffersAndRatiosFollowTheResolution)
{
    EXPECT_EQ(cells->order, Engine::PostprocessingOrder::PRE_UI);
    ASSERT_NE(cells->Cells1(), nullptr);
    EXPECT_EQ(cells->Cells1()->Format(), Framework::SurfaceFormat::HalfSingle);
    EXPECT_EQ(cells->Cells2()->Width(), 640);
    EXPECT_EQ(cells->Effect().Asset().Parameters()["Ratio"]->GetValueSingle(), 1.7777778f);
    EXPECT_EQ(cells->EffectPost().Asset().Parameters()["Ratio"]->GetValueSingle(), 0.5625f);
    host.width = 320;
    host.height = 240;
    cells->UpdateRenderTargetResolutions();
    EXPECT_EQ(cells->Cells1()->Height(), 240);
    EXPECT_FLOAT_EQ(cells->Effect().Asset().Parameters()["Ratio"]->GetValueSingle(), 4.0f / 3.0f);
}

TEST_F(Cells, ANewFadeTargetPlaysTheFadeSoundOnce)
{
    ASSERT_EQ(sound.found, std::vector<std::string>{"sounds/sequence_entrance/fading"});
    // The target changes, so the sound plays. The second call repeats the target and changes just
    // the speed, which must stay silent.
    cells->FadeTo(1.0f, 0.5f);
    ASSERT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(sound.played[0].name, "sounds/sequence_entrance/fading");
    EXPECT_EQ(sound.played[0].position, Vector2(0, 0));
    EXPECT_EQ(sound.played[0].volume, 1.0f);
    cells->FadeTo(1.0f, 2.0f);
    EXPECT_EQ(sound.played.size(), 1u);
    EXPECT_EQ(cells->LevelSweep().sweepSpeed, 2.0f);
    EXPECT_EQ(cells->LevelSweep().target, 1.0f);
    cells->AnimateCells(0.7f, 3.0f);
    EXPECT_EQ(cells->AnimationSweep().target, 0.7f);
    EXPECT_EQ(cells->AnimationSweep().sweepSpeed, 3.0f);
    cells->SetAnimation(0.4f);
    EXPECT_EQ(cells->AnimationSweep().current, 0.4f);
    EXPECT_EQ(cells->AnimationSweep().target, 0.4f);
}

TEST_F(Cells, RandomisationDrawsEachPointAcrossTheLayersInTurn)
{
    // Two generators with one seed: the effect draws from the first, and the test repeats the
    // draws on the second. One draw too many or out of order makes the rest disagree.
    Engine::EngineRandom random(1234), expected(1234);
    cells->RandomizeCells(random);
    EXPECT_FALSE(cells->AreTargetsSet());
    auto next = [&] { return static_cast<float>(expected.InternalSample() * 4.656612875245797e-10); };
    // A point's six positions come first, then its six velocities, each of length 0.1, before the
    // next point is drawn.
    for (std::size_t i = 0; i < 8; ++i) {
        for (int layer = 0; layer < 6; ++layer) {
            // Drawn into named values because C++ does not fix the order in which call arguments
            // are evaluated.
            const float u = next();
            const float v = next();
            EXPECT_EQ(cells->Positions(layer)[i], Vector2(u, v)) << layer << " " << i;
        }
        for (int layer = 0; layer < 6; ++layer)
            EXPECT_EQ(cells->Velocities(layer)[i], Engine::RandomExtensions::OnUnitCircle(expected) * 0.1f);
    }
    cells->RandomizeTargets(random);
    EXPECT_TRUE(cells->AreTargetsSet());
    for (std::size_t i = 0; i < 8; ++i)
        for (int layer = 0; layer < 6; ++layer) {
            const float u = next();
            const float v = next();
            EXPECT_EQ(cells->Targets(layer)[i], Vector2(u, v));
        }
}

TEST_F(Cells, APointLeavingThePictureBouncesBack)
{
    CellsEffect::Points p{}, t{}, v{};
    p.fill({0.5f, 0.5f});
    // Point 0 is past the right edge and point 1 above the top, both still moving outward. Each
    // must be put on the edge with that part of its velocity turned round.
    p[0] = {1.2f, 0.5f};
    v[0] = {0.3f, 0.0f};
    p[1] = {0.5f, -0.2f};
    v[1] = {0.0f, -0.3f};
    SameFrame();
    cells->ProcessCells(0, p, t, v, 0.1f);
    EXPECT_EQ(p[0].X, 1.0f);
    EXPECT_LT(v[0].X, 0.0f);
    EXPECT_EQ(p[1].Y, 0.0f);
    EXPECT_GT(v[1].Y, 0.0f);
}

TEST_F(Cells, ALongFrameDampsEveryVelocityToZeroBeforeTheWander)
{
    CellsEffect::Points p{}, t{}, v{};
    p.fill({0.5f, 0.5f});
    v.fill({0.05f, -0.08f});
    CellsEffect::Points q = p, w = v;
    SameFrame();
    // A step of 0.5 is long enough to stop a point. This fits the pull test, where a step of 0.1
    // leaves 0.8 of a velocity: a loss of 0.2, which at that rate is all of it after 0.5. The 0.75
    // below checks that a longer step does not turn the velocity round.
    cells->ProcessCells(0, p, t, v, 0.5f);
    for (Vector2 each : v)
        EXPECT_EQ(each, Vector2(0, 0));
    // With the wander, the velocity it starts from no longer matters.
    w[3] = {-0.4f, 0.9f};
    host.frame = 5;
    host.time = 3.0;
    CellsEffect::Points w2 = v;
    CellsEffect::Points q2 = q;
    // Both calls come in frame 5 and both must take the wander step, as w2 starts from zero and
    // still has to end equal to w, whose point 3 has a speed of 0.1. So ProcessCells by itself
    // does not mark the frame as done.
    cells->ProcessCells(0, q, t, w, 0.75f);
    cells->ProcessCells(0, q2, t, w2, 0.75f);
    EXPECT_EQ(w, w2);
    EXPECT_NEAR(std::hypot(w[3].X, w[3].Y), 0.1f, 1e-6f);
}

TEST_F(Cells, TheWanderStepRunsOnlyInTheFirstPassOfAFrame)
{
    Engine::EngineRandom random(5);
    cells->RandomizeCells(random);
    cells->SetLevel(1.0f);
    host.ticks = 0; // positions and damping stand still; only the wander changes a velocity
    host.frame = 7;
    host.time = 2.0;
    Draw();
    const CellsEffect::Points afterFirst = cells->Velocities(2);
    // The later time would give another wander, so equal velocities show that the second draw of
    // frame 7 skipped it.
    host.time = 9.0;
    Draw();
    EXPECT_EQ(cells->Velocities(2), afterFirst);
    host.frame = 8;
    Draw();
    EXPECT_NE(cells->Velocities(2), afterFirst);
}

TEST_F(Cells, PointsArePulledTowardTheirTargetsOrOntoTheRing)
{
    SameFrame();
    CellsEffect::Points p{}, t{}, v{};
    p.fill({0.5f, 0.5f});
    t.fill({0.5f, 0.5f});
    t[0] = {0.6f, 0.5f};
    Engine::EngineRandom random(3);
    // Called just to switch the targets on; the ones used below are those in t.
    cells->RandomizeTargets(random);
    cells->ProcessCells(0, p, t, v, 0.1f);
    // The numbers fit a pull of 0.6 of the distance: 0.1 * 0.6 = 0.06 is added to the velocity,
    // moves the point by 0.06 * 0.1 = 0.006 and is then damped by 0.8 to 0.048.
    EXPECT_NEAR(p[0].X, 0.506f, 1e-6f);
    EXPECT_EQ(p[0].Y, 0.5f);
    EXPECT_NEAR(v[0].X, 0.048f, 1e-6f);
    EXPECT_EQ(v[0].Y, 0.0f);

    cells->RandomizeCells(random); // targets off
    cells->SetAnimation(0.5f);
    p.fill({0.5f, 0.5f});
    v.fill({0, 0});
    cells->ProcessCells(0, p, t, v, 0.1f);
    // Point 0 of layer 1 heads for the ring point (0.97, 0.5) with weight 0.4.
    EXPECT_NEAR(p[0].X, 0.5188f, 1e-6f);
    EXPECT_NEAR(p[0].Y, 0.5f, 1e-6f);
    // In the same way 0.47 * 0.4 = 0.188 moves the point by 0.0188 and leaves a velocity of 0.188
    // * 0.8 = 0.1504.
    EXPECT_NEAR(v[0].X, 0.1504f, 1e-6f);
    EXPECT_NEAR(v[0].Y, 0.0f, 1e-6f);
    // Nothing pulls a point without the ring animation.
    cells->SetAnimation(0.0f);
    p.fill({0.5f, 0.5f});
    v.fill({0, 0});
    cells->ProcessCells(0, p, t, v, 0.1f);
    EXPECT_EQ(p[0], Vector2(0.5f, 0.5f));
}

TEST_F(Cells, ATimeThatIsNotFiniteStillGivesFinitePoints)
{
    Engine::EngineRandom random(11);
    cells->RandomizeCells(random);
    for (double t : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), -1e300}) {
        host.time = t;
        // A new frame each time, so that the wander step, which depends on the time, really runs.
        ++host.frame;
        CellsEffect::Points& p = cells->Positions(0);
        CellsEffect::Points& v = cells->Velocities(0);
        cells->ProcessCells(0, p, cells->Targets(0), v, 0.016f);
        for (std::size_t i = 0; i < 8; ++i) {
            EXPECT_TRUE(std::isfinite(p[i].X) && std::isfinite(p[i].Y)) << t;
            EXPECT_TRUE(std::isfinite(v[i].X) && std::isfinite(v[i].Y)) << t;
        }
    }
}

TEST_F(Cells, AFadedOutEffectIsInactiveAndItsPointsStayStill)
{
    EXPECT_FALSE(cells->IsActive());
    cells->SetLevel(0.01f);
    EXPECT_FALSE(cells->IsActive());
    // The current level is still 0.01, so it is the target above that limit that makes the effect
    // active.
    cells->FadeTo(0.011f, 1.0f);
    EXPECT_TRUE(cells->IsActive());
    host.editor = true;
    EXPECT_FALSE(cells->IsActive());
    host.editor = false;
    // Switching it on does not bring the faded cells back: the level falls to 0 and the effect
    // stays inactive.
    cells->SetIsActive(true);
    EXPECT_FALSE(cells->IsActive());
    EXPECT_EQ(cells->Level(), 0.0f);
}

TEST_F(Cells, SixLayerPassesPingPongAndLeaveThePatternInTheFirstBuffer)
{
    Engine::EngineRandom random(21);
    cells->RandomizeCells(random);
    cells->SetLevel(0.5f);
    device.ResetMetrics();
    Draw();
    // Six layers and the composition. With an even number of layers the last one ends in the first
    // buffer: 2, 1, 2, 1, 2, 1.
    EXPECT_EQ(device.Metrics().DrawCount, 7);
    EXPECT_EQ(cells->EffectPost().Asset().Parameters()["VoronoiTexture"]->GetValueTexture2D(), cells->Cells1());
    EXPECT_EQ(cells->EffectPost().Asset().Parameters()["Level"]->GetValueSingle(), cells->Level());
    // The layers share one shader, so what its parameters hold after the draw is the last layer's,
    // index 5.
    const auto& layer6 = cells->Positions(5);
    EXPECT_EQ(cells->Effect().Asset().Parameters()["Cells"]->GetValueVector2(), layer6[0]);
    EXPECT_EQ(cells->Effect().Asset().Parameters()["InitColor"]->GetValueSingle(), 0.0f);
    // The grey picture is covered along the borders and shown inside the cells.
    const std::vector<Color> out = Graphics::GLTesting::Read(*destination);
    int covered = 0, shown = 0;
    for (Color c : out) {
        covered += c == Color::Black();
        shown += c == Color::Gray();
    }
    EXPECT_GT(covered, 1000);
    EXPECT_GT(shown, 1000);
}

// Level 1 covers the picture until the cells are drawn into their ring; then the cells frame a
// clear middle, even though all the layers' cells meet in the middle.
TEST_F(Cells, TheRingAnimationTurnsAFullCoverIntoAFrameAroundAClearMiddle)
{
    struct Case {
        float level;
        float animation;
        bool onRing;
        bool middleShown;
        enum { NONE, SOME, ALL } edgesCovered;
    };
    const Case cases[] = {
        {1.0f, 0.0f, false, false, Case::ALL},
        {1.0f, 0.0f, true, false, Case::ALL},
        {1.0f, 1.0f, true, true, Case::ALL},
        {1.0f, 0.4f, true, true, Case::ALL},
        {0.6f, 1.0f, true, true, Case::SOME},
        {0.0f, 1.0f, true, true, Case::NONE},
    };
    host.ticks = 0;
    for (const Case& c : cases) {
        Engine::EngineRandom random(5);
        cells->RandomizeCells(random);
        if (c.onRing)
            for (int layer = 0; layer < CellsEffect::layers; ++layer) {
                const int offset = layer * 8;
                for (int i = 0; i < 8; ++i) {
                    // Eight points 45 degrees apart. Each layer is turned by a further 8 * 0.3 =
                    // 2.4 places, 108 degrees, and lies 0.02 further out, from 0.47 for the first
                    // to 0.57 for the sixth, so some points are outside the picture.
                    const double angle = (i + offset * 0.3) * 2.0 * 3.14159265358979 * 0.125;
                    const double radius = offset * 0.0025 + 0.47;
                    cells->Positions(layer)[static_cast<size_t>(i)] = Vector2(
                        static_cast<float>(0.5 + radius * std::cos(angle)), static_cast<float>(0.5 + radius * std::sin(angle)));
                }
                cells->Velocities(layer).fill({0, 0});
            }
        cells->SetLevel(c.level);
        cells->SetAnimation(c.animation);
        Draw();
        const std::vector<Color> out = Graphics::GLTesting::Read(*destination);
        int middle = 0, middleShown = 0, edge = 0, edgeCovered = 0;
        for (int y = 0; y < 360; ++y)
            for (int x = 0; x < 640; ++x) {
                const Color pixel = out[static_cast<size_t>(y * 640 + x)];
                // The middle third both ways, 214 by 120 pixels. A single covered pixel in it
                // fails a case that wants the middle shown.
                if (x >= 213 && x < 427 && y >= 120 && y < 240) {
                    ++middle;
                    middleShown += pixel == Color::Gray();
                }
                if (x < 12 || x >= 628 || y < 12 || y >= 348) {
                    ++edge;
                    edgeCovered += pixel == Color::Black();
                }
            }
        const std::string at = std::to_string(c.level) + " " + std::to_string(c.animation) + (c.onRing ? " ring" : "");
        if (c.middleShown)
            EXPECT_EQ(middleShown, middle) << at;
        else
            EXPECT_EQ(middleShown, 0) << at;
        if (c.edgesCovered == Case::ALL)
            EXPECT_EQ(edgeCovered, edge) << at;
        else if (c.edgesCovered == Case::SOME)
            EXPECT_TRUE(edgeCovered > 0 && edgeCovered < edge) << at << " " << edgeCovered;
        else
            EXPECT_EQ(edgeCovered, 0) << at;
    }
}

// The screen's way in: fully closed (nearly full level, the ring hardly begun) and fully open,
// the transition draws no pattern, and its picture is the one the full passes draw (black; the
// source itself).
TEST_F(Cells, FullyClosedOrOpenDrawsNoPatternAndTheSamePicture)
{
    // A picture with structure, so that a shifted or flipped result would show. Its pixels are
    // kept for the cases in which nothing is drawn.
    std::unique_ptr<RenderTarget2D> picture = Target(device, 640, 360);
    std::vector<Color> pixels(640 * 360);
    for (int y = 0; y < 360; ++y)
        for (int x = 0; x < 640; ++x)
            pixels[static_cast<std::size_t>(y * 640 + x)] = PictureColour(x % 16, y % 8);
    picture->SetData(std::span<const Color>(pixels));
    struct Case {
        float level, animation;
        bool draws;
        int64_t passes;
    };
    for (const Case c : {Case{1.0f, 0.0f, true, 0}, Case{1.0f, 0.02f, true, 0}, Case{0.95f, 0.0f, true, 0},
                         Case{0.0f, 0.0f, false, 0}, Case{0.0f, 1.0f, false, 0}, Case{1.0f, 0.5f, true, 7},
                         Case{0.85f, 0.0f, true, 7}, Case{0.5f, 0.0f, true, 7}}) {
        Engine::EngineRandom random(9);
        cells->RandomizeCells(random);
        cells->SetLevel(c.level);
        cells->SetAnimation(c.animation);
        cells->Render(device, batch, {0, 0, 640, 360}, *picture, *destination);
        const std::vector<Color> full = Graphics::GLTesting::Read(*destination);

        // The full passes may have moved the points, so the same seed and settings restore the
        // start before the second way is taken.
        cells->RandomizeCells(random = Engine::EngineRandom(9));
        cells->SetLevel(c.level);
        cells->SetAnimation(c.animation);
        // Starts red, so a pixel the short way leaves untouched cannot pass for black.
        std::unique_ptr<RenderTarget2D> skipped = Filled(device, 640, 360, Color::Red());
        device.ResetMetrics();
        // False means that nothing was drawn because the result would equal the source; the
        // comparison below then holds the full result against the source's pixels.
        EXPECT_EQ(cells->RenderUnlessIdentity(device, batch, {0, 0, 640, 360}, *picture, *skipped), c.draws);
        EXPECT_EQ(device.Metrics().FullTargetDrawCount, c.passes) << c.level << " " << c.animation;
        EXPECT_TRUE(Within(c.draws ? Graphics::GLTesting::Read(*skipped) : pixels, full, 0))
            << c.level << " " << c.animation;
    }
}
