/*
 * Builds the content that scene tests load: paths into the source tree's fixtures, temporary
 * copies of them, and map JSON joined from strings. A test either reads the fixtures directly
 * through FixtureFiles, or makes a ScratchContent, writes a map into it with Level and loads that
 * through Files. The map text comes from FixedLayer or FourFixedLayers, whose result is handed to
 * MapText.
 */
#pragma once
#include "scene/reader/LevelFiles.h"

#include "TestSupport.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace SceneTesting {

inline std::filesystem::path FixtureContent() { return TestSupport::SourceDir() / "tests/fixtures/content"; }

inline Zividuz::Scene::Reader::LevelFiles FixtureFiles()
{
    Zividuz::Scene::Reader::LevelFiles files;
    files.contentRoot = FixtureContent();
    return files;
}

inline void WriteText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed when this statement ends and
    // can be loaded straight away.
    std::ofstream(path, std::ios::binary) << text;
}

// A content tree with the fixture's object types, tile set and templates, for maps made by a test.
struct ScratchContent {
    TestSupport::TempDir dir;
    ScratchContent()
    {
        for (const char* folder : {"ObjectTypes", "TileSets", "Templates"})
            std::filesystem::copy(FixtureContent() / folder, dir.Path() / folder, std::filesystem::copy_options::recursive);
        // Levels starts empty beside the copied TileSets, so MapText's default source
        // "../TileSets/tiles.json" leads from a map here to the copy.
        std::filesystem::create_directories(dir.Path() / "Levels");
    }
    Zividuz::Scene::Reader::LevelFiles Files() const
    {
        Zividuz::Scene::Reader::LevelFiles files;
        files.contentRoot = dir.Path();
        return files;
    }
    void Level(const std::string& name, const std::string& text) const { WriteText(dir.Path() / "Levels" / (name + ".json"), text); }
};

// A map's text from its layers' JSON (the seven required object layers are added unless told).
inline std::string MapText(const std::string& tileLayers, const std::string& extraLayers = "",
                           const std::string& topLevel = R"("tilewidth":16,"tileheight":16,"tilesets":[{"firstgid":1,"source":"../TileSets/tiles.json"}])",
                           bool objectLayers = true)
{
    std::string layers = tileLayers;
    if (objectLayers)
        for (const char* name : {"Chambers", "Parallax", "Lights", "Water", "Verlets", "Fog", "Objects"})
            layers += std::string(layers.empty() ? "" : ",") + R"({"name":")" + name + R"(","type":"objectgroup","objects":[]})";
    // The comma is left out when nothing comes before it, which keeps the list valid JSON without
    // tile and object layers.
    if (!extraLayers.empty())
        layers += (layers.empty() ? "" : ",") + extraLayers;
    return "{" + topLevel + R"(,"width":2,"height":1,"layers":[)" + layers + "]}";
}

// The data goes in as given and is not checked against w and h, so a test can also write a layer
// whose tile count doesn't fit.
inline std::string FixedLayer(const std::string& name, int w, int h, const std::string& data)
{
    return R"({"name":")" + name + R"(","type":"tilelayer","width":)" + std::to_string(w) + R"(,"height":)" +
           std::to_string(h) + R"(,"data":[)" + data + "]}";
}

inline std::string FourFixedLayers(const std::string& data = "1,2", int w = 2, int h = 1)
{
    std::string text;
    for (const char* name : {"Foreground", "Foreground_Details", "Background", "Background_Details"})
        text += std::string(text.empty() ? "" : ",") + FixedLayer(name, w, h, data);
    return text;
}

} // namespace SceneTesting
