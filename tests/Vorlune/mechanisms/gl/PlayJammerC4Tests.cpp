// The kill grid's room played through the real game: a stand-in body on the grid's floor is hurt
// with 1000 INSTAKILL_GRID every 11 steps while the grid is triggered, and the cells glow cyan
// on screen while it fires and go dark once it is disarmed.
#include "PlayRun.h"

#include "engine/camera/Camera.h"
#include "engine/objects/GameObject.h"
#include "engine/objects/HurtType.h"
#include "engine/objects/Interface.h"
#include "engine/services/GameSystem.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/mechanisms/InstakillGrid.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Zividuz::Engine::EngineSystem;
using Zividuz::Gameplay::Objects::InstakillGrid;
using Framework::Vector2;

// The order of these steps carries the test: the firing frame (60) lies between the trigger (30)
// and its release (90), and the dark frame (140) comes 20 steps after the disarming (120). Moving
// one step means checking that its neighbours still enclose it.
constexpr uint64_t idleStep = 20, triggerStep = 30, firingStep = 60, releaseStep = 90, disarmStep = 120,
                   offStep = 140, endStep = 200;

// Stands in for a character and notes only the hurts the test is about. A hurt of another type,
// amount or aggressor is dropped without a trace, so a wrong one shows up as a missing step in
// hurtSteps.
struct Victim : Zividuz::Engine::GameObject {
    Victim() : GameObject(Zividuz::Engine::Interface::HURTABLE) {}
    void _Hurtable_Hurt(Zividuz::Engine::HurtType type, GameObject* aggressor, float amount, Vector2, Vector2,
                        Zividuz::Physics::Body*) override
    {
        if (type == Zividuz::Engine::HurtType::INSTAKILL_GRID && amount == 1000.0f && aggressor == grid)
            hurtSteps.push_back(step);
    }
    InstakillGrid* grid = nullptr;
    // The hurt callback gets no step number, so eachStep writes the current one here first and a
    // hurt is stamped with the latest value.
    uint64_t step = 0;
    std::vector<uint64_t> hurtSteps;
};

// Null when no system runs, it has no level, or the name leads to something other than an
// InstakillGrid; callers skip the step then.
InstakillGrid* Grid(EngineSystem& host)
{
    Zividuz::Engine::GameSystem* game = host.CurrentSystem();
    Zividuz::Scene::Level* level = game ? game->Level() : nullptr;
    return level ? dynamic_cast<InstakillGrid*>(level->FindObject("kill_grid")) : nullptr;
}

// The low-resolution pixels of the grid's cells (world x 384..480, y 208..240).
std::vector<Framework::Color> Cells(const TestSupport::PlayResult& result, uint64_t step, Vector2 origin)
{
    const TestSupport::Image& image = result.Frame(step).lowRes;
    std::vector<Framework::Color> pixels;
    for (int y = 208; y < 240; ++y)
        for (int x = 384; x < 480; ++x) {
            // World to screen: the camera's origin is subtracted. Pixels off the frame are left
            // out, so a grid partly out of view gives fewer than 96 x 32 = 3072 entries, which the
            // size check below catches.
            const int sx = x - static_cast<int>(origin.X), sy = y - static_cast<int>(origin.Y);
            if (sx >= 0 && sy >= 0 && sx < image.width && sy < image.height)
                pixels.push_back(image.At(sx, sy));
        }
    return pixels;
}

} // namespace

TEST(PlayJammerC4, ATriggeredGridHurtsWhatStandsOnItEveryElevenStepsAndGlowsWhileItFires)
{
    TestSupport::PlayRun run;
    run.arguments = {"-level", "jammer_c4"};
    run.worldModes = true;
    run.capture = {idleStep, firingStep, offStep};
    // Declared before the point and the body, which are destroyed first, in reverse order: the
    // body keeps raw pointers to both the point and the victim.
    Victim victim;
    std::unique_ptr<Zividuz::Physics::PhysicalPoint> point;
    std::unique_ptr<Zividuz::Physics::Bodies::SinglePointBody> body;
    bool found = false;
    std::map<uint64_t, Vector2> screens;
    run.eachStep = [&](EngineSystem& host, uint64_t step) {
        victim.step = step;
        if (host.CurrentSystem() && host.CurrentSystem()->Camera())
            screens[step] = host.CurrentSystem()->Camera()->DisplayPositionFloat();
        InstakillGrid* grid = Grid(host);
        if (!grid)
            return;
        if (step == triggerStep) {
            found = true;
            victim.grid = grid;
            // The point (430, 230) lies inside the cells' rectangle, x 384..480 and y 208..240.
            point = std::make_unique<Zividuz::Physics::PhysicalPoint>(Vector2(430, 230), Vector2(), 1.0f, 1.0f, 0.0f);
            body = std::make_unique<Zividuz::Physics::Bodies::SinglePointBody>(host.CurrentSystem()->Physics(),
                                                                              point.get(), 6.0f, 1.0f, true, 1.0f);
            body->collisionFlags = Zividuz::Physics::CollisionMask::CHARACTER;
            // The only link from the physics body to the object that records the hurts.
            body->userData = &victim;
            body->Activate();
            body->UpdateBucketIfActive();
            grid->get_DetectionState()->SetState(1);
        }
        if (step == releaseStep)
            grid->get_DetectionState()->SetState(0);
        if (step == disarmStep)
            grid->State()->SetState(0);
        // The test owns this body, not the level, so its references are dropped while the game is
        // still running, 100 steps before Play's end.
        if (step == endStep && body)
            body->RemoveReferences();
    };
    const TestSupport::PlayResult result = run.Play(300);
    ASSERT_TRUE(found) << result.log;

    // Three hurts give at least two intervals; with fewer than two the loop below would check
    // nothing and pass.
    ASSERT_GE(victim.hurtSteps.size(), 3u) << result.log;
    for (std::size_t i = 1; i < victim.hurtSteps.size(); ++i)
        EXPECT_EQ(victim.hurtSteps[i] - victim.hurtSteps[i - 1], 11u);
    EXPECT_LE(victim.hurtSteps.front(), triggerStep + 1);
    // At 60 steps a second a tenth of a second is 6 steps, and one more is allowed. A first hurt
    // at 31 leads by elevens to 86 and 97, and 97 = 90 + 7 is just within the bound.
    EXPECT_LE(victim.hurtSteps.back(), releaseStep + 7) << "it fires a tenth of a second past the trigger";

    // Each frame is read with the camera origin of its own step, so the same world pixels are
    // compared even if the view moved in between.
    const auto firing = Cells(result, firingStep, screens[firingStep]);
    const auto off = Cells(result, offStep, screens[offStep]);
    ASSERT_EQ(firing.size(), 96u * 32u) << "the grid is in view";
    ASSERT_EQ(off.size(), firing.size());
    // The lit wires: brighter while firing, and cyan (more blue than red) where they changed.
    std::size_t changed = 0;
    // Signed, because a pixel with more red than blue counts against the sum.
    long blueOverRed = 0;
    for (std::size_t i = 0; i < firing.size(); ++i) {
        if (firing[i] == off[i])
            continue;
        ++changed;
        blueOverRed += static_cast<long>(firing[i].B) - static_cast<long>(firing[i].R);
    }
    // A tenth of 3072 is 307 in whole numbers, so at least 308 pixels must differ.
    EXPECT_GT(changed, firing.size() / 10) << "the firing wires glow, and go dark once disarmed";
    EXPECT_GT(blueOverRed, 0) << "the glow is cyan";
    EXPECT_EQ(result.log.find("ERROR"), std::string::npos) << result.log;
}
