/*
 * Tests how the desktop platform picks a storefront, falls back to a local default player, finds
 * its data folder and restarts the program, and how the system's function loader binds names.
 * Chain supplies two storefront candidates over a fake loader and records which libraries are
 * asked for and which back ends are started; the choice is made while the platform is constructed,
 * so a test sets up the outcome first and calls Make last. The other tests use real files,
 * environment variables and child processes.
 */
#include "PlatformExceptions.h"
#include "PlatformTestSupport.h"
#include "nostore/UGCDesktop.h"
#include "nostore/UserDesktop.h"
#include <cstdlib>
#include <gtest/gtest.h>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>

using namespace PlatformAPI;
using PlatformTests::ReadFile;
using PlatformTests::WriteFile;
namespace fs = std::filesystem;

namespace {

// Sets an environment variable for one test (unset when value is null).
class EnvironmentVariable {
public:
    EnvironmentVariable(const char* variable, const char* value) : name(variable)
    {
        if (const char* old = std::getenv(variable)) {
            // Copied at once, since the pointer from getenv may no longer hold after the setenv or
            // unsetenv below.
            saved = old;
        }
        if (value) {
            setenv(variable, value, 1);
        } else {
            unsetenv(variable);
        }
    }
    ~EnvironmentVariable()
    {
        // An empty optional means the variable did not exist before, so it is removed again rather
        // than left as an empty text.
        if (saved) {
            setenv(name.c_str(), saved->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
    }

private:
    std::string name;
    std::optional<std::string> saved;
};

// Libraries are names in a list; their entry points never exist.
class FakeLoader : public FunctionLoader {
public:
    std::vector<std::string> present;
    std::vector<std::string> asked;

    LibraryHandle LoadLibrary(const std::string& name) override
    {
        asked.push_back(name);
        for (std::size_t i = 0; i < present.size(); ++i) {
            if (present[i] == name) {
                // The handle is the position plus one, because position 0 would otherwise be null
                // and read as a failed load.
                return reinterpret_cast<LibraryHandle>(i + 1);
            }
        }
        return nullptr;
    }

protected:
    void* LoadSymbol(LibraryHandle, const std::string&) override { return nullptr; }
};

struct CountingAchievements : Achievements {
    // Counts the refreshes the platform asks for: a back end that starts is expected to get
    // exactly one.
    int refreshed = 0;
    void RefreshAchievements() override { ++refreshed; }
    void ClearAchievements() override {}
    void UnlockAchievement(PlatformAchievement) override {}
};

// Its answers differ from the defaults without a storefront, French instead of English and a
// failed sign-in instead of success, so a test can tell that a call was passed on to it.
class FakeBackend : public StorefrontBackend {
public:
    explicit FakeBackend(std::string backendName) : name(std::move(backendName)), user("_fake_1", "", true) {}
    std::string Name() const override { return name; }
    User& CurrentUser() override { return user; }
    PlatformAPI::Achievements& Achievements() override { return achievements; }
    PlatformAPI::UGC& UGC() override { return ugc; }
    void Update() override { ++updates; }
    void Shutdown() override { ++shutdowns; }
    PlatformLanguage DetectLanguage() override { return PlatformLanguage::French; }
    bool IsAuthenticatedOrGuestMode(bool& failed) override
    {
        failed = true;
        return false;
    }

    std::string name;
    UserDesktop user;
    CountingAchievements achievements;
    UGCDesktop ugc;
    int updates = 0;
    int shutdowns = 0;
};

// Holds the loader that the platform points to and the records that the start functions write, so
// it must outlive the platform; the tests declare it first.
struct Chain {
    TestSupport::TempDir temp;
    FakeLoader loader;
    std::vector<std::string> started;
    std::map<std::string, bool> startSucceeds;

    StorefrontCandidate Candidate(const std::string& name, const std::string& library,
                                  std::vector<std::string> preloads = {})
    {
        StorefrontCandidate candidate;
        candidate.library = library;
        candidate.preloadLibraries = std::move(preloads);
        // Captures this, so the candidate is valid just as long as the Chain stays in place. The
        // name is captured by copy, because the parameter is gone by the time the platform calls
        // this.
        candidate.start = [this, name](FunctionLoader& with, LibraryHandle handle,
                                       PlatformDesktop&) -> std::unique_ptr<StorefrontBackend> {
            EXPECT_EQ(&with, &loader);
            // The platform may call start only with a loaded library; one that could not be loaded
            // must be skipped before this point.
            EXPECT_NE(handle, nullptr);
            // Recorded before the outcome is decided, so started lists attempts, including those
            // that fail.
            started.push_back(name);
            // A name that was never entered is created as false here, so a back end fails to start
            // unless the test says otherwise.
            if (!startSucceeds[name]) {
                return nullptr;
            }
            return std::make_unique<FakeBackend>(name);
        };
        return candidate;
    }

    std::unique_ptr<PlatformDesktop> Make()
    {
        DesktopOptions options;
        options.loader = &loader;
        options.dataRoot = temp.Path();
        // The order of this list is the order of the attempts. The Galaxy candidate also names a
        // library to be loaded ahead of its own.
        options.storefronts = std::vector<StorefrontCandidate>{
            Candidate("Steam", "libsteam.so"), Candidate("GOG Galaxy", "libgalaxy.so", {"libgalaxy-pre.so"})};
        return std::make_unique<PlatformDesktop>(std::move(options));
    }
};

} // namespace

TEST(PlatformDesktop, WithoutStorefrontThePlayerIsALocalDefault)
{
    PlatformTests::NoStorePlatform fixture;
    PlatformDesktop& platform = *fixture.platform;
    EXPECT_EQ(platform.Name(), "");
    EXPECT_EQ(platform.Backend(), nullptr);
    EXPECT_EQ(platform.CurrentUser().Name(), "");
    EXPECT_EQ(platform.CurrentUser().DisplayName(), "Default");
    EXPECT_TRUE(platform.CurrentUser().IsValid());
    EXPECT_FALSE(platform.UGC().Supported());
    EXPECT_THROW(platform.UGC().GetSubscribedMods(), NotImplementedException);
    EXPECT_FALSE(platform.IsStorageLoading());
    EXPECT_FALSE(platform.IsChangingUserProfile());
    EXPECT_TRUE(platform.IsGamepadPaired(3));
    EXPECT_TRUE(platform.CanRestart());
    EXPECT_EQ(platform.DetectLanguage(), PlatformLanguage::English);
    // Runs with the flag both false and true: without a storefront the call succeeds and leaves
    // the caller's value as it was.
    for (int failedBefore = 0; failedBefore < 2; ++failedBefore) {
        bool failed = failedBefore != 0;
        EXPECT_TRUE(platform.IsAuthenticatedOrGuestMode(failed));
        EXPECT_EQ(failed, failedBefore != 0);
    }
    // Includes -1 and 21, which lie outside the 21 achievement names. Without a storefront such
    // requests must be ignored quietly.
    for (int i = -1; i <= 21; ++i) {
        platform.Achievements().UnlockAchievement(static_cast<PlatformAchievement>(i));
    }
    platform.Achievements().ClearAchievements();
    platform.Update();
    platform.Shutdown();

    int changes = 0;
    platform.OnUserChange.Subscribe([&](User& user) {
        // Listeners get the platform's own user object and not a copy, so its address must match.
        EXPECT_EQ(&user, &platform.CurrentUser());
        ++changes;
    });
    platform.InvokePlatformUserChange();
    EXPECT_EQ(changes, 1);
}

TEST(PlatformDesktop, SteamIsTriedFirstAndGalaxyIsNeverLoadedWhenSteamStarts)
{
    Chain chain;
    chain.loader.present = {"libsteam.so", "libgalaxy.so"};
    chain.startSucceeds["Steam"] = true;
    auto platform = chain.Make();
    EXPECT_EQ(platform->Name(), "Steam");
    // Neither the Galaxy library nor its preload is asked for once Steam has started.
    EXPECT_EQ(chain.loader.asked, std::vector<std::string>{"libsteam.so"});
    EXPECT_EQ(chain.started, std::vector<std::string>{"Steam"});

    // The cast is sound because the start functions in Chain create nothing but FakeBackend
    // objects.
    auto& backend = static_cast<FakeBackend&>(*platform->Backend());
    EXPECT_EQ(&platform->CurrentUser(), &backend.user);
    EXPECT_EQ(&platform->UGC(), &backend.ugc);
    EXPECT_EQ(backend.achievements.refreshed, 1);
    platform->Update();
    platform->Shutdown();
    EXPECT_EQ(backend.updates, 1);
    EXPECT_EQ(backend.shutdowns, 1);
    EXPECT_EQ(platform->DetectLanguage(), PlatformLanguage::French);
    bool failed = false;
    EXPECT_FALSE(platform->IsAuthenticatedOrGuestMode(failed));
    EXPECT_TRUE(failed);
}

TEST(PlatformDesktop, ABackEndThatDoesNotStartFallsThroughToTheNext)
{
    struct Case {
        std::vector<std::string> present;
        bool steamStarts;
        bool galaxyStarts;
        std::vector<std::string> started;
        std::string name;
    };
    // A start that fails and a library that is absent both lead on to the next candidate, but an
    // absent library's start is never attempted. In the third row Steam would start, yet without
    // its library it does not appear in started. When nothing is left, the name is empty.
    const std::vector<Case> cases = {
        {{"libsteam.so", "libgalaxy.so"}, false, true, {"Steam", "GOG Galaxy"}, "GOG Galaxy"},
        {{"libsteam.so"}, false, true, {"Steam"}, ""},
        {{"libgalaxy.so"}, true, true, {"GOG Galaxy"}, "GOG Galaxy"},
        {{"libsteam.so", "libgalaxy.so"}, false, false, {"Steam", "GOG Galaxy"}, ""},
        {{}, true, true, {}, ""},
    };
    for (const Case& c : cases) {
        // A new Chain for each case, so the recorded names and the handles start from nothing.
        Chain chain;
        chain.loader.present = c.present;
        chain.startSucceeds = {{"Steam", c.steamStarts}, {"GOG Galaxy", c.galaxyStarts}};
        auto platform = chain.Make();
        EXPECT_EQ(chain.started, c.started);
        EXPECT_EQ(platform->Name(), c.name);
        // Every library tried in order, the Galaxy one after its preload.
        const bool steamDecided = c.steamStarts && !c.present.empty() && c.present[0] == "libsteam.so";
        if (!steamDecided) {
            // The preload is in none of the present lists, and libgalaxy.so is still asked for
            // after it: a preload that fails does not rule its storefront out.
            EXPECT_EQ(chain.loader.asked, (std::vector<std::string>{"libsteam.so", "libgalaxy-pre.so", "libgalaxy.so"}));
        }
        if (c.name.empty()) {
            EXPECT_EQ(platform->CurrentUser().DisplayName(), "Default");
            EXPECT_FALSE(platform->UGC().Supported());
        } else {
            EXPECT_EQ(static_cast<FakeBackend&>(*platform->Backend()).achievements.refreshed, 1);
        }
    }
}

TEST(PlatformDesktop, DataRootFollowsTheUsersDataFolder)
{
    const fs::path suffix = fs::path("Drelka") / "Vorlune";
    {
        EnvironmentVariable xdg("XDG_DATA_HOME", "/xdg/data");
        EXPECT_EQ(PlatformDesktop::GetLocalDataDirectory(), fs::path("/xdg/data") / suffix);
    }
    // Unset, empty and relative values are all ignored in favour of the folder under HOME. The
    // cast gives the null entry the same type as the texts, without which the list's type could
    // not be deduced.
    for (const char* ignored : {static_cast<const char*>(nullptr), "", "relative/data"}) {
        EnvironmentVariable xdg("XDG_DATA_HOME", ignored);
        EnvironmentVariable home("HOME", "/home/player");
        EXPECT_EQ(PlatformDesktop::GetLocalDataDirectory(), fs::path("/home/player/.local/share") / suffix);
    }
}

TEST(PlatformDesktop, TheDataRootIsCreatedOnlyByThoseWhoNeedIt)
{
    TestSupport::TempDir temp;
    EnvironmentVariable xdg("XDG_DATA_HOME", temp.Path().c_str());
    DesktopOptions options;
    // Creates an empty list, which means no storefronts at all; this keeps the test from depending
    // on what is installed.
    options.storefronts.emplace();
    PlatformDesktop platform(std::move(options));
    const fs::path root = temp.Path() / "Drelka" / "Vorlune";
    EXPECT_EQ(platform.DesktopStorage().LocalDirectory(), root);
    // Neither constructing the platform nor asking for the path may touch the disk.
    EXPECT_FALSE(fs::exists(root));
    // The first query to the storage creates the folder, even though the item itself does not
    // exist.
    EXPECT_FALSE(platform.Storage().StorageItemExists(StorageCategory::CONFIG, "settings"));
    EXPECT_TRUE(fs::is_directory(root));
}

TEST(PlatformDesktop, RestartStartsTheProgramByPathWithItsArgumentsAndReturns)
{
    TestSupport::TempDir temp;
    // The space shows that the path reaches the system whole; a command line put together as text
    // would break it in two.
    const fs::path program = temp.Path() / "program with space";
    const fs::path output = temp.Path() / "arguments";
    // The script writes each argument in brackets on its own line, so arguments that were joined
    // or split would show in the output.
    WriteFile(program, "#!/bin/sh\nfor a in \"$@\"; do echo \"[$a]\"; done > \"" + output.string() + "\"\n");
    // A newly written file is not executable, and without this the restart could not run it.
    fs::permissions(program, fs::perms::owner_all);

    DesktopOptions options;
    options.dataRoot = temp.Path();
    options.storefronts.emplace();
    options.executable = program;
    PlatformDesktop platform(std::move(options));
    platform.Restart();
    int status = 0;
    // The new program runs as a child of the test. Waiting for it makes sure the output is
    // complete before it is read, and collects the exit status.
    ASSERT_GT(wait(&status), 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The option and its value arrive as two separate arguments.
    EXPECT_EQ(ReadFile(output), "[-delay]\n[2000]\n");
}

TEST(PlatformDesktop, RestartReportsAProgramThatCannotStart)
{
    TestSupport::TempDir temp;
    DesktopOptions options;
    options.dataRoot = temp.Path();
    options.storefronts.emplace();
    options.executable = temp.Path() / "missing";
    PlatformDesktop platform(std::move(options));
    // The failure has to surface in the calling process, so that the running program learns that
    // no new one has started.
    EXPECT_THROW(platform.Restart(), PlatformException);
}

TEST(FunctionLoader, BindsByNameAndNamesAMissingEntryPoint)
{
    FunctionLoader& loader = FunctionLoader::System();
    // A missing library is an ordinary outcome and gives null, which lets the storefront search
    // move on.
    EXPECT_EQ(loader.LoadLibrary("libnot-a-storefront-library.so"), nullptr);
    // A null library also gives null and does not throw, although the name exists in the C
    // library. The exception below is kept for a loaded library that lacks the name.
    EXPECT_EQ(loader.LoadFunction<int(int)>(nullptr, "abs"), nullptr);

    const LibraryHandle libc = loader.LoadLibrary("libc.so.6");
    ASSERT_NE(libc, nullptr);
    // The signature is supplied by the caller and cannot be checked against the library, so it has
    // to match the real function.
    auto* abs = loader.LoadFunction<int(int)>(libc, "abs");
    ASSERT_NE(abs, nullptr);
    EXPECT_EQ(abs(-7), 7);
    try {
        loader.LoadFunction<void()>(libc, "SteamAPI_NoSuchEntry");
        // Reached only when the lookup returns; without it a missing exception would pass
        // unnoticed.
        ADD_FAILURE() << "no error";
    } catch (const EntryPointNotFoundException& e) {
        // The name is available both as a value and within the message, so callers can report it
        // without taking the text apart.
        EXPECT_EQ(e.EntryPoint(), "SteamAPI_NoSuchEntry");
        EXPECT_NE(std::string(e.what()).find("SteamAPI_NoSuchEntry"), std::string::npos);
    }
}
