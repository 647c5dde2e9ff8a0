#include "LayerCheck.h"
#include "TestSupport.h"

#include <fstream>
#include <set>
#include <utility>
#include <sstream>
#include <gtest/gtest.h>

using namespace LayerCheck;

namespace {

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

void Write(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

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
    const std::vector<Layer> layers{{"base", {"lib/base"}, {}}};
    EXPECT_EQ(Messages(Check(dir.Path(), layers, {"lib", "other"})),
              (std::vector<std::string>{"other/Stray.cpp: belongs to no layer of the table"}));
}

// Includes that break the table today and are being replaced by seams: the list only shrinks.
// An entry that no longer breaks the table fails the test too, so it is struck when mended.
const std::set<std::pair<std::string, std::string>> stillOpen = {
        {"Vorlune/animation/AnimationGame.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/engine/camera/CameraSweep.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/engine/mods/ModSelector.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/engine/mods/ModSelector.cpp", "Vorlune/host/LoadingScreen.h"},
        {"Vorlune/engine/services/GameSystem.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/engine/ui/UIManager.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/gameplay/GameLogo.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/gameplay/OverworldState.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/gameplay/ParticleSetAdapters.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/gameplay/VariantEnemy.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/gameplay/logic/Circuit.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/gameplay/logic/Nodes.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/gameplay/objects/baseobjects/Checkpoint.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/gameplay/objects/creature/GameMonsterWorld.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/gameplay/objects/hive/GameHivePlaceWorld.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/gameplay/objects/hive/GameUpgradeContainerWorld.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/gameplay/objects/hive/GrowingTentacle.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/gameplay/objects/verlets/GameVerletWorld.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/gameplay/sequences/GameSequenceWorld.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/gameplay/sequences/ScriptedSequence.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/gameplay/world/GameWorld.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/gameplay/world/GameWorldParticleWorld.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/gameplay/world/Model3DToSpriteConverterWorld.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/gameplay/world/SandboxWorld.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/gameplay/world/StandIns.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/gameplay/world/WorldModes.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/particles/CPUParticleSystem.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/postprocessing/EnginePostprocessingHost.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/scene/AmbientSound.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/scene/Chamber.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/scene/ChamberDecal.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/scene/EternalFogEffect.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/scene/LayerDrawing.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/scene/LayerGeneration.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/scene/LayerRemoval.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/scene/Level.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/scene/LevelData.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/scene/LevelDrawing.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/scene/ParallaxLayer.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/scene/lighting/Lighting.cpp", "Vorlune/host/EngineSystem.h"},
        {"Vorlune/scene/look/LookGenerator.cpp", "Vorlune/host/EngineSystem.h"},
};

TEST(LayerCheck, TheCheckoutKeepsItsLayers)
{
    const auto checkout = TestSupport::SourceDir();
    std::ifstream in(checkout / "docs/architecture.md");
    std::stringstream text;
    text << in.rdbuf();
    const auto violations = Check(checkout, ParseLayerTable(text.str()),
                                  {"Vorlune", "reflection", "framework", "json", "audio", "platform", "Oskvell"});
    std::vector<std::string> unexpected;
    std::set<std::pair<std::string, std::string>> seen;
    for (const auto& v : violations) {
        if (stillOpen.count({v.file, v.included})) seen.insert({v.file, v.included});
        else unexpected.push_back(v.Message());
    }
    EXPECT_EQ(unexpected, std::vector<std::string>{});
    for (const auto& entry : stillOpen)
        EXPECT_TRUE(seen.count(entry)) << entry.first << " no longer includes " << entry.second << ": strike it";
}
