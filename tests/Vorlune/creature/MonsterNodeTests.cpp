/*
 * Checks a creature's nodes in a small test world: how a pooled node is set up, how its look
 * follows class and death, and how nodes join into a graph. The fixture loads a room and spawns
 * one creature, and the tests take loose nodes from the pending pool and attach them to it.
 * Connect draws a wrapper from the world's joint pool and enters it in both nodes' lists, so the
 * tests compare those lists with the pool's count. Looks are checked by turning a sprite pointer
 * back into its name.
 */
#include "CreatureWorld.h"

#include "graphics/sprites/SpriteCollection.h"
#include "physics/bodies/SinglePointBody.h"
#include "vocabulary/MaterialType.h"

#include <gtest/gtest.h>

using namespace CreatureTesting;
using Physics::CollisionMask;

namespace {

uint64_t Bits(CollisionMask m) { return static_cast<uint64_t>(m); }

// A room with a manager and loose nodes of one creature.
struct NodeWorld : ::testing::Test {
    CreatureWorld world;
    Creature* creature = nullptr;
    // The assertion is fatal, so gtest skips the test body when the room fails to load and the
    // tests can use creature without a null check.
    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        creature = &world.Players().SpawnMonster(0, Vector2(100, 100), false);
    }
    // The null second argument leaves the node without joints; tests count on this when they
    // expect one connection after a single Connect.
    MonsterNode& Node(Vector2 at)
    {
        MonsterNode& n = world.Players().PendingNodes().Get(at, PlayerManager::NodeResource::NONE);
        creature->AddExistingNode(n, nullptr);
        return n;
    }
    // Searches the world's collections for the same pointer, since a node stores only the
    // collection. The rfind at position 0 is a prefix test, so only names under "Monsters/" match.
    // A pointer that is not found gives "(none)", which makes a failed comparison readable.
    const std::string& SpriteName(Zividuz::Graphics::SpriteCollection* c)
    {
        for (const auto& [name, collection] : world.sprites.Collections())
            if (collection == c && name.rfind("Monsters/", 0) == 0)
                return name;
        // Static because the function returns a reference, which must outlive the call.
        static const std::string none = "(none)";
        return none;
    }
};

} // namespace

TEST_F(NodeWorld, ANodeFromThePoolIsSetUp)
{
    MonsterNode& n = Node(Vector2(50, 60));
    EXPECT_EQ(n.radius, 10);
    EXPECT_EQ(n.width, 20);
    EXPECT_EQ(n.interfaces, 0x7066u);
    auto& body = n.Body();
    EXPECT_EQ(body.radius, 10.0f);
    EXPECT_EQ(body.restitution, 0.0f);
    EXPECT_EQ(body.repel, 0.5f);
    EXPECT_EQ(body.sponge, 0.0f); // revived: growth 0
    EXPECT_EQ(body.wallCollisionVelocityDecay, 1.0f);
    EXPECT_EQ(body.pipeVelocityChange, 2.0f);
    EXPECT_EQ(body.grabImportance, Physics::GrabPriority::DANGEROUS);
    EXPECT_EQ(body.userData, &n);
    EXPECT_TRUE(body.IsDynamic());
    EXPECT_TRUE(body.IsActive());
    EXPECT_EQ(n.center->mass, 1.0f);
    EXPECT_EQ(n.center->decay, 0.9992f);
    EXPECT_EQ(n.center->gravityMultiplier, 1.0f);
    EXPECT_EQ(n.Position(), Vector2(50, 60));
    EXPECT_EQ(n.tentacles.size(), 4u);
    EXPECT_EQ(n.movementTentacles.size(), 9u);
    for (const DecorationTentacle& t : n.tentacles) {
        // The number of points is not fixed, so only its bounds, 4 to 7, are checked.
        EXPECT_GE(t.points.size(), 4u);
        EXPECT_LE(t.points.size(), 7u);
        EXPECT_EQ(t.colors[0], 0.7f);
        EXPECT_EQ(t.colors[1], 1.0f);
    }
    // The tentacles point back at the node that holds them, so the link has to name this very
    // node.
    for (const MovementTentacle& t : n.movementTentacles)
        EXPECT_EQ(t.Parent(), &n);
    EXPECT_EQ(n.get__Material_GetMaterial(), Scene::MaterialType::BLOOD_MONSTER);
    // A node without joints has no direction to report and falls back to (1, 0).
    EXPECT_EQ(n.ConnectionNormal(), Vector2(1, 0));
    EXPECT_EQ(n._BombTarget_GetNewPart(nullptr, {}), &n);
    // Comes last because it changes the node: a full blast marks it dead within the call.
    n._BombTarget_ReceiveFullBlast();
    EXPECT_TRUE(n.isDead);
}

TEST_F(NodeWorld, LooksByClassAndDeath)
{
    struct Case {
        MonsterClass cls;
        bool dead;
        uint64_t flags, collideWith;
        const char* node;
        const char* joint;
        const char* bounce;
    };
    // Against the living rows, the dead row's flags lose bit 0x2 and gain 0x100000, and its
    // collideWith drops bit 0x4 (0x1890c7 to 0x1890c3). Dark classes swap flag 0x2 for 0x8000 and
    // keep collideWith. The value 0x1F gets the same dark look as DARK_ENFORCER.
    const Case cases[] = {
        {MonsterClass::INFILTRATOR, false, 0x1030002, 0x1890c7, "Monsters/monster_node", "Monsters/monster_joint",
         "sounds/monster/biomass_bounce"},
        {MonsterClass::ENFORCER, false, 0x1030002, 0x1890c7, "Monsters/monster_node_enforcer",
         "Monsters/monster_joint_enforcer", "sounds/monster/biomass_bounce"},
        {MonsterClass::EXTERMINATOR, false, 0x1030002, 0x1890c7, "Monsters/monster_node_exterminator",
         "Monsters/monster_joint_exterminator", "sounds/monster/biomass_bounce"},
        {MonsterClass::DARK_ENFORCER, false, 0x1038000, 0x1890c7, "Monsters/monster_node_dark",
         "Monsters/monster_joint_dark", "sounds/dark_biomass/db_biomass_bounce"},
        {MonsterClass(0x1F), false, 0x1038000, 0x1890c7, "Monsters/monster_node_dark", "Monsters/monster_joint_dark",
         "sounds/dark_biomass/db_biomass_bounce"},
        {MonsterClass::INFILTRATOR, true, 0x1130000, 0x1890c3, "Monsters/monster_cocoon",
         "Monsters/monster_cocoon_connection", "sounds/monster/biomass_bounce"},
    };
    MonsterNode& n = Node(Vector2(50, 60));
    // One node runs through all rows, so each update must also replace what the row before it set.
    for (const Case& c : cases) {
        // Packs class and death into one number for the failure message: 0x1F alive shows as 310,
        // and a dead class ends in 1.
        SCOPED_TRACE(static_cast<int>(c.cls) * 10 + c.dead);
        // Must be set before the update, which takes death from the creature and only the class
        // from its argument.
        creature->isDead = c.dead;
        n.UpdateClassAppearance(c.cls);
        EXPECT_EQ(Bits(n.Body().collisionFlags), c.flags);
        EXPECT_EQ(Bits(n.Body().collideWith), c.collideWith);
        EXPECT_EQ(SpriteName(n.partsSprites), c.node);
        EXPECT_EQ(SpriteName(n.jointSprites), c.joint);
        ASSERT_NE(n.biomassBounceSound, nullptr);
        EXPECT_EQ(n.biomassBounceSound->Path(), c.bounce);
        if (c.dead) {
            EXPECT_EQ(n.cocoonSpritesStride, 4);
            // Variants are the sheet's sprite count divided by the stride of 4, so two variants
            // need at least 8 sprites.
            EXPECT_EQ(n.cocoonSpritesVariants, n.partsSprites->Count() / 4);
            EXPECT_EQ(n.cocoonSpritesVariants, 2);
        } else {
            EXPECT_EQ(SpriteName(n.underwaterWorms),
                      IsDark(c.cls) ? "Monsters/dark_biomass_flies" : "Monsters/underwater_worms");
        }
    }
}

TEST_F(NodeWorld, TentacleLooksFollowTheClass)
{
    MonsterNode& n = Node(Vector2(50, 60));
    // Here the plain name without a suffix belongs to ENFORCER, while among the node sprites it
    // belongs to INFILTRATOR.
    const std::pair<MonsterClass, const char*> cases[] = {
        {MonsterClass::DARK_INFILTRATOR, "Monsters/monster_tendril_dark"},
        {MonsterClass::INFILTRATOR, "Monsters/monster_tendril_infiltrator"},
        {MonsterClass::EXTERMINATOR, "Monsters/monster_tendril_exterminator"},
        {MonsterClass::ENFORCER, "Monsters/monster_tendril"},
    };
    for (const auto& [cls, sprite] : cases) {
        n.UpdateClassAppearance(cls);
        for (const MovementTentacle& t : n.movementTentacles) {
            EXPECT_EQ(SpriteName(t.tentacleSprites), sprite);
            ASSERT_NE(t.tendrilGrabSound, nullptr);
            // The grab sound is the same for all four classes, dark included; only the sprites
            // differ.
            EXPECT_EQ(t.tendrilGrabSound->Path(), "sounds/monster/tendril_grab");
        }
    }
}

TEST_F(NodeWorld, JointPoolHandsOutConfiguredJointsAndSwapsOnKill)
{
    MonsterNode& a = Node(Vector2(50, 60));
    MonsterNode& b = Node(Vector2(70, 60));
    MonsterNode& c = Node(Vector2(90, 60));
    MonsterJointPool& pool = world.jointPool;
    // A missing end gives no joint and takes no pool slot: the count after the three Connect calls
    // below is exactly 3.
    EXPECT_EQ(pool.CreateJoint(nullptr, &a, 0.3f, 21, CollisionMask::NONE), nullptr);

    a.Connect(b);
    b.Connect(c);
    a.Connect(c);
    ASSERT_EQ(pool.Count(), 3);
    JointWrapper* ab = a.connections[0];
    EXPECT_EQ(ab->joint.springCoef, 0.3f);
    // The nodes stand 20 apart, yet the length is 21, so it is a fixed value and not the measured
    // gap.
    EXPECT_FLOAT_EQ(ab->joint.distance, 21.0f);
    EXPECT_EQ(Bits(ab->joint.mask), 0x41u);
    EXPECT_FALSE(ab->joint.isBroken);
    EXPECT_EQ(ab->joint.a, a.center.get());
    EXPECT_EQ(ab->joint.b, b.center.get());

    // Taken before the kill, because the last wrapper is the one that fills the hole. With three
    // in use, killing slot 0 moves slot 2 there, changes its poolID to 0 and leaves a count of 2.
    JointWrapper* last = pool[2];
    const Engine::Handle<> stale(ab);
    // Compared as a difference, so constraints from elsewhere in the world don't matter.
    const std::size_t constraints = world.physics.Constraints().size();
    a.Disconnect(b, false);
    EXPECT_FALSE(stale.IsValid());
    EXPECT_EQ(pool.Count(), 2);
    EXPECT_EQ(last->poolID, 0);
    EXPECT_EQ(pool[0], last);
    EXPECT_EQ(world.physics.Constraints().size(), constraints - 1);

    // A reused wrapper keeps the joint it was made with.
    Physics::StretchableJoint* joint = &ab->joint;
    a.Connect(b);
    EXPECT_EQ(&a.connections.back()->joint, joint);
}

TEST_F(NodeWorld, GraphKeepsMutualEntries)
{
    MonsterNode& a = Node(Vector2(50, 60));
    MonsterNode& b = Node(Vector2(70, 60));
    a.Connect(b);
    // Connecting an existing pair again, from either side, adds neither an entry nor a wrapper.
    a.Connect(b);
    b.Connect(a);
    ASSERT_EQ(a.ConnectedNodes(), 1);
    ASSERT_EQ(b.ConnectedNodes(), 1);
    EXPECT_EQ(a.connections[0], b.connections[0]);
    EXPECT_EQ(world.jointPool.Count(), 1);

    // An index of -1 is ignored, even with the push flag set.
    a.Disconnect(-1, true);
    EXPECT_EQ(a.ConnectedNodes(), 1);

    // A neighbour listing another wrapper at the matching entry: both go.
    JointWrapper* other = world.jointPool.CreateJoint(&a, &b, 0.3f, 21, CollisionMask::NONE);
    b.connections[0] = other;
    a.Disconnect(0, false);
    EXPECT_EQ(world.jointPool.Count(), 0);
    EXPECT_EQ(a.ConnectedNodes(), 0);
    EXPECT_EQ(b.ConnectedNodes(), 0);
}

TEST_F(NodeWorld, PushAndDisconnectAll)
{
    MonsterNode& hub = Node(Vector2(50, 60));
    MonsterNode& b = Node(Vector2(50, 80));
    MonsterNode& c = Node(Vector2(70, 60));
    MonsterNode& d = Node(Vector2(30, 60));
    // With no joints yet, this must do nothing.
    hub.DisconnectAll();
    EXPECT_EQ(hub.ConnectedNodes(), 0);
    hub.Connect(b);
    hub.Connect(c);
    hub.Connect(d);
    hub.Disconnect(b, true);
    // The push is 0.1 along the line between the nodes, away from each other: b lies 20 below the
    // hub, so the hub gets (0, -0.1) and b the opposite.
    EXPECT_EQ(hub.center->Force(), Vector2(0, -0.1f));
    EXPECT_EQ(b.center->Force(), Vector2(0, 0.1f));
    // Joins b again so that DisconnectAll has three neighbours to clear.
    hub.Connect(b);
    hub.DisconnectAll();
    for (MonsterNode* n : {&hub, &b, &c, &d})
        EXPECT_EQ(n->ConnectedNodes(), 0);
    EXPECT_EQ(world.jointPool.Count(), 0);
}

TEST_F(NodeWorld, ConnectAdjacentTogetherKeepsTheGraphWhole)
{
    MonsterNode& hub = Node(Vector2(50, 60));
    MonsterNode* leaves[] = {&Node(Vector2(50, 80)), &Node(Vector2(70, 60)), &Node(Vector2(30, 60))};
    for (MonsterNode* l : leaves)
        hub.Connect(*l);
    // Has to run while the hub still holds its joints, since its neighbours are what gets linked.
    // The hub is then removed to see whether the leaves hold together without it.
    hub.ConnectAdjacentTogether();
    hub.DisconnectAll();
    // Every leaf reaches every other one.
    for (MonsterNode* from : leaves) {
        // A flood fill over connectedNodes. The start counts as seen, so 3 means the other two
        // leaves were reached and nothing else was.
        std::vector<MonsterNode*> seen{from}, todo{from};
        while (!todo.empty()) {
            MonsterNode* n = todo.back();
            todo.pop_back();
            for (MonsterNode* m : n->connectedNodes)
                if (std::find(seen.begin(), seen.end(), m) == seen.end()) {
                    seen.push_back(m);
                    todo.push_back(m);
                }
        }
        EXPECT_EQ(seen.size(), 3u);
    }
}

TEST_F(NodeWorld, AlienNodesAndUnbreakableTimes)
{
    Creature& other = world.Players().SpawnMonster(0, Vector2(300, 100), false);
    MonsterNode& a = Node(Vector2(50, 60));
    MonsterNode& b = Node(Vector2(70, 60));
    MonsterNode& alien = world.Players().PendingNodes().Get(Vector2(50, 80), PlayerManager::NodeResource::NONE);
    other.AddExistingNode(alien, nullptr);
    a.Connect(b);
    // Connect allows a joint between nodes of two creatures; only DisconnectAlienNodes tells them
    // apart.
    a.Connect(alien);
    a.MakeUnbreakableUntil(12.5);
    for (JointWrapper* j : a.connections)
        EXPECT_EQ(j->joint.unbreakableUntil, 12.5);
    // The alien joint goes although it carries the unbreakable time just set, and it leaves both
    // nodes' lists.
    a.DisconnectAlienNodes();
    ASSERT_EQ(a.ConnectedNodes(), 1);
    EXPECT_EQ(a.connectedNodes[0], &b);
    EXPECT_EQ(alien.ConnectedNodes(), 0);
}
