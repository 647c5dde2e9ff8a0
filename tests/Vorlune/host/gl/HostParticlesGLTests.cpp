// The particle effect set built over the real host's loaded sheets through the engine's part of
// its world.
#include "../HostDoubles.h"

#include "CLIParser.h"
#include "engine/display/IPerformanceMeter.h"
#include "engine/errors/KeyNotFoundException.h"
#include "engine/math/EngineRandom.h"
#include "gameplay/Affiliations.h"
#include "gameplay/ParticleSetAdapters.h"
#include "gameplay/ParticleSystemSet.h"
#include "graphics/SpriteCollection.h"
#include "graphics/SpritesheetContainer.h"
#include "scene/MaterialType.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace HostTest;
using Framework::Vector2;
using Zividuz::CLIParser;
using Zividuz::Gameplay::GameParticleSetWorld;
using Zividuz::Gameplay::ParticleSystemSet;

namespace {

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
    int32_t CreateLight(const Zividuz::Gameplay::ParticleLightSetup&) override { return ++lights; }
    void ShineLight(int32_t, Vector2, Framework::Color) override {}
    int32_t lights = 0;
};

class HostParticlesGL : public testing::Test {
protected:
    HostParticlesGL()
    {
        CLIParser::Parse({});
        EngineOptions o;
        o.dataRoot = dir.Path();
        o.adapterDescription = [] { return std::optional<std::string>("Test Adapter"); };
        o.createPlatform = [this] { return std::make_unique<Platform>(calls, dir.Path(), true); };
        o.services.settings = std::make_unique<Settings>(calls);
        host = std::make_unique<EngineSystem>(std::move(o));
        host->Initialize();
        EXPECT_TRUE(RunUntilLoaded(*host));
    }
    ~HostParticlesGL() override
    {
        host->UnloadContent();
        host.reset();
    }

    TestSupport::TempDir dir;
    Calls calls;
    std::unique_ptr<EngineSystem> host;
};

} // namespace

TEST_F(HostParticlesGL, TheSetIsBuiltFromTheLoadedParticlesSheetAndTheHostsServices)
{
    RandomWorld game(*host, calls, "world");
    std::vector<Zividuz::Physics::RaycastResult> results;
    std::vector<Zividuz::Physics::Body*> bodies;
    EngineOnlyWorld world(game, results, bodies);
    ParticleSystemSet set(world);
    EXPECT_EQ(world.lights, 100);
    EXPECT_EQ(&world.Sprites("Particles/flame_pilot"), &(*host->Sprites())["Particles/flame_pilot"]);
    EXPECT_GT(world.Sprites("Particles/casings").Count(), 1);
    EXPECT_THROW(world.Sprites("Particles/none"), Zividuz::Engine::KeyNotFoundException);

    EXPECT_EQ(&world.Duties(), &host->Duties());
    EXPECT_EQ(world.FrameCounter(), host->CurrentFrame());
    EXPECT_EQ(world.Sounds(), host->SoundSystem());
    const Zividuz::Engine::IPerformanceMeter* meter = host->Meter();
    EXPECT_EQ(world.LastFrameSeconds(), meter ? meter->updateTime + meter->renderTime : 0.0);
    using Zividuz::Gameplay::Affiliations;
    using Zividuz::Gameplay::AffiliationType;
    for (const auto& [a, b] : {std::pair{AffiliationType::HUMANS, AffiliationType::MONSTERS},
                              std::pair{AffiliationType::MONSTERS, AffiliationType::MONSTERS},
                              std::pair{AffiliationType::NONE, AffiliationType::HUMANS}})
        EXPECT_EQ(world.CanInflictDamage(static_cast<uint32_t>(a), static_cast<uint32_t>(b)),
                  Affiliations::CanInflictDamage(a, b));
    Zividuz::Scene::MaterialType material{};
    EXPECT_FALSE(world.GetForegroundMaterial(Vector2(8, 8), material)); // no level

    set.Flames().AddParticle(Vector2(10, 10), Vector2(0, -1), 0.0f, nullptr, 1.0f);
    host->Duties().Reset();
    set.Update();
    EXPECT_EQ(set.Flames().UsedParticles(), 1);
}
