/*
 * Tests the parts of the platform layer that need no storefront: events, the log, time conversion,
 * the workshop interface without a back end, and the helpers in Common. The tests call these
 * directly and build no platform object. Two pieces of state belong to the whole process, the
 * log's subscriber list and the time zone, so the tests that touch them put them back before they
 * end.
 */
#include "Platform.h"
#include "PlatformExceptions.h"
#include "nostore/Common.h"
#include "nostore/UGCDesktop.h"
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <vector>

using namespace PlatformAPI;

namespace {

// Sets the process's time zone for one test.
class TimeZone {
public:
    explicit TimeZone(const char* zone)
    {
        if (const char* old = std::getenv("TZ")) {
            // Copied into a string because the text getenv points to may change or vanish once
            // setenv runs.
            saved = old;
            hadOld = true;
        }
        setenv("TZ", zone, 1);
        // The C library keeps its own copy of the zone rules; tzset makes it read TZ again. The
        // destructor needs the same call after restoring the variable.
        tzset();
    }
    ~TimeZone()
    {
        if (hadOld) {
            setenv("TZ", saved.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    std::string saved;
    // Tells a TZ that was set to an empty text from one that was not set; the two must be restored
    // differently.
    bool hadOld = false;
};

} // namespace

TEST(PlatformEvent, SubscribersRunInOrderUntilUnsubscribed)
{
    Event<int> event;
    EXPECT_FALSE(event.HasSubscribers());
    event.Invoke(1);  // nobody listens: nothing happens

    std::vector<std::string> calls;
    const auto first = event.Subscribe([&](int v) { calls.push_back("a" + std::to_string(v)); });
    event.Subscribe([&](int v) { calls.push_back("b" + std::to_string(v)); });
    event.Invoke(2);
    // The token selects the one handler to remove. The second stays subscribed, so the value 3
    // reaches b alone.
    event.Unsubscribe(first);
    event.Invoke(3);
    EXPECT_EQ(calls, (std::vector<std::string>{"a2", "b2", "b3"}));
}

TEST(PlatformEvent, AHandlerMayUnsubscribeItselfWhileTheEventRuns)
{
    Event<> event;
    int calls = 0;
    Event<>::Token token = 0;
    // The handler captures token by reference and runs only at Invoke, after the assignment, so it
    // sees the real value. A copy would still hold 0.
    token = event.Subscribe([&] {
        ++calls;
        event.Unsubscribe(token);
    });
    // The handler is removed while the event is going through its subscribers, so Invoke must cope
    // with its list changing under it. The second Invoke then finds nobody.
    event.Invoke();
    event.Invoke();
    EXPECT_EQ(calls, 1);
}

TEST(PlatformLog, ReachesSubscribersAndIsDroppedWithoutThem)
{
    Platform::Log("nobody hears this");
    std::vector<std::string> lines;
    const auto token = Platform::OnLogMessage().Subscribe([&](const std::string& line) { lines.push_back(line); });
    Platform::Log("hello");
    // The subscriber list outlives this test while lines does not, so the handler must be gone
    // before the test returns.
    Platform::OnLogMessage().Unsubscribe(token);
    Platform::Log("gone");
    EXPECT_EQ(lines, std::vector<std::string>{"hello"});
}

TEST(PlatformTime, UnixTimeStampsBecomeLocalTimeToTheMillisecond)
{
    {
        TimeZone utc("UTC");
        EXPECT_EQ(Platform::UnixTimeStampToDateTime(0), (DateTime{1970, 1, 1, 0, 0, 0, 0}));
        // 86400 seconds are one full day, and the remaining 0.25 seconds become 250 milliseconds.
        EXPECT_EQ(Platform::UnixTimeStampToDateTime(86400.25), (DateTime{1970, 1, 2, 0, 0, 0, 250}));
        // Times before 1970 round towards the past: -0.5 is second -1 plus 500 ms, hence
        // 23:59:59.500. Cutting off towards zero would give second 0 and a negative fraction.
        EXPECT_EQ(Platform::UnixTimeStampToDateTime(-0.5), (DateTime{1969, 12, 31, 23, 59, 59, 500}));
    }
    {
        TimeZone twoHoursEast("XYZ-2");  // POSIX: UTC+2
        EXPECT_EQ(Platform::UnixTimeStampToDateTime(0), (DateTime{1970, 1, 1, 2, 0, 0, 0}));
    }
    // Neither value has a calendar date, so the conversion must refuse it before it is turned into
    // an integer, which would be undefined for both.
    EXPECT_THROW(Platform::UnixTimeStampToDateTime(std::nan("")), PlatformException);
    EXPECT_THROW(Platform::UnixTimeStampToDateTime(1e300), PlatformException);
}

TEST(PlatformTime, TicksCountFromTheFirstDayOfYearOne)
{
    EXPECT_EQ((DateTime{1, 1, 1, 0, 0, 0, 0}).Ticks(), 0);
    // A tick is 100 nanoseconds, 10000 to the millisecond. One day, one second and 5 ms are
    // 86,401,005 ms, or 864,010,050,000 ticks.
    EXPECT_EQ((DateTime{1, 1, 2, 0, 0, 1, 5}).Ticks(), (86400LL * 1000 + 1005) * 10000);
    // 719162 days from 0001-01-01 to 1970-01-01.
    EXPECT_EQ((DateTime{1970, 1, 1, 0, 0, 0, 0}).Ticks(), 719162LL * 86400 * 10'000'000);
}

TEST(PlatformUGC, RaisingWithoutSubscribersDoesNothing)
{
    UGCDesktop ugc;
    ugc.RaiseError(UGCError::CREATE_FAIL, "x");
    ugc.RaiseCreateItem(1, false);
    ugc.RaiseSubmitItem(1, true);

    std::vector<std::uint64_t> created;
    ugc.OnCreateItem.Subscribe([&](std::uint64_t id, bool notSigned) {
        created.push_back(id);
        EXPECT_TRUE(notSigned);
    });
    ugc.RaiseCreateItem(42, true);
    // Holds 42 alone: the item raised before the subscription is not kept for later subscribers.
    EXPECT_EQ(created, std::vector<std::uint64_t>{42});
}

TEST(PlatformUGC, WithoutStorefrontEveryMemberButSupportedIsNotImplemented)
{
    UGCDesktop ugc;
    // The one member that answers without a storefront; callers must ask it first, because the
    // others throw.
    EXPECT_FALSE(ugc.Supported());
    std::uint64_t a = 0, b = 0;
    EXPECT_THROW(ugc.IsUpdatingItem(), NotImplementedException);
    EXPECT_THROW(ugc.CreateNewMod(), NotImplementedException);
    EXPECT_THROW(ugc.StartModUpdate(1), NotImplementedException);
    EXPECT_THROW(ugc.SetModMetadata("m"), NotImplementedException);
    EXPECT_THROW(ugc.SetModTitle("t"), NotImplementedException);
    EXPECT_THROW(ugc.SetModDescription("d"), NotImplementedException);
    EXPECT_THROW(ugc.SetModTags({"x"}), NotImplementedException);
    EXPECT_THROW(ugc.SetModVisibility(ItemVisibility::Public), NotImplementedException);
    EXPECT_THROW(ugc.SetModContentDirectory("/c"), NotImplementedException);
    EXPECT_THROW(ugc.SetModPreviewImage("/p"), NotImplementedException);
    EXPECT_THROW(ugc.CleanUpModUpdate(), NotImplementedException);
    EXPECT_THROW(ugc.SubmitModUpdate("n"), NotImplementedException);
    EXPECT_THROW(ugc.GetUploadStatus(a, b), NotImplementedException);
    EXPECT_THROW(ugc.GetSubscribedMods(), NotImplementedException);
}

TEST(PlatformCommon, AchievementNamesFollowTheTable)
{
    const std::vector<std::string> names = {
        "beat_lab",       "beat_junkyard",     "beat_mines",        "beat_junkyard2", "beat_jungle",
        "beat_water",     "beat_bureau",       "beat_water2",       "beat_nuclear",   "beat_weapons",
        "beat_bunker",    "break_free",        "first_head_ripped_off", "first_human_eaten",
        "find_first_secret", "find_3_secrets", "find_6_secrets",    "find_all_secrets", "beat_sequence0",
        "beat_sequence1", "beat_sequence2",
    };
    // The position in the list is the enum's number, so 7 must give beat_water2. Inserting or
    // reordering an enum value shifts the names and fails here.
    for (int i = 0; i < 21; ++i) {
        EXPECT_EQ(Common::PlatformAchievementToAPI(static_cast<PlatformAchievement>(i)), names[static_cast<std::size_t>(i)]);
    }
    // Values outside the table give an empty name instead of reading past its ends; callers can
    // take that as "no such achievement".
    EXPECT_EQ(Common::PlatformAchievementToAPI(PlatformAchievement::COUNT), "");
    EXPECT_EQ(Common::PlatformAchievementToAPI(static_cast<PlatformAchievement>(-1)), "");
}

TEST(PlatformCommon, ZeroTerminatedLength)
{
    std::vector<std::uint8_t> withZero(256, 'a');
    // Two zeros show that the first one counts: the length is 7, not 9.
    withZero[7] = 0;
    withZero[9] = 0;
    EXPECT_EQ(Common::ZeroTerminatedLength(withZero), 7);
    // Without a zero the length is the size of the whole buffer, so the count never runs past the
    // end.
    EXPECT_EQ(Common::ZeroTerminatedLength(std::vector<std::uint8_t>(5, 'x')), 5);
    EXPECT_EQ(Common::ZeroTerminatedLength({}), 0);
}
