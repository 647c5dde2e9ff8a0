// A level's post-processing frame at 640 x 360 under the offscreen driver: the cells
// transition and bloom-fog before the interface, then the colour lookup and the fade. The
// reference runs the same passes over the same targets through a pass-through shader (the
// bound for these passes on this device). "allocs" counts heap allocations per frame.
#include "engine/content/HotReloadManager.h"
#include "engine/content/ReloadableContentManager.h"
#include "engine/display/LowResScreen.h"
#include "engine/math/EngineMath.h"
#include "engine/math/EngineRandom.h"
#include "postprocessing/BloomFog.h"
#include "postprocessing/CellsEffect.h"
#include "postprocessing/FadeOut.h"
#include "postprocessing/IPostprocessingHost.h"
#include "postprocessing/LUT.h"

#include "BlendState.h"
#include "Effect.h"
#include "Game.h"
#include "GraphicsDevice.h"
#include "GraphicsDeviceManager.h"
#include "SpriteBatch.h"

#include <benchmark/benchmark.h>


#include "../support/ProcessAllocationCount.h"

namespace {

using namespace Zividuz;

// Makes a graphics device without running a game loop: Rig asks for the device as soon as this
// constructor returns, so ApplyChanges is called here. The 64 x 36 back buffer has no bearing on
// the frame size, as the passes draw into their own 640 x 360 targets.
class DeviceGame : public Framework::Game {
public:
    DeviceGame() : graphics(*this)
    {
        graphics.SetPreferredBackBufferWidth(64);
        graphics.SetPreferredBackBufferHeight(36);
        graphics.SetIsFullScreen(false);
        graphics.ApplyChanges();
    }
    Framework::GraphicsDeviceManager graphics;
};

// Supplies the effects with clock, size and shared targets. Camera, batches and sound system are
// null, so an effect added to the chain must do without them. screen, light and fog start as null
// because Rig builds the host before those members and sets the pointers in its constructor body.
struct Host : Postprocessing::IPostprocessingHost {
    Host(Framework::GraphicsDevice& device, Engine::HotReloadManager& hot) : device(device), hot(hot) {}
    double Time() const override { return time; }
    // At 100 ns a tick this is 16.6666 ms, in step with the sixtieth of a second that Frame adds
    // to time.
    int64_t ScaledDeltaTimeTicks() const override { return 166'666; }
    Framework::GraphicsDevice& GraphicsDevice() override { return device; }
    Engine::HotReloadManager& HotReload() override { return hot; }
    bool IsLoaded() const override { return true; }
    bool IsEditor() const override { return false; }
    bool IsRecordMode() const override { return false; }
    uint64_t CurrentFrame() const override { return frame; }
    int PixelWidth() const override { return 640; }
    int PixelHeight() const override { return 360; }
    Engine::Camera* Camera() override { return nullptr; }
    Graphics::BatchManager* Batches() override { return nullptr; }
    Engine::ISoundSystem* SoundSystem() override { return nullptr; }
    Engine::LowResScreen* Screen() override { return screen; }
    Framework::RenderTarget2D* LightMap() override { return light; }
    Framework::RenderTarget2D* FullScreenFogBuffer() override { return fog; }

    Framework::GraphicsDevice& device;
    Engine::HotReloadManager& hot;
    double time = 0;
    uint64_t frame = 0;
    Engine::LowResScreen* screen = nullptr;
    Framework::RenderTarget2D* light = nullptr;
    Framework::RenderTarget2D* fog = nullptr;
};

// Both shader stages in one text, told apart by the #vertex and #fragment lines. The result is the
// texel times the vertex colour, so a white tint leaves the texel as it is.
constexpr const char* passThroughSource = R"(
#vertex
uniform mat4 MatrixTransform;
in vec4 inPosition;
in vec4 inColor;
in vec2 inTexCoord;
out vec4 color;
out vec2 uv;
void VertexMain()
{
    gl_Position = MatrixTransform * inPosition;
    color = inColor;
    uv = inTexCoord;
}
#fragment
uniform sampler2D Texture;
in vec4 color;
in vec2 uv;
out vec4 outColor;
void FragmentMain() { outColor = texture(Texture, uv) * color; }
)";

// The chain's passes, each drawn through the pass-through shader into the same kind of target.
class PassThroughStage : public Engine::PostprocessingEffect {
public:
    // The flags choose the extra targets, and Render tells by their presence which passes to run;
    // with both false just the final copy is left. The shader is held by reference and must
    // outlive the stage.
    PassThroughStage(Framework::GraphicsDevice& device, Framework::Effect& shader, bool cells, bool bloom,
                     Engine::PostprocessingOrder stage)
        : shader(shader)
    {
        order = stage;
        if (cells) {
            // The same size and format for both, since they swap the roles of source and target.
            // The format counts towards the cost as much as the size does.
            for (auto& t : cellBuffers)
                t = std::make_unique<Framework::RenderTarget2D>(device, 640, 360, false,
                                                                Framework::SurfaceFormat::HalfSingle);
        }
        if (bloom) {
            pyramid[0] = std::make_unique<Framework::RenderTarget2D>(device, 640, 360);
            pyramid[1] = std::make_unique<Framework::RenderTarget2D>(device, 320, 180);
            pyramid[2] = std::make_unique<Framework::RenderTarget2D>(device, 160, 90);
        }
    }
    bool IsActive() const override { return true; }
    void SetIsActive(bool) override {}
    // Runs 7 passes for a cells stage (1 + 5 + the copy), 6 for a bloom stage (5 + the copy) and 1
    // for a plain one. The four stages of the reference thus make 7 + 6 + 1 + 1 = 15 passes a
    // frame.
    void Render(Framework::GraphicsDevice& device, Framework::SpriteBatch& batch, Framework::Rectangle bounds,
                Framework::RenderTarget2D& source, Framework::RenderTarget2D& destination) override
    {
        if (cellBuffers[0]) {
            Pass(device, batch, *cellBuffers[0], *cellBuffers[1]);
            // Ping-pong: i = 0 reads buffer 1 and writes 0, i = 1 reads 0 and writes 1, and so on.
            // The pass before the loop has just written buffer 1, and no pass samples the target
            // it draws to.
            for (int i = 0; i < 5; ++i)
                Pass(device, batch, *cellBuffers[(i + 1) % 2], *cellBuffers[i % 2]);
        }
        if (pyramid[0]) {
            // Down from 640 to 320 to 160 pixels wide and up again, every step reading what the
            // step before wrote.
            Pass(device, batch, source, *pyramid[0]);
            Pass(device, batch, *pyramid[0], *pyramid[1]);
            Pass(device, batch, *pyramid[1], *pyramid[2]);
            Pass(device, batch, *pyramid[2], *pyramid[1]);
            Pass(device, batch, *pyramid[1], *pyramid[0]);
        }
        // The copy takes the untouched source, not the buffers above, so the extra passes add cost
        // but leave the picture alone.
        Pass(device, batch, source, destination);
        (void)bounds;
    }

private:
    void Pass(Framework::GraphicsDevice& device, Framework::SpriteBatch& batch, const Framework::Texture2D& from,
              Framework::RenderTarget2D& to)
    {
        // The target is bound before the clear and the draw, and End comes before the next pass
        // binds another: a deferred batch sends its sprites to the device at End. Over a target
        // cleared to zero, the premultiplied blend writes the source's values unchanged.
        device.SetRenderTarget(&to);
        device.Clear(Framework::Color::Transparent());
        batch.Begin(Framework::SpriteSortMode::Deferred, &Framework::BlendState::AlphaBlend(),
                    &Framework::SamplerState::PointClamp(), nullptr, nullptr, &shader);
        batch.Draw(from, Framework::Rectangle(0, 0, to.Width(), to.Height()), Framework::Color::White());
        batch.End();
    }

    Framework::Effect& shader;
    std::unique_ptr<Framework::RenderTarget2D> cellBuffers[2];
    std::unique_ptr<Framework::RenderTarget2D> pyramid[3];
};

// Owns the device and all that both benchmarks share. The host points at sibling members, so a Rig
// must not be copied or moved.
struct Rig {
    Rig()
    {
        Engine::EngineMath::InitLookupTables();
        screen.UpdatePixelResolution(640, 360);
        host.screen = &screen;
        host.light = &light;
        host.fog = &fog;
        // Gives both shared targets known contents, as nothing else here draws into them.
        device.SetRenderTarget(&light);
        device.Clear(Framework::Color::White());
        device.SetRenderTarget(&fog);
        device.Clear(Framework::Color::Transparent());
    }
    // Runs while all members still exist, so the device is there for the screen to let go of its
    // resources.
    ~Rig() { screen.Dispose(); }

    // One frame through the screen's stages; reading a pixel waits for the device.
    template <class Schedule>
    void Frame(Schedule schedule)
    {
        // Frame number and time move on first, so effects that ask the host see a new frame. The
        // effects are scheduled after Begin and before the two render calls.
        ++host.frame;
        host.time += 1.0 / 60;
        screen.Begin();
        device.Clear(Framework::Color(100, 149, 237, 255));
        schedule();
        screen.RenderPreUIPostprocessing();
        screen.RenderPostprocessing();
        Framework::Color pixel;
        // Without this wait the timing could end with work still queued on the device. A single
        // pixel keeps the copy itself small.
        screen.CurrentBuffer()->GetData(0, Framework::Rectangle(0, 0, 1, 1), std::span<Framework::Color>(&pixel, 1));
        benchmark::DoNotOptimize(pixel);
    }

    // The order of declaration is the order of construction: each initializer uses members above
    // it, and destruction runs in reverse.
    DeviceGame game;
    Framework::GraphicsDevice& device = game.GraphicsDevice();
    Framework::ContentManager content{"Content", &device};
    Engine::ReloadableContentManager reloadable{content};
    Engine::HotReloadManager hot{reloadable};
    Host host{device, hot};
    Engine::LowResScreen screen{device, content, host};
    Framework::RenderTarget2D light{device, 640, 360};
    Framework::RenderTarget2D fog{device, 640, 360};
};

Rig& TheRig()
{
    // Built at the first call and kept until the program ends, so the device is made once. Host
    // time and frame number therefore run on from one benchmark call to the next.
    static Rig rig;
    return rig;
}

void LevelChain(benchmark::State& state)
{
    Rig& rig = TheRig();
    Postprocessing::CellsEffect cells(rig.host);
    Postprocessing::BloomFog bloom(rig.host);
    Postprocessing::LUT lut(rig.host);
    lut.SetTexture(rig.hot.LoadWatched<Framework::Texture2D>(Postprocessing::LUT::lutTexturePath));
    lut.SetDitherTexture(rig.hot.LoadWatched<Framework::Texture2D>(Postprocessing::LUT::ditherTexturePath));
    Postprocessing::FadeOut fade(rig.host);
    // A fixed seed gives the same cells in each run, and the levels of one half stay constant
    // throughout, so the frames are comparable.
    Engine::EngineRandom random(1);
    cells.RandomizeCells(random);
    cells.SetLevel(0.5f);
    fade.SetLevel(0.5f);
    auto schedule = [&] {
        rig.screen.SchedulePostprocessingEffect(cells);
        rig.screen.SchedulePostprocessingEffect(bloom);
        rig.screen.SchedulePostprocessingEffect(lut);
        rig.screen.SchedulePostprocessingEffect(fade);
    };
    for (int i = 0; i < 3; ++i)
        rig.Frame(schedule); // warm: programs linked, buffers sized
    // Read after the warm-up, so that one-time allocations stay out of the count.
    const long before = AllocationCount();
    long frames = 0;
    for (auto _ : state) {
        rig.Frame(schedule);
        ++frames;
    }
    // The right side is evaluated before the counter is inserted, so the map's own allocation is
    // not counted.
    state.counters["allocs"] = static_cast<double>(AllocationCount() - before) / static_cast<double>(frames);
    // The rig outlives this call, so the effects are released here and do not pile up when the
    // benchmark is called again.
    cells.Dispose();
    bloom.Dispose();
    lut.Dispose();
    fade.Dispose();
}

void SamePassesPassThrough(benchmark::State& state)
{
    Rig& rig = TheRig();
    // Declared before the stages, which refer to it, and so destroyed after them.
    Framework::Effect shader(rig.device, passThroughSource, "pass-through");
    // The stages take the same order as in LevelChain, so the screen's own work around them is
    // matched too.
    PassThroughStage cells(rig.device, shader, true, false, Engine::PostprocessingOrder::PRE_UI);
    PassThroughStage bloom(rig.device, shader, false, true, Engine::PostprocessingOrder::PRE_UI);
    PassThroughStage lut(rig.device, shader, false, false, Engine::PostprocessingOrder::LUT);
    PassThroughStage fade(rig.device, shader, false, false, Engine::PostprocessingOrder::POST_LUT);
    auto schedule = [&] {
        rig.screen.SchedulePostprocessingEffect(cells);
        rig.screen.SchedulePostprocessingEffect(bloom);
        rig.screen.SchedulePostprocessingEffect(lut);
        rig.screen.SchedulePostprocessingEffect(fade);
    };
    for (int i = 0; i < 3; ++i)
        rig.Frame(schedule);
    const long before = AllocationCount();
    long frames = 0;
    for (auto _ : state) {
        rig.Frame(schedule);
        ++frames;
    }
    state.counters["allocs"] = static_cast<double>(AllocationCount() - before) / static_cast<double>(frames);
}

} // namespace

// Real time, because much of a frame may be spent waiting for the device, which the thread's CPU
// time can miss.
BENCHMARK(SamePassesPassThrough)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(LevelChain)->Unit(benchmark::kMillisecond)->UseRealTime();
