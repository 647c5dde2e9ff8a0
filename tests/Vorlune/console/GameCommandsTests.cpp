/*
 * Feeds typed command lines to the real command parser and checks two things about each: the lines
 * printed and the requests made of the game. The fixture joins the commands to a host that writes
 * each request down as text, to a real settings file in a temporary data folder and to a small
 * content folder for level names. Run takes the printed lines and Calls takes the recorded
 * requests, so a check sees what happened since the last one. The order in the tests is therefore
 * Run first, then Calls.
 */
#include "CommandTestSupport.h"

#include "engine/configuration/ConfigurationFile.h"
#include "engine/console/GameCommands.h"
#include "scene/LevelException.h"
#include "scene/reader/LevelFiles.h"

#include "PlatformExceptions.h"
#include "TestSupport.h"
#include "desktop/PlatformDesktop.h"
#include "desktop/StorageDesktop.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace ConsoleTesting;
namespace fs = std::filesystem;
namespace Scene = Zividuz::Scene;

namespace {

// Records every operation the commands ask of the game, as text.
struct RecordingHost : IGameCommandsHost {
    // Kept in order of arrival. One command may leave several entries, as debug does with
    // "debug_info 1" and "graph 1".
    std::vector<std::string> calls;
    // Borrowed from the fixture, which owns the file. Null means a game without a settings file,
    // and the last test sets it so.
    ConfigurationFile* settings = nullptr;
    fs::path contentRoot;
    // The answer of IsLevelRunning, which decides whether next_level asks for anything.
    bool levelRunning = false;

    void Call(std::string text) { calls.push_back(std::move(text)); }
    // One digit per flag lets SetResolution join two of them: full off and vsync on become "01".
    static std::string On(bool on) { return on ? "1" : "0"; }

    Logger* Log() override { return nullptr; }
    void SetScalingMode(PixelScalingMode mode) override { Call("filter " + std::string(PixelScalingModeName(mode))); }
    void SetTimeScale(double scale) override { Call("time_scale " + Out::ToText(scale)); }
    void PrintObjects() override { Call("print_objects"); }
    void PrintOverworld() override { Call("print_overworld"); }
    std::string Version() override { return "1.2.3"; }
    void SetResolution(int32_t w, int32_t h, bool full, bool vsync) override
    {
        Call("resolution " + std::to_string(w) + "x" + std::to_string(h) + " " + On(full) + On(vsync));
    }
    void SetNativeResolution(bool vsync) override { Call("native " + On(vsync)); }
    void SetDebugInfo(bool on) override { Call("debug_info " + On(on)); }
    void SetGraphVisible(bool on) override { Call("graph " + On(on)); }
    void SetMusicDebugInfo(bool on) override { Call("music_debug " + On(on)); }
    void SetHUDEnabled(bool on) override { Call("hud " + On(on)); }
    void SetCursorVisible(bool on) override { Call("cursor " + On(on)); }
    // Lets the real level lookup judge the name and turns its exception into the text of the
    // refusal. An empty result means the name is accepted. The resolved path is thrown away, and a
    // level that does not exist still counts as accepted.
    std::optional<std::string> LevelNameRefusal(const std::string& name) override
    {
        Scene::Reader::LevelFiles files;
        files.contentRoot = contentRoot;
        try {
            (void)files.Resolve(name + ".json", Scene::Reader::LevelFiles::Kind::LEVEL, "the console");
            return std::nullopt;
        } catch (const Scene::LevelException& e) {
            return e.what();
        }
    }
    void LoadLevel(const std::string& name) override { Call("load_level " + name); }
    void EditLevel(const std::string& name) override { Call("edit_level " + name); }
    bool IsLevelRunning() override { return levelRunning; }
    void BeatLevel(const std::string& name) override { Call("beat " + name); }
    void LoadMenu() override { Call("load_menu"); }
    // A fixed text that get_local_dir can be compared with on any machine.
    std::string LocalDataDirectory() override { return "/home/player/.local/share/Vorlune"; }
    ConfigurationFile* Settings() override { return settings; }
    int64_t GeneratorCacheSize() override { return 123456; }
    // Writes the mode as its number, so the expected texts depend on the order of the enumeration:
    // REAL_POSITION is 0 and CAPTURED is 1.
    void SetMouseCaptureMode(MouseCaptureMode mode) override { Call("mouse " + std::to_string(static_cast<int>(mode))); }
    int64_t CollectGarbage() override { return 4096; }
    void Exit() override { Call("exit"); }
};

// The order of the members matters. The settings file works on the storage of platform, and the
// host points at the settings file, so each is declared after what it uses and is destroyed before
// it.
struct CommandsFixture : testing::Test, CommandLineFixture {
    TestSupport::TempDir temp;
    std::unique_ptr<PlatformAPI::PlatformDesktop> platform;
    std::unique_ptr<ConfigurationFile> settings;
    RecordingHost host;
    RecordedLines out;
    GameCommands commands{host, line};

    CommandsFixture()
    {
        PlatformAPI::DesktopOptions options;
        // Puts the data folder under the temporary directory, which keeps the tests away from the
        // settings of whoever runs them.
        options.dataRoot = temp.Path() / "data";
        options.storefronts.emplace();
        platform = std::make_unique<PlatformAPI::PlatformDesktop>(std::move(options));
        settings = std::make_unique<ConfigurationFile>(platform->Storage(), SettingsDefaults{});
        host.settings = settings.get();
        host.contentRoot = temp.Path() / "Content";
        fs::create_directories(host.contentRoot / "Levels" / "world");
        // The stream is a temporary, so the file is closed and complete at the end of the
        // statement.
        std::ofstream(host.contentRoot / "Levels" / "world" / "a.json") << "{}";
        // Lies inside Content but outside Levels. A refusal of "../secret" is then about where the
        // file is, not about a missing file.
        std::ofstream(temp.Path() / "Content" / "secret.json") << "{}";
    }
    std::vector<std::string> Run(std::string_view text)
    {
        commands.Parser().OnCommandEnter(line, std::string(text));
        return out.Take();
    }
    // Leaves the host's list empty, so requests cannot leak from one check into the next.
    std::vector<std::string> Calls() { return std::exchange(host.calls, {}); }
};

using Lines = std::vector<std::string>;

} // namespace

// The order is compared as well as the names, because help prints them in this order: set_setting
// is the 26th name and so opens the sixth row of five.
TEST_F(CommandsFixture, TheThirtyCommandsInTheirOrder)
{
    EXPECT_EQ(commands.Parser().GetMnemonics(),
              (Lines{"help", "set_filtering", "set_time_scale", "print_objects", "print_overworld", "get_version",
                     "set_resolution", "set_debug_info", "set_graph", "debug", "set_native_res", "load_level",
                     "next_level", "set_music_debug", "load_menu", "set_hud", "set_cursor", "edit_level",
                     "get_local_dir", "list_settings", "list_keyboard", "list_gamepad", "list_mouse",
                     "list_analog_2d", "get_setting", "set_setting", "get_cache_size", "set_mouse_mode", "gc",
                     "exit"}));
}

// Each row holds a command line, the lines it must print and the requests it must make. Checking
// both shows that a command with a bad argument prints its error and does not reach the game.
TEST_F(CommandsFixture, CommandsReachTheGameAndWriteTheirLines)
{
    // The time scale is held between 0.01 and 20, so 100 becomes 20 while 0 and -3 become 0.01.
    // Switches take an integer and treat any tried value other than 0 as on: "set_cursor 5" gives
    // "cursor 1", but "true" is refused. Mode names are matched without regard to case and a
    // number is not accepted for them, whereas the command name given to help must match in case.
    const struct {
        const char* text;
        Lines lines;
        Lines calls;
    } cases[] = {
        {"set_time_scale 0.5", {}, {"time_scale 0.5"}},
        {"set_time_scale 100", {}, {"time_scale 20"}},
        {"set_time_scale 0", {}, {"time_scale 0.01"}},
        {"set_time_scale -3", {}, {"time_scale 0.01"}},
        {"set_time_scale abc", {"ERROR: An exception occured: Argument 1 expects float."}, {}},
        {"set_filtering crt_effect", {}, {"filter CRT_EFFECT"}},
        {"set_filtering soft",
         {"ERROR: An exception occured: Argument 1 expects CRISPY_PIXELS, STRETCHED_PIXELS, CRT_EFFECT"},
         {}},
        {"set_hud true", {"ERROR: An exception occured: Argument 1 expects integer."}, {}},
        {"set_hud 1", {}, {"hud 1"}},
        {"set_hud 0", {}, {"hud 0"}},
        {"set_cursor 5", {}, {"cursor 1"}},
        {"set_debug_info 0", {}, {"debug_info 0"}},
        {"set_graph 1", {}, {"graph 1"}},
        {"debug", {}, {"debug_info 1", "graph 1"}},
        {"set_music_debug 2", {}, {"music_debug 1"}},
        {"set_resolution 1280 720 0 1", {}, {"resolution 1280x720 01"}},
        {"set_resolution 1280 720 0", {"ERROR: Command set_resolution expects 4 arguments, got 3"}, {}},
        {"set_native_res 1", {}, {"native 1"}},
        {"load_menu", {}, {"load_menu"}},
        {"print_objects", {}, {"print_objects"}},
        {"print_overworld", {}, {"print_overworld"}},
        {"get_version", {"1.2.3"}, {}},
        {"get_local_dir", {"/home/player/.local/share/Vorlune"}, {}},
        {"get_cache_size", {"Estimated level generator's cache size [bytes]: 123456"}, {}},
        {"set_mouse_mode real_position", {"Mouse capture mode: REAL_POSITION"}, {"mouse 0"}},
        {"set_mouse_mode CAPTURED", {"Mouse capture mode: CAPTURED"}, {"mouse 1"}},
        {"set_mouse_mode 7", {"ERROR: An exception occured: Argument 1 expects REAL_POSITION, CAPTURED"}, {}},
        {"gc", {"Freed bytes: 4096"}, {}},
        {"exit", {}, {"exit"}},
        {"help LOAD_LEVEL", {"Unknown command: LOAD_LEVEL"}, {}},
        {"help gc", {"gc \u0380\u0370"}, {}},
        {"help load_level", {"load_level \u0380[\u0370file_name\u0380:\u03A0string\u0380]\u0370"}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(c.text), c.lines) << c.text;
        // Taken on every row, even where nothing is expected, so that an unwanted request is
        // reported against the command that caused it.
        EXPECT_EQ(Calls(), c.calls) << c.text;
    }
}

// What counts is where the path ends, not whether it contains "..": "world/../world/a" stays
// inside Levels and passes, "world/../../secret" climbs one folder too far, and "/etc/passwd" is
// absolute.
TEST_F(CommandsFixture, LevelNamesMustStayInsideTheLevelsFolder)
{
    const struct {
        const char* text;
        const char* call; // null: refused, with one error line
    } cases[] = {
        {"load_level world/a", "load_level world/a"},
        {"load_level not_there", "load_level not_there"}, // the loader reports a missing level
        {"edit_level world/../world/a", "edit_level world/../world/a"},
        {"load_level ../secret", nullptr},
        {"load_level world/../../secret", nullptr},
        {"edit_level /etc/passwd", nullptr},
    };
    for (const auto& c : cases) {
        const Lines lines = Run(c.text);
        // An accepted name reaches the host exactly as typed, dots included, and prints nothing.
        if (c.call) {
            EXPECT_EQ(lines, Lines{}) << c.text;
            EXPECT_EQ(Calls(), Lines{c.call}) << c.text;
        } else {
            // Stops the test here if nothing was printed, since the checks below read lines[0].
            ASSERT_EQ(lines.size(), 1u) << c.text;
            EXPECT_TRUE(lines[0].starts_with("ERROR: The file name \"")) << lines[0];
            EXPECT_NE(lines[0].find("must stay inside"), std::string::npos) << lines[0];
            // A refusal has to hold back the request too, not just print an error.
            EXPECT_EQ(Calls(), Lines{}) << c.text;
        }
    }
}

// Without a running level the command is silent: no error line and no request.
TEST_F(CommandsFixture, NextLevelDoesNothingWithoutARunningLevel)
{
    EXPECT_EQ(Run("next_level world/a"), Lines{});
    EXPECT_EQ(Calls(), Lines{});
    host.levelRunning = true;
    EXPECT_EQ(Run("next_level world/a"), Lines{});
    EXPECT_EQ(Calls(), Lines{"beat world/a"});
    // The name rule holds for next_level as well. A level is running here, yet the bad name gives
    // one error line and no beat request.
    EXPECT_EQ(Run("next_level ../secret").size(), 1u);
    EXPECT_EQ(Calls(), Lines{});
}

// Thirty names at five to a row make six full rows, each 5 x 20 = 100 characters long. The blanks
// after the last name belong to the row.
TEST_F(CommandsFixture, HelpListsTheNamesFiveToARowOfTwentyCharacterCells)
{
    const Lines lines = Run("help");
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "help                set_filtering       set_time_scale      print_objects       "
                        "print_overworld     ");
    for (const std::string& row : lines)
        EXPECT_EQ(row.size(), 100u) << row;
    EXPECT_TRUE(lines[5].starts_with("set_setting         get_cache_size"));
}

// These lists use cells of 25 characters, four to a row. The five mouse buttons therefore give one
// full row and a second with a single name, and that short row is not padded further.
TEST_F(CommandsFixture, KeyListsShowOneKindOfKey)
{
    const Lines pad = Run("list_gamepad");
    ASSERT_EQ(pad.size(), 7u);
    EXPECT_EQ(pad[0], "DPadUp                   DPadDown                 DPadLeft                 "
                      "DPadRight                ");
    EXPECT_EQ(pad[6], "LeftThumbstickDown       ");
    EXPECT_EQ(Run("list_mouse"), (Lines{"LeftMouseButton          MiddleMouseButton        RightMouseButton         "
                                        "XButton1                 ",
                                        "XButton2                 "}));
    EXPECT_EQ(Run("list_analog_2d"), (Lines{"MouseMove                LeftStickMove            RightStickMove           "
                                            "DPadMove                 "}));
    const Lines keys = Run("list_keyboard");
    ASSERT_FALSE(keys.empty());
    // The rows are joined so that one search covers the whole list. The blank in "OemTilde " and
    // "None " comes from the padding and marks the end of a name.
    std::string all;
    for (const std::string& row : keys)
        all += row;
    EXPECT_NE(all.find("OemTilde "), std::string::npos);
    EXPECT_EQ(all.find("None "), std::string::npos);
    EXPECT_EQ(all.find("_"), std::string::npos);
    EXPECT_EQ(all.find("DPadUp"), std::string::npos);
}

TEST_F(CommandsFixture, DisplayStringsFillsRowsCellByCell)
{
    const std::string wide(45, 'w'); // three cells of 20
    // The 18 letters b take two cells, so the first row is full after 1 + 2 + 1 + 1 = 5 cells and
    // e moves to the next. The second row ends after f, at 40 characters.
    GameCommands::DisplayStrings({"a", std::string(18, 'b'), "c", "d", "e", "f"}, 20, 5);
    EXPECT_EQ(out.Take(), (Lines{"a                   " + std::string(18, 'b') + std::string(22, ' ') +
                                     "c                   d                   ",
                                 "e                   f                   "}));
    // A text wider than a row starts a row of its own, after an empty line when it comes first.
    GameCommands::DisplayStrings({std::string(120, 'x'), "a"}, 20, 5);
    const Lines lines = out.Take();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "");
    // A text that is an exact multiple of the cell width still gets a cell of blanks: 120 letters
    // fill six cells and are padded to 140.
    EXPECT_EQ(lines[1].size(), 140u); // seven cells
    EXPECT_EQ(lines[2], "a                   ");
    // An empty list prints nothing at all, not even an empty line.
    GameCommands::DisplayStrings({}, 20, 5);
    EXPECT_EQ(out.Take(), Lines{});
}

// Follows a setting through listing, reading and writing, then checks that an unknown name and an
// unfit value are both refused.
TEST_F(CommandsFixture, SettingsAreListedReadAndWritten)
{
    // The argument filters by part of the name. Cells are 50 characters wide here, so two names
    // make a row of 100.
    EXPECT_EQ(Run("list_settings volume"),
              Lines{"audio_sound_volume                                audio_music_volume                                "});
    // The expected value is read from the settings object, so the test does not depend on what the
    // default is.
    EXPECT_EQ(Run("get_setting video_vsync"), Lines{settings->GetSetting("video_vsync").value()});
    EXPECT_EQ(Run("get_setting no_such"), Lines{"ERROR: Setting doesn't exist: no_such"});

    EXPECT_EQ(Run("set_setting audio_music_volume 3"), Lines{"Setting changed!"});
    EXPECT_EQ(settings->GetSetting("audio_music_volume"), "3");
    EXPECT_FALSE(settings->IsUnsaved());
    // A second object on the same storage shares no memory with the first, so what it returns
    // after Load shows what was written.
    ConfigurationFile reread(platform->Storage(), SettingsDefaults{});
    reread.Load();
    EXPECT_EQ(reread.GetSetting("audio_music_volume"), "3");

    // An unknown name and a value that does not fit share one message, with the value first and
    // the name second.
    EXPECT_EQ(Run("set_setting no_such 3"), Lines{"ERROR: Can't set value 3 to no_such"});
    EXPECT_EQ(Run("set_setting audio_music_volume loud"), Lines{"ERROR: Can't set value loud to audio_music_volume"});
}

TEST_F(CommandsFixture, AFailedWriteIsNotReportedAsAChange)
{
    // Fails the write at the replace step and lets the other steps of the commit pass.
    platform->DesktopStorage().SetCommitHook([](PlatformAPI::CommitStep step, const fs::path&) {
        if (step == PlatformAPI::CommitStep::ReplaceItem)
            throw PlatformAPI::PlatformIOException("disk full");
    });
    const Lines lines = Run("set_setting audio_music_volume 2");
    // The hook has to go before the last command of the test, which expects the same write to
    // succeed.
    platform->DesktopStorage().SetCommitHook({});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("disk full"), std::string::npos) << lines[0]; // Apply's own line
    EXPECT_EQ(lines[1], "ERROR: Can't set value 2 to audio_music_volume");
    // Repeating the same value must write it and report success, so the failed attempt may not
    // leave the setting looking as if it were already done.
    EXPECT_EQ(Run("set_setting audio_music_volume 2"), Lines{"Setting changed!"});
}

TEST_F(CommandsFixture, WithoutSettingsTheSettingsCommandsSaySo)
{
    // Clears just the host's pointer; the fixture still owns the file.
    host.settings = nullptr;
    EXPECT_EQ(Run("get_setting video_vsync"), Lines{"ERROR: An exception occured: There is no settings file."});
}
