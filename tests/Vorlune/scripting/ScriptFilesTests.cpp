// What a script file's bytes read as, the confined Scripts/ and General/ look-ups, the entries'
// colours, and that every shipped level has its script.
#include "scripting/graph/ScriptError.h"
#include "scripting/graph/ScriptText.h"

#include "engine/console/ConsoleDisplay.h"
#include "scene/LevelException.h"
#include "scene/reader/LevelFiles.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using Zividuz::Scene::Reader::LevelFiles;
using Zividuz::Scripting::ScriptText;
using namespace std::string_literals;

// Byte strings with NULs need the s suffix: a plain literal would end at its first NUL on becoming
// a std::string, so "x\0\xE9\0" would shrink to "x". The name ends up in the test's own name, so
// it has to be unique and made of letters, digits or underscores.
struct Encoding {
    const char* name;
    std::string bytes;
    std::string text;
};

class ScriptTextCases : public testing::TestWithParam<Encoding> {};

// Traced for the surrogate pair: FF FE marks little-endian UTF-16, 34 D8 1E DD reads as D834 DD1E,
// and 0x10000 + 0x34 * 0x400 + 0x11E is 0x1D11E, which is F0 9D 84 9E in UTF-8. The UTF-32 mark FF
// FE 00 00 begins with the UTF-16 one, so the longer mark has to win. The unit beyond Unicode is
// 0x110000, one past the last code point.
TEST_P(ScriptTextCases, ReadsAsUtf8)
{
    EXPECT_EQ(ScriptText::Decode(GetParam().bytes), GetParam().text);
}

// "é" is U+00E9, "𝄞" U+1D11E (a surrogate pair in UTF-16), U+FFFD is EF BF BD.
INSTANTIATE_TEST_SUITE_P(
    Cases, ScriptTextCases,
    testing::Values(
        Encoding{"PlainUtf8", "a = \xC3\xA9;", "a = \xC3\xA9;"},
        Encoding{"Utf8MarkSkipped", "\xEF\xBB\xBFx;", "x;"},
        Encoding{"Utf16LittleEndian", "\xFF\xFE" "x\0\xE9\0"s, "x\xC3\xA9"},
        Encoding{"Utf16BigEndian", "\xFE\xFF" "\0x\0\xE9"s, "x\xC3\xA9"},
        Encoding{"Utf16SurrogatePair", "\xFF\xFE" "\x34\xD8\x1E\xDD"s, "\xF0\x9D\x84\x9E"},
        Encoding{"Utf16LoneSurrogate", "\xFF\xFE" "\x34\xD8" "x\0"s, "\xEF\xBF\xBDx"},
        Encoding{"Utf16OddByteLeft", "\xFF\xFE" "x\0y"s, "x\xEF\xBF\xBD"},
        Encoding{"Utf32LittleEndian", "\xFF\xFE\0\0" "x\0\0\0\x1E\xD1\x01\0"s, "x\xF0\x9D\x84\x9E"},
        Encoding{"Utf32BigEndian", "\0\0\xFE\xFF" "\0\0\0x"s, "x"},
        Encoding{"Utf32BeyondUnicode", "\xFF\xFE\0\0" "\0\0\x11\0"s, "\xEF\xBF\xBD"},
        Encoding{"InvalidUtf8BytesBecomeReplacements", "a\xFF\xC3" "b", "a\xEF\xBF\xBD\xEF\xBF\xBD" "b"},
        Encoding{"Empty", "", ""}),
    [](const testing::TestParamInfo<Encoding>& info) { return std::string(info.param.name); });

void Write(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // look-up follows. Binary mode keeps the bytes as given.
    std::ofstream(path, std::ios::binary) << text;
}

TEST(ScriptFiles, ScriptsAndGeneralNamesStayInTheirFoldersAndTheModsFileComesFirst)
{
    TestSupport::TempDir dir;
    LevelFiles files;
    files.contentRoot = dir.Path() / "Content";
    Write(files.contentRoot / "Scripts/level.vgs", "game");
    Write(files.contentRoot / "Scripts/only_game.vgs", "game");
    Write(files.contentRoot / "General/autoexec.vgs", "game");
    Write(files.contentRoot / "Levels/level.json", "{}");
    const fs::path mod = dir.Path() / "mod";
    Write(mod / "Scripts/level.vgs", "mod");
    files.modRoot = mod;

    // level.vgs exists under both roots, so this shows the order of the look-up; the next one
    // falls back to the game's folder because the mod has no such file.
    EXPECT_EQ(files.Find("level.vgs", LevelFiles::Kind::SCRIPT, "t"), (mod / "Scripts/level.vgs").lexically_normal());
    EXPECT_EQ(files.Find("only_game.vgs", LevelFiles::Kind::SCRIPT, "t"),
              (files.contentRoot / "Scripts/only_game.vgs").lexically_normal());
    EXPECT_EQ(files.Find("autoexec.vgs", LevelFiles::Kind::GENERAL, "t"),
              (files.contentRoot / "General/autoexec.vgs").lexically_normal());
    // A proper name that no folder holds is an ordinary miss and gives nullopt, unlike the names
    // further down, which throw.
    EXPECT_EQ(files.Find("nothing.vgs", LevelFiles::Kind::SCRIPT, "t"), std::nullopt);
    // A script's folder is not the levels' folder.
    EXPECT_EQ(files.Find("level.json", LevelFiles::Kind::SCRIPT, "t"), std::nullopt);

    // The first and third names lead to files written above, so the refusal cannot be mistaken for
    // a missing file. The others are an absolute path and an empty name.
    for (const char* name : {"../Levels/level.json", "/etc/passwd", "a/../../General/autoexec.vgs", ""})
        EXPECT_THROW(files.Find(name, LevelFiles::Kind::SCRIPT, "t"), Zividuz::Scene::LevelException) << name;
    EXPECT_THROW(files.Find("../Scripts/level.vgs", LevelFiles::Kind::GENERAL, "t"), Zividuz::Scene::LevelException);

    // A link inside the folder that leads out of it is refused too.
    Write(dir.Path() / "outside.vgs", "secret");
    // The link's own path has no ".." in it, so a check of the text alone would let it through;
    // the target has to be resolved.
    fs::create_symlink(dir.Path() / "outside.vgs", files.contentRoot / "Scripts/linked.vgs");
    EXPECT_THROW(files.Find("linked.vgs", LevelFiles::Kind::SCRIPT, "t"), Zividuz::Scene::LevelException);
}

TEST(ScriptFiles, ErrorsAreRedAndWarningsYellowWithTheirColourSwitchFirst)
{
    using Zividuz::Scripting::ScriptError;
    const auto error = ScriptError::Make("Error at 3: bad", ScriptError::red, "trace");
    // The literal is split because a hex escape takes every hex digit after it: "\x80" directly
    // before "Error" would read as \x80E.
    EXPECT_EQ(error.consoleMessage, "\xEE\x83\x80" "Error at 3: bad") << "U+E0C0";
    EXPECT_EQ(error.scriptMessage, "Error at 3: bad");
    EXPECT_EQ(error.stackTrace, "trace");
    EXPECT_EQ(error.colour, Zividuz::Engine::ConsoleDisplay::ColorFromConsoleColor(12));
    const auto warning = ScriptError::Make("[Warning at 2]: w", ScriptError::yellow);
    EXPECT_EQ(warning.consoleMessage, "\xEE\x83\xA0" "[Warning at 2]: w") << "U+E0E0";
    EXPECT_EQ(warning.stackTrace, "");
    EXPECT_NE(warning.colour, error.colour);
}

TEST(ScriptFiles, EveryShippedLevelHasItsScript)
{
    const fs::path content = TestSupport::SourceDir() / "Content";
    int levels = 0;
    for (const auto& entry : fs::directory_iterator(content / "Levels")) {
        if (entry.path().extension() != ".json")
            continue;
        ++levels;
        const fs::path script = content / "Scripts" / (entry.path().stem().string() + ".vgs");
        EXPECT_TRUE(fs::is_regular_file(script)) << script;
    }
    // Without a lower bound, a folder with no levels would pass, as the loop would check nothing.
    EXPECT_GE(levels, 3);
}

} // namespace
