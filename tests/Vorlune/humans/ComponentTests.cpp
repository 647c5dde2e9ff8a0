/*
 * Checks three parts that game objects carry: the antenna's spring chain, the slot that keeps an
 * item until it is dropped, and the shield's blocking segment. The antenna needs no world and is
 * stepped by hand, while the other two run in a loaded world through their fixtures. Small objects
 * defined here record the calls made on them, which is how a test sees a store, a drop or a hurt.
 * Both fixtures initialize their component after the world has loaded; an item is then stored
 * before it is dropped, and a shield is switched on before it is placed.
 */
#include <gtest/gtest.h>

#include "HumanWorld.h"

#include "engine/objects/Interface.h"
#include "gameplay/objects/components/Antenna.h"
#include "gameplay/objects/components/ItemDrop.h"
#include "gameplay/objects/components/Shield.h"
#include "physics/CollisionMask.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SegmentBody.h"
#include "physics/bodies/SinglePointBody.h"
#include "physics/collision/BodyCollision.h"
#include "scene/objects/ObjectSystem.h"
#include "sound/SoundSource.h"

#include <cmath>

using namespace HumanTesting;
using Zividuz::Engine::GameObject;
using Zividuz::Engine::Interface;
using Zividuz::Gameplay::AffiliationType;
using Zividuz::Gameplay::Objects::Components::Antenna;
using Zividuz::Gameplay::Objects::Components::ItemDrop;
using Zividuz::Gameplay::Objects::Components::Shield;
using Physics::CollisionMask;

namespace {

// Antenna

TEST(AntennaComponent, SetPositionLaysThePointsStraightToTheRightAtRest)
{
    Antenna antenna(Vector2(10, 20), 4);
    // One update with another base and direction disturbs the chain first, so the zero velocities
    // and matching old positions below are the work of SetPosition and not left over from the
    // constructor.
    antenna.Update(Vector2(50, 50), Vector2(0, -1));
    antenna.SetPosition(Vector2(100, 40));
    for (int32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(antenna.Positions()[i], Vector2(100.0f + 8.0f * i, 40)) << i;
        EXPECT_EQ(antenna.OldPositions()[i], antenna.Positions()[i]) << i;
        EXPECT_EQ(antenna.Velocities()[i], Vector2()) << i;
    }
    // The tip is point 3, the last of four, and the links are 8 px long: 100 + 3 * 8 = 124.
    EXPECT_EQ(antenna.get_Tip(), Vector2(124, 40));
}

// With the base still, the spring of 0.1 against the pull of 0.004 leaves each point 0.04 px
// below its place in the rest shape.
TEST(AntennaComponent, AtRestEachPointSettlesJustBelowTheRestShape)
{
    struct Case {
        const char* name;
        Vector2 direction;
    };
    // Gives the diagonal direction unit length, since (-s, -s) has the squared length 0.5 + 0.5 =
    // 1. The expected first link is then 8 px long in all three cases.
    const float s = std::sqrt(0.5f);
    for (const Case& c : {Case{"up", Vector2(0, -1)}, Case{"right", Vector2(1, 0)}, Case{"up and left", Vector2(-s, -s)}}) {
        SCOPED_TRACE(c.name);
        const Vector2 base(200, 100);
        Antenna antenna(base, 4);
        for (int step = 0; step < 2000; ++step)
            antenna.Update(base, c.direction);
        EXPECT_EQ(antenna.Positions()[0], base);
        // Each rest place continues the rest chain along the real direction of the link before.
        Vector2 rest = base + c.direction * 8.0f;
        // Starts at 1 because point 0 is pinned to the base and does not sag.
        for (int32_t i = 1; i < 4; ++i) {
            EXPECT_NEAR(antenna.Positions()[i].X, rest.X, 1e-3f) << i;
            // Y grows downwards, so the positive difference means that the point hangs below its
            // rest place.
            EXPECT_NEAR(antenna.Positions()[i].Y - rest.Y, 0.04f, 1e-3f) << i;
            EXPECT_LT(antenna.Velocities()[i].Length(), 1e-4f) << i;
            // The sag adds up along the chain. Pointing right from Y 100, point 1 settles at
            // 100.04; its link tilts by that much, so the next rest place is at 100.04 and point 2
            // settles at 100.08. Measured against a straight line, point 2 would be off by 0.08
            // and fail.
            rest += Zividuz::Engine::VorluneVector2Extensions::SafeNormalize(antenna.Positions()[i] -
                                                                             antenna.Positions()[i - 1]) *
                    8.0f;
        }
        EXPECT_EQ(antenna.get_Tip(), antenna.Positions()[3]);
    }
}

TEST(AntennaComponent, AJerkOfTheBaseSwingsTheChainAndTheDampingStopsIt)
{
    const Vector2 up(0, -1);
    Antenna antenna(Vector2(100, 100), 4);
    // Lets the chain come to rest first, so that restTip is a steady place to measure the swing
    // from.
    for (int step = 0; step < 500; ++step)
        antenna.Update(Vector2(100, 100), up);
    const Vector2 restTip = antenna.get_Tip();
    // The carrier jumps 20 px to the right: the chain lags behind, then swings past and back.
    antenna.Update(Vector2(120, 100), up);
    // The new rest is 20 px to the right of the old one, and after a single step the tip must
    // still be more than 5 px short of it.
    EXPECT_LT(antenna.get_Tip().X, restTip.X + 20.0f - 5.0f) << "the tip lags";
    float farthest = 0;
    int settledAt = -1;
    for (int step = 1; step < 200; ++step) {
        antenna.Update(Vector2(120, 100), up);
        // Measures how far the tip gets past its new rest. Starting from 0 means that the steps in
        // which it still lags do not count.
        farthest = std::max(farthest, antenna.get_Tip().X - (restTip.X + 20.0f));
        // Asks for a near and slow tip together, because a swinging tip also passes its rest place
        // at speed. The first such step is kept, and -1 stays if there is none, which the lower
        // bound of 5 then catches.
        if (settledAt < 0 && Vector2::Distance(antenna.get_Tip(), restTip + Vector2(20, 0)) < 0.5f &&
            antenna.Velocities()[3].Length() < 0.05f)
            settledAt = step;
    }
    EXPECT_GT(farthest, 0.5f) << "it swings past its rest";
    EXPECT_GT(settledAt, 5);
    EXPECT_LT(settledAt, 90) << "within a few dozen steps (a second and a half)";
}

// Items

struct Droppable;

// The level's system of dropped items, which the first drop makes.
struct DroppedItems final : Scene::ObjectSystemOf<Droppable> {
    DroppedItems(Scene::ObjectTypeOrder order, uint32_t subtype) : ObjectSystemOf<Droppable>(order, subtype) {}
    int32_t EntitiesCount() const override { return static_cast<int32_t>(items.size()); }
    // Keeps the bare address and owns nothing, so the list may be followed only while the test's
    // own items are alive.
    void Add(Droppable& item) override { items.push_back(&item); }
    void InitializeForLoad(Engine::GameSystem&) override {}
    std::vector<Droppable*> items;
};

// Counts the stores and keeps the place of each drop, so a test can tell which of several drops
// took effect.
struct Droppable : GameObject {
    Droppable() : GameObject(Interface::DROPPABLE) {}
    Scene::ObjectSystem* CreateParentObjectSystem(Engine::GameSystem*, uint32_t subtype) override
    {
        return new DroppedItems(Scene::ObjectTypeOrder::MARKER, subtype);
    }
    void _Droppable_BeforeStore() override { ++stored; }
    void _Droppable_BeforeDrop(Vector2 at) override { dropped.push_back(at); }
    int stored = 0;
    std::vector<Vector2> dropped;
};

// Built without the DROPPABLE flag. The slot has to look at the flag before it calls the hook,
// since reaching the hook fails the test at once.
struct Plain : GameObject {
    void _Droppable_BeforeStore() override { ADD_FAILURE() << "not droppable"; }
};

struct ItemDropComponent : ::testing::Test {
    HumanWorld world{1234, true};
    ItemDrop drop;
    void SetUp() override
    {
        ASSERT_TRUE(world.Load("humans_model"));
        drop.Initialize(world);
    }
    // The dropped items the level holds.
    size_t Placed() const
    {
        // Before the first drop the level has no such system and the answer is 0, so the tests
        // compare the count before and after instead of expecting the system to exist.
        for (Scene::ObjectSystem* system : world.level->MergedSystems())
            if (auto* items = dynamic_cast<DroppedItems*>(system))
                return items->items.size();
        return 0;
    }
};

TEST_F(ItemDropComponent, OnlyADroppableObjectIsStoredAndItDropsOnceIntoTheLevel)
{
    Plain plain;
    drop.StoreItem(&plain);
    EXPECT_EQ(drop.Item(), nullptr);
    Droppable item;
    drop.StoreItem(&item);
    EXPECT_EQ(item.stored, 1);
    ASSERT_EQ(drop.Item(), &item);
    // Taken after the item is stored, so the later rise by one belongs to the drop alone.
    const size_t before = Placed();
    drop.Drop(Vector2(64, 200));
    // Uses another place on purpose: the record then shows that the first drop counted and the
    // second found the slot empty.
    drop.Drop(Vector2(80, 200));
    EXPECT_EQ(item.dropped, std::vector<Vector2>{Vector2(64, 200)}) << "dropping twice drops once";
    EXPECT_EQ(drop.Item(), nullptr);
    EXPECT_EQ(Placed(), before + 1) << "the item's system joined the level's passes";
}

TEST_F(ItemDropComponent, ASecondItemReplacesTheFirstWithoutDroppingIt)
{
    Droppable first, second;
    drop.StoreItem(&first);
    // The first item leaves the slot without its drop hook being called. A caller that wants it in
    // the level has to drop it before storing another.
    drop.StoreItem(&second);
    EXPECT_EQ(drop.Item(), &second);
    drop.Drop(Vector2(10, 10));
    EXPECT_TRUE(first.dropped.empty());
    EXPECT_EQ(second.dropped.size(), 1u);
}

TEST_F(ItemDropComponent, AnItemRecycledWhileStoredIsNotDropped)
{
    Droppable item;
    drop.StoreItem(&item);
    // Marks the object as recycled while its address stays the same, so comparing addresses would
    // not reveal that the stored item is gone.
    item.IncrementGeneration();
    const size_t before = Placed();
    drop.Drop(Vector2(10, 10));
    EXPECT_TRUE(item.dropped.empty());
    EXPECT_EQ(Placed(), before);
}

// Shield

// An actor of a side, hurtable or not, with a body the shield may meet.
struct Target : GameObject {
    Target(AffiliationType side, uint32_t flags) : GameObject(flags), side(side) {}
    uint32_t get_Affiliation() override { return static_cast<uint32_t>(side); }
    // Records the arguments and takes no damage, so that each one can be compared afterwards.
    void _Hurtable_Hurt(Zividuz::Engine::HurtType type, GameObject* aggressor, float amount, Vector2 force,
                        Vector2 position, Body* affected) override
    {
        hurts.push_back({type, aggressor, amount, force, position, affected});
    }
    struct Hurt {
        Zividuz::Engine::HurtType type;
        GameObject* aggressor;
        float amount;
        Vector2 force, position;
        Body* affected;
    };
    AffiliationType side;
    std::vector<Hurt> hurts;
};

struct ShieldComponent : ::testing::Test {
    HumanWorld world;
    // The shield keeps the owner's address and names it as the aggressor, so the owner is declared
    // before the shield and outlives it.
    Target owner{AffiliationType::HUMANS, Interface::HURTABLE};
    Shield shield;
    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        // The tests below rest on these values: centre (100, 100), normal to the right, extent 18
        // and BIOMASS as the enemy mask.
        shield.Initialize(world, &owner, Vector2(100, 100), Vector2(1, 0), 18, CollisionMask::BIOMASS);
    }
};

TEST_F(ShieldComponent, TheSegmentBlocksTheEnemyMaskAndIsActiveOnlyWhileUp)
{
    const auto& s = shield.Segment();
    EXPECT_EQ(s.collisionTypeA, Physics::BodyType::SEGMENT_BODY_A);
    EXPECT_EQ(s.extent, 18.0f);
    EXPECT_EQ(s.collisionFlags, CollisionMask::SHIELD | CollisionMask::VERLET_OPAQUE);
    EXPECT_EQ(s.collideWith, CollisionMask::BIOMASS);
    EXPECT_EQ(s.grabImportance, Physics::GrabPriority::CANT_GRAB_SHIELDED);
    EXPECT_EQ(s.sponge, 0.0f);
    // The segment carries no game object, so a body that meets it cannot find the owner through
    // userData.
    EXPECT_EQ(s.userData, nullptr);
    EXPECT_FALSE(s.IsActive());
    EXPECT_FALSE(shield.get_Active());
    EXPECT_GE(shield.Animation(), 0.0f);
    EXPECT_LT(shield.Animation(), 1.0f);
}

TEST_F(ShieldComponent, SwitchingOnHumsAndTheFirstMoveTeleportsTheActivatedBody)
{
    // Switching on starts the hum at once but leaves the body out of the physics, because its
    // place may be out of date until the next move.
    shield.set_Active(true);
    ASSERT_NE(shield.Source(), nullptr);
    EXPECT_TRUE(shield.Source()->IsPlaying());
    // A negative index means that the parameter was not found. The test stops here, since the next
    // line reads the parameter by that index.
    ASSERT_GE(shield.ParameterIndex(), 0) << "the hum's event has \"action\"";
    EXPECT_EQ(shield.Source()->GetParameter(shield.ParameterIndex()), 1.0f);
    EXPECT_TRUE(shield.ActivatesOnNextMove());
    EXPECT_FALSE(shield.Segment().IsActive()) << "not before it is placed";

    // The shield was set up at (100, 100). With that kept as the old position, this move would
    // look like a sweep of 200 px to the right and 40 px up in one step.
    shield.Move(Vector2(300, 60), Vector2(-1, 0));
    EXPECT_TRUE(shield.Segment().IsActive());
    EXPECT_FALSE(shield.ActivatesOnNextMove());
    const Physics::PhysicalPoint& centre = *shield.Segment().center;
    EXPECT_EQ(centre.Position(), Vector2(300, 60));
    EXPECT_EQ(centre.OldPosition(), Vector2(300, 60)) << "no sweep through the space between";
    EXPECT_EQ(shield.Normal(), Vector2(-1, 0));

    shield.set_Active(false);
    EXPECT_FALSE(shield.Segment().IsActive());
    EXPECT_FALSE(shield.Source()->IsPlaying()) << "the source lets go of the hum";
    // Off and on again in the same step starts a new hum.
    shield.set_Active(true);
    EXPECT_TRUE(shield.Source()->IsPlaying());
    EXPECT_EQ(shield.Source()->GetParameter(shield.ParameterIndex()), 1.0f);
}

TEST_F(ShieldComponent, ItHurtsOnlyAnAggressiveHurtableEnemyOfItsMask)
{
    shield.set_Active(true);
    shield.Teleport(Vector2(100, 100), Vector2(1, 0));
    struct Case {
        const char* name;
        AffiliationType side;
        uint32_t flags;
        CollisionMask bodyFlags;
        bool own;
        bool hurt;
    };
    // The first case meets all the conditions, and the last three each break a single one of them.
    // The owner's own body is tested apart, because its hurt would land in the owner's list.
    const Case cases[] = {
        {"a creature node", AffiliationType::MONSTERS, Interface::HURTABLE, CollisionMask::LIGHT_BIOMASS, false, true},
        {"the owner's own body", AffiliationType::MONSTERS, Interface::HURTABLE, CollisionMask::LIGHT_BIOMASS, true, false},
        {"outside the mask", AffiliationType::MONSTERS, Interface::HURTABLE, CollisionMask::CHARACTER, false, false},
        {"a friend", AffiliationType::HUMANS, Interface::HURTABLE, CollisionMask::LIGHT_BIOMASS, false, false},
        {"not hurtable", AffiliationType::MONSTERS, 0, CollisionMask::LIGHT_BIOMASS, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Target other(c.side, c.flags);
        Physics::PhysicalPoint point(Vector2(104, 100), 1, 1, 0);
        Physics::Bodies::SinglePointBody body(&world.physics, &point, 6, 1, false, 1);
        body.collisionFlags = c.bodyFlags;
        body.userData = c.own ? static_cast<GameObject*>(&owner) : &other;
        world.sparks.clear();
        // The owner and the sparks are shared by all cases, so what an earlier case recorded is
        // cleared; the other target is made anew each time.
        owner.hurts.clear();
        // Calls the handler directly with a chosen contact, so no physics step has to bring the
        // two bodies together.
        shield.Segment_OnCollision(Physics::BodyCollision(&shield.Segment(), &body, Vector2(), Vector2(4, 2)));
        std::vector<Target::Hurt>& hurts = c.own ? owner.hurts : other.hurts;
        ASSERT_EQ(hurts.size(), c.hurt ? 1u : 0u);
        if (!c.hurt) {
            EXPECT_TRUE(world.sparks.empty());
            continue;
        }
        EXPECT_EQ(hurts[0].type, Zividuz::Engine::HurtType::SHIELD);
        EXPECT_EQ(hurts[0].aggressor, &owner);
        EXPECT_EQ(hurts[0].amount, 0.3f);
        // Points along the shield's normal (1, 0) with length 10. The contact offset (4, 2) has a
        // Y part, which leaves no trace in the force.
        EXPECT_EQ(hurts[0].force, Vector2(10, 0));
        EXPECT_EQ(hurts[0].position, Vector2(104, 102)) << "the segment's centre plus the contact offset";
        ASSERT_EQ(world.sparks.size(), 1u);
        EXPECT_EQ(world.sparks[0].position, Vector2(104, 102));
        EXPECT_EQ(world.sparks[0].count, 50);
        EXPECT_EQ(world.sparks[0].speed, 4.0f);
        EXPECT_EQ(world.sparks[0].velocity, Vector2());
        EXPECT_EQ(world.sparks[0].color, Framework::Color::White());
    }
}

} // namespace
