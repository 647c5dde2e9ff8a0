/*
 * Tests the handling of workshop projects: their JSON record, cloning, the rules for tags and
 * names, upload progress, starting programs and the checks made before an upload. Tests that need
 * files run in a temporary working directory, so relative paths such as UserContent/p land there.
 * A started program runs alongside the test, so its output and its end are polled for with a time
 * limit.
 */
#include "Content/ContentForm.h"
#include "Content/Processes.h"
#include "Content/ProjectInfo.h"
#include "Content/UploadToWorkshopForm.h"
#include "JsonSerializer.h"
#include "TestSupport.h"
#include "Validation.h"

#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

using Oskvell::Validation;
using Oskvell::Content::ContentForm;
using Oskvell::Content::Processes;
using Oskvell::Content::ProjectInfo;
using Oskvell::Content::UploadToWorkshopForm;
using PlatformAPI::ItemVisibility;

namespace {

// A missing file reads as empty text, which WaitForLines relies on while the program has not
// written anything yet.
std::string ReadText(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

void WriteText(const std::filesystem::path& path, const std::string& text)
{
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // caller runs or reads it.
    std::ofstream(path, std::ios::binary) << text;
}

// Runs in a temporary working directory, as the tool runs in its install folder.
struct InTempDir : ::testing::Test {
    TestSupport::TempDir temp;
    // Read before the constructor body changes the directory. The destructor body goes back there
    // before temp is destroyed, so the process is not left inside a folder that is going away.
    std::filesystem::path before = std::filesystem::current_path();
    InTempDir() { std::filesystem::current_path(temp.Path()); }
    ~InTempDir() override { std::filesystem::current_path(before); }
};

// A program that writes each argument it was given on a line of its own to "args.txt".
void WriteRecordingStub(const std::filesystem::path& program)
{
    // The quoted "$@" keeps an argument with spaces or quotes in one piece, and printf writes it
    // without interpreting it. The output lands beside the program.
    WriteText(program, "#!/bin/sh\nfor a in \"$0\" \"$@\"; do printf '%s\\n' \"$a\"; done > \"" +
                           (program.parent_path() / "args.txt").string() + "\"\n");
    // Sets the execute permission, without which the script could not be started.
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

// Tries up to 500 times, 10 ms apart, so for about five seconds. It asks for a number of lines
// because the file may be seen half-written; an empty result means the time ran out.
std::vector<std::string> WaitForLines(const std::filesystem::path& file, std::size_t count)
{
    for (int i = 0; i < 500; ++i) {
        std::vector<std::string> lines;
        std::istringstream in(ReadText(file));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        if (lines.size() >= count)
            return lines;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

} // namespace

TEST(ProjectInfoTests, TheRecordKeepsItsKeysInOrderAndLeavesOutTheFolderAndReadOnly)
{
    // Without this option the keys could come out sorted, and the order check below would not
    // hold.
    VorluneJson::JsonSerializer serializer(VorluneJson::JsonOptions::DONT_SORT_KEYS);
    ProjectInfo project;
    project.directory = "UserContent/x";
    project.readOnly = true;
    project.tags = {"a"};
    const std::string text = serializer.Serialize(project);
    const std::vector<std::string> keys = {"\"id\"", "\"savePrefix\"", "\"firstLevel\"", "\"title\"",
                                           "\"description\"", "\"visibility\"", "\"tags\""};
    std::size_t at = 0;
    for (const std::string& key : keys) {
        // Each search starts where the previous key was found, so a key that is out of order fails
        // as if it were missing.
        const std::size_t found = text.find(key, at);
        ASSERT_NE(found, std::string::npos) << key << " in " << text;
        at = found;
    }
    EXPECT_EQ(text.find("directory"), std::string::npos) << text;
    EXPECT_EQ(text.find("readOnly"), std::string::npos) << text;
    // Neither field was set above, so these are the defaults, which are written out too.
    EXPECT_NE(text.find("\"my_mod_saves\""), std::string::npos);
    EXPECT_NE(text.find("\"my_level\""), std::string::npos);

    const ProjectInfo back = serializer.Deserialize<ProjectInfo>(text);
    EXPECT_EQ(back.visibility, ItemVisibility::Private);
    EXPECT_EQ(back.tags, std::vector<std::string>{"a"});
    // Both fields were set on the original but are not in the text, so they come back with their
    // defaults.
    EXPECT_EQ(back.directory, "");
    EXPECT_FALSE(back.readOnly);

    // Keys missing from the file keep their defaults; keys of the game's own are skipped.
    const ProjectInfo partial = serializer.Deserialize<ProjectInfo>(R"({"id": 77, "title": "T", "menuOffset": 3})");
    EXPECT_EQ(partial.id, 77u);
    EXPECT_EQ(partial.title, "T");
    EXPECT_EQ(partial.savePrefix, "my_mod_saves");
    EXPECT_EQ(partial.firstLevel, "my_level");
    EXPECT_EQ(partial.visibility, ItemVisibility::Private);
    // Visibility is stored as its number, here 3 for Unlisted.
    EXPECT_EQ(serializer.Deserialize<ProjectInfo>(R"({"visibility": 3})").visibility, ItemVisibility::Unlisted);
}

TEST(ProjectInfoTests, CloneToCopiesAllButReadOnlyIntoTheTargetsOwnList)
{
    ProjectInfo source;
    source.directory = "d";
    source.readOnly = true;
    source.id = 5;
    source.savePrefix = "p";
    source.firstLevel = "l";
    source.title = "t";
    source.description = "e";
    source.visibility = ItemVisibility::Public;
    source.tags = {"x", "y"};
    ProjectInfo target;
    const std::string* before = nullptr;
    // Room for four tags means that copying two needs no new allocation. The unchanged data
    // address below then shows that the target's list was filled in place and not replaced.
    target.tags.reserve(4);
    before = target.tags.data() ? &target.tags.data()[0] : nullptr;
    source.CloneTo(target);
    EXPECT_FALSE(target.readOnly);
    EXPECT_EQ(target.directory, "d");
    EXPECT_EQ(target.id, 5u);
    EXPECT_EQ(target.savePrefix, "p");
    EXPECT_EQ(target.firstLevel, "l");
    EXPECT_EQ(target.title, "t");
    EXPECT_EQ(target.description, "e");
    EXPECT_EQ(target.visibility, ItemVisibility::Public);
    EXPECT_EQ(target.tags, source.tags);
    EXPECT_EQ(target.tags.data(), before);
    // Growing the source must not show in the target, which proves that the lists are separate.
    source.tags.push_back("z");
    EXPECT_EQ(target.tags.size(), 2u);
}

TEST(ProjectInfoTests, VisibilityNames)
{
    EXPECT_EQ(ContentForm::VisibilityToString(ItemVisibility::Public), "Public");
    EXPECT_EQ(ContentForm::VisibilityToString(ItemVisibility::FriendsOnly), "Friends Only");
    EXPECT_EQ(ContentForm::VisibilityToString(ItemVisibility::Private), "Private");
    EXPECT_EQ(ContentForm::VisibilityToString(ItemVisibility::Unlisted), "Unlisted");
    // Numbers outside the four known values, on either side, give a fixed text instead of failing.
    EXPECT_EQ(ContentForm::VisibilityToString(static_cast<ItemVisibility>(4)), "Invalid");
    EXPECT_EQ(ContentForm::VisibilityToString(static_cast<ItemVisibility>(-1)), "Invalid");
}

TEST(ValidationTests, Tags)
{
    // The length limit is 255 units, not bytes: 255 euro signs take 765 bytes and still pass. The
    // empty tag passes as well, and a comma is refused although other punctuation is allowed.
    const struct {
        std::string tag;
        bool valid;
    } cases[] = {
        {"", true},
        {std::string(255, 'a'), true},
        {std::string(256, 'a'), false},
        {"a\tb", true},
        {"level pack", true},
        {"a,b", false},
        {"e\xCC\x81", false},            // combining acute accent (Mn)
        {"a\x01", false},                // control character
        {"\xC2\xBD", false},             // vulgar fraction one half (No)
        {"\xD9\xA3", true},              // Arabic-Indic digit three (Nd)
        {"\xC3\xA9t\xC3\xA9", true},     // letters beyond ASCII
        {"\xE2\x82\xAC 5!", true},       // currency symbol, punctuation
        {"\xC2\xA0\xC2\x85", true},      // no-break space, next line
        {"\xF0\x9F\x98\x80", false},     // beyond U+FFFF: a surrogate pair
        {"\xFF", false},                 // not UTF-8
        {std::string(85, 'a') + std::string(170 * 1, 'b'), true},
        {[] {
             std::string s;
             for (int i = 0; i < 255; ++i)
                 s += "\xE2\x82\xAC"; // 255 units of three bytes each
             return s;
         }(),
         true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Validation::ValidateTag(c.tag), c.valid) << c.tag;
}

TEST(ValidationTests, PrefixKeepsLettersDigitsAndUnderscores)
{
    std::string prefix = "My Mod-Saves!";
    Validation::SanitizePrefix(prefix);
    EXPECT_EQ(prefix, "MyModSaves");
    // The accented letter is removed here although tags accept it: a prefix keeps ASCII letters,
    // digits and underscores only.
    prefix = "a_1\xC3\xA9/..";
    Validation::SanitizePrefix(prefix);
    EXPECT_EQ(prefix, "a_1");
}

TEST(ValidationTests, ProjectDirectoryNames)
{
    const std::string longest(63, 'x');
    // The check's result is true when there is a problem, so good names expect false. Dots inside
    // a name are fine, while "." and ".." alone are refused; 63 characters is the longest name
    // allowed.
    for (const std::string& good : {std::string("MyProject"), std::string("my project 2"), std::string("a.b-c_d"), longest})
        EXPECT_FALSE(Validation::CheckProjectDirectoryName(good)) << good;
    for (const std::string_view bad : {"", ".", "..", "../x", "a/b", "/tmp/x", "a\\b", "x\"y", "\xC3\xA9", "a\nb"})
        EXPECT_TRUE(Validation::CheckProjectDirectoryName(bad)) << bad;
    EXPECT_TRUE(Validation::CheckProjectDirectoryName(std::string(64, 'x')));
}

TEST(UploadStatusTests, ProgressIsZeroWhileTheTotalIsZero)
{
    Oskvell::Content::UploadToWorkshopStatus status;
    // With a total of 0 there is nothing to divide by, so progress stays 0 even though 5 bytes are
    // reported.
    status.UpdateProgress("Preparing...", 5, 0);
    EXPECT_EQ(status.Progress, 0.0f);
    status.UpdateProgress("Uploading...", 1, 4);
    EXPECT_FLOAT_EQ(status.Progress, 0.25f);
    status.Reset();
    EXPECT_EQ(status.CurrentStage, "Idle.");
    // Reset leaves a total of 1, not 0, which is usable as a divisor.
    EXPECT_EQ(status.BytesTotal, 1u);
    EXPECT_FALSE(status.error.IsError());
}

TEST_F(InTempDir, AStartedProgramGetsTheFolderAsOneUnchangedArgumentAndIsReaped)
{
    const std::filesystem::path program = temp.Path() / "Vorlune";
    WriteRecordingStub(program);
    // The space and the quotes would split or change the argument if it went through a shell
    // command line unescaped.
    const std::string folder = (temp.Path() / "UserContent" / "my \"odd\" mod").string();
    Processes::StartDetached(program, {"-runmod", folder});
    const auto lines = WaitForLines(temp.Path() / "args.txt", 3);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], program.string());
    EXPECT_EQ(lines[1], "-runmod");
    EXPECT_EQ(lines[2], folder);
    // All the lines can be there before the process has ended, so reaping is repeated until the
    // count drops, again for about five seconds at most.
    for (int i = 0; i < 500 && Processes::RunningCount() > 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        Processes::ReapFinished();
    }
    EXPECT_EQ(Processes::RunningCount(), 0u);
}

TEST_F(InTempDir, AMissingProgramFailsWithTheSystemsMessage)
{
    try {
        // No program was written to the folder, so the start itself must throw; the message has to
        // name both the system's reason and the program.
        Processes::StartDetached(temp.Path() / "Vorlune", {"-runmod", "x"});
        FAIL() << "started";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("Vorlune"), std::string::npos) << e.what();
    }
}

TEST_F(InTempDir, AnUploadIsCheckedLocallyFirst)
{
    std::filesystem::create_directories("UserContent/p");
    ProjectInfo project;
    project.directory = "UserContent/p";
    project.title = "T";
    // Captures the project by reference and checks again on each call, so later edits to the
    // project and its files are seen.
    const auto problems = [&] { return UploadToWorkshopForm::CheckProject(project); };
    ASSERT_EQ(problems().size(), 1u);
    EXPECT_EQ(problems()[0], "image.png is missing; the preview image must be a PNG of at most 1 MiB.");

    // A valid picture passes.
    const std::vector<std::uint8_t> rgba(4 * 4 * 4, 200);
    // The last argument is the length of a row in bytes: 4 pixels of 4 bytes each.
    stbi_write_png("UserContent/p/image.png", 4, 4, 4, rgba.data(), 16);
    EXPECT_TRUE(problems().empty());

    // Every problem at once.
    project.title = "";
    // One byte over the limit of 1023; the last tag below is likewise one over its limit of 255.
    project.description = std::string(1024, 'd');
    project.tags = {"ok", "a,b", std::string(256, 't')};
    auto found = problems();
    // Title, description and two tags; the valid picture adds nothing. Tags are numbered from 1,
    // so "a,b" is reported as tag 2.
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0], "The title is empty; a workshop item needs one.");
    EXPECT_EQ(found[1], "The description is 1024 bytes; it must be at most 1023.");
    EXPECT_NE(found[2].find("Tag 2 "), std::string::npos);
    EXPECT_NE(found[3].find("Tag 3 "), std::string::npos);
    project.title = std::string(128, 't');
    project.description = std::string(1023, 'd');
    project.tags.clear();
    ASSERT_EQ(problems().size(), 1u);
    EXPECT_EQ(problems()[0], "The title is 128 bytes; it must be at most 127.");
    // Exactly at the limit, so from here on the picture is the only problem left.
    project.title = std::string(127, 't');

    WriteText("UserContent/p/image.png", "not a picture");
    ASSERT_EQ(problems().size(), 1u);
    EXPECT_EQ(problems()[0], "image.png is not a PNG picture that can be read; the preview image must be one.");
    // These bytes are no PNG either, but only the size is reported. The product is cut to 1677721
    // bytes, which the message rounds to 1.6 MiB.
    WriteText("UserContent/p/image.png", std::string(static_cast<std::size_t>(1.6 * 1024 * 1024), 'x'));
    ASSERT_EQ(problems().size(), 1u);
    EXPECT_EQ(problems()[0], "image.png is 1.6 MiB; the preview image must be at most 1 MiB.");

    project.directory = "UserContent/gone";
    // A missing folder is the single problem reported, with no second message about its picture.
    // The text gives the full path although the project holds a relative one.
    ASSERT_EQ(problems().size(), 1u);
    EXPECT_EQ(problems()[0], "The project folder \"" + (temp.Path() / "UserContent/gone").string() + "\" does not exist.");
}
