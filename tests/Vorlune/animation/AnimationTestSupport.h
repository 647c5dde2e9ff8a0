/*
 * Lets animation states run without real time or drawing: the fixture hands one clock and one
 * generator to its AnimationGame, adds leaf states to an AnimationStates holder, and moves the
 * clock only when Step is called. The leaves run the base class's timing and condition checks and
 * record what was asked of them. Several leaves can share one log, so the order of updates and
 * clean-ups across states can be compared as a single list.
 */
#pragma once
// A graph's world for tests: a settable engine clock and a seeded generator, plus a leaf state
// that counts its updates.
#include "../engine/ManualEngineTime.h"
#include "animation/AnimationGame.h"
#include "animation/AnimationNode.h"
#include "animation/AnimationStates.h"
#include "animation/AnimationSystem.h"
#include "engine/math/EngineRandom.h"
#include "engine/output/IConsoleDisplay.h"
#include "engine/output/Out.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace Zividuz::Animation::Testing {

// A leaf with the clock and connections of every state and nothing to draw.
class CountingState : public AnimationState {
public:
    using AnimationState::AnimationState;
    int updates = 0;
    int cleanUps = 0;
    int draws = 0;
    // Stays at -1 until the first Update, so a state that was never updated can be told from one
    // updated at progress 0.
    double progressBeforeUpdate = -1.0;
    int32_t skin = 0;
    // Not owned. Null turns logging off.
    std::vector<std::string>* log = nullptr;
    std::string name;

    Graphics::SpriteAttachment CurrentAttachment() const override { return {}; }
    void Reset(int32_t s) override
    {
        skin = s;
        // Goes through the overridden CleanUp, so a Reset also raises cleanUps and adds a
        // ".CleanUp" line to the log.
        CleanUp();
    }
    void CleanUp() override
    {
        ++cleanUps;
        if (log)
            log->push_back(name + ".CleanUp");
        AnimationState::CleanUp();
    }
    int32_t Skin() const override { return skin; }
    void SetSkin(int32_t s) override { skin = s; }
    int32_t MaxSkins() const override { return 1; }
    void Update() override
    {
        ++updates;
        progressBeforeUpdate = frameBasedPeriodTime;
        if (log)
            log->push_back(name + ".Update");
        // Time first, conditions second: a connection's condition sees the state as UpdateTime
        // left it in this same update.
        UpdateTime();
        CheckConditions();
    }
    void Draw(const AnimationBatches&, Vector2, Vector2, float, float) override { ++draws; }
    void Draw(const AnimationBatches&, Vector2, Vector2, Color, float, float) override { ++draws; }
    void DrawScissored(const AnimationBatches&, Vector2, Vector2, Color, Engine::FloatRect&, float, float) override
    {
        ++draws;
    }
};

struct RecordingConsole : Engine::IConsoleDisplay {
    std::vector<std::string> lines;
    void Parse(std::string_view text, bool) override { lines.emplace_back(text); }
};

struct AnimationWorld : ::testing::Test {
    TestSupport::ManualEngineTime clock;
    Engine::EngineRandom random{1234};
    // Must stay below clock and random, because members are built in the order of their
    // declaration and game takes both.
    AnimationGame game{clock, random};
    AnimationStates states;

    CountingState& State(double duration, const char* name = "")
    {
        auto& s = states.Add<CountingState>(game, duration);
        s.name = name;
        return s;
    }
    // Advances the engine clock by one game step.
    void Step() { clock.time += 1.0 / 60.0; }
};

// inline gives the sources that include this header one shared object instead of a copy each.
inline const AnimationConnection::Condition always = [](AnimationState&) { return true; };
inline const AnimationConnection::Condition never = [](AnimationState&) { return false; };

} // namespace Zividuz::Animation::Testing
