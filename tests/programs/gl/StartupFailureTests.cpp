#include "TestSupport.h"

#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

enum class Damage { TRUNCATED, EMPTY, RANDOM, FLIPPED };

std::string DamageName(Damage damage)
{
    switch (damage) {
    case Damage::TRUNCATED: return "truncated";
    case Damage::EMPTY: return "empty";
    case Damage::RANDOM: return "random bytes";
    case Damage::FLIPPED: return "one flipped byte";
    }
    return {};
}

void Spoil(const fs::path& file, Damage damage, size_t flippedByte)
{
    std::string bytes = ReadFile(file);
    switch (damage) {
    case Damage::TRUNCATED: bytes.resize(bytes.size() / 2); break;
    case Damage::EMPTY: bytes.clear(); break;
    case Damage::RANDOM: {
        std::mt19937 random(7);
        for (char& c : bytes)
            c = static_cast<char>(random());
        break;
    }
    case Damage::FLIPPED: bytes.at(flippedByte) = static_cast<char>(~bytes.at(flippedByte)); break;
    }
    WriteFile(file, bytes);
}

struct Outcome {
    bool signalled = false;
    int exitCode = -1;
    std::string errors; // standard error
    std::string log;    // gamelog.txt
};

// The game as a player has it: the program with a copy of the content beside it (it changes to
// its own folder and reads "Content" there), its data in a folder of its own.
class GameCopy {
public:
    GameCopy()
    {
        const fs::path program = root.Path() / "Vorlune";
        std::error_code error;
        fs::create_hard_link(VORLUNE_EXECUTABLE, program, error);
        if (error)
            fs::copy_file(VORLUNE_EXECUTABLE, program);
        fs::copy(TestSupport::SourceDir() / "Content", root.Path() / "Content", fs::copy_options::recursive);
    }

    fs::path Content(const std::string& file) const { return root.Path() / "Content" / file; }
    // The player's settings item, where the game keeps it.
    fs::path SettingsFile() const { return root.Path() / "data" / "Drelka" / "Vorlune" / "settings.json"; }

    // Each run starts with an empty data folder, or with the given settings item in it.
    Outcome Run(const std::vector<std::string>& args, const std::optional<std::string>& settings = std::nullopt)
    {
        const fs::path data = root.Path() / "data";
        fs::remove_all(data);
        fs::create_directory(data);
        if (settings) {
            fs::create_directories(SettingsFile().parent_path());
            WriteFile(SettingsFile(), *settings);
        }
        const fs::path errorsFile = root.Path() / "stderr.txt";
        // Earlier entries win over inherited ones of the same name (first match in getenv).
        std::vector<std::string> entries{"XDG_DATA_HOME=" + data.string(), "VORLUNE_EXIT_AFTER_FRAMES=30",
                                         "SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy",
                                         // The driver's own allocations are not the game's leaks.
                                         "ASAN_OPTIONS=detect_leaks=0"};
        for (char** e = environ; *e; ++e)
            entries.emplace_back(*e);
        std::vector<char*> envp;
        for (std::string& s : entries)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        std::string program = (root.Path() / "Vorlune").string();
        std::vector<std::string> argStrings{program};
        argStrings.insert(argStrings.end(), args.begin(), args.end());
        std::vector<char*> argv;
        for (std::string& s : argStrings)
            argv.push_back(s.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, errorsFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = 0;
        Outcome outcome;
        const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0)
            return outcome;
        int status = 0;
        waitpid(pid, &status, 0);
        outcome.signalled = WIFSIGNALED(status);
        outcome.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        outcome.errors = ReadFile(errorsFile);
        outcome.log = ReadFile(data / "Drelka" / "Vorlune" / "gamelog.txt");
        return outcome;
    }

private:
    TestSupport::TempDir root;
};

// The one line on standard error names `name`, and the log holds the same message followed
// by the stack.
void ExpectACleanFailure(const Outcome& outcome, const std::string& name, const std::string& what)
{
    EXPECT_FALSE(outcome.signalled) << what;
    EXPECT_EQ(outcome.exitCode, 1) << what;
    ASSERT_FALSE(outcome.errors.empty()) << what;
    EXPECT_EQ(outcome.errors.find('\n'), outcome.errors.size() - 1) << what << ": " << outcome.errors;
    EXPECT_NE(outcome.errors.find(name), std::string::npos) << what << ": " << outcome.errors;
    const std::string message = outcome.errors.substr(0, outcome.errors.size() - 1);
    EXPECT_NE(outcome.log.find(message + "\r\n   at "), std::string::npos) << what << "\n" << outcome.log;
}

} // namespace

TEST(DamagedContent, EveryDamagedStartFileEndsTheGameWithItsNameAndAnExitCode)
{
    struct File {
        std::string path;
        std::string name; // what the message names
        size_t flippedByte;
    };
    const File files[] = {
        {"General/Localization.loc", "General/Localization", 0},
        {"Fonts/DefaultFont.font", "Fonts/DefaultFont", 0},
        // Byte 11 is the top byte of the token count.
        {"General/LocalizationTokens.bin", "General/LocalizationTokens.bin", 11},
    };
    for (const File& file : files) {
        for (Damage damage : {Damage::TRUNCATED, Damage::EMPTY, Damage::RANDOM, Damage::FLIPPED}) {
            GameCopy game;
            Spoil(game.Content(file.path), damage, file.flippedByte);
            const Outcome outcome = game.Run({});
            ExpectACleanFailure(outcome, file.name, file.path + ", " + DamageName(damage));
            // The failure leaves the host after it was logged, and the host is still released.
            EXPECT_NE(outcome.log.find("Game was closed unexpectedly!\r\n"), std::string::npos) << outcome.log;
        }
    }
}

TEST(DamagedContent, AModFolderThatIsNotThereEndsTheGameWithItsName)
{
    GameCopy game;
    const Outcome outcome = game.Run({"-runmod", "/no/such/folder"});
    ExpectACleanFailure(outcome, "/no/such/folder", "-runmod");
    EXPECT_EQ(outcome.log.find("*** CRASH ***\r\nMod not found: "), outcome.log.find("*** CRASH ***")) << outcome.log;
    // The stack shows where the failure was raised, not only main (which frames an optimised
    // build keeps is its own choice: any of the host's will do).
    EXPECT_NE(outcome.log.find("   at Zividuz::Engine::EngineSystem::"), std::string::npos) << outcome.log;
}

TEST(DamagedContent, TheCrashLogNamesTheReaderThatFoundTheDamage)
{
    GameCopy game;
    Spoil(game.Content("Fonts/DefaultFont.font"), Damage::EMPTY, 0);
    const Outcome outcome = game.Run({});
    EXPECT_NE(outcome.log.find("   at Framework::ContentReader::"), std::string::npos) << outcome.log;
}

TEST(HandEditedSettings, TheGameStartsAndTheSettingsFileIsKeptAsItWas)
{
    const std::string windowed = R"({"cfgVersion": "1", "video_fullscreen": "0", "video_resolution": ")";
    const std::string rest = R"(", "controls_kb_monster_roar": "R"})";
    const std::string texts[] = {
        // Window sizes that used to fail at every start.
        windowed + "1x2000" + rest,
        windowed + "4000x1" + rest,
        windowed + "-5x-3" + rest,
        // Values of the wrong kind, a byte-order mark, refused values.
        "\xEF\xBB\xBF" R"({"cfgVersion": "1", "future_setting": {"a": "b"}, "future_list": ["a"],)"
        R"( "audio_sound_volume": "loud", "video_resolution": "hugexhuge", "controls_kb_monster_roar": "R"})",
    };
    GameCopy game;
    for (const std::string& text : texts) {
        const Outcome outcome = game.Run({}, text);
        EXPECT_FALSE(outcome.signalled) << text;
        EXPECT_EQ(outcome.exitCode, 0) << text << "\n" << outcome.errors << "\n" << outcome.log;
        EXPECT_EQ(ReadFile(game.SettingsFile()), text);
        EXPECT_EQ(outcome.log.find("Game was closed unexpectedly!"), std::string::npos) << outcome.log;
    }
}
