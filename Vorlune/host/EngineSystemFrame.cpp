// One frame: the fixed game steps in their order, then drawing and the overlays on top.
#include "host/EngineSystem.h"

#include "engine/display/PerformanceGraph.h"
#include "engine/display/IntermediateTexturePool.h"
#include "GraphicsDevice.h"
#include "engine/input/layouts/UIControlsLayout.h"
#include "engine/ui/UIManager.h"

#include <algorithm>
#include <malloc.h>

namespace Zividuz::Engine {

namespace {

// Drives one frame of the host. Update advances the loading screen until it reports its end, then
// hands over to LoadedUpdate, which turns the frame's time into fixed steps and runs GameUpdate
// for them. Draw follows with one picture, interpolated by the clock between steps. A headless run
// uses step time in place of measured time, so its results don't depend on the machine. The meter
// and the debug fields carry figures from the steps to the overlay, and debugInfoLastLine passes
// the vertical position from one block of debug text to the next.
int64_t MallocBytesInUse()
{
    return static_cast<int64_t>(mallinfo2().uordblks);
}

} // namespace

// ---------------------------------------------------------------- frame loop

void EngineSystem::Update(const Framework::GameTime& gameTime)
{
    // The mode flow is advanced ahead of the isLoaded test, so it runs during loading as well.
    gameModeFlow.Update();
    if (isLoaded) {
        LoadedUpdate(gameTime);
    } else {
        if (options.headless) {
            // Each loading frame counts one step's time, so a scripted run loads alike anywhere.
            Framework::GameTime stepTime = gameTime;
            stepTime.ElapsedGameTime = Framework::TimeSpan::FromTicks(stepTicks);
            loadingScreen->Update(stepTime);
        } else {
            loadingScreen->Update(gameTime);
        }
        // GameUpdate polls the platform once loading is over; until then it has to happen here,
        // since the sign-in wait of the loading steps depends on the platform's state.
        platform->Update();
        if (modSelector)
            modSelector->Update();
        // Tested after the screen's own update, so the frame that ends loading also changes state:
        // its Draw already takes the loaded path, while the first LoadedUpdate comes with the next
        // frame.
        if (loadingScreen->IsFinished()) {
            isLoaded = true;
            // The screen ends faded out; until the game modes fade in themselves, the game
            // starts clear.
            if (fadeOutEffect)
                fadeOutEffect->SetLevel(0);
            if (currentSystem)
                currentSystem->OnFinishLoading();
        }
        // The collection a mode switch asks for during loading runs once loading is over.
        if (isLoaded)
            scheduledGCCollect = false;
    }
}

UIControlsLayout* EngineSystem::UIControls() const
{
    // LoadStep7 makes uiControls just when the host has no interface manager of its own. Before
    // that step both can be missing and the result is null.
    return interfaceManager ? &interfaceManager->Layout() : uiControls.get();
}

// Decides three things elsewhere: the argument to the frame input, the dead zone of the game pad,
// and whether the fade effect is drawn.
bool EngineSystem::IsInterfaceOpen() const
{
    return uiManager && (uiManager->IsStateStackOpen() || uiManager->CanDrawPopup());
}

void EngineSystem::LoadedUpdate(const Framework::GameTime& gameTime)
{
    // A headless run steps exactly once per frame, whatever the real time.
    clock.ScaleFrame(options.headless ? clock.TicksToNextStep() : gameTime.ElapsedGameTime.Ticks());
    // Frame input is read once here, before the steps; GameUpdate reads the step input. A frame
    // with no step due still gets this call, and a frame with three steps gets it once.
    if (input)
        input->UpdateInFrame(!IsActive() || IsInterfaceOpen());
    if (playerControls)
        playerControls->UpdateInFrame();

    const int64_t steps = clock.AdvanceTime();
    if (steps > 0) {
        if (meter)
            meter->StartMeasuring();
        // StepsToRun may give fewer than the steps due, which bounds the work of a frame after a
        // long pause.
        for (int64_t i = 0; i < FixedStepClock::StepsToRun(steps); ++i)
            GameUpdate();
        // The full number is paid, not the number run, so steps skipped by the loop aren't owed to
        // the next frame.
        clock.PaySteps(steps);
        // Covers the whole loop, not a single step. A frame without steps keeps the previous
        // value.
        if (meter)
            meter->updateTime = meter->ElapsedSeconds();
    }
    // Collections are the memory manager's; here there is nothing to collect.
    scheduledGCCollect = false;
    if (isGraphVisible && graph) {
        graph->SetUpdateTime(meter ? meter->updateTime : 0);
        graph->SetTotalTime(gameTime.ElapsedGameTime.TotalSeconds());
    }
}

// One fixed step. Input, key combinations and player controls are read in that order, before the
// scripts, the world and the interface, so those work with this step's input. currentPhysicsFrame
// counts these steps, not drawn pictures.
void EngineSystem::GameUpdate()
{
    platform->Update();
    if (music)
        music->Update();
    // Independent axes cut off the two stick axes separately, which suits moving through menus;
    // the circular zone tests the stick's length. With a zone of 0.24, a stick at (0.2, 0.2) reads
    // as zero under the first, but its length of about 0.28 counts under the second.
    if (input)
        input->UpdateInPhysicsFrame(IsInterfaceOpen() ? Framework::GamePadDeadZone::IndependentAxes
                                                      : Framework::GamePadDeadZone::Circular,
                                    false);
    if (keyCombinationManager)
        keyCombinationManager->Update();
    if (playerControls)
        playerControls->Poll();
    // The host's own interface manager polls the menu keys last in the step; otherwise the
    // toggle is read here, from a stand-in or from the host's own layout.
    if (uiControls)
        uiControls->Scheme().Poll();
    if (!interfaceManager && settings && settings->SystemAltEnterFullscreenToggle() && display) {
        const bool toggle = uiManager ? uiManager->FullScreenToggleFired()
                                      : uiControls && uiControls->fullScreenToggle.IsTriggered();
        if (toggle)
            display->ToggleFullScreen();
    }
    if (lua) {
        lua->CollectGarbageStep();
        lua->CallUpdate();
    }
    // InitLua parks replaced hosts here. CallUpdate has returned by now, so a host that replaced
    // itself during that call can be destroyed.
    retiredLua.clear();
    if (fadeOutEffect)
        fadeOutEffect->StepUpdate();

    // While a save waits for its load, the world, sound and console stand still and the save
    // manager alone is updated. SaveWaitsForLoad must imply that a save manager exists, because
    // the pointer is used without a test.
    if (SaveWaitsForLoad()) {
        saveManager->Update();
    } else {
        dutySlots.Reset();
        if (currentSystem)
            currentSystem->Update();
        if (saveManager)
            saveManager->Update();
        if (meter)
            meter->SubStartMeasuring();
        if (soundSystem)
            soundSystem->Update();
        if (meter)
            meter->soundTime = meter->SubElapsedSeconds();
        if (currentSystem)
            currentSystem->PhysicsUpdate();
        if (consoleDisplay)
            consoleDisplay->Update();
    }
    if (uiManager) {
        uiManager->Update();
        // Read after uiManager->Update, which polls the menu keys; read before it, the toggle
        // would be a step old.
        if (interfaceManager && settings && settings->SystemAltEnterFullscreenToggle() && display &&
            interfaceManager->FullScreenToggleFired())
            display->ToggleFullScreen();
    }
    ++currentPhysicsFrame;

    if (isDebugInfo) {
        const int64_t allocated = options.allocatedBytes ? options.allocatedBytes() : MallocBytesInUse();
        const int64_t change = allocated - totalAllocations;
        // The displayed change holds its peak: a larger one replaces it at once, a smaller or
        // negative one just after the timeout. With 500 shown, a step of 200 leaves 500 in place
        // until the timeout has passed, then 200 takes over.
        if (allocationsChangeUpdateTime + allocationsChangeTimeout < clock.timeTicks || change > allocationsChange) {
            allocationsChange = change;
            allocationsChangeUpdateTime = clock.timeTicks;
        }
        // The total is asked for again just when the allocation figure has moved.
        if (change != 0)
            totalMemory = options.totalMemory ? options.totalMemory() : MallocBytesInUse();
        totalAllocations = allocated;
    }
}

void EngineSystem::Draw(const Framework::GameTime& gameTime)
{
    if (isLoaded && options.headless) {
        // The step's own length, so the picture does not depend on the machine either.
        Framework::GameTime stepTime = gameTime;
        stepTime.ElapsedGameTime = Framework::TimeSpan::FromTicks(clock.scaledDeltaTimeTicks);
        LoadedDraw(stepTime);
        // Called after the picture is drawn, with the number of steps run so far.
        options.headless->FrameDrawn(*this, currentPhysicsFrame);
    } else if (isLoaded) {
        LoadedDraw(gameTime);
    } else {
        ClearBackBuffer();
        loadingScreen->Draw(gameTime);
        if (modSelector)
            modSelector->Draw(gameTime);
    }
    if (intermediateTexturePool)
        intermediateTexturePool->EndFrame();
    // Counted where the frame is drawn, so the last one is still presented.
    if (options.exitAfterFrames > 0 && isLoaded && ++framesRun >= options.exitAfterFrames)
        Exit();
}

void EngineSystem::OnExiting()
{
    Framework::Game::OnExiting();
    if (options.headless)
        options.headless->Ended(*this);
}

void EngineSystem::ClearBackBuffer()
{
    // A null render target selects the back buffer. Without a device there is nothing to clear.
    if (graphics && graphics->GraphicsDevice()) {
        graphics->GraphicsDevice()->SetRenderTarget(nullptr);
        graphics->GraphicsDevice()->Clear(Framework::Color::Black());
    }
}

// Composes the frame in a fixed order: world, effects below the interface, interface, debug text,
// effects over the whole picture, save indicator, console. That order decides what covers what, so
// moving a block changes the picture.
void EngineSystem::LoadedDraw(const Framework::GameTime& gameTime)
{
    if (meter)
        meter->StartMeasuring();
    isDrawing = true;
    ++currentFrame;

    // Read once, so that the world, its interface and the batches are drawn for the same moment
    // between two steps.
    const float lerp = clock.Lerp();
    const float elapsed = static_cast<float>(gameTime.ElapsedGameTime.TotalSeconds());
    // While a save waits for its load the old world is hidden and the branch below shows black.
    const bool drawWorld = currentSystem && !SaveWaitsForLoad();

    if (consoleDisplay)
        consoleDisplay->Repaint();
    if (batches)
        batches->CleanUp();

    if (drawWorld) {
        currentSystem->PrepareDraw(elapsed, lerp);
        if (screen)
            screen->Begin();
        currentSystem->Draw(elapsed, lerp);
        if (screen)
            screen->RenderPreUIPostprocessing();
        currentSystem->PrepareDrawUI(elapsed, lerp);
    } else if (screen) {
        screen->Begin();
        screen->ClearToBlack();
        screen->RenderPreUIPostprocessing();
    } else {
        ClearBackBuffer();
    }

    if (screen) {
        if (lutEffect)
            screen->SchedulePostprocessingEffect(*lutEffect);
        // The fade is left out while a menu or popup is open, so a faded-out game doesn't darken
        // it.
        if (fadeOutEffect && !IsInterfaceOpen())
            screen->SchedulePostprocessingEffect(*fadeOutEffect);
    }

    if (batches) {
        // The interface draws in screen pixels: origin (0, 0), clipped to the pixel screen.
        const Framework::Rectangle pixels(0, 0, PixelWidth(), PixelHeight());
        batches->UpdateRenderData(pixels.Location(), lerp, clock.time, gameTime.ElapsedGameTime);
        batches->SetViewport(pixels);
        batches->UpdateRenderTargetMatrix();
        batches->BeginLayer(debugLayer);
    }
    // World drawing and effects may have left another blend state on the device.
    if (graphics && graphics->GraphicsDevice())
        graphics->GraphicsDevice()->SetBlendState(Framework::BlendState::AlphaBlend());

    // Debug text starts two pixels from the top again in each frame; every line or plot drawn then
    // moves this down.
    debugInfoLastLine = 2;
    if (uiManager && batches)
        uiManager->Draw(*batches);
    if (isDebugInfo && batches)
        DrawDebugOverlay(*batches);
    if (drawWorld)
        currentSystem->DrawUI(elapsed, lerp);
    if (lua)
        lua->CallDrawUI();
    // Script errors follow below the overlay with a gap of four pixels. Empty texts take up no
    // line.
    if (isDebugInfo && batches && !scriptErrorsToDisplay.empty()) {
        batches->BeginText();
        debugInfoLastLine += 4;
        for (const auto& [text, colour] : scriptErrorsToDisplay)
            if (!text.empty())
                DrawDebugInfoLine(*batches, text, colour);
        batches->EndText();
    }

    if (screen)
        screen->RenderPostprocessing();
    if (saveManager && batches)
        saveManager->Draw(*batches);
    if (batches)
        batches->EndLayer();
    if (consoleDisplay)
        consoleDisplay->Draw();
    if (screen)
        screen->End();
    if (batches)
        batches->ValidateFrameEnd();

    isDrawing = false;
    if (meter) {
        // Measured after the overlay was drawn, so the render time on the screen is that of the
        // frame before.
        meter->renderTime = meter->ElapsedSeconds();
        if (isGraphVisible && graph)
            graph->SetRenderTime(meter->renderTime);
        meter->CountFramerate();
    }
}

void EngineSystem::DrawDebugInfoLine(IBatches& target, std::string_view text, Framework::Color colour)
{
    if (debugFont)
        target.DrawText(*debugFont, text, Framework::Vector2(2.f, static_cast<float>(debugInfoLastLine)), colour);
    // The position advances without a font too, so plots keep their places.
    debugInfoLastLine += debugLineHeight;
}

void EngineSystem::DrawDebugOverlay(IBatches& target)
{
    const double renderTime = meter ? meter->renderTime : 0;
    const double updateTime = meter ? meter->updateTime : 0;
    const double soundTime = meter ? meter->soundTime : 0;
    const double framerate = meter ? meter->framerate : 0;
    // A supplied source comes first, then the device, then zeros. The figures are taken before the
    // overlay's own text is drawn.
    const Framework::GraphicsMetrics metrics =
        options.deviceMetrics ? options.deviceMetrics()
        : graphics && graphics->GraphicsDevice() ? graphics->GraphicsDevice()->Metrics()
                                                 : Framework::GraphicsMetrics{};

    target.BeginText();
    tmpString.Clear();
    // Times are kept in seconds and shown in milliseconds: 0.016 appears as 16. tmpString is
    // shared by the lines below, so each is drawn before the next Clear.
    tmpString.Append("render time [ms] = ").Append(renderTime * 1000, 14).Append(" / ").Append(maxDeltaTime * 1000, 14);
    DrawDebugInfoLine(target, tmpString);
    const bool plot = isGraphVisible && graph;
    // The plot returns the height it used, which pushes the following lines down.
    if (plot)
        debugInfoLastLine += graph->PlotDrawTime(target, 2, debugInfoLastLine);
    tmpString.Clear();
    tmpString.Append("logic time [ms] = ").Append(updateTime * 1000, 14);
    DrawDebugInfoLine(target, tmpString);
    if (plot)
        debugInfoLastLine += graph->PlotUpdateTime(target, 2, debugInfoLastLine);
    tmpString.Clear();
    tmpString.Append("fps = ").Append(framerate, 14);
    DrawDebugInfoLine(target, tmpString);
    tmpString.Clear();
    tmpString.Append("sound update [ms] = ").Append(soundTime * 1000, 14);
    DrawDebugInfoLine(target, tmpString);
    if (plot)
        debugInfoLastLine += graph->PlotTotalTime(target, 2, debugInfoLastLine);
    tmpString.Clear();
    tmpString.Append("mem = ").AppendBytes(totalMemory);
    tmpString.Append(allocationsChange > 0 ? "(+" : allocationsChange < 0 ? "(-" : "(");
    tmpString.AppendBytes(allocationsChange).Append(")");
    DrawDebugInfoLine(target, tmpString);
    tmpString.Clear();
    tmpString.Append("(DRW,PRI,VS,PS)  = (")
        .Append(metrics.DrawCount)
        .Append(",")
        .Append(metrics.PrimitiveCount)
        .Append(",")
        .Append(metrics.VertexShaderCount)
        .Append(",")
        .Append(metrics.PixelShaderCount)
        .Append(")");
    DrawDebugInfoLine(target, tmpString);
    target.EndText();
}

} // namespace Zividuz::Engine
