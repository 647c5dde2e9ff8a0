/*
 * Drives the Steam back end against a fake library and checks the calls it makes, the events it
 * raises and the lines it logs. A test sets the fake's return values, queues messages or finished
 * calls, then calls Update, which pumps the queue and hands results to callbacks and events. Most
 * tests share a fixture whose back end is already started and reads its time from a field. A call
 * has to be made or registered before its completion is pumped, otherwise nobody is waiting for
 * the result. The end-to-end tests go through the whole desktop platform instead.
 */
#include "FakeSteam.h"
#include "PlatformTestSupport.h"
#include "steam/PlatformDesktopSteam.h"
#include "steam/SteamStringArrayMarshaller.h"
#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>

using namespace PlatformAPI;
using PlatformTests::FakeSteam;
using PlatformTests::LogCapture;
using PlatformTests::RecordingLoader;

namespace {

// Statistics messages must carry this same id as their game, or they are refused.
constexpr AppId appId = 480;
constexpr std::uint64_t player = 76561198000000042ULL;  // the fake's default account

// A started Steam back end over the fake library, with a clock the test moves.
class SteamBackend : public ::testing::Test {
protected:
    // The back end is the last member, so it is destroyed first, while the fake, the log and the
    // clock it uses still exist.
    FakeSteam fake;
    LogCapture log;
    // Counted in milliseconds: the five-second limit is reached when this has grown by 5000.
    std::int64_t now = 1000;
    std::unique_ptr<PlatformDesktopSteam> steam;

    void SetUp() override
    {
        // The clock lambda reads the field on every call, so a test moves time just by adding to
        // it.
        steam = std::make_unique<PlatformDesktopSteam>(fake.Bind(), appId, [this] { return now; });
        ASSERT_TRUE(steam->Initialize());
        // Removes the start-up calls, so that comparisons with the whole log see only what the
        // test itself caused.
        fake.ClearLog();
    }

    // Makes the achievements ready by queueing a message with result 1 for this game and player
    // and pumping it. The log is cleared afterwards because tests compare it exactly. A failed
    // ASSERT here leaves only this helper, not the test that called it.
    void ReceiveStats()
    {
        fake.PushUserStats(appId, 1, player);
        steam->Update();
        ASSERT_TRUE(steam->SteamAchievements().IsReady());
        fake.ClearLog();
    }

    std::vector<std::string> LogOf(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const auto& line : fake.Log()) {
            // Searching backwards from position 0 can match only at the start of the line, so this
            // is a starts-with test. Arguments after the name do not matter: "GetItemInstallInfo"
            // finds "GetItemInstallInfo 11 2048".
            if (line.rfind(prefix, 0) == 0) {
                found.push_back(line);
            }
        }
        return found;
    }
};

// Collects workshop events in the order they arrive. The handlers keep a pointer to this object,
// so it must not be copied or moved, and no event may be raised once it is gone.
struct UgcEvents {
    std::vector<std::pair<UGCError, std::string>> errors;
    std::vector<std::pair<std::uint64_t, bool>> created;
    std::vector<std::pair<std::uint64_t, bool>> submitted;
    explicit UgcEvents(UGC& ugc)
    {
        ugc.OnError.Subscribe([this](UGCError e, const std::string& m) { errors.emplace_back(e, m); });
        ugc.OnCreateItem.Subscribe([this](std::uint64_t id, bool flag) { created.emplace_back(id, flag); });
        ugc.OnSubmitItem.Subscribe([this](std::uint64_t id, bool flag) { submitted.emplace_back(id, flag); });
    }
};

} // namespace

// The loader records each name it is asked for, and the list is compared element by element.
// Adding, removing or moving an entry point in the binding therefore needs the same change here.
TEST(SteamBinding, EveryEntryPointIsBoundInOrderAndAMissingOneMakesSteamUnavailable)
{
    FakeSteam fake;
    RecordingLoader loader;
    SteamAPI api;
    api.Bind(loader, fake.Library());
    const std::vector<std::string> order = {
        "SteamAPI_Init", "SteamAPI_RunCallbacks", "SteamAPI_Shutdown", "SteamAPI_GetHSteamPipe",
        "SteamAPI_SteamUtils_v009", "SteamAPI_ISteamUtils_GetAPICallFailureReason",
        "SteamAPI_ISteamUtils_GetAPICallResult", "SteamAPI_SteamUserStats_v011",
        "SteamAPI_ISteamUserStats_ClearAchievement", "SteamAPI_ISteamUserStats_StoreStats",
        "SteamAPI_ISteamUserStats_GetAchievement", "SteamAPI_ISteamUserStats_SetAchievement",
        "SteamAPI_ISteamUserStats_SetStatInt32", "SteamAPI_ISteamUserStats_SetStatFloat",
        "SteamAPI_ISteamUserStats_GetStatInt32", "SteamAPI_ISteamUserStats_GetStatFloat",
        "SteamAPI_ISteamUserStats_RequestCurrentStats", "SteamAPI_ISteamUserStats_ResetAllStats",
        "SteamAPI_SteamUser_v020", "SteamAPI_ISteamUser_GetSteamID", "SteamAPI_ISteamUser_GetHSteamUser",
        "SteamAPI_SteamFriends_v017", "SteamAPI_ISteamFriends_ActivateGameOverlayToWebPage", "SteamAPI_SteamUGC_v014",
        "SteamAPI_ISteamUGC_CreateItem", "SteamAPI_ISteamUGC_StartItemUpdate", "SteamAPI_ISteamUGC_SetItemTitle",
        "SteamAPI_ISteamUGC_SetItemDescription", "SteamAPI_ISteamUGC_SetItemUpdateLanguage",
        "SteamAPI_ISteamUGC_SetItemMetadata", "SteamAPI_ISteamUGC_SetItemVisibility", "SteamAPI_ISteamUGC_SetItemTags",
        "SteamAPI_ISteamUGC_SetItemContent", "SteamAPI_ISteamUGC_SetItemPreview",
        "SteamAPI_ISteamUGC_SetAllowLegacyUpload", "SteamAPI_ISteamUGC_SubmitItemUpdate",
        "SteamAPI_ISteamUGC_GetItemUpdateProgress", "SteamAPI_ISteamUGC_GetNumSubscribedItems",
        "SteamAPI_ISteamUGC_GetSubscribedItems", "SteamAPI_ISteamUGC_GetItemState",
        "SteamAPI_ISteamUGC_GetItemInstallInfo", "SteamAPI_ISteamUGC_GetItemDownloadInfo",
        "SteamAPI_ManualDispatch_Init", "SteamAPI_ManualDispatch_RunFrame", "SteamAPI_ManualDispatch_GetNextCallback",
        "SteamAPI_ManualDispatch_GetAPICallResult", "SteamAPI_ManualDispatch_FreeLastCallback",
    };
    EXPECT_EQ(loader.symbols, order);

    // Binding to a null library leaves the pointers null. The first and the last entry point of
    // the order above are checked.
    SteamAPI empty;
    empty.Bind(loader, nullptr);
    EXPECT_EQ(empty.Init, nullptr);
    EXPECT_EQ(empty.ManualDispatchFreeLastCallback, nullptr);

    // An entry point the program never calls is still required; without it the platform
    // logs which one and runs without a storefront.
    TestSupport::TempDir temp;
    // Has to exist before the platform, because the storefront is tried, and the message logged,
    // inside the platform's constructor.
    LogCapture log;
    loader.hidden = {"SteamAPI_ISteamUGC_GetItemDownloadInfo"};
    DesktopOptions options;
    options.loader = &loader;
    options.dataRoot = temp.Path();
    options.storefronts = std::vector<StorefrontCandidate>{SteamStorefront(appId)};
    PlatformDesktop platform(std::move(options));
    EXPECT_EQ(platform.Name(), "");
    EXPECT_TRUE(log.Has("SteamAPI: the library has no entry point 'SteamAPI_ISteamUGC_GetItemDownloadInfo'; "
                        "Steam is not available."));
    // Binding must succeed completely before the library is started, so one hidden name is enough
    // to keep Init from being called.
    EXPECT_FALSE(fake.Called("Init"));
}

TEST(SteamDriver, StartsOrReportsThatItCouldNot)
{
    FakeSteam fake;
    {
        // Each block has its own capture, so the exact comparison of lines covers a single start.
        LogCapture log;
        // An Init that returns 0 ends the start at once: one line is logged and manual dispatch is
        // not set up.
        fake.Set("Init", 0);
        PlatformDesktopSteam steam(fake.Bind(), appId);
        EXPECT_FALSE(steam.Initialize());
        EXPECT_EQ(log.lines, std::vector<std::string>{"SteamAPI: Failed to initialize."});
        EXPECT_FALSE(fake.Called("ManualDispatch_Init"));
    }
    {
        LogCapture log;
        fake.Set("Init", 1);
        fake.Set("SteamID", 1234567);
        // The dispatcher has to take its pipe from the library, so this value must come back from
        // Pipe() below.
        fake.Set("Pipe", 3);
        PlatformDesktopSteam steam(fake.Bind(), appId);
        ASSERT_TRUE(steam.Initialize());
        EXPECT_EQ(log.lines, std::vector<std::string>{"SteamAPI: Initialized."});
        EXPECT_EQ(steam.Dispatch().Pipe(), 3);
        EXPECT_TRUE(fake.Called("ManualDispatch_Init"));
        // The name is the prefix "_steam_" followed by the decimal Steam ID. It also names the
        // player's storage folder, so changing the format would separate players from their saved
        // files.
        EXPECT_EQ(steam.CurrentUser().Name(), "_steam_1234567");
        EXPECT_EQ(steam.CurrentUser().DisplayName(), "");
        EXPECT_TRUE(steam.CurrentUser().IsValid());
        EXPECT_EQ(steam.Name(), "Steam");
        EXPECT_EQ(steam.DetectLanguage(), PlatformLanguage::English);
        EXPECT_TRUE(steam.UGC().Supported());
    }
}

TEST_F(SteamBackend, FinishedCallsReachTheirCallbackOnceAndEveryMessageIsFreed)
{
    std::vector<std::string> calls;
    // Builds a callback that notes its label, the call handle, the first four bytes of the result
    // and the failure code. Those bytes are the result code of a CreateItemResult, and memcpy
    // reads them without assuming alignment. "first 77 5 -1" thus means label first, call 77,
    // result 5 and no failure.
    auto record = [&calls](const std::string& who) {
        return [&calls, who](const SteamAPICallCompleted& c, const std::byte* data, SteamAPICallFailure error) {
            std::int32_t first = 0;
            std::memcpy(&first, data, sizeof first);
            calls.push_back(who + " " + std::to_string(c.hAsyncCall) + " " + std::to_string(first) + " " +
                            std::to_string(static_cast<int>(error)));
        };
    };
    // A handle has one callback, and the earliest registration wins. The second one neither
    // replaces it nor runs beside it, so only "first" appears in the calls.
    steam->Dispatch().NewSteamAPICall(77, record("first"));
    steam->Dispatch().NewSteamAPICall(77, record("second"));  // dropped
    fake.CompleteCall(77, 3403, CreateItemResult{5, 0, false});
    fake.CompleteCall(78, 3403, CreateItemResult{6, 0, false});  // nobody waits for this one
    fake.Push(304, std::int32_t{0});                             // ignored
    steam->Update();
    EXPECT_EQ(calls, std::vector<std::string>{"first 77 5 -1"});
    EXPECT_EQ(steam->Dispatch().ActiveCalls(), 0u);
    // Three messages were queued and three are freed, whether delivered, unclaimed or ignored. A
    // single frame drains the whole queue.
    EXPECT_EQ(LogOf("FreeLastCallback").size(), 3u);
    EXPECT_EQ(LogOf("RunFrame").size(), 1u);
    // Calls 77 and 78 are both logged, although nobody waited for 78. Message 304 is not a
    // finished call and adds no line.
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "Steam API call completed."), 2);
}

TEST_F(SteamBackend, ACallThatFailedOrWhoseResultIsLostStillReachesItsCallback)
{
    std::vector<SteamAPICallFailure> errors;
    auto note = [&](const SteamAPICallCompleted&, const std::byte*, SteamAPICallFailure error) { errors.push_back(error); };

    fake.Set("FailureReason", 1);  // NetworkFailure
    steam->Dispatch().NewSteamAPICall(1, note);
    // Call 1 is marked as failed, while call 2 below has no result to fetch. Both get the reason
    // the library gives, here 1, so one Update yields NetworkFailure twice.
    fake.CompleteCall(1, 3403, CreateItemResult{1, 9, false}, /*failed*/ true);
    // The result cannot be fetched: the caller must not wait for ever.
    steam->Dispatch().NewSteamAPICall(2, note);
    fake.CompleteCall(2, 3403, CreateItemResult{1, 9, false}, false, /*fetchable*/ false);
    steam->Update();
    // -1 is the code for no failure. Handing it on would make a lost result look like a success,
    // so the callback receives InvalidHandle instead.
    fake.Set("FailureReason", -1);  // and when the library names no reason
    steam->Dispatch().NewSteamAPICall(3, note);
    fake.CompleteCall(3, 3403, CreateItemResult{1, 9, false}, false, false);
    steam->Update();

    EXPECT_EQ(errors, (std::vector<SteamAPICallFailure>{SteamAPICallFailure::NetworkFailure,
                                                         SteamAPICallFailure::NetworkFailure,
                                                         SteamAPICallFailure::InvalidHandle}));
    // The failure paths must drop their entries too, or the list of waiting calls would keep
    // growing.
    EXPECT_EQ(steam->Dispatch().ActiveCalls(), 0u);
}

TEST_F(SteamBackend, AHandlerThatThrowsStillHasItsMessageFreed)
{
    steam->Dispatch().NewSteamAPICall(8, [](const SteamAPICallCompleted&, const std::byte*, SteamAPICallFailure) {
        throw std::runtime_error("handler failed");
    });
    fake.CompleteCall(8, 3403, CreateItemResult{1, 1, false});
    fake.Push(304, std::int32_t{0});
    // The exception travels through Update to the caller, but the message is freed on the way out.
    // The loop stops there, so message 304 stays queued: one free is logged now and two after the
    // next Update.
    EXPECT_THROW(steam->Update(), std::runtime_error);
    EXPECT_EQ(LogOf("FreeLastCallback").size(), 1u);
    steam->Update();  // the next message waits for the next frame
    EXPECT_EQ(LogOf("FreeLastCallback").size(), 2u);
}

TEST_F(SteamBackend, StatisticsMessagesCountOnlyForThisGameAndPlayerWhenDeliveredWell)
{
    std::vector<std::uint64_t> seen;
    const auto token = steam->Dispatch().OnUserStatsReceived.Subscribe(
        [&](const UserStatsReceived& stats) { seen.push_back(std::uint64_t{stats.userSteamID}); });
    // Starts the wait at time 1000. The messages refused below must not restart it.
    steam->SteamAchievements().RefreshAchievements();
    struct Case {
        std::uint64_t game;
        std::int32_t result;
        std::uint64_t user;
        std::string line;
    };
    // Each row breaks one condition and keeps the other two: a foreign player, game 481 instead of
    // 480, and a result other than 1. The log line names the reason in brackets.
    const std::vector<Case> refused = {
        {appId, 1, 99, "Read user stats for steamID: 99 [steam ID mismatch]"},
        {481, 1, player, "Read user stats for steamID: 76561198000000042 [game ID mismatch: 481]"},
        {appId, 16, player, "Read user stats for steamID: 76561198000000042 [Timeout]"},
    };
    for (const Case& c : refused) {
        fake.PushUserStats(c.game, c.result, c.user);
        steam->Update();
        EXPECT_EQ(log.lines.back(), c.line);
        EXPECT_FALSE(steam->SteamAchievements().IsReady());
    }
    // A refused message does not end the wait: it still times out.
    now += 4999;
    // The clock shows 5999, which is 4999 after the request. The next step reaches 6000 and the
    // wait fails.
    EXPECT_FALSE(steam->SteamAchievements().IsError());
    now += 1;
    EXPECT_TRUE(steam->SteamAchievements().IsError());
    fake.PushUserStats(appId, 1, player);
    steam->Update();
    EXPECT_EQ(log.lines.back(), "Read user stats for steamID: 76561198000000042 [OK]");
    EXPECT_TRUE(steam->SteamAchievements().IsReady());
    // The raw event is not filtered: the subscriber saw the three refused messages as well as the
    // accepted one. A new subscriber has to check game, player and result itself.
    EXPECT_EQ(seen.size(), 4u);

    // Without subscribers the message is only freed.
    steam->Dispatch().OnUserStatsReceived.Unsubscribe(token);
    steam->Shutdown();
    fake.ClearLog();
    // The queue is empty in this first frame, so it frees nothing. Only the second frame finds a
    // message, which is why exactly one free is expected.
    steam->Dispatch().RunFrame(7);
    fake.PushUserStats(appId, 1, player);
    steam->Dispatch().RunFrame(7);
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(LogOf("FreeLastCallback").size(), 1u);
}

TEST_F(SteamBackend, TheWaitForStatisticsFailsAfterFiveSeconds)
{
    auto& achievements = steam->SteamAchievements();
    // Starts as true, so the check further down proves that the query really writes false.
    bool failed = true;
    EXPECT_FALSE(achievements.IsError());  // nothing requested yet
    achievements.RefreshAchievements();
    EXPECT_TRUE(fake.Called("RequestCurrentStats"));
    now += 4999;
    EXPECT_FALSE(achievements.IsError());
    // While the wait lasts the answer is "not yet", and that is not reported as a failure. After
    // the timeout the answer turns true, so a caller polling it is not held up for ever by
    // statistics that do not come.
    EXPECT_FALSE(steam->IsAuthenticatedOrGuestMode(failed));
    EXPECT_FALSE(failed);
    now += 1;
    EXPECT_TRUE(achievements.IsError());
    EXPECT_TRUE(steam->IsAuthenticatedOrGuestMode(failed));
    // A late message still makes the statistics ready, and a new request waits again.
    fake.PushUserStats(appId, 1, player);
    steam->Update();
    EXPECT_TRUE(achievements.IsReady());
    EXPECT_FALSE(achievements.IsError());
    achievements.RefreshAchievements();
    now += 6000;
    EXPECT_FALSE(achievements.IsError());
}

TEST_F(SteamBackend, AchievementsWaitForTheStatistics)
{
    auto& achievements = steam->SteamAchievements();
    // Until the statistics have arrived, neither unlocking nor clearing reaches the library, hence
    // the empty log.
    achievements.UnlockAchievement(PlatformAchievement::BEAT_LAB);
    achievements.ClearAchievements();
    EXPECT_TRUE(fake.Log().empty());

    ReceiveStats();
    achievements.UnlockAchievement(PlatformAchievement::FIND_3_SECRETS);
    // A refused SetAchievement must not be followed by StoreStats. In the expected log,
    // "break_free" is therefore followed directly by the reset, whose argument 1 includes the
    // achievements.
    fake.Set("SetAchievement", 0);
    achievements.UnlockAchievement(PlatformAchievement::BREAK_FREE);
    achievements.ClearAchievements();
    EXPECT_EQ(fake.Log(), (std::vector<std::string>{"SetAchievement find_3_secrets", "StoreStats",
                                                    "SetAchievement break_free", "ResetAllStats 1"}));
}

TEST_F(SteamBackend, CreatingAnItemReportsItsOutcomeOnce)
{
    UgcEvents events(steam->UGC());
    steam->UGC().CreateNewMod();
    EXPECT_EQ(fake.Log().front(), "CreateItem 480 0");
    // 501 is the handle the fake returns from CreateItem by default. The later calls set handles
    // of their own, so each completion belongs to exactly one call. The record's item id and flag
    // arrive unchanged in the event.
    fake.CompleteCall(501, 3403, CreateItemResult{1, 123456, true});
    steam->Update();
    EXPECT_EQ(events.created, (std::vector<std::pair<std::uint64_t, bool>>{{123456, true}}));

    fake.Set("CreateItem", 502);
    steam->UGC().CreateNewMod();
    // This call completed, but its result 2 is not success, so the error names the step. Call 503
    // below fails as a call, its record is not consulted, and the error is the general one.
    fake.CompleteCall(502, 3403, CreateItemResult{2, 0, false});
    steam->Update();
    fake.Set("CreateItem", 503);
    fake.Set("FailureReason", 0);
    steam->UGC().CreateNewMod();
    fake.CompleteCall(503, 3403, CreateItemResult{}, /*failed*/ true);
    steam->Update();
    EXPECT_EQ(events.errors, (std::vector<std::pair<UGCError, std::string>>{
                                 {UGCError::CREATE_FAIL, "Item submission failed: Create"},
                                 {UGCError::CREATE_FAIL, "Steam API call failed."}}));
    EXPECT_EQ(events.created.size(), 1u);

    // A result shorter than its record is not read past its end: the call failed.
    events.errors.clear();
    fake.Set("CreateItem", 504);
    steam->UGC().CreateNewMod();
    // These four bytes hold result 1, which alone would read as success, but the item id and flag
    // are absent. The size has to be checked before the record is used, or an item with a garbage
    // id would be reported.
    fake.CompleteCall(504, 3403, std::int32_t{1});
    steam->Update();
    EXPECT_EQ(events.errors, (std::vector<std::pair<UGCError, std::string>>{
                                 {UGCError::CREATE_FAIL, "Steam API call failed."}}));
    EXPECT_EQ(events.created.size(), 1u);
}

TEST_F(SteamBackend, AWorkshopCallTheLibraryRefusesFailsAtOnce)
{
    UgcEvents events(steam->UGC());
    auto& ugc = steam->UGC();
    // 0 is the invalid call handle, for which no completion will come. The error must be raised
    // inside the request itself, so there is no Update before the check, and nothing may be left
    // waiting.
    fake.Set("CreateItem", 0);
    ugc.CreateNewMod();
    EXPECT_EQ(events.errors, (std::vector<std::pair<UGCError, std::string>>{
                                 {UGCError::CREATE_FAIL, "Steam API call failed."}}));
    EXPECT_EQ(steam->Dispatch().ActiveCalls(), 0u);

    events.errors.clear();
    // The update has to be open before it can be submitted. Only the submission is refused here.
    ugc.StartModUpdate(55);
    fake.Set("SubmitItemUpdate", 0);
    ugc.SubmitModUpdate("notes");
    EXPECT_EQ(events.errors, (std::vector<std::pair<UGCError, std::string>>{
                                 {UGCError::SUBMIT_FAIL, "Steam API call failed."}}));
    EXPECT_EQ(steam->Dispatch().ActiveCalls(), 0u);

    // A later call the library takes is waited for as usual.
    events.errors.clear();
    fake.Set("CreateItem", 510);
    ugc.CreateNewMod();
    EXPECT_EQ(steam->Dispatch().ActiveCalls(), 1u);
    fake.CompleteCall(510, 3403, CreateItemResult{1, 77, false});
    steam->Update();
    EXPECT_EQ(events.created, (std::vector<std::pair<std::uint64_t, bool>>{{77, false}}));
    EXPECT_TRUE(events.errors.empty());
}

TEST_F(SteamBackend, SubmittingAnUpdateReportsItsOutcome)
{
    UgcEvents events(steam->UGC());
    auto& ugc = steam->UGC();
    std::vector<std::string> logWhenSubmitted;
    // Copies the fake's log at the moment of the event. Afterwards it could no longer be seen
    // whether the page was opened before or after the subscribers were told.
    ugc.OnSubmitItem.Subscribe([&](std::uint64_t, bool) { logWhenSubmitted = fake.Log(); });

    ugc.StartModUpdate(55);
    EXPECT_TRUE(ugc.IsUpdatingItem());
    ugc.SubmitModUpdate("first version");
    EXPECT_TRUE(fake.Called("SubmitItemUpdate 9 first version"));
    // 502 is the fake's default handle for a submission, and the 9 above is its default update
    // handle. The true flag makes the back end open the item's page, and the event passes it on as
    // well.
    fake.CompleteCall(502, 3404, SubmitItemUpdateResult{1, true, 55});
    steam->Update();
    EXPECT_EQ(events.submitted, (std::vector<std::pair<std::uint64_t, bool>>{{55, true}}));
    // The agreement page was opened before the event.
    EXPECT_NE(std::find(logWhenSubmitted.begin(), logWhenSubmitted.end(),
                        "ActivateGameOverlayToWebPage https://steamcommunity.com/sharedfiles/filedetails/?id=55 0"),
              logWhenSubmitted.end());
    EXPECT_TRUE(ugc.IsUpdatingItem());  // until the caller cleans up
    ugc.CleanUpModUpdate();
    EXPECT_FALSE(ugc.IsUpdatingItem());

    struct Case {
        std::int32_t result;
        bool failed;
        std::string message;
    };
    // Results 16 and 2 are spelt out by name, while 250 has no name and appears as a number. In
    // the last row the call itself fails, so its result 0 is ignored and the general message is
    // used.
    const std::vector<Case> failures = {
        {16, false, "Item submission failed: Submit/Timeout"},
        {2, false, "Item submission failed: Submit/Fail"},
        {250, false, "Item submission failed: Submit/250"},
        {0, true, "Steam API call failed."},
    };
    fake.Set("FailureReason", 1);
    // Handles run from 600 to 603, one for each row, so a completion cannot be taken for that of
    // an earlier round.
    std::uint64_t handle = 600;
    for (const Case& c : failures) {
        fake.Set("SubmitItemUpdate", static_cast<std::int64_t>(handle));
        ugc.SubmitModUpdate("again");
        fake.CompleteCall(handle++, 3404, SubmitItemUpdateResult{c.result, false, 55}, c.failed);
        events.errors.clear();
        steam->Update();
        EXPECT_EQ(events.errors, (std::vector<std::pair<UGCError, std::string>>{{UGCError::SUBMIT_FAIL, c.message}}));
    }
    // Still only the first submission: a failure raises the error event and never the submit
    // event.
    EXPECT_EQ(events.submitted.size(), 1u);
}

TEST_F(SteamBackend, PropertiesOfAnUpdatePassThroughOrReportTheirRefusal)
{
    UgcEvents events(steam->UGC());
    auto& ugc = steam->UGC();
    // An update handle of 0 counts as a refusal: the error is raised at once and no update is open
    // afterwards.
    fake.Set("StartItemUpdate", 0);
    ugc.StartModUpdate(55);
    EXPECT_EQ(events.errors.back(), std::make_pair(UGCError::UPDATE_START_FAIL, std::string("Steam UGC API returned invalid handle.")));
    EXPECT_FALSE(ugc.IsUpdatingItem());
    // Settings stay in the fake until they are changed, so the working handle has to be put back
    // before the update is started again.
    fake.Set("StartItemUpdate", 9);
    ugc.StartModUpdate(55);
    events.errors.clear();
    fake.ClearLog();

    // The bytes C3 A9 are one UTF-8 character. Texts must reach the library byte for byte, which
    // the log below checks for titles and tags.
    ugc.SetModTitle("Title \xC3\xA9");
    ugc.SetModDescription("Desc");
    ugc.SetModMetadata("meta");
    ugc.SetModContentDirectory("/mods/a");
    ugc.SetModPreviewImage("/mods/a/logo.png");
    // The library receives the plain number, 3 for Unlisted, so the enumeration's values must
    // match those of the library.
    ugc.SetModVisibility(ItemVisibility::Unlisted);
    ugc.SetModTags({"\xC3\xBCn\xC3\xAF", "b"});
    // An empty list is still sent, as an array of zero strings, and is not skipped. The log shows
    // the count first and then each tag in brackets.
    ugc.SetModTags({});
    EXPECT_TRUE(events.errors.empty());
    EXPECT_EQ(fake.Log(), (std::vector<std::string>{
                              "SetItemTitle 9 Title \xC3\xA9", "SetItemDescription 9 Desc", "SetItemMetadata 9 meta",
                              "SetItemContent 9 /mods/a", "SetItemPreview 9 /mods/a/logo.png", "SetItemVisibility 9 3",
                              "SetItemTags 9 2:[\xC3\xBCn\xC3\xAF][b]", "SetItemTags 9 0:"}));

    // One property setter: the library call to refuse, the method that makes it, and the word the
    // error message must contain.
    struct Case {
        const char* entry;
        std::function<void()> call;
        const char* word;
    };
    const std::vector<Case> refusals = {
        {"SetItemTitle", [&] { ugc.SetModTitle("t"); }, "Title"},
        {"SetItemDescription", [&] { ugc.SetModDescription("d"); }, "Description"},
        {"SetItemMetadata", [&] { ugc.SetModMetadata("m"); }, "Metadata"},
        {"SetItemContent", [&] { ugc.SetModContentDirectory("c"); }, "ContentDirectory"},
        {"SetItemPreview", [&] { ugc.SetModPreviewImage("p"); }, "PreviewImage"},
        {"SetItemVisibility", [&] { ugc.SetModVisibility(ItemVisibility::Public); }, "Visibility"},
        {"SetItemTags", [&] { ugc.SetModTags({"x"}); }, "Tags"},
    };
    for (const Case& c : refusals) {
        // The refusals pile up from row to row, but each row calls only its own setter, so exactly
        // one error is expected each time.
        fake.Set(c.entry, 0);
        events.errors.clear();
        c.call();
        EXPECT_EQ(events.errors, (std::vector<std::pair<UGCError, std::string>>{
                                     {UGCError::UPDATE_FAIL, std::string("Invalid handle or property error: ") + c.word + "."}}));
    }
}

TEST(SteamStringArray, HoldsEachTextZeroTerminatedAndReleasesOnce)
{
    // The first text is four bytes long, a letter and a three-byte UTF-8 character. The second is
    // empty but still takes a place, so the count is 2.
    SteamStringArrayMarshaller marshaller({"a\xE2\x82\xAC", ""});
    const SteamParamStringArray* array = marshaller.NativeArray();
    ASSERT_EQ(array->numStrings, 2);
    EXPECT_STREQ(array->strings[0], "a\xE2\x82\xAC");
    EXPECT_STREQ(array->strings[1], "");
    marshaller.Dispose();
    // The array can still be asked for after release, and then reports no strings instead of
    // pointing at freed ones.
    EXPECT_EQ(marshaller.NativeArray()->numStrings, 0);
    marshaller.Free();  // and the destructor: still only once (checked by the sanitizer)
}

TEST_F(SteamBackend, UploadProgressMapsToTheFourStages)
{
    // States 1 and 2 become Preparing, 3 and 4 Uploading, and 5 Finalizing. 0 and the values
    // outside the range, 6 and -1, become Invalid, so an unknown state is not taken for progress.
    const std::vector<std::pair<int, ItemUploadStatus>> cases = {
        {0, ItemUploadStatus::Invalid},   {1, ItemUploadStatus::Preparing},  {2, ItemUploadStatus::Preparing},
        {3, ItemUploadStatus::Uploading}, {4, ItemUploadStatus::Uploading},  {5, ItemUploadStatus::Finalizing},
        {6, ItemUploadStatus::Invalid},   {-1, ItemUploadStatus::Invalid},
    };
    fake.Set("UpdateProcessed", 300);
    fake.Set("UpdateTotal", 1000);
    for (const auto& [status, expected] : cases) {
        fake.Set("UpdateStatus", status);
        // Both start with values other than the expected ones, so the checks prove that they are
        // written, even when the state is Invalid.
        std::uint64_t uploaded = 0, total = 1;
        EXPECT_EQ(steam->UGC().GetUploadStatus(uploaded, total), expected) << status;
        EXPECT_EQ(uploaded, 300u);
        EXPECT_EQ(total, 1000u);
    }
}

TEST_F(SteamBackend, SubscribedItemsThatAreNotInstalledAreSkipped)
{
    fake.AddSubscribed(11, "/workshop/11");
    // A null folder makes the fake treat the item as subscribed but not installed.
    fake.AddSubscribed(12, nullptr);
    fake.AddSubscribed(13, "/workshop/\xC3\xA9t\xC3\xA9");
    EXPECT_EQ(steam->UGC().GetSubscribedMods(), (std::vector<std::string>{"/workshop/11", "/workshop/\xC3\xA9t\xC3\xA9"}));
    // All three items are queried, and item 12 is left out only after its query fails. 2048 is the
    // size of the folder buffer given to the library.
    EXPECT_EQ(LogOf("GetItemInstallInfo"), (std::vector<std::string>{"GetItemInstallInfo 11 2048", "GetItemInstallInfo 12 2048",
                                                                     "GetItemInstallInfo 13 2048"}));
}

TEST(SteamEndToEnd, WithoutAnApplicationIdSteamIsNotAvailableAndTheChainGoesOn)
{
    FakeSteam fake;
    LogCapture log;
    TestSupport::TempDir temp;
    DesktopOptions options;
    options.dataRoot = temp.Path();
    // An application id of 0 means that none is configured. This candidate then declines before
    // the library is started, and the platform falls back to its local user.
    options.storefronts = std::vector<StorefrontCandidate>{SteamStorefront(0)};
    PlatformDesktop platform(std::move(options));
    EXPECT_EQ(platform.Name(), "");
    EXPECT_EQ(platform.CurrentUser().DisplayName(), "Default");
    // Counting, unlike searching, also catches a warning that is logged twice.
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(),
                         "SteamAPI: the application id is not configured; Steam is not available."),
              1);
    EXPECT_FALSE(fake.Called("Init"));
    platform.Update();
    EXPECT_FALSE(fake.Called("RunCallbacks"));
}

TEST(SteamEndToEnd, TheDesktopPlatformRunsOnTheStorefrontLibraryItFinds)
{
    FakeSteam fake;
    LogCapture log;
    TestSupport::TempDir temp;
    DesktopOptions options;
    options.dataRoot = temp.Path();
    // The system's loader; the build's own chain, unless the build has no application id.
    const AppId configured = SteamAppIdOfBuild() != 0 ? SteamAppIdOfBuild() : appId;
    // Leaving the list unset makes the platform use its built-in chain. Only a build whose id is 0
    // gets an explicit candidate, with 480, so the test runs for both kinds of build.
    if (SteamAppIdOfBuild() == 0)
        options.storefronts = std::vector<StorefrontCandidate>{SteamStorefront(configured)};
    PlatformDesktop platform(std::move(options));
    ASSERT_EQ(platform.Name(), "Steam");
    EXPECT_TRUE(log.Has("SteamAPI: Initialized."));
    EXPECT_TRUE(fake.Called("RequestCurrentStats"));  // the constructor's refresh

    bool failed = true;
    EXPECT_FALSE(platform.IsAuthenticatedOrGuestMode(failed));
    EXPECT_FALSE(failed);
    fake.PushUserStats(configured, 1, player);
    // There is no Update between the push and this question, so asking has to pump the waiting
    // messages itself. A game polling only this method would otherwise never see its statistics
    // arrive.
    EXPECT_TRUE(platform.IsAuthenticatedOrGuestMode(failed));
    platform.Achievements().UnlockAchievement(PlatformAchievement::BEAT_MINES);
    EXPECT_TRUE(fake.Called("SetAchievement beat_mines"));

    // Storage in the player's own folder.
    EXPECT_FALSE(platform.Storage().StorageItemExists(StorageCategory::CONFIG, "settings"));
    // The folder bears the current user's name, and it exists although nothing has been saved yet.
    EXPECT_TRUE(std::filesystem::is_directory(temp.Path() / "_steam_76561198000000042"));

    // A workshop item created, updated and submitted, with progress.
    UGC& ugc = platform.UGC();
    ASSERT_TRUE(ugc.Supported());
    UgcEvents events(ugc);
    ugc.CreateNewMod();
    fake.CompleteCall(501, 3403, CreateItemResult{1, 4242, false});
    platform.Update();
    ASSERT_EQ(events.created.size(), 1u);
    // The id comes from the creation event, so an update can start only after that call has
    // completed and been pumped.
    ugc.StartModUpdate(events.created[0].first);
    ugc.SetModTitle("My mod");
    ugc.SetModTags({"Levels"});
    ugc.SubmitModUpdate("notes");
    // The submission is still open here, so the progress is read while its completion has not been
    // queued yet.
    fake.Set("UpdateStatus", 3);
    fake.Set("UpdateProcessed", 10);
    fake.Set("UpdateTotal", 20);
    std::uint64_t uploaded = 0, total = 1;
    EXPECT_EQ(ugc.GetUploadStatus(uploaded, total), ItemUploadStatus::Uploading);
    EXPECT_EQ(uploaded, 10u);
    EXPECT_EQ(total, 20u);
    fake.CompleteCall(502, 3404, SubmitItemUpdateResult{1, false, 4242});
    platform.Update();
    EXPECT_EQ(events.submitted, (std::vector<std::pair<std::uint64_t, bool>>{{4242, false}}));
    EXPECT_TRUE(events.errors.empty());
    EXPECT_TRUE(fake.Called("StartItemUpdate " + std::to_string(configured) + " 4242"));
    // The completion's flag was false, so no page may be opened for this item.
    EXPECT_FALSE(fake.Called("ActivateGameOverlayToWebPage https://steamcommunity.com/sharedfiles/filedetails/?id=4242 0"));

    platform.Shutdown();
    EXPECT_TRUE(fake.Called("Shutdown"));
    // Cleared after the shut-down, so that even a single library call made by the following Update
    // would show.
    fake.ClearLog();
    platform.Update();  // nothing is pumped after the shut-down
    EXPECT_TRUE(fake.Log().empty());
}
