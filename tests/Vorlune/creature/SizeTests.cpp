/*
 * Exercises how a creature's body of jointed nodes grows and shrinks, and what hangs on it: class
 * changes, breaking out of a jar, carrying an item, absorbing another creature and starting a
 * possession. The fixture loads one room per test and spawns creatures through the player manager.
 * The size tests call the creature directly, then compare its node list and joints with the worm
 * store and the pool of free nodes. The jar and item tests instead advance the world, because
 * presses and item updates take effect during a step. Small local subclasses record the calls the
 * creature makes, so order and count can be checked.
 */
#include "CreatureWorld.h"

#include "gameplay/objects/hive/BreakableJar.h"
#include "gameplay/objects/components/PuzzleItem.h"
#include "physics/bodies/SinglePointBody.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

using namespace CreatureTesting;
using Objects::MonsterNodeResource;
using Size = Creature::MonsterSizeChange;

namespace {

// GoogleTest builds a new fixture for each test, so worms, clock and pool counts never carry over
// between tests. They do carry over within one test, which is why several tests compare against a
// count taken beforehand.
struct Sizes : ::testing::Test {
    CreatureWorld world;
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against a room
    // that failed to load.
    void SetUp() override { ASSERT_TRUE(world.Load("creature_room")); }
    PlayerManager& Players() { return world.Players(); }
    // The last argument false spawns the creature outside a jar; the jar tests call SpawnMonster
    // themselves with true.
    Creature& Spawn(int nodes) { return Players().SpawnMonster(nodes, Vector2(200, 100), false); }
    Creature& Spawn(MonsterClass cls) { return Players().SpawnMonster(cls, Vector2(200, 100), false); }
    // Every node is reachable from the first one through the joints.
    static bool IsConnected(const Creature& c)
    {
        // An empty body counts as connected, and the early return also keeps front() from being
        // called on an empty vector.
        if (c.allNodes.empty())
            return true;
        // Flood fill over the joints. A node is queued only when its insertion into the set
        // succeeds, so the walk ends even when the joints form a cycle. The body is connected when
        // as many nodes were reached as the creature lists.
        std::set<MonsterNode*> seen{c.allNodes.front()};
        std::vector<MonsterNode*> todo{c.allNodes.front()};
        while (!todo.empty()) {
            MonsterNode* n = todo.back();
            todo.pop_back();
            for (MonsterNode* m : n->connectedNodes)
                if (seen.insert(m).second)
                    todo.push_back(m);
        }
        return seen.size() == c.allNodes.size();
    }
};

} // namespace

// Each row spawns a creature, optionally shrinks it, then changes its size for a target class. The
// return value is the signed change in nodes, so it must equal the expected count minus the count
// before.
TEST_F(Sizes, EachModePicksItsTargetCount)
{
    struct Case {
        const char* name;
        MonsterClass from;
        int32_t removeFirst;
        MonsterClass to;
        Size mode;
        int expected;
    };
    // The maintain rows carry the distance from the old class's default over to the new one. With
    // defaults of 10 for the enforcer and 3 for the infiltrator, 12 nodes are 2 above, giving 3 +
    // 2 = 5, and 8 nodes are 2 below, giving 3 - 2 = 1.
    const Case cases[] = {
        {"max out", MonsterClass::INFILTRATOR, 0, MonsterClass::INFILTRATOR, Size::MAX_OUT, 5},
        {"12-node enforcer keeps its bonus", MonsterClass::ENFORCER, 0, MonsterClass::INFILTRATOR,
         Size::MAINTAIN_HEALTH, 5},
        {"8-node enforcer keeps its deficit", MonsterClass::ENFORCER, 4, MonsterClass::INFILTRATOR,
         Size::MAINTAIN_HEALTH, 1},
        {"default of the class it has", MonsterClass::ENFORCER, 0, MonsterClass::ENFORCER, Size::DEFAULT, 10},
        {"default of a larger class", MonsterClass::INFILTRATOR, 0, MonsterClass::EXTERMINATOR, Size::DEFAULT, 18},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        Creature& c = Spawn(k.from);
        // A non-zero removal count overrides the mode: removing 4 from 12 leaves 8, although
        // DEFAULT alone would stop at 10.
        if (k.removeFirst) {
            ASSERT_EQ(c.ChangeSizeToClass(k.from, MonsterNodeResource::NONE, k.removeFirst, Size::DEFAULT),
                      -k.removeFirst);
        }
        const int before = c.NodeCount();
        // Clearing the root first proves that the size change itself picks one; otherwise the root
        // left from spawning would satisfy the check.
        c.tmpRoot = nullptr;
        EXPECT_EQ(c.ChangeSizeToClass(k.to, MonsterNodeResource::NONE, 0, k.mode), k.expected - before);
        EXPECT_EQ(c.NodeCount(), k.expected);
        EXPECT_NE(c.tmpRoot, nullptr) << "a new root is picked";
        EXPECT_TRUE(IsConnected(c));
    }
    EXPECT_EQ(world.worms, 0) << "NONE neither takes nor stores worms";
}

// NONE and ANY describe no size to aim for, so the call returns 0 before either the removal count
// of 3 or MAX_OUT has an effect.
TEST_F(Sizes, NoneAndAnyChangeNothing)
{
    Creature& c = Spawn(MonsterClass::ENFORCER);
    MonsterNode* root = c.tmpRoot;
    for (MonsterClass cls : {MonsterClass::NONE, MonsterClass::ANY}) {
        EXPECT_EQ(c.ChangeSizeToClass(cls, MonsterNodeResource::HIVE, 3, Size::MAX_OUT), 0);
        EXPECT_EQ(c.NodeCount(), 12);
        EXPECT_EQ(c.tmpRoot, root);
        EXPECT_EQ(c.ClassSkills().CurrentClass(), MonsterClass::ENFORCER) << "no flavour taken";
    }
    EXPECT_EQ(world.worms, 0);
}

TEST_F(Sizes, GrowthHangsEveryNewNodeOnTheFirstTipAndTakesStoredWorms)
{
    // Three nodes grow to the infiltrator's maximum of 5, so the new ones sit at indices 3 and 4
    // of allNodes.
    Creature& c = Spawn(3);
    world.Settle();
    // The first node in list order with exactly one neighbour is the expected anchor. Its position
    // is copied before growing, since the new nodes are measured against where it stood then.
    MonsterNode* tip = *std::find_if(c.allNodes.begin(), c.allNodes.end(),
                                     [](MonsterNode* n) { return n->ConnectedNodes() == 1; });
    const Vector2 anchor = tip->Position();
    world.worms = 10;
    EXPECT_EQ(c.ChangeSizeToClass(MonsterClass::INFILTRATOR, MonsterNodeResource::HIVE, 0, Size::MAX_OUT), 2);
    EXPECT_EQ(world.worms, 8) << "one stored worm per new node";
    for (int i = 3; i < 5; ++i) {
        MonsterNode& n = *c.allNodes[static_cast<size_t>(i)];
        ASSERT_EQ(n.ConnectedNodes(), 1);
        // Both new nodes hang on the same tip rather than on each other, so growth does not extend
        // the chain node by node.
        EXPECT_EQ(n.connectedNodes[0], tip);
        EXPECT_NEAR(Vector2::Distance(n.Position(), anchor), 1.0f, 1e-4f);
        EXPECT_EQ(n.parent, &c);
    }
}

// With no tip available growth still has to choose an anchor. The test leaves open which node that
// is and only requires both new nodes to share it.
TEST_F(Sizes, GrowthWithoutATipHangsOnOneNode)
{
    Creature& c = Spawn(3);
    // A triangle has no node with exactly one neighbour.
    c.allNodes[1]->Connect(*c.allNodes[2]);
    c.allNodes[0]->Connect(*c.allNodes[2]);
    c.allNodes[0]->Connect(*c.allNodes[1]);
    ASSERT_EQ(c.ChangeSizeToClass(MonsterClass::INFILTRATOR, MonsterNodeResource::NONE, 0, Size::MAX_OUT), 2);
    EXPECT_EQ(c.allNodes[3]->connectedNodes[0], c.allNodes[4]->connectedNodes[0]);
}

TEST_F(Sizes, ShrinkingRemovesTheNewestNodesAndStopsAtOne)
{
    Creature& c = Spawn(5);
    // Copies the pointers of the three oldest nodes, so the later comparison checks identity and
    // order, not just the count.
    const std::vector<MonsterNode*> first(c.allNodes.begin(), c.allNodes.begin() + 3);
    EXPECT_EQ(c.ChangeSizeToClass(MonsterClass::INFILTRATOR, MonsterNodeResource::HIVE, 0, Size::DEFAULT), -2);
    EXPECT_EQ(c.allNodes, first);
    EXPECT_TRUE(IsConnected(c));
    EXPECT_EQ(world.worms, 2) << "each removed node stores a worm";
    EXPECT_TRUE(c.nodesToDelete.empty());

    // Taken after the first shrink, so the difference covers only the second one: going from 3
    // nodes to 1 must return 2 nodes to the pool and raise the worms from 2 to 4.
    const int freeBefore = Players().PendingNodes().FreeCount();
    // The class of one node asks to remove more than the body has.
    EXPECT_EQ(c.ChangeSizeToClass(MonsterClass::DEAD, MonsterNodeResource::HIVE, 10, Size::DEFAULT), -2)
        << "a removal count beyond the body stops at one node";
    EXPECT_EQ(c.allNodes, std::vector<MonsterNode*>{first[0]});
    EXPECT_EQ(Players().PendingNodes().FreeCount(), freeBefore + 2);
    EXPECT_EQ(world.worms, 4);
}

// Removal goes by age, not by place in the body, so the newest node may be the one holding two
// halves together. Its neighbours have to be joined to each other when it goes.
TEST_F(Sizes, ShrinkingKeepsTheBodyJoinedAroundARemovedMiddleNode)
{
    // A chain 0-1-2 whose newest node sits in the middle: 0 - 3 - 1 - 2.
    Creature& c = Spawn(3);
    // The node comes from the pool and joins without a neighbour, which makes it last in allNodes.
    // The old joints are then dropped and rebuilt so that node 3 is the only link between 0 and 1;
    // the default of 3 removes exactly that node.
    MonsterNode& middle = Players().PendingNodes().Get(Vector2(200, 100), MonsterNodeResource::NONE);
    c.AddExistingNode(middle, nullptr);
    c.allNodes[0]->DisconnectAll();
    c.allNodes[1]->DisconnectAll();
    c.allNodes[0]->Connect(middle);
    middle.Connect(*c.allNodes[1]);
    c.allNodes[1]->Connect(*c.allNodes[2]);
    ASSERT_EQ(c.ChangeSizeToClass(MonsterClass::INFILTRATOR, MonsterNodeResource::NONE, 0, Size::DEFAULT), -1);
    EXPECT_TRUE(IsConnected(c));
}

TEST_F(Sizes, ChangeClassSwitchesTheProfileAndRestartsTheSplitCooldownOnlyOnAChange)
{
    Creature& c = Spawn(3);
    // A clock away from zero makes a restarted cooldown recognisable by its start time. The 7
    // returned further down is unrelated: it is the growth from 3 nodes to the enforcer's 10.
    world.clock.time = 7;
    EXPECT_EQ(c.ChangeClass(MonsterClass::INFILTRATOR, MonsterNodeResource::NONE, 0, Size::DEFAULT), 0);
    EXPECT_TRUE(c.splitCooldown->IsFinished());
    EXPECT_EQ(c.ChangeClass(MonsterClass::ENFORCER, MonsterNodeResource::NONE, 0, Size::DEFAULT), 7);
    EXPECT_EQ(c.ClassSkills().CurrentClass(), MonsterClass::ENFORCER);
    EXPECT_EQ(c.splitCooldown->StartTime(), 7.0);
}

// Adding one node to an infiltrator already at its maximum of 5 exceeds that class, so the
// creature becomes an enforcer and is filled up to 10. From HIVE the five nodes cost five worms,
// 20 to 15; from NONE they cost nothing.
TEST_F(Sizes, RegrowingIntoTheGapNormalisesToTheEnforcerDefault)
{
    for (MonsterNodeResource resource : {MonsterNodeResource::HIVE, MonsterNodeResource::NONE}) {
        SCOPED_TRACE(static_cast<int>(resource));
        // Reset on each pass, because the HIVE pass spends worms.
        world.worms = 20;
        Creature& c = Spawn(5);
        c.RegrowNode(resource);
        EXPECT_EQ(c.NodeCount(), 10);
        EXPECT_EQ(c.ClassSkills().CurrentClass(), MonsterClass::ENFORCER);
        EXPECT_EQ(world.worms, resource == MonsterNodeResource::HIVE ? 15 : 20);
        EXPECT_TRUE(IsConnected(c));
    }
}

TEST_F(Sizes, RegrowingNextToANodeAndOnAnEmptyBody)
{
    Creature& c = Spawn(3);
    world.Settle();
    MonsterNode* base = c.allNodes[0];
    // The vector is an offset from the base node, not a world position, and the new node is joined
    // to that base alone.
    c.RegrowNode(Vector2(0, 5), base, MonsterNodeResource::NONE);
    ASSERT_EQ(c.NodeCount(), 4);
    EXPECT_EQ(c.allNodes[3]->Position(), base->Position() + Vector2(0, 5));
    EXPECT_EQ(c.allNodes[3]->connectedNodes, std::vector<MonsterNode*>{base});

    Creature& empty = Spawn(1);
    // Empties the body by hand: the node goes back to the pool before the list is cleared, and the
    // root is dropped so that nothing refers to it. The free count is read afterwards, so an
    // unchanged value shows that regrowing took no node.
    Players().PendingNodes().Free(*empty.allNodes[0]);
    empty.allNodes.clear();
    empty.tmpRoot = nullptr;
    const int freeBefore = Players().PendingNodes().FreeCount();
    empty.RegrowNode(MonsterNodeResource::HIVE);
    EXPECT_EQ(empty.NodeCount(), 0);
    EXPECT_EQ(Players().PendingNodes().FreeCount(), freeBefore);
    EXPECT_EQ(world.worms, 0);
}

// The results fit a straight line from the second argument toward the first, full at three nodes:
// 2 + 6 * 1/3 = 4 for one node, 2 + 6 * 2/3 = 6 for two, and 8 from three upward.
TEST_F(Sizes, SmallBodiesScaleValuesTowardTheSingleNodeValue)
{
    const std::pair<int, float> cases[] = {{1, 4.0f}, {2, 6.0f}, {3, 8.0f}, {7, 8.0f}};
    for (const auto& [n, expected] : cases) {
        Creature& c = Spawn(n);
        EXPECT_FLOAT_EQ(c.ScaleValueBySize(8, 2), expected) << n;
    }
}

// ---- The jar ----

namespace {

// The controller's own update turns the scripted press on or off.
struct PressController : ScriptedController {
    bool pressed = false;
    // Movement is copied from the flag on every update, so a test sets the flag and then steps the
    // world for the press to be seen.
    void Update() override { isMoving = pressed; }
};

// An upgrade container stand-in: an interactive body at the jar that cracks a number of times.
struct Container : Zividuz::Engine::GameObject, Objects::BreakableJar {
    // The body receives the address of the point, so point must stay declared before body: members
    // are initialised in declaration order.
    Container(Physics::PhysicsSystem& physics, Vector2 at)
        : point(at, 1, 1, 0), body(&physics, &point, 16, 1, false, 1)
    {
        // Links the physics body back to this object, so that a creature finding the body at its
        // position can reach SpawnBreak.
        body.userData = this;
        body.collisionFlags = Physics::CollisionMask::INTERACTIVE;
        body.Activate();
    }
    // Counts every attempt and reports a break once the count reaches breaksAt. The high default
    // keeps the container whole until a test lowers the limit.
    bool SpawnBreak() override { return ++cracks >= breaksAt; }
    Physics::PhysicalPoint point;
    Physics::Bodies::SinglePointBody body;
    int cracks = 0;
    int breaksAt = 1000;
};

} // namespace

// A crack needs a change from not moving to moving between steps. Each one lowers the jar level by
// 1 from 10, but only the container's own break brings it to 0.
TEST_F(Sizes, OnlyAFreshMovementPressTriesTheJar)
{
    Creature& c = Players().SpawnMonster(3, Vector2(200, 100), true);
    PressController press;
    c.SetController(&press);
    Container container(world.physics, Vector2(200, 100));
    world.Step();
    ASSERT_EQ(c.IsInJar(), 10);
    press.pressed = true;
    world.Step();
    EXPECT_EQ(container.cracks, 1);
    EXPECT_EQ(c.IsInJar(), 9);
    world.Step(3);
    EXPECT_EQ(container.cracks, 1) << "holding the press does not";
    // Twelve release and press pairs add twelve cracks to the first, making 13. Counting down from
    // 9 would pass zero, so this also exercises the lower limit of the level.
    for (int i = 0; i < 12; ++i) {
        press.pressed = false;
        world.Step();
        press.pressed = true;
        world.Step();
    }
    EXPECT_EQ(container.cracks, 13);
    EXPECT_EQ(c.IsInJar(), 1) << "the level stops at 1 while the container holds";
    EXPECT_EQ(c.squeezing->target, 1.0f);

    // The next press is crack 14, which meets the new limit and makes SpawnBreak return true.
    container.breaksAt = 14;
    press.pressed = false;
    world.Step();
    press.pressed = true;
    world.Step();
    EXPECT_EQ(c.IsInJar(), 0);
    EXPECT_EQ(c.squeezing->target, 0.0f) << "the creature unfolds";
    EXPECT_EQ(c.squeezing->sweepSpeed, 1.4f);
}

// Only a container can hold the creature in. With nothing at its position, or a body whose owner
// is not a BreakableJar, breaking out succeeds at once.
TEST_F(Sizes, NoContainerOrAnotherInteractiveBodyBreaksTheJar)
{
    Creature& c = Players().SpawnMonster(3, Vector2(200, 100), true);
    world.Step();
    world.Settle();
    EXPECT_TRUE(c.BreakJar()) << "nothing there";
    struct Other : Zividuz::Engine::GameObject {
    } other;
    Physics::PhysicalPoint point(Vector2(200, 100), 1, 1, 0);
    Physics::Bodies::SinglePointBody body(&world.physics, &point, 16, 1, false, 1);
    body.userData = &other;
    body.collisionFlags = Physics::CollisionMask::INTERACTIVE;
    body.Activate();
    world.Step();
    world.Settle();
    // Confirms that the query really finds this body; without it the last check could pass simply
    // because nothing was there.
    ASSERT_EQ(world.physics.IsPointObscured(Vector2(200, 100), Physics::CollisionMask::INTERACTIVE, nullptr), &body);
    EXPECT_TRUE(c.BreakJar()) << "an interactive body that is no container";
}

// ---- Puzzle items ----

namespace {

// Writes each callback to a log shared by the items, so a single comparison shows which item was
// called and in what order. A throw records only the X of the position and the Y of the direction.
struct Item : Objects::PuzzleItem {
    std::vector<std::string>* log;
    std::string name;
    Item(std::vector<std::string>& l, std::string n) : log(&l), name(std::move(n)) {}
    void BeEaten(Creature&) override { log->push_back(name + " eaten"); }
    void BeThrownUp(Creature&, Vector2 p, Vector2 d) override
    {
        log->push_back(name + " thrown " + std::to_string(int(p.X)) + " " + std::to_string(int(d.Y)));
    }
    void UpdateInMonster(Creature&) override { log->push_back(name + " update"); }
    void DrawInMonster(Zividuz::Graphics::BatchManager&, Creature&) override { log->push_back(name + " draw"); }
};

} // namespace

TEST_F(Sizes, TheCreatureHoldsOnePuzzleItemAndThrowsItUp)
{
    Creature& c = Spawn(3);
    std::vector<std::string> log;
    Item core(log, "core"), key(log, "key");
    // Eating null must leave the creature empty-handed, so that the item after it is still
    // accepted.
    c.EatPuzzleItem(nullptr);
    EXPECT_FALSE(c.IsHoldingPuzzleItem());
    c.EatPuzzleItem(&core);
    c.EatPuzzleItem(&key);
    EXPECT_EQ(c.GetPuzzleItem(), &core);
    world.Step(2);
    EXPECT_EQ(log, (std::vector<std::string>{"core eaten", "core update", "core update"}))
        << "the second item stays outside";
    c.ThrowUpPuzzleItem(Vector2(30, 0), Vector2(0, -1));
    EXPECT_FALSE(c.IsHoldingPuzzleItem());
    EXPECT_EQ(c.GetPuzzleItem(), nullptr);
    EXPECT_EQ(log.back(), "core thrown 30 -1");
    c.ThrowUpPuzzleItem(Vector2(), Vector2());
    // The four entries are one eaten, two updates and one thrown; a second throw must add none.
    EXPECT_EQ(log.size(), 4u) << "nothing held, nothing thrown";
}

// ---- Absorption ----

TEST_F(Sizes, ThePlayerTakesInAnotherCreatureItTouches)
{
    // Spawned 100 units apart so the two do not start in contact. The collision is then reported
    // by hand, which fixes the touching nodes and the moment.
    Creature& player = Players().SpawnMonster(3, Vector2(150, 100), false);
    Creature& other = Players().SpawnMonster(3, Vector2(250, 100), false);
    Players().SetPlayer(&player);
    MonsterNode& mine = *player.allNodes[2];
    MonsterNode& theirs = *other.allNodes[2];
    world.clock.time = 3;
    const int before = Players().Count();
    mine.OnCollision(Physics::BodyCollision(&mine.Body(), &theirs.Body(), Vector2(), Vector2()));
    EXPECT_EQ(Players().Count(), before - 1) << "the other creature is pooled";
    EXPECT_EQ(other.poolIndex, -1);
    EXPECT_EQ(Players().Player(), &player);
    // The 3 + 3 joined nodes are followed by 4 new ones to reach 10, and those are free as well.
    EXPECT_EQ(player.NodeCount(), 10) << "six nodes grow into the enforcer's default";
    EXPECT_EQ(theirs.parent, &player);
    EXPECT_NE(std::find(mine.connectedNodes.begin(), mine.connectedNodes.end(), &theirs), mine.connectedNodes.end());
    EXPECT_EQ(player.assimilationCooldown->StartTime(), 3.0);
    EXPECT_EQ(world.worms, 0) << "absorption costs no stored worms";
    EXPECT_FALSE(player.CanBeAssimilated()) << "its own cooldown runs";
}

// Tries one obstacle at a time and undoes it before the next, so each refusal has a single cause.
TEST_F(Sizes, WhoCanBeAbsorbed)
{
    Creature& c = Spawn(3);
    EXPECT_TRUE(c.CanBeAssimilated());
    c.splitCooldown->Set();
    EXPECT_FALSE(c.CanBeAssimilated());
    c.splitCooldown->Finish();
    c.ClassSkills().UpdateFlavor(MonsterClass::DARK);
    EXPECT_FALSE(c.CanBeAssimilated()) << "a dark creature";
    c.ClassSkills().UpdateFlavor(MonsterClass::NONE);
    c.isDead = true;
    EXPECT_FALSE(c.CanBeAssimilated());

    Creature& taker = Spawn(3);
    const std::vector<MonsterNode*> nodes = c.allNodes;
    // The argument is the creature that would receive the nodes; since c is still marked dead,
    // both bodies must stay as they were.
    c.Assimilate(taker);
    EXPECT_EQ(c.allNodes, nodes) << "a dead creature is not absorbed";
    EXPECT_EQ(taker.NodeCount(), 3);
}

// ---- The ultimate possession ----

namespace {

struct Possession : Objects::ICreaturePossession {
    std::vector<std::string> log;
    Zividuz::Engine::GameObject* controlled = nullptr;
    void EndImpersonation() override { log.push_back("end"); }
    void UltimateImpersonationMorph(Vector2 spot) override
    {
        log.push_back("morph " + std::to_string(int(spot.X)) + " " + std::to_string(int(spot.Y)));
    }
    void Control(Zividuz::Engine::GameObject& human) override
    {
        controlled = &human;
        log.push_back("control");
    }
    void SavePositions(Creature&) override { log.push_back("save"); }
};

} // namespace

// Follows the spot from the root to the squeeze target, the morph and the human. Y grows downward
// and the human's feet are placed 16 below the spot, so a spot at Y 100 gives feet at 116.
TEST_F(Sizes, TheUltimatePossessionStartsAtTheRootAndMovesOffTheFloor)
{
    Possession possession;
    Players().possession = &possession;
    Creature& c = Spawn(3);
    world.Settle();
    // In the open both rays miss: the spot is the root.
    c.tmpRoot->SetPosition(Vector2(200, 100));
    c.UltimateImpersonation();
    ASSERT_EQ(world.humans.size(), 1u);
    EXPECT_EQ(world.humans[0]->feet, Vector2(200, 116));
    EXPECT_EQ(possession.controlled, world.humans[0].get());
    // The human is handed over before the morph begins, and the log fixes that order.
    EXPECT_EQ(possession.log, (std::vector<std::string>{"control", "morph 200 100"}));
    EXPECT_EQ(c.squeezingTargetPosition, Vector2(200, 100));
    EXPECT_EQ(c.squeezing->sweepSpeed, 0.2f);

    // Just above the floor the downward ray hits: the spot rises by 16.
    Physics::RaycastResult floor;
    ASSERT_TRUE(world.physics.Raycast(Zividuz::Engine::Segment(Vector2(200, 100), Vector2(200, 1000)),
                                      Physics::CollisionMask::LEVEL_ALL, floor));
    // The root sits 8 above the floor, within reach of the downward ray. With the floor at Y = F
    // the spot moves from F - 8 to F - 24, which puts the feet at F - 8, back at the root's height
    // and clear of the floor.
    const Vector2 nearFloor(200, floor.point.Y - 8);
    Physics::RaycastResult up;
    ASSERT_FALSE(world.physics.Raycast(Zividuz::Engine::Segment(nearFloor + Vector2(0, 16), nearFloor - Vector2(0, 16)),
                                       Physics::CollisionMask::LEVEL_ALL, up))
        << "the upward ray starts inside the floor";
    c.tmpRoot->SetPosition(nearFloor);
    c.UltimateImpersonation();
    EXPECT_EQ(c.squeezingTargetPosition, nearFloor - Vector2(0, 16));
    EXPECT_EQ(world.humans.back()->feet, nearFloor);

    // Without a human manager only the squeeze point and the morph remain.
    world.hasHumans = false;
    // Cleared so that the size counts only this call: the morph is logged, while control is not,
    // as there is no human to hand over.
    possession.log.clear();
    c.UltimateImpersonation();
    EXPECT_EQ(possession.log.size(), 1u);
}
