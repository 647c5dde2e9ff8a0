// The selected shooter's outline, drawn with the humans' additive pass while the setting
// "debugActiveShooter" is on.
#include "../../graphics/gl/BatchGLSupport.h"
#include "../HumanWorld.h"

#include "graphics/BatchManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace HumanTesting;

// Two guards ask to shoot, the manager selects one, and the test reads the outline as raw line
// vertices from the pixel batch, so no pixels are read back.
TEST(ShooterOutlineGL, TheSelectedShooterIsOutlinedInItsSelectorsColourWhileItsQuotaRuns)
{
    using namespace Zividuz::Graphics::GLTesting;
    // The order of these locals matters: the host is built on the device and the batches on the
    // host, and they are destroyed in reverse.
    DeviceGame game;
    TestBatchHost host{*game.graphics.GraphicsDevice()};
    Zividuz::Graphics::BatchManager batches{host};
    HumanWorld world;
    ASSERT_TRUE(world.Load("creature_room"));
    HumanManager& humans = world.Humans();
    HumanConfig guard;
    guard.facingDirection = 1;
    guard.weaponType = "pistol";
    Human& a = *static_cast<Human*>(humans.GetNewHuman(Vector2(100, 200), guard));
    Human& b = *static_cast<Human*>(humans.GetNewHuman(Vector2(200, 200), guard));
    // Both ask, so the manager has a real choice; the test follows whichever guard it selected.
    a.aiWantsToShoot = b.aiWantsToShoot = true;
    humans.Update();
    Human* selected = humans.RegularShooters().SelectedShooter();
    ASSERT_NE(selected, nullptr);

    // The vertices are copied out before the batch ends, so the result does not depend on the
    // queue afterwards.
    const auto lines = [&] {
        batches.BeginFastSpritePixel();
        humans.DrawAdditive(batches);
        std::vector<Framework::VertexPositionColor> drawn(batches.Pixels().QueuedVertices().begin(),
                                                          batches.Pixels().QueuedVertices().end());
        batches.EndFastSpritePixel();
        return drawn;
    };
    EXPECT_TRUE(lines().empty()) << "the setting is off";
    world.debugActiveShooter = true;
    const auto drawn = lines();
    // Each side is a separate line of two vertices, so 4 * 2 = 8.
    ASSERT_EQ(drawn.size(), 8u) << "four sides";
    const Vector2 p = selected->get_DisplayPosition() - Human::legsOffset;
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const auto& v : drawn) {
        minX = std::min(minX, v.Position.X);
        maxX = std::max(maxX, v.Position.X);
        minY = std::min(minY, v.Position.Y);
        maxY = std::max(maxY, v.Position.Y);
        EXPECT_EQ(v.Color, Framework::Color::Yellow());
    }
    // The box is 24 px wide and 48 px high, with the reference point 8 px below its top: for p =
    // (100, 200) it spans x 88 to 112 and y 192 to 240.
    EXPECT_FLOAT_EQ(minX, p.X - 12);
    EXPECT_FLOAT_EQ(maxX, p.X + 12);
    EXPECT_FLOAT_EQ(minY, p.Y - 8);
    EXPECT_FLOAT_EQ(maxY, p.Y + 40);
    // Once the quota ends nobody is outlined.
    world.clock.time += 10.0;
    // Both wishes are cleared along with the clock's jump, so no guard is asking when the update
    // runs.
    a.aiWantsToShoot = b.aiWantsToShoot = false;
    humans.Update();
    EXPECT_TRUE(lines().empty());
}
