// What the carried weapons draw: the firearms' frame along the aim, the flamethrower's one frame
// and the phaser's beam with its caps, its light and the room's ambient colour.
#include "../../graphics/gl/BatchGLSupport.h"
#include "../WeaponRig.h"

#include "Texture2D.h"
#include "graphics/BatchLayer.h"

#include <algorithm>

namespace {

using namespace WeaponTesting;
namespace Graphics = Zividuz::Graphics;

// The weapon rig with a real device and an open batch layer. The tests never look at a rendered
// image: they read the vertices queued on one sprite sheet, plus the lights and ambient colours
// that the fake world records. SetUp opens the first frame and TearDown closes the last, so a test
// only calls NextFrame when it wants an empty queue.
struct WeaponDrawing : WeaponRig {
    // Members are built in this order and destroyed in reverse, which the chain needs: the host
    // and the page take the device, and the batches take the host.
    Graphics::GLTesting::DeviceGame game;
    Graphics::GLTesting::TestBatchHost host{*game.graphics.GraphicsDevice()};
    Graphics::BatchManager batches{host};
    // The page is 256 px wide, so the expected texture coordinates are a frame's left edge in
    // pixels divided by 256.
    Framework::Texture2D page{*game.graphics.GraphicsDevice(), 256, 32};
    Graphics::FastSpriteBatch::SpriteSheet* drawSheet = nullptr;
    // The phaser's muzzle, 50 px from the room's east block at x 416.
    const Vector2 muzzle{366, 200};

    void SetUp() override
    {
        WeaponRig::SetUp();
        drawSheet = &batches.FastSprites()->GetSpriteSheet(page, Graphics::BatchSpriteUse::DISPLAYED);
        world.sprites.GetSpritesheet("Objects").SetSpriteSheet(drawSheet);
        batches.lerp = 1;
        Begin();
    }
    void TearDown() override { End(); }
    // The pixel batch opens before the layer, and End closes them in the opposite order.
    void Begin()
    {
        batches.BeginFastSpritePixel();
        batches.BeginLayer(static_cast<int>(Graphics::BatchLayer::MIDGROUND_2));
    }
    void End()
    {
        batches.EndLayer();
        batches.EndFastSpritePixel();
    }
    // Closing and reopening the batch drops the quads queued so far; without it, vertex counts
    // would add up over successive draws.
    void NextFrame()
    {
        End();
        Begin();
    }
    // A view of the live queue, four vertices to a sprite; read it before the next frame begins.
    std::span<const Graphics::FastSpriteBatch::Vertex> Quads() const { return drawSheet->QueuedVertices(); }
    // One step is an update followed by a clock tick of 1/60 s, so the phaser's step count and its
    // timers advance together: 120 steps are 2 s.
    void Charge(Weapons::Phaser& phaser, int steps)
    {
        for (int i = 0; i < steps; ++i) {
            phaser.Update();
            Tick();
        }
    }
};

TEST_F(WeaponDrawing, AFirearmDrawShowsTheFiringFrameAlongTheAimAndPlacesTheMuzzle)
{
    auto pistol = MakeAs<Weapons::Firearm>("pistol");
    // Drawing without a sheet must leave the muzzle alone as well as queue nothing.
    pistol->Draw(batches, Vector2(10, 10), Vector2(1, 0), 1, 1);
    EXPECT_TRUE(Quads().empty()) << "nothing without a sprite";
    EXPECT_EQ(pistol->muzzle, Vector2());
    pistol->SetBaseSpritesheet(&CarrierSheet(drawSheet));
    const Vector2 at(100, 50);
    // The aim (0, 2) is not of unit length, so an unnormalised direction would put the muzzle 12
    // px ahead instead of 6. From (100, 50) the expected muzzles are (103, 56) and, mirrored, (97,
    // 56). Both draws stay queued, hence the eight vertices below.
    for (const float scaleY : {1.0f, -1.0f}) {
        pistol->Draw(batches, at, Vector2(0, 2), 1, scaleY);
        // d = (0, 1): 6 px along it, and (3, 0) times the mirror across it.
        EXPECT_EQ(pistol->muzzle, at + Vector2(0, 6) + Vector2(3, 0) * scaleY);
    }
    ASSERT_EQ(Quads().size(), 8u);
    const Framework::Color green(0, 255, 0, 0);
    for (const auto& v : Quads())
        EXPECT_EQ(v.Color, green) << "the frame's channel colour";
    // After a shot the firing frame is postShootFrames / 2 = 3: the last of the four.
    pistol->Shoot(&shooter, at, Vector2(1, 0), true);
    // Clears the two quads above, so that the next four vertices belong to the firing frame alone.
    NextFrame();
    pistol->Draw(batches, at, Vector2(1, 0), 2, 1);
    ASSERT_EQ(Quads().size(), 4u);
    // Frames are 16 px wide, so frame 3 starts at 3 * 16 = 48.
    EXPECT_NEAR(Quads()[0].TextureCoordinate.X, 48.0f / 256.0f, 1e-5f);
    // Scaled by 2 along the aim: 32 px wide.
    float minX = 1e9f, maxX = -1e9f;
    for (const auto& v : Quads()) {
        minX = std::min(minX, v.Position.X);
        maxX = std::max(maxX, v.Position.X);
    }
    EXPECT_NEAR(maxX - minX, 32.0f, 1e-3f);
}

TEST_F(WeaponDrawing, TheFlamethrowerAlwaysShowsTheFirstFrame)
{
    auto flamer = MakeAs<Weapons::Flamethrower>("flamethrower");
    flamer->SetBaseSpritesheet(&CarrierSheet(drawSheet));
    // A reload count above zero must not move the flamethrower off its frame, which starts at
    // pixel 192 of the page.
    flamer->roundReload = 3;
    flamer->Draw(batches, Vector2(60, 60), Vector2(0, 1), 1, -1);
    ASSERT_EQ(Quads().size(), 4u);
    EXPECT_NEAR(Quads()[0].TextureCoordinate.X, 192.0f / 256.0f, 1e-5f) << "its one frame";
    EXPECT_EQ(Quads()[0].Color, Framework::Color(255, 0, 0, 0));
}

TEST_F(WeaponDrawing, ThePhaserTheDrawnBeamEndsAtTheFullReachOnceTheAimLeavesTheWall)
{
    auto phaser = MakeAs<Weapons::Phaser>("phaser");
    phaser->DrawAdditive(batches);
    EXPECT_TRUE(Quads().empty()) << "an idle phaser draws no beam";
    phaser->Shoot(&shooter, muzzle, Vector2(1, 0), false);
    // Two steps are enough for the beam to be traced to the wall, 50 px from the muzzle.
    Charge(*phaser, 2);
    EXPECT_NEAR(phaser->beamTarget.X, 416.0f, 0.5f) << "at the wall";
    // Re-aimed where nothing is in reach: off the level's grid, into the open.
    const Vector2 open(-3000, 200);
    // Shooting again while the beam is running replaces its origin and direction. With no hit, the
    // target lies the full 1000 px away, at x = -3000 - 1000 = -4000.
    phaser->Shoot(&shooter, open, Vector2(-1, 0), false);
    Charge(*phaser, 2);
    EXPECT_EQ(phaser->beamTarget, open + Vector2(-1000, 0));
    batches.lerp = 1.0f;
    phaser->DrawAdditive(batches);
    ASSERT_EQ(Quads().size(), 12u) << "the beam and its two caps";
    // The end cap's quad touches the drawn end.
    float nearest = 1e9f;
    // Twelve vertices are three quads, and indices 4 to 7 are the second of them, the end cap. Its
    // nearest corner is compared because the cap is drawn around or beside the end point, not with
    // a corner exactly on it.
    for (size_t i = 4; i < 8; ++i)
        nearest = std::min(nearest, Vector2::Distance(Vector2(Quads()[i].Position.X, Quads()[i].Position.Y),
                                                      open + Vector2(-1000, 0)));
    EXPECT_LT(nearest, 8.0f);
}

TEST_F(WeaponDrawing, ThePhaserTheBeamDarkensTheRoomFromTheSecondLevelAndFlashesItAtTheTop)
{
    auto phaser = MakeAs<Weapons::Phaser>("phaser");
    phaser->Shoot(&shooter, muzzle, Vector2(1, 0), false);
    // The beam gains a level every 120 steps: level 1 here, level 2 at 240 and level 5 at 600. The
    // counts below are additional steps, not totals.
    Charge(*phaser, 120);
    ASSERT_EQ(phaser->beamLevel, 1);
    phaser->DrawAdditive(batches);
    EXPECT_TRUE(world.ambientColors.empty()) << "level 1 leaves the room as it is";
    EXPECT_TRUE(world.lighting->QueuedLights().empty());
    // The tint is black right after a level change.
    ASSERT_EQ(Quads().size(), 12u);
    EXPECT_EQ(Quads()[0].Color, Framework::Color(0, 0, 0, 255));
    Charge(*phaser, 120);
    ASSERT_EQ(phaser->beamLevel, 2);
    Tick(6); // 0.1 s of the beam timer's 0.5
    phaser->DrawAdditive(batches);
    ASSERT_EQ(world.ambientColors.size(), 1u);
    EXPECT_EQ(world.ambientColors[0].first, Framework::Color::White());
    EXPECT_FLOAT_EQ(world.ambientColors[0].second, -0.2f);
    ASSERT_EQ(world.lighting->QueuedLights().size(), 1u);
    const float progress = phaser->beamTimer.Progress();
    // At a progress of 0.2, for example, this gives 0.8 * 5 + 0.6 = 4.6. In integer division 3 / 5
    // would be 0 and the light would lose that constant part.
    EXPECT_FLOAT_EQ(phaser->beamLight->intensity, (1 - progress) * 5 + 3.0f / 5.0f) << "the division in floating point";
    Charge(*phaser, 360);
    ASSERT_EQ(phaser->beamLevel, 5);
    // Forgets the level 2 entry, so that the count of one below is the flash's own.
    world.ambientColors.clear();
    Tick(60); // half of the flash's 2 s
    phaser->DrawAdditive(batches);
    ASSERT_EQ(world.ambientColors.size(), 1u) << "only the flash at the top level";
    const float flash = phaser->beamFireTimer.Progress();
    EXPECT_NEAR(flash, 0.5f, 0.01f);
    // Halfway through the flash the ambient amount is about 0.5 and the light's intensity about
    // 2.5; both fall to 0 as the timer completes.
    EXPECT_FLOAT_EQ(world.ambientColors[0].second, 1 - flash);
    EXPECT_FLOAT_EQ(phaser->beamLight->intensity, (1 - flash) * 5);
}

} // namespace
