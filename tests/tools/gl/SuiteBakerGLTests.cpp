// The bake tool on the offscreen driver: the game's humanoid and clips baked from a small
// configuration list, then read back by the game's own suite reader.
#include "../../Vorlune/graphics/gl/BatchGLSupport.h"
#include "ContentManager.h"
#include "ContentReaderRegistry.h"
#include "SuiteBaker.h"
#include "TestSupport.h"
#include "animation/AnimationSuite.h"
#include "animation/AnimationSuiteContentReader.h"

#include <gtest/gtest.h>

#include <fstream>

using Zividuz::Graphics::GLTesting::DeviceGame;

namespace {

// Each entry takes a different route: a single clip with a duration and angles, a clip with no
// duration, a transition between two clips, and a reversed copy of an earlier entry. The tests
// below refer to entries by position, so reordering them breaks the indices.
const char* const smallList = R"({
  "model": "Models/Humanoid",
  "texture": "Models/Humanoid",
  "clips": "Animations/Clips",
  "animations": [
    {"name": "idle_legs", "assetA": "idle", "framerate": 4, "duration": 1, "meshPart": "legs", "angleA": 90, "angleB": 90},
    {"name": "picking_up_torso", "assetA": "picking_up", "framerate": 4, "meshPart": "torso"},
    {"name": "walk_to_blend", "assetA": "walk", "assetB": "blend", "framerate": 8, "duration": 0.5, "meshPart": "back_arm"},
    {"name": "idle_legs_reversed", "copyFrom": "idle_legs", "reversed": true, "framerate": 4}
  ]
})";

} // namespace

TEST(SuiteBakerGL, BakesASuiteTheGameReads)
{
    DeviceGame game;
    Framework::GraphicsDevice& device = *game.graphics.GraphicsDevice();
    const auto content = TestSupport::SourceDir() / "Content";
    const SuiteBaker::BakeConfig config = SuiteBaker::ParseConfig(smallList, "small.json");
    std::vector<std::string> log;
    const std::vector<uint8_t> bytes =
        SuiteBaker::Bake(device, content, config, [&](const std::string& line) { log.push_back(line); });
    // One line per entry in list order. The copied entry logs its own wording, which names the
    // entry it clones as well as itself.
    EXPECT_EQ(log, (std::vector<std::string>{"Processing idle_legs...", "Processing picking_up_torso...",
                                             "Processing walk_to_blend...", "Cloning idle_legs_reversed to idle_legs..."}));
    // The same list bakes the same bytes.
    EXPECT_EQ(SuiteBaker::Bake(device, content, config), bytes);

    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Animations");
    // The stream is a temporary, destroyed at the end of this statement. That flushes and closes
    // the file before the content manager opens it.
    std::ofstream(dir.Path() / "Animations" / "Baked.suite", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // The suite reader has to be registered before Load asks for an AnimationSuite. The registry
    // is passed by address, so it is declared ahead of the manager and outlives it.
    Framework::ContentReaderRegistry readers = Framework::ContentReaderRegistry::Default();
    Zividuz::Graphics::AnimationSuiteContentReader::Register(readers);
    Framework::ContentManager reader(dir.Path().string(), &device, &readers);
    const auto& suite = reader.Load<Zividuz::Graphics::AnimationSuite>("Animations/Baked");

    // Fatal on a wrong count, since the lines below index the entries directly.
    ASSERT_EQ(suite.Entries().size(), 4u);
    EXPECT_EQ(suite.Entries()[0].name, "idle_legs");
    EXPECT_EQ(suite.Entries()[0].framerate, 4);
    EXPECT_FALSE(suite.Entries()[0].isTransition);
    EXPECT_EQ(suite.Entries()[2].name, "walk_to_blend");
    EXPECT_EQ(suite.Entries()[2].framerate, 8);
    EXPECT_TRUE(suite.Entries()[2].isTransition);
    ASSERT_NE(suite.Texture(), nullptr);
    EXPECT_EQ(suite.Texture()->Width(), 1024);
    EXPECT_EQ(suite.Texture()->Height(), 1024);

    const auto& lists = suite.Spritesheet().irregularSprites;
    ASSERT_EQ(lists.size(), 4u);
    // idle (2 s at 4 frames a second): 8 frames; the transition takes its half second: 4.
    EXPECT_EQ(lists[0]->name, "idle_legs");
    // The listed duration of 1 does not shorten a plain clip: 8 frames are expected here, not 1 ×
    // 4. For the transition the duration does set the count, 0.5 × 8 = 4.
    EXPECT_EQ(lists[0]->sprites.size(), 8u);
    // This entry lists no duration, so the count follows from the clip: 6 frames at 4 a second
    // span 1.5 seconds.
    EXPECT_EQ(lists[1]->sprites.size(), 6u);
    EXPECT_EQ(lists[2]->sprites.size(), 4u);
    ASSERT_EQ(lists[3]->sprites.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        // The reversed entry must hold the same sprites back to front: its frame 0 equals frame 7
        // of idle_legs, and its frame 7 equals frame 0.
        EXPECT_TRUE(lists[3]->sprites[i]->Equals(*lists[0]->sprites[7 - i])) << "frame " << i;
        EXPECT_GE(lists[0]->sprites[i]->material, 253);
        EXPECT_GT(lists[0]->sprites[i]->rect.w, 2.0f);
    }
}

// Covers two stages of failure: lists that ParseConfig rejects outright, and a list that parses
// but names a clip Bake can't find.
TEST(SuiteBakerGL, BadListsFailNamingTheFile)
{
    struct Case {
        const char* text;
        const char* says;
    };
    // The second string of each case must appear in the message beside the file name: the absent
    // key, or the rejected value such as the frame rate 300. The truncated "{" has no key to
    // report, so it asks for the file name alone.
    for (const Case& c : {Case{"{", "bad.json"}, Case{R"({"animations": [{"name": "a"}]})", "model"},
                          Case{R"({"model": "Models/Humanoid"})", "animations"},
                          Case{R"({"model": "M", "animations": [{"name": "a", "framerate": 300}]})", "300"}}) {
        try {
            SuiteBaker::ParseConfig(c.text, "bad.json");
            // Reached when nothing was thrown. ADD_FAILURE records the failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << c.text;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find("bad.json"), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }

    DeviceGame game;
    SuiteBaker::BakeConfig config = SuiteBaker::ParseConfig(smallList, "small.json");
    // The name is changed after parsing, so the list itself is accepted and the error has to come
    // from Bake, with the clip's name in its message.
    config.animations[1].assetA = "missing";
    try {
        SuiteBaker::Bake(*game.graphics.GraphicsDevice(), TestSupport::SourceDir() / "Content", config);
        ADD_FAILURE() << "baked without its clip";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("missing"), std::string::npos) << e.what();
    }
}
