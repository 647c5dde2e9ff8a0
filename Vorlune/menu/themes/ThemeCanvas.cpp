/*
 * Passes a theme's drawing on to the batch manager it was built over, keeping nothing but that
 * reference. Frame values are read from the manager at each call, and sampler and blend choices go
 * to its device. Sprites are drawn through the Sprite itself, between a BeginPass and an EndPass
 * that the caller pairs, while a picture opens and closes its own batch.
 */
#include "menu/themes/ThemeCanvas.h"

#include "graphics/BatchManager.h"
#include "graphics/ISpriteBatch.h"
#include "graphics/sprites/Sprite.h"

#include "BlendState.h"
#include "GraphicsDevice.h"
#include "SamplerState.h"
#include "Texture2D.h"

namespace Zividuz::Menu {

double BatchThemeCanvas::Time() const
{
    return batches.time;
}

float BatchThemeCanvas::DeltaSeconds() const
{
    return static_cast<float>(batches.deltaTime.TotalSeconds());
}

float BatchThemeCanvas::Lerp() const
{
    return batches.lerp;
}

Framework::Rectangle BatchThemeCanvas::Viewport() const
{
    return batches.Viewport();
}

// The slot indexes the device's sampler states just as it is given, and a value other than
// POINT_CLAMP selects linear filtering.
void BatchThemeCanvas::SetSampler(int slot, ThemeSampling sampling)
{
    batches.Device().SamplerStates()[slot] = sampling == ThemeSampling::POINT_CLAMP
                                                 ? Framework::SamplerState::PointClamp()
                                                 : Framework::SamplerState::LinearClamp();
}

void BatchThemeCanvas::SetBlending(ThemeBlending blending)
{
    batches.Device().SetBlendState(blending == ThemeBlending::ADDITIVE ? Framework::BlendState::Additive()
                                                                       : Framework::BlendState::AlphaBlend());
}

void BatchThemeCanvas::BeginPass(Framework::Effect* effect, Framework::EffectParameter* matrix,
                                 Framework::EffectParameter* texture)
{
    // Without an effect, matrix and texture are ignored, so the null that ThemeEffect::Effect()
    // returns after a failed load can be passed straight in.
    if (effect)
        batches.BeginFastSprite(effect, matrix, texture);
    else
        batches.BeginFastSprite();
}

void BatchThemeCanvas::EndPass()
{
    batches.EndFastSprite();
}

void BatchThemeCanvas::DrawRotated(const Graphics::Sprite& sprite, Framework::Vector2 position,
                                   Framework::Vector2 direction, Framework::Color colour, float scaleX, float scaleY)
{
    sprite.DrawRotated(position, direction, colour, scaleX, scaleY);
}

void BatchThemeCanvas::DrawSized(const Graphics::Sprite& sprite, Framework::Vector2 position, Framework::Color colour,
                                 Framework::Vector2 size)
{
    sprite.Draw(position, colour, size);
}

void BatchThemeCanvas::DrawQuad(const Graphics::Sprite& sprite, Framework::Vector2 p0, Framework::Vector2 p1,
                                Framework::Vector2 p2, Framework::Vector2 p3, Framework::Color colour)
{
    sprite.DrawQuad(p0, p1, p2, p3, colour);
}

void BatchThemeCanvas::DrawPicture(const Framework::Texture2D& texture, Framework::Vector2 topLeft,
                                   Framework::Color colour)
{
    batches.BeginSprite(Framework::SamplerState::PointClamp(), nullptr);
    // The corner loses its fraction toward zero, so (10.7, -0.5) lands at (10, 0), and taking the
    // size from the texture keeps the picture unscaled.
    batches.SpriteBatch().Draw(texture,
                               Framework::Rectangle(static_cast<int>(topLeft.X), static_cast<int>(topLeft.Y),
                                                    texture.Width(), texture.Height()),
                               colour);
    batches.EndSprite();
}

} // namespace Zividuz::Menu
