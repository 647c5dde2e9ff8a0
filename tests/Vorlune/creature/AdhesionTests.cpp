/*
 * Checks when an adhesive contact lets go of a creature's node, how hard it pulls and how a node
 * sheds broken contacts. Most checks call Update on a hand-made floor contact: its result says
 * whether the contact still holds, and its pull shows up as force on the node's centre.
 */
#include "CreatureWorld.h"

#include "physics/collision/WallCollision.h"
#include "physics/bodies/SinglePointBody.h"

#include <gtest/gtest.h>

using namespace CreatureTesting;
using Objects::Adhesive;

namespace {

struct Adhesion : ::testing::Test {
    CreatureWorld world;
    Creature* creature = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        creature = &world.Players().SpawnMonster(0, Vector2(100, 100), false);
        creature->squeezing->Set(0);
    }
    MonsterNode& Node(Vector2 at)
    {
        MonsterNode& n = world.Players().PendingNodes().Get(at, PlayerManager::NodeResource::NONE);
        creature->AddExistingNode(n, nullptr);
        n.Body().UpdateAABB();
        return n;
    }
    // A floor contact under (250, 230): the wall's normal points up.
    static Adhesive Floor(float maxDistance = 40)
    {
        Adhesive a;
        a.maxDistance = maxDistance;
        a.direction = Vector2(0, -1);
        a.targetPoint = Vector2(250, 240);
        a.offset = Vector2(0, 10);
        return a;
    }
};

} // namespace

// Distance runs from targetPoint to the node, and the limit itself still holds: y = 200 is 40
// away, 199.5 is 40.5 and breaks. Being near does not help behind the plane, where 240.5 breaks at
// half a unit.
TEST_F(Adhesion, ItBreaksBehindTheContactPlaneAndBeyondItsDistance)
{
    MonsterNode& n = Node(Vector2(250, 230));
    const Adhesive a = Floor(40);
    struct Case {
        Vector2 at;
        bool holds;
    };
    const Case cases[] = {
        {Vector2(250, 230), true},  {Vector2(250, 240), true} /* on the plane */,
        {Vector2(250, 240.5f), false} /* behind it */, {Vector2(250, 200), true} /* exactly 40 away */,
        {Vector2(250, 199.5f), false}, {Vector2(274, 208), true} /* 24, 32: 40 */,
    };
    for (const Case& k : cases) {
        n.SetPosition(k.at);
        EXPECT_EQ(a.Update(*creature, *n.center, false), k.holds) << k.at.X << "," << k.at.Y;
    }
}

TEST_F(Adhesion, ThePullWeakensForSmallCreaturesAndStopsWhilePropelled)
{
    EXPECT_FLOAT_EQ(Adhesive::adhesiveForce, 0.064f);
    EXPECT_NEAR(Adhesive::singleNoderAdhesiveForce, 0.021333f, 1e-6f);
    // The pull grows evenly from a third of full strength and is full at three nodes: 0.021333 +
    // 0.042667 * 1/3 = 0.035555, with 2/3 it is 0.049777.
    const float expected[] = {0.035555f, 0.049777f, 0.064f, 0.064f};
    MonsterNode& n = Node(Vector2(250, 220));
    for (int count = 1; count <= 4; ++count) {
        if (count > 1)
            Node(Vector2(100.0f + 30 * count, 60));
        // Cleared so that the check sees a single pull.
        n.center->SetForce({});
        ASSERT_TRUE(Floor().Update(*creature, *n.center, false));
        EXPECT_NEAR(n.center->Force().Y, expected[count - 1], 1e-5f) << count;
        EXPECT_EQ(n.center->Force().X, 0.0f);
    }
    n.center->SetForce({});
    // While propelled, the contact holds but adds no force.
    EXPECT_TRUE(Floor().Update(*creature, *n.center, true));
    EXPECT_EQ(n.center->Force(), Vector2());
}

TEST_F(Adhesion, TheNodeDropsBrokenAdhesivesFromTheEnd)
{
    MonsterNode& n = Node(Vector2(250, 230));
    Adhesive near = Floor(40), broken = Floor(5), near2 = Floor(40);
    // About 51 units from the node, against a limit of 5.
    broken.targetPoint = Vector2(200, 240);
    n.adhesives = {near, broken, near2};
    n.UpdateCore({}, 1.0f, true);
    ASSERT_EQ(n.adhesives.size(), 2u);
    EXPECT_EQ(n.adhesives[0].maxDistance, 40.0f);
    EXPECT_EQ(n.adhesives[1].maxDistance, 40.0f);
}
