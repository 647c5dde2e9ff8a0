/*
 * Checks how configuration fields match a value to an entry and step between entries, for numeric
 * ranges, for sorted token lists and for lists whose labels depend on the gamepad vendor. Match
 * accepts values that are not in the list and settles on an existing entry. The vendor case uses
 * the input fixture because the vendor is set in the settings and the labels are checked after a
 * Step.
 */
#include "InputTestSupport.h"

#include "engine/configuration/ConfigurationFieldValues.h"
#include "engine/errors/EngineException.h"

#include <gtest/gtest.h>

using namespace Zividuz::Engine;

TEST(ConfigurationFieldRange, EntriesMatchAndSteps)
{
    const ConfigurationFieldRange volume(0, 100, 1);
    // Both ends are included, so 0 to 100 in steps of 1 gives 101 entries.
    EXPECT_EQ(volume.Count(), 101u);
    EXPECT_EQ(volume.Match(150).value, 100);
    EXPECT_EQ(volume.Match(-20).value, 0);
    EXPECT_EQ(volume.Match(42).token.token, "42");
    EXPECT_EQ(volume.Match(42).token.index, -1);

    const ConfigurationFieldRange level(0, 4, 1);
    ConfigurationFieldRange::Value moved;
    // Next reports false at the end but still fills in moved, with the last entry.
    EXPECT_FALSE(level.Next(level.Last(), moved));
    EXPECT_EQ(moved.value, 4);
    EXPECT_FALSE(level.Previous(level.First(), moved));
    EXPECT_EQ(moved.value, 0);
    EXPECT_TRUE(level.Next(level.Match(2), moved));
    EXPECT_EQ(moved.value, 3);
    // The stored index decides: a probe (index −1) cannot step back.
    EXPECT_FALSE(level.Previous(ConfigurationFieldRange::Value(3), moved));

    const ConfigurationFieldRange tens(5, 50, 10); // 5, 15, 25, 35, 45
    // 45 / 10 gives 4 whole steps, so there are 5 entries and the upper bound 50 is never reached.
    EXPECT_EQ(tens.Count(), 5u);
    EXPECT_EQ(tens.Last().value, 45);
    // Rounds down to a step: (34 - 5) / 10 is 2, giving 5 + 2 * 10 = 25, although 35 is nearer.
    EXPECT_EQ(tens.Match(34).value, 25);
    EXPECT_THROW(ConfigurationFieldRange(0, 4, 0), EngineException);
}

TEST(ConfigurationFieldValueList, SortedOnDoneMatchedByInsertionPoint)
{
    DefaultIntComparer ints;
    ConfigurationFieldValueList<int32_t> list(ints);
    list.AddToken(5, "five").AddToken(1, "one").AddToken(3, "three");
    EXPECT_EQ(list.Entries()[0].value, 5); // insertion order until Done
    list.Done();
    ASSERT_EQ(list.Entries().size(), 3u);
    // Done sorts to 1, 3, 5 and numbers the entries by their new position.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(list.Entries()[i].index, i);
        EXPECT_EQ(list.Entries()[i].value, 2 * i + 1);
    }
    // 4 would be inserted before 5, so it matches 5. 9 would go past the end and is held at the
    // last entry.
    EXPECT_EQ(list.Match(4).value, 5);
    EXPECT_EQ(list.Match(9).value, 5);
    EXPECT_EQ(list.Match(0).value, 1);
    EXPECT_EQ(list.Match(3).token.token, "three");
    ConfigurationFieldValueList<int32_t>::Value next;
    EXPECT_TRUE(list.Next(list.First(), next));
    EXPECT_EQ(next.value, 3);

    EXPECT_THROW(list.AddToken(3, "again"), EngineException);
}

class GamepadValueList : public InputTesting::InputFixture {};

TEST_F(GamepadValueList, LabelsFollowThePadFamilyAndValuesStay)
{
    DefaultIntComparer ints;
    GamepadConfigurationFieldValueList<int32_t> list(*input, ints);
    // Added as 2, then 0; after sorting, 2 stands at index 1, which the loop below expects.
    list.AddToken(2, "analog2d_dpad").AddToken(0, "analog2d_left_stick").Done();
    // The order must follow the numeric values of ControllerVendorCode, since the loop casts its
    // counter to that type.
    const char* names[] = {"analog2d_dpad_xbox", "analog2d_dpad_ps", "analog2d_dpad_nintendo", "analog2d_dpad_nswitch",
                           "analog2d_dpad_nspro"};
    for (int family = 0; family < 5; ++family) {
        const auto& entry = list.ListFor(static_cast<ControllerVendorCode>(family)).Match(2);
        EXPECT_EQ(entry.token.token, names[family]);
        EXPECT_GE(entry.token.index, 0) << names[family]; // the shipped texts have every label
        EXPECT_EQ(entry.value, 2);
        EXPECT_EQ(entry.index, 1);
    }
    // A known family always asks the menus to refresh their labels.
    EXPECT_EQ(list.GetCurrentVendor(), ControllerVendorCode::XBOX);
    EXPECT_EQ(list.Match(2).token.token, "analog2d_dpad_xbox");
    EXPECT_TRUE(list.NeedsUpdate());

    settings->controllerVendor.SetValue(static_cast<int>(ControllerVendorCode::PLAYSTATION));
    // The labels are checked only after a step with the new setting; the values behind them remain
    // 0 and 2.
    Step();
    EXPECT_EQ(list.Match(2).token.token, "analog2d_dpad_ps");
    EXPECT_EQ(list.First().value, 0);
    EXPECT_TRUE(list.NeedsUpdate());
}
