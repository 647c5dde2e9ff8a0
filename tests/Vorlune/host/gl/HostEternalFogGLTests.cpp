// The eternal fog over the real host: its renderer's static buffers, its pass from a source to
// a destination, and its place as the last stage of the low-resolution screen.
#include "LimeHost.h"

#include "Effect.h"
#include "RenderTarget2D.h"
#include "SpriteBatch.h"
#include "engine/display/IScreen.h"
#include "scene/EternalFogEffect.h"

#include <gtest/gtest.h>

using namespace HostTest;
using Framework::Color;
using Zividuz::Scene::EternalFog;
using Zividuz::Scene::EternalFogEffect;
using Renderer = EternalFogEffect::EternalFogRenderer;

namespace {

// A lime world that schedules the fog on the screen while it draws, as the game world does.
struct FoggyWorld : LimeWorld {
    using LimeWorld::LimeWorld;
    void Draw(float a, float b) override
    {
        LimeWorld::Draw(a, b);
        if (fog)
            Engine().Screen()->SchedulePostprocessingEffect(*fog);
    }
    EternalFogEffect* fog = nullptr;
};

class HostEternalFogGL : public LimeHost {
protected:
    HostEternalFogGL()
    {
        GameModes::createMenu = [this](GameModeParams&) -> Owned<GameSystem> {
            auto made = MakeOwned<FoggyWorld>(*host, calls);
            world = made.get();
            return made;
        };
    }
    Framework::GraphicsDevice& Device() { return host->GraphicsDevice(); }
    // One fog rectangle that covers the picture whatever the camera's matrix.
    static EternalFog Wide(Color color)
    {
        EternalFog fog;
        fog.rectangle = Zividuz::Engine::FloatRect(-4000, -4000, 8400, 8180);
        fog.color = color;
        return fog;
    }
    int64_t DrawFrame(Color* middle = nullptr)
    {
        Device().ResetMetrics();
        host->Draw(Frame(166'666));
        if (middle) {
            std::vector<Color> pixels(400 * 180);
            Device().GetBackBufferData(std::nullopt, std::span<Color>(pixels));
            *middle = pixels[90 * 400 + 200];
        }
        return Device().Metrics().DrawCount;
    }
    FoggyWorld* world = nullptr;
};

} // namespace

TEST_F(HostEternalFogGL, TheRendererBuildsOneBufferPerBatchOfNewQuads)
{
    Load();
    Owned<Renderer> renderer = MakeOwned<Renderer>();
    EXPECT_FALSE(renderer->IsOccupied());
    renderer->Build(Device());
    EXPECT_TRUE(renderer->VertexBuffers().Buffers().empty());
    renderer->Add(Wide(Color::White()));
    renderer->Build(Device());
    renderer->Build(Device()); // nothing new: no buffer
    ASSERT_EQ(renderer->VertexBuffers().Buffers().size(), 1u);
    renderer->Add(Wide(Color::White()));
    renderer->Add(Wide(Color::White()));
    renderer->Build(Device());
    ASSERT_EQ(renderer->VertexBuffers().Buffers().size(), 2u);
    EXPECT_EQ(renderer->VertexBuffers().Buffers()[1]->VertexCount(), 12);
    EternalFogEffect fog(*world);
    fog.Shader().CurrentTechnique().Passes()[0].Apply();
    Device().ResetMetrics();
    renderer->Draw(Device());
    EXPECT_EQ(Device().Metrics().DrawCount, 2);
    fog.Dispose();
    EXPECT_EQ(Device().Metrics().PrimitiveCount, 6);
    renderer->Dispose();
}

TEST_F(HostEternalFogGL, ThePassCopiesTheSceneAddsTheFogAndRestoresTheStates)
{
    Load();
    ASSERT_NE(world, nullptr);
    EternalFogEffect fog(*world);
    EXPECT_EQ(fog.order, Zividuz::Engine::PostprocessingOrder::POST_LUT);
    EXPECT_EQ(static_cast<int>(fog.order), 4);
    EXPECT_EQ(fog.InvDitherDimensions(), Framework::Vector2(0.25f, 0.25f));
    EXPECT_EQ(EternalFogEffect::DitherOffset({-1, -1}), Framework::Vector2(0, 3));
    EXPECT_EQ(EternalFogEffect::DitherOffset({2, 5}), Framework::Vector2(3, 1));
    EXPECT_EQ(EternalFogEffect::DitherScaler({0, 0, 400, 180}, {0.25f, 0.25f}), Framework::Vector2(50, 22.5f));

    Owned<Renderer> empty = MakeOwned<Renderer>(), foggy = MakeOwned<Renderer>();
    foggy->Add(Wide(Color::White()));
    foggy->Build(Device());
    EXPECT_FALSE(fog.IsActive());
    fog.eternalFogsRenderer = empty.get();
    EXPECT_FALSE(fog.IsActive());
    fog.eternalFogsRenderer = foggy.get();
    EXPECT_TRUE(fog.IsActive());
    file->debugEternalFogEnabled.SetValue(false);
    EXPECT_FALSE(fog.IsActive());
    file->debugEternalFogEnabled.SetValue(true);

    Framework::RenderTarget2D source(Device(), 32, 16), destination(Device(), 32, 16);
    Framework::SpriteBatch batch(Device());
    // Without fog the pass only copies the scene; what the copy leaves is the state the fog
    // must give back.
    Framework::RasterizerState afterCopy;
    for (Renderer* renderer : {empty.get(), foggy.get()}) {
        fog.eternalFogsRenderer = renderer;
        Device().SetRasterizerState(Framework::RasterizerState::CullClockwise());
        Device().ResetMetrics();
        fog.Render(Device(), batch, {0, 0, 32, 16}, source, destination);
        // The copy, then one draw per vertex buffer when the chamber has fog.
        EXPECT_EQ(Device().Metrics().DrawCount, renderer == foggy.get() ? 2 : 1);
        EXPECT_EQ(Device().BlendState(), Framework::BlendState::AlphaBlend());
        if (renderer == empty.get())
            afterCopy = Device().RasterizerState();
        else
            EXPECT_EQ(Device().RasterizerState(), afterCopy);
        EXPECT_NE(Device().RasterizerState(), EternalFogEffect::EternalFogRasterizerState());
    }

    // A shader without "DitherOffset" still draws.
    Framework::Effect plain(Device(), R"(#common
uniform mat4 MatrixTransform;
uniform vec2 DitherScaler;
#vertex
in vec4 inPosition;
void VertexMain() { gl_Position = MatrixTransform * inPosition + vec4(DitherScaler * 0.0, 0.0, 0.0); }
#fragment
uniform sampler2D Gradient;
out vec4 outColor;
void FragmentMain() { outColor = texture(Gradient, vec2(0.5)); }
)");
    Framework::Effect& original = fog.Shader();
    fog.ShaderAsset().SetAsset(plain);
    fog.ShaderAsset().RaiseHotReload();
    EXPECT_EQ(plain.Parameters()["DitherOffset"], nullptr);
    Device().ResetMetrics();
    fog.Render(Device(), batch, {0, 0, 32, 16}, source, destination);
    EXPECT_EQ(Device().Metrics().DrawCount, 2);
    fog.ShaderAsset().SetAsset(original);
    fog.ShaderAsset().RaiseHotReload();
    fog.Dispose();
    empty->Dispose();
    foggy->Dispose(); // the chamber's: the effect left it alone
}

TEST_F(HostEternalFogGL, TheScreenRunsTheFogInItsLastStage)
{
    Load();
    ASSERT_NE(world, nullptr);
    Owned<EternalFogEffect> fog = MakeOwned<EternalFogEffect>(*world);
    Owned<Renderer> renderer = MakeOwned<Renderer>();
    renderer->Add(Wide(Color(255, 0, 255, 255)));
    renderer->Build(Device());
    fog->eternalFogsRenderer = renderer.get();

    Color plain, fogged;
    DrawFrame(&plain); // the console panel repaints the start-up lines once
    const int64_t without = DrawFrame(&plain);
    world->fog = fog.get();
    const int64_t with = DrawFrame(&fogged);
    EXPECT_EQ(with, without + 2); // the copy and the fog's one buffer
    EXPECT_TRUE(Near(plain, Color::Lime()));
    EXPECT_GT(fogged.R, plain.R + 100); // the fog's red adds to the lime
    EXPECT_GE(fogged.G, 250);
    world->fog = nullptr;
    fog->Dispose();
    renderer->Dispose();
}
