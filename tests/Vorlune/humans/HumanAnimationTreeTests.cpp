// The human's animation tree, walked as built and stepped by hand over crafted human states
// (the tree's step in the human's own update comes with the body's).
#include <gtest/gtest.h>

#include "HumanWorld.h"

#include "animation/AnimationNode.h"
#include "animation/AnimationSystem.h"
#include "engine/input/Controller.h"
#include "gameplay/objects/humans/HumanAnimationFlags.h"
#include "gameplay/weapons/Weapon.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/PlatformerBody.h"

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

using namespace HumanTesting;
using Zividuz::Animation::AnimationNode;
using Zividuz::Animation::AnimationState;
using Zividuz::Animation::AnimationSystem;
using F = Zividuz::Gameplay::Objects::HumanAnimationFlags;

namespace {

// A controller that does nothing by itself. The tests use it as a mind other than the human's own
// AI, to set an alarm or to possess the human.
struct PlainController : Zividuz::Engine::Controller {
    void Update() override {}
    void DrawDebug() override {}
    void Reset() override {}
};

// A weapon whose actions do nothing, since only its presence matters to the tree.
struct TreeWeapon : Zividuz::Gameplay::Weapons::Weapon {
    explicit TreeWeapon(Zividuz::Gameplay::Weapons::IWeaponWorld& world) : Weapon(world, "pistol", 1) {}
    void SetBaseSpritesheet(Zividuz::Graphics::Spritesheet*) override {}
    void Draw(Zividuz::Graphics::BatchManager&, Vector2, Vector2, float, float) override {}
    void Shoot(Zividuz::Engine::GameObject*, Vector2, Vector2, bool) override {}
};

std::unique_ptr<Zividuz::Gameplay::Weapons::Weapon> MakeWeapon(Zividuz::Gameplay::Weapons::IWeaponWorld& world)
{
    return std::make_unique<TreeWeapon>(world);
}

// Gives each test a human in a loaded room whose tree is advanced by hand. Key, Targets and Find
// turn the linked states into names, so the tests can compare the tree's shape with plain lists.
struct HumanAnimationTree : ::testing::Test {
    HumanWorld world;
    Human* human = nullptr;
    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        human = &world.Humans().NewHuman(Vector2(200, 100), HumanConfig{});
        // Nothing here steps the physics, so the ground contact is set by hand; without it the
        // human would count as falling.
        human->get_Body().isGrounded = 1;
    }
    // The skin animation a node was made from; the three systems by name.
    std::string Key(const AnimationState* state) const
    {
        // The three systems are recognised by identity first, because they are containers and not
        // nodes made from a skin animation.
        if (state == human->get_AnimationArmed())
            return "armed";
        if (state == human->get_AnimationUnarmed())
            return "unarmed";
        if (!human->scaredAnimations.empty() && state == human->scaredAnimations.front())
            return "scared";
        // Each skin animation lists the nodes made from it, so a node's name is found by searching
        // these lists. A state in none of them gives "?".
        for (const auto& [key, animation] : human->SpriteSkin().mutableAnimations)
            if (std::find(animation.nodes.begin(), animation.nodes.end(), state) != animation.nodes.end())
                return key;
        return "?";
    }
    // Flattens the connections in order, and the targets of each in order. Where one connection
    // ends and the next begins is lost: two targets on one connection look the same as two
    // connections with one target each.
    std::vector<std::string> Targets(const AnimationState& state) const
    {
        std::vector<std::string> keys;
        for (const auto& c : state.connections)
            for (const AnimationState* t : c.targetStates)
                keys.push_back(Key(t));
        return keys;
    }
    // The node of a sub-tree found by walking from its root.
    AnimationState* Find(AnimationSystem& system, const std::string& key) const
    {
        // A depth-first walk along the connections. It stays at the level of the given system and
        // does not enter a nested one. States that no connection leads to, such as the turns, are
        // not found and give null.
        std::vector<AnimationState*> open{&system.RootState()}, seen;
        while (!open.empty()) {
            AnimationState* s = open.back();
            open.pop_back();
            // The states lead back to each other, as standing to walking to standing, so without
            // this check the walk would not end.
            if (std::find(seen.begin(), seen.end(), s) != seen.end())
                continue;
            seen.push_back(s);
            if (Key(s) == key)
                return s;
            // The two top systems are not followed, or a search in one sub-tree could wander into
            // the other.
            for (const auto& c : s->connections)
                for (AnimationState* t : c.targetStates)
                    if (t != human->get_AnimationArmed() && t != human->get_AnimationUnarmed())
                        open.push_back(t);
        }
        return nullptr;
    }
    // One step of the tree on the world's clock.
    void Step(int n = 1)
    {
        for (int i = 0; i < n; ++i) {
            // The clock moves before the update, so the tree sees one fixed step of elapsed time
            // on each turn.
            world.clock.time += Zividuz::Engine::IEngineTime::fixedStepSeconds;
            human->get_Animation()->Update();
        }
    }
    std::string Current(AnimationSystem& system) const { return Key(&system.CurrentState()); }
};

} // namespace

TEST(HumanAnimationFlagValues, TheFlagWordAndTheTwoSubTreeSettings)
{
    // Apart from NONE each flag is a single bit, so they combine freely: CALM with SUBSYSTEM gives
    // 0x10008000. The two arrays are matched by position, so an added flag needs an entry in both.
    const uint32_t values[] = {F::NONE,          F::WEAPON_VISIBLE, F::LYING,          F::WALKING_NOD,  F::LOCK_MOVEMENT,
                               F::HAS_REVERSED_SKIN, F::SPECIAL_ACTION, F::INTERACTION, F::USING_PROP, F::RUNNING,
                               F::TURNING_BACK,  F::LOCK_FACING,    F::CLIMBING,       F::IMPERSONATION, F::ANTENNA_FRONT,
                               F::BOTH_ARMS_FRONT, F::SUBSYSTEM,    F::CALM,           F::PANIC,        F::ONE_SHOT};
    const uint32_t expected[] = {0,     0x1,    0x2,    0x4,    0x8,    0x10,       0x20,       0x40,       0x80,      0x100,
                                 0x200, 0x400,  0x800,  0x1000, 0x2000, 0x4000,     0x8000,     0x10000000, 0x20000000, 0x40000000};
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(values[i], expected[i]) << i;
    const auto armed = Human::AnimationSuiteSettings::Armed();
    const auto unarmed = Human::AnimationSuiteSettings::Unarmed();
    EXPECT_EQ(armed.standing, "standingArmed");
    EXPECT_EQ(armed.turningBack, "turningBackArmed");
    // The armed suite has no start, stop or running turn. This is why an armed runner goes
    // straight to standing and its running turn is null in the tests below.
    EXPECT_TRUE(armed.startRunning.empty() && armed.runningToStop.empty() && armed.turningBackRunning.empty());
    EXPECT_FALSE(armed.canBeScared);
    EXPECT_EQ(unarmed.running, "running");
    EXPECT_EQ(unarmed.startRunning, "startRunning");
    EXPECT_EQ(unarmed.turningBackRunning, "turningBackRunning");
    EXPECT_TRUE(unarmed.canBeScared);
    EXPECT_EQ(armed.climbing, unarmed.climbing);
    EXPECT_EQ(armed.landingToStanding, "landingToStanding");
}

TEST_F(HumanAnimationTree, TheNineteenConditionsReadTheHuman)
{
    const Human::AnimationConditions& c = *human->get_Conditions();
    // A node outside the tree, so its cycle fields can be set freely without any step changing
    // them.
    AnimationNode state(human->get_Animation()->Game(), Framework::Color::White(), 1.0f);
    struct Case {
        const char* name;
        float walkingX = 0;
        bool climbing = false, grounded = true, alarmed = false, armed = false, afterCycle = false;
        int32_t cycles = 0;
        // isWalking … isCalm in the order below.
        std::string expected;
    };
    // Columns: walking, walkingAfter, running, runningAfter, notRunning, falling, notFalling, standing,
    // standingAfter, climbing, specialFinished, scared, notScared, unarmed, armed, unarmedAlarmed,
    // armedAlarmed, alarmed, calm.
    const Case cases[] = {
        {"standing", 0, false, true, false, false, false, 0, "0000101100000000001"},
        {"standing after a cycle", 0, false, true, false, false, true, 1, "0000101110100100001"},
        {"walking after a cycle", 1, false, true, false, false, true, 1, "1100101000101100001"},
        {"running", 4, false, true, false, false, false, 0, "1010001000001000001"},
        {"falling", 0, false, false, false, false, false, 0, "0000110000000000001"},
        {"climbing", 0, true, false, false, false, false, 0, "0000101001001000001"},
        {"alarmed, unarmed", 0, false, true, true, false, false, 2, "0000101100010101010"},
        {"alarmed, armed", 0, false, true, true, true, false, 2, "0000101100000010110"},
    };
    // The order must follow the columns above, since the result is compared as a string, digit by
    // digit.
    const Human::Condition* all[] = {&c.isWalking,   &c.isWalkingAfterAnimation, &c.isRunning,
                                     &c.isRunningAfterAnimation, &c.isNotRunning, &c.isFalling,
                                     &c.isNotFalling, &c.isStanding, &c.isStandingAfterAnimation,
                                     &c.isClimbing,  &c.isSpecialActionFinished, &c.isScared,
                                     &c.isNotScared, &c.isUnarmed, &c.isArmed,
                                     &c.isUnarmedAlarmed, &c.isArmedAlarmed, &c.isAlarmed, &c.isCalm};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        human->walkingX = k.walkingX;
        human->IsClimbing(k.climbing);
        human->get_Body().isGrounded = k.grounded ? 1 : 0;
        human->isAlarmed = k.alarmed;
        // The hidden flag alone switches the armed columns here; this test hands the human no
        // weapon.
        human->isWeaponHidden = !k.armed;
        state.isNewCycle = k.afterCycle;
        state.cycles = k.cycles;
        std::string got;
        for (const Human::Condition* condition : all)
            got += (*condition)(state) ? '1' : '0';
        EXPECT_EQ(got, k.expected);
    }
    // A special action ends early when the mind is alarmed.
    PlainController controller;
    // This is the controller's alarm, not the human's. The last row left the human alarmed, and
    // the special action was still unfinished there, so only the controller can make the
    // difference.
    controller.isAlarmed = true;
    human->Brain().SetController(&controller);
    // Without a new cycle, the alarm is the only reason left for the action to end.
    state.isNewCycle = false;
    EXPECT_TRUE(c.isSpecialActionFinished(state));
    // The brain must get its own AI back before the local controller goes out of scope, or it
    // would keep a pointer to a dead object.
    human->Brain().SetController(human->get__HasBrain_AI());
}

TEST_F(HumanAnimationTree, CreateAnimationBuildsTheTreeInItsSteps)
{
    AnimationSystem& root = *human->get_Animation();
    EXPECT_EQ(&root.RootState(), human->get_AnimationUnarmed());
    EXPECT_EQ(&root.CurrentState(), human->get_AnimationUnarmed());
    // The whole flag word is compared, so an extra bit on either system fails the test as well.
    EXPECT_EQ(human->get_AnimationArmed()->flags, F::SUBSYSTEM);
    EXPECT_EQ(human->get_AnimationUnarmed()->flags, F::CALM | F::SUBSYSTEM);

    // The walk's two footsteps per cycle.
    AnimationState* walking = Find(*human->get_AnimationUnarmed(), "walking");
    ASSERT_NE(walking, nullptr);
    ASSERT_NE(walking->eventTimeline, nullptr);
    ASSERT_EQ(walking->eventTimeline->entries.size(), 2u);
    // The two events lie half a cycle apart, 0.87 − 0.37 = 0.5, one for each foot.
    EXPECT_DOUBLE_EQ(walking->eventTimeline->entries[0].progress, 0.37);
    EXPECT_DOUBLE_EQ(walking->eventTimeline->entries[1].progress, 0.87);
    for (const char* stepping : {"walking", "climbing", "running"}) {
        AnimationState* s = Find(*human->get_AnimationUnarmed(), stepping);
        ASSERT_NE(s, nullptr) << stepping;
        EXPECT_TRUE(s->syncTimeOffsetWithPrevious && s->syncTimeOffsetWithNext) << stepping;
        EXPECT_EQ(s->eventTimeline != nullptr, true) << stepping;
    }

    // The scared loop.
    ASSERT_EQ(human->scaredAnimations.size(), 1u);
    // The list holds plain states, so the cast is needed to reach the root and current state
    // inside this system.
    auto& scared = static_cast<AnimationSystem&>(*human->scaredAnimations.front());
    EXPECT_EQ(scared.flags, F::PANIC | F::LOCK_MOVEMENT);
    EXPECT_EQ(Key(&scared.RootState()), "standingToTerrified");
    EXPECT_EQ(Key(&scared.CurrentState()), "standingToTerrified");
    EXPECT_EQ(Targets(scared.RootState()), std::vector<std::string>{"terrified"});
    AnimationState& terrified = *scared.RootState().connections[0].targetStates[0];
    EXPECT_DOUBLE_EQ(terrified.stateChangeDelay, 0.5);
    EXPECT_EQ(Targets(terrified), std::vector<std::string>{"terrifiedToStanding"});
    EXPECT_EQ(scared.connections.size(), 1u);
    EXPECT_EQ(scared.connections[0].mode, Zividuz::Animation::AnimationConnection::AnimationConnectionMode::CURRENT_STATE);

    // Interactions, lying, the special action and the morph.
    const char* interactions[] = {"interactionOpen", "interactionPickUp", "interactionPlace", "interactionPull",
                                  "interactionExamine"};
    // The position in the array selects the interaction, so the names must be listed in the same
    // order as the states.
    for (size_t i = 0; i < 5; ++i) {
        ASSERT_NE(human->interactionState[i], nullptr);
        EXPECT_EQ(Key(human->interactionState[i]), interactions[i]);
        // Both sub-trees are offered as exits, so the human can return to the one that suits its
        // weapon.
        EXPECT_EQ(Targets(*human->interactionState[i]), (std::vector<std::string>{"unarmed", "armed"}));
        EXPECT_TRUE(human->interactionState[i]->flags & F::SUBSYSTEM);
    }
    EXPECT_EQ(Targets(*human->get_GettingUp()), std::vector<std::string>{"layingSitting"});
    EXPECT_TRUE(human->get_GettingUp()->flags & F::SUBSYSTEM);
    // Lying leads to standing up, and only from there to one of the two sub-trees.
    EXPECT_EQ(Targets(*human->lyingAnimation), std::vector<std::string>{"standingUp"});
    EXPECT_EQ(Targets(*human->standingUpAnimation), (std::vector<std::string>{"unarmed", "armed"}));
    EXPECT_EQ(Key(human->specialAnimation), "noting");
    EXPECT_EQ(Targets(*human->specialAnimation), (std::vector<std::string>{"unarmed", "armed"}));
    EXPECT_EQ(Targets(*human->impersonationAnimation), std::vector<std::string>{"gettingUp"});
    EXPECT_TRUE(human->impersonationAnimation->flags & F::SUBSYSTEM);
    ASSERT_NE(human->get_PropAnimations(), nullptr);
}

TEST_F(HumanAnimationTree, TheLocomotionConnectionsInTheOrderTried)
{
    struct Row {
        bool armed;
        const char* from;
        std::vector<std::string> to;
    };
    // The order matters where conditions overlap. A human at running speed also passes the walking
    // condition, so "standing" has to offer startRunning before walking. The armed "standingArmed"
    // row has no scared target, in line with its suite's canBeScared being false.
    const Row rows[] = {
        {false, "standing", {"startRunning", "walking", "standingToFalling", "climbing", "scared"}},
        {true, "standingArmed", {"runningArmed", "walkingArmed", "standingToFalling", "climbing"}},
        {false, "walking", {"standing", "standingToFalling", "startRunning", "climbing"}},
        {false, "climbing", {"standing", "startRunning", "walking"}},
        {false, "running", {"climbing", "runningToFalling", "runningToStop"}},
        {true, "runningArmed", {"climbing", "runningToFalling", "standingArmed"}},
        {false, "startRunning", {"runningToFalling", "running"}},
        {false, "runningToStop", {"runningToFalling", "standing"}},
        {false, "standingToFalling", {"landing", "falling"}},
        {false, "runningToFalling", {"landing", "falling"}},
        {false, "falling", {"landing"}},
        {false, "landing", {"landingToStanding"}},
        {false, "landingToStanding", {"standing"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.from);
        AnimationSystem& tree = row.armed ? *human->get_AnimationArmed() : *human->get_AnimationUnarmed();
        AnimationState* from = Find(tree, row.from);
        ASSERT_NE(from, nullptr);
        EXPECT_EQ(Targets(*from), row.to);
        // The names are cut short so that one piece matches either case of the first letter:
        // "alling" covers falling and Falling, "anding" covers landing, standing and Standing.
        // What remains, such as walking, climbing, startRunning and runningToStop, expects the
        // longer delay of 0.05.
        const bool moving = std::string(row.from).find("alling") == std::string::npos &&
                            std::string(row.from).find("anding") == std::string::npos &&
                            std::string(row.from) != "standing" && std::string(row.from) != "standingArmed";
        EXPECT_NEAR(from->stateChangeDelay, moving ? 0.05 : 0.02, 1e-6);
    }
    // The turns are entered directly, never from locomotion.
    EXPECT_EQ(Targets(*human->turningBackAnimation), (std::vector<std::string>{"climbing", "walking", "running", "standing"}));
    EXPECT_EQ(Targets(*human->turningBackRunningAnimation),
              (std::vector<std::string>{"climbing", "running", "runningToStop", "runningToStop"}));
    // The armed suite leaves the name of the running turn empty, so no node is made for it.
    EXPECT_EQ(human->turningBackRunningAnimationArmed, nullptr);
    EXPECT_EQ(Targets(*human->turningBackAnimationArmed),
              (std::vector<std::string>{"climbing", "walkingArmed", "runningArmed", "standingArmed"}));
}

TEST_F(HumanAnimationTree, TheSpeedScalesOfRunningClimbingAndTurning)
{
    // Find returns the base type, while the time scale and the Process callback are reached
    // through the node type.
    auto* running = static_cast<AnimationNode*>(Find(*human->get_AnimationUnarmed(), "running"));
    auto* climbing = static_cast<AnimationNode*>(Find(*human->get_AnimationUnarmed(), "climbing"));
    AnimationNode* turning = human->turningBackAnimation;
    // The callbacks are called directly below, so a missing one has to stop the test here.
    ASSERT_TRUE(running && climbing && turning && running->Process && climbing->Process && turning->Process);
    Physics::PhysicalPoint& centre = *human->get_Body().Point();
    struct Case {
        Vector2 v;
        double run, climb, turn;
    };
    // The rows fit 5 × speed, held between 0 and 1 for climbing and between 1 and 2 for turning:
    // 0.1 gives 0.5 and 1.0, 0.3 gives 1.0 and 1.5. Running stays between 0.7 and 1.0, with 0.76
    // falling between them at 0.8. The row with −2 shows that direction does not matter, and the
    // vertical 0.3 counts for climbing and turning too.
    for (const Case& c : {Case{{0, 0}, 0.7, 0.0, 1.0}, Case{{0.76f, 0}, 0.8, 1.0, 2.0},
                          Case{{0.1f, 0}, 0.7, 0.5, 1.0}, Case{{0, 0.3f}, 0.7, 1.0, 1.5}, Case{{-2, 0}, 1.0, 1.0, 2.0}}) {
        centre.SetVelocity(c.v);
        running->Process(*running);
        climbing->Process(*climbing);
        turning->Process(*turning);
        EXPECT_NEAR(running->timeScale, c.run, 1e-5) << c.v.X << "," << c.v.Y;
        EXPECT_NEAR(climbing->timeScale, c.climb, 1e-5) << c.v.X << "," << c.v.Y;
        EXPECT_NEAR(turning->timeScale, c.turn, 1e-5) << c.v.X << "," << c.v.Y;
    }
}

TEST_F(HumanAnimationTree, WalkingStopsInTheStepTheSpeedDrops)
{
    AnimationSystem& unarmed = *human->get_AnimationUnarmed();
    // At 60 steps a second, two steps last 0.033 s, longer than standing's change delay of 0.02.
    // The four steps below last 0.067 s, longer than walking's 0.05, so neither delay holds up the
    // change being tested.
    Step(2);
    human->walkingX = 1.0f;
    Step(4);
    EXPECT_EQ(Current(unarmed), "walking");
    // Not zero, yet slow enough to count as standing.
    human->walkingX = 0.1f;
    Step();
    EXPECT_EQ(Current(unarmed), "standing");
}

TEST_F(HumanAnimationTree, ARunningHumanStopsThroughItsTreesStop)
{
    // Unarmed has to come first: the weapon given in the second round stays with the same human.
    for (bool armed : {false, true}) {
        SCOPED_TRACE(armed ? "armed" : "unarmed");
        if (armed)
            human->set_Weapon(MakeWeapon(world));
        AnimationSystem& tree = armed ? *human->get_AnimationArmed() : *human->get_AnimationUnarmed();
        EXPECT_EQ(&human->get_Animation()->CurrentState(), &tree);
        AnimationState* running = Find(tree, armed ? "runningArmed" : "running");
        ASSERT_NE(running, nullptr);
        // Enters the running node directly, which skips the start-up nodes that differ between the
        // two trees.
        tree.SetCurrentState(*running);
        human->walkingX = 4.0f;
        // Five steps, 0.083 s, outlast the 0.05 delay of running, so the single step after the
        // speed drops is enough to leave it.
        Step(5);
        EXPECT_EQ(Key(&tree.CurrentState()), armed ? "runningArmed" : "running");
        human->walkingX = 0.0f;
        Step();
        EXPECT_EQ(Current(tree), armed ? "standingArmed" : "runningToStop");
    }
}

TEST_F(HumanAnimationTree, ASpecialActionReturnsAfterExactlyOneCycleOfNoting)
{
    Step(2);
    human->SwitchRootTo(*human->specialAnimation);
    AnimationSystem& root = *human->get_Animation();
    // The duration in seconds times 60 steps a second gives the steps in one cycle.
    const double cycleSteps = human->specialAnimation->Duration() * 60.0;
    int steps = 0;
    // The limit of 1000 turns a state that never ends into a failed check instead of an endless
    // loop.
    while (&root.CurrentState() == human->specialAnimation && steps < 1000) {
        Step();
        ++steps;
    }
    EXPECT_EQ(&root.CurrentState(), human->get_AnimationUnarmed());
    // Allows for a cycle that does not end exactly on a step: a cycle of 60 steps may take 59 to
    // 61.
    EXPECT_NEAR(steps, cycleSteps, 1.5);
    // Switching to the current state again does not restart it.
    Step(3);
    // Read after three more steps, so that a restart would show as a changed tick count.
    const int64_t ticks = human->get_AnimationUnarmed()->ticks;
    human->SwitchRootTo(*human->get_AnimationUnarmed());
    EXPECT_EQ(human->get_AnimationUnarmed()->ticks, ticks);
}

TEST_F(HumanAnimationTree, GettingUpWaitsForItsCyclesAndAHealthyOrPossessedHuman)
{
    const auto& getUp = human->lyingAnimation->connections.at(0);
    struct Case {
        int32_t cycles;
        bool canGetUp;
        int32_t health;
        bool possessed, expected;
    };
    PlainController player;
    // The rows sit on both sides of each limit: 4 cycles are too few and 5 enough, health 5 is too
    // low and 6 enough. Possession overrides the low health, while canGetUp being false blocks a
    // healthy human that has lain long enough.
    for (const Case& c : {Case{4, true, 1000, false, false}, Case{5, true, 1000, false, true},
                          Case{5, false, 1000, false, false}, Case{9, true, 5, false, false},
                          Case{9, true, 5, true, true}, Case{9, true, 6, false, true}}) {
        human->lyingAnimation->cycles = c.cycles;
        human->canGetUp = c.canGetUp;
        human->health = c.health;
        human->Brain().SetController(c.possessed ? static_cast<Zividuz::Engine::Controller*>(&player)
                                                  : human->get__HasBrain_AI());
        EXPECT_EQ(getUp.TestCondition(*human->lyingAnimation), c.expected)
            << c.cycles << " " << c.canGetUp << " " << c.health << " " << c.possessed;
    }
    // The local controller is about to go out of scope, so the brain returns to its own AI first.
    human->Brain().SetController(human->get__HasBrain_AI());
}

TEST_F(HumanAnimationTree, PropsStartAtRandomPhasesAndSpeedsAndLeaveWhenAlarmed)
{
    Human::PropAnimations& props = *human->get_PropAnimations();
    // Entries 0, 2 and 3 share a single node; only the toilet has its own. A change to the timing
    // or flags of one therefore shows in all three.
    EXPECT_EQ(props.propUsageAnimations[0], props.propUsageAnimations[2]);
    EXPECT_EQ(props.propUsageAnimations[0], props.propUsageAnimations[3]);
    EXPECT_EQ(Key(props.propUsageAnimations[1]), "sittingOnToilet");
    for (AnimationNode* node : props.propUsageAnimations) {
        EXPECT_GE(node->timeScale, 0.8);
        EXPECT_LE(node->timeScale, 1.0);
        EXPECT_TRUE(node->flags & F::SUBSYSTEM);
        EXPECT_EQ(Targets(*node), (std::vector<std::string>{"armed", "unarmed"}));
    }
    // Two humans at desks: different speeds and phases.
    Human& other = world.Humans().NewHuman(Vector2(260, 100), HumanConfig{});
    EXPECT_NE(other.get_PropAnimations()->propUsageAnimations[0]->timeScale, props.propUsageAnimations[0]->timeScale);

    struct Case {
        PropActionType action;
        const char* sound;
    };
    // The case without a sound follows two that set one, so the null also shows that switching
    // clears the sound left by the previous prop.
    for (const Case& c : {Case{PropActionType::SITTING_AT_COMPUTER, "sounds/environment/pc_typing"},
                          Case{PropActionType::SITTING_ON_TOILET, "sounds/environment/shitting"},
                          Case{PropActionType::SITTING_VISAVIS, nullptr},
                          Case{PropActionType::PLAYING_VIDEOGAME, "sounds/environment/pc_gaming"}}) {
        // Returns to the unarmed tree so that each case has to make the switch itself, even where
        // two actions share a node.
        human->get_Animation()->SetCurrentState(*human->get_AnimationUnarmed());
        human->propAction = c.action;
        props.SwitchToUsingProp();
        const auto index = static_cast<size_t>(c.action);
        EXPECT_EQ(&human->get_Animation()->CurrentState(), props.propUsageAnimations[index]);
        if (c.sound) {
            // Checked before the comparison, because two null pointers would compare equal and
            // hide a missing sound.
            ASSERT_NE(props.PropSound, nullptr) << c.sound;
            EXPECT_EQ(props.PropSound, world.FindSoundDescription(c.sound));
        } else {
            EXPECT_EQ(props.PropSound, nullptr);
        }
    }
    // Seated humans start at different phases.
    std::set<int64_t> phases;
    // Eight draws are compared as a set. Some may repeat, so the test asks only for more than one
    // distinct phase.
    for (int i = 0; i < 8; ++i) {
        human->get_Animation()->SetCurrentState(*human->get_AnimationUnarmed());
        human->propAction = PropActionType::SITTING_AT_COMPUTER;
        props.SwitchToUsingProp();
        phases.insert(props.propUsageAnimations[0]->ticks);
    }
    EXPECT_GT(phases.size(), 1u);

    // No prop: the sound goes, the tree stays; an alarmed human keeps everything.
    human->propAction = PropActionType::NONE;
    props.SwitchToUsingProp();
    EXPECT_EQ(props.PropSound, nullptr);
    // Still the node of the last seat taken in the loop, because having no prop leaves the current
    // state alone.
    EXPECT_EQ(&human->get_Animation()->CurrentState(), props.propUsageAnimations[0]);
    human->get_Animation()->SetCurrentState(*human->get_AnimationUnarmed());
    human->propAction = PropActionType::SITTING_ON_TOILET;
    // With a prop set and the human alarmed, the switch must leave the tree on the unarmed system.
    human->isAlarmed = true;
    props.SwitchToUsingProp();
    EXPECT_EQ(&human->get_Animation()->CurrentState(), human->get_AnimationUnarmed());
}

TEST_F(HumanAnimationTree, TheWeaponMovesTheRootBetweenTheSubTrees)
{
    AnimationSystem& root = *human->get_Animation();
    human->set_Weapon(MakeWeapon(world));
    EXPECT_EQ(&root.CurrentState(), human->get_AnimationArmed());
    human->isWeaponHidden = true;
    // Handing the human its own weapon again makes it choose the sub-tree anew with the changed
    // flag.
    human->set_Weapon(human->get_Weapon());
    EXPECT_EQ(&root.CurrentState(), human->get_AnimationUnarmed()) << "a hidden weapon stays unarmed";
    human->isWeaponHidden = false;
    human->set_Weapon(human->get_Weapon());
    EXPECT_EQ(&root.CurrentState(), human->get_AnimationArmed());
    human->DropWeapon();
    EXPECT_EQ(&root.CurrentState(), human->get_AnimationUnarmed());
    // The weapon is gone, so the armed tree is forced here to give the reset something to undo.
    human->SwitchRootTo(*human->get_AnimationArmed());
    human->SoftReset();
    EXPECT_EQ(&root.CurrentState(), human->get_AnimationUnarmed()) << "a reset returns to the root";
}

TEST_F(HumanAnimationTree, ALoadedLyingHumanWakesOnItsGettingUpNode)
{
    // Sets the state a loaded human would have, then calls the load step that picks the matching
    // node.
    human->isLying = true;
    human->OnLoadAnimation();
    EXPECT_EQ(&human->get_Animation()->CurrentState(), human->get_GettingUp());
    EXPECT_GT(human->get_GettingUp()->ticks, 0) << "advanced once";
    human->isLying = false;
    // With the human no longer lying, the visible weapon flag decides, and the armed tree is
    // chosen.
    human->isWeaponHidden = false;
    human->OnLoadAnimation();
    EXPECT_EQ(&human->get_Animation()->CurrentState(), human->get_AnimationArmed());
}
