// The ten screen shaders: each compiles with every parameter its effect names, and each at its
// neutral setting leaves a picture as it was, run through the screen's stage lists.
#include "PostfxGL.h"

#include "engine/display/LowResScreen.h"
#include "engine/math/EngineRandom.h"
#include "postprocessing/BirthEffect.h"
#include "postprocessing/BloomFog.h"
#include "postprocessing/CellsEffect.h"
#include "postprocessing/FadeOut.h"
#include "postprocessing/HealthFeedback.h"
#include "postprocessing/ImpersonationFeedback.h"
#include "postprocessing/LUT.h"
#include "postprocessing/LensFlare.h"
#include "postprocessing/ScreenFreezeEffect.h"

using namespace PostfxGL;
using Framework::EffectParameterType;
using namespace Zividuz::Postprocessing;

namespace {

struct Declared {
    const char* name;
    EffectParameterType type;
    // Zero stands for a parameter that is not an array; "Cells" is the one array here, with 8
    // entries.
    int elements;
};

struct ShaderCase {
    const char* path;
    std::vector<Declared> parameters;
};

} // namespace

TEST_F(Postfx, EveryShaderCompilesWithEveryParameterItsEffectNames)
{
    using T = EffectParameterType;
    // The names are matched as strings, so a uniform renamed in a shader must be renamed here and
    // in its effect as well.
    const std::vector<ShaderCase> cases = {
        {"Effects/Postprocessing/FadeOut", {{"Level", T::Single, 0}}},
        {"Effects/Postprocessing/Hurt", {{"Level", T::Single, 0}, {"Color", T::Vector3, 0}, {"Dead", T::Single, 0}}},
        {"Effects/Postprocessing/Impersonation",
         {{"Level", T::Single, 0}, {"Position", T::Vector2, 0}, {"Distance", T::Single, 0}, {"ScreenScaler", T::Vector2, 0}}},
        {"Effects/Postprocessing/Birth", {{"Level", T::Single, 0}, {"Position", T::Vector2, 0}, {"ScreenScaler", T::Vector2, 0}}},
        {"Effects/Pseudo3D", {{"CameraPosition", T::Vector2, 0}, {"Amount", T::Single, 0}}},
        {"Effects/Postprocessing/BloomFog", {{"InvTexel", T::Vector2, 0}}},
        {"Effects/Postprocessing/BloomFogPost",
         {{"FogTexture", T::Texture2D, 0}, {"LightTexture", T::Texture2D, 0}, {"ScreenTexture", T::Texture2D, 0}}},
        {"Effects/Postprocessing/Cells", {{"InitColor", T::Single, 0}, {"Ratio", T::Single, 0}, {"Cells", T::Vector2, 8}}},
        {"Effects/Postprocessing/CellsPost",
         {{"Ratio", T::Single, 0}, {"Level", T::Single, 0}, {"Animation", T::Single, 0}, {"VoronoiTexture", T::Texture2D, 0}}},
        {"Effects/Postprocessing/LUT",
         {{"LUT", T::Texture2D, 0}, {"Dither", T::Texture2D, 0}, {"DitherMultiplier", T::Vector2, 0},
          {"Normal", T::Vector2, 0}, {"CameraOffset", T::Vector2, 0}}},
    };
    for (const ShaderCase& c : cases) {
        SCOPED_TRACE(c.path);
        Framework::Effect* effect = nullptr;
        // Load returns a reference, so its address is kept for the checks below. A shader that
        // fails to load ends the whole test here, and the cases after it are not tried.
        ASSERT_NO_THROW(effect = &content.Load<Framework::Effect>(c.path));
        for (const Declared& d : c.parameters) {
            SCOPED_TRACE(d.name);
            const Framework::EffectParameter* p = effect->Parameters()[d.name];
            // Has to stop the test, since the next lines dereference the pointer.
            ASSERT_NE(p, nullptr);
            EXPECT_EQ(p->ParameterType(), d.type);
            EXPECT_EQ(p->Elements(), d.elements);
        }
        // The sprite's picture arrives through the batch's own parameters.
        EXPECT_NE(effect->Parameters()["MatrixTransform"], nullptr);
        EXPECT_NE(effect->Parameters()["Texture"], nullptr);
    }
}

namespace {

// The low-resolution screen at 16 x 8 holding the test picture.
class ScreenChain : public Postfx {
protected:
    ScreenChain()
    {
        // The host and the screen must agree on the size, as effects may ask either of them.
        host.width = w;
        host.height = h;
        screen.UpdatePixelResolution(w, h);
        host.screen = &screen;
        // White light and clear fog are the neutral inputs for the bloom and fog stage, which
        // takes both from the host.
        light = Filled(device, w, h, Color::White());
        fog = Filled(device, w, h, Color::Transparent());
        host.light = light.get();
        host.fog = fog.get();
    }
    // The tests dispose of their effects before they return, so the screen goes after the effects
    // that were scheduled on it.
    ~ScreenChain() override { screen.Dispose(); }

    void BeginWithPicture()
    {
        screen.Begin();
        // Uploaded after Begin, so nothing Begin does to the buffer can spoil the picture.
        Upload(*screen.CurrentBuffer());
    }
    std::vector<Color> Current() { return Graphics::GLTesting::Read(*screen.CurrentBuffer()); }
    template <class Effect>
    std::vector<Color> RunAlone(Effect& effect)
    {
        BeginWithPicture();
        screen.SchedulePostprocessingEffect(effect);
        // Both lists are run because the effect's order decides which of them draws it; the other
        // has nothing to do for it.
        screen.RenderPreUIPostprocessing();
        screen.RenderPostprocessing();
        // The current buffer is asked for only now, since drawing an effect swaps the two buffers.
        return Current();
    }

    static constexpr int w = 16, h = 8;
    Engine::LowResScreen screen{device, content, host};
    std::unique_ptr<RenderTarget2D> light, fog;
};

} // namespace

TEST_F(ScreenChain, EachEffectAtItsNeutralSettingLeavesThePicture)
{
    const std::vector<Color> picture = Picture(w, h);
    {
        FadeOut fade(host);
        fade.SetTarget(0.5f); // active, but still at 0
        EXPECT_EQ(RunAlone(fade), picture);
        fade.Dispose();
    }
    {
        HealthFeedback health(host);
        health.Dead = 0.5f; // active; the shader still has the constructor's 0 and 0
        EXPECT_EQ(RunAlone(health), picture);
        health.Dispose();
    }
    {
        StandInCamera camera({100, 50}, w, h);
        // The camera lives in this block only, so the host's pointer is cleared again before the
        // block ends.
        host.camera = &camera;
        ImpersonationFeedback possession(host);
        possession.SetLevel(1.0f);
        host.ticks = 0; // the level stays at 0 this frame
        possession.position = {8, 4};
        EXPECT_EQ(RunAlone(possession), picture);
        BirthEffect birth(host);
        birth.SetLevel(0.5f);
        birth.SetLevel(0.0f);
        host.ticks = 10'000'000; // one second: swept from 0.5 to 0 before it draws
        EXPECT_EQ(RunAlone(birth), picture);
        // All blocks share one host, so the normal frame step is put back for those that follow.
        host.ticks = 166'666;
        possession.Dispose();
        birth.Dispose();
        host.camera = nullptr;
    }
    {
        LensFlare flare(host);
        // A camera position away from zero shows that the amount alone, at 0, switches the shift
        // off.
        flare.SetCameraPosition({30, -12});
        flare.SetAmount(0.0f);
        EXPECT_EQ(RunAlone(flare), picture);
        flare.Dispose();
    }
    {
        BloomFog bloom(host);
        StandInCamera camera({0, 0}, w, h);
        host.camera = &camera;
        EXPECT_EQ(RunAlone(bloom), picture) << "white light, clear fog, nothing above the threshold";
        host.camera = nullptr;
        bloom.Dispose();
    }
    {
        CellsEffect cells(host);
        cells.FadeTo(1.0f, 0.2f); // active; the level is still 0 this frame
        host.ticks = 0;
        EXPECT_EQ(RunAlone(cells), picture);
        host.ticks = 166'666;
        cells.Dispose();
    }
    {
        LUT lut(host);
        lut.SetTexture(hot.LoadWatched<Framework::Texture2D>(LUT::lutTexturePath));
        lut.SetDitherTexture(hot.LoadWatched<Framework::Texture2D>(LUT::ditherTexturePath));
        // The offset and the angle are not neutral on purpose: with an identity table they may
        // only change which way the dither rounds, and the tolerance covers that.
        lut.SetCameraOffset({-3, 7}, 0.4f);
        // 255 / 31 is about 8.2, so a channel that the dither moves to the next level changes by
        // at most 9 after rounding.
        EXPECT_TRUE(Within(RunAlone(lut), picture, 9)) << "one step of a 32-level table is 255 / 31";
        lut.Dispose();
    }
}

TEST_F(ScreenChain, PureColoursPassTheIdentityTableUnchanged)
{
    LUT lut(host);
    lut.SetTexture(hot.LoadWatched<Framework::Texture2D>(LUT::lutTexturePath));
    lut.SetDitherTexture(hot.LoadWatched<Framework::Texture2D>(LUT::ditherTexturePath));
    // Each channel is 0 or 255, which falls exactly on level 0 or 31. There is no remainder for
    // the dither to round, so the tolerance can be 0.
    for (Color pure : {Color::Lime(), Color::Black(), Color::White(), Color(255, 0, 255, 255), Color(0, 0, 255, 255)}) {
        screen.Begin();
        device.Clear(pure);
        // Scheduled again for each colour, because every round is a frame of its own that starts
        // with Begin.
        screen.SchedulePostprocessingEffect(lut);
        screen.RenderPostprocessing();
        EXPECT_TRUE(Within(Current(), std::vector<Color>(w * h, pure), 0));
    }
    lut.Dispose();
}

TEST_F(ScreenChain, FullFadeGivesBlackAndFullCellsCoverThePicture)
{
    FadeOut fade(host);
    fade.SetLevel(1.0f);
    EXPECT_EQ(RunAlone(fade), std::vector<Color>(w * h, Color::Black()));
    fade.Dispose();

    CellsEffect cells(host);
    // A fixed seed gives the same cells on each run, so the partly covered picture below does not
    // vary.
    Engine::EngineRandom random(7);
    cells.RandomizeCells(random);
    cells.SetLevel(1.0f);
    cells.SetAnimation(0.0f);
    EXPECT_EQ(RunAlone(cells), std::vector<Color>(w * h, Color::Black()));
    // Part way, the borders of the cells are covered and the rest still shows.
    cells.SetLevel(0.4f);
    const std::vector<Color> half = RunAlone(cells);
    // The test picture is never darker than (10, 20, 30), so a black pixel can only come from the
    // effect.
    int covered = 0;
    for (std::size_t i = 0; i < half.size(); ++i)
        covered += half[i] == Color::Black();
    // Both bounds are strict: of the 128 pixels at least one must be covered and at least one must
    // still show.
    EXPECT_GT(covered, 0);
    EXPECT_LT(covered, w * h);
    cells.Dispose();
}

TEST_F(ScreenChain, ALevelFrameRunsItsStagesInOrderBetweenTheTwoBuffers)
{
    CellsEffect cells(host);
    BloomFog bloom(host);
    LUT lut(host);
    lut.SetTexture(hot.LoadWatched<Framework::Texture2D>(LUT::lutTexturePath));
    lut.SetDitherTexture(hot.LoadWatched<Framework::Texture2D>(LUT::ditherTexturePath));
    FadeOut fade(host);
    cells.SetLevel(0.5f);
    fade.SetLevel(0.5f);
    BeginWithPicture();
    // Scheduled out of order: the stages decide.
    screen.SchedulePostprocessingEffect(fade);
    screen.SchedulePostprocessingEffect(lut);
    screen.SchedulePostprocessingEffect(cells);
    screen.SchedulePostprocessingEffect(bloom);
    RenderTarget2D* first = screen.CurrentBuffer();
    // Reset after the picture is in place, so that only the draws of the effects are counted.
    device.ResetMetrics();
    screen.RenderPreUIPostprocessing();
    EXPECT_EQ(screen.CurrentBuffer(), first) << "two effects: back in the first buffer";
    // Cells: six layer passes and the picture; bloom and fog: five blur passes and the composition.
    EXPECT_EQ(device.Metrics().DrawCount, 7 + 6);
    screen.RenderPostprocessing();
    // Each effect draws from one buffer into the other, so the lookup and the fade, again a pair,
    // end where they began. An odd number of effects would end in the second buffer.
    EXPECT_EQ(screen.CurrentBuffer(), first);
    // The count was not reset between the lists, so it runs on from 13: one draw for the lookup
    // and one for the fade make 15.
    EXPECT_EQ(device.Metrics().DrawCount, 7 + 6 + 1 + 1);
    // Half faded: no green above half of the picture's brightest (62), give or take a table step.
    for (Color c : Current())
        EXPECT_LE(c.G, 31 + 9);
    fade.Dispose();
    lut.Dispose();
    bloom.Dispose();
    cells.Dispose();
}
