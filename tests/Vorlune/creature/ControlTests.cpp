/*
 * Checks how a player's creature is steered, using a real CreatureWorld whose controller state is
 * set by hand. A test spawns creatures through the PlayerManager, points the controller at a world
 * position, runs one or more steps and then reads what the creature did. The creature reports its
 * named steps and propulsion requests to a Recorder plugged in as its parts, so a test can tell
 * "did not drive" from "did not update". Later tests leave steering for the manager's own work:
 * choosing the next or closest player, biomass deposits and the creature and tadpole pools.
 */
#include "CreatureWorld.h"
#include "gameplay/objects/player/PlayerImpersonation.h"

#include "engine/errors/EngineException.h"
#include "engine/input/ControllerAimMode.h"
#include "gameplay/objects/creature/Tadpole.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace CreatureTesting;
using Engine::ControllerAimMode;

namespace {

// One propulsion request as the creature handed it over, kept so that tests can check how many
// were made as well as their values.
struct Drive {
    Vector2 target;
    float strength;
    float range;
};

// Steps and drives pile up over the recorder's whole life. Saw therefore answers "at any time so
// far", and a test that counts drives over several runs has to clear them itself.
struct Recorder : Objects::ICreatureParts {
    std::vector<std::string> steps;
    std::vector<Drive> drives;
    void Step(const char* m) override { steps.emplace_back(m); }
    void Propelled(Vector2 target, float strength, float range) override { drives.push_back({target, strength, range}); }
    bool Saw(const std::string& m) const { return std::find(steps.begin(), steps.end(), m) != steps.end(); }
};

// A creature room (or the demo) with a creature the player steers, unfolded, and its controller
// pointing at a world point through the pointer aim (camera centre (256, 128), half height 180).
struct Steering : ::testing::Test {
    std::unique_ptr<CreatureWorld> world;
    Recorder recorder;

    // Replaces the world, so references to creatures of the previous one dangle afterwards; a test
    // that wants another map calls this before spawning. A failed ASSERT returns only from this
    // function, not from a test body that called it.
    void Open(const char* map, bool gameContent)
    {
        world = std::make_unique<CreatureWorld>(1234, gameContent);
        ASSERT_TRUE(world->Load(map));
    }
    void SetUp() override { Open("creature_room", false); }
    PlayerManager& Players() { return world->Players(); }
    Creature& Spawn(int nodes, Vector2 at, bool player = true)
    {
        Creature& c = Players().SpawnMonster(nodes, at, false);
        // Both values must be zero: the target alone would leave the creature partly squeezed for
        // a while, and a squeezing creature neither updates its skills nor drives nor accepts
        // interactions.
        c.squeezing->current = c.squeezing->target = 0;
        if (player)
            Players().SetPlayer(&c);
        return c;
    }
    // Inverts the pointer aim: the offset from the camera centre in units of the half height. With
    // the centre at (256, 128), the point (440, 60) becomes (184 / 180, -68 / 180), about (1.02,
    // -0.38). Stick and aim axes get the same value, and moving decides whether the creature may
    // drive.
    void PointAt(Vector2 worldPoint, bool moving = true)
    {
        const Vector2 p = (worldPoint - world->cameraCenter) / 180.0f;
        world->controller.x = world->controller.aimX = p.X;
        world->controller.y = world->controller.aimY = p.Y;
        world->controller.isMoving = moving;
    }
};

} // namespace

TEST_F(Steering, TheAimTakesTheStickOrThePointer)
{
    Creature::ControllerAim aim(*world);
    // Without a chamber the aim is not clipped, so the plain arithmetic can be checked.
    world->hasChamber = false;
    // Stick mode counts from the given origin: 100 + 0.5 * 180 = 190 and 100 - 0.25 * 180 = 55.
    aim.UpdateAim(Vector2(100, 100), 0.5f, -0.25f, true);
    EXPECT_EQ(aim.worldPosition, Vector2(190, 55));
    EXPECT_EQ(aim.position, Vector2(0.5f, -0.25f));

    // Pointer mode counts from the camera centre instead: 256 + 0.5 * 180 = 346, with y staying at
    // 128. Seen from (100, 100) that is an offset of (246, 28), longer than 180, so position is
    // cut to length 1 and keeps its direction. The previous world position moves to
    // oldWorldPosition.
    aim.UpdateAim(Vector2(100, 100), 0.5f, 0.0f, false);
    EXPECT_EQ(aim.oldWorldPosition, Vector2(190, 55));
    EXPECT_EQ(aim.worldPosition, Vector2(346, 128));
    EXPECT_NEAR(aim.position.Length(), 1.0f, 1e-5f);
    EXPECT_NEAR(aim.position.X / aim.position.Y, 246.0f / 28.0f, 1e-3f);

    // Here the pointer is at x 274, an offset of (174, 28) and about 176 long. That is under 180,
    // so position is only divided by 180 and not brought to length 1.
    aim.UpdateAim(Vector2(100, 100), 0.1f, 0.0f, false);
    EXPECT_NEAR(aim.position.X, 174.0f / 180.0f, 1e-5f);

    // A pixel height of 361 halves to 180 like 360.
    world->pixelHeight = 361;
    aim.UpdateAim(Vector2(100, 100), 1.0f, 0.0f, true);
    EXPECT_EQ(aim.worldPosition, Vector2(280, 100));

    Creature::ControllerAim other(*world);
    // Taking over another aim writes its current values into the old ones too. The delta is then
    // zero, so a creature that has just become the player sees no sudden jump of the aim.
    other.SetAim(aim);
    EXPECT_EQ(other.oldPosition, aim.position);
    EXPECT_EQ(other.oldWorldPosition, aim.worldPosition);
    EXPECT_EQ(other.Delta(), Vector2());
}

TEST_F(Steering, InAChamberTheAimIsClippedAndNoticesAFreeSide)
{
    Open("demo", true);
    Creature::ControllerAim aim(*world);
    // Far right of the west room: clipped 4 px inside, in the open passage to the east room.
    aim.UpdateAim(Vector2(400, 180), 3.0f, 52.0f / 180.0f, true);
    EXPECT_EQ(aim.worldPosition, Vector2(508, 232));
    // 400 + 360 = 760 is clipped to 508 as well. The clipped point lies in the passage, so the
    // right side counts as free and its outward normal (1, 0) is reported.
    aim.UpdateAim(Vector2(400, 180), 2.0f, 0.0f, true);
    EXPECT_EQ(aim.worldPosition, Vector2(508, 180));
    EXPECT_TRUE(aim.nearChamber);
    EXPECT_EQ(aim.chamberNormal, Vector2(1, 0));
    // The same side behind the solid wall above the passage counts for nothing.
    // The next step starts without a side.
    aim.Update();
    EXPECT_FALSE(aim.nearChamber);
    EXPECT_EQ(aim.chamberNormal, Vector2());
    aim.UpdateAim(Vector2(400, 80), 2.0f, 0.0f, true);
    EXPECT_EQ(aim.worldPosition, Vector2(508, 80));
    EXPECT_FALSE(aim.nearChamber);
    // The demo's walls are tiles no body may be in; its ladder in the east room is not.
    const Scene::Layer& foreground = *world->level->Foreground();
    EXPECT_TRUE(foreground.IsPhysicsIllegal(31, 5, Physics::CollisionMask::LEVEL_SOLID));
    EXPECT_TRUE(foreground.IsPhysicsIllegal(10, 14, Physics::CollisionMask::LEVEL_SOLID));
    EXPECT_FALSE(foreground.IsPhysicsIllegal(31, 10, Physics::CollisionMask::LEVEL_SOLID));
    EXPECT_FALSE(foreground.IsPhysicsIllegal(44, 13, Physics::CollisionMask::LEVEL_SOLID));
}

// The expected values fit 1 / (0.07 * nodes) capped at 1. At 14 nodes that would be 1 / 0.98, just
// above the cap; at 15 it is 1 / 1.05 and at 20 it is 1 / 1.4.
TEST_F(Steering, TheTentacleRangeShrinksBeyondFourteenNodes)
{
    EXPECT_EQ(Creature::TentacleRange(1), 1.0f);
    EXPECT_EQ(Creature::TentacleRange(14), 1.0f);
    EXPECT_NEAR(Creature::TentacleRange(15), 1.0f / 1.05f, 1e-6f);
    EXPECT_NEAR(Creature::TentacleRange(20), 1.0f / 1.4f, 1e-6f);
}

// Strength grows by a sixth per node from 2/3 at one node and is full from three on. Sneaking
// halves the result: 2/3 becomes 1/3 for one node, and 1 becomes 0.5 for five.
TEST_F(Steering, SmallAndSneakingCreaturesDriveWithLessStrength)
{
    const struct {
        int nodes;
        bool sneaking;
        float strength;
    } cases[] = {{1, false, 2.0f / 3.0f}, {2, false, 5.0f / 6.0f}, {3, false, 1.0f}, {5, false, 1.0f},
                 {1, true, 1.0f / 3.0f},  {5, true, 0.5f}};
    for (const auto& c : cases) {
        // Called by hand to give each case a fresh world with a single creature. The recorder
        // belongs to the fixture and survives this, hence the clearing of its drives below.
        SetUp();
        Creature& creature = Spawn(c.nodes, Vector2(100, 200));
        creature.parts = &recorder;
        recorder.drives.clear();
        if (c.sneaking)
            creature.invisibility->target = 1;
        PointAt(Vector2(440, 60));
        world->Step();
        ASSERT_EQ(recorder.drives.size(), 1u) << c.nodes;
        EXPECT_NEAR(recorder.drives[0].strength, c.strength, 1e-5f) << c.nodes << " sneaking " << c.sneaking;
        // None of these sizes exceeds 14 nodes, so the range is never shortened.
        EXPECT_EQ(recorder.drives[0].range, 1.0f);
        EXPECT_EQ(creature.isSneaking, c.sneaking);
    }
}

TEST_F(Steering, AStillPointerOrAStoppedMoveDrivesNothing)
{
    Creature& c = Spawn(3, Vector2(100, 200));
    c.parts = &recorder;
    PointAt(Vector2(440, 60), false);
    world->Step();
    EXPECT_TRUE(recorder.drives.empty());
    // The body is still updated, so the missing drive comes from the controller not moving and not
    // from a skipped creature.
    EXPECT_TRUE(recorder.Saw("tmpRoot.Update"));
}

TEST_F(Steering, ATargetBehindAWallBecomesThePointOnTheWall)
{
    Creature& c = Spawn(3, Vector2(340, 200));
    c.parts = &recorder;
    // The pointer is straight above the creature with the block in between, so the drive must aim
    // at the block's near face instead of at y 60.
    PointAt(Vector2(340, 60));
    world->Step();
    ASSERT_EQ(recorder.drives.size(), 1u);
    // The block's underside is at y 144; the target sits one pixel below it.
    EXPECT_NEAR(recorder.drives[0].target.Y, 145.0f, 0.01f);
    EXPECT_NEAR(recorder.drives[0].target.X, 340.0f, 4.0f);
}

TEST_F(Steering, AnAimAtAFreeChamberSideSendsTheCreatureOutThroughIt)
{
    Open("demo", true);
    Creature& c = Spawn(3, Vector2(450, 190));
    c.parts = &recorder;
    // x 508 is the clipping limit in the west room, and y 190 is level with the passage, so the
    // aim finds a free side there.
    PointAt(Vector2(508, 190));
    world->Step();
    world->Settle();
    ASSERT_EQ(recorder.drives.size(), 1u);
    EXPECT_EQ(recorder.drives[0].strength, 1.0f);
    const Vector2 root = c.tmpRoot->Position();
    // The pointer is only some 58 px from the creature, yet the drive target lies far beyond the
    // room in the direction of the side's normal. A target at the clipped point would let the
    // creature stop short of the exit.
    EXPECT_GT(recorder.drives[0].target.X - root.X, 1900.0f);
    EXPECT_NEAR(recorder.drives[0].target.Y, root.Y, 20.0f);
}

TEST_F(Steering, SqueezingKeepsTheSkillsAndTheDriveStill)
{
    Creature& c = Spawn(3, Vector2(100, 200));
    c.parts = &recorder;
    // Only the target is set; one step is enough for the squeeze to block skills and drive, while
    // the body update goes on.
    c.squeezing->target = 1;
    PointAt(Vector2(440, 60));
    world->Step();
    EXPECT_TRUE(recorder.drives.empty());
    EXPECT_FALSE(recorder.Saw("profile.Update"));
    EXPECT_TRUE(recorder.Saw("tmpRoot.Update"));
}

TEST_F(Steering, PassiveStatesOnlyWalk)
{
    Creature& c = Spawn(3, Vector2(100, 200));
    c.parts = &recorder;
    // Any state that makes the creature passive would do here. Moving and switching are both
    // requested on the controller, and neither may have an effect.
    c.isElectrocutedByGrid = 5;
    PointAt(Vector2(440, 60));
    world->controller.isSwitching = true;
    world->Step();
    EXPECT_TRUE(recorder.drives.empty());
    EXPECT_TRUE(recorder.Saw("tmpRoot.Update"));
    EXPECT_EQ(Players().Player(), &c);
}

TEST_F(Steering, AnUncontrolledCreatureWalksAndAControlledOneSwitchesOncePerTenthOfASecond)
{
    Creature& a = Spawn(3, Vector2(100, 200));
    Creature& b = Spawn(3, Vector2(300, 200), false);
    b.parts = &recorder;
    PointAt(Vector2(440, 60), false);
    world->controller.isSwitching = true;
    world->Step();
    EXPECT_TRUE(recorder.Saw("tmpRoot.Update"));
    ASSERT_EQ(Players().Player(), &b);
    EXPECT_EQ(a.Controller(), nullptr);
    // The new player inherits the aim of the old one, so control continues from the same point.
    EXPECT_EQ(b.aim->worldPosition, a.aim->worldPosition);
    // The switch button is still held. The cooldown keeps b as the player through these five
    // steps, and the next two carry the test past its end, so control goes back to a. Without the
    // cooldown a held button would flip the player on successive steps.
    world->Step(5);
    EXPECT_EQ(Players().Player(), &b);
    world->Step(2);
    EXPECT_EQ(Players().Player(), &a);
}

TEST_F(Steering, SwitchingWalksThePlayableCreaturesBothWays)
{
    Creature& a = Spawn(3, Vector2(100, 200));
    Creature& b = Spawn(3, Vector2(200, 200), false);
    Creature& c = Spawn(3, Vector2(300, 200), false);
    // Going backwards from the first creature wraps round to the last one.
    Players().ChooseNextPlayer(&a, -1);
    EXPECT_EQ(Players().Player(), &c);
    // Seven steps outlast the switching cooldown; a choice made earlier would be ignored.
    world->Step(7);
    Players().ChooseNextPlayer(&c, -1);
    EXPECT_EQ(Players().Player(), &b);
    world->Step(7);
    // A dark creature is not playable: it is skipped.
    c.UpdateClassAppearance(MonsterClass::DARK_INFILTRATOR);
    // From b the next one forward is c, which is skipped, so the walk wraps round to a.
    Players().ChooseNextPlayer(&b, 1);
    EXPECT_EQ(Players().Player(), &a);
    world->Step(7);
    Players().SetPlayer(&a);
    Players().ChooseNextPlayer(&a, 1);
    world->Step(7);
    EXPECT_EQ(Players().Player(), &b);
    // From a dead player: the first creature of the pool, whatever it is.
    b.isDead = true;
    Players().ChooseNextPlayer(&b, 1);
    EXPECT_EQ(Players().Player(), &a);
}

TEST_F(Steering, OnePlayableCreatureKeepsThePlayer)
{
    Creature& a = Spawn(3, Vector2(100, 200));
    Players().ChooseNextPlayer(&a, 1);
    EXPECT_EQ(Players().Player(), &a);
    EXPECT_EQ(a.Controller(), &world->controller);
}

TEST_F(Steering, TheClosestOtherLivingCreatureTakesOverLater)
{
    // The near creature is 100 px from a and the far one about 316 px. The far one is spawned
    // first, so taking the first creature found would fail the test.
    Creature& a = Spawn(3, Vector2(100, 200));
    Creature& far = Spawn(3, Vector2(400, 100), false);
    Creature& near = Spawn(3, Vector2(200, 200), false);
    (void)far;
    world->Step();
    // The player is released at once, but the successor is picked only after a delay: nobody is
    // the player after 119 steps, and the near creature is by step 121.
    Players().DelayChooseClosestPlayer();
    EXPECT_EQ(Players().Player(), nullptr);
    EXPECT_EQ(a.Controller(), nullptr);
    world->Step(119);
    EXPECT_EQ(Players().Player(), nullptr);
    world->Step(2);
    EXPECT_EQ(Players().Player(), &near);
    // The aim is handed on although a stopped being the player long before the choice was made.
    EXPECT_EQ(near.aim->worldPosition, a.aim->worldPosition);

    // With nobody else alive the player stays unset.
    Players().SetPlayer(nullptr);
    a.isDead = far.isDead = true;
    // The creature passed in is left out of the search. It is alive here, but the others are dead,
    // so no candidate remains.
    Players().ChooseClosestPlayer(&near);
    EXPECT_EQ(Players().Player(), nullptr);
}

TEST_F(Steering, TheMovementNodePrefersAFreeLineUnlessTheClosestSeesIt)
{
    Creature& c = Spawn(3, Vector2(200, 100));
    // Nodes are moved by hand below, so the physics pass of the spawn has to be finished first.
    world->Settle();
    MonsterNode& n0 = *c.allNodes[0];
    MonsterNode& n1 = *c.allNodes[1];
    MonsterNode& n2 = *c.allNodes[2];
    // Ties go to the first node.
    n0.SetPosition(Vector2(100, 100));
    n1.SetPosition(Vector2(200, 100));
    n2.SetPosition(Vector2(150, 200));
    // The target is exactly 50 px from both n0 and n1, with n2 at 100 px. The flag asks for a node
    // with a free line to the target; here it makes no difference.
    EXPECT_EQ(c.GetMovementNode(Vector2(150, 100), true), &n0);
    EXPECT_EQ(c.GetMovementNode(Vector2(150, 100), false), &n0);
    // n1 is closest but under the block; n0 sees the target, and the block lies between them.
    n0.SetPosition(Vector2(200, 100));
    n1.SetPosition(Vector2(360, 170));
    // n1 is about 73 px from the target and n0 is 140 px. Without the flag distance alone decides;
    // with it the free line of n0 wins.
    EXPECT_EQ(c.GetMovementNode(Vector2(340, 100), false), &n1);
    EXPECT_EQ(c.GetMovementNode(Vector2(340, 100), true), &n0);
    EXPECT_EQ(c.GetGrabbingNode(Vector2(340, 100), true), &n0);
    EXPECT_EQ(c.GetGrabbingNode(Vector2(340, 100), false), &n1);
    // Both under the block: the closest blocked one; the two see each other, so the closest.
    n0.SetPosition(Vector2(330, 190));
    // n0 is now about 91 px away and n1 still about 73 px, so n1 is chosen.
    EXPECT_EQ(c.GetMovementNode(Vector2(340, 100), true), &n1);
}

TEST_F(Steering, AnEmptyBodyHasNoGrabbingNode)
{
    Creature& c = Spawn(3, Vector2(200, 100));
    std::vector<MonsterNode*> nodes = c.allNodes;
    c.allNodes.clear();
    EXPECT_EQ(c.GetGrabbingNode(Vector2(0, 0), true), nullptr);
    EXPECT_EQ(c.GetMovementNode(Vector2(0, 0), true), nullptr);
    // Controlled, it updates its controller and then neither aims nor drives.
    c.parts = &recorder;
    c.tmpRoot = nullptr;
    PointAt(Vector2(440, 60));
    world->controller.isSwitching = true;
    // Called directly instead of through a world step, so that only the control path meets the
    // creature without nodes and root.
    c.Control();
    EXPECT_TRUE(recorder.drives.empty());
    EXPECT_FALSE(recorder.Saw("profile.Update"));
    EXPECT_EQ(c.aim->worldPosition, Vector2());
    EXPECT_EQ(Players().Player(), &c);
    // The nodes were only borrowed: the creature needs its body back before the fixture destroys
    // the world.
    c.allNodes = nodes;
}

TEST_F(Steering, AnOfferedInteractionIsTakenOnlyWithTheButtonAndUnsqueezed)
{
    Creature& c = Spawn(3, Vector2(200, 100));
    Creature& other = Spawn(3, Vector2(300, 100), false);
    // A creature without a controller refuses and shows no hint either.
    EXPECT_FALSE(other.WantsToPerformExternalInteraction("", nullptr));
    EXPECT_STREQ(other.hintToken, nullptr);

    world->controller.interactionSpecial = false;
    // Without the button the offer is refused, but the hint and its timeout are set, which is how
    // the player learns of the interaction.
    EXPECT_FALSE(c.WantsToPerformExternalInteraction("", nullptr));
    EXPECT_STREQ(c.hintToken, "interaction_unspecified");
    EXPECT_FALSE(c.hintTimeout->IsFinished());
    world->controller.interactionSpecial = true;
    EXPECT_TRUE(c.WantsToPerformExternalInteraction("INTERACTION_ENTER", &other));
    EXPECT_STREQ(c.hintToken, "INTERACTION_ENTER");
    EXPECT_EQ(c.hintInteractor, nullptr);
    // Even a trace of squeezing blocks the interaction although the button is held.
    c.squeezing->current = 0.01f;
    EXPECT_FALSE(c.WantsToPerformExternalInteraction("INTERACTION_ENTER", nullptr));

    world->controller.isMoving = true;
    world->controller.x = 0.25f;
    world->controller.y = -0.5f;
    // The direction is the raw stick value, neither scaled nor normalized, and it is zero whenever
    // the controller is not moving.
    EXPECT_EQ(c.GetPropelDirection(), Vector2(0.25f, -0.5f));
    world->controller.isMoving = false;
    EXPECT_EQ(c.GetPropelDirection(), Vector2());
}

TEST_F(Steering, TheDepositPromptNeedsMoreThanHalfTheNodesInAHotSpring)
{
    Creature& c = Spawn(5, Vector2(100, 200));
    PointAt(Vector2(100, 200), false);
    // Update counts the springs afresh, so they are counted during the step by the recorder's
    // stand-in: the counter as the nodes would leave it.
    struct Springs : Recorder {
        Creature* creature;
        int32_t count;
        void Step(const char* m) override
        {
            // The "Control" report comes after the counting and before the counter is read, so a
            // value written here is the one the deposit check sees.
            if (std::string(m) == "Control")
                creature->hotSpringCounter = count;
            Recorder::Step(m);
        }
    } springs;
    springs.creature = &c;
    c.parts = &springs;
    // Two of five nodes are less than half, so no prompt appears; three are more than half.
    springs.count = 2;
    world->Step();
    EXPECT_EQ(c.hintToken, nullptr);
    springs.count = 3;
    world->Step();
    EXPECT_STREQ(c.hintToken, "interaction_deposit_biomass");
    // The prompt alone deposits nothing. It takes the button as well, and the deposit then starts
    // the split cooldown.
    EXPECT_FALSE(springs.Saw("DepositBiomass"));
    world->controller.interactionSpecial = true;
    world->Step();
    EXPECT_TRUE(springs.Saw("DepositBiomass"));
    EXPECT_FALSE(c.splitCooldown->IsFinished());
}

TEST_F(Steering, ADepositShrinksAnEnforcerToTheInfiltratorKeepingItsBonus)
{
    // In these cases a deposit costs seven nodes: 12 becomes 5, 10 becomes 3 and 8 becomes 1. An
    // enforcer starts with 12, so the smaller ones are first shrunk by 12 - nodes.
    for (const auto& [nodes, expected] : {std::pair{12, 5}, std::pair{10, 3}, std::pair{8, 1}}) {
        SCOPED_TRACE(nodes);
        Creature& c = Players().SpawnMonster(MonsterClass::ENFORCER, Vector2(100, 200), false);
        c.squeezing->current = c.squeezing->target = 0;
        if (nodes < 12)
            c.ChangeSizeToClass(MonsterClass::ENFORCER, Objects::MonsterNodeResource::NONE, 12 - nodes,
                                Creature::MonsterSizeChange::DEFAULT);
        ASSERT_EQ(c.NodeCount(), nodes);
        Players().SetPlayer(&c);
        PointAt(Vector2(100, 200), false);
        struct Springs : Recorder {
            Creature* creature;
            void Step(const char* m) override
            {
                if (std::string(m) == "Control")
                    creature->hotSpringCounter = creature->NodeCount();
                Recorder::Step(m);
            }
        } springs;
        springs.creature = &c;
        c.parts = &springs;
        world->controller.interactionSpecial = true;
        world->Step();
        world->Settle();
        EXPECT_EQ(c.NodeCount(), expected);
        EXPECT_EQ(c.ClassSkills().CurrentClass(), MonsterClass::INFILTRATOR);
        EXPECT_EQ(world->worms, 0);
        // The recorder is local to this pass of the loop while the killed creature stays in the
        // pool, so the pointer is cleared before the recorder goes away.
        c.parts = nullptr;
        Players().KillMonster(c);
        // Released so that the next creature does not begin with the button already held.
        world->controller.interactionSpecial = false;
    }
}

TEST_F(Steering, ADepositLeavesACocoonAndAnInfiltratorCrawlsIntoIt)
{
    // Both classes leave a cocoon behind. The enforcer remains the controlled creature, while the
    // infiltrator squeezes and its player takes over the brain of the new cocoon.
    for (const MonsterClass cls : {MonsterClass::ENFORCER, MonsterClass::INFILTRATOR}) {
        SCOPED_TRACE(static_cast<int>(cls));
        Creature& c = Players().SpawnMonster(cls, Vector2(100, 200), false);
        c.squeezing->current = c.squeezing->target = 0;
        Players().SetPlayer(&c);
        PointAt(Vector2(100, 200), false);
        struct Springs : Recorder {
            Creature* creature;
            void Step(const char* m) override
            {
                if (std::string(m) == "Control")
                    creature->hotSpringCounter = creature->NodeCount();
                Recorder::Step(m);
            }
        } springs;
        springs.creature = &c;
        c.parts = &springs;
        Objects::CocoonManager& cocoons = *world->Cocoons();
        const int before = cocoons.Count();
        world->controller.interactionSpecial = true;
        world->Step();
        world->Settle();
        world->controller.interactionSpecial = false;
        ASSERT_EQ(cocoons.Count(), before + 1);
        // The new cocoon is the last entry, as the count has just grown by one.
        Objects::Cocoon& cocoon = *cocoons[cocoons.Count() - 1];
        EXPECT_NEAR((cocoon.Position() - c.CurrentPosition()).Length(), 0.0f, 20.0f);
        const bool crawlsIn = cls == MonsterClass::INFILTRATOR;
        EXPECT_EQ(Players().Impersonation().OccupiedBrain == &cocoon.Brain(), crawlsIn);
        EXPECT_EQ(c.squeezing->target == 1.0f, crawlsIn);
        if (crawlsIn)
            Players().Impersonation().EndImpersonation();
        c.parts = nullptr;
        Players().KillMonster(c);
    }
}

TEST_F(Steering, TheManagerIsAbleOnlyWithAPlayerThatIsDeadOrUnhurt)
{
    EXPECT_FALSE(Players().IsAble());
    Creature& c = Spawn(3, Vector2(100, 200));
    EXPECT_TRUE(Players().IsAble());
    c.hurtCooldown->Set();
    EXPECT_FALSE(Players().IsAble());
    // Death overrides the hurt cooldown, which is still running here.
    c.isDead = true;
    EXPECT_TRUE(Players().IsAble());
    // IsHurt follows the feedback cooldown, not the hurt cooldown set above, so the two must be
    // set separately.
    EXPECT_FALSE(Players().IsHurt());
    c.hurtFeedbackCooldown->Set();
    EXPECT_TRUE(Players().IsHurt());
    Players().NotifyKill(Vector2(10, 10));
    EXPECT_EQ(world->kills, 1);
}

TEST(PlayerManagerSound, TheUnderwaterSoundNeedsMoreThanHalfTheNodesSubmerged)
{
    const struct {
        int32_t submerged, nodes;
        bool underwater;
    } cases[] = {{3, 5, true}, {2, 5, false}, {1, 1, true}, {0, 1, false}, {2, 4, false}, {3, 4, true}, {4, 7, false},
                 {5, 7, true}, {0, 0, false}};
    for (const auto& c : cases)
        EXPECT_EQ(PlayerManager::IsUnderwater(c.submerged, c.nodes), c.underwater) << c.submerged << " of " << c.nodes;
}

TEST_F(Steering, TheTadpolePoolHandsOutItsSpareAndTakesItBack)
{
    Creature& c = Spawn(3, Vector2(100, 200));
    // The pool starts with one allocated but unused tadpole; the first spawn takes it, and only
    // the second needs a new one.
    ASSERT_EQ(Players().TadpolesAllocated(), 1);
    EXPECT_EQ(Players().TadpoleCount(), 0);
    Objects::Tadpole& t = Players().SpawnTadpole(c, Vector2(0, -1));
    EXPECT_EQ(Players().TadpolesAllocated(), 1);
    EXPECT_EQ(t.poolIndex, 0);
    EXPECT_EQ(t.ParentMonster(), &c);
    Objects::Tadpole& second = Players().SpawnTadpole(c, Vector2(1, 0));
    EXPECT_EQ(second.poolIndex, 1);
    world->Step();
    // A returned tadpole's body leaves the physics, so it is returned between physics passes.
    world->Settle();
    Players().KillTadpole(t);
    EXPECT_EQ(Players().TadpoleCount(), 1);
    // The last live tadpole moves into the freed slot, which keeps the live ones contiguous at the
    // front. Returned ones carry index -1, and that makes a second return harmless.
    EXPECT_EQ(second.poolIndex, 0);
    EXPECT_EQ(t.poolIndex, -1);
    Players().KillTadpole(t);
    EXPECT_EQ(Players().TadpoleCount(), 1);
    // A tadpole claiming a slot the pool does not hold.
    t.poolIndex = 5;
    try {
        Players().KillTadpole(t);
        ADD_FAILURE() << "no error";
    } catch (const Engine::EngineException& e) {
        EXPECT_STREQ(e.what(), "Something desynchronized in the MonsterManager.");
    }
}

TEST_F(Steering, ReloadingNumbersOnlyTheLiveEntriesAndFreeOnesStayFree)
{
    Creature& kept = Spawn(3, Vector2(100, 200));
    Creature& killed = Spawn(3, Vector2(300, 200), false);
    killed.KillMe(false);
    kept.KillMe(false);
    Creature& live = Spawn(3, Vector2(200, 200));
    // Two creatures were returned and one spawned: the pool reused an entry and did not allocate a
    // third.
    ASSERT_EQ(Players().Count(), 1);
    ASSERT_EQ(Players().Allocated(), 2);
    Creature* free = Players()[1];
    // The load's order: live creature entries first, then the free one.
    live.KillMe(false);
    Players().InitializeForLoad(*world);
    EXPECT_EQ(free->poolIndex, -1);
    EXPECT_EQ(live.poolIndex, -1);
    ASSERT_EQ(Players().TadpolesAllocated(), 2);
    for (int i = 0; i < Players().TadpolesAllocated(); ++i)
        EXPECT_EQ(Players().TadpoleAt(i)->poolIndex, -1);
    // Index -1 marks these as free, so returning them must change nothing; the counts below would
    // otherwise drop under zero.
    EXPECT_NO_THROW(Players().KillMonster(*free));
    EXPECT_NO_THROW(Players().KillTadpole(*Players().TadpoleAt(0)));
    EXPECT_EQ(Players().Count(), 0);
    EXPECT_EQ(Players().TadpoleCount(), 0);
    // Numbering starts at the front again, which shows that the reload left the pool usable.
    Creature& again = Spawn(3, Vector2(200, 200));
    EXPECT_EQ(again.poolIndex, 0);
}
