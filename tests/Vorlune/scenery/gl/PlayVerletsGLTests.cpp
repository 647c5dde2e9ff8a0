// The verlets room through the real game: the pinned rope and the catenary keep their pins, the
// plants sway in the room's wind with their leaves, and a plant set alight burns out.
#include "PictureRegion.h"
#include "PlayRun.h"

#include "engine/services/GameSystem.h"
#include "gameplay/objects/verlets/VerletObject.h"
#include "physics/PhysicalPoint.h"
#include "physics/PhysicsSystem.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

namespace {

using TestSupport::Changed;
using TestSupport::Region;

using Framework::Vector2;
using Zividuz::Engine::EngineSystem;
using Zividuz::Gameplay::Objects::VerletObject;

// The picture is at full strength from about step 219; the flame licks the plant for a quarter
// second from step 230, which burns its points out within a second.
constexpr uint64_t beforeBurn = 225, burnFrom = 230, burnTo = 245, swayed = 285, lastStep = 300;

VerletObject* Chain(EngineSystem& host, const char* name)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
    return level ? dynamic_cast<VerletObject*>(level->FindObject(name)) : nullptr;
}

struct Seen {
    bool found = false;
    Vector2 ropeA, ropeB, catenaryA, catenaryB;
    bool burning = false;
    int burnt = 0;
};

// The plant bed as the map places it (the room fills the 640 x 360 picture): stems at x 480 …
// 592, 48 px up from the floor's top at y 320.
constexpr Region bed{470, 262, 136, 58};
constexpr Region burntPlant{526, 262, 6, 58};

// Pixels clearly greener than they are red or blue: the stems' and the leaves' colour.
int Green(const TestSupport::Image& image, Region r)
{
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y)
        for (int x = r.x; x < r.x + r.width; ++x) {
            const Framework::Color c = image.At(x, y);
            n += c.G > c.R + 8 && c.G > c.B + 8 ? 1 : 0;
        }
    return n;
}

struct Played {
    TestSupport::PlayResult result;
    std::map<uint64_t, Seen> seen;
};

Played Play()
{
    Played p;
    TestSupport::PlayRun run;
    run.arguments = {"-level", "verlets"};
    run.worldModes = true;
    run.capture = {beforeBurn, swayed, lastStep};
    run.eachStep = [&p](EngineSystem& host, uint64_t step) {
        if (step < burnFrom || step >= burnTo)
            return;
        // A flame licks every point of the plant, as a flamethrower's would.
        VerletObject* plant = Chain(host, "burn_plant");
        if (!plant || plant->Count() == 0)
            return;
        host.CurrentSystem()->Physics()->SynchronizeWithMainThread();
        plant->userData.back()->_Hurtable_Hurt(Zividuz::Engine::HurtType::FLAME, nullptr, 1.0f, Vector2(0, 0),
                                                  plant->points.back()->Position(), nullptr);
    };
    run.inspect = [&p](EngineSystem& host, uint64_t step) {
        Seen& s = p.seen[step];
        VerletObject *rope = Chain(host, "hanging_rope"), *catenary = Chain(host, "pinned_catenary"),
                     *plant = Chain(host, "burn_plant");
        s.found = rope && catenary && plant && Chain(host, "swinging_chain") && Chain(host, "plant_0");
        if (!s.found)
            return;
        host.CurrentSystem()->Physics()->SynchronizeWithMainThread();
        s.ropeA = rope->A()->Position();
        s.ropeB = rope->B()->Position();
        s.catenaryA = catenary->A()->Position();
        s.catenaryB = catenary->B()->Position();
        s.burning = plant->IsBurning();
        for (float life : plant->burnLife)
            s.burnt += life == 0.0f ? 1 : 0;
    };
    p.result = run.Play(lastStep);
    return p;
}

} // namespace

TEST(PlayVerlets, RopesKeepTheirPinsPlantsSwayWithLeavesAndABurntPlantBurnsOut)
{
    const Played p = Play();
    TestSupport::WriteFrames(p.result, TestSupport::TestOutputDir(), "PlayVerlets");
    EXPECT_EQ(p.result.log.find("ERROR"), std::string::npos) << p.result.log;
    const Seen& early = p.seen.at(beforeBurn);
    ASSERT_TRUE(early.found) << "every chain of the map is in the level";
    // The pins are set before each physics step, whose solve gives them a pixel or two.
    EXPECT_LT((early.ropeA - Vector2(160, 40)).Length(), 3.0f) << "the rope hangs from its pin";
    EXPECT_GT(early.ropeB.Y, early.ropeA.Y + 80) << "and its free end below it";
    EXPECT_LT((early.catenaryA - Vector2(240, 48)).Length(), 3.0f);
    EXPECT_LT((early.catenaryB - Vector2(360, 48)).Length(), 3.0f);

    const auto& a = p.result.Frame(beforeBurn).lowRes;
    const auto& b = p.result.Frame(swayed).lowRes;
    ASSERT_GE(a.width, 640);
    ASSERT_GE(a.height, 360);
    EXPECT_GT(Changed(a, b, bed), 20) << "the wind moves the plants between two frames a second apart";
    EXPECT_GT(Green(a, bed), 100) << "stems and leaves are drawn";

    EXPECT_FALSE(early.burning);
    EXPECT_EQ(early.burnt, 0);
    const Seen& late = p.seen.at(lastStep);
    EXPECT_TRUE(late.burning) << "the flame set the plant alight";
    EXPECT_GT(late.burnt, 0) << "and burnt its points out";
    EXPECT_LT(Green(p.result.Frame(lastStep).lowRes, burntPlant), Green(a, burntPlant))
        << "the burnt plant lost its green";
}

TEST(PlayVerlets, TheSameRunTwiceEndsInTheSameState)
{
    const Played a = Play(), b = Play();
    ASSERT_TRUE(a.result.stateHash.has_value());
    EXPECT_EQ(a.result.stateHash, b.result.stateHash);
}
