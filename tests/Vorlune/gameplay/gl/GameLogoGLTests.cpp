// The title drawn for real: the four frames of one page around one position, the logo and the
// flares dimmed by the pulse, nothing at all with alpha 0.
#include "../../graphics/gl/BatchGLSupport.h"

#include "gameplay/GameLogo.h"
#include "graphics/sprites/ArrangedSpritesFile.h"
#include "graphics/sprites/SpritesheetContainer.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace Zividuz;
using namespace Zividuz::Graphics::GLTesting;
using Framework::Color;

namespace {

struct GameLogoGL : testing::Test {
    DeviceGame game;
    Framework::GraphicsDevice& device = *game.graphics.GraphicsDevice();
    TestBatchHost host{device};
    Graphics::BatchManager batches{host};
    // Four opaque white 4 × 4 frames side by side.
    std::unique_ptr<Framework::Texture2D> page = SolidTexture(device, Color::White(), 16, 4);
    Graphics::SpritesheetContainer sprites;

    GameLogoGL()
    {
        Graphics::SpritesheetFile file;
        // Pivots at different corners, so drawn at one point the frames fill the four quarters
        // around it: logo bottom right, flare bottom left, tail top right, core top left.
        const struct {
            const char* name;
            float pivotX, pivotY;
        } frames[] = {{"logo", 0, 0}, {"static_flare", 1, 0}, {"static_flare_tail", 0, 1}, {"static_flare_core", 1, 1}};
        float x = 0;
        for (const auto& f : frames) {
            auto block = std::make_unique<Graphics::ArrangedSpritesFile>();
            block->name = f.name;
            block->rect = Graphics::SpriteRect(x, 0, 4, 4);
            block->pivot = Graphics::SpritePoint(f.pivotX, f.pivotY);
            file.sprites.push_back(std::move(block));
            x += 4;
        }
        Graphics::Spritesheet& menu = sprites.AddSpritesheet("Menu", Graphics::Spritesheet::Create(nullptr, file));
        menu.SetSpriteSheet(&batches.FastSprites()->GetSpriteSheet(*page, Graphics::BatchSpriteUse::DISPLAYED));
    }
    ~GameLogoGL() override { batches.Dispose(); }

    std::vector<Color> Drawn(float pulse, float alpha)
    {
        const Gameplay::GameLogo logo(sprites);
        return DrawnThroughFastSprites(device, batches, 8, 8, 0.0f,
                                       [&] { logo.Draw(*batches.FastSprites(), {4, 4}, pulse, alpha); });
    }
};

bool Near(Color actual, int level, int alpha)
{
    auto close = [](int a, int b) { return std::abs(a - b) <= 1; };
    return close(actual.R, level) && close(actual.G, level) && close(actual.B, level) && close(actual.A, alpha);
}

} // namespace

TEST_F(GameLogoGL, EachQuarterShowsItsFrameAtItsBrightness)
{
    const std::vector<Color> dim = Drawn(-1.0f, 1.0f);
    const std::vector<Color> bright = Drawn(1.0f, 1.0f);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            SCOPED_TRACE(testing::Message() << "pixel " << x << ", " << y);
            const size_t at = static_cast<size_t>(y * 8 + x);
            // Logo 94 %, flare and tail 60 %, core full.
            const int level = x >= 4 && y >= 4 ? 239 : (x >= 4) != (y >= 4) ? 153 : 255;
            EXPECT_TRUE(Near(dim[at], level, level)) << Describe(dim, 8);
            EXPECT_TRUE(Near(bright[at], 255, 255));
        }
}

TEST_F(GameLogoGL, AlphaZeroDrawsNothing)
{
    for (const Color& c : Drawn(1.0f, 0.0f))
        EXPECT_EQ(c, Color::Transparent());
}
