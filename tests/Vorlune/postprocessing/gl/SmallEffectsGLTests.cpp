// The fade, the damage tint, the two centred effects, the frozen frame and the pseudo-3-D
// effect: their state, what they hand their shaders, and their passes.
#include "PostfxGL.h"

#include "engine/display/LowResScreen.h"
#include "graphics/BatchManager.h"
#include "postprocessing/BirthEffect.h"
#include "postprocessing/FadeOut.h"
#include "postprocessing/HealthFeedback.h"
#include "postprocessing/ImpersonationFeedback.h"
#include "postprocessing/LensFlare.h"
#include "postprocessing/ScreenFreezeEffect.h"

using namespace PostfxGL;
using namespace Zividuz::Postprocessing;
using Engine::PostprocessingOrder;

namespace {

// Reads the value back from the shader's own parameter, so a test sees what the effect handed over
// and need not infer it from pixels.
float Single(Framework::Effect& effect, const char* name) { return effect.Parameters()[name]->GetValueSingle(); }
Vector2 Pair(Framework::Effect& effect, const char* name) { return effect.Parameters()[name]->GetValueVector2(); }

// Owns the effects a test makes and the two 4 x 2 targets they draw between. Tests hold raw
// pointers only, so an effect stays usable until the fixture itself is destroyed.
class Effects : public Postfx {
protected:
    ~Effects() override
    {
        // The destructor's body runs before any member or base part is destroyed, so the effects
        // are disposed while the fixture's targets still exist.
        for (auto& effect : made)
            effect->Dispose();
    }
    template <class T>
    T* Make()
    {
        auto effect = std::make_unique<T>(host);
        T* at = effect.get();
        // Moving the unique_ptr leaves the effect where it is on the heap, so the pointer taken
        // before the move stays valid even when the vector grows.
        made.push_back(std::move(effect));
        return at;
    }
    // One pass from a 4 x 2 picture into a target of the same size.
    std::vector<Color> Pass(Engine::PostprocessingEffect& effect)
    {
        // The destination is not cleared here, so a second pass in the same test draws over the
        // result of the first.
        effect.Render(device, batch, {0, 0, 4, 2}, *source, *destination);
        return Graphics::GLTesting::Read(*destination);
    }

    std::vector<std::unique_ptr<Engine::PostprocessingEffect>> made;
    // The lambda runs while the fixture is constructed, after its base class, so the picture is in
    // place before the test body starts.
    std::unique_ptr<RenderTarget2D> source = [this] {
        auto t = Target(device, 4, 2);
        Upload(*t);
        return t;
    }();
    std::unique_ptr<RenderTarget2D> destination = Filled(device, 4, 2, Color::Red());
};

} // namespace

TEST_F(Effects, EachEffectRunsInItsStage)
{
    EXPECT_EQ(Make<FadeOut>()->order, PostprocessingOrder::POST_LUT);
    EXPECT_EQ(Make<HealthFeedback>()->order, PostprocessingOrder::PRE_LUT);
    EXPECT_EQ(Make<ImpersonationFeedback>()->order, PostprocessingOrder::SKILL_FEEDBACK);
    EXPECT_EQ(Make<BirthEffect>()->order, PostprocessingOrder::POST_LUT);
    EXPECT_EQ(Make<ScreenFreezeEffect>()->order, PostprocessingOrder::POST_LUT);
    EXPECT_EQ(Make<LensFlare>()->order, PostprocessingOrder::PRE_LUT);
}

TEST_F(Effects, WritingIsActiveEitherWaySwitchesTheFeedbackEffectsOff)
{
    auto fade = Make<FadeOut>();
    auto health = Make<HealthFeedback>();
    auto possession = Make<ImpersonationFeedback>();
    auto birth = Make<BirthEffect>();
    // The state is built up again in each round because SetIsActive clears it; true and false must
    // both end in the same switched-off state.
    for (bool value : {true, false}) {
        fade->SetLevel(0.5f);
        health->SetLevel(1.0f);
        health->Update();
        // At 1.0 this alone keeps the tint active, however far a single update has raised the
        // level.
        health->Dead = 1.0f;
        possession->SetLevel(1.0f);
        birth->SetLevel(1.0f);
        // The list's type is spelled out because four different pointer types in plain braces give
        // the compiler no common type to deduce.
        for (Engine::PostprocessingEffect* effect : std::initializer_list<Engine::PostprocessingEffect*>{
                 fade, health, possession, birth}) {
            ASSERT_TRUE(effect->IsActive());
            effect->SetIsActive(value);
            EXPECT_FALSE(effect->IsActive()) << value;
        }
        EXPECT_EQ(fade->Level(), 0.0f);
        EXPECT_EQ(health->LevelNow(), 0.0f);
        EXPECT_EQ(health->Dead, 0.0f);
        // For the two sweeping effects the target is what counts: at 0 nothing is left that would
        // raise the level again.
        EXPECT_EQ(possession->LevelSweep().target, 0.0f);
        EXPECT_EQ(birth->LevelSweep().target, 0.0f);
    }
}

TEST_F(Effects, FadeClampsItsLevelButNotItsTarget)
{
    auto fade = Make<FadeOut>();
    EXPECT_EQ(fade->OldLevel(), 1.0f);
    EXPECT_FALSE(fade->IsActive());
    // SetLevel clamps to the range 0 to 1 and moves the target along with the level, so 2 becomes
    // 1 for both and no fade is left to run.
    fade->SetLevel(2.0f);
    EXPECT_EQ(fade->Level(), 1.0f);
    EXPECT_EQ(fade->Target(), 1.0f);
    EXPECT_EQ(fade->OldLevel(), 1.0f);
    EXPECT_TRUE(fade->IsMax());
    fade->SetLevel(-1.0f);
    EXPECT_EQ(fade->Level(), 0.0f);
    fade->SetTarget(1.0f);
    // The level is still 0 here, so a target above it is enough to make the fade active before its
    // first step.
    EXPECT_TRUE(fade->IsActive());
    EXPECT_FALSE(fade->IsFadingOut());
    // At 5 per second each step moves 1/12; in single precision twelve steps stop just short
    // of 1 (0.99999988), and the thirteenth reaches it.
    for (int step = 1; step <= 12; ++step)
        fade->StepUpdate();
    // The tolerant comparison accepts a few units in the last place and the strict one below does
    // not. Together they show that IsMax waits for the level to reach 1 and is not content with
    // nearly 1.
    EXPECT_FLOAT_EQ(fade->Level(), 1.0f);
    EXPECT_LT(fade->Level(), 1.0f);
    EXPECT_FALSE(fade->IsMax());
    fade->StepUpdate();
    EXPECT_EQ(fade->Level(), 1.0f);
    EXPECT_TRUE(fade->IsMax());
    fade->SetTarget(0.0f);
    EXPECT_TRUE(fade->IsFadingOut());
    // A target past 1 is kept, and the fade counts as full once the level reaches 1.
    fade->SetLevel(0.95f);
    fade->SetTarget(2.0f);
    EXPECT_EQ(fade->Target(), 2.0f);
    EXPECT_FALSE(fade->IsMax());
    // 0.95 + 1/12 is about 1.033. The step is bounded by the target of 2 and not by 1, so the
    // level passes 1.
    fade->StepUpdate();
    EXPECT_GT(fade->Level(), 1.0f);
    EXPECT_TRUE(fade->IsMax());
}

TEST_F(Effects, FadeDrawsItsLevelBetweenTheLastTwoSteps)
{
    Graphics::GLTesting::TestBatchHost batchHost(device);
    batchHost.frameworkSpriteBatches = true;
    Graphics::BatchManager batches(batchHost);
    auto fade = Make<FadeOut>();
    fade->SetTarget(1.0f);
    fade->StepUpdate();
    fade->StepUpdate(); // old 1/12, current 2/12
    batches.lerp = 0.5f;
    host.batches = &batches;
    // With loaded false the pass takes the current level, 2/12, and leaves the lerp of 0.5 out of
    // account.
    host.loaded = false;
    Pass(*fade);
    EXPECT_FLOAT_EQ(Single(fade->Shader(), "Level"), fade->Level());
    host.loaded = true;
    Pass(*fade);
    // Halfway from 1/12 to 2/12 is 1.5/12, or 0.125. Drawing does not move the level itself, as
    // the old level of 2/12 after the next update confirms.
    EXPECT_FLOAT_EQ(Single(fade->Shader(), "Level"), 1.5f / 12.0f);
    // The time-based update sweeps by the frame's own time.
    Framework::GameTime time;
    time.ElapsedGameTime = Framework::TimeSpan::FromSeconds(0.1);
    // The old level takes over 2/12, and 0.1 s at 5 per second adds 0.5, which gives about 0.667.
    fade->Update(time);
    EXPECT_FLOAT_EQ(fade->OldLevel(), 2.0f / 12.0f);
    EXPECT_NEAR(fade->Level(), 2.0f / 12.0f + 0.5f, 1e-6f);
    batches.Dispose();
}

TEST_F(Effects, DamageTintRisesBeforeItFallsAndFollowsTheArmour)
{
    auto health = Make<HealthFeedback>();
    health->SetLevel(0.1f);
    // The bound of 2000 keeps the loop finite should the level stop short; the check near 0.1
    // below then judges where it stopped.
    for (int i = 0; i < 2000 && health->LevelNow() < 0.0999f; ++i)
        health->Update();
    // A higher request does not show at once: the level stays near 0.1 until updates raise it.
    health->SetLevel(0.8f);
    EXPECT_NEAR(health->LevelNow(), 0.1f, 1e-3f);
    // Lowering the request while 0.8 is still pending makes the level jump from 0.1 to 0.8, so the
    // peak is not lost.
    health->SetLevel(0.0f);
    EXPECT_FLOAT_EQ(health->LevelNow(), 0.8f) << "the request still rising is shown in full first";
    health->Armor = 0.6f;
    health->Dead = 0.25f;
    // No pass is run in this test: the parameters read below are written without one. The update
    // takes the level from 0.8 to 0.76, and an armour of 0.6 shows as 0.3 in green.
    health->Update();
    EXPECT_FLOAT_EQ(health->LevelNow(), 0.76f);
    EXPECT_FLOAT_EQ(Single(health->Shader(), "Level"), 0.76f);
    EXPECT_FLOAT_EQ(Single(health->Shader(), "Dead"), 0.25f);
    const Framework::Vector3 color = health->Shader().Parameters()["Color"]->GetValueVector3();
    EXPECT_EQ(color, Framework::Vector3(1.0f, 0.3f, 0.0f));
    // Active above 0.01 of either.
    health->SetIsActive(false);
    // The level is 0 after the switch-off, so Dead alone decides. The comparison is strict: 0.011
    // counts and 0.01 does not.
    health->Dead = 0.011f;
    EXPECT_TRUE(health->IsActive());
    health->Dead = 0.01f;
    EXPECT_FALSE(health->IsActive());
}

TEST_F(Effects, PossessionCentresOnThePositionAndSizesItsPictureOnlyOnChange)
{
    StandInCamera camera({100.7f, 50.2f}, 4, 2); // display position (98, 49)
    host.camera = &camera;
    host.ticks = 1'000'000; // 0.1 s
    auto possession = Make<ImpersonationFeedback>();
    possession->SetLevel(1.0f);
    possession->SetDistance(10.0f);
    possession->position = {110, 60};
    // The setters only set targets. Rendering advances both sweeps by the host's time before the
    // shader gets its values, so no separate update is called.
    Pass(*possession);
    EXPECT_EQ(Pair(possession->Shader(), "ScreenScaler"), Vector2(4, 2));
    // The world position less the camera's display position: 110 - 98 = 12 and 60 - 49 = 11.
    EXPECT_EQ(Pair(possession->Shader(), "Position"), Vector2(12, 11));
    EXPECT_FLOAT_EQ(possession->Level(), 0.1f);                 // linear, 1 per second
    EXPECT_FLOAT_EQ(possession->Distance(), 2.5f);              // asymptotic, a quarter of the way
    EXPECT_FLOAT_EQ(Single(possession->Shader(), "Level"), 0.1f);
    EXPECT_FLOAT_EQ(Single(possession->Shader(), "Distance"), 2.5f);
    // The same size is not sent again.
    possession->Shader().Parameters()["ScreenScaler"]->SetValue(Vector2(-1, -1));
    Pass(*possession);
    EXPECT_EQ(Pair(possession->Shader(), "ScreenScaler"), Vector2(-1, -1));
    auto wide = Target(device, 8, 2);
    possession->Render(device, batch, {0, 0, 8, 2}, *source, *wide);
    EXPECT_EQ(Pair(possession->Shader(), "ScreenScaler"), Vector2(8, 2));
    // Without a camera the world position is taken as it is.
    host.camera = nullptr;
    Pass(*possession);
    EXPECT_EQ(Pair(possession->Shader(), "Position"), Vector2(110, 60));
    // Sets both ends of the sweep, so no movement toward the earlier target of 10 remains.
    possession->ResetDistance(3.0f);
    EXPECT_EQ(possession->DistanceSweep().current, 3.0f);
    EXPECT_EQ(possession->DistanceSweep().target, 3.0f);
}

TEST_F(Effects, PossessionNeverShowsInRecordMode)
{
    auto possession = Make<ImpersonationFeedback>();
    possession->SetLevel(1.0f);
    // The flag is set after the level was requested, so the test covers an effect that had already
    // been asked to show.
    host.record = true;
    Pass(*possession);
    EXPECT_EQ(possession->Level(), 0.0f);
    EXPECT_FALSE(possession->IsActive());
    EXPECT_EQ(Single(possession->Shader(), "Level"), 0.0f);
}

TEST_F(Effects, BirthJumpsUpAndSweepsDownAndNeverShowsInTheEditor)
{
    auto birth = Make<BirthEffect>();
    birth->SetLevel(0.2f);
    // A higher level is taken at once, with no time or pass in between.
    birth->SetLevel(0.5f);
    EXPECT_EQ(birth->Level(), 0.5f);
    birth->SetLevel(0.9f);
    // A lower level only moves the target; the shown level stays at 0.9 and comes down as passes
    // are drawn.
    birth->SetLevel(0.5f);
    EXPECT_EQ(birth->Level(), 0.9f);
    EXPECT_EQ(birth->LevelSweep().target, 0.5f);
    host.ticks = 1'000'000;
    StandInCamera camera({2, 1}, 4, 2);
    host.camera = &camera;
    birth->position = {3, 1};
    // 0.1 s at 1 per second takes 0.9 to 0.8, on its way to 0.5. The camera's display position is
    // (0, 0) here, so the effect's position reaches the shader unchanged.
    Pass(*birth);
    EXPECT_FLOAT_EQ(birth->Level(), 0.8f);
    EXPECT_FLOAT_EQ(Single(birth->Shader(), "Level"), 0.8f);
    EXPECT_EQ(Pair(birth->Shader(), "Position"), Vector2(3, 1));
    EXPECT_EQ(Pair(birth->Shader(), "ScreenScaler"), Vector2(4, 2));
    EXPECT_TRUE(birth->IsActive());
    // Only this flag changes between the two checks, so the effect still has its level and is
    // merely kept from showing.
    host.editor = true;
    EXPECT_FALSE(birth->IsActive());
}

TEST_F(Effects, FrozenFrameShowsOnlyAfterACaptureOfItsOwnSize)
{
    Graphics::GLTesting::TestBatchHost batchHost(device);
    batchHost.frameworkSpriteBatches = true;
    Graphics::BatchManager batches(batchHost);
    batches.SetViewport({0, 0, 4, 2}); // as the world's drawing sets it
    host.batches = &batches;
    host.width = 4;
    host.height = 2;
    Engine::LowResScreen screen(device, content, host);
    screen.UpdatePixelResolution(4, 2);
    host.screen = &screen;
    screen.Begin();
    // This is the picture the capture is expected to copy, so it has to be in the screen's buffer
    // before the capture is called.
    Upload(*screen.CurrentBuffer());

    // The frozen buffer takes its size from the host, which is why the host's width and height are
    // set before the effect is made.
    auto freeze = Make<ScreenFreezeEffect>();
    ASSERT_NE(freeze->Buffer(), nullptr);
    EXPECT_EQ(freeze->Buffer()->Width(), 4);
    // Switching on only asks for a capture; the effect counts as active once one has been made.
    freeze->SetIsActive(true);
    EXPECT_FALSE(freeze->IsActive()) << "nothing captured yet";
    EXPECT_TRUE(freeze->NeedsCapture());
    freeze->SetIsActive(true);
    EXPECT_TRUE(freeze->NeedsCapture());
    freeze->CaptureScreenshotIfNeeded();
    EXPECT_FALSE(freeze->NeedsCapture());
    EXPECT_TRUE(freeze->IsActive());
    EXPECT_EQ(Graphics::GLTesting::Read(*freeze->Buffer()), Picture(4, 2));

    // Its pass draws the frozen picture whatever the source.
    auto other = Filled(device, 4, 2, Color::Blue());
    // The blue source makes the result telling: a pass that copied its source would come out blue.
    freeze->Render(device, batch, {0, 0, 4, 2}, *other, *destination);
    EXPECT_EQ(Graphics::GLTesting::Read(*destination), Picture(4, 2));

    // Inside the world's drawing, tinted.
    auto world = Target(device, 4, 2);
    device.SetRenderTarget(world.get());
    // Clearing to transparent tells drawn pixels from untouched ones. The black tint multiplies
    // the picture's colours to 0, while its alpha of 255 keeps them opaque.
    device.Clear(Color::Transparent());
    freeze->ManualRender(batches, Color(0, 0, 0, 255));
    EXPECT_EQ(Graphics::GLTesting::Read(*world), std::vector<Color>(8, Color::Black()));

    // A new resolution makes a new buffer that counts as not captured.
    host.width = 8;
    // The buffer follows the host to a width of 8, and the picture taken at width 4 no longer
    // counts.
    freeze->UpdateRenderTargetResolutions();
    EXPECT_EQ(freeze->Buffer()->Width(), 8);
    EXPECT_FALSE(freeze->IsActive());
    device.SetRenderTarget(world.get());
    device.Clear(Color::Transparent());
    // With nothing captured the call draws nothing, so the cleared pixels remain.
    freeze->ManualRender(batches, Color::White());
    EXPECT_EQ(Graphics::GLTesting::Read(*world), std::vector<Color>(8, Color::Transparent()));
    // Switching off and on again asks for a new capture.
    freeze->SwitchOff();
    EXPECT_FALSE(freeze->NeedsCapture());
    freeze->SetIsActive(true);
    EXPECT_TRUE(freeze->NeedsCapture());

    screen.Dispose();
    batches.Dispose();
}

TEST_F(Effects, PseudoThreeDShiftsThePictureAndRepeatsItAtTheEdges)
{
    auto flare = Make<LensFlare>();
    EXPECT_TRUE(flare->IsActive());
    flare->SetCameraPosition({250, 0}); // a quarter of the picture at Amount 1
    flare->SetAmount(1.0f);
    EXPECT_EQ(Pair(flare->Shader(), "CameraPosition"), Vector2(250, 0));
    EXPECT_EQ(Single(flare->Shader(), "Amount"), 1.0f);
    // The same shift without the centre's push: Amount only matters through the camera then.
    const std::vector<Color> shifted = Pass(*flare);
    const std::vector<Color> picture = Picture(4, 2);
    EXPECT_NE(shifted, picture);
    // After the shift some pixels look up a place outside the picture. They must take a repeated
    // colour, and this loop catches one left transparent.
    for (Color c : shifted)
        EXPECT_NE(c, Color::Transparent()) << "repeated, never empty";
    flare->SetIsActive(false);
    EXPECT_FALSE(flare->IsActive());
}
