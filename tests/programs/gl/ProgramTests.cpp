#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <csignal>
#include <cstdlib>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// Starts the program with the extra environment entries and returns its exit status, or -1
// when it did not end by itself within the time.
int RunProgram(const std::string& path, const std::vector<std::string>& extraEnvironment, int seconds = 120)
{
    std::vector<std::string> entries(extraEnvironment);
    for (char** e = environ; *e; ++e)
        entries.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& s : entries)
        envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string program = path;
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, path.c_str(), nullptr, nullptr, argv, envp.data()) != 0)
        return -2;
    for (int waited = 0; waited < seconds * 10; ++waited) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return -1;
}

std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The tool's run in its own data folder; returns its exit status.
int RunTool(const std::filesystem::path& dataHome, std::vector<std::string> extra = {})
{
    // Earlier entries win over the inherited ones of the same name (first match in getenv).
    // Closing the last OpenGL window unloads the driver, whose allocations can't be told from
    // ours; the tool's code is leak-checked by its unit tests.
    for (const char* entry : {"VORLUNE_EXIT_AFTER_FRAMES=60", "SDL_VIDEODRIVER=offscreen", "ASAN_OPTIONS=detect_leaks=0"})
        extra.emplace_back(entry);
    extra.push_back("XDG_DATA_HOME=" + dataHome.string());
    return RunProgram(OSKVELL_EXECUTABLE, extra);
}

} // namespace

// The game's own run, with its log, is in GameSmokeTests.
TEST(Programs, TheToolOpensItsWindowAndStopsAfterTheGivenFrames)
{
    TestSupport::TempDir data;
    EXPECT_EQ(RunTool(data.Path()), 0);
    // No storefront library on these machines: the start ends in the fatal popup.
    EXPECT_EQ(ReadText(data.Path() / "Drelka" / "Vorlune" / "oskvell.txt"),
              "Initializing  API...\nPlatform UGC is not implemented.\nShutting down  API...\n");
}

TEST(Programs, TheToolStartsTheStorefrontWhenItsLibraryIsThere)
{
    TestSupport::TempDir data;
    EXPECT_EQ(RunTool(data.Path(), {"LD_LIBRARY_PATH=" FAKE_STOREFRONT_DIR}), 0);
    const std::string log = ReadText(data.Path() / "Drelka" / "Vorlune" / "oskvell.txt");
    if (VORLUNE_STEAM_APP_ID == 0) {
        // A build without the product's storefront number never starts the storefront.
        EXPECT_EQ(log.rfind("SteamAPI: the application id is not configured; Steam is not available.\n"
                            "Initializing  API...\nPlatform UGC is not implemented.\n",
                            0),
                  0u)
            << log;
        return;
    }
    // The platform's own lines come first ("SteamAPI: Initialized."); the sign-in waits for the
    // storefront's statistics, which the in-process tests deliver.
    EXPECT_NE(log.find("SteamAPI: Initialized.\nInitializing Steam API...\n"), std::string::npos) << log;
    EXPECT_NE(log.find("Shutting down Steam API...\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("Platform UGC is not implemented."), std::string::npos) << log;
}
