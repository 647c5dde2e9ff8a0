/*
 * Tests the Galaxy back end against a table of plain functions instead of the real wrapper
 * library. TableLoader hands these functions out by name; they read and write one global state,
 * where a test sets the library's answers and finds the calls it received. The fixture's Start
 * builds a desktop platform over that loader, and each Step runs one Update and returns just the
 * lines it logged. Time moves when a test changes now, so the 5000 ms limits are checked to the
 * millisecond without waiting.
 */
#include "FakeSteam.h"
#include "PlatformTestSupport.h"
#include "galaxy/PlatformDesktopGalaxy.h"
#include <cstring>
#include <gtest/gtest.h>
#include <map>

using namespace PlatformAPI;
using PlatformTests::LogCapture;

namespace {

// A stand-in for the wrapper library as a table of plain functions over one state.
struct GalaxyState_ {
    // Calls with an effect are recorded in order; GetLanguage is recorded too, with its arguments.
    // The status getters and GetError leave no trace, so a test can compare the whole list without
    // counting polls.
    std::vector<std::string> calls;
    std::uint8_t auth = 0;
    std::uint8_t statsStatus = 0;
    // Separate from statsStatus: a test can have the status report a failure, or nothing at all,
    // while the achievements stay unretrieved.
    bool retrieved = false;
    bool loggedOn = true;
    std::uint64_t userID = 4711;
    std::vector<std::string> unlocked;
    std::string error;       // pending error text, as raw bytes
    std::string language = "english";
};
// Global because the entry points are bare function pointers and have no parameter that could
// carry a fixture. SetUp replaces it before each test.
GalaxyState_ fakeState;

void Init(const char* id, const char* secret) { fakeState.calls.push_back(std::string("Init ") + id + " " + secret); }
std::uint8_t GetStatsStatus() { return fakeState.statsStatus; }
std::uint8_t GetAuthStatus() { return fakeState.auth; }
std::uint64_t GetUserID() { return fakeState.userID; }
void SignIn() { fakeState.calls.push_back("SignIn"); }
bool IsLoggedOn() { return fakeState.loggedOn; }
bool AreAchievementsRetrieved() { return fakeState.retrieved; }
void RequestStats() { fakeState.calls.push_back("RequestStatsAndAchievements"); }
bool IsAchievementUnlocked(const char* name)
{
    return std::find(fakeState.unlocked.begin(), fakeState.unlocked.end(), name) != fakeState.unlocked.end();
}
void SetAchievement(const char* name) { fakeState.calls.push_back(std::string("SetAchievement ") + name); }
void ClearAchievement(const char* name) { fakeState.calls.push_back(std::string("ClearAchievement ") + name); }
void Store() { fakeState.calls.push_back("StoreStatsAndAchievements"); }
bool GetError(char* buffer, std::uint32_t size)
{
    // An empty text means no error is pending, and the caller's buffer is left untouched.
    if (fakeState.error.empty()) {
        return false;
    }
    std::strncpy(buffer, fakeState.error.c_str(), size);
    // Reading the error consumes it, so a second call returns false until a test sets a new text.
    fakeState.error.clear();
    return true;
}
void GetLanguage(std::uint64_t product, char* buffer, std::uint32_t size)
{
    // The product and the buffer size go into the record so that a test can check what the back
    // end passes.
    fakeState.calls.push_back("GetCurrentGameLanguage " + std::to_string(product) + " " + std::to_string(size));
    std::strncpy(buffer, fakeState.language.c_str(), size);
}
void Shutdown() { fakeState.calls.push_back("Shutdown"); }
void ProcessData() { fakeState.calls.push_back("ProcessData"); }

// Binds the table above by name; the named entries can be left out.
class TableLoader : public FunctionLoader {
public:
    // Fill this before Start, because binding happens while the platform is being constructed.
    std::vector<std::string> missing;
    // Library names and entry point names share one list, which lets a test check that the library
    // is loaded first and the names follow in order.
    std::vector<std::string> asked;

    LibraryHandle LoadLibrary(const std::string& name) override
    {
        asked.push_back(name);
        // The handle is just a non-null token. LoadSymbol ignores it, so nothing ever treats it as
        // a real library.
        return name == "fake-galaxy" ? reinterpret_cast<LibraryHandle>(1) : nullptr;
    }

protected:
    void* LoadSymbol(LibraryHandle, const std::string& name) override
    {
        // Recorded before the lookup, so names that turn out to be missing are listed as well.
        asked.push_back(name);
        static const std::map<std::string, void*> table = {
            {"Galaxy_Init", reinterpret_cast<void*>(&Init)},
            {"Galaxy_GetStatsAndAchievementsStatus", reinterpret_cast<void*>(&GetStatsStatus)},
            {"Galaxy_GetAuthStatus", reinterpret_cast<void*>(&GetAuthStatus)},
            {"Galaxy_GetUserID", reinterpret_cast<void*>(&GetUserID)},
            {"Galaxy_SignIn", reinterpret_cast<void*>(&SignIn)},
            {"Galaxy_IsLoggedOn", reinterpret_cast<void*>(&IsLoggedOn)},
            {"Galaxy_AreAchievementsRetrieved", reinterpret_cast<void*>(&AreAchievementsRetrieved)},
            {"Galaxy_RequestStatsAndAchievements", reinterpret_cast<void*>(&RequestStats)},
            {"Galaxy_IsAchievementUnlocked", reinterpret_cast<void*>(&IsAchievementUnlocked)},
            {"Galaxy_SetAchievement", reinterpret_cast<void*>(&SetAchievement)},
            {"Galaxy_ClearAchievement", reinterpret_cast<void*>(&ClearAchievement)},
            {"Galaxy_StoreStatsAndAchievements", reinterpret_cast<void*>(&Store)},
            {"Galaxy_GetError", reinterpret_cast<void*>(&GetError)},
            {"Galaxy_GetCurrentGameLanguage", reinterpret_cast<void*>(&GetLanguage)},
            {"Galaxy_Shutdown", reinterpret_cast<void*>(&Shutdown)},
            {"Galaxy_ProcessData", reinterpret_cast<void*>(&ProcessData)},
        };
        // Checked ahead of the table, so a name can be withheld although its function exists.
        if (std::find(missing.begin(), missing.end(), name) != missing.end()) {
            return nullptr;
        }
        const auto found = table.find(name);
        return found == table.end() ? nullptr : found->second;
    }
};

// The secret is 64 equal letters, a run that ordinary log text does not contain, so a search of
// the log for it is conclusive.
const GalaxyCredentials credentials{"12345678901234567", std::string(64, 'a'), 1234567890};

// A desktop platform on the Galaxy back end over the table, with a clock the test moves.
class GalaxyBackend : public ::testing::Test {
protected:
    TestSupport::TempDir temp;
    TableLoader loader;
    LogCapture log;
    std::int64_t now = 0;
    // Declared after loader, log and now, and therefore destroyed before them: the platform was
    // given a pointer to the loader and a clock that reads now, and lines it logs while being
    // destroyed still find the capture alive.
    std::unique_ptr<PlatformDesktop> platform;
    PlatformDesktopGalaxy* galaxy = nullptr;
    int userChanges = 0;

    // Tests that loop over cases call this again by hand. It resets the library state alone; now,
    // log, loader and userChanges carry over from one round to the next.
    void SetUp() override { fakeState = GalaxyState_{}; }

    // Builds the platform and with it runs the whole start of the back end. Pass std::nullopt for
    // a build without credentials. On a repeated call the new platform is complete before the old
    // one is destroyed.
    void Start(std::optional<GalaxyCredentials> with = credentials)
    {
        StorefrontCandidate candidate = GalaxyStorefront(std::move(with), [this] { return now; });
        // The real library name is replaced by the one name that TableLoader accepts.
        candidate.library = "fake-galaxy";
        DesktopOptions options;
        options.loader = &loader;
        options.dataRoot = temp.Path();
        options.storefronts = std::vector<StorefrontCandidate>{candidate};
        platform = std::make_unique<PlatformDesktop>(std::move(options));
        // Null when no back end started, so tests that expect a fallback must not use galaxy.
        galaxy = dynamic_cast<PlatformDesktopGalaxy*>(platform->Backend());
        // Subscribed after construction, so userChanges counts changes from the first Update on
        // and none raised during the start.
        platform->OnUserChange.Subscribe([this](User&) { ++userChanges; });
    }

    // Lines logged from here on.
    std::vector<std::string> Step()
    {
        // Marks the end of the log before the update. An empty result therefore means that this
        // update logged nothing, whatever came earlier.
        const std::size_t before = log.lines.size();
        platform->Update();
        return std::vector<std::string>(log.lines.begin() + static_cast<std::ptrdiff_t>(before), log.lines.end());
    }
};

} // namespace

TEST_F(GalaxyBackend, BindsEveryEntryPointInOrder)
{
    Start();
    ASSERT_NE(galaxy, nullptr);
    EXPECT_EQ(platform->Name(), "GOG Galaxy");
    const std::vector<std::string> expected = {
        "fake-galaxy", "Galaxy_Init", "Galaxy_GetStatsAndAchievementsStatus", "Galaxy_GetAuthStatus", "Galaxy_GetUserID",
        "Galaxy_SignIn", "Galaxy_IsLoggedOn", "Galaxy_AreAchievementsRetrieved", "Galaxy_RequestStatsAndAchievements",
        "Galaxy_IsAchievementUnlocked", "Galaxy_SetAchievement", "Galaxy_ClearAchievement",
        "Galaxy_StoreStatsAndAchievements", "Galaxy_GetError", "Galaxy_GetCurrentGameLanguage", "Galaxy_Shutdown",
        "Galaxy_ProcessData",
    };
    // Compares the full list, so an extra, repeated or reordered lookup fails the test just as a
    // missing one does.
    EXPECT_EQ(loader.asked, expected);
    // Init being the first recorded call shows that nothing else with an effect reached the
    // library before it.
    EXPECT_EQ(fakeState.calls.front(), "Init 12345678901234567 " + std::string(64, 'a'));
    EXPECT_TRUE(log.Has("GalaxyAPI: Initialized."));
    EXPECT_FALSE(platform->CurrentUser().IsValid());  // until sign-in ends
    EXPECT_FALSE(platform->UGC().Supported());
    EXPECT_THROW(platform->UGC().CreateNewMod(), NotImplementedException);
}

TEST_F(GalaxyBackend, WithoutCredentialsOrWithAMissingEntryPointItIsNotAvailable)
{
    Start(std::nullopt);
    EXPECT_EQ(platform->Name(), "");
    EXPECT_TRUE(log.Has("GalaxyAPI: the client credentials are not configured; GOG Galaxy is not available."));

    // This is the last name the back end asks for, so the others are bound by then. The empty call
    // list below shows that Init still does not run until the whole table is complete.
    loader.missing = {"Galaxy_ProcessData"};
    Start();
    EXPECT_EQ(platform->Name(), "");
    EXPECT_TRUE(log.Has("GalaxyAPI: the library has no entry point 'Galaxy_ProcessData'; GOG Galaxy is not available."));
    EXPECT_TRUE(fakeState.calls.empty());
    // The log spans both starts, so this covers the messages for missing credentials and for the
    // missing entry point alike.
    for (const auto& line : log.lines) {
        EXPECT_EQ(line.find(std::string(64, 'a')), std::string::npos) << "the secret is never logged";
    }
}

TEST_F(GalaxyBackend, AnErrorAtStartShutsTheLibraryDownAndFallsBack)
{
    // The last two bytes are one accented letter in UTF-8. The expected line ends in two question
    // marks, so the back end replaces each byte outside ASCII rather than each character.
    fakeState.error = "no client \xC3\xA9";
    Start();
    EXPECT_EQ(platform->Name(), "");
    EXPECT_EQ(platform->CurrentUser().DisplayName(), "Default");
    EXPECT_TRUE(log.Has("GalaxyAPI Error: no client ??"));
    EXPECT_FALSE(log.Has("GalaxyAPI: Initialized."));
    // Init has already run when the error is found, so the library has to be closed again before
    // the platform falls back to the local default user.
    EXPECT_EQ(fakeState.calls.back(), "Shutdown");
}

TEST_F(GalaxyBackend, SignsInFetchesAchievementsAndBecomesReady)
{
    Start();
    // Starts as true so that the check for false below proves the call writes the flag rather than
    // leaving it alone.
    bool failed = true;
    // The first update requests the sign-in and logs nothing; the status lines come when the
    // outcome is known.
    EXPECT_EQ(Step(), std::vector<std::string>{});
    EXPECT_EQ(galaxy->State(), GalaxyState::RETRIEVE_AUTH_STATUS);
    EXPECT_NE(std::find(fakeState.calls.begin(), fakeState.calls.end(), "SignIn"), fakeState.calls.end());
    // The limit is exclusive: exactly 5000 ms still waits, while the timeout cases in the next
    // test use 5001.
    now += 5000;
    EXPECT_EQ(Step(), std::vector<std::string>{});  // still waiting at 5000 ms

    fakeState.auth = 1;  // SIGNED_IN
    fakeState.loggedOn = true;
    EXPECT_EQ(Step(), (std::vector<std::string>{"GalaxyAPI: Online: True", "GalaxyAPI: Auth Status: SIGNED_IN",
                                                "GalaxyAPI: User ID: 4711"}));
    EXPECT_EQ(galaxy->State(), GalaxyState::RETRIEVE_STATS_AND_ACHIEVEMENTS);
    EXPECT_EQ(platform->CurrentUser().Name(), "_gog_4711");
    EXPECT_TRUE(platform->CurrentUser().IsValid());
    EXPECT_EQ(userChanges, 1);
    EXPECT_EQ(std::count(fakeState.calls.begin(), fakeState.calls.end(), "RequestStatsAndAchievements"), 1);

    // While the statistics are pending the answer is "not yet": false, but with failed cleared,
    // which sets it apart from a sign-in that went wrong.
    EXPECT_FALSE(platform->IsAuthenticatedOrGuestMode(failed));
    EXPECT_FALSE(failed);
    fakeState.retrieved = true;
    EXPECT_EQ(Step(), (std::vector<std::string>{"GalaxyAPI: Stats & Achievements Ready",
                                                "GalaxyAPI: Stats & Achievements Status: OK"}));
    EXPECT_TRUE(platform->IsAuthenticatedOrGuestMode(failed));
    EXPECT_FALSE(failed);
    // The user changed once, at sign-in. Becoming ready must not announce the same user again.
    EXPECT_EQ(userChanges, 1);

    // Called twice to show that shutting down is idempotent: the second call logs nothing more.
    platform->Shutdown();
    platform->Shutdown();
    EXPECT_EQ(std::count(log.lines.begin(), log.lines.end(), "GalaxyAPI: Shutting down."), 1);
    EXPECT_EQ(galaxy->State(), GalaxyState::SHUTTING_DOWN);
}

TEST_F(GalaxyBackend, ASignInThatFailsOrTakesTooLongLeavesAGuest)
{
    struct Case {
        std::uint8_t auth;
        std::int64_t wait;
        std::vector<std::string> lines;
    };
    // Without a sign-in the back end waits until the limit is passed, so 5001 ms fails; a failure
    // status ends the wait at once, with no time passing. Being signed in is not enough while
    // offline: status 1 with loggedOn false times out as well. A status without a known name, such
    // as 42, counts as a failure and is logged as its number.
    const std::vector<Case> cases = {
        {0, 5001, {"GalaxyAPI: Online: False", "GalaxyAPI: Auth Status: NOT_SIGNED_IN",
                   "GalaxyAPI: Failed to initialize in 5 seconds."}},
        {5, 0, {"GalaxyAPI: Online: False", "GalaxyAPI: Auth Status: FAILURE_REASON_CONNECTION_FAILURE"}},
        {1, 5001, {"GalaxyAPI: Online: False", "GalaxyAPI: Auth Status: SIGNED_IN",
                   "GalaxyAPI: Failed to initialize in 5 seconds."}},
        {42, 0, {"GalaxyAPI: Online: False", "GalaxyAPI: Auth Status: 42"}},
    };
    for (const Case& c : cases) {
        // The test framework runs SetUp once per test, so each further case must reset the library
        // state itself, and the change counter with it.
        SetUp();
        userChanges = 0;
        Start();
        // Set after SetUp has restored the default of true, and before the first update can read
        // it.
        fakeState.loggedOn = false;
        Step();  // sign-in requested
        fakeState.auth = c.auth;
        now += c.wait;
        EXPECT_EQ(Step(), c.lines);
        EXPECT_EQ(galaxy->State(), GalaxyState::SHUTTING_DOWN);
        // The back end closes the library itself as soon as the sign-in fails, without waiting for
        // the platform's Shutdown.
        EXPECT_EQ(fakeState.calls.back(), "Shutdown");
        EXPECT_EQ(platform->CurrentUser().Name(), "");
        EXPECT_EQ(platform->CurrentUser().DisplayName(), "Default");
        EXPECT_TRUE(platform->CurrentUser().IsValid());
        // The move from the pending user to the local default is announced once, so listeners
        // learn that the wait is over.
        EXPECT_EQ(userChanges, 1);
        bool failed = false;
        EXPECT_FALSE(platform->IsAuthenticatedOrGuestMode(failed));
        EXPECT_TRUE(failed);
        platform->Shutdown();
        // The state is already SHUTTING_DOWN, so the explicit Shutdown has nothing to announce.
        // The log is not cleared between cases, so this check also covers the earlier rounds.
        EXPECT_FALSE(log.Has("GalaxyAPI: Shutting down."));
    }
}

TEST_F(GalaxyBackend, StatisticsThatFailOrTakeTooLongStillEndReady)
{
    struct Case {
        std::uint8_t status;
        std::int64_t wait;
        std::string line;
    };
    // Status 2 is reported at once as an error by name; status 0 means no answer yet and ends in
    // the timeout at 5001 ms. Both still reach READY, because play does not depend on the
    // statistics.
    const std::vector<Case> cases = {
        {2, 0, "GalaxyAPI: Stats & Achievements ERROR: FAILURE_REASON_FORBIDDEN"},
        {0, 5001, "GalaxyAPI: Stats & Achievements Status Timeout"},
    };
    for (const Case& c : cases) {
        SetUp();
        Start();
        Step();
        fakeState.auth = 1;
        // The clock is not reset between cases: the second round starts at 4000, signs in at 8000
        // and checks the statistics at 13001.
        now += 4000;  // the statistics get their own 5000 ms
        Step();
        fakeState.statsStatus = c.status;
        now += c.wait;
        EXPECT_EQ(Step(), std::vector<std::string>{c.line});
        EXPECT_EQ(galaxy->State(), GalaxyState::READY);
        // A failure here costs the statistics but not the sign-in: the user stays the Galaxy one
        // and is not replaced by the default.
        EXPECT_EQ(platform->CurrentUser().Name(), "_gog_4711");
    }
}

TEST_F(GalaxyBackend, TheStatisticsWaitStartsAfreshAtSignIn)
{
    Start();
    Step();  // sign-in requested at 0 ms
    fakeState.auth = 1;
    now += 4000;
    Step();
    // ASSERT rather than EXPECT, because the times below mean nothing unless the second wait has
    // begun.
    ASSERT_EQ(galaxy->State(), GalaxyState::RETRIEVE_STATS_AND_ACHIEVEMENTS);
    now += 5000;  // 9000 ms since the sign-in began, 5000 since it succeeded
    EXPECT_EQ(Step(), std::vector<std::string>{});
    EXPECT_EQ(galaxy->State(), GalaxyState::RETRIEVE_STATS_AND_ACHIEVEMENTS);
    // At 9001 ms the statistics have waited 5001 ms, one past the limit. Had the clock run on from
    // the sign-in request, the step at 9000 would already have timed out.
    now += 1;
    EXPECT_EQ(Step(), std::vector<std::string>{"GalaxyAPI: Stats & Achievements Status Timeout"});
    EXPECT_EQ(galaxy->State(), GalaxyState::READY);
}

TEST_F(GalaxyBackend, AchievementsNeedRetrievalAndSignInAndAreSentOnce)
{
    Start();
    Achievements& achievements = platform->Achievements();
    // Drops the Init call recorded by Start, so the comparisons below see the achievement calls
    // alone.
    fakeState.calls.clear();
    achievements.UnlockAchievement(PlatformAchievement::BEAT_LAB);  // not signed in
    // No update runs in this test. The achievement calls react to the changed library state
    // directly, so they ask the library each time and do not depend on the sign-in steps having
    // been worked through.
    fakeState.auth = 1;
    achievements.UnlockAchievement(PlatformAchievement::BEAT_LAB);  // not retrieved
    achievements.ClearAchievements();
    EXPECT_TRUE(fakeState.calls.empty());

    fakeState.retrieved = true;
    // beat_lab is already unlocked in the library, so the first request below sends nothing, not
    // even a store. beat_water2 is new: it is set and then stored.
    fakeState.unlocked = {"beat_lab"};
    achievements.UnlockAchievement(PlatformAchievement::BEAT_LAB);
    achievements.UnlockAchievement(PlatformAchievement::BEAT_WATER2);
    EXPECT_EQ(fakeState.calls, (std::vector<std::string>{"SetAchievement beat_water2", "StoreStatsAndAchievements"}));

    fakeState.calls.clear();
    achievements.ClearAchievements();
    // 21 achievements are cleared, then stored once: 21 + 1 = 22 calls, with the last clear at
    // index 20. Clearing does not look at what is unlocked, since beat_lab was the one entry in
    // that list.
    ASSERT_EQ(fakeState.calls.size(), 22u);
    EXPECT_EQ(fakeState.calls.front(), "ClearAchievement beat_lab");
    EXPECT_EQ(fakeState.calls[20], "ClearAchievement beat_sequence2");
    EXPECT_EQ(fakeState.calls.back(), "StoreStatsAndAchievements");
}

TEST_F(GalaxyBackend, TheClientsLanguageNameChoosesTheLanguage)
{
    Start();
    // The match is exact and case-sensitive: "French" with a capital falls back to English, as do
    // an empty name and a name without a supported language, such as schinese.
    const std::vector<std::pair<std::string, PlatformLanguage>> cases = {
        {"english", PlatformLanguage::English},   {"polish", PlatformLanguage::Polish},
        {"german", PlatformLanguage::German},     {"spanish", PlatformLanguage::Spanish},
        {"french", PlatformLanguage::French},     {"portuguese", PlatformLanguage::BrazilianPortuguese},
        {"russian", PlatformLanguage::Russian},   {"japanese", PlatformLanguage::Japanese},
        {"korean", PlatformLanguage::Korean},     {"schinese", PlatformLanguage::English},
        {"French", PlatformLanguage::English},    {"", PlatformLanguage::English},
    };
    for (const auto& [name, language] : cases) {
        fakeState.language = name;
        // The same platform gives a new answer each round, so the name is read from the library on
        // every call and not cached at the start.
        EXPECT_EQ(platform->DetectLanguage(), language) << name;
    }
    // The first number is the product ID from the credentials, the second the size of the buffer
    // the back end offers.
    EXPECT_EQ(fakeState.calls.back(), "GetCurrentGameLanguage 1234567890 256");
}

TEST(GalaxyCredentials, ComeFromTheEnvironmentAndAreAllNeeded)
{
    // Sets all three variables on each call, so no value leaks from one step to the next. A null
    // argument removes the variable, which is not the same as setting it to an empty text.
    auto set = [](const char* id, const char* secret, const char* product) {
        for (auto [name, value] : {std::pair{"VORLUNE_GOG_CLIENT_ID", id}, std::pair{"VORLUNE_GOG_CLIENT_SECRET", secret},
                                   std::pair{"VORLUNE_GOG_PRODUCT_ID", product}}) {
            if (value) {
                setenv(name, value, 1);
            } else {
                unsetenv(name);
            }
        }
    };
    set("1", "s", "1234567890");
    const auto all = GalaxyCredentials::FromBuildAndEnvironment();
    ASSERT_TRUE(all);
    EXPECT_EQ(all->clientID, "1");
    EXPECT_EQ(all->clientSecret, "s");
    EXPECT_EQ(all->productID, 1234567890u);
    set("1", nullptr, "1234567890");
    // One absent part is enough to refuse the whole set; the caller never gets partly filled
    // credentials.
    EXPECT_FALSE(GalaxyCredentials::FromBuildAndEnvironment());
    set("1", "s", "12ab");
    // The product ID must be a number to its last character. A parser that stopped at the first
    // letter would accept this as 12.
    EXPECT_FALSE(GalaxyCredentials::FromBuildAndEnvironment());
    set(nullptr, nullptr, nullptr);
    EXPECT_FALSE(GalaxyCredentials::FromBuildAndEnvironment());  // the build has none
}
