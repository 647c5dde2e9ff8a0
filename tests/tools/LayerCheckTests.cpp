/*
 * Checks the tool that holds source folders to a table of layers: reading the table from Markdown,
 * refusing bad tables, and reporting includes that the table does not permit. Small source trees
 * are written into a temporary folder and run through ParseLayerTable and Check, with the
 * resulting messages compared as text. The last test runs the same steps over the real checkout.
 */
#include "LayerCheck.h"
#include "TestSupport.h"

#include <fstream>
#include <sstream>
#include <gtest/gtest.h>

using namespace LayerCheck;

namespace {

// The folders overlap on purpose of the tests: `lib` also contains the other two layers' paths,
// and `lib/extra.h` is a single file. The dash stands for no permitted layers, and the second
// table has the same shape but sits under another heading, so it must be ignored.
const char* const table = R"(# Design

## Layers

| layer | folders | may include |
|---|---|---|
| base | `lib/base` | — |
| middle | `lib/middle` `lib/extra.h` | base |
| top | `lib` | base, middle |

## Next

| not | a | layer |
|---|---|---|
| x | `y` | z |
)";

// The stream is a temporary, so the file is flushed and closed by the end of the statement, before
// Check reads it.
void Write(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// Comparing whole lists of text pins the order as well as the wording, and a failure prints the
// messages.
std::vector<std::string> Messages(const std::vector<Violation>& violations)
{
    std::vector<std::string> messages;
    for (const auto& v : violations) messages.push_back(v.Message());
    return messages;
}

} // namespace

TEST(LayerCheck, TheTableIsReadFromItsSectionOnly)
{
    const auto layers = ParseLayerTable(table);
    ASSERT_EQ(layers.size(), 3u);
    EXPECT_EQ(layers[1].name, "middle");
    EXPECT_EQ(layers[1].folders, (std::vector<std::string>{"lib/middle", "lib/extra.h"}));
    EXPECT_TRUE(layers[0].mayInclude.empty());
    EXPECT_EQ(layers[2].mayInclude, (std::vector<std::string>{"base", "middle"}));
}

TEST(LayerCheck, ABadTableIsRefusedNamingTheRow)
{
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"## Layers\n| l | f | m |\n|---|---|---|\n| a | `x` | ghost |\n", "Layer 'a' may include 'ghost', which is no layer"},
        {"## Layers\n| l | f | m |\n|---|---|---|\n| a | `x` | |\n| a | `y` | |\n", "Layer 'a' is named twice"},
        {"## Layers\n| l | f | m |\n|---|---|---|\n| a | none | |\n", "Layer 'a' names no folder"},
        {"## Other\n| l | f | m |\n|---|---|---|\n| a | `x` | |\n", "No layer table under the heading \"## Layers\""},
    };
    for (const auto& c : cases) {
        // The exact wording is compared, so the error has to be caught by hand; a table that is
        // wrongly accepted reaches ADD_FAILURE.
        try {
            ParseLayerTable(c.text);
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const LayerTableError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
}

TEST(LayerCheck, AnUpwardIncludeIsNamedWithItsFileLineAndLayers)
{
    TestSupport::TempDir dir;
    const auto root = dir.Path();
    Write(root / "lib/base/Low.h", "#pragma once\n");
    Write(root / "lib/middle/Mid.h", "#pragma once\n#include \"base/Low.h\"\n");
    Write(root / "lib/extra.h", "#pragma once\n");
    // Beside-the-file includes resolve first, angle includes and unknown files are not checked.
    Write(root / "lib/base/Low.cpp",
          "#include \"Low.h\"\n#include <vector>\n#include \"nowhere/Missing.h\"\n  #  include \"middle/Mid.h\"\n");
    Write(root / "lib/middle/Mid.cpp", "#include \"extra.h\"\n#include \"Top.h\"\n");
    Write(root / "lib/Top.h", "#pragma once\n#include \"middle/Mid.h\"\n#include \"extra.h\"\n");

    const auto violations = Check(root, ParseLayerTable(table), {"lib"});
    EXPECT_EQ(Messages(violations), (std::vector<std::string>{
                                        "lib/base/Low.cpp:4: base may not include middle (lib/middle/Mid.h)",
                                        "lib/middle/Mid.cpp:2: middle may not include top (lib/Top.h)",
                                    }));
}

TEST(LayerCheck, ASourceOfNoLayerUnderARootIsReported)
{
    TestSupport::TempDir dir;
    Write(dir.Path() / "lib/base/Low.h", "#pragma once\n");
    Write(dir.Path() / "other/Stray.cpp", "#include \"base/Low.h\"\n");
    // Only lib/base has a layer, while both roots are searched. The message carries no line number
    // because the file as a whole is at fault, not one include.
    const std::vector<Layer> layers{{"base", {"lib/base"}, {}}};
    EXPECT_EQ(Messages(Check(dir.Path(), layers, {"lib", "other"})),
              (std::vector<std::string>{"other/Stray.cpp: belongs to no layer of the table"}));
}

TEST(LayerCheck, TheCheckoutKeepsItsLayers)
{
    const auto checkout = TestSupport::SourceDir();
    std::ifstream in(checkout / "docs/architecture.md");
    std::stringstream text;
    text << in.rdbuf();
    const auto violations = Check(checkout, ParseLayerTable(text.str()),
                                  {"Vorlune", "reflection", "framework", "json", "audio", "platform", "Oskvell"});
    // Comparing with an empty list, not just a count, prints each offending include when this
    // fails.
    EXPECT_EQ(Messages(violations), std::vector<std::string>{});
}
