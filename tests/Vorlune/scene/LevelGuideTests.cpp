// The designer's guide lists the object types as the game reads them.
#include "engine/content/JsonUtils.h"
#include "scene/reader/RawTiled.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace Zividuz::Scene::Reader;

namespace {

// A bare bar would end a Markdown table cell early, so each one in the text gets a backslash in
// front.
std::string Cell(std::string text)
{
    // The search resumes two characters on, past the backslash and the bar just written; one
    // character on it would meet the same bar again and never stop.
    for (auto at = text.find('|'); at != std::string::npos; at = text.find('|', at + 2))
        text.replace(at, 1, "\\|");
    return text;
}

// One row per property, in file order; a type without properties gets one empty row.
std::string TypeTable(const std::vector<RawObjectType>& types)
{
    std::string table = "| Type | Property | Kind | Default |\n|---|---|---|---|\n";
    for (const RawObjectType& type : types) {
        if (type.properties.empty())
            table += "| " + type.name + " | | | |\n";
        for (const RawTiledObjectProperty& p : type.properties)
            table += "| " + type.name + " | " + p.name + " | " + p.type + " | " + Cell(p.value) + " |\n";
    }
    return table;
}

} // namespace

TEST(LevelGuide, TheObjectTableIsTheObjectTypeFile)
{
    Zividuz::Engine::JsonUtils json;
    const auto types = json.ReadJsonFromFile<std::vector<RawObjectType>>(TestSupport::SourceDir() /
                                                                         "Content/ObjectTypes/object_types.json");
    // A guide that cannot be opened leaves the text empty, so the first marker check below fails
    // instead of an empty table being compared.
    std::ifstream in(TestSupport::SourceDir() / "docs/levels.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string guide = text.str();
    const std::string begin = "<!-- object types: generated from Content/ObjectTypes/object_types.json; a test keeps it equal -->\n";
    const std::string end = "<!-- end of object types -->";
    const auto from = guide.find(begin), to = guide.find(end);
    ASSERT_NE(from, std::string::npos);
    ASSERT_NE(to, std::string::npos);
    const std::string expected = TypeTable(types);
    // The begin marker includes its line break, so the cut starts at the table's header row and
    // runs up to the end marker, including the line break of the last row.
    EXPECT_EQ(guide.substr(from + begin.size(), to - from - begin.size()), expected)
        << "docs/levels.md between the two markers must read:\n" << expected;
}
