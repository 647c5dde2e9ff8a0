// The demo's east room through the real host: its upgrade jars (a class jar, an optional
// energy jar and one placed broken), its two cocoons and its grown tentacle, made by the level's
// creators, tracked by the level, drawn, and cracked open by blows.
#include "GameWorldHost.h"

#include "engine/objects/HurtType.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/hive/Cocoon.h"
#include "gameplay/objects/hive/GrowingTentacle.h"
#include "gameplay/objects/hive/UpgradeContainer.h"
#include "gameplay/sequences/SequenceCode.h"
#include "gameplay/world/GameWorld.h"
#include "gameplay/world/WorldModes.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicsSystem.h"
#include "physics/bodies/SinglePointBody.h"
#include "postprocessing/CellsEffect.h"
#include "scene/Chamber.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

namespace {

using Zividuz::Gameplay::GameWorld;
using Zividuz::Gameplay::Objects::SkillUpgradeType;
using Zividuz::Gameplay::Objects::UpgradeContainer;
using Zividuz::Gameplay::Objects::UpgradeContainerSystem;

// Scans the chamber's systems in their stored order and returns the first whose dynamic type is
// System or derives from it. The chamber keeps ownership, so the pointer must not outlive it. Null
// means that no such system exists, which is why callers assert the result before using it.
template <class System>
System* SystemIn(Zividuz::Scene::Chamber& chamber)
{
    for (const auto& system : chamber.AllSystems())
        if (auto* typed = dynamic_cast<System*>(system.get()))
            return typed;
    return nullptr;
}

class HostDemoJarsGL : public HostTest::GameWorldHost {
protected:
    // Hides the base's function of the same name to put Load() first, so a test in this class
    // needs only this one call. The base call must stay qualified, or the function would call
    // itself without end.
    GameWorld* StartDemo()
    {
        Load();
        return GameWorldHost::StartDemo();
    }
};

TEST_F(HostDemoJarsGL, TheEastRoomHoldsThreeJarsTwoCocoonsAndAGrownTentacle)
{
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    Zividuz::Scene::Level& level = *world->Level();
    // The chamber is looked up by a point inside it. The later tests use the same point, so moving
    // the room in the demo level breaks them all.
    Zividuz::Scene::Chamber* east = level.GetChamber(Framework::Vector2(700, 100));
    ASSERT_NE(east, nullptr);

    auto* jars = SystemIn<UpgradeContainerSystem>(*east);
    ASSERT_NE(jars, nullptr);
    // Fatal, because the next lines index three entries. The order matters beyond this test: the
    // others take entry 0 as the class jar and entry 1 as the optional one.
    ASSERT_EQ(jars->EntitiesCount(), 3);
    const UpgradeContainer& dash = *jars->entities[0];
    const UpgradeContainer& energy = *jars->entities[1];
    const UpgradeContainer& empty = *jars->entities[2];
    EXPECT_EQ(dash.upgradeType, SkillUpgradeType::DASH);
    EXPECT_EQ(dash.position, Framework::Vector2(608, 224)) << "the rectangle's bottom centre";
    EXPECT_FALSE(dash.IsOptional());
    EXPECT_EQ(energy.upgradeType, SkillUpgradeType::ENERGY_UNITS);
    EXPECT_TRUE(energy.IsOptional());
    EXPECT_EQ(energy.labelOffset, Framework::Vector2(-1, 0));
    EXPECT_TRUE(empty.isBroken && empty.isAbsorbed && empty.startsBroken);
    // The level counts the intact jars, each under its object id, and not the empty one.
    EXPECT_EQ(level.jarsStates, (Zividuz::Scene::Level::TrackedStates{{dash.id, false}}));
    // The whole map is compared, so an extra tracked jar fails as well as a missing one.
    EXPECT_EQ(level.optionalsStates, (Zividuz::Scene::Level::TrackedStates{{energy.id, false}}));

    auto* cocoons = dynamic_cast<Zividuz::Gameplay::Objects::CocoonManager*>(level.Cocoons());
    ASSERT_NE(cocoons, nullptr);
    EXPECT_EQ(cocoons->Count(), 2);

    auto* tentacles = SystemIn<Zividuz::Gameplay::Objects::GrowingTentacleSystem>(*east);
    ASSERT_NE(tentacles, nullptr);
    // The grown one, and the dash jar's sprout, which its script grows once the jar is broken.
    ASSERT_EQ(tentacles->EntitiesCount(), 2);
    EXPECT_TRUE(tentacles->entities[0]->wasActivated) << "placed switched on";
    EXPECT_FALSE(tentacles->entities[1]->wasActivated);
    for (int i = 0; i < 10; ++i)
        Frame();
}

TEST_F(HostDemoJarsGL, BlowsFromAlternateSidesBurstTheClassJar)
{
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    auto* jars = SystemIn<UpgradeContainerSystem>(*world->Level()->GetChamber(Framework::Vector2(700, 100)));
    ASSERT_NE(jars, nullptr);
    UpgradeContainer& jar = *jars->entities[0];
    float side = 1;
    // The sign flips after each blow: 1, -1, 1 and so on. The loop stops at the first break, and
    // the limit of 20 turns a jar that never breaks into a failed assertion instead of a hang.
    for (int i = 0; i < 20 && !jar.isBroken; ++i, side = -side) {
        Frame();
        // The amount is 0, so the burst must come from the blows and their directions, not from
        // accumulated damage.
        jar._Hurtable_Hurt(Zividuz::Engine::HurtType::MELEE, nullptr, 0.0f, Framework::Vector2(side, 0),
                           Framework::Vector2(), &jar.Body());
    }
    ASSERT_TRUE(jar.isBroken);
    EXPECT_FALSE(jar.isAbsorbed) << "its heart waits for the creature";
    EXPECT_EQ(jar.Body().collisionFlags, Zividuz::Physics::CollisionMask::BIOMASS);
    EXPECT_EQ(jar.StateNode()->Value(), 1.0f);
    for (int i = 0; i < 30; ++i)
        Frame();
    // Breaking and taking are separate states: the node already reads 1 while the level's entry
    // stays false. at() also throws if the entry has vanished.
    EXPECT_EQ(world->Level()->jarsStates.at(jar.id), false) << "still to be taken";
}

TEST_F(HostDemoJarsGL, ABlastNearbyOnlyTiltsAJar)
{
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    auto* jars = SystemIn<UpgradeContainerSystem>(*world->Level()->GetChamber(Framework::Vector2(700, 100)));
    ASSERT_NE(jars, nullptr);
    UpgradeContainer& jar = *jars->entities[1];
    Frame();
    // The blast is set off from the test, outside a world step, so physics is synchronized first.
    world->Physics()->SynchronizeWithMainThread();
    // The blast lies 40 to the left of the jar's centre, so a push away from it points to positive
    // x and the skew must come out above 0.
    world->Physics()->Explode(jar.center + Framework::Vector2(-40, 0), 10.0f, 300.0f,
                              Zividuz::Physics::CollisionMask::ALL, Zividuz::Physics::CollisionMask::NONE);
    EXPECT_GT(jar.skew, 0.0f) << "pushed away from the blast";
    EXPECT_LE(jar.skew, 10.0f);
    EXPECT_EQ(jar.glassCrack, -1) << "the next blow sees the tilt; the blast cracks nothing";
    EXPECT_FALSE(jar.isBroken);
}

TEST_F(HostDemoJarsGL, AJarBackFromItsSequenceStartsUnderACoveredScreenThatClearsInFiveSeconds)
{
    GameWorld* world = StartDemo();
    ASSERT_NE(world, nullptr);
    Zividuz::Postprocessing::CellsEffect* cells = host->CellsEffect();
    ASSERT_NE(cells, nullptr);
    auto* jars = SystemIn<UpgradeContainerSystem>(*world->Level()->GetChamber(Framework::Vector2(700, 100)));
    ASSERT_NE(jars, nullptr);
    UpgradeContainer& jar = *jars->entities[0];
    // The demo's own scripted sequence frames the picture with cells too: finished, it leaves them
    // to the jar.
    auto* sequence = dynamic_cast<Zividuz::Gameplay::Sequences::SequenceCode*>(
        world->Level()->FindObject("demo_sequence"));
    ASSERT_NE(sequence, nullptr);
    sequence->Finish();
    jar.BreakJar(Framework::Vector2());
    jar.isAbsorbing = true;
    jar.returnFromSequence = true;
    // The flags above must be set before this call, which consumes returnFromSequence and covers
    // the screen at once, before a frame has run.
    jar.InitializeForLoad(*jar.ownedWorld); // as a restored jar is
    EXPECT_FALSE(jar.returnFromSequence);
    EXPECT_TRUE(jar.saveAdhocCheckpoint);
    EXPECT_FALSE(jar.AbsorbingTimer().IsFinished()) << "the 2 s start again";
    EXPECT_EQ(cells->Level(), 1.0f);
    for (int i = 0; i < 150; ++i)
        Frame();
    // At 60 steps a second, 150 frames are 2.5 s, half of the five: 1 - 2.5 / 5 = 0.5. The
    // tolerance of 0.05 equals 15 frames, so two frames without game time still fit.
    EXPECT_NEAR(cells->Level(), 0.5f, 0.05f);
    // The demo sequence's checkpoint, saved on its first update, adds two zero-time frames.
    for (int i = 0; i < 170; ++i)
        Frame();
    // By now 150 + 170 = 320 frames have run; less the two zero-time ones, 318 remain, just past
    // the 300 that five seconds take.
    EXPECT_LT(cells->Level(), 0.01f) << "clear after about 5 s";
}

} // namespace
