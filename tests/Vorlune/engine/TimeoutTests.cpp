/*
 * Checks a one-shot timer that hands a stored value to a callback once its delay has passed.
 * Schedule only stores the value; it is delivered by an Update at or after the due time, by
 * FastForward, or by a new Schedule when the pending value was marked important. Delivery and
 * Unschedule both leave nothing pending.
 */
#include "ManualEngineTime.h"
#include "engine/time/Timeout.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Zividuz::Engine;

namespace {

struct Fixture {
    TestSupport::ManualEngineTime clock;
    std::vector<std::string> delivered;
    // Declared last because it refers to the clock and its callback writes to the list. The
    // callback holds this fixture's address, so a fixture must not be copied or moved.
    Timeout<std::string> timeout{clock, [this](std::string v) { delivered.push_back(std::move(v)); }};
};

} // namespace

TEST(Timeout, FiresOnceAfterItsDelay)
{
    Fixture f;
    f.timeout.Update();
    EXPECT_TRUE(f.delivered.empty()); // inactive until scheduled
    f.clock.time = 10.0;
    f.timeout.Schedule(2.0, "a");
    f.clock.time = 11.0;
    f.timeout.Update();
    EXPECT_TRUE(f.delivered.empty());
    EXPECT_EQ(f.timeout.Seconds(), 1.0f);
    EXPECT_EQ(f.timeout.Lerp(), 0.5f);
    f.clock.time = 12.0;
    f.timeout.Update();
    // The first call at exactly 10 + 2 delivers; the second finds nothing pending.
    f.timeout.Update();
    EXPECT_EQ(f.delivered, std::vector<std::string>{"a"});
    EXPECT_FALSE(f.timeout.IsActive());
    f.clock.time = 13.0;
    // Still measured from the last Schedule after delivery: 3 seconds over a delay of 2.
    EXPECT_EQ(f.timeout.Lerp(), 1.5f); // may exceed 1
}

TEST(Timeout, ScheduleReplacesAPendingValueUnlessItIsImportant)
{
    Fixture f;
    f.timeout.Schedule(1.0, "first");
    f.timeout.Schedule(1.0, "second"); // replaces silently
    // Delivers at once although the clock has not moved.
    f.timeout.FastForward();
    EXPECT_EQ(f.delivered, std::vector<std::string>{"second"});

    f.timeout.ScheduleImportant(1.0, "important");
    f.timeout.Schedule(1.0, "later"); // delivers the important value first
    EXPECT_EQ(f.delivered, (std::vector<std::string>{"second", "important"}));
    EXPECT_TRUE(f.timeout.IsActive());
    f.clock.time = 1.0;
    f.timeout.Update();
    EXPECT_EQ(f.delivered, (std::vector<std::string>{"second", "important", "later"}));
}

TEST(Timeout, UnscheduleDropsTheValueButKeepsTheMark)
{
    Fixture f;
    f.timeout.ScheduleImportant(1.0, "x");
    f.timeout.Unschedule();
    f.timeout.FastForward();
    EXPECT_TRUE(f.delivered.empty());
    f.timeout.Schedule(1.0, "y"); // the mark stays, but nothing is pending to deliver
    EXPECT_TRUE(f.delivered.empty());
    f.timeout.Schedule(1.0, "z"); // and "y" was not important
    f.timeout.FastForward();
    EXPECT_EQ(f.delivered, std::vector<std::string>{"z"});
}
