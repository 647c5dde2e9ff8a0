// The water room played through the real game: the creature falls into the pool and splashes
// it, the pool's node raises the water, the bolt's flash brightens the sky, the fog is baked in
// two runs, and the same run played twice ends in the same state.
#include "PlayRun.h"

#include "engine/camera/Camera.h"
#include "engine/services/GameSystem.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/scenery/Fog.h"
#include "gameplay/objects/scenery/LightningBolt.h"
#include "gameplay/objects/scenery/RainSplashes.h"
#include "gameplay/objects/scenery/Water.h"
#include "physics/Body.h"
#include "physics/PhysicsSystem.h"
#include "physics/bodies/WaterBody.h"
#include "scene/Chamber.h"
#include "scene/Level.h"

#include <gtest/gtest.h>


#include <algorithm>
#include <cmath>
#include <map>
#include <string>

namespace {

using Zividuz::Engine::EngineSystem;
using namespace Zividuz::Gameplay::Objects;
using Framework::Vector2;

constexpr uint64_t raiseStep = 200;
constexpr uint64_t risenStep = raiseStep + 80;
// The bolt's third flash of its second cell (the seeded generator's), and a second later.
constexpr uint64_t flashStep = 214;
constexpr uint64_t darkStep = flashStep + 60;

Water* Pool(EngineSystem& host, bool hot = false)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
    if (!level)
        return nullptr;
    for (Zividuz::Scene::LevelWater* water : level->water)
        if (auto* pool = dynamic_cast<Water*>(water); pool && pool->get_IsHotSpring() == hot)
            return pool;
    return nullptr;
}

template <class TSystem>
TSystem* SystemOf(EngineSystem& host)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
    Zividuz::Scene::Chamber* chamber = level ? level->GetChamber(Vector2(256, 200)) : nullptr;
    if (!chamber)
        return nullptr;
    for (const auto& system : chamber->AllSystems())
        if (auto* found = dynamic_cast<TSystem*>(system.get()))
            return found;
    return nullptr;
}

struct Seen {
    bool found = false;
    float surface = 0, level = 0;
    float disturbance = 0; // the largest wave height within 32 px of the creature's column
    bool submerged = false; // a body of the creature reports the pool's depth
    int32_t flashes = 0;
    std::size_t fogRuns = 0;
    Vector2 screen;
};

float Brightness(const TestSupport::PlayResult& result, uint64_t step, Vector2 screen, int x0, int y0, int x1, int y1)
{
    const auto& image = result.Frame(step).lowRes;
    double sum = 0;
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const int sx = x - static_cast<int>(screen.X), sy = y - static_cast<int>(screen.Y);
            if (sx < 0 || sy < 0 || sx >= image.width || sy >= image.height)
                continue;
            const Framework::Color c = image.At(sx, sy);
            sum += c.R + c.G + c.B;
            ++n;
        }
    return n ? static_cast<float>(sum / n) : -1.0f;
}

} // namespace

TEST(PlayWaterAndWeather, TheCreatureSplashesIntoThePoolTheWaterRisesAndTheBoltLightsTheSky)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "water"};
    run.worldModes = true;
    std::map<uint64_t, Seen> seen;
    int32_t flashes = 0;
    float lastCharge = 0;
    std::vector<uint64_t> flashSteps;
    run.eachStep = [&](EngineSystem& host, uint64_t step) {
        Water* pool = Pool(host);
        if (!pool)
            return;
        // The bodies are read once the step's collision pass is back.
        host.CurrentSystem()->Physics()->SynchronizeWithMainThread();
        Seen s;
        s.found = true;
        s.surface = pool->Rect().position.Y;
        s.level = pool->Level().current;
        const auto& heights = pool->Body().wavePoints;
        for (std::size_t i = 48; i < 80 && i < heights.size(); ++i) // x 320 .. 448 from the pool's left at 128
            s.disturbance = std::max(s.disturbance, std::abs(heights[i - 16]));
        for (Zividuz::Physics::Body* body : host.CurrentSystem()->Physics()->DynamicBodies())
            if (body->GetFluidSubmergence().fluidType == Zividuz::Physics::FluidType::WATER &&
                body->GetFluidSubmergence().depth > 0)
                s.submerged = true;
        if (auto* bolts = SystemOf<LightningBoltSystem>(host); bolts && !bolts->entities.empty()) {
            LightningBolt* bolt = bolts->entities[0];
            if (bolt->CurrentCharge() < lastCharge && bolt->DischargeIntensity() > 0) {
                ++flashes;
                flashSteps.push_back(step);
            }
            lastCharge = bolt->CurrentCharge();
        }
        s.flashes = flashes;
        if (auto* fogs = SystemOf<FogSystem>(host))
            s.fogRuns = fogs->Textures().size();
        s.screen = host.CurrentSystem()->Camera()->DisplayPositionFloat();
        seen[step] = s;
        if (step == raiseStep)
            pool->State()->SetState(1.0f);
    };
    run.capture = {raiseStep, risenStep, flashStep, darkStep};
    const TestSupport::PlayResult result = run.Play(300);
    ASSERT_TRUE(seen[1].found) << result.log;
    EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;

    // Falling in: the surface around the creature's column moves and its bodies are under water.
    bool splashed = false, under = false;
    for (uint64_t step = 1; step < raiseStep; ++step) {
        splashed = splashed || seen[step].disturbance > seen[1].disturbance + 1.0f;
        under = under || seen[step].submerged;
    }
    EXPECT_TRUE(splashed);
    EXPECT_TRUE(under);

    // Raised at raiseStep: 16 px up at 16 px/s, a second later.
    EXPECT_FLOAT_EQ(seen[raiseStep].surface, 272.0f);
    EXPECT_NEAR(seen[raiseStep + 30].level, 0.5f, 0.05f);
    EXPECT_FLOAT_EQ(seen[risenStep].surface, 256.0f);
    EXPECT_FLOAT_EQ(seen[risenStep].level, 1.0f);
    const float before = Brightness(result, raiseStep, seen[raiseStep].screen, 136, 264, 376, 270);
    const float after = Brightness(result, risenStep, seen[risenStep].screen, 136, 264, 376, 270);
    EXPECT_NE(before, after) << "the row above the old surface now shows water";

    // The bolt flashed at the fixed step: the sky is brighter then than a second later.
    EXPECT_NE(std::find(flashSteps.begin(), flashSteps.end(), flashStep), flashSteps.end());
    const float lit = Brightness(result, flashStep, seen[flashStep].screen, 40, 20, 600, 100);
    const float dark = Brightness(result, darkStep, seen[darkStep].screen, 40, 20, 600, 100);
    EXPECT_GT(lit, dark + 5.0f);

    // Fogs of two kinds in alternation: two baked runs.
    EXPECT_EQ(seen[1].fogRuns, 2u);

    // The picture of the creature in the pool is kept with the test output.
    TestSupport::WriteFrames(result, TestSupport::TestOutputDir(),
                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
}

TEST(PlayWaterAndWeather, TheSameRunPlayedTwiceEndsInTheSameState)
{
    std::optional<uint64_t> hashes[2];
    for (auto& hash : hashes) {
        TestSupport::PlayRun run;
        run.arguments = {"-level", "water"};
        run.worldModes = true;
        const TestSupport::PlayResult result = run.Play(300);
        EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;
        hash = result.stateHash;
    }
    ASSERT_TRUE(hashes[0].has_value());
    EXPECT_EQ(hashes[0], hashes[1]);
}
