// The nest's drawing on a device: its glow effect's parameters through the reloadable content
// (a mod's effect may lack some), the glow read back from a depth-buffered target, its light,
// and the goal's look of an overworld entry.
#include "../../graphics/gl/BatchGLSupport.h"
#include "../HiveWorld.h"

#include "ContentManager.h"
#include "Effect.h"
#include "EffectParameter.h"
#include "RenderTarget2D.h"
#include "TestSupport.h"
#include "engine/content/HotReloadManager.h"
#include "engine/content/HotReloadMonoAsset.h"
#include "engine/content/ReloadableContentManager.h"
#include "graphics/sprites/Spritesheet.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using namespace CreatureTesting;
namespace Graphics = Zividuz::Graphics;

namespace {

constexpr Vector2 nestAt{200, 216};
const Framework::Color glowGreen(0, 255, 0, 255);

// A glow effect that paints its texels pure green, with the uniforms asked for.
std::string GlowShader(bool matrix, bool texture, bool sine)
{
    std::string text = "#common\n";
    text += matrix ? "uniform mat4 WorldViewProjection;\n" : "";
    text += "#vertex\nin vec4 inPosition;\nin vec4 inColor;\nin vec2 inTexCoord;\nout vec2 uv;\nvoid VertexMain()\n{\n";
    text += matrix ? "    gl_Position = WorldViewProjection * inPosition;\n" : "    gl_Position = inPosition;\n";
    text += "    uv = inTexCoord;\n}\n#fragment\n";
    text += texture ? "uniform sampler2D Texture;\n" : "";
    text += sine ? "uniform float Sine;\n" : "";
    text += "in vec2 uv;\nout vec4 outColor;\nvoid FragmentMain()\n{\n";
    text += texture ? "    vec4 c = texture(Texture, uv);\n" : "    vec4 c = vec4(1.0);\n";
    text += sine ? "    c.a *= step(-100.0, Sine);\n" : "";
    text += "    if (c.a == 0.0)\n        discard;\n    outColor = vec4(0.0, 1.0, 0.0, 1.0);\n}\n";
    return text;
}

struct HiveDrawing : ::testing::Test {
    Graphics::GLTesting::DeviceGame game;
    Framework::GraphicsDevice& device = *game.graphics.GraphicsDevice();
    Graphics::GLTesting::TestBatchHost host{device};
    Graphics::BatchManager batches{host};
    std::unique_ptr<Framework::Texture2D> page = Graphics::GLTesting::SolidTexture(device, Framework::Color::White(), 4, 4);
    TestSupport::TempDir root;
    Framework::ContentManager content{root.Path().string(), &device};
    Zividuz::Engine::ReloadableContentManager reloadable{content};
    Zividuz::Engine::HotReloadManager hot{reloadable};
    CreatureWorld world;
    HiveWorld hive{world};
    std::unique_ptr<HivePlace> place = std::make_unique<HivePlace>();

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        // Every picture is solid white here: what the glow adds is told by its colour.
        Graphics::FastSpriteBatch::SpriteSheet* sheet =
            &batches.FastSprites()->GetSpriteSheet(*page, Graphics::BatchSpriteUse::DISPLAYED);
        for (const char* name : {"Monsters", "Objects"})
            world.sprites.GetSpritesheet(name).SetSpriteSheet(sheet);
        hive.covers[HivePlace::coverName] = 4;
        hive.loadGlowEffect = [this] { return hot.LoadWatched<Framework::Effect>(HivePlace::glowEffectPath); };
    }
    void TearDown() override
    {
        world.physics.SynchronizeWithMainThread();
        if (place)
            place->Dispose();
    }
    void WriteGlow(bool matrix, bool texture, bool sine)
    {
        const auto file = root.Path() / (std::string(HivePlace::glowEffectPath) + ".glsl");
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::trunc) << GlowShader(matrix, texture, sine);
    }
    HivePlace& Make(bool isEntry = false, bool isOverworldEntry = false)
    {
        place->Initialize(5, hive, isEntry, nestAt, world.level->GetChamber(Vector2(16, 16)), "", false,
                          isOverworldEntry, 3, 0, 0);
        return *place;
    }
    // Reads the effect file anew and announces it, as the reloadable content does.
    void Reload(HivePlace& p)
    {
        Framework::Effect& fresh = hot.Content().Reload<Framework::Effect>(HivePlace::glowEffectPath);
        p.glowEffect->SetAsset(fresh);
        p.glowEffect->RaiseHotReload();
    }
    // The nest drawn into a 64 × 64 depth-buffered target centred on it.
    std::vector<Framework::Color> Drawn(HivePlace& p)
    {
        Framework::RenderTarget2D target(device, 64, 64, false, Framework::SurfaceFormat::Color,
                                         Framework::DepthFormat::Depth16);
        device.SetRenderTarget(&target);
        device.Clear(Framework::ClearOptions::All, Framework::Color::Transparent(), 1.0f, 0);
        batches.CleanUp();
        batches.UpdateRenderData({168, 184}, 1.0f, world.clock.time, {});
        batches.SetViewport({0, 0, 64, 64});
        p.Draw(batches);
        batches.ValidateFrameEnd();
        std::vector<Framework::Color> drawn = Graphics::GLTesting::Read(target);
        device.SetRenderTarget(nullptr);
        return drawn;
    }
    static int Opaque(const std::vector<Framework::Color>& pixels)
    {
        int n = 0;
        for (const Framework::Color& c : pixels)
            n += c.A == 255 ? 1 : 0;
        return n;
    }
    static int Count(const std::vector<Framework::Color>& pixels, Framework::Color color)
    {
        int n = 0;
        for (const Framework::Color& c : pixels)
            n += c == color ? 1 : 0;
        return n;
    }
};

} // namespace

TEST_F(HiveDrawing, TheGlowEffectsParametersFollowTheFileAndEachReload)
{
    struct Case {
        const char* what;
        bool matrix, texture, sine;
    };
    const Case cases[] = {{"all three", true, true, true},
                          {"no Sine", true, true, false},
                          {"no Texture", true, false, true},
                          {"no WorldViewProjection", false, true, true}};
    WriteGlow(true, true, true);
    HivePlace& p = Make();
    for (const Case& c : cases) {
        WriteGlow(c.matrix, c.texture, c.sine);
        Reload(p);
        const Framework::EffectParameterCollection& parameters = p.glowEffect->Asset().Parameters();
        EXPECT_EQ(p.matrixParameter, parameters["WorldViewProjection"]) << c.what;
        EXPECT_EQ(p.textureParameter, parameters["Texture"]) << c.what;
        EXPECT_EQ(p.sineParameter, parameters["Sine"]) << c.what;
        EXPECT_EQ(p.matrixParameter != nullptr, c.matrix) << c.what;
        EXPECT_EQ(p.textureParameter != nullptr, c.texture) << c.what;
        EXPECT_EQ(p.sineParameter != nullptr, c.sine) << c.what;
    }
    // Disposing the nest gives up the wrapper, not the content's effect.
    Framework::Effect& cached = content.Load<Framework::Effect>(HivePlace::glowEffectPath);
    world.physics.SynchronizeWithMainThread();
    p.Dispose();
    EXPECT_EQ(p.glowEffect, nullptr);
    EXPECT_EQ(p.sineParameter, nullptr);
    EXPECT_NO_THROW(static_cast<void>(cached.Parameters()["Texture"]));
    place.reset();
}

// A plain nest glows; an effect the fast sprite batch cannot draw with leaves the glow out and
// everything else drawn, and a missing "Sine" only stays unset. Each holds again after a reload.
TEST_F(HiveDrawing, APlainNestsGlowIsDrawnUnlessItsEffectLacksItsMatrixOrTexture)
{
    struct Case {
        const char* what;
        bool matrix, texture, sine, glows;
    };
    const Case cases[] = {{"all three", true, true, true, true},
                          {"no Sine", true, true, false, true},
                          {"no Texture", true, false, true, false},
                          {"no WorldViewProjection", false, true, true, false},
                          {"all three again", true, true, true, true}};
    WriteGlow(true, true, true);
    HivePlace& p = Make();
    const std::vector<Framework::Color> first = Drawn(p);
    EXPECT_GT(Count(first, glowGreen), 0) << "loaded with the nest";
    for (const Case& c : cases) {
        WriteGlow(c.matrix, c.texture, c.sine);
        Reload(p);
        const std::vector<Framework::Color> drawn = Drawn(p);
        EXPECT_EQ(Count(drawn, glowGreen) > 0, c.glows) << c.what;
        // The glow lies over the body; without it the body shows.
        if (!c.glows) {
            EXPECT_GT(Count(drawn, Framework::Color::White()), 0) << c.what << ": the body is drawn";
        }
    }
}

TEST_F(HiveDrawing, OnlyAPlainNestGlowsAndItsLightJoinsTheFrame)
{
    WriteGlow(true, true, true);
    HivePlace& p = Make(true);
    const std::vector<Framework::Color> drawn = Drawn(p);
    EXPECT_EQ(Count(drawn, glowGreen), 0) << "an entry hive does not glow";
    EXPECT_GT(Opaque(drawn), 0);
    // Corrupted: its light joins the frame's lights with the frame's colour and intensity.
    ASSERT_NE(world.lighting, nullptr);
    ASSERT_EQ(world.lighting->QueuedLights().size(), 1u);
    ASSERT_TRUE(p.light.has_value());
    EXPECT_EQ(world.lighting->QueuedLights()[0], &*p.light);
    EXPECT_EQ(p.light->radius, HivePlace::lightRadius);
    const HivePlace::LightState expected = p.ComputeLight(std::sin(static_cast<float>(world.clock.time) * 1.8f));
    EXPECT_EQ(p.light->color, expected.color);
    EXPECT_FLOAT_EQ(p.light->intensity, expected.intensity);
}

TEST_F(HiveDrawing, AnOverworldEntryDrawsTheGoalsLookAndItsCover)
{
    WriteGlow(true, true, true);
    HivePlace& p = Make(false, true);
    Drawn(p);
    EXPECT_EQ(hive.goalCalls, (std::vector<std::string>{"GetAABB", "DrawAnus", "Draw 0/3"}));
    // With the cover broken the opening's light shines too.
    hive.goalCalls.clear();
    p.overworldProgress = p.CoverFrames() - 1;
    Drawn(p);
    EXPECT_EQ(hive.goalCalls,
              (std::vector<std::string>{"GetAABB", "DrawAnus", "DrawAnusLight 1.000000", "Draw 0/3"}));
    // Culled by the goal's box: nothing is drawn.
    hive.goalCalls.clear();
    hive.view = Zividuz::Engine::AABB(2000, 2000, 2100, 2100);
    Drawn(p);
    EXPECT_EQ(hive.goalCalls, (std::vector<std::string>{"GetAABB"}));
}

TEST_F(HiveDrawing, ACorruptedNestDrawsItsHeartTendrilsAndWormsWithoutFailing)
{
    WriteGlow(true, true, true);
    HivePlace& p = Make(true);
    world.worms = 5;
    p.Update();
    EXPECT_EQ(p.wormsStored, 20);
    // Well after the corruption: hearts, mouth, tendrils and at most eight worms.
    world.clock.time = p.assimilationTime->StartTime() + 6.0;
    const std::vector<Framework::Color> drawn = Drawn(p);
    EXPECT_GT(Opaque(drawn), 0);
    for (std::size_t i = 0; i < HivePlace::maxVerlets; ++i)
        EXPECT_TRUE(p.verletObjects[i].IsFixedA() && p.verletObjects[i].IsFixedB()) << i;
}
