// The creature's node records through the save serializer, restored into the headless world.
#include "CreatureWorld.h"

#include "gameplay/objects/creature/CreatureData.h"
#include "gameplay/objects/creature/MonsterJointPool.h"
#include "physics/bodies/SinglePointBody.h"
#include "../saves/SaveRoundTrip.h"
#include "saves/CopiedDataFormatters.h"
#include "saves/DataInstances.h"
#include "saves/SaveAllowList.h"
#include "saves/SavedTypes.h"

#include "JsonSerializer.h"

#include <gtest/gtest.h>

using namespace CreatureTesting;
namespace Saves = Zividuz::Saves;

namespace {

struct NodeSaves : ::testing::Test {
    CreatureWorld world;
    Saves::DataModelCache cache;
    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        // The cache is built from the list of saved types, so they have to be registered before it
        // is initialized.
        Objects::RegisterSavedTypes();
        cache.Initialize(Saves::SavedTypes::Types());
    }
    // A loose node of the manager's pool (no creature owns it).
    MonsterNode& Node(Vector2 at) { return world.Players().PendingNodes().Get(at, PlayerManager::NodeResource::NONE); }

    Saves::DataInstances RoundTrip(const Saves::DataInstances& table, bool binary)
    {
        Saves::DataInstances read = TestSupport::SaveRoundTrip(table, binary, cache);
        return read;
    }
};

} // namespace

TEST_F(NodeSaves, JoinedNodesComeBackJoinedWithTheirPlaceSizeAndGrowth)
{
    MonsterNode& a = Node(Vector2(60, 70));
    MonsterNode& b = Node(Vector2(80, 70));
    MonsterNode& c = Node(Vector2(70, 90));
    // The three links close a ring, so following them from a leads back to a. A save that wrote a
    // node each time it met one would not end at three records.
    a.Connect(b);
    b.Connect(c);
    c.Connect(a);
    a.growth = 0.5f;
    a.scale = 1.25f;
    a.submersionMorphCounter = 3;
    a.Body().center->SetVelocity(Vector2(2, -1));

    for (bool binary : {true, false}) {
        SCOPED_TRACE(binary ? "binary" : "text");
        Saves::DataInstances table(&cache);
        // Saving a returns id 1 and brings b and c along through the links. Each format starts
        // with a new table, so the ids are the same in both passes.
        ASSERT_EQ(table.Save(&a), 1);
        ASSERT_EQ(table.Count(), 3) << "the joined nodes are saved with it, once each";
        Saves::DataInstances read = RoundTrip(table, binary);
        // The world must be provided before Load, because a node record is restored into an
        // IMonsterWorld and is refused without one.
        read.Provide<IMonsterWorld>(&world);
        read.InitializeRead(nullptr);
        MonsterNode* back = read.Load<MonsterNode>(1);
        ASSERT_NE(back, nullptr);
        // b and c are already in the table, so Save only gives back the ids under which their
        // copies can be loaded.
        MonsterNode* backB = read.Load<MonsterNode>(table.Save(&b));
        MonsterNode* backC = read.Load<MonsterNode>(table.Save(&c));
        ASSERT_NE(backB, nullptr);
        ASSERT_NE(backC, nullptr);

        EXPECT_EQ(back->Position(), a.Position());
        EXPECT_EQ(back->center->Velocity(), Vector2(2, -1));
        EXPECT_EQ(back->radius, a.radius);
        EXPECT_EQ(back->Body().radius, a.Body().radius);
        EXPECT_EQ(back->growth, 0.5f);
        // The sponge is worked out from the growth: 0.5 gives half of maxSponge.
        EXPECT_FLOAT_EQ(back->Body().sponge, 0.5f * MonsterNode::maxSponge);
        EXPECT_EQ(back->scale, 1.25f);
        EXPECT_EQ(back->submersionMorphCounter, 3);
        EXPECT_EQ(back->parent, nullptr);
        EXPECT_EQ(back->world, &world);
        // Each pair is joined once, by one joint both ends share.
        for (MonsterNode* n : {back, backB, backC}) {
            ASSERT_EQ(n->connectedNodes.size(), 2u);
            ASSERT_EQ(n->connections.size(), 2u);
        }
        // connections[i] is the joint to connectedNodes[i]. Choosing the index by neighbour keeps
        // the check independent of the order in which the links were restored.
        EXPECT_EQ(back->connectedNodes[0] == backB ? back->connections[0] : back->connections[1],
                  backB->connectedNodes[0] == back ? backB->connections[0] : backB->connections[1]);

        // The copies are handed back while their table still exists, before the next format
        // restores three more into the same world.
        for (MonsterNode* n : {back, backB, backC})
            n->OnReturnToPool();
    }
}

TEST_F(NodeSaves, ANodeRecordFailsCleanlyWithoutACreatureWorldOrWithAnEditedRadius)
{
    MonsterNode& a = Node(Vector2(60, 70));
    {
        Saves::DataInstances table(&cache);
        table.Save(&a);
        Saves::DataInstances read = RoundTrip(table, true);
        read.InitializeRead(nullptr);
        // The inner catch checks the message and throws again, so that EXPECT_THROW can still
        // check the type.
        EXPECT_THROW(
            {
                try {
                    read.Load<MonsterNode>(1);
                } catch (const Zividuz::Engine::EngineException& e) {
                    EXPECT_NE(std::string(e.what()).find("no creature world to restore into"), std::string::npos) << e.what();
                    throw;
                }
            },
            Zividuz::Engine::EngineException);
    }
    Saves::DataInstances table(&cache);
    table.Save(&a);
    // Only a was saved, so data[0] is its record. The bad radius is set before the round trip and
    // travels through the text format like any other value.
    static_cast<Objects::MonsterNodeData&>(*table.data[0]).radius = -4;
    Saves::DataInstances read = RoundTrip(table, false);
    read.Provide<IMonsterWorld>(&world);
    read.InitializeRead(nullptr);
    EXPECT_THROW(read.Load<MonsterNode>(1), Zividuz::Engine::EngineException);
}
