// One game step (Update + PhysicsUpdate) and one frame (PrepareDraw, Draw, PrepareDrawUI,
// DrawUI with the debug overlay on) of the demo level in the game world, on the real host under
// the offscreen driver, against a plain driver that makes the same service calls in the same
// order (the bound). The difference is the world's own work: its tests, timers and order.
// Then the presented frame in wall time and the whole process's CPU, against the same fills
// and quads through the framework's plain sprite batch.
#include "engine/camera/Camera.h"
#include "engine/configuration/HostSettings.h"
#include "engine/display/DisplayModes.h"
#include "engine/display/IPerformanceMeter.h"
#include "engine/display/LowResScreen.h"
#include "engine/display/PerformanceMeter.h"
#include "host/EngineSystem.h"
#include "engine/services/IFadeOutEffect.h"
#include "engine/text/GarbageFreeString.h"
#include "sound/music/MusicState.h"
#include "sound/AISoundSystem.h"
#include "sound/SoundSystem.h"
#include "gameplay/world/GameWorld.h"
#include "gameplay/world/WorldModes.h"
#include "graphics/BatchManager.h"
#include "physics/PhysicsSystem.h"
#include "desktop/PlatformDesktop.h"
#include "postprocessing/BloomFog.h"
#include "postprocessing/CellsEffect.h"
#include "postprocessing/HealthFeedback.h"
#include "postprocessing/LUT.h"
#include "scene/EternalFogEffect.h"
#include "scene/Level.h"

#include "CLIParser.h"
#include "GraphicsDevice.h"
#include "SpriteBatch.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

namespace {

using namespace Zividuz;
using Engine::EngineSystem;

// One fixed step of elapsed time for the host's Update and Draw, whatever the wall clock says, so
// the amount of game time per iteration doesn't depend on how fast the machine runs.
Framework::GameTime StepTime()
{
    Framework::GameTime time;
    time.ElapsedGameTime = Framework::TimeSpan::FromTicks(EngineSystem::stepTicks);
    return time;
}

// The host with the demo level running, past its fade-in; made once.
struct Running {
    // Declared ahead of host, so the path is ready before the constructor hands it to the engine
    // options. The destructor deletes the whole directory; keep nothing there that must outlive
    // the run.
    std::filesystem::path data = std::filesystem::temp_directory_path() / "vorlune_bench_gameworld";
    std::unique_ptr<EngineSystem> host;
    Gameplay::GameWorld* world = nullptr;

    // Brings the host up in order: data directory, options, world modes, Initialize, then the
    // level once loading has ended. A failed start shows as a null world, which the benchmarks
    // test before they touch it.
    Running()
    {
        std::filesystem::create_directories(data);
        // Parsed with an empty list, so the benchmark program's own arguments don't reach the
        // host's parser.
        CLIParser::Parse({});
        Engine::EngineOptions o;
        o.dataRoot = data;
        // The lambda captures this and reads data when it is called, so the object must stay at
        // its address; Run keeps it in a static.
        o.createPlatform = [this] {
            return std::make_unique<PlatformAPI::PlatformDesktop>(
                PlatformAPI::DesktopOptions{nullptr, data, std::vector<PlatformAPI::StorefrontCandidate>{}, {}});
        };
        o.createSettings = [](PlatformAPI::Platform& p) -> std::unique_ptr<Engine::ISettings> {
            return Engine::HostSettings::ForPlatform(p);
        };
        o.services.meter = std::make_unique<Engine::PerformanceMeter>();
        host = std::make_unique<EngineSystem>(std::move(o));
        Gameplay::InstallWorldModes(*host);
        host->Initialize();
        // Stops as soon as loading ends; the cap of 2000 updates keeps a load that doesn't finish
        // from hanging the program.
        for (int i = 0; i < 2000 && host->IsLoading(); ++i)
            host->Update(StepTime());
        host->LoadLevel("demo", nullptr);
        for (int i = 0; i < 300; ++i) {
            host->Update(StepTime());
            host->Draw(StepTime());
        }
        // The cast gives null when the current system is something other than a game world, and
        // the benchmarks then skip with an error.
        world = dynamic_cast<Gameplay::GameWorld*>(host->CurrentSystem());
        // Turns the overlay on for the world's DrawUI; the plain driver writes its own overlay
        // lines to match.
        host->SetDebugInfo(true);
    }
    // The host must be gone before its data directory is removed. Left to member destruction it
    // would go after this body, hence the explicit reset. From there on world points to nothing
    // valid.
    ~Running()
    {
        host->UnloadContent();
        host.reset();
        std::filesystem::remove_all(data);
    }
};

// The last presented frame's counts, which the reference repeats.
Framework::GraphicsMetrics lastFrame;

// Built on the first call and shared by the four benchmarks, so the game state one leaves behind
// is where the next starts. The library may call a benchmark function several times to settle its
// iteration count; the static spares it a reload, and the callers fetch it before their timed
// loop.
Running& Run()
{
    static Running running;
    return running;
}

// The host's frame around the mode's drawing, for both sides.
template <class Body>
void Frame(EngineSystem& host, Body body)
{
    // The body runs between the low-resolution screen's Begin and its postprocessing, so an effect
    // that the body schedules is in place before the postprocessing calls. A layer opened in the
    // body has to be closed there, ahead of the check at the frame's end.
    Graphics::BatchManager& batches = *host.Batches();
    batches.CleanUp();
    host.LowRes()->Begin();
    body(batches);
    host.LowRes()->RenderPreUIPostprocessing();
    host.LowRes()->RenderPostprocessing();
    host.LowRes()->End();
    batches.ValidateFrameEnd();
    host.GraphicsDevice().Present();
}

// Uses the library's own timing, so the whole loop body counts: step, drawing, postprocessing and
// Present. There is no wait for the device to finish, unlike in BM_PresentedFrame.
void BM_WorldStepAndFrame(benchmark::State& state)
{
    Running& r = Run();
    if (!r.world) {
        state.SkipWithError("the demo level did not start");
        return;
    }
    Gameplay::GameWorld& world = *r.world;
    const float dt = 1.0f / 60.0f;
    for (auto _ : state) {
        world.Update();
        world.PhysicsUpdate();
        Frame(*r.host, [&](Graphics::BatchManager& batches) {
            world.PrepareDraw(dt, 1.0f);
            world.Draw(dt, 1.0f);
            world.PrepareDrawUI(dt, 1.0f);
            // Frame opens no layer for its body, so the one that DrawUI draws in is opened and
            // closed here, the same layer as in the plain driver.
            batches.BeginLayer(EngineSystem::debugLayer);
            world.DrawUI(dt, 1.0f);
            batches.EndLayer();
        });
    }
}

// Works on the running world's own services but calls none of its Update, PhysicsUpdate or Draw
// methods. Most services are fetched once before the loop, which keeps those lookups out of the
// time. A call added to the world's step or frame must be added here at the same place, or the
// difference between the two stops meaning the world's own work.
void BM_PlainDriverStepAndFrame(benchmark::State& state)
{
    Running& r = Run();
    if (!r.world) {
        state.SkipWithError("the demo level did not start");
        return;
    }
    EngineSystem& host = *r.host;
    Gameplay::GameWorld& world = *r.world;
    Physics::PhysicsSystem& physics = *world.Physics();
    Engine::Camera& camera = *world.Camera();
    Scene::Level& level = *world.Level();
    Sounds::AISoundSystem& hearing = *world.AISoundSystem();
    // May be null, so its uses below are guarded and the overlay then shows 0 sounds.
    Sounds::SoundSystem* sounds = host.GameSounds();
    Engine::IPerformanceMeter& meter = *host.Meter();
    Engine::GarbageFreeString text(256);
    for (auto _ : state) {
        // One sub-timer serves both phases: it is read after the camera's PostUpdate as gameplay
        // time, then restarted for the physics alone. The synchronisation therefore counts as
        // gameplay.
        meter.SubStartMeasuring();
        physics.SynchronizeWithMainThread();
        camera.Update();
        // Full volume until the fade is half way, then a straight fall to silence: fade level 0.25
        // gives min(1, 1.5) = 1, 0.75 gives 0.5, and 1 gives 0.
        if (sounds)
            sounds->SetGameSoundVolume(std::min(1.0f, (1.0f - camera.FadeLevel()) * 2.0f));
        level.Humans()->PostPhysicsUpdate();
        level.UpdateObjects();
        hearing.Update();
        world.HealthFeedback()->Update();
        if (sounds) {
            sounds->SetListenerPosition(camera.CenterPosition());
            sounds->mufflingPosition = camera.Followed()->_Followable_Position(1.0f);
        }
        if (world.MusicState())
            world.MusicState()->Update();
        camera.PostUpdate();
        meter.gameplayTime = meter.SubElapsedSeconds();
        meter.SubStartMeasuring();
        physics.Update();
        meter.physicsTime = meter.SubElapsedSeconds();

        Frame(host, [&](Graphics::BatchManager& batches) {
            Engine::LowResScreen& screen = *host.LowRes();
            auto* chamber = dynamic_cast<Scene::Chamber*>(camera.CurrentChamber());
            // Set again in each frame because the camera's chamber can change. The effect gets a
            // bare pointer; the chamber keeps ownership.
            world.EternalFog()->eternalFogsRenderer = chamber->eternalFogsRenderer.get();
            screen.SchedulePostprocessingEffect(*world.EternalFog());
            camera.UpdateInDraw(1.0f, EngineSystem::stepTicks);
            level.PrepareChamber(camera);
            batches.UpdateRenderData(camera.DisplayPosition(), 1.0f, host.Time(), Framework::TimeSpan::FromTicks(EngineSystem::stepTicks));
            batches.SetViewport(camera.Viewport());
            // The fog buffer is cleared to black and nothing is drawn into it here. The matrix is
            // updated while it is bound, and once more after the target has been reset.
            host.GraphicsDevice().SetRenderTarget(host.Display()->FullScreenFogBuffer());
            host.GraphicsDevice().Clear(Framework::Color::Black());
            batches.UpdateRenderTargetMatrix();
            host.GraphicsDevice().SetRenderTarget(nullptr);

            host.Fade()->SetLevel(0.0f);
            batches.UpdateRenderTargetMatrix();
            // Taken before the switch, because CurrentBuffer refers to the other buffer
            // afterwards. The picture drawn so far becomes the source of the two draws below.
            Framework::RenderTarget2D* foreground = screen.CurrentBuffer();
            screen.SwitchBuffer();
            // The shadow goes first, 3 pixels right and down in black with alpha 180 of 255; the
            // untinted picture then covers it at the origin. Swapped, the shadow would lie over
            // the picture.
            screen.DrawInactiveBuffer(*foreground, Framework::Point(3, 3), Framework::Color(0, 0, 0, 180), nullptr,
                                      Gameplay::GameWorld::shadowBlendState, std::nullopt);
            screen.DrawInactiveBuffer(*foreground, Framework::Point(0, 0), Framework::Color::White(), nullptr,
                                      Framework::BlendState::AlphaBlend(), std::nullopt);
            world.HealthFeedback()->SetLevel(0.0f);
            screen.SchedulePostprocessingEffect(*host.CellsEffect());
            screen.SchedulePostprocessingEffect(*host.BloomFog());
            screen.SchedulePostprocessingEffect(*world.HealthFeedback());
            host.LUTEffect()->SetCameraOffset(camera.DisplayPosition(), 0.0f);
            world.EternalFog()->SetCameraOffset(camera.DisplayPosition());

            batches.BeginLayer(EngineSystem::debugLayer);
            batches.BeginText();
            // Refills the one buffer made before the loop, so a line needs no string of its own.
            const auto line = [&](std::string_view label, double value) {
                text.Clear();
                text.Append(label).Append(value, 14);
                host.DrawDebugInfoLine(batches, text);
            };
            // The meter holds seconds, so 0.002 is shown as 2; the collision figure below is
            // already in milliseconds and goes in unscaled. Both times are those of this
            // iteration's step.
            line("game logic [ms] = ", meter.gameplayTime * 1000.0);
            line("physics [ms] = ", meter.physicsTime * 1000.0);
            line("physics collision [ms] = ", physics.CollisionLogicMS());
            line("collisions = ", physics.Collisions());
            line("raycasts = ", physics.Raycasts());
            // Constants for the two counts: the lines cost their text, but counting is left out of
            // the bound.
            line("monsters = ", 1);
            line("humans = ", 0);
            line("sounds = ", sounds ? sounds->ActiveSounds() : 0);
            line("sublayers = ", batches.Layers().MostSublayers());
            batches.EndText();
            batches.EndLayer();
        });
    }
}

// The frame as the player gets it: the host's own step and drawing, presented, and timed on
// the wall clock until the rasteriser has finished it; the CPU column is the whole process's
// (the software rasteriser's threads included).
void BM_PresentedFrame(benchmark::State& state)
{
    Running& r = Run();
    if (!r.world) {
        state.SkipWithError("the demo level did not start");
        return;
    }
    Framework::GraphicsDevice& device = r.host->GraphicsDevice();
    Framework::GraphicsMetrics last;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        r.host->Update(StepTime());
        r.host->Draw(StepTime());
        // Copied before Present, so the counts are those standing at the end of Draw. The value
        // left after the last iteration is what the reference repeats.
        last = device.Metrics();
        device.Present();
        device.Finish();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    // A rate counter is divided by the measured time, here the manual one: 100 frames in 2 seconds
    // give 50.
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["fullTargetDraws"] = static_cast<double>(last.FullTargetDrawCount);
    state.counters["draws"] = static_cast<double>(last.DrawCount);
    lastFrame = last;
}

// The reference: the same number of whole-target fills at the picture's size, the same final
// copy to the window and the same number of quads, through the framework's plain sprite batch.
void BM_PlainBatchSameFills(benchmark::State& state)
{
    Running& r = Run();
    // A draw count of zero means BM_PresentedFrame has not stored its counts, for instance because
    // a filter left it out; there is nothing to repeat then.
    if (!r.world || lastFrame.DrawCount == 0) {
        state.SkipWithError("the presented frame ran first");
        return;
    }
    EngineSystem& host = *r.host;
    Framework::GraphicsDevice& device = host.GraphicsDevice();
    Engine::LowResScreen& screen = *host.LowRes();
    Framework::SpriteBatch batch(device);
    Framework::RenderTarget2D* a = screen.Buffer1();
    Framework::RenderTarget2D* b = screen.Buffer2();
    const Framework::Rectangle picture(0, 0, screen.PixelWidth(), screen.PixelHeight());
    // One whole-target draw is set aside for the final copy to the window: a count of 12 gives 11
    // fills here and the copy below.
    const int64_t fills = std::max<int64_t>(0, lastFrame.FullTargetDrawCount - 1);
    // Two triangles make a quad, and the whole-target draws are quads already accounted for: 600
    // primitives with 12 such draws leave 300 - 12 = 288. The floor of 0 guards against a negative
    // loop count.
    const int64_t quads = std::max<int64_t>(0, lastFrame.PrimitiveCount / 2 - lastFrame.FullTargetDrawCount);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // The target of one fill becomes the source of the next, so the fills form a chain as
        // postprocessing passes do. Only the local pointers are swapped, and they keep their
        // places into the next iteration.
        for (int64_t i = 0; i < fills; ++i) {
            device.SetRenderTarget(b);
            device.Clear(Framework::Color::Transparent());
            batch.Begin();
            batch.Draw(*a, picture, Framework::Color::White());
            batch.End();
            std::swap(a, b);
        }
        batch.Begin();
        // Scatters 16 by 16 quads over the picture by remainder: at 320 by 180, quad 100 lands at
        // 700 % 320 = 60 and 300 % 180 = 120. They share one texture, so no texture change comes
        // between them.
        for (int64_t i = 0; i < quads; ++i)
            batch.Draw(*a, Framework::Rectangle(static_cast<int>(i * 7 % picture.Width), static_cast<int>(i * 3 % picture.Height), 16, 16),
                       Framework::Rectangle(0, 0, 16, 16), Framework::Color::White());
        batch.End();
        // Back to the window for the final copy. Clearing to black first gives any part outside
        // TargetRect a defined colour.
        device.SetRenderTarget(nullptr);
        device.Clear(Framework::Color::Black());
        batch.Begin(Framework::SpriteSortMode::Deferred, nullptr, &Framework::SamplerState::PointClamp());
        batch.Draw(*a, screen.TargetRect(), Framework::Color::White());
        batch.End();
        device.Present();
        device.Finish();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

// Registration order matters: BM_PlainBatchSameFills needs the counts that BM_PresentedFrame
// stores, so it must stay after it.
BENCHMARK(BM_WorldStepAndFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PlainDriverStepAndFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentedFrame)->Unit(benchmark::kMillisecond)->UseManualTime()->MeasureProcessCPUTime();
BENCHMARK(BM_PlainBatchSameFills)->Unit(benchmark::kMillisecond)->UseManualTime()->MeasureProcessCPUTime();

} // namespace
