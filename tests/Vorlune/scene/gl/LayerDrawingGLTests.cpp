// Stamps into the demo chamber's looks: how a stamp is cut per texture, the queue's limit and
// chamber check, the stamp colour from the chamber's mask, the four blend states in pixels.
#include "SceneHostGL.h"

#include "GraphicsDevice.h"
#include "RenderTarget2D.h"
#include "engine/configuration/ConfigurationFile.h"
#include "scene/Chamber.h"

#include <cstdlib>

using namespace SceneGL;
using Framework::Color;
using Framework::Rectangle;
using Framework::Vector2;
using Scene::SpriteLayerDrawMode;

namespace {

// Tests stamp a small one-colour texture into the demo chamber's looks. A stamp goes through
// DrawTexture into the layer's pending queue, where a test can inspect it; a flush then blends it
// into the look, from which single texels are read back. SetUp makes the source texture anew for
// each test, and the level pixels used below double as mask and look coordinates, which holds only
// while the chamber's offset is (0, 0).
class LayerDrawingGL : public SceneHostGL {
protected:
    void SetUp() override
    {
        LoadDemo();
        ASSERT_EQ(chamber->tileAdjustedOffset, Framework::Point(0, 0));
        source = std::make_unique<Framework::Texture2D>(*host->Device(), 4, 4);
        // Three different channel values, so that replacing, squaring and multiplying each leave a
        // different result.
        Paint(Color(128, 64, 255, 255));
    }
    // The texture belongs to the host's device. TearDown runs before the fixture's destructors, so
    // it is released while the host is still there.
    void TearDown() override { source.reset(); }
    Scene::Layer& Fg() { return *world->level.Foreground(); }
    Scene::Layer& Bg() { return *world->level.Background(); }
    void Paint(Color c)
    {
        std::vector<Color> texels(16, c);
        source->SetData(std::span<const Color>(texels));
    }
    Framework::RenderTarget2D& Look(Scene::Layer& layer, int index)
    {
        return *layer.CurrentGraphics()->Textures()[static_cast<std::size_t>(index)];
    }
    Color Texel(Framework::RenderTarget2D& target, int x, int y)
    {
        Color c;
        // A one-pixel rectangle pairs with a span of one colour; the two sizes have to agree.
        target.GetData(0, Rectangle(x, y, 1, 1), std::span<Color>(&c, 1));
        return c;
    }
    void SetTexel(Framework::RenderTarget2D& target, int x, int y, Color c)
    {
        // Writes a known destination under a stamp, so that a blend result does not depend on what
        // the chamber's look holds there.
        target.SetData(0, Rectangle(x, y, 1, 1), std::span<const Color>(&c, 1));
    }
    // A 4 × 4 stamp of the source at level pixel (x, y).
    void Stamp(Scene::Layer& layer, float x, float y, SpriteLayerDrawMode mode, Color colour = Color::White(),
               bool multiply = false)
    {
        layer.DrawTexture(source.get(), Vector2(x, y), Rectangle(0, 0, 4, 4), 1, 1, colour, mode, multiply);
    }

    std::unique_ptr<Framework::Texture2D> source;
};

::testing::AssertionResult Near(Color actual, Color expected)
{
    // A channel may be off by up to 2 in either direction, which leaves room for the rounding of
    // the graphics hardware.
    const auto off = [](uint8_t a, uint8_t b) { return std::abs(int(a) - int(b)) > 2; };
    if (off(actual.R, expected.R) || off(actual.G, expected.G) || off(actual.B, expected.B) || off(actual.A, expected.A))
        return ::testing::AssertionFailure() << "got " << int(actual.R) << "," << int(actual.G) << "," << int(actual.B)
                                             << "," << int(actual.A) << " wanted " << int(expected.R) << ","
                                             << int(expected.G) << "," << int(expected.B) << "," << int(expected.A);
    return ::testing::AssertionSuccess();
}

} // namespace

TEST_F(LayerDrawingGL, AStampAcrossATextureBorderBecomesOnePiecePerTexture)
{
    // From x 250 the 32 pixels run to 282 and so pass the border at 256. Only the queue is looked
    // at here, nothing is flushed.
    Fg().DrawTexture(source.get(), Vector2(250, 10), Rectangle(0, 0, 32, 32), 1, 1, Color::White(),
                     SpriteLayerDrawMode::NORMAL, false);
    const auto& pending = Fg().PendingSprites();
    ASSERT_EQ(pending.size(), 2u);
    EXPECT_EQ(pending[0].textureIndex, 0);
    EXPECT_EQ(pending[0].dstRectangle, Rectangle(250, 10, 32, 32));
    EXPECT_EQ(pending[1].textureIndex, 1);
    // 250 - 256 = -6: the piece keeps its full size and is only moved into the second texture's
    // own coordinates, so each piece hangs over its texture's edge.
    EXPECT_EQ(pending[1].dstRectangle, Rectangle(-6, 10, 32, 32));

    // The span's right end is exclusive: ending on the border reaches the next texture.
    int32_t minX = 0, minY = 0, maxX = 0, maxY = 0;
    // 0 + 256 = 256 lands on index 1 although no pixel of the rectangle lies there; a width of 255
    // stays on index 0. A caller may therefore get one texture more than it strictly needs.
    Fg().GetTexturesSpan(Rectangle(0, 0, 256, 10), minX, minY, maxX, maxY);
    EXPECT_EQ(maxX, 1);
    Fg().GetTexturesSpan(Rectangle(0, 0, 255, 10), minX, minY, maxX, maxY);
    EXPECT_EQ(maxX, 0);
}

TEST_F(LayerDrawingGL, TheQueueHoldsAThousandAndTwentyFourStampsAndDropsOtherChambers)
{
    // Six more than the queue takes. Every stamp lies within one texture and makes one piece, so
    // calls and entries can be compared directly.
    for (int i = 0; i < 1030; ++i)
        Stamp(Fg(), 40, 40, SpriteLayerDrawMode::NORMAL);
    EXPECT_EQ(Fg().PendingSprites().size(), 1024u);
    Fg().DrawPendingSpritesOnLayer();
    EXPECT_TRUE(Fg().PendingSprites().empty());

    // Queued while the first chamber is current. After PrepareChamber switches to the other one,
    // the flush must discard the stamp, or it would land in the wrong chamber's look.
    Stamp(Fg(), 40, 40, SpriteLayerDrawMode::NORMAL);
    Scene::Chamber* other = world->level.GetChamber(Vector2(700, 100));
    ASSERT_NE(other, chamber);
    world->level.PrepareChamber(other);
    // Reset after PrepareChamber, so that only the draws of the flush itself are counted.
    host->Device()->ResetMetrics();
    Fg().DrawPendingSpritesOnLayer();
    EXPECT_EQ(host->Device()->Metrics().DrawCount, 0);
    EXPECT_TRUE(Fg().PendingSprites().empty());
}

TEST_F(LayerDrawingGL, TheForegroundsMaskDarkensMultipliedStampsAndEveryStampHasAlpha129)
{
    // A reference to the chamber's live mask: a write below takes effect in the next StampColor
    // call. A cell's index is y * width + x.
    std::vector<uint8_t>& mask = chamber->foregroundCollision->mask;
    const int32_t w = chamber->foregroundCollision->width;
    struct Case {
        uint8_t v;
        bool black;
    };
    // Only the two end values 0 and 255 keep the colour; a value between them, here 128 and 1,
    // turns it black.
    for (const Case c : {Case{255, false}, Case{128, true}, Case{1, true}, Case{0, false}}) {
        // The stamp at (60.7, 50.2) has to read this cell, column 60 in row 50, so its position is
        // cut down to whole pixels. Rounding would look at column 61.
        mask[static_cast<std::size_t>(50 * w + 60)] = c.v;
        Stamp(Fg(), 60.7f, 50.2f, SpriteLayerDrawMode::NORMAL, Color(200, 100, 50, 10), true);
        // Nothing is flushed between the cases, so the queue grows and back() picks the stamp just
        // added.
        const Color got = Fg().StampColor(Fg().PendingSprites().back());
        // The requested alpha of 10 is replaced by 0x81, which is 129.
        EXPECT_EQ(got.A, 0x81) << int(c.v);
        EXPECT_EQ(got.R, c.black ? 0 : 200) << int(c.v);
        EXPECT_EQ(got.B, c.black ? 0 : 50) << int(c.v);
    }
    // The background keeps the colour whatever its mask holds; without multiply nothing changes.
    chamber->backgroundCollision->mask[static_cast<std::size_t>(50 * chamber->backgroundCollision->width + 60)] = 5;
    Stamp(Bg(), 60, 50, SpriteLayerDrawMode::NORMAL, Color(200, 100, 50, 10), true);
    EXPECT_EQ(Bg().StampColor(Bg().PendingSprites().back()), Color(200, 100, 50, 0x81));
    // 5 would blacken a multiplied stamp, so the unchanged colour below can only come from
    // multiply being false.
    mask[static_cast<std::size_t>(50 * w + 60)] = 5;
    Stamp(Fg(), 60, 50, SpriteLayerDrawMode::NORMAL, Color(200, 100, 50, 10), false);
    EXPECT_EQ(Fg().StampColor(Fg().PendingSprites().back()), Color(200, 100, 50, 0x81));
}

TEST_F(LayerDrawingGL, EachModeBlendsIntoTheLookAsItsStateSays)
{
    // Source (128, 64, 255) at alpha 129 after the stamp colour, over (100, 200, 50, 200).
    const Color destination(100, 200, 50, 200);
    struct Case {
        SpriteLayerDrawMode mode;
        Color expected;
    };
    // Worked through for MASK_DESTRUCTION: 128 * 128 / 255 is 64, plus 100 gives 164; 64 * 64 /
    // 255 is 16, plus 200 gives 216; 255 + 50 is capped at 255; the lower of the alphas 129 and
    // 200 is 129. For MULTIPLICATIVE: 100 * 128 / 255, 200 * 64 / 255 and 50 * 255 / 255 all come
    // to 50.
    const Case cases[] = {
        {SpriteLayerDrawMode::NORMAL, Color(128, 64, 255, 200)},           // colour replaced, alpha max
        {SpriteLayerDrawMode::MASK_BY_ALPHA, Color(128, 64, 255, 200)},    // colour only
        {SpriteLayerDrawMode::MASK_DESTRUCTION, Color(164, 216, 255, 129)}, // source² + destination, alpha min
        {SpriteLayerDrawMode::MULTIPLICATIVE, Color(50, 50, 50, 200)},      // destination × source, colour only
    };
    Framework::RenderTarget2D& look = Look(Fg(), 0);
    for (const Case& c : cases) {
        // Set anew for each case, because the previous mode has changed it. The texel (41, 41)
        // lies inside the stamp, which covers 40 to 43 both ways.
        SetTexel(look, 41, 41, destination);
        Stamp(Fg(), 40, 40, c.mode);
        Fg().DrawPendingSpritesOnLayer();
        EXPECT_TRUE(Near(Texel(look, 41, 41), c.expected)) << static_cast<int>(c.mode);
    }
    // Stamps into one texture keep their order, whatever else is queued: the later one wins.
    Paint(Color::White());
    // Alpha starts at 0, so the 129 expected at the end must come from the stamps.
    SetTexel(look, 41, 41, Color(0, 0, 0, 0));
    Stamp(Fg(), 40, 40, SpriteLayerDrawMode::NORMAL, Color(255, 0, 0));
    // Sits in the queue between two stamps for the first texture. A flush that gathers stamps by
    // texture must still draw red before green.
    Stamp(Fg(), 300, 40, SpriteLayerDrawMode::NORMAL); // the next texture
    Stamp(Fg(), 40, 40, SpriteLayerDrawMode::NORMAL, Color(0, 255, 0));
    Fg().DrawPendingSpritesOnLayer();
    EXPECT_TRUE(Near(Texel(look, 41, 41), Color(0, 255, 0, 129)));
}

TEST_F(LayerDrawingGL, WithLayersSwitchedOffNothingIsDrawnButStampsStillApply)
{
    Zividuz::Engine::ConfigurationFile& file = *host->Settings()->File();
    file.debugLevelLayersEnabled.SetValue(false);
    // The background pass draws decals even with the layers off, so they are taken out while the
    // draw count has to be 0 and put back afterwards.
    const std::vector<Scene::ChamberDecal> decals = std::move(chamber->decals); // decals are not the layer
    chamber->decals.clear();
    host->Device()->ResetMetrics();
    world->level.DrawForeground(*world->view);
    world->level.DrawBackground(*world->view);
    EXPECT_EQ(host->Device()->Metrics().DrawCount, 0);
    chamber->decals = decals;

    Framework::RenderTarget2D& look = Look(Fg(), 0);
    SetTexel(look, 41, 41, Color(0, 0, 0, 0));
    Stamp(Fg(), 40, 40, SpriteLayerDrawMode::NORMAL);
    // Stamps are applied whatever the switch says; otherwise marks made while the layers are
    // hidden would be lost from the looks.
    world->level.DrawPendingSprites();
    EXPECT_TRUE(Near(Texel(look, 41, 41), Color(128, 64, 255, 129)));
    file.debugLevelLayersEnabled.SetValue(true);

    // With the switch back on the same call draws again, which shows that the zero above came from
    // the switch and not from an empty view.
    host->Device()->ResetMetrics();
    world->level.DrawForeground(*world->view);
    EXPECT_GT(host->Device()->Metrics().DrawCount, 0);
}

TEST_F(LayerDrawingGL, TheBackgroundDrawsTheChambersDecalsInViewOnly)
{
    std::vector<Scene::ChamberDecal> decals = chamber->decals;
    // Gets the target, the batches' render data and the viewport ready first and resets the
    // counters last, so the result holds the draws of the background pass alone.
    const auto draws = [&] {
        host->LowRes()->Begin();
        host->Batches()->UpdateRenderData(world->view->DisplayPosition(), 0, 0, Framework::TimeSpan());
        host->Batches()->SetViewport(world->view->Viewport());
        host->Device()->ResetMetrics();
        world->level.DrawBackground(*world->view);
        return host->Device()->Metrics().DrawCount;
    };
    // One decal in view, its sprite loaded.
    Scene::ChamberDecal decal = decals.empty() ? Scene::ChamberDecal() : decals.front();
    // The demo's decal is borrowed for its loaded sprite; its corners and box are replaced below.
    ASSERT_NE(decal.loadedSprite, nullptr) << "the demo's west room has a decal";
    decal.a = Vector2(100, 100);
    decal.b = Vector2(120, 100);
    decal.c = Vector2(120, 120);
    decal.d = Vector2(100, 120);
    decal.aabb = Zividuz::Engine::AABB(100, 100, 120, 120);
    chamber->decals = {decal};
    const int64_t shown = draws();
    // Only the box moves away while the corners stay in view, so a missing draw shows that the box
    // decides whether a decal is drawn.
    chamber->decals.front().aabb = Zividuz::Engine::AABB(5000, 5000, 5020, 5020); // far outside the view
    const int64_t hidden = draws();
    chamber->decals.clear();
    EXPECT_EQ(draws(), hidden);
    // A decal out of view costs as much as no decal at all, and one in view adds exactly one draw
    // call.
    EXPECT_EQ(shown, hidden + 1);
    EXPECT_EQ(host->Device()->BlendState(), Framework::BlendState::AlphaBlend());
    chamber->decals = decals;
}
