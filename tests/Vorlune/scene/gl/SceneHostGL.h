/*
 * Runs a level of the game on a real engine and reads the drawn pixels back. The fixture starts
 * the engine and runs it until it reports loaded; LoadDemo then builds the world, loads the demo
 * level and aims the camera at one chamber, after which DrawFrame renders and Picture copies the
 * result out. Level, physics and lighting find each other through the world's overrides. The world
 * borrows its content, batches and screen from the engine, so it has to be gone before the engine
 * shuts down.
 */
#pragma once
// A game world on the real host (content, workers, render targets, screen buffers, light map)
// that holds a level, its physics world, the lighting and a camera placed by hand.
#include "../../host/HostDoubles.h"
#include "../StandInLevelObjects.h"

#include "CLIParser.h"
#include "ContentManager.h"
#include "Texture2D.h"
#include "engine/camera/Camera.h"
#include "engine/configuration/HostSettings.h"
#include "engine/display/DisplayModes.h"
#include "engine/display/LowResScreen.h"
#include "host/headless/FrameCapture.h"
#include "engine/math/EngineRandom.h"
#include "graphics/BatchManager.h"
#include "physics/IPhysicsHost.h"
#include "physics/PhysicsSystem.h"
#include "scene/ILevelWorld.h"
#include "scene/Level.h"
#include "scene/lighting/Lighting.h"

#include "PlayRun.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace SceneGL {

using namespace HostTest;
namespace Scene = Zividuz::Scene;

// A camera set straight onto a chamber and a centre, as the frame's camera update leaves it.
class ViewCamera : public Zividuz::Engine::Camera {
public:
    using Camera::Camera;
    // Places the camera at once, with no movement over several frames. The visible rectangle is
    // worked out in world pixels, clipped to the chamber, and then moved into screen coordinates
    // as the viewport.
    void Show(Zividuz::Engine::ICameraChamber* chamber, Framework::Vector2 centre)
    {
        currentChamber = chamber;
        nextChamber = chamber;
        centerPosition = centre;
        worldPosition = centre;
        // The fraction is dropped once and the same whole numbers serve the rectangle and the
        // viewport, so the two can't differ by a pixel.
        const int32_t cx = static_cast<int32_t>(centre.X), cy = static_cast<int32_t>(centre.Y);
        boundsWithinChamber = Framework::Rectangle(cx - maxHalfWidth, cy - maxHalfHeight, maxWidth, maxHeight);
        if (chamber)
            boundsWithinChamber = chamber->Bounds().GetIntersection(boundsWithinChamber);
        viewport = boundsWithinChamber;
        // An unclipped view ends at 0. With a half width of 320, a centre at x 200 and a chamber
        // starting at x 0, the left edge goes from -120 to 0 by clipping, and the viewport starts
        // at 0 + 320 - 200 = 120.
        viewport.X += maxHalfWidth - cx;
        viewport.Y += maxHalfHeight - cy;
    }
};

// One object answers as game world, level world and physics host. Overrides that return an empty
// value or do nothing keep level progress, skills and saved state out of the drawing.
struct LevelWorld : World, Scene::ILevelWorld, Zividuz::Physics::IPhysicsHost {
    // Physics gets a reference to the world while lighting and view are not yet constructed; those
    // two are made in the body.
    LevelWorld(EngineSystem& engine, Calls& c) : World(engine, c, "game"), physics(*this)
    {
        files.contentRoot = TestSupport::SourceDir() / "Content";
        lighting = std::make_unique<Scene::Lighting>(*this);
        view = std::make_unique<ViewCamera>(engine);
        // Only borrowed here; view owns the camera.
        camera = view.get();
    }
    // The level goes first, while lighting and physics still exist. Left to member destruction
    // alone, lighting would go before the level because it is declared after it.
    ~LevelWorld() override
    {
        level.Dispose();
        lighting->Dispose();
        physics.Dispose();
    }

    Zividuz::Physics::PhysicsSystem* Physics() override { return &physics; }
    Scene::Level* Level() override { return &level; }
    Scene::Lighting* Lighting() override { return lighting.get(); }
    // The demo's hive places draw their seeds from it.
    EngineRandom* Random() override { return &random; }

    GameSystem* Game() override { return this; }
    const Scene::Reader::LevelFiles& Files() override { return files; }
    Zividuz::Engine::EngineThreadPool& ThreadPool() override { return Engine().ThreadPool(); }
    Framework::Texture2D* LoadTexture(std::string_view name) override
    {
        return &Engine().Content().Load<Framework::Texture2D>(name);
    }
    Scene::OverworldLevelInfo GetLevelInfo(const std::string&) override { return {}; }
    bool IsContinuingFromPreviousLevel() override { return false; }
    void SetLastLevel(Scene::Level&, uint32_t, bool) override {}
    void SetCurrentLevelBeaten(Scene::Level&, uint32_t, bool) override {}
    Owned<Scene::LevelManager> CreateManager(Scene::LevelManager::Kind kind, Scene::Level&) override
    {
        if (makeManager)
            if (Owned<Scene::LevelManager> made = makeManager(kind))
                return made;
        if (kind == Scene::LevelManager::Kind::PLAYERS)
            return MakeOwned<NoPlayers>();
        if (kind == Scene::LevelManager::Kind::COCOONS)
            return MakeOwned<SceneStandIns::RecordingCocoons>();
        return MakeOwned<Scene::LevelManager>();
    }
    Owned<Scene::LevelManager> RestoreManager(Scene::LevelManager::Kind kind, Zividuz::Saves::DataInstances& instances,
                                              int32_t index, Scene::Level&) override
    {
        return restoreManager ? restoreManager(kind, instances, index) : Owned<Scene::LevelManager>();
    }
    // A test's own managers, made and restored (none: the defaults above).
    std::function<Owned<Scene::LevelManager>(Scene::LevelManager::Kind)> makeManager;
    std::function<Owned<Scene::LevelManager>(Scene::LevelManager::Kind, Zividuz::Saves::DataInstances&, int32_t)>
        restoreManager;
    void ReadLevelSkills(Scene::LevelManager*, Scene::Reader::TiledLevel&) override {}
    void SetLightingColors(Framework::Color sky, Framework::Color ambient) override
    {
        lighting->skyColor = sky;
        lighting->ambientColor = ambient;
    }
    void LoadTo(Scene::ILevelProgress&, Scene::Level&, Scene::LevelObjectSaveMode) override {}

    // Both clocks stand still at zero, so whatever is computed from them is the same in each drawn
    // frame.
    double Time() const override { return 0; }
    std::uint64_t CurrentPhysicsFrame() const override { return 0; }

    // The level's passes in the game world's order: the front of the scene in the first
    // buffer, the back in the second with the front laid over it, then the light pass.
    void DrawFrame()
    {
        Zividuz::Engine::IEngine& engine = Engine();
        Zividuz::Engine::LowResScreen& screen = *engine.LowRes();
        Zividuz::Graphics::BatchManager& batches = *engine.Batches();
        lighting->SetPixelResolution(screen.PixelWidth(), screen.PixelHeight());
        // The camera's position and viewport reach the batches before the layers are drawn with
        // them.
        batches.UpdateRenderData(view->DisplayPosition(), 0, 0, Framework::TimeSpan());
        batches.SetViewport(view->Viewport());
        level.DrawPendingSprites();
        screen.Begin();
        level.DrawBackgroundObjectLayer(batches, level.CurrentChamber());
        level.DrawMonsterLayer(batches);
        level.DrawEnemiesLayer(batches);
        level.DrawForeground(*view);
        level.DrawForegroundObjectLayer(batches, level.CurrentChamber());
        // Kept before the switch, because afterwards CurrentBuffer gives the other buffer and the
        // finished front is needed again for the overlay.
        Framework::RenderTarget2D* front = screen.CurrentBuffer();
        screen.SwitchBuffer();
        level.DrawBackground(*view);
        level.DrawLevelBackgroundObjectLayer(batches, level.CurrentChamber());
        if (staticLights && level.CurrentChamber())
            level.CurrentChamber()->DrawLights();
        // Blended by alpha, so the background stays visible wherever the front left its buffer
        // transparent.
        screen.DrawInactiveBuffer(*front, Framework::Point(0, 0), Framework::Color::White(), nullptr,
                                  Framework::BlendState::AlphaBlend(), std::nullopt);
        // Light comes last so that it falls on front and background together.
        lighting->ApplyLight(*view);
    }

    // The screen's current buffer, opaque as the window shows it.
    Zividuz::Engine::Image Picture()
    {
        Framework::RenderTarget2D& target = *Engine().LowRes()->CurrentBuffer();
        Zividuz::Engine::Image image{target.Width(), target.Height(), {}};
        // The pixels must be sized before GetData, which writes into a span over this storage.
        image.pixels.resize(static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height));
        target.GetData(std::span<Framework::Color>(image.pixels));
        for (Framework::Color& c : image.pixels)
            c.A = 255;
        return image;
    }

    Scene::Reader::LevelFiles files;
    // A fixed seed makes the draws repeat from run to run.
    EngineRandom random{7};
    Zividuz::Physics::PhysicsSystem physics;
    Scene::Level level;
    std::unique_ptr<Scene::Lighting> lighting;
    std::unique_ptr<ViewCamera> view;
    // The chamber's own lights join the frame (off where a test counts its own lights).
    bool staticLights = false;
};

class SceneHostGL : public testing::Test {
protected:
    SceneHostGL()
    {
        Zividuz::CLIParser::Parse({});
        EngineOptions o;
        o.dataRoot = dir.Path();
        o.adapterDescription = [] { return std::optional<std::string>("Test Adapter"); };
        // The platform is given references to members of the fixture; calls and dir are declared
        // before host and so outlive it.
        o.createPlatform = [this] { return std::make_unique<Platform>(calls, dir.Path(), true); };
        o.createSettings = [](PlatformAPI::Platform& p) -> std::unique_ptr<ISettings> {
            return Zividuz::Engine::HostSettings::ForPlatform(p);
        };
        auto recorder = std::make_unique<Sound>(calls);
        // Taken before ownership moves into the options; valid only as long as the host.
        sound = recorder.get();
        o.services.soundSystem = std::move(recorder);
        host = std::make_unique<EngineSystem>(std::move(o));
        host->Initialize();
        // Only stored here, since a fatal gtest assertion can't be used in a constructor; LoadDemo
        // asserts it.
        loaded = RunUntilLoaded(*host);
    }
    ~SceneHostGL() override
    {
        // The world's destructor disposes of the level and lighting, which needs the engine still
        // up.
        world.reset();
        host->UnloadContent();
        host.reset();
    }
    // The demo level in a world, with the chamber under the camera's start prepared.
    void LoadDemo(const std::function<void(LevelWorld&)>& prepare = {})
    {
        // A failed assertion returns from LoadDemo only, not from the test that called it, so
        // chamber may still be null afterwards.
        ASSERT_TRUE(loaded);
        world = std::make_unique<LevelWorld>(*host, calls);
        // Runs before the level is initialized, which makes it the place to set makeManager or
        // restoreManager.
        if (prepare)
            prepare(*world);
        Scene::Level& level = world->level;
        level.Initialize(*world, false);
        ASSERT_TRUE(level.Load("demo", nullptr));
        Zividuz::Engine::LowResScreen& screen = *host->LowRes();
        world->view->SetFrustum(Framework::Rectangle(0, 0, screen.PixelWidth(), screen.PixelHeight()));
        world->view->SetLevel(&level);
        chamber = level.GetChamber(Framework::Vector2(120, 180));
        ASSERT_NE(chamber, nullptr);
        level.PrepareChamber(chamber);
        // Comes last, because Show clips the view to the bounds of the chamber found above.
        world->view->Show(chamber, chamber->GetCenter());
    }

    TestSupport::TempDir dir;
    Calls calls;
    std::unique_ptr<EngineSystem> host;
    bool loaded = false;
    Sound* sound = nullptr; // the host's
    std::unique_ptr<LevelWorld> world;
    Scene::Chamber* chamber = nullptr;
};

} // namespace SceneGL
