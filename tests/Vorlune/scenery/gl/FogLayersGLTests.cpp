// Fog and water on the real host's device. Fog: the stable sort by kind, one baked buffer per
// run of a texture, the clamped scroll velocities, one draw call per buffer and pass, the
// states left behind, and nothing drawn while the setting is off. Water: the strip drawn in one
// call of 2n − 2 triangles with the effect's parameters and the texture scale in its normals.
#include "../../scene/gl/SceneHostGL.h"
#include "../SceneryWorld.h"

#include "gameplay/objects/scenery/Fog.h"
#include "gameplay/objects/scenery/Water.h"
#include "physics/bodies/WaterBody.h"

#include "graphics/BatchLayer.h"

#include "Effect.h"
#include "EffectParameter.h"
#include "GraphicsDevice.h"
#include "SamplerState.h"

namespace {

using namespace SceneGL;
namespace Objects = Zividuz::Gameplay::Objects;
using Objects::Fog;
using Objects::FogSystem;
using Scene::FogType;

// The scenery's world as the fog sees it: the host's content and the settings flag.
struct FogWorld : SceneryTesting::SceneryWorld {
    // Only pointers are stored, so the content manager must outlive this world. The tests build it
    // after the host has loaded, because it takes the host's own managers.
    FogWorld(CreatureTesting::CreatureWorld& w, Framework::ContentManager& c, Zividuz::Engine::HotReloadManager* r)
        : SceneryWorld(w), content(&c), reload(r)
    {
    }
    Framework::ContentManager* Content() override { return content; }
    Zividuz::Engine::HotReloadManager* HotReload() override { return reload; }
    Framework::ContentManager* content;
    Zividuz::Engine::HotReloadManager* reload;
};

class FogLayersGL : public SceneHostGL {
protected:
    Zividuz::Graphics::BatchManager& Batches() { return *host->Batches(); }
    // The buffers go while the device still exists.
    void TearDown() override
    {
        system.Dispose();
        SceneHostGL::TearDown();
    }
    // Builds a 64 × 32 fog at y 0, sets it up from the world and registers it with the system. The
    // scenery pointer is dereferenced here, so a test must fill it before the first call. The
    // returned reference is to the fog itself and not to the vector's slot, so the tests keep
    // using it after later calls have grown the vector.
    Fog& Make(FogType type, float x, Framework::Point speed = {0, 0}, Framework::Point direction = {0, 0})
    {
        Scene::FogArguments a;
        a.rect = Zividuz::Engine::FloatRect(x, 0, 64, 32);
        a.type = type;
        a.color = Framework::Color(255, 255, 255, 255);
        a.speed = speed;
        a.speedDirection = direction;
        fogs.push_back(Zividuz::Engine::MakeOwned<Fog>());
        fogs.back()->Initialize(*scenery, a);
        system.Add(*fogs.back());
        return *fogs.back();
    }
    CreatureTesting::CreatureWorld creatures;
    // Empty until a test creates it, since it needs the host's content manager, which each test
    // first checks with its assertion on loaded.
    std::unique_ptr<FogWorld> scenery;
    FogSystem system;
    // Owns the fogs. The system's entity list holds their addresses, so they have to stay alive
    // until TearDown has disposed the system.
    std::vector<Zividuz::Engine::Owned<Fog>> fogs;
};

TEST_F(FogLayersGL, AlternatingKindsBakeTwoBuffersAndDrawOneCallEach)
{
    ASSERT_TRUE(loaded);
    scenery = std::make_unique<FogWorld>(creatures, host->Content(), host->HotReload());
    // The kinds are added as layers, clouds, layers, clouds at x 0, 64, 128 and 192. The stable
    // sort turns this into 0, 128, 64, 192, which gives two runs of one texture each; in the order
    // of adding there would be four runs and four draw calls.
    Fog& a = Make(FogType::LAYERS, 0);
    Fog& b = Make(FogType::CLOUDS, 64);
    Fog& c = Make(FogType::LAYERS, 128);
    Make(FogType::CLOUDS, 192);
    ASSERT_NE(a.get_Texture(), nullptr);
    EXPECT_NE(a.get_Texture(), b.get_Texture());
    // Baking comes before the checks of order, textures and buffers, which all look at its result.
    system.Bake(*host->Device());
    ASSERT_EQ(system.Textures().size(), 2u);
    EXPECT_EQ(system.Textures()[0], a.get_Texture());
    EXPECT_EQ(system.Textures()[1], b.get_Texture());
    ASSERT_EQ(system.Buffers().Buffers().size(), 2u);
    // Stable: the two layer fogs keep the map's order.
    EXPECT_EQ(system.entities[0], &a);
    EXPECT_EQ(system.entities[1], &c);

    auto& batches = Batches();
    batches.UpdateRenderData(Framework::Point(0, 0), 0, 70.5, Framework::TimeSpan());
    // The counters are cleared just before drawing, so the two calls counted below are one for
    // each baked buffer and nothing from the set-up.
    host->Device()->ResetMetrics();
    system.DrawTranslucent(batches);
    EXPECT_EQ(host->Device()->Metrics().DrawCount, 2);
    // Drawing must leave texture slot 0 empty and sampler slot 0 on point wrap, so both are
    // checked before anything else draws.
    EXPECT_EQ(host->Device()->Textures()[0], nullptr);
    EXPECT_EQ(host->Device()->SamplerStates()[0], Framework::SamplerState::PointWrap());

    // The flag is switched off after the bake and nothing is baked again, so drawing itself has to
    // look at the setting.
    scenery->fogEnabled = false;
    host->Device()->ResetMetrics();
    system.DrawTranslucent(batches);
    EXPECT_EQ(host->Device()->Metrics().DrawCount, 0);
    EXPECT_EQ(system.Buffers().Buffers().size(), 2u) << "the buffers stay built";
}

TEST_F(FogLayersGL, ScrollSpeedsAreClampedPowersOfTwo)
{
    ASSERT_TRUE(loaded);
    scenery = std::make_unique<FogWorld>(creatures, host->Content(), host->HotReload());
    // On each axis the expected value is the direction held to −1 … 1, divided by two to the power
    // of the speed, with the speed capped at 6. Here x has speed 10, taken as 6, and direction 5,
    // taken as 1, which gives 1/64; y has speed 0 and direction −1, which gives −1.
    EXPECT_EQ(Make(FogType::RAIN, 0, {10, 0}, {5, -1}).ScrollVelocity(), Framework::Vector2(1.0f / 64, -1));
    // Speed 6 is the cap itself and gives the same 1/64 as 10 did; speed 2 gives 1/4.
    EXPECT_EQ(Make(FogType::SNOW, 0, {6, 2}, {1, 1}).ScrollVelocity(), Framework::Vector2(1.0f / 64, 0.25f));
    // A direction of 0 stops the axis whatever its speed, even a negative one.
    EXPECT_EQ(Make(FogType::UNIFORM, 0, {-3, 0}, {0, 1}).ScrollVelocity(), Framework::Vector2(0, 1));
    EXPECT_EQ(Scene::ParseFogType("snow"), FogType::SNOW);
    // A name that matches no kind falls back to the layers, while the lower-case name above is
    // recognised.
    EXPECT_EQ(Scene::ParseFogType("Mist"), FogType::LAYERS);
}

TEST_F(FogLayersGL, APoolDrawsItsStripInOneCallWithItsEffect)
{
    ASSERT_TRUE(loaded);
    scenery = std::make_unique<FogWorld>(creatures, host->Content(), host->HotReload());
    auto pool = Zividuz::Engine::MakeOwned<Objects::Water>();
    pool->Initialize(*scenery, {40, 100}, 128, 48, 0, 0, false, 0);
    ASSERT_NE(pool->WaterEffect(), nullptr);
    // The count is taken from the body, so the checks below hold for whatever number of wave
    // points the pool's width leads to.
    const auto n = static_cast<int64_t>(pool->Body().wavePoints.size());
    // "Textures/Water" is 64 × 64: u = 4n / 64, v = 48 / 64.
    EXPECT_FLOAT_EQ(pool->WaterPoints().back().Normal.X, 4.0f * static_cast<float>(n) / 64.0f);
    // Vertex 0 is on the bottom edge, so its v is the full height of 48 over the texture's 64.
    EXPECT_FLOAT_EQ(pool->WaterPoints()[0].Normal.Y, 48.0f / 64.0f);
    // One height is changed before drawing, to show that Draw carries the current wave into the
    // vertices. The vertices come in pairs of bottom and top, so wave point 3 has its top at index
    // 2 · 3 + 1 = 7.
    pool->Body().wavePoints[3] = -4.0f;
    auto& batches = Batches();
    batches.UpdateRenderData(Framework::Point(0, 0), 1.0f, 10.0, Framework::TimeSpan());
    batches.BeginLayer(static_cast<int>(Zividuz::Graphics::BatchLayer::FOREGROUND_2));
    host->Device()->ResetMetrics();
    pool->Draw(batches);
    batches.EndLayer();
    EXPECT_EQ(host->Device()->Metrics().DrawCount, 1);
    // Each of the n wave points gives two vertices, and a strip of 2n vertices makes 2n − 2
    // triangles.
    EXPECT_EQ(host->Device()->Metrics().PrimitiveCount, 2 * n - 2);
    // The pool's top is at y 100 and the wave height is −4, so the vertex lands on 96; its v moves
    // by the same −4 over 64.
    EXPECT_FLOAT_EQ(pool->WaterPoints()[7].Position.Y, 96.0f) << "the top follows the wave";
    EXPECT_FLOAT_EQ(pool->WaterPoints()[7].Normal.Y, -4.0f / 64.0f);
    const Framework::EffectParameterCollection& parameters = pool->WaterEffect()->Parameters();
    ASSERT_NE(parameters["Time"], nullptr);
    EXPECT_FLOAT_EQ(parameters["Time"]->GetValueSingle(), 0.2f);
    // The pool is local to this test and TearDown knows nothing of it, so it is disposed here
    // while the device still exists.
    pool->Dispose();
}

} // namespace
