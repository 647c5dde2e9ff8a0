// The particle effect set built over the real host's loaded sheets through the engine's part of
// its world.
#include "../HostDoubles.h"

#include "BlendState.h"
#include "CLIParser.h"
#include "GraphicsDevice.h"
#include "RenderTarget2D.h"
#include "SamplerState.h"
#include "host/headless/FrameCapture.h"
#include "engine/math/EngineMath.h"
#include "graphics/BatchLayer.h"
#include "graphics/BatchManager.h"
#include "engine/camera/Camera.h"
#include "engine/display/IPerformanceMeter.h"
#include "engine/errors/KeyNotFoundException.h"
#include "engine/math/EngineRandom.h"
#include "gameplay/Affiliations.h"
#include "gameplay/ParticleSetAdapters.h"
#include "gameplay/ParticleSystemSet.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "vocabulary/MaterialType.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace HostTest;
using Framework::Vector2;
using Zividuz::CLIParser;
using Zividuz::Gameplay::GameParticleSetWorld;
using Zividuz::Gameplay::ParticleSystemSet;

namespace {

// Starts a real host with loaded content for each test and builds the particle set on a world
// whose game-side calls are stubbed. RandomWorld supplies the generator, EngineOnlyWorld wraps it
// and leaves the engine's services in place, and the set draws its sprites, duties and sounds from
// there. The first test compares those services with the host's own; the second spawns effects,
// updates them once, draws them into a small target and looks for their colours. The world has no
// level, and has a camera only for a few lines of the first test.
struct RandomWorld : World {
    using World::World;
    EngineRandom* Random() override { return &random; }
    EngineRandom random{3};
};

// The world's own part left out: nothing is hit or lit.
struct EngineOnlyWorld : GameParticleSetWorld {
    using GameParticleSetWorld::GameParticleSetWorld;
    void PlayBulletImpactSound(Vector2, Zividuz::Scene::MaterialType) override {}
    void SpawnBulletImpactParticles(Vector2, Vector2, Zividuz::Scene::MaterialType) override {}
    void DrawDecal(const Zividuz::Graphics::Sprite&, Vector2) override {}
    // Hands out 1, 2, 3 and so on, so each light has its own number and the last one is also the
    // count of lights made.
    int32_t CreateLight(const Zividuz::Gameplay::ParticleLightSetup&) override { return ++lights; }
    void ShineLight(int32_t, Vector2, Framework::Color) override {}
    void SetLightShape(int32_t, float, float) override {}
    void StampSprite(Zividuz::Gameplay::ParticleLayer, const Zividuz::Graphics::Sprite&, Vector2, Framework::Color,
                     Zividuz::Gameplay::LayerStampMode) override
    {
    }
    int32_t lights = 0;
};

class HostParticlesGL : public testing::Test {
protected:
    // The host is started and loaded here, so each test begins with its content ready. The check
    // is an EXPECT because googletest's ASSERT macros cannot be used in a constructor.
    HostParticlesGL()
    {
        CLIParser::Parse({});
        EngineOptions o;
        o.dataRoot = dir.Path();
        o.adapterDescription = [] { return std::optional<std::string>("Test Adapter"); };
        // The platform is made later, from inside the host, and uses this fixture's calls and dir;
        // both must outlive the host.
        o.createPlatform = [this] { return std::make_unique<Platform>(calls, dir.Path(), true); };
        o.services.settings = std::make_unique<Settings>(calls);
        host = std::make_unique<EngineSystem>(std::move(o));
        host->Initialize();
        EXPECT_TRUE(RunUntilLoaded(*host));
    }
    ~HostParticlesGL() override
    {
        // Content is unloaded while the host still exists, and the host goes before the calls and
        // the directory it was given.
        host->UnloadContent();
        host.reset();
    }

    // Declared before host, so that host is destroyed first.
    TestSupport::TempDir dir;
    Calls calls;
    std::unique_ptr<EngineSystem> host;
};

} // namespace

TEST_F(HostParticlesGL, TheSetIsBuiltFromTheLoadedParticlesSheetAndTheHostsServices)
{
    RandomWorld game(*host, calls, "world");
    // Declared ahead of the world that is given them, so they are destroyed after it.
    std::vector<Zividuz::Physics::RaycastResult> results;
    std::vector<Zividuz::Physics::Body*> bodies;
    EngineOnlyWorld world(game, results, bodies);
    ParticleSystemSet set(world);
    // The stub's counter shows how many lights the set's construction asked for.
    EXPECT_EQ(world.lights, 101); // the pilots and the discharge flash
    // Addresses are compared: the world must hand out the host's own collection, not an equal
    // copy.
    EXPECT_EQ(&world.Sprites("Particles/flame_pilot"), &(*host->Sprites())["Particles/flame_pilot"]);
    EXPECT_GT(world.Sprites("Particles/casings").Count(), 1);
    EXPECT_THROW(world.Sprites("Particles/none"), Zividuz::Engine::KeyNotFoundException);

    EXPECT_EQ(&world.Duties(), &host->Duties());
    EXPECT_EQ(world.FrameCounter(), host->CurrentFrame());
    EXPECT_EQ(world.Sounds(), host->SoundSystem());
    const Zividuz::Engine::IPerformanceMeter* meter = host->Meter();
    // Without a meter the world reports 0 seconds.
    EXPECT_EQ(world.LastFrameSeconds(), meter ? meter->updateTime + meter->renderTime : 0.0);
    using Zividuz::Gameplay::Affiliations;
    using Zividuz::Gameplay::AffiliationType;
    // One pair across sides, one within a side and one with no side; the world takes plain numbers
    // and must answer as the typed rule does.
    for (const auto& [a, b] : {std::pair{AffiliationType::HUMANS, AffiliationType::MONSTERS},
                              std::pair{AffiliationType::MONSTERS, AffiliationType::MONSTERS},
                              std::pair{AffiliationType::NONE, AffiliationType::HUMANS}})
        EXPECT_EQ(world.CanInflictDamage(static_cast<uint32_t>(a), static_cast<uint32_t>(b)),
                  Affiliations::CanInflictDamage(a, b));
    Zividuz::Scene::MaterialType material{};
    EXPECT_FALSE(world.GetForegroundMaterial(Vector2(8, 8), material)); // no level
    for (const auto layer : {Zividuz::Gameplay::ParticleLayer::FOREGROUND, Zividuz::Gameplay::ParticleLayer::BACKGROUND}) {
        EXPECT_FALSE(world.IsInsideCollision(layer, Vector2(8, 8)));
        EXPECT_EQ(world.TileAt(layer, Vector2(8, 8)), nullptr);
    }
    // Nothing to compare: the call passes by returning without a level to mark.
    world.AddFilth(Vector2(8, 8), Zividuz::Scene::MaterialType::BLOOD, 16);
    world.ShakeCamera(5.0f, 0.3f); // no camera: nothing
    Zividuz::Engine::Camera camera(*host);
    // The world only borrows the camera through a raw pointer. It is set back to null below,
    // because this local camera is destroyed before game is.
    game.camera = &camera;
    world.ShakeCamera(25.0f, 0.3f);
    EXPECT_FLOAT_EQ(camera.ShakeAmplitude(), 25.0f);
    game.camera = nullptr;

    set.Flames().AddParticle(Vector2(10, 10), Vector2(0, -1), 0.0f, nullptr, 1.0f);
    // The world hands out this same duties object, as checked above, so the reset reaches the
    // set's update.
    host->Duties().Reset();
    set.Update();
    EXPECT_EQ(set.Flames().UsedParticles(), 1);
}

// The effects of the sheet's blood, lightning and rubble art drawn through the host's batches
// into a small target: a red droplet, a bright bolt and a tinted rubble chunk show where they
// were spawned; a bubble and a sprite-less fragment line share the passes.
TEST_F(HostParticlesGL, BloodBoltsBubblesAndFragmentsDrawThroughTheHostsBatches)
{
    Zividuz::Engine::EngineMath::InitLookupTables(); // as the program does before the host starts
    RandomWorld game(*host, calls, "world");
    std::vector<Zividuz::Physics::RaycastResult> results;
    std::vector<Zividuz::Physics::Body*> bodies;
    EngineOnlyWorld world(game, results, bodies);
    ParticleSystemSet set(world);

    using Framework::Color;
    // The effects stand apart across the 160 x 60 target, at x = 20, 60, 100 and 130, so that each
    // box searched below holds the effect it is meant for. The corner at (150, 55) is left empty
    // for the last check.
    set.Blood().AddParticle(Vector2(20, 20), Vector2(3, 0), Vector2(1, 1), Color(220, 0, 0), 0.0f, nullptr, 5.0f);
    set.SpawnDischarge(Vector2(60, 10), Vector2(60, 40), Vector2(0, 1), Vector2(0, 0), 30, 5.0f, 0.0f, 2);
    set.BubbleInvDepth()[0] = 0.5f / 0.6f; // full size at the surface
    set.Bubbles().AddParticle(Vector2(100, 20), Vector2(0, 0), 0.0f, nullptr, 5.0f);
    set.Rubble().AddParticle(Vector2(130, 20), Vector2(0, 0), Color(255, 255, 0), 0.0f, nullptr, 5.0f);
    set.Generic().AddParticle(Vector2(20, 40), Vector2(0, 0), Vector2(1, 1), Color(255, 0, 255), 0.0f, nullptr, 5.0f);
    host->Duties().Reset();
    set.Update(); // a droplet is as long as the way it has flown

    constexpr int w = 160, h = 60;
    Framework::GraphicsDevice& device = host->GraphicsDevice();
    Zividuz::Graphics::BatchManager& batches = *host->Batches();
    Framework::RenderTarget2D target(device, w, h, false, Framework::SurfaceFormat::Color,
                                     Framework::DepthFormat::Depth24);
    device.SetRenderTarget(&target);
    device.Clear(Framework::ClearOptions::All, Color::Black(), 1.0f, 0);
    device.SetBlendState(Framework::BlendState::AlphaBlend());
    device.SamplerStates()[0] = Framework::SamplerState::PointClamp();
    // The set draws inside an open layer: render data, viewport and matrix are set first, then the
    // layer is begun, both passes run, and the layer is ended before the frame is validated.
    batches.CleanUp();
    batches.UpdateRenderData({0, 0}, 0.0f, 0.0, {});
    batches.SetViewport({0, 0, w, h});
    batches.UpdateRenderTargetMatrix(); // the world's camera over the target, as a frame sets it
    batches.BeginLayer(static_cast<int>(Zividuz::Graphics::BatchLayer::FOREGROUND_0));
    Zividuz::Gameplay::BatchManagerParticleBatches passes(batches, device);
    set.Draw(passes);
    // Additive effects come second, so they brighten what the first pass has drawn.
    set.DrawAdditive(passes);
    batches.EndLayer();
    batches.ValidateFrameEnd();

    Zividuz::Engine::Image frame;
    frame.width = w;
    frame.height = h;
    // GetData fills a span and cannot grow it, so the 160 * 60 = 9600 pixels must exist first.
    frame.pixels.resize(static_cast<size_t>(w * h));
    target.GetData(std::span<Color>(frame.pixels));
    // The target is a local of this test and must not stay bound to the device.
    device.SetRenderTarget(nullptr);
    // The picture is for a person to look at; the checks below use the pixels in memory.
    Zividuz::Engine::WritePng(std::filesystem::path(testing::TempDir()) / "ParticlesGL_effects.png", frame);

    // The brightest pixel of a box around a spot.
    auto around = [&](int cx, int cy, int r, auto score) {
        // Black is the starting point: a box where nothing scores higher returns black, and among
        // equal scores the first pixel found stays.
        Color best = Color::Black();
        // The box is cut off at the target's edges. For the bolt, centre (60, 25) and reach 16
        // give columns 44 to 76 and rows 9 to 41, which takes in its whole way from y = 10 to 40.
        for (int y = std::max(0, cy - r); y <= std::min(h - 1, cy + r); ++y)
            for (int x = std::max(0, cx - r); x <= std::min(w - 1, cx + r); ++x)
                if (score(frame.At(x, y)) > score(best))
                    best = frame.At(x, y);
        return best;
    };
    // Red minus green favours a red pixel over a merely bright one: (220, 0, 0) scores 220, white
    // scores 0.
    const Color droplet = around(20, 20, 6, [](Color c) { return c.R - c.G; });
    EXPECT_GT(droplet.R, 100);
    EXPECT_LT(droplet.G, 40);
    const Color bolt = around(60, 25, 16, [](Color c) { return c.G + c.B; });
    EXPECT_GT(bolt.B, 150);
    // Yellow scores 510 and white 255, so the tint is found rather than a highlight.
    const Color rubble = around(130, 20, 4, [](Color c) { return c.R + c.G - c.B; });
    EXPECT_GT(rubble.G, 60);
    EXPECT_LT(rubble.B, rubble.G);
    EXPECT_EQ(frame.At(150, 55), Color::Black());
}
