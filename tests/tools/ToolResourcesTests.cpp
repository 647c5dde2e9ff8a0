/*
 * Checks the tool's generated resources by calling ContentGenerator::ToolFiles() afresh in each
 * test and looking at the returned paths and bytes. The first test compares two runs with each
 * other and with the files under Oskvell/Resources, so a change to the drawing code needs the
 * checked-in copies regenerated too. The others read image headers for sizes and search the
 * template texts for expected fields. Nothing is written to disk.
 */
#include "TestSupport.h"
#include "ToolResources.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <fstream>
#include <iterator>
#include <map>

namespace {

// A file that can't be opened gives an empty vector, so a missing resource shows up as a byte
// mismatch carrying its path.
std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

TEST(ToolResources, FilesMatchTheCheckedInResourcesAndRedrawIdentically)
{
    const auto first = ContentGenerator::ToolFiles();
    const auto second = ContentGenerator::ToolFiles();
    // Stops the test on a mismatch, because the loop indexes both lists by the length of the
    // first.
    ASSERT_EQ(first.size(), second.size());
    const auto root = TestSupport::SourceDir() / "Oskvell" / "Resources";
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(first[i].bytes, second[i].bytes) << first[i].path;
        EXPECT_EQ(first[i].bytes, ReadBytes(root / first[i].path)) << first[i].path << ": re-run scripts/make-textures";
    }
}

TEST(ToolResources, PicturesHaveTheirSizes)
{
    const std::map<std::string, std::pair<int, int>> sizes{{"Icon.bmp", {32, 32}},
                                                           {"Template/image.png", {512, 512}},
                                                           {"Template/logo.png", {512, 96}},
                                                           {"Template/menu.png", {640, 360}}};
    for (const ContentGenerator::GeneratedFile& picture : ContentGenerator::ToolFiles()) {
        if (!picture.path.ends_with(".png") && !picture.path.ends_with(".bmp"))
            continue;
        int w = 0, h = 0, n = 0;
        ASSERT_TRUE(stbi_info_from_memory(picture.bytes.data(), static_cast<int>(picture.bytes.size()), &w, &h, &n))
            << picture.path;
        // A picture absent from the table still has to have a readable header; just its size goes
        // unchecked.
        if (const auto found = sizes.find(picture.path); found != sizes.end()) {
            EXPECT_EQ(std::make_pair(w, h), found->second) << picture.path;
        }
    }
}

TEST(ToolResources, ObjectTemplatesAreTiledTemplatesOfTheirName)
{
    EXPECT_EQ(ContentGenerator::ObjectTemplateCount(), 97u);
    std::size_t templates = 0;
    for (const ContentGenerator::GeneratedFile& file : ContentGenerator::ToolFiles()) {
        if (!file.path.starts_with("Template/Templates/"))
            continue;
        ++templates;
        const std::string text(file.bytes.begin(), file.bytes.end());
        const std::string name = std::filesystem::path(file.path).stem().string();
        // Plain text search, so the single space after the colon matters: a change in JSON
        // formatting fails here even when the data is the same.
        EXPECT_NE(text.find("\"name\": \"" + name + "\""), std::string::npos) << file.path;
        EXPECT_NE(text.find("\"type\": \"template\""), std::string::npos) << file.path;
        // The flame turret is the turret type with its projectile set; the plain one keeps the defaults.
        const bool flame = text.find("\"name\": \"ProjectileType\",\n    \"type\": \"string\",\n    \"value\": \"FLAME\"") !=
                           std::string::npos;
        // Compares both ways: turret_flame must hold the FLAME value and every other template must
        // lack it.
        EXPECT_EQ(flame, name == "turret_flame") << file.path;
    }
    EXPECT_EQ(templates, 97u);
}
