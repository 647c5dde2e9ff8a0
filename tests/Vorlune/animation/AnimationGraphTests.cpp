/*
 * Drives states, connections and systems step by step and reads the current state and the counters
 * of CountingState after each change. Within an Update the system's own conditions come first,
 * then the current state's update and conditions, and a state entered through them is cleaned up
 * and updated in the same call. A state entered at some time may be left only after its delay, so
 * the clock has to move between two changes unless the delay is zero.
 */
#include "AnimationTestSupport.h"

#include "engine/errors/ArgumentException.h"

namespace Zividuz::Animation {
namespace {

using Testing::always;
using Testing::AnimationWorld;
using Testing::CountingState;
using Testing::never;

using AnimationGraph = AnimationWorld;

TEST_F(AnimationGraph, ConnectionsWaitForTheDelayAndTheFirstHoldingOneWins)
{
    CountingState& a = State(1.0);
    CountingState& b = State(1.0);
    CountingState& c = State(1.0);
    // Never reset: may change at once.
    a.AddConnection(AnimationConnection(&b, always));
    a.CheckConditions();
    EXPECT_EQ(a.Next(), &b);

    a.connections.clear();
    // Order in the list decides: the first never holds, the second wins, and the third would hold
    // as well but comes too late.
    a.AddConnection(AnimationConnection(&c, never)).AddConnection(AnimationConnection(&b, always));
    a.AddConnection(AnimationConnection(&c, always));
    // CleanUp stamps the start time from the clock, and from then on the delay of 0.1 s applies.
    a.CleanUp();
    EXPECT_EQ(a.startTime, 0.0);
    // The limit is inclusive: 0.0999 is too early and 0.1 exactly is enough. The target found
    // before the clean-up is gone as well.
    clock.time = 0.0999;
    a.CheckConditions();
    EXPECT_EQ(a.Next(), nullptr);
    clock.time = 0.1;
    a.CheckConditions();
    EXPECT_EQ(a.Next(), &b);

    // A null target stops the testing and changes nothing.
    a.connections.insert(a.connections.begin(), AnimationConnection(nullptr, always));
    a.CheckConditions();
    EXPECT_EQ(a.Next(), nullptr);
    // An empty condition never holds.
    a.connections.front() = AnimationConnection(&c, AnimationConnection::Condition{});
    // Unlike the null target, this does not end the testing: it goes on, past the connection that
    // never holds, to b.
    a.CheckConditions();
    EXPECT_EQ(a.Next(), &b);
}

TEST_F(AnimationGraph, UpdateRunsTheSystemFirstThenTheChildAndANewStateInTheSameStep)
{
    std::vector<std::string> log;
    CountingState& a = State(1.0, "a");
    CountingState& b = State(1.0, "b");
    a.log = b.log = &log;
    a.AddConnection(AnimationConnection(&b, always));
    AnimationSystem system(game, a, 1.0f);
    system.AddConnection(AnimationConnection(&a, [&log](AnimationState&) {
        log.push_back("system.condition");
        return false;
    }));
    clock.time = 1.0;
    // Building the system has already cleaned a up, which writes to the log too.
    log.clear();
    system.Update();
    // The system's own condition answers false, so the child runs. After the change b is cleaned
    // up before its first update, which gives it a new start time without losing a step.
    EXPECT_EQ(log, (std::vector<std::string>{"system.condition", "a.Update", "b.CleanUp", "b.Update"}));
    EXPECT_EQ(system.ticks, AnimationState::ticksPerStep);
    EXPECT_EQ(&system.CurrentState(), &b);
    EXPECT_EQ(b.previousState, &a);
    EXPECT_EQ(b.ticks, AnimationState::ticksPerStep);
    // b was entered at 1.0 and must wait for its delay.
    system.Update();
    EXPECT_EQ(&system.CurrentState(), &b);
}

TEST_F(AnimationGraph, AStateChangeSynchronisesOnlyWhenBothSidesAgree)
{
    // Each flag pair has one half on the state being left and one on the state being entered; with
    // only one half set, b starts at scale 1 and progress 0. Progress is carried over as a
    // fraction, not as ticks: a is at half of its 1 s, so b starts at half of its 2 s.
    const struct {
        bool scaleNext, scalePrevious, offsetNext, offsetPrevious;
        double expectedScale;
        double expectedStart; // b's progress before its first update
    } cases[] = {
        {true, true, false, false, -1.0, 1.0}, // a backward time scale and no time: starts at 1
        {true, false, false, false, 1.0, 0.0},
        {false, true, false, false, 1.0, 0.0},
        {false, false, true, true, 1.0, 0.5},
        {false, false, true, false, 1.0, 0.0},
        {false, false, false, true, 1.0, 0.0},
        {true, true, true, true, -1.0, 0.5},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.scaleNext << k.scalePrevious << k.offsetNext << k.offsetPrevious);
        CountingState& a = State(1.0);
        CountingState& b = State(2.0);
        a.syncTimeScaleWithNext = k.scaleNext;
        b.syncTimeScaleWithPrevious = k.scalePrevious;
        a.syncTimeOffsetWithNext = k.offsetNext;
        b.syncTimeOffsetWithPrevious = k.offsetPrevious;
        a.AddConnection(AnimationConnection(&b, [](AnimationState& s) { return s.ticks < 0; }));
        AnimationSystem system(game, a, 1.0f);
        // Added to, not set, because the cases share the clock and each case's states start at its
        // present time; one second is well past the delay.
        clock.time += 1.0;
        // Set after the system is built, because building it cleans a up.
        a.timeScale = -1.0;
        a.ticks = -4'833'334; // one step back: −5,000,000, half the cycle
        system.Update();
        ASSERT_EQ(&system.CurrentState(), &b);
        EXPECT_EQ(b.timeScale, k.expectedScale);
        // Recorded ahead of b's first update. Half a cycle back, −5,000,000 of 10,000,000 ticks,
        // reads as progress 0.5.
        EXPECT_DOUBLE_EQ(b.progressBeforeUpdate, k.expectedStart);
        EXPECT_EQ(b.updates, 1);
        EXPECT_EQ(b.previousState, &a);
    }
}

TEST_F(AnimationGraph, SettingTheCurrentStateRunsNoConditionsAndNoSynchronisation)
{
    CountingState& a = State(1.0);
    CountingState& b = State(1.0);
    AnimationSystem system(game, a, 1.0f);
    a.timeScale = -3.0;
    // Both halves agree, so in a change made by a connection b would take over the −3.
    a.syncTimeScaleWithNext = b.syncTimeScaleWithPrevious = true;
    // Would make a the next state if SetCurrentState tested conditions.
    b.AddConnection(AnimationConnection(&a, always));
    const int cleanUps = b.cleanUps;
    system.SetCurrentState(b);
    EXPECT_EQ(&system.CurrentState(), &b);
    EXPECT_EQ(b.cleanUps, cleanUps + 1);
    EXPECT_EQ(b.previousState, &a);
    EXPECT_EQ(b.timeScale, 1.0);
    EXPECT_EQ(b.Next(), nullptr);
    system.SetCurrentState(b); // the same state: nothing
    EXPECT_EQ(b.cleanUps, cleanUps + 1);
    EXPECT_EQ(b.previousState, &a);
}

TEST_F(AnimationGraph, WithTheDefaultDelayEachStateChangesOncePerUpdate)
{
    CountingState& a = State(1.0);
    CountingState& b = State(1.0);
    CountingState& c = State(1.0);
    a.AddConnection(AnimationConnection(&b, always));
    b.AddConnection(AnimationConnection(&c, always));
    AnimationSystem system(game, a, 1.0f);
    // Past a's delay, and also the moment b is entered: b's condition holds at once, but the
    // second Update at 1.0 is too early for it.
    clock.time = 1.0;
    system.Update();
    EXPECT_EQ(&system.CurrentState(), &b);
    system.Update();
    EXPECT_EQ(&system.CurrentState(), &b);
    clock.time = 1.1;
    system.Update();
    EXPECT_EQ(&system.CurrentState(), &c);
}

TEST_F(AnimationGraph, ACircularChainFreezesTheSystemAfter1001ChangesAndSaysSoOnce)
{
    Testing::RecordingConsole console;
    Engine::Out::AttachConsoleDisplay(&console);
    CountingState& a = State(1.0);
    CountingState& b = State(1.0);
    // Without a delay an entered state may be left again at once, so a single Update would go
    // round for ever if the system set no limit.
    a.stateChangeDelay = b.stateChangeDelay = 0.0;
    a.AddConnection(AnimationConnection(&b, always));
    b.AddConnection(AnimationConnection(&a, always));
    AnimationSystem system(game, a, 1.0f);
    // Taken after building the system, which cleans a up itself. From here on each change cleans
    // up one state, so the clean-ups count the changes.
    const int before = a.cleanUps + b.cleanUps;
    system.Update();
    EXPECT_EQ(a.cleanUps + b.cleanUps - before, 1001);
    EXPECT_TRUE(system.isInvalid);
    const int updates = a.updates + b.updates;
    const int64_t ticks = system.ticks;
    for (int i = 0; i < 3; ++i)
        system.Update();
    EXPECT_EQ(a.updates + b.updates, updates);
    EXPECT_EQ(system.ticks, ticks);
    // isInvalid is final: neither Reset nor CleanUp lifts it, and the updates and draws that
    // follow leave both states alone.
    system.Reset(0);
    system.CleanUp();
    EXPECT_TRUE(system.isInvalid);
    system.Update();
    system.Draw(0, {}, {0, 0}, 1, 1);
    system.Draw({}, {0, 0}, {1, 0}, Framework::Color::White(), 1, 1);
    Engine::FloatRect scissor;
    system.DrawScissored({}, {0, 0}, {1, 0}, Framework::Color::White(), scissor, 1, 1);
    EXPECT_EQ(a.draws + b.draws, 0);
    // Detached ahead of the ASSERT, which leaves the test when it fails: the console is a local
    // and must not stay attached after its end.
    Engine::Out::DetachConsoleDisplay(&console);
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines[0].find("ERROR: Animation system encountered a circular state change loop. Please fix "
                                    "the animation design."),
              std::string::npos);
}

TEST_F(AnimationGraph, ASystemNeverRunsItselfAsItsChild)
{
    Testing::RecordingConsole console;
    Engine::Out::AttachConsoleDisplay(&console);
    CountingState& a = State(1.0);
    AnimationSystem system(game, a, 1.0f);
    // A direct request is refused with an exception and leaves the current state as it was.
    EXPECT_THROW(system.SetCurrentState(system), Engine::ArgumentException);
    EXPECT_EQ(&system.CurrentState(), &a);
    // The same change asked for by a connection is met inside Update: no exception, but the system
    // freezes and writes one line.
    a.AddConnection(AnimationConnection(&system, always));
    clock.time = 1.0;
    system.Update();
    system.Update();
    Engine::Out::DetachConsoleDisplay(&console);
    EXPECT_TRUE(system.isInvalid);
    EXPECT_EQ(&system.CurrentState(), &a);
    // a ran in the first Update, before its connection was followed; the second Update did
    // nothing.
    EXPECT_EQ(a.updates, 1);
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines[0].find("ERROR: Animation system tried to become its own state."), std::string::npos);
}

TEST_F(AnimationGraph, ConnectionsGoToTheNextThePreviousOrARandomState)
{
    CountingState& a = State(1.0);
    CountingState& b = State(1.0);
    CountingState& c = State(1.0);
    CountingState& d = State(1.0);

    const AnimationConnection next(&b, always);
    EXPECT_EQ(next.mode, AnimationConnection::AnimationConnectionMode::NEXT_STATE);
    EXPECT_EQ(next.Target(a), &b);
    // With no target given, the connection leads to the previous state of the state it is asked
    // about, and to null while there is none.
    const AnimationConnection back(always);
    EXPECT_EQ(back.mode, AnimationConnection::AnimationConnectionMode::CURRENT_STATE);
    EXPECT_EQ(back.Target(a), nullptr);
    a.previousState = &c;
    EXPECT_EQ(back.Target(a), &c);

    const AnimationConnection one(std::vector<AnimationState*>{&d}, always);
    EXPECT_EQ(one.mode, AnimationConnection::AnimationConnectionMode::RANDOM_STATE);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(one.Target(a), &d);
    const AnimationConnection none(std::vector<AnimationState*>{}, always);
    // The copy stays where it was, so equal next numbers prove that the empty list used up none.
    Engine::EngineRandom untouched = random;
    EXPECT_EQ(none.Target(a), nullptr);
    EXPECT_EQ(random.Next(), untouched.Next()); // nothing drawn

    // Drawn with the world's generator, uniformly.
    const AnimationConnection three(std::vector<AnimationState*>{&b, &c, &d}, always);
    // Copied afresh, since the check above advanced random. Each Target call must use exactly one
    // Next(3), or the two generators would drift apart.
    Engine::EngineRandom replay = random;
    AnimationState* const targets[] = {&b, &c, &d};
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(three.Target(a), targets[replay.Next(3)]);

    // In a system: back to where it came from.
    a.previousState = nullptr;
    a.AddConnection(AnimationConnection(&b, [](AnimationState& s) { return s.cycles == 0; }));
    b.AddConnection(AnimationConnection::ReturnToPrevious(always));
    AnimationSystem system(game, a, 1.0f);
    clock.time = 1.0;
    system.Update();
    EXPECT_EQ(&system.CurrentState(), &b);
    clock.time = 2.0;
    system.Update();
    EXPECT_EQ(&system.CurrentState(), &a);
    EXPECT_EQ(a.previousState, &b);

    // An empty random connection never changes the state.
    CountingState& lone = State(1.0);
    lone.AddConnection(AnimationConnection(std::vector<AnimationState*>{}, always));
    AnimationSystem stuck(game, lone, 1.0f);
    clock.time = 3.0;
    stuck.Update();
    EXPECT_EQ(&stuck.CurrentState(), &lone);
}

TEST_F(AnimationGraph, TheMakersPairTargetsWithTheEndConditions)
{
    CountingState& a = State(1.0);
    CountingState& b = State(1.0);
    CountingState& probe = State(1.0);
    using Mode = AnimationConnection::AnimationConnectionMode;
    // The end conditions read cycles: 1 after running past the end, −1 after running back past the
    // start. A condition passed by the caller replaces the end condition and is not combined with
    // it: never is false at both ends and always is true at both.
    const struct {
        const char* name;
        AnimationConnection connection;
        Mode mode;
        bool holdsAtEnd, holdsAtStart;
    } cases[] = {
        {"ProceedTo", AnimationConnection::ProceedTo(a), Mode::NEXT_STATE, true, false},
        {"ReversedProceedTo", AnimationConnection::ReversedProceedTo(a), Mode::NEXT_STATE, false, true},
        {"ProceedTo with condition", AnimationConnection::ProceedTo(a, never), Mode::NEXT_STATE, false, false},
        {"ProceedTo states", AnimationConnection::ProceedTo({&a, &b}), Mode::RANDOM_STATE, true, false},
        {"ReversedProceedTo states", AnimationConnection::ReversedProceedTo({&a, &b}), Mode::RANDOM_STATE, false,
         true},
        {"ProceedTo states with condition", AnimationConnection::ProceedTo({&a, &b}, always), Mode::RANDOM_STATE,
         true, true},
        {"ReturnToPrevious", AnimationConnection::ReturnToPrevious(always), Mode::CURRENT_STATE, true, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        EXPECT_EQ(k.connection.mode, k.mode);
        probe.cycles = 1;
        EXPECT_EQ(k.connection.TestCondition(probe), k.holdsAtEnd);
        probe.cycles = -1;
        EXPECT_EQ(k.connection.TestCondition(probe), k.holdsAtStart);
        if (k.mode == Mode::NEXT_STATE) {
            EXPECT_EQ(k.connection.Target(probe), &a);
        }
    }
}

TEST_F(AnimationGraph, SystemEndConditionsWatchTheNestedSystemsLastState)
{
    CountingState& first = State(0.05);
    CountingState& last = State(0.05);
    first.ChainForward(last).ChainEnd();
    AnimationSystem inner(game, first, 1.0f);
    CountingState& after = State(1.0);
    // The connection belongs to inner, but its condition looks at last inside it: inner is left
    // when last has come to its end.
    inner.AddConnection(AnimationConnection::SystemProceedTo(last, after));
    AnimationSystem outer(game, inner, 1.0f);
    int steps = 0;
    // The step limit makes a chain that does not end fail at the check below instead of hanging
    // the test.
    while (&outer.CurrentState() != &after && steps < 100) {
        Step();
        outer.Update();
        ++steps;
    }
    EXPECT_EQ(&outer.CurrentState(), &after);
    EXPECT_EQ(last.cycles, 1);
    // first lasts 0.05 s but may be left only after its delay of 0.1 s, about six steps, and last
    // then needs four updates of 166,666 ticks to pass 500,000.
    EXPECT_GT(steps, 8);

    const auto returnCondition = AnimationConnection::SystemReturnToPrevious(last);
    EXPECT_EQ(returnCondition.mode, AnimationConnection::AnimationConnectionMode::CURRENT_STATE);
    EXPECT_TRUE(returnCondition.TestCondition(inner));
    // The condition needs a system to look into and throws for a plain state, so such a connection
    // belongs on a system.
    EXPECT_THROW(returnCondition.TestCondition(last), Engine::ArgumentException);
}

TEST_F(AnimationGraph, ChainBuildersMakeClampedSequencesThatPlayBothWays)
{
    CountingState& a = State(0.05);
    CountingState& b = State(0.05);
    CountingState& c = State(0.05);
    // Chain returns its argument, so the calls run along the chain and ChainEnd is called on c.
    EXPECT_EQ(&a.Chain(b).Chain(c).ChainEnd(), &c);
    for (CountingState* s : {&a, &b, &c})
        EXPECT_EQ(s->repeatMode, AnimationTimeRepeatMode::CLAMP);
    ASSERT_EQ(a.connections.size(), 1u);
    ASSERT_EQ(b.connections.size(), 2u); // back to a, forward to c
    // The way back was added by a.Chain(b), before b.Chain(c) added the way forward.
    EXPECT_EQ(b.connections[0].targetStates[0], &a);
    EXPECT_EQ(b.connections[1].targetStates[0], &c);

    AnimationSystem system(game, a, 1.0f);
    std::vector<AnimationState*> visited{&a};
    auto run = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            Step();
            system.Update();
            if (visited.back() != &system.CurrentState())
                visited.push_back(&system.CurrentState());
        }
    };
    // More steps than the chain needs: c is clamped and stays at its end with a cycle count of 1.
    run(40);
    EXPECT_EQ(visited, (std::vector<AnimationState*>{&a, &b, &c}));
    EXPECT_EQ(c.cycles, 1);
    // Each state has its own time scale, so each one has to be turned round for the chain to play
    // back to a.
    for (CountingState* s : {&a, &b, &c})
        s->timeScale = -1.0;
    run(40);
    EXPECT_EQ(visited, (std::vector<AnimationState*>{&a, &b, &c, &b, &a}));
    EXPECT_EQ(a.cycles, -1);

    CountingState& x = State(1.0);
    CountingState& y = State(1.0);
    EXPECT_EQ(&x.ChainForward(y), &y);
    EXPECT_EQ(&y.ChainBackward(x), &x);
    EXPECT_EQ(x.repeatMode, AnimationTimeRepeatMode::CLAMP);
    EXPECT_EQ(y.repeatMode, AnimationTimeRepeatMode::CLAMP);
    // Cycle counts are set by hand in place of playing: the backward connection holds at −1, the
    // forward one at 1.
    y.cycles = -1;
    EXPECT_TRUE(y.connections[0].TestCondition(y));
    x.cycles = 1;
    EXPECT_TRUE(x.connections[0].TestCondition(x));
}

TEST_F(AnimationGraph, AForwardChainSystemPlaysItsStatesOnceAndReportsTheEnd)
{
    CountingState& a = State(0.05);
    CountingState& b = State(0.05);
    CountingState& c = State(0.05);
    AnimationState* const chain[] = {&a, &b, &c};
    // Filled in by the call below. It reports the end of c, although the loop passes it a.
    AnimationConnection::Condition ended;
    auto system = AnimationSystem::CreateForwardChainSystem(game, ended, chain);
    EXPECT_EQ(&system->RootState(), &a);
    EXPECT_EQ(system->Duration(), 1.0);
    EXPECT_EQ(c.repeatMode, AnimationTimeRepeatMode::CLAMP);
    EXPECT_TRUE(c.connections.empty());
    int steps = 0;
    while (!ended(a) && steps < 100) {
        Step();
        system->Update();
        ++steps;
    }
    EXPECT_EQ(&system->CurrentState(), &c);
    EXPECT_EQ(c.cycles, 1);
    // a and b are each held for the delay of 0.1 s, about six steps, before c can start.
    EXPECT_GE(steps, 12);

    AnimationConnection::Condition unused;
    EXPECT_THROW(AnimationSystem::CreateForwardChainSystem(game, unused, {}), Engine::ArgumentException);
    AnimationState* const withNull[] = {&a, nullptr};
    EXPECT_THROW(AnimationSystem::CreateForwardChainSystem(game, unused, withNull), Engine::ArgumentException);
}

TEST_F(AnimationGraph, CombinedFlagsCollectTheCurrentBranch)
{
    CountingState& leaf = State(1.0);
    leaf.flags = 0b100;
    AnimationSystem inner(game, leaf, 1.0f);
    inner.flags = 0b010;
    AnimationSystem outer(game, inner, 1.0f);
    outer.flags = 0b001;
    // Flags are joined by OR from the system asked down to the innermost current state: 001 | 010
    // | 100 = 111. A system further out does not count, so inner gives 110.
    EXPECT_EQ(outer.GetCombinedFlags(), 0b111u);
    EXPECT_EQ(inner.GetCombinedFlags(), 0b110u);
    EXPECT_TRUE(outer.IsFlagSet(0b100));
    EXPECT_FALSE(inner.IsFlagSet(0b001));
    CountingState& other = State(1.0);
    // leaf's bit goes with it, since a state that is not current adds nothing, and other has no
    // flags.
    inner.SetCurrentState(other);
    EXPECT_EQ(outer.GetCombinedFlags(), 0b011u);

    // Skins go down the current branch.
    outer.SetSkin(3);
    EXPECT_EQ(outer.Skin(), 3);
    EXPECT_EQ(inner.Skin(), 3);
    EXPECT_EQ(other.skin, 3);
    EXPECT_EQ(outer.MaxSkins(), 1);
}

TEST_F(AnimationGraph, ResetReturnsToTheRootWithTheSkin)
{
    CountingState& a = State(1.0);
    CountingState& b = State(1.0);
    AnimationSystem system(game, a, 1.0f);
    EXPECT_EQ(a.cleanUps, 2); // its clean-up, then Reset (0)
    system.SetCurrentState(b);
    system.ticks = 99;
    system.Reset(2);
    EXPECT_EQ(&system.CurrentState(), &a);
    EXPECT_EQ(a.skin, 2);
    EXPECT_EQ(system.ticks, 0);
    // Going back to the root by Reset does not record b as the previous state, unlike
    // SetCurrentState.
    EXPECT_EQ(a.previousState, nullptr);
    system.SetCurrentState(b);
    system.CleanUp();
    EXPECT_EQ(&system.CurrentState(), &a);
}

} // namespace
} // namespace Zividuz::Animation
