// The props' drawing read back from the quads queued in the "Objects" sheet: the look always,
// the powered layer and the light only while on and intact, and the background pass that
// hands the human manager's prop users their turn between the back and the front layer.
#include "../../graphics/gl/BatchGLSupport.h"
#include "../PropWorld.h"

#include "Texture2D.h"
#include "graphics/BatchLayer.h"
#include "graphics/sprites/Spritesheet.h"
#include "scene/ILevelWorld.h"

#include <gtest/gtest.h>

namespace {

using namespace PropTesting;
namespace Graphics = Zividuz::Graphics;

// The level's human manager with n prop users; it notes what was queued when it drew them.
struct RecordingHumans : Scene::LevelManager {
    int32_t PropsUsersCount() const override { return users; }
    void DrawPropsUsers(Graphics::BatchManager&) override
    {
        ++calls;
        queuedAtCall = sheet ? sheet->QueuedVertices().size() / 4 : 0;
    }
    int32_t users = 0;
    int calls = 0;
    size_t queuedAtCall = 99;
    Graphics::FastSpriteBatch::SpriteSheet* sheet = nullptr;
};

struct PropDrawing : ::testing::Test, PropRoom {
    Graphics::GLTesting::DeviceGame game;
    Graphics::GLTesting::TestBatchHost host{*game.graphics.GraphicsDevice()};
    Graphics::BatchManager batches{host};
    Framework::Texture2D page{*game.graphics.GraphicsDevice(), 1024, 1024};
    Graphics::FastSpriteBatch::SpriteSheet* sheet = nullptr;
    RecordingHumans humans;

    void SetUp() override
    {
        ASSERT_TRUE(loaded);
        sheet = &batches.FastSprites()->GetSpriteSheet(page, Graphics::BatchSpriteUse::DISPLAYED);
        world.sprites.GetSpritesheet("Objects").SetSpriteSheet(sheet);
        humans.sheet = sheet;
        props.humans = &humans;
        batches.lerp = 1;
    }
    // The quads one pass queues.
    template <class Pass>
    size_t Quads(Pass pass)
    {
        batches.BeginFastSpritePixel();
        batches.BeginLayer(static_cast<int>(Graphics::BatchLayer::BACKGROUND_2));
        pass();
        const size_t n = sheet->QueuedVertices().size() / 4;
        batches.EndLayer();
        batches.EndFastSpritePixel();
        return n;
    }
};

TEST_F(PropDrawing, TheLookAlwaysDrawsAndTheScreenAndLightOnlyWhileOnAndIntact)
{
    DestructibleProp& monitor = Make(Type::COMPUTER_MONITOR_DESKTOP, Vector2(100, 100), Vector2(24, 16), 1);
    Step();
    Scene::Lighting& lighting = *world.Lighting();
    const auto lights = [&] { return lighting.QueuedLights().size(); };
    const size_t before = lights();
    EXPECT_EQ(Quads([&] { monitor.Draw(batches); }), 2u) << "the monitor and its screen";
    EXPECT_EQ(lights(), before + 1);
    Power(monitor, false);
    EXPECT_EQ(Quads([&] { monitor.Draw(batches); }), 1u) << "switched off, the screen goes at once";
    EXPECT_EQ(lights(), before + 1);
    Power(monitor, true);
    monitor.Destroy(Vector2(1, 0), monitor.position);
    Step(8);
    EXPECT_EQ(Quads([&] { monitor.Draw(batches); }), 0u) << "the breakable's empty node";
    EXPECT_EQ(lights(), before + 1);
    // A destroyed television still shows its broken screen.
    DestructibleProp& tv = Make(Type::TV_NEWS, Vector2(200, 100), Vector2(34, 22));
    tv.Destroy(Vector2(1, 0), tv.position);
    Step(8);
    EXPECT_EQ(Quads([&] { tv.Draw(batches); }), 1u);
}

TEST_F(PropDrawing, TheBackgroundPassDrawsThePropUsersBetweenTheBackAndFrontLayers)
{
    Make(Type::TOILET, Vector2(100, 200), Vector2(16, 22));       // back
    Make(Type::OFFICE_CHAIR, Vector2(140, 200), Vector2(14, 28)); // front
    Make(Type::SHIP_WINDOW, Vector2(0, 0), Vector2(64, 48));      // level background
    system.PostLevelLoad();
    EXPECT_EQ(Quads([&] { system.DrawBackground1(batches); }), 2u);
    EXPECT_EQ(humans.calls, 0) << "no prop users, no turn";
    humans.users = 1;
    EXPECT_EQ(Quads([&] { system.DrawBackground1(batches); }), 1u) << "only the front layer after the users";
    EXPECT_EQ(humans.calls, 1);
    EXPECT_EQ(humans.queuedAtCall, 0u) << "the back layer was handed on before the users drew";
    EXPECT_EQ(Quads([&] { system.DrawLevelBackground(batches); }), 1u);
    EXPECT_EQ(Quads([&] { system.DrawForeground1(batches); }), 0u);
}

} // namespace
