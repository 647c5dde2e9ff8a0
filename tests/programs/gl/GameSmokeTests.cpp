#include "TestSupport.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern char** environ;

namespace {

// Runs the game with the given data folder and frame count; returns its exit status.
int RunGame(const std::filesystem::path& dataHome, const char* frames)
{
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    setenv("VORLUNE_EXIT_AFTER_FRAMES", frames, 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Closing the last OpenGL window unloads the driver, whose own allocations then can't be
    // told apart from ours; the game's code is leak-checked by its unit tests instead.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    char program[] = VORLUNE_EXECUTABLE;
    char* argv[] = {program, nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    unsetenv("VORLUNE_EXIT_AFTER_FRAMES");
    unsetenv("ASAN_OPTIONS");
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

TEST(Game, RunsTheRealLoopUnderTheOffscreenDriverAndExitsCleanly)
{
    TestSupport::TempDir data;
    ASSERT_EQ(RunGame(data.Path(), "60"), 0);

    std::ifstream in(data.Path() / "Drelka" / "Vorlune" / "gamelog.txt", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string log = text.str();
    EXPECT_EQ(log.rfind("[", 0), 0u) << log;
    size_t at = 0;
    // The window follows the settings (full screen by default) before the content root is named.
    // The sound system's banks load from the content folder, in order (by full path).
    const std::string lines[] = {"Initializing graphics device...\r\n", "Initializing Vorlune\r\n", "Graphics Adapter: ",
                                 "Changing display mode...\r\n", " |- Full screen: True\r\n", " |- In-game resolution: ",
                                 "Screen filter mode:", "Content root directory: Content\r\n",
                                 "Initializing sound system...\r\n",
                                 "[FMOD] Loading /", "/Content/Audio/MasterBank.bank\r\n",
                                 "[FMOD] Loading /", "/Content/Audio/MasterBank.strings.bank\r\n",
                                 "[FMOD] Loading /", "/Content/Audio/Sounds.bank\r\n",
                                 "Unloading game content...\r\n"};
    for (const std::string& line : lines) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found;
    }
    EXPECT_EQ(log.find("Game was closed unexpectedly!"), std::string::npos);
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}
