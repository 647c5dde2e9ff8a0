/*
 * Gives the screen effects a real device and real content, and answers from plain fields whatever
 * else they ask of the game. Postfx builds its members in the order they are declared, each on the
 * ones before: game, device, content, reloadable layer, hot reload, host. A test builds an effect
 * on the host, sets the host's fields to steer time, size, camera or buffers, draws, and checks
 * the shader's parameters or the pixels. Upload and Picture share one colour formula, so a picture
 * left alone compares equal. The host owns nothing it points at, so the test must keep those
 * objects alive while an effect may ask for them.
 */
#pragma once
// A device, the game's content behind the reloadable layer, and a settable host for the
// screen effects.
#include "../../graphics/gl/BatchGLSupport.h"
#include "../../engine/CameraTestSupport.h"

#include "engine/content/HotReloadManager.h"
#include "engine/content/ReloadableContentManager.h"
#include "engine/camera/Camera.h"
#include "engine/services/ISoundSystem.h"
#include "engine/math/EngineMath.h"
#include "postprocessing/IPostprocessingHost.h"

#include "Color.h"
#include "Effect.h"
#include "EffectParameter.h"
#include "RenderTarget2D.h"
#include "SpriteBatch.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace PostfxGL {

using namespace Zividuz;
using Framework::Color;
using Framework::Rectangle;
using Framework::RenderTarget2D;
using Framework::Vector2;

// A camera whose displayed centre the test sets.
struct StandInCamera : TestSupport::CameraTestHost, Engine::Camera {
    // The test host is the first base, so it is complete when the camera base receives a reference
    // to it.
    StandInCamera(Vector2 centre, int width, int height) : Engine::Camera(static_cast<CameraTestHost&>(*this))
    {
        SetFrustum({0, 0, width, height});
        // Written straight into the camera's field, so the test's centre counts without any update
        // of the camera.
        centerPosition = centre;
    }
};

struct RecordingSound : Engine::ISoundSystem {
    std::vector<std::string> found;
    struct Played {
        Vector2 position;
        float volume;
        std::string name;
    };
    std::vector<Played> played;
    void Update() override {}
    void SetSoundVolume(float) override {}
    void SetMusicVolume(float) override {}
    void LeaveUnderwater() override {}
    Engine::SoundDescription FindSoundDescription(std::string_view name) override
    {
        found.emplace_back(name);
        // The handle is the name's place in the list counted from 1, so that no sound found ever
        // gets a null handle. The second lookup gets handle 2 and is read back as found[1].
        // Looking up a name twice adds it twice, and entries must not be removed, or older handles
        // would point at other names.
        return {reinterpret_cast<const void*>(found.size())};
    }
    void PlayOneShot(Vector2 position, float volume, Engine::SoundDescription sound) override
    {
        const auto index = reinterpret_cast<std::size_t>(sound.handle);
        // An empty description is recorded with an empty name; its index would be 0, and index - 1
        // would fall outside the list.
        played.push_back({position, volume, sound ? found[index - 1] : std::string()});
    }
};

struct Host : Postprocessing::IPostprocessingHost {
    Host(Framework::GraphicsDevice& device, Engine::HotReloadManager& hot) : device(device), hot(hot) {}
    double Time() const override { return time; }
    int64_t ScaledDeltaTimeTicks() const override { return ticks; }
    Framework::GraphicsDevice& GraphicsDevice() override { return device; }
    Engine::HotReloadManager& HotReload() override { return hot; }
    bool IsLoaded() const override { return loaded; }
    bool IsEditor() const override { return editor; }
    bool IsRecordMode() const override { return record; }
    uint64_t CurrentFrame() const override { return frame; }
    int PixelWidth() const override { return width; }
    int PixelHeight() const override { return height; }
    Engine::Camera* Camera() override { return camera; }
    Graphics::BatchManager* Batches() override { return batches; }
    Engine::ISoundSystem* SoundSystem() override { return sound; }
    Engine::LowResScreen* Screen() override { return screen; }
    RenderTarget2D* LightMap() override { return light; }
    RenderTarget2D* FullScreenFogBuffer() override { return fog; }

    Framework::GraphicsDevice& device;
    Engine::HotReloadManager& hot;
    // Neither the time nor the frame number moves by itself; a test that needs them to advance has
    // to set them.
    double time = 0;
    // There are 10,000,000 ticks in a second, so this is one frame at 60 per second, about 16.67
    // ms.
    int64_t ticks = 166'666;
    bool loaded = true;
    bool editor = false;
    bool record = false;
    uint64_t frame = 1;
    int width = 640;
    int height = 360;
    // Everything from here down is null until a test sets it.
    Engine::Camera* camera = nullptr;
    Graphics::BatchManager* batches = nullptr;
    Engine::ISoundSystem* sound = nullptr;
    Engine::LowResScreen* screen = nullptr;
    RenderTarget2D* light = nullptr;
    RenderTarget2D* fog = nullptr;
};

inline std::unique_ptr<RenderTarget2D> Target(Framework::GraphicsDevice& device, int w, int h,
                                              Framework::DepthFormat depth = Framework::DepthFormat::Depth16)
{
    // Preserved contents let a target be bound again without losing its pixels, which matters when
    // it is filled, drawn to and read back in separate steps.
    return std::make_unique<RenderTarget2D>(device, w, h, false, Framework::SurfaceFormat::Color, depth, 0,
                                            Framework::RenderTargetUsage::PreserveContents);
}

inline std::unique_ptr<RenderTarget2D> Filled(Framework::GraphicsDevice& device, int w, int h, Color color)
{
    auto target = Target(device, w, h);
    device.SetRenderTarget(target.get());
    device.Clear(color);
    // Unbound before it is returned, so it can be used as a texture. The back buffer is bound
    // afterwards, not whatever was bound before the call.
    device.SetRenderTarget(nullptr);
    return target;
}

// A dim test picture (up to 16 x 8) whose pixels differ, opaque, darker than the bloom threshold.
inline Color PictureColour(int x, int y)
{
    // At the far corner (15, 7) this gives (70, 62, 74). Much wider pictures would overflow the
    // byte: red passes 255 from x = 62.
    return Color(static_cast<uint8_t>(10 + 4 * x), static_cast<uint8_t>(20 + 6 * y), static_cast<uint8_t>(30 + 2 * (x + y)), 255);
}

inline void Upload(RenderTarget2D& target)
{
    std::vector<Color> pixels;
    for (int y = 0; y < target.Height(); ++y)
        for (int x = 0; x < target.Width(); ++x)
            pixels.push_back(PictureColour(x, y));
    // The pixels go in row by row from the top, the same order in which Picture builds the
    // expected ones.
    target.SetData(std::span<const Color>(pixels));
}

inline ::testing::AssertionResult Within(const std::vector<Color>& actual, const std::vector<Color>& expected, int tolerance)
{
    if (actual.size() != expected.size())
        return ::testing::AssertionFailure() << "sizes differ";
    for (std::size_t i = 0; i < actual.size(); ++i) {
        const Color a = actual[i], e = expected[i];
        // Taking the channels as int lets the difference go negative instead of wrapping. A
        // difference equal to the tolerance still passes.
        auto off = [&](int p, int q) { return p - q > tolerance || q - p > tolerance; };
        if (off(a.R, e.R) || off(a.G, e.G) || off(a.B, e.B) || off(a.A, e.A))
            return ::testing::AssertionFailure() << "pixel " << i << ": got (" << int(a.R) << "," << int(a.G) << ","
                                                 << int(a.B) << "," << int(a.A) << ") expected (" << int(e.R) << ","
                                                 << int(e.G) << "," << int(e.B) << "," << int(e.A) << ")";
    }
    return ::testing::AssertionSuccess();
}

class Postfx : public ::testing::Test {
protected:
    // This body runs before the members of a derived fixture are built, so an effect held as a
    // member finds the lookup tables ready.
    Postfx() { Engine::EngineMath::InitLookupTables(); }

    std::vector<Color> Picture(int w, int h) const
    {
        std::vector<Color> pixels;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                pixels.push_back(PictureColour(x, y));
        return pixels;
    }

    Graphics::GLTesting::DeviceGame game;
    Framework::GraphicsDevice& device = game.GraphicsDevice();
    Framework::ContentManager content{"Content", &device};
    Engine::ReloadableContentManager reloadable{content};
    Engine::HotReloadManager hot{reloadable};
    Host host{device, hot};
    Framework::SpriteBatch batch{device};
};

} // namespace PostfxGL
