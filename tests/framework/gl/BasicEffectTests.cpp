/*
 * Draws one grey quad under the four combinations of BasicEffect's texture and vertex colour
 * switches and reads a pixel back after each, to show that an input counts only while its switch
 * is on.
 */
#include "BasicEffect.h"
#include "GLTestGame.h"

using namespace GLTest;

TEST_F(Fixture, BasicEffectMultipliesTheTextureByTheVertexColour)
{
    BasicEffect basic(device);
    // One unit is one pixel with y pointing down, so the quad covers the whole 8x8 back buffer.
    basic.SetProjection(Matrix::CreateOrthographicOffCenter(0, 8, 8, 0, -1, 1));
    std::array<Color, 4> texels{Color(255, 255, 255, 255), Color(255, 0, 0, 255), Color(0, 255, 0, 255),
                                Color(0, 0, 255, 255)};
    Texture2D texture(device, 2, 2);
    texture.SetData(std::span<const Color>(texels));
    device.Clear(Color::Black());
    const auto draw = [&](bool textured, bool coloured) {
        basic.SetTextureEnabled(textured);
        // Set even when texturing is off, so the untextured results prove that the switch is
        // obeyed.
        basic.SetTexture(&texture);
        basic.SetVertexColorEnabled(coloured);
        basic.CurrentTechnique().Passes()[0].Apply();
        device.Textures()[0] = &texture;
        DrawQuad(0, 0, 8, 8, Color(128, 128, 128, 255));
    };
    const auto pixel = [&](int x, int y) {
        std::vector<Color> all(64);
        device.GetBackBufferData(std::nullopt, std::span<Color>(all));
        return all[static_cast<std::size_t>(y) * 8 + x];
    };
    draw(true, true);
    // Pixel (6, 1) lies in the upper right quarter, over the red texel: 255 * 128 / 255 = 128.
    EXPECT_TRUE(Near(pixel(6, 1), Color(128, 0, 0, 255)));
    draw(true, false);
    EXPECT_TRUE(Near(pixel(6, 1), Color(255, 0, 0, 255)));
    draw(false, true);
    EXPECT_TRUE(Near(pixel(6, 1), Color(128, 128, 128, 255)));
    draw(false, false);
    EXPECT_TRUE(Near(pixel(6, 1), Color(255, 255, 255, 255)));
}
