/*
 * Draws a layered winter scene from back to front. The picture depends only on the canvas time, so
 * Draw keeps no state between frames and Update has nothing to do. Start sets the intro timer,
 * which alone decides when the opening counts as complete. Each repeating motion wraps its time
 * with Mod so that it loops.
 */
#include "menu/themes/MenuXmas.h"

#include "engine/math/EngineMath.h"
#include "graphics/sprites/Sprite.h"
#include "menu/IMenuServices.h"
#include "menu/MenuWorld.h"
#include "menu/themes/IMenuAudio.h"
#include "menu/themes/ThemeCanvas.h"

#include <cmath>
#include <cstdlib>
#include <numbers>

namespace Zividuz::Menu {

namespace {

using Framework::Color;
using Framework::Vector2;

constexpr double pi = std::numbers::pi;

// Unlike plain fmod this never returns a negative: Mod(-1, 45) is 44. The period must be positive.
double Mod(double value, double period)
{
    const double m = std::fmod(value, period);
    return m < 0 ? m + period : m;
}

} // namespace

MenuXmas::MenuXmas(MenuWorld& world, ThemeContent madeContent)
    : game(world), services(world.Services()), content(std::move(madeContent)), canvasChoice(content.canvas),
      skySprite(content.First(services, "MenuXmas/sky")),
      cloudsSprite(content.First(services, "MenuXmas/clouds")),
      towerSprite(content.First(services, "MenuXmas/tower")),
      towerPassageSprite(content.First(services, "MenuXmas/tower_passage")),
      groundLSprite(content.First(services, "MenuXmas/ground_left")),
      groundRSprite(content.First(services, "MenuXmas/ground_right")),
      treesLSprite(content.First(services, "MenuXmas/trees_left")),
      treesRSprite(content.First(services, "MenuXmas/trees_right")),
      dudezaSprite(content.First(services, "MenuXmas/dudeza_logo")),
      dudezaGlowSprite(content.First(services, "MenuXmas/dudeza_glow")),
      snowSprite(content.First(services, "MenuXmas/snow")),
      twitch(services, content.reload, "Effects/Objects/TwitchingMeat", "Textures/MenuXmasWindMap"),
      animation(services, introSeconds)
{
}

MenuXmas::~MenuXmas() = default;

void MenuXmas::Start()
{
    animation.Set();
    hasStarted = true;
    if (IMenuAudio* audio = services.Audio())
        audio->PlayMusic(0, "music/levels/xmas_menu");
}

// Fades from 1 to 0.6 over a fifteenth of a second, then jumps back to 1; halfway through it is
// about 0.8.
float MenuXmas::LogoFlicker(double time)
{
    return Engine::EngineMath::QuickCos((Mod(time, 1.0 / 15.0) * 15.0) * pi) * 0.2f + 0.8f;
}

void MenuXmas::Draw(Engine::IBatches& batches)
{
    IThemeCanvas* canvas = canvasChoice.For(batches);
    if (!canvas)
        return;
    const Vector2 c(static_cast<float>(services.PixelWidth() / 2), static_cast<float>(services.PixelHeight() / 2));
    const Vector2 a = c + Vector2(0, -65);
    const double t = canvas->Time();
    const Color white = Color::White();
    const auto draw = [&](const Graphics::Sprite* sprite, Vector2 at, Color colour) {
        if (sprite)
            canvas->DrawSized(*sprite, at, colour, {sprite->Width(), sprite->Height()});
    };

    // Runs the wind at half speed, so the effect's period of 2 takes four seconds.
    twitch.SetTime(static_cast<float>(Mod(t * 0.5, 2.0)));
    canvas->SetBlending(ThemeBlending::ALPHA);
    canvas->SetSampler(0, ThemeSampling::LINEAR_CLAMP);
    canvas->BeginPass(nullptr, nullptr, nullptr);
    // Whole-pixel shift by half the sky's width, 0 without a sky. The cloud rows use it too, so
    // they start from the same x.
    const float x0 = skySprite ? -std::trunc(skySprite->Width() / 2.0f) : 0.0f;
    draw(skySprite, c + Vector2(x0, 0), white);
    // The width check keeps the division below from producing an endless number of copies.
    if (cloudsSprite && cloudsSprite->Width() >= 1.0f) {
        const float w = cloudsSprite->Width(), h = cloudsSprite->Height();
        // Enough copies to span 920 pixels: a cloud 300 wide needs 4.
        const int n = static_cast<int>(std::ceil(920.0f / w));
        // Slides a row right by one cloud width per period. When it snaps back to 0, each copy
        // stands where its left neighbour's successor was, so the loop does not show. At 15 s a
        // period of 45 gives a third of the width.
        const auto offset = [&](double period) { return static_cast<float>(Mod(t, period) / period * w); };
        const Color far(255, 255, 255, 127), nearer(255, 255, 255, 178);
        for (int k = -1; k <= n - 2; ++k)
            canvas->DrawSized(*cloudsSprite, c + Vector2(k * w + offset(45) + x0, -110), far, {w, h});
        // The negative width mirrors this row, and its copies are numbered one higher than in the
        // other two.
        for (int k = 0; k <= n - 1; ++k)
            canvas->DrawSized(*cloudsSprite, c + Vector2(k * w + offset(30) + x0, -140), far, {-w, h});
        // The shortest period and the highest alpha make this row look closest.
        for (int k = -1; k <= n - 2; ++k)
            canvas->DrawSized(*cloudsSprite, c + Vector2(k * w + offset(15) + x0, -180), nearer, {w, h});
    }
    canvas->EndPass();

    canvas->SetSampler(0, ThemeSampling::POINT_CLAMP);
    canvas->BeginPass(nullptr, nullptr, nullptr);
    draw(towerSprite, a, white);
    // Each passage sits 72 pixels right of a tower: -283 + 72 = -211, and 0 + 72 = 72.
    draw(towerPassageSprite, a + Vector2(-211, 0), white);
    draw(towerSprite, a + Vector2(-283, 0), white);
    draw(towerPassageSprite, a + Vector2(72, 0), white);
    draw(towerSprite, a + Vector2(283, 0), white);
    draw(groundLSprite, c, white);
    draw(groundRSprite, c, white);
    canvas->EndPass();

    // Slot 1 gets linear sampling only for the tree pass that runs the wind effect, then goes back
    // to point sampling.
    canvas->SetSampler(1, ThemeSampling::LINEAR_CLAMP);
    canvas->BeginPass(twitch.Effect(), twitch.matrixParameter, twitch.spriteParameter);
    draw(treesLSprite, c, white);
    draw(treesRSprite, c, white);
    canvas->EndPass();
    canvas->SetSampler(1, ThemeSampling::POINT_CLAMP);

    // Under additive blending the grey level is the brightness, here from about 153 to 255.
    const auto level = static_cast<uint8_t>(std::trunc(LogoFlicker(t) * 255.0f));
    canvas->SetBlending(ThemeBlending::ADDITIVE);
    canvas->BeginPass(nullptr, nullptr, nullptr);
    draw(dudezaSprite, a + Vector2(0, -17), Color(level, level, level, 255));
    canvas->EndPass();

    canvas->SetSampler(0, ThemeSampling::LINEAR_CLAMP);
    canvas->BeginPass(nullptr, nullptr, nullptr);
    if (dudezaGlowSprite)
        canvas->DrawSized(*dudezaGlowSprite, a + Vector2(0, -60), Color(76, 76, 76, 255),
                          {dudezaGlowSprite->Width() * 5.0f, dudezaGlowSprite->Height() * 5.0f});
    // Both layers follow the same path; the second takes half the time, is slightly stronger and
    // is not flipped, so the two do not look alike.
    DrawSnowLayer(*canvas, c, t, {-300, -300}, {200, 200}, 24, 0.7f, -1);
    DrawSnowLayer(*canvas, c, t, {-300, -300}, {200, 200}, 12, 0.8f, 1);
    canvas->EndPass();
    // Restores point sampling and alpha blending for whatever is drawn next.
    canvas->SetSampler(0, ThemeSampling::POINT_CLAMP);
    canvas->SetBlending(ThemeBlending::ALPHA);
}

// Draws 25 sprites: five stages along the path from start to end, each five columns wide. A flip
// of -1 mirrors the sprite vertically.
void MenuXmas::DrawSnowLayer(IThemeCanvas& canvas, Vector2 c, double t, Vector2 start, Vector2 end, float period,
                             float alpha, float flip)
{
    if (!snowSprite)
        return;
    const double phase = Mod(t, period) / period;
    for (int d = 0; d < 5; ++d) {
        // Spaces the stages a fifth of the path apart and wraps them: at phase 0.5 they stand at
        // 0.5, 0.7, 0.9, 0.1 and 0.3.
        const double p = Mod(d / 5.0 + phase, 1.0);
        // Zero at both ends of the path and full in the middle, which hides the jump from end back
        // to start.
        const float fade = Engine::EngineMath::QuickSin(p * pi);
        for (int k = -2; k <= 2; ++k) {
            // Columns are 120 pixels apart, the middle one 20 higher than its neighbours and the
            // outer ones 20 lower.
            const Vector2 at = c + Vector2(120.0f * k, 20.0f * (std::abs(k) - 1)) + start +
                               (end - start) * static_cast<float>(p);
            canvas.DrawSized(*snowSprite, at, Color::White() * (fade * alpha),
                             {snowSprite->Width(), snowSprite->Height() * flip});
        }
    }
}

void MenuXmas::DisposeManaged()
{
    twitch.Dispose();
}

} // namespace Zividuz::Menu
