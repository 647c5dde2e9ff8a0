/*
 * Checks how the built-in resources are reached by name: the mapping from dotted names to file
 * paths, whole reads, stream reads and searches by prefix. Reading and streaming lead to the same
 * bytes, so one is compared with the other; a name that does not match exactly gives a false
 * result from the first and a null stream from the second. The search is checked for its count,
 * its order and an empty result.
 */
#include "ResourceLoader.h"

#include <gtest/gtest.h>

#include <istream>
#include <iterator>

using Oskvell::ResourceLoader;

TEST(ResourceLoader, ResourceNamesBecomeFolderPaths)
{
    // Dots turn into slashes except the last one, which begins the extension: "Template.image.png"
    // has two dots and only the first becomes a slash. With one dot or none the name comes back
    // unchanged.
    const std::pair<const char*, const char*> cases[] = {
        {"Template.Templates.flow.door.json", "Template/Templates/flow/door.json"},
        {"Template.TileSets.tiles-editor.png", "Template/TileSets/tiles-editor.png"},
        {"Template.image.png", "Template/image.png"},
        {"Roboto-Medium.ttf", "Roboto-Medium.ttf"},
        {"Template", "Template"},
    };
    for (const auto& [name, path] : cases)
        EXPECT_EQ(ResourceLoader::GetResourcePath(name), path) << name;
}

TEST(ResourceLoader, ReadsBuiltInResourcesAndNothingElse)
{
    const auto font = ResourceLoader::ReadResource("Roboto-Medium.ttf");
    ASSERT_TRUE(font);
    ASSERT_GT(font->size(), 4u);
    EXPECT_EQ((*font)[0], 0x00); // TrueType's version 1.0 tag
    EXPECT_EQ((*font)[1], 0x01);
    const auto icon = ResourceLoader::ReadResource("Icon.bmp");
    ASSERT_TRUE(icon);
    EXPECT_EQ(std::string(icon->begin(), icon->begin() + 2), "BM");

    EXPECT_FALSE(ResourceLoader::ReadResource("Oskvell.Icon.bmp")); // names leave the prefix out
    EXPECT_FALSE(ResourceLoader::ReadResource("icon.bmp"));
    EXPECT_FALSE(ResourceLoader::ReadResource(""));
    EXPECT_EQ(ResourceLoader::OpenResourceStream("Template.nothing.png"), nullptr);

    auto stream = ResourceLoader::OpenResourceStream("Icon.bmp");
    ASSERT_NE(stream, nullptr);
    const std::vector<char> streamed((std::istreambuf_iterator<char>(*stream)), std::istreambuf_iterator<char>());
    // The stream yields char, which may be signed, so the bytes are converted before they are
    // compared with those of ReadResource.
    EXPECT_EQ(std::vector<std::uint8_t>(streamed.begin(), streamed.end()), *icon);
}

TEST(ResourceLoader, FindsTheTemplateFilesInTheirOrder)
{
    std::vector<std::string> names;
    for (std::string_view name : ResourceLoader::FindResourceFiles("Template."))
        names.emplace_back(name);
    // The new-project test counts the same 104 files on disk, so adding or removing a template
    // file changes both numbers.
    EXPECT_EQ(names.size(), 104u);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    for (const std::string& name : names)
        EXPECT_TRUE(name.starts_with("Template.")) << name;
    for (const char* expected : {"Template.image.png", "Template.logo.png", "Template.menu.png",
                                 "Template.Levels.my_level.json", "Template.Scripts.my_level.vgs",
                                 "Template.TileSets.tiles.json", "Template.TileSets.tiles-editor.png",
                                 "Template.Templates.flow.door.json", "Template.Templates.decoration.plants.vine.json"})
        EXPECT_NE(std::find(names.begin(), names.end(), expected), names.end()) << expected;
    EXPECT_EQ(std::find(names.begin(), names.end(), "Icon.bmp"), names.end());

    // Found lazily: a walk can stop at the first name.
    auto found = ResourceLoader::FindResourceFiles("Template.");
    EXPECT_EQ(*found.begin(), names.front());
    auto none = ResourceLoader::FindResourceFiles("Nothing.");
    EXPECT_EQ(none.begin(), none.end());
}
