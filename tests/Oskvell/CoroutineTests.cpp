/*
 * Checks, one Update at a time, how CoroutineProcessor steps a coroutine, waits on the stages it
 * yields and returns when they end. The tests drive it with scripts that write their step names to
 * a shared record, which shows what ran and in which order.
 */
#include "Coroutines/CoroutineProcessor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Oskvell::Coroutines;

namespace {

// A hand-written enumerator: each step records its name; steps listed as stages yield them.
class Script : public CoroutineStage {
public:
    // The yielded stage is not owned and must outlive the script; null means the step yields
    // nothing.
    struct Step {
        std::string name;
        CoroutineStage* yields = nullptr;
    };
    Script(std::vector<std::string>& record, std::vector<Step> steps) : record(record), steps(std::move(steps)) {}
    CoroutineStage* Current() override { return current; }
    // Goes into the same record as the steps, so comparing the whole record also shows whether
    // Dispose was called.
    void Dispose() override { record.push_back("dispose"); }
    bool MoveNext() override
    {
        // Matters on the final call, which returns early: Current would otherwise still give the
        // last step's stage.
        current = nullptr;
        if (next >= steps.size())
            return false;
        record.push_back(steps[next].name);
        current = steps[next].yields;
        ++next;
        return true;
    }

private:
    std::vector<std::string>& record;
    std::vector<Step> steps;
    std::size_t next = 0;
    CoroutineStage* current = nullptr;
};

} // namespace

TEST(CoroutineProcessor, IdleProcessorDoesNothing)
{
    CoroutineProcessor processor;
    EXPECT_FALSE(processor.Update());
    EXPECT_FALSE(processor.IsRunning());
}

TEST(CoroutineProcessor, RunWhileRunningDropsTheNewCoroutine)
{
    std::vector<std::string> record;
    CoroutineProcessor processor;
    processor.Run(std::make_unique<Script>(record, std::vector<Script::Step>{{"a1"}, {"a2"}}));
    EXPECT_TRUE(processor.Update());
    // The first script still has a2 to run, so this one is dropped and b1 never reaches the
    // record.
    processor.Run(std::make_unique<Script>(record, std::vector<Script::Step>{{"b1"}}));
    EXPECT_TRUE(processor.Update());
    EXPECT_FALSE(processor.Update()); // finished, dropped without Dispose
    EXPECT_FALSE(processor.Update());
    EXPECT_EQ(record, (std::vector<std::string>{"a1", "a2"}));

    // Once the first coroutine has finished, a new one is accepted.
    processor.Run(std::make_unique<Script>(record, std::vector<Script::Step>{{"c1"}}));
    EXPECT_TRUE(processor.Update());
    EXPECT_EQ(record.back(), "c1");
}

TEST(CoroutineProcessor, PollAlreadyTrueResumesTwoFramesLater)
{
    std::vector<std::string> record;
    int polls = 0;
    SubStages::Poll poll([&] {
        ++polls;
        return true;
    });
    CoroutineProcessor processor;
    processor.Run(std::make_unique<Script>(record, std::vector<Script::Step>{{"wait", &poll}, {"after"}}));
    EXPECT_TRUE(processor.Update()); // frame 1: yields the poll
    EXPECT_EQ(polls, 0);
    EXPECT_TRUE(processor.Update()); // frame 2: the poll is true
    EXPECT_EQ(polls, 1);
    EXPECT_EQ(record.back(), "wait");
    EXPECT_TRUE(processor.Update()); // frame 3: resumes
    EXPECT_EQ(record.back(), "after");
    // The resuming frame does not ask the poll again.
    EXPECT_EQ(polls, 1);
}

TEST(CoroutineProcessor, NestedStagesUnwindOneLevelPerFinishedStage)
{
    std::vector<std::string> record;
    // Declared from the inside out, since each script takes the address of the one it yields; all
    // outlive the processor, which is destroyed first.
    Script innermost(record, {{"c"}});
    Script middle(record, {{"b", &innermost}, {"b2"}});
    CoroutineProcessor processor;
    processor.Run(std::make_unique<Script>(record, std::vector<Script::Step>{{"a", &middle}, {"a2"}}));
    std::vector<std::string> perFrame;
    while (processor.Update())
        perFrame.push_back(record.empty() ? "" : record.back());
    // a, b, c, (c ends: back to b), b2, (b ends: back to a), a2, then the root ends.
    EXPECT_EQ(record, (std::vector<std::string>{"a", "b", "c", "b2", "a2"}));
    // Five steps take seven frames: the ends of innermost and middle cost one frame each, while
    // the root's end makes Update return false.
    EXPECT_EQ(perFrame.size(), 7u);
    EXPECT_FALSE(processor.IsRunning());
}
