/*
 * Builds an animation suite byte by byte, writes it to a temporary folder and loads it through two
 * content managers, one with a graphics device and one without. The first must turn the stored
 * pixels into a texture page; the second must still deliver the sprite sheet and the entries.
 */
#include "../SheetBytes.h"
#include "ContentManager.h"
#include "Game.h"
#include "GraphicsDeviceManager.h"
#include "TestSupport.h"
#include "animation/AnimationSuiteContentReader.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Zividuz::Graphics;
using SheetTests::Bytes;

namespace {

class DeviceGame : public Framework::Game {
public:
    // Calling ApplyChanges in the constructor makes the device available at once, with no game
    // loop running.
    DeviceGame() : graphics(*this) { graphics.ApplyChanges(); }
    Framework::GraphicsDeviceManager graphics;
};

} // namespace

TEST(AnimationSuiteGL, TheContentManagerMakesThePageFromTheSuitesPixels)
{
    DeviceGame game;
    TestSupport::TempDir dir;
    std::filesystem::create_directories(dir.Path() / "Animations");
    const std::vector<uint8_t> sheet = Bytes().I32(1).Grid("idle", 2, 1).I32(0);
    Bytes suite;
    // Width 2 and height 1 as two bytes each, low byte first, then the number of pixel bytes: 2 ×
    // 1 × 4 = 8.
    suite.U8(2).U8(0).U8(1).U8(0).I32(8);
    for (uint8_t v : {10, 20, 30, 255, 40, 50, 60, 128})
        suite.U8(v);
    suite.I32(static_cast<int32_t>(sheet.size()));
    for (uint8_t v : sheet)
        suite.U8(v);
    suite.I32(1).Str("idle").U8(8).U8(0);
    std::ofstream(dir.Path() / "Animations" / "Walker.suite", std::ios::binary)
        .write(reinterpret_cast<const char*>(suite.Data().data()), static_cast<std::streamsize>(suite.Data().size()));

    Framework::ContentReaderRegistry readers;
    AnimationSuiteContentReader::Register(readers);
    Framework::ContentManager content(dir.Path().string(), game.graphics.GraphicsDevice(), &readers);
    AnimationSuite& loaded = content.Load<AnimationSuite>("Animations/Walker");
    ASSERT_NE(loaded.Texture(), nullptr);
    EXPECT_EQ(loaded.Texture()->Width(), 2);
    EXPECT_EQ(loaded.Texture()->Height(), 1);
    std::vector<uint8_t> pixels(8);
    loaded.Texture()->GetData(std::span<uint8_t>(pixels));
    // The second pixel keeps 40, 50, 60 beside its alpha of 128, so the page is not premultiplied;
    // that would give about 20, 25, 30.
    EXPECT_EQ(pixels, (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 128}));
    EXPECT_EQ(loaded.Spritesheet().sprites[0]->name, "idle");
    EXPECT_EQ(loaded.Entries()[0].framerate, 8);
    loaded.Dispose();
    EXPECT_EQ(loaded.Texture(), nullptr);

    // With a null device the load still succeeds and only the page is left out.
    Framework::ContentManager noDevice(dir.Path().string(), nullptr, &readers);
    AnimationSuite& headless = noDevice.Load<AnimationSuite>("Animations/Walker");
    EXPECT_EQ(headless.Texture(), nullptr);
    EXPECT_EQ(headless.Spritesheet().sprites[0]->name, "idle");
    EXPECT_EQ(headless.Entries().size(), 1u);
}
