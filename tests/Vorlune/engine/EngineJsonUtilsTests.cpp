/*
 * Checks reading settings from JSON files in several encodings, and what happens when a file
 * cannot be read. Each test writes its files into a temporary folder and reads them through one
 * JsonUtils object, so state carried over between reads would show up. The failure test also
 * compares the number of open files before and after.
 */
#include "JsonException.h"
#include "TestSupport.h"
#include "engine/content/JsonUtils.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace EngineJsonTestTypes {
// The parent pointer makes the type nest in itself, which lets a test read an object within an
// object.
struct ModSettings {
    std::string title;
    int32_t version = 0;
    std::unique_ptr<ModSettings> parent;
    static void Describe(Reflection::TypeBuilder<ModSettings>& type)
    {
        type.Name("EngineJsonTestTypes.ModSettings", Reflection::Module{"EngineJsonTests", "1.0.0.0"});
        type.Field("title", &ModSettings::title);
        type.Field("version", &ModSettings::version);
        type.Field("parent", &ModSettings::parent);
    }
};
} // namespace EngineJsonTestTypes

using EngineJsonTestTypes::ModSettings;
using Zividuz::Engine::JsonUtils;

namespace {

void WriteFile(const std::filesystem::path& path, std::string_view bytes)
{
    // The length is passed explicitly because the UTF-16 and UTF-32 texts contain zero bytes.
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Counts this process's open file descriptors through /proc, so it needs Linux. The listing's own
// descriptor is counted each time and cancels out when two results are compared.
std::size_t OpenFiles()
{
    std::size_t count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

} // namespace

TEST(EngineJsonUtils, ByteOrderMarksAreHonoured)
{
    TestSupport::TempDir dir;
    // The title holds é twice, once as a JSON escape and once as raw UTF-8 bytes, and both must
    // come out the same.
    const std::string plain = "{\"title\": \"Caf\\u00e9 \xC3\xA9\", \"version\": 3}";
    std::string utf16le = "\xFF\xFE";
    std::string utf16be = "\xFE\xFF";
    const std::u16string units = u"{\"title\": \"Caf\u00e9 \u00e9\", \"version\": 3}";
    for (char16_t unit : units) {
        // Each unit is split by hand, low byte first for little endian: é is 00E9, written as E9
        // 00 here and as 00 E9 for big endian.
        utf16le += static_cast<char>(unit & 0xFF);
        utf16le += static_cast<char>(unit >> 8);
        utf16be += static_cast<char>(unit >> 8);
        utf16be += static_cast<char>(unit & 0xFF);
    }
    // The length of 4 is needed since the mark contains zero bytes, at which a plain literal would
    // end. This mark also begins with the UTF-16 one, FF FE, so a reader has to tell the two apart
    // by the bytes after it.
    std::string utf32le("\xFF\xFE\0\0", 4);
    std::string utf32be("\0\0\xFE\xFF", 4);
    for (char32_t c : std::u32string(U"{\"title\": \"Caf\u00e9 \u00e9\", \"version\": 3}")) {
        for (int byte = 0; byte < 4; ++byte) {
            utf32le += static_cast<char>((c >> (8 * byte)) & 0xFF);
            utf32be += static_cast<char>((c >> (8 * (3 - byte))) & 0xFF);
        }
    }
    const std::pair<std::string, std::string> files[] = {
        {"plain.json", plain},
        {"bom.json", "\xEF\xBB\xBF" + plain},
        {"le.json", utf16le},
        {"be.json", utf16be},
        {"le32.json", utf32le},
        {"be32.json", utf32be},
    };
    JsonUtils utils;
    for (const auto& [name, bytes] : files) {
        WriteFile(dir.Path() / name, bytes);
        const auto settings = utils.ReadJsonFromFile<ModSettings>(dir.Path() / name);
        EXPECT_EQ(settings.title, "Caf\xC3\xA9 \xC3\xA9") << name;
        EXPECT_EQ(settings.version, 3) << name;
    }
    // Keys are written in alphabetical order, not in the order Describe lists them, and a null
    // parent is written out instead of skipped.
    EXPECT_EQ(utils.WriteJson(ModSettings{"t", 1, nullptr}), "{\n  \"parent\": null,\n  \"title\": \"t\",\n  \"version\": 1\n}");
    EXPECT_EQ(utils.ReadJson<ModSettings>(R"({"version": 5})").version, 5);
}

TEST(EngineJsonUtils, ReadsAreIndependentAndFailuresLeaveNothingOpen)
{
    TestSupport::TempDir dir;
    WriteFile(dir.Path() / "a.json", R"({"title": "a", "parent": {"title": "pa"}})");
    WriteFile(dir.Path() / "b.json", R"({"version": 2})");
    WriteFile(dir.Path() / "bad.json", R"({"title": "a" "x"})");
    JsonUtils utils;
    const auto a = utils.ReadJsonFromFile<ModSettings>(dir.Path() / "a.json");
    const auto b = utils.ReadJsonFromFile<ModSettings>(dir.Path() / "b.json");
    EXPECT_EQ(a.parent->title, "pa");
    // The same JsonUtils has just read a title and a parent from a.json; fields missing from
    // b.json must keep their defaults and not pick those up.
    EXPECT_EQ(b.title, "");
    EXPECT_EQ(b.parent, nullptr);
    EXPECT_EQ(b.version, 2);

    // The baseline is taken after the successful reads, so the final check measures just the three
    // failures.
    const std::size_t open = OpenFiles();
    try {
        utils.ReadJsonFromFile<ModSettings>(dir.Path() / "missing.json");
        // Reached only if the read did not throw, which fails the test.
        FAIL();
    } catch (const std::filesystem::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::make_error_code(std::errc::no_such_file_or_directory));
        EXPECT_EQ(error.path1(), dir.Path() / "missing.json");
    }
    // A folder where the file should be is an unreadable file, not a stream failure.
    std::filesystem::create_directory(dir.Path() / "folder.json");
    try {
        utils.ReadJsonFromFile<ModSettings>(dir.Path() / "folder.json");
        FAIL();
    } catch (const std::filesystem::filesystem_error& error) {
        EXPECT_EQ(error.code(), std::make_error_code(std::errc::is_a_directory));
        EXPECT_EQ(error.path1(), dir.Path() / "folder.json");
    }
    // The missing comma makes the parser give up with the file already open, the case most likely
    // to leave it so.
    EXPECT_THROW(utils.ReadJsonFromFile<ModSettings>(dir.Path() / "bad.json"), VorluneJson::JsonException);
    EXPECT_EQ(OpenFiles(), open);
}
