/*
 * Checks when an area title is scheduled, started and ended, and where its text is drawn. SetArea
 * and SetSecretCount schedule a title, StartIfDue starts it once the clock and the fade allow, and
 * IsShowing ends it by the same clock. The tests move that clock by hand, so they can probe both
 * sides of a limit. StartIfDue returns whether the stinger should play, which is not the same as
 * whether a title started.
 */
#include "scene/AreaTitle.h"

#include "../engine/ManualEngineTime.h"

#include <set>

#include <gtest/gtest.h>

using Zividuz::Engine::LocToken;
using Zividuz::Scene::AreaTitle;

namespace {

// Keys are the area and its parameter joined by an underscore, as in "caves_1", or "lab_" with no
// parameter. The counter also notices a repeated visit, which the set would swallow.
struct Visits : Zividuz::Scene::IVisitedAreas {
    std::set<std::string> keys;
    int visits = 0;
    bool IsAreaVisited(const std::string& key) const override { return keys.contains(key); }
    void VisitArea(const std::string& key) override
    {
        keys.insert(key);
        ++visits;
    }
};

struct AreaTitles : testing::Test {
    TestSupport::ManualEngineTime clock;
    AreaTitle title{clock};
    Visits visits;
    const LocToken caves = LocToken::CreateLiteral("caves");
    const LocToken lab = LocToken::CreateLiteral("lab");
};

} // namespace

TEST_F(AreaTitles, TheFirstAreaIsRecordedButShownOnlyWhenComingFromAnotherLevel)
{
    title.SetArea(caves, "1", true, &visits, false);
    EXPECT_FALSE(title.IsScheduled());
    EXPECT_TRUE(visits.keys.contains("caves_1"));

    AreaTitle other(clock);
    other.SetArea(lab, "", true, &visits, true); // came from another level
    EXPECT_TRUE(other.IsScheduled());
    EXPECT_TRUE(visits.keys.contains("lab_"));
}

TEST_F(AreaTitles, ReenteringTheSameAreaChangesNothing)
{
    title.SetArea(caves, "1", true, &visits, false);
    title.SetArea(lab, "", true, &visits, false);
    ASSERT_TRUE(title.IsScheduled());
    // Past the one-second wait that began at time 0.
    clock.time = 2;
    ASSERT_TRUE(title.StartIfDue(0));
    const int before = visits.visits;
    title.SetArea(lab, "", true, &visits, false);
    EXPECT_EQ(visits.visits, before);
    EXPECT_FALSE(title.IsScheduled());
    EXPECT_TRUE(title.IsShowing()); // the running title goes on
    // Another parameter is another area.
    title.SetArea(lab, "2", true, &visits, false);
    EXPECT_TRUE(title.IsScheduled());
    EXPECT_FALSE(title.IsShowing());
}

TEST_F(AreaTitles, AVisitedAreaShowsThePlainCaptionWithoutTheStinger)
{
    // Recorded before SetArea, since the title's form depends on whether the area was visited
    // before this entry.
    visits.keys.insert("lab_");
    title.SetArea(caves, "", false, &visits, false);
    title.SetArea(lab, "", true, &visits, false);
    clock.time = 1;
    EXPECT_FALSE(title.StartIfDue(0)); // started, no stinger
    EXPECT_TRUE(title.IsShowing());
    const AreaTitle::Layout layout = title.Compute(0.5f, 320, 180, Framework::Vector2(41, 9));
    EXPECT_TRUE(layout.plainCaption);
    // Centred at the bottom: half of the width 41 is cut to 20, giving x = 140, and y = 180 - 9 -
    // 2 = 169.
    EXPECT_EQ(layout.textPosition, Framework::Point(160 - 20, 180 - 9 - 2));
}

TEST_F(AreaTitles, TheContainmentCountBannerSitsTwentyPixelsLowerAndPlaysTheStinger)
{
    title.SetArea(caves, "", false, &visits, false);
    title.SetArea(lab, "", true, &visits, false);
    clock.time = 1;
    ASSERT_TRUE(title.StartIfDue(0));
    const AreaTitle::Layout area = title.Compute(0.5f, 320, 180, Framework::Vector2(40, 10));
    title.SetSecretCount(LocToken::CreateLiteral("containment_units_count"), 3);
    EXPECT_FALSE(title.IsShowing()); // the running title ends at once
    EXPECT_EQ(title.AreaParam(), "3");
    clock.time = 2;
    EXPECT_TRUE(title.StartIfDue(0));
    const AreaTitle::Layout count = title.Compute(0.5f, 320, 180, Framework::Vector2(40, 10));
    EXPECT_FALSE(count.plainCaption);
    EXPECT_EQ(count.centre.Y, area.centre.Y + 20);
    // The area banner's centre lies 48 above the middle, at 42, so the count banner's is at 62.
    // Its text, 10 high, starts 5 above that, at 57.
    EXPECT_EQ(area.centre, Framework::Point(160, 90 - 48));
    EXPECT_EQ(count.textPosition, Framework::Point(160 - 20, 62 - 5));
    // The counter took the area's place: entering the area again shows it again.
    title.SetArea(lab, "", true, &visits, false);
    EXPECT_TRUE(title.IsScheduled());
}

TEST_F(AreaTitles, ATitleWaitsASecondAndForTheFadeToClearPastHalf)
{
    title.SetArea(caves, "", false, &visits, false);
    clock.time = 10;
    // Scheduled at 10 and therefore due at 11.
    title.SetArea(lab, "", true, &visits, false);
    clock.time = 10.99;
    EXPECT_FALSE(title.StartIfDue(0));
    clock.time = 11.0;
    // The time has come, but a fade of exactly 0.5 still blocks the title. It stays scheduled and
    // starts at 0.49.
    EXPECT_FALSE(title.StartIfDue(0.5f));
    EXPECT_TRUE(title.IsScheduled());
    EXPECT_TRUE(title.StartIfDue(0.49f));
    EXPECT_FALSE(title.IsScheduled());
    // Started at 11 and shown for five seconds, with the end excluded: 15.99 still shows, 16 does
    // not.
    clock.time = 15.99;
    EXPECT_TRUE(title.IsShowing());
    clock.time = 16.0;
    EXPECT_FALSE(title.IsShowing());
}

TEST(AreaTitle, TextFadesAndTheBandWidensAndNarrows)
{
    EXPECT_FLOAT_EQ(AreaTitle::TextAlpha(0.5f), 1);
    EXPECT_FLOAT_EQ(AreaTitle::BandScale(0.5f), 1);
    // The argument is the progress from 0 to 1. The band widens first: 0.0625 is half of the first
    // eighth. The text follows in the next eighth: (0.1875 - 0.125) / 0.125 = 0.5.
    EXPECT_FLOAT_EQ(AreaTitle::BandScale(0.0625f), 0.5f);
    EXPECT_FLOAT_EQ(AreaTitle::TextAlpha(0.0625f), 0);
    EXPECT_FLOAT_EQ(AreaTitle::TextAlpha(0.1875f), 0.5f);
    EXPECT_FLOAT_EQ(AreaTitle::TextAlpha(1.0f), 0);
    EXPECT_FLOAT_EQ(AreaTitle::BandScale(1.0f), 0);
}
