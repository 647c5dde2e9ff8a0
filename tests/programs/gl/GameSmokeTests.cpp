/*
 * Starts the built game as a child process under SDL's offscreen video driver and judges it from
 * outside: by its exit status, its two output streams, its log and the pictures it writes. Of the
 * two launchers, one changes this process's own environment for the child to inherit; the other
 * builds a separate environment, moves the child to a given folder and captures its output there.
 * The log checks search for an expected line from where the previous one was found, so they prove
 * order as well as presence. Files made for the game must be complete before the launch, and
 * results are read after the child has ended.
 */
#include "TestSupport.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sstream>
#include <stb_image.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

// Runs the game with the given data folder, frame count and arguments; returns its exit status.
int RunGame(const std::filesystem::path& dataHome, const char* frames, std::vector<std::string> arguments = {})
{
    // These changes are made in the test's own process, and the child sees them because environ is
    // passed on below. The data folder and the video driver stay set afterwards; a later call here
    // overwrites them, and PlayGame puts its own values in front.
    setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    setenv("VORLUNE_EXIT_AFTER_FRAMES", frames, 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    // Closing the last OpenGL window unloads the driver, whose own allocations then can't be
    // told apart from ours; the game's code is leak-checked by its unit tests instead.
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    char program[] = VORLUNE_EXECUTABLE;
    // The pointers lead into `program` and into the by-value `arguments`, so both must outlive the
    // spawn. Nothing may be added to `arguments` once its pointers are taken.
    std::vector<char*> argv{program};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv.data(), environ) != 0)
        return -1;
    // There is no time limit on the wait: the frame count set above is what brings a normal run to
    // its end.
    int status = 0;
    waitpid(pid, &status, 0);
    unsetenv("VORLUNE_EXIT_AFTER_FRAMES");
    unsetenv("ASAN_OPTIONS");
    // An exit status lies between 0 and 255, so -1 can't be mistaken for one. It stands for a
    // child that was ended by a signal, and above for one that never started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that can't be opened gives an empty string, not an error. A check for expected text then
// fails, but a check that some text is absent passes, so tests should look for a known line as
// well.
std::string ReadText(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// `status` is the exit status, or -1 when the game did not start or was ended by a signal. The two
// texts are the complete output streams.
struct Played {
    int status;
    std::string out;
    std::string err;
};

// Runs the game headless in the given folder (its working folder, with the data folder below
// it) with the extra environment entries.
Played PlayGame(const std::filesystem::path& dir, std::vector<std::string> environment,
                std::vector<std::string> arguments = {})
{
    // Order matters where a name occurs twice, because getenv takes the first match: the caller's
    // entries come first, then these three, then the inherited ones. A
    // VORLUNE_EXIT_AFTER_FRAMES=60 from the caller thus hides one set in the shell.
    environment.push_back("XDG_DATA_HOME=" + (dir / "data").string());
    environment.push_back("SDL_VIDEODRIVER=offscreen");
    environment.push_back("ASAN_OPTIONS=detect_leaks=0");
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    // Pointers are taken after the last entry is in place. Growing the vector moves its strings,
    // and a short string keeps its characters inside itself, so earlier pointers would dangle.
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The folder changes in the child alone, before the program is started, so this process keeps
    // its own. A relative program path would be looked up from the new folder.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    // Files, unlike pipes, can't fill up and block the child while this process waits for it.
    // Truncating them matters when several runs share a folder: a message from the previous run
    // must not satisfy the next check.
    posix_spawn_file_actions_addopen(&actions, 1, (dir / "stdout.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, (dir / "stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char program[] = VORLUNE_EXECUTABLE;
    std::vector<char*> argv{program};
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return {-1, "", "not started"};
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadText(dir / "stdout.txt"), ReadText(dir / "stderr.txt")};
}

} // namespace

TEST(Game, AHeadlessRunPlaysItsScriptCapturesItsLastFrameAndPrintsTheStateHash)
{
    TestSupport::TempDir dir;
    // The temporary stream is closed at the end of the statement, so the script is completely
    // written before the game starts.
    std::ofstream(dir.Path() / "walk.txt") << "key down Right\nwait 30\nkey up Right\n";
    // Relative paths are the caller's, although the game changes to its own folder.
    const Played played = PlayGame(dir.Path(), {"VORLUNE_INPUT_SCRIPT=walk.txt", "VORLUNE_CAPTURE=59",
                                                "VORLUNE_CAPTURE_DIR=shots", "VORLUNE_PRINT_STATE_HASH=1",
                                                "VORLUNE_EXIT_AFTER_FRAMES=60"});
    ASSERT_EQ(played.status, 0) << played.err;
    // The game's own start is the menu, which keeps no state that a hash covers.
    EXPECT_NE(played.out.find("\nState hash: none\n"), std::string::npos) << played.out;

    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file holds, which the pixel arithmetic
    // below relies on; `n` receives the file's own count.
    stbi_uc* pixels = stbi_load((dir.Path() / "shots" / "step59.png").c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
    EXPECT_GT(w, 0);
    EXPECT_GT(h, 0);
    // The menu's panels come after a second, but its animated background shows from the start:
    // the picture is lit far beyond the version text in the top right corner.
    size_t lit = 0, litElsewhere = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Rows follow each other without padding: in a picture 100 wide, the pixel at x 3, y 2
            // starts at byte 4 * (2 * 100 + 3) = 812.
            const stbi_uc* p = pixels + 4 * (static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x));
            if (p[0] < 40 && p[1] < 40 && p[2] < 40)
                continue;
            ++lit;
            // The comparison adds 0 or 1. Left out is the right half of the top quarter: at 800 by
            // 600, x from 400 and y up to 150.
            litElsewhere += x < w / 2 || y > h / 4;
        }
    stbi_image_free(pixels);
    EXPECT_GT(lit, 0u);
    // At 800 by 600 more than 48000 pixels outside that corner must be lit.
    EXPECT_GT(litElsewhere, static_cast<size_t>(w) * static_cast<size_t>(h) / 10);
    // Steps count from 0, so 60 frames end with step 59.
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "shots" / "step60.png"));
}

// The README's capture examples as a reader types them, the program in place of scripts/run
// (which builds the release configuration first): each ends by itself and writes its pictures.
TEST(Game, TheReadmesCaptureExamplesRunAsWritten)
{
    std::ifstream readme(TestSupport::SourceDir() / "README.md");
    ASSERT_TRUE(readme) << (TestSupport::SourceDir() / "README.md").string();
    bool withLevel = false;
    int examples = 0;
    for (std::string line; std::getline(readme, line);) {
        if (line.find("scripts/run") == std::string::npos || line.find("VORLUNE_CAPTURE=") == std::string::npos)
            continue;
        SCOPED_TRACE(line);
        ++examples;
        std::vector<std::string> environment, arguments;
        // Without a capture folder in the example, the pictures are expected in the working
        // folder.
        std::string steps, folder = ".";
        bool program = false;
        std::istringstream words(line);
        for (std::string word; words >> word;) {
            // Words before the program are environment entries and those after it are arguments. A
            // line such as "VORLUNE_CAPTURE=30,60 scripts/run -level demo" gives one entry, two
            // arguments and the steps "30,60". Splitting is by white space alone, so quoting is
            // not understood.
            if (word == "scripts/run")
                program = true;
            else if (program)
                arguments.push_back(word);
            else
                environment.push_back(word);
            // Searching backwards from position 0 can match at the start alone, which makes this a
            // prefix test. The "=" keeps VORLUNE_CAPTURE_DIR from matching.
            if (word.rfind("VORLUNE_CAPTURE=", 0) == 0)
                steps = word.substr(std::strlen("VORLUNE_CAPTURE="));
            if (word.rfind("VORLUNE_CAPTURE_DIR=", 0) == 0)
                folder = word.substr(std::strlen("VORLUNE_CAPTURE_DIR="));
        }
        withLevel = withLevel || std::find(arguments.begin(), arguments.end(), "-level") != arguments.end();
        TestSupport::TempDir dir;
        const Played played = PlayGame(dir.Path(), environment, arguments);
        EXPECT_EQ(played.status, 0) << played.err;
        std::istringstream list(steps);
        for (std::string step; std::getline(list, step, ',');)
            EXPECT_TRUE(std::filesystem::exists(dir.Path() / folder / ("step" + step + ".png"))) << "step " << step;
    }
    // Without these two checks the test would pass with nothing run if the README's lines no
    // longer matched the filter.
    EXPECT_GE(examples, 2);
    EXPECT_TRUE(withLevel);
}

TEST(Game, AHeadlessRunsBadSettingEndsItWithAClearMessage)
{
    TestSupport::TempDir dir;
    std::ofstream(dir.Path() / "walk.txt") << "key down Right\nkey up Rigth\n";
    // A plain file where a folder is needed makes "file/shots" impossible to create.
    std::ofstream(dir.Path() / "file") << "not a folder";
    // The settings name relative paths, while the messages must show them in full. The two limits
    // count differently: 10 frames end after step 9, since steps start at 0, but a limit of 20
    // steps ends after step 20.
    const struct {
        std::vector<std::string> environment;
        std::string message;
    } cases[] = {
        {{"VORLUNE_INPUT_SCRIPT=walk.txt"}, (dir.Path() / "walk.txt").string() + ":2: unknown key name \"Rigth\""},
        {{"VORLUNE_INPUT_SCRIPT=none.txt"}, "Cannot read the input script \"" + (dir.Path() / "none.txt").string()},
        {{"VORLUNE_CAPTURE=5,x"}, "VORLUNE_CAPTURE: \"x\" is not a step number"},
        {{"VORLUNE_CAPTURE=5", "VORLUNE_CAPTURE_DIR=file/shots"},
         "VORLUNE_CAPTURE_DIR: cannot write to \"" + (dir.Path() / "file" / "shots").string() + "\""},
        {{"VORLUNE_CAPTURE=30", "VORLUNE_EXIT_AFTER_FRAMES=10"},
         "VORLUNE_CAPTURE: step 30 was not reached; the run ended after step 9"},
        {{"VORLUNE_CAPTURE=30", "VORLUNE_EXIT_AFTER_STEPS=20"},
         "VORLUNE_CAPTURE: step 30 was not reached; the run ended after step 20"},
        {{"VORLUNE_EXIT_AFTER_STEPS=ten"}, "VORLUNE_EXIT_AFTER_STEPS: \"ten\" is not a step number"},
    };
    for (const auto& c : cases) {
        const Played played = PlayGame(dir.Path(), c.environment);
        EXPECT_EQ(played.status, 1) << c.message;
        EXPECT_NE(played.err.find(c.message), std::string::npos) << c.message << "\n" << played.err;
    }
}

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
                                 "    W E L C O M E    T O\r\n",
                                 "Type help to list commands, press Page Up/Page Down to scroll.\r\n",
                                 // The engine script, the last loading step.
                                 "Loading scripts...\r\n", "Executing...\r\n",
                                 "Unloading game content...\r\n"};
    // Entries without a line end are just the fixed part of a line. A bank's path is split in two
    // so that the folder before "/Content" may be anything.
    for (const std::string& line : lines) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        // The next search starts at this match, not behind it. Equal entries therefore need a
        // different one between them, as the bank paths stand between the "[FMOD] Loading /"
        // entries; otherwise both would match the same place.
        at = found;
    }
    EXPECT_EQ(log.find("Game was closed unexpectedly!"), std::string::npos);
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    // Every listed sheet and suite is in the project's content.
    EXPECT_EQ(log.find("skipped"), std::string::npos) << log;
}

// Past the world's 4 s fade-in at 60 frames a second.
TEST(Game, StartsTheDemoLevelFromTheCommandLineAndRunsItThroughItsFadeIn)
{
    TestSupport::TempDir data;
    // 300 frames at 60 a second make 5 s, one second more than the fade-in.
    ASSERT_EQ(RunGame(data.Path(), "300", {"-level", "demo"}), 0);
    const std::string log = ReadText(data.Path() / "Drelka" / "Vorlune" / "gamelog.txt");
    size_t at = 0;
    for (const std::string line : {"Loading level: demo\r\n", "Physics thread started.\r\n", "Unloading game content...\r\n",
                                   "Physics thread finished.\r\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found;
    }
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
    EXPECT_EQ(log.find("Game was closed unexpectedly!"), std::string::npos);
}

TEST(Game, AModsOwnEngineScriptRunsInsteadOfTheGames)
{
    TestSupport::TempDir data;
    TestSupport::TempDir mod;
    std::ofstream(mod.Path() / "settings.json") << R"({"title": "Own start", "savePrefix": "ownstart"})";
    // An output stream doesn't create missing folders; without this the script would silently not
    // be written.
    std::filesystem::create_directories(mod.Path() / "General");
    std::ofstream(mod.Path() / "General/autoexec.vgs") << "Print(\"the mod starts here\");\nLoadLevel(\"demo\");\n";
    ASSERT_EQ(RunGame(data.Path(), "30", {"-runmod", mod.Path().string()}), 0);
    const std::string log = ReadText(data.Path() / "Drelka" / "Vorlune" / "gamelog.txt");
    size_t at = 0;
    for (const std::string line : {"Executing...\r\n", "the mod starts here\r\n", "Loading level: demo\r\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found;
    }
    // The search is case-sensitive, so both spellings are looked for.
    EXPECT_EQ(log.find("Error:"), std::string::npos) << log;
    EXPECT_EQ(log.find("ERROR"), std::string::npos) << log;
}

TEST(Game, AMissingLevelOnTheCommandLineIsLoggedAndTheGameRunsOnInTheMenu)
{
    TestSupport::TempDir data;
    ASSERT_EQ(RunGame(data.Path(), "30", {"-level", "nope"}), 0);
    const std::string log = ReadText(data.Path() / "Drelka" / "Vorlune" / "gamelog.txt");
    size_t at = 0;
    for (const std::string line : {"ERROR: Level doesn't exist: nope\r\n",
                                   "ERROR: Game mode failed to start: Unable to load level.\r\n",
                                   "Unloading game content...\r\n"}) {
        const size_t found = log.find(line, at);
        ASSERT_NE(found, std::string::npos) << line << "\n" << log;
        at = found;
    }
    // The demo level's run does log this line, so its absence shows that no level was started.
    EXPECT_EQ(log.find("Physics thread started."), std::string::npos) << log;
    EXPECT_EQ(log.find("Game was closed unexpectedly!"), std::string::npos);
}
