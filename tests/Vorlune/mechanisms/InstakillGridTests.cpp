// Instant-kill grids over the headless creature room: the cell layout, the hurting passes of a
// triggered grid, a one-step pulse, disarming, and the shocks shown on at most four victims.
#include "PowerWorld.h"

#include "../saves/SaveRoundTrip.h"

#include "engine/objects/HurtType.h"
#include "engine/objects/Interface.h"
#include "gameplay/objects/mechanisms/InstakillGrid.h"
#include "gameplay/objects/mechanisms/MechanismSavedTypes.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "saves/DataModelCache.h"
#include "saves/SavedTypes.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace MechanismTesting;
using Zividuz::Engine::Interface;
using Zividuz::Physics::Body;
using Zividuz::Physics::PhysicalPoint;
using Zividuz::Physics::Bodies::SinglePointBody;
using Objects::InstakillGrid;
namespace Saves = Zividuz::Saves;

namespace {

struct Victim : Engine::GameObject {
    explicit Victim(uint32_t capabilities = Interface::HURTABLE) : GameObject(capabilities) {}
    void _Hurtable_Hurt(Engine::HurtType type, GameObject* aggressor, float amount, Vector2, Vector2, Body*) override
    {
        hurts.push_back({type, aggressor, amount});
    }
    struct Hurt {
        Engine::HurtType type;
        GameObject* aggressor;
        float amount;
    };
    std::vector<Hurt> hurts;
};

struct Grids : PowerRoom {
    // The body is given plain pointers to the point and the owner, so the order of the members
    // matters: they are destroyed in reverse, the body first. Each is on the heap, so the
    // reference Stand returns stays valid when the vector grows.
    struct Standing {
        std::unique_ptr<Victim> owner;
        std::unique_ptr<PhysicalPoint> point;
        std::unique_ptr<SinglePointBody> body;
    };
    std::vector<Standing> standing;

    void SetUp() override
    {
        PowerRoom::SetUp();
        for (const char* name : {"Objects/grid_off", "Objects/grid_armed", "Objects/grid_action"})
            world.Sprites(name).SetSpriteSheet(&sheet);
    }
    InstakillGrid& MakeGrid(Vector2 topLeft = Vector2(192, 160), Vector2 size = Vector2(64, 40), bool isOn = true)
    {
        grids.push_back(Engine::MakeOwned<InstakillGrid>());
        return grids.back()->Initialize(mech, topLeft, size, isOn);
    }
    Victim& Stand(Vector2 at, uint32_t capabilities = Interface::HURTABLE)
    {
        Standing s;
        s.owner = std::make_unique<Victim>(capabilities);
        s.point = std::make_unique<PhysicalPoint>(at, Vector2(), 1.0f, 1.0f, 0.0f);
        s.body = std::make_unique<SinglePointBody>(&world.physics, s.point.get(), 4.0f, 1.0f, true, 1.0f);
        s.body->collisionFlags = Zividuz::Physics::CollisionMask::CHARACTER;
        // userData leads from the body back to its victim. With capabilities of 0 the object
        // stands in the cells like the others but cannot be hurt.
        s.body->userData = s.owner.get();
        // Active but static: it stands where it is put, in its buckets.
        s.body->Activate();
        s.body->UpdateBucketIfActive();
        standing.push_back(std::move(s));
        return *standing.back().owner;
    }
    // One game step, then the grid's.
    bool Step(InstakillGrid& grid)
    {
        world.Step(1);
        return grid.Update();
    }
    void TearDown() override
    {
        // The bodies were made against world.physics, so they give up their references before the
        // room is torn down.
        for (Standing& s : standing)
            s.body->RemoveReferences();
        PowerRoom::TearDown();
    }
    std::vector<Engine::Owned<InstakillGrid>> grids;
};

// The size is rounded up to whole cells, so 64 by 40 becomes two columns and two rows, 64 by 64. A
// is the centre of the first cell, 192 + 16 = 208, and B is A plus the rounded size, 208 + 64 =
// 272, which lies half a cell past the box's edge at 256.
TEST_F(Grids, CellsRunUpToWholeThirtyTwoPixelCellsWithARedLightAtEachTopLeftCorner)
{
    const InstakillGrid& grid = MakeGrid(Vector2(192, 160), Vector2(64, 40));
    EXPECT_EQ(grid.AX(), 208);
    EXPECT_EQ(grid.AY(), 176);
    EXPECT_EQ(grid.BX(), 272);
    EXPECT_EQ(grid.BY(), 240);
    EXPECT_EQ(grid.Columns(), 2);
    const Engine::AABB& box = grid.Box();
    EXPECT_EQ((std::vector<float>{box.minX, box.minY, box.maxX, box.maxY}), (std::vector<float>{192, 160, 256, 224}));
    if (world.Lighting()) {
        // Four cells give four lights, stored row by row: index 1 is one column to the right,
        // index 2 begins the second row.
        ASSERT_EQ(grid.Lights().size(), 4u);
        EXPECT_EQ(grid.Lights()[1].Position(), Vector2(224, 160));
        EXPECT_EQ(grid.Lights()[2].Position(), Vector2(192, 192));
    }
}

// The first firing step hurts and the next pass comes eleven steps later: 1, 12, 23. The victim at
// x 300 is past the box's edge at 256; the prop is inside it but lacks the hurtable capability.
TEST_F(Grids, ATriggeredGridHurtsWhatStandsInItsCellsEveryElevenSteps)
{
    InstakillGrid& grid = MakeGrid();
    Victim& inside = Stand(Vector2(230, 200));
    Victim& outside = Stand(Vector2(300, 200));
    Victim& prop = Stand(Vector2(210, 180), 0);
    world.Step(1);
    grid.get_DetectionState()->SetState(1);
    std::vector<int> hurtOn;
    for (int step = 1; step <= 23; ++step) {
        const std::size_t before = inside.hurts.size();
        EXPECT_TRUE(Step(grid));
        if (inside.hurts.size() > before)
            hurtOn.push_back(step);
    }
    EXPECT_EQ(hurtOn, (std::vector<int>{1, 12, 23}));
    ASSERT_FALSE(inside.hurts.empty());
    EXPECT_EQ(inside.hurts[0].type, Engine::HurtType::INSTAKILL_GRID);
    EXPECT_EQ(inside.hurts[0].amount, 1000.0f);
    EXPECT_EQ(inside.hurts[0].aggressor, &grid);
    EXPECT_TRUE(outside.hurts.empty());
    EXPECT_TRUE(prop.hurts.empty());
}

// A tenth of a second is six steps at 60 a second, shorter than the eleven between two passes, so
// the firing that outlasts the trigger brings no second hurt.
TEST_F(Grids, AOneStepPulseHurtsOnceAndKeepsFiringForATenthOfASecond)
{
    InstakillGrid& grid = MakeGrid();
    Victim& inside = Stand(Vector2(230, 200));
    world.Step(1);
    grid.get_DetectionState()->SetState(1);
    EXPECT_TRUE(Step(grid));
    grid.get_DetectionState()->SetState(0);
    // Starts at 1 for the step already taken. The limit of 60 ends the loop even if the grid keeps
    // firing, and the step that returns false is also the one that resets the count.
    int firing = 1;
    while (firing < 60 && Step(grid))
        ++firing;
    EXPECT_EQ(inside.hurts.size(), 1u);
    EXPECT_GE(firing, 5);
    EXPECT_LE(firing, 8);
    EXPECT_EQ(grid.HurtAccumulator(), 0) << "an armed step without firing starts the count again";
}

// The detection state stays on throughout; just the arming changes. Three steps bring the count to
// 3 and the disarmed step keeps it. Eight armed steps then use up the rest of the eleven without a
// hurt, and the ninth brings the next pass.
TEST_F(Grids, DisarmingStopsAtOnceAndTheCountWaitsForTheGridToBeArmedAgain)
{
    InstakillGrid& grid = MakeGrid();
    Victim& inside = Stand(Vector2(230, 200));
    world.Step(1);
    grid.get_DetectionState()->SetState(1);
    for (int i = 0; i < 3; ++i)
        Step(grid);
    grid.State()->SetState(0);
    EXPECT_FALSE(Step(grid));
    EXPECT_EQ(grid.HurtAccumulator(), 3);
    grid.State()->SetState(1);
    for (int i = 0; i < 8; ++i)
        Step(grid);
    EXPECT_EQ(inside.hurts.size(), 1u);
    Step(grid);
    EXPECT_EQ(inside.hurts.size(), 2u) << "the pass comes when the kept count wraps";
}

TEST_F(Grids, AllVictimsAreHurtButOnlyFourAreShocked)
{
    InstakillGrid& grid = MakeGrid(Vector2(160, 160), Vector2(128, 64));
    std::vector<Victim*> victims;
    // The victims stand from x 170 to 270, within the box that runs from 160 to 288, so a missing
    // shock cannot come from a victim outside the cells.
    for (int i = 0; i < 6; ++i)
        victims.push_back(&Stand(Vector2(170.0f + 20.0f * static_cast<float>(i), 200)));
    world.Step(1);
    grid.get_DetectionState()->SetState(1);
    const std::size_t discharges = world.discharges.size();
    Step(grid);
    for (const Victim* v : victims)
        EXPECT_EQ(v->hurts.size(), 1u);
    EXPECT_EQ(world.discharges.size() - discharges, 4u);
    EXPECT_EQ(mech.plain.size(), 4u);
    for (const AIShot& shot : mech.plain)
        EXPECT_EQ(shot.path, "sounds/weapons/electric_shock");
}

// A width of 100 needs four cells, 128, while a height of 32 is already whole. From A at (112, 80)
// this puts B at (240, 112).
TEST_F(Grids, AGridComesBackWithItsCellsArmingAndTriggerAndFiresAgain)
{
    Saves::DataModelCache cache;
    // Registration comes first because the cache is built from the list of types as it stands at
    // that moment.
    Objects::RegisterMechanismSavedTypes();
    Logic::RegisterSavedTypes();
    cache.Initialize(Saves::SavedTypes::Types());
    InstakillGrid& grid = MakeGrid(Vector2(96, 64), Vector2(100, 32));
    grid.get_DetectionState()->SetState(1);
    Objects::InstakillGridSystem system;
    system.Add(static_cast<Engine::GameObject&>(grid));
    Saves::DataInstances table(&cache);
    ASSERT_EQ(table.Save(&system), 1);
    Saves::DataInstances read = TestSupport::SaveRoundTrip(table, true, cache);
    read.Provide<Objects::IMechanismWorld>(&mech);
    read.InitializeRead(nullptr);
    auto* back = read.Load<Objects::InstakillGridSystem>(1);
    ASSERT_NE(back, nullptr);
    ASSERT_EQ(back->entities.size(), 1u);
    InstakillGrid& b = *back->entities[0];
    EXPECT_EQ((std::vector<int>{b.AX(), b.AY(), b.BX(), b.BY(), b.Columns()}), (std::vector<int>{112, 80, 240, 112, 4}));
    EXPECT_TRUE(b.State()->IsOn());
    ASSERT_NE(b.get_DetectionState(), nullptr);
    EXPECT_TRUE(b.get_DetectionState()->IsOn());
    EXPECT_FALSE(b.IsFiring()) << "the tenth of a second is not carried";
    EXPECT_TRUE(b.Update()) << "the restored trigger fires it again";
}

} // namespace
