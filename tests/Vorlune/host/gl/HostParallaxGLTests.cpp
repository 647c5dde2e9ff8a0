// A parallax picture's frames loaded through the real host's content and drawn with a sprite
// batch: the frame the batch time picks, flipped as the map asks.
#include "LimeHost.h"

#include "RenderTarget2D.h"
#include "SpriteBatch.h"
#include "Texture2D.h"
#include "scene/ParallaxLayer.h"

#include <gtest/gtest.h>

using namespace HostTest;
using Framework::Color;
using Zividuz::Scene::ParallaxLayer;
using Zividuz::Scene::ParallaxType;

namespace {

// Draws a two-frame picture into a 64 x 64 target of its own size and compares the result pixel by
// pixel with the loaded frame textures. Pixels reads back both the textures and the target, so
// expected and drawn colours come by the same route. The expected colours are taken from the
// content itself, so new art needs no new numbers here.
std::vector<Color> Pixels(const Framework::Texture2D& texture)
{
    std::vector<Color> pixels(static_cast<std::size_t>(texture.Width() * texture.Height()));
    texture.GetData(std::span<Color>(pixels));
    return pixels;
}

class HostParallaxGL : public LimeHost {};

} // namespace

TEST_F(HostParallaxGL, AParallaxPictureDrawsTheFrameOfTheBatchTimeFlippedAsAsked)
{
    Load();
    World game(*host, calls, "game");
    Owned<ParallaxLayer> stars = MakeOwned<ParallaxLayer>();
    // The asset names are separated by a line break, and each becomes one frame, in order.
    stars->Initialize(&game, "Stars0\nStars1", 0, {0, 0, 64, 64}, {0, 0}, 0, 2, false, ParallaxType::SINGLE, 0,
                      Color::White(), Color::White(), {0, 0}, false, {0, 0});
    ASSERT_EQ(stars->parallaxSprite.size(), 2u);
    EXPECT_EQ(stars->parallaxSprite[1]->AssetPath(), "Textures/Parallaxes/Stars1");
    EXPECT_EQ(stars->invDimensions, Framework::Vector2(1.0f / 64, 1.0f / 64));
    const std::vector<Color> frame0 = Pixels(stars->parallaxSprite[0]->Asset());
    const std::vector<Color> frame1 = Pixels(stars->parallaxSprite[1]->Asset());
    // With equal frames the checks below could not tell which one was drawn.
    ASSERT_NE(frame0, frame1);

    Framework::GraphicsDevice& device = host->GraphicsDevice();
    Framework::RenderTarget2D target(device, 64, 64);
    Framework::SpriteBatch batch(device);
    // The target is cleared on each call, so nothing of an earlier draw is left, and it is unbound
    // before its pixels are read.
    const auto draw = [&](double batchTime) {
        device.SetRenderTarget(&target);
        device.Clear(Color::Transparent());
        batch.Begin(Framework::SpriteSortMode::Deferred, nullptr, &Framework::SamplerState::PointWrap());
        stars->Draw(batch, {0, 0}, batchTime, 0, 0);
        batch.End();
        device.SetRenderTarget(nullptr);
        return Pixels(target);
    };
    // Batch time 0.5 falls in the first frame and 1.5 in the second.
    EXPECT_EQ(draw(0.5), frame0);
    EXPECT_EQ(draw(1.5), frame1);

    stars->spriteEffects = 1;
    const std::vector<Color> mirrored = draw(1.5);
    // Each row is compared backwards: column 0 with column 63, column 1 with column 62.
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x)
            ASSERT_EQ(mirrored[static_cast<std::size_t>(y * 64 + x)], frame1[static_cast<std::size_t>(y * 64 + 63 - x)])
                << x << "," << y;
    stars->Dispose();
}
