#pragma once
// The winter menu background of a mod that asks for it: sky, scrolling clouds, towers, trees
// swaying through the wind map, a flickering logo with its glow and two layers of snow.
#include "engine/time/TimeTracker.h"
#include "menu/themes/MenuTheme.h"
#include "menu/themes/ThemeContent.h"

#include "Vector2.h"

namespace Zividuz::Menu {

class IMenuServices;
class IThemeCanvas;
class MenuWorld;

class MenuXmas final : public MenuTheme {
public:
    static constexpr float introSeconds = 1.0f;

    MenuXmas(MenuWorld& world, ThemeContent content);
    ~MenuXmas() override;

    bool IsAnimationCompleted() const override { return hasStarted && animation.IsFinished(); }
    void Start() override;
    void Update() override {}
    void Draw(Engine::IBatches& batches) override;

    // The logo's brightness at the time: 0.6 to 1.
    static float LogoFlicker(double time);
    const ThemeEffect& Effect() const { return twitch; }

protected:
    void DisposeManaged() override;

private:
    void DrawSnowLayer(IThemeCanvas& canvas, Framework::Vector2 c, double t, Framework::Vector2 start,
                       Framework::Vector2 end, float period, float alpha, float flip);

    MenuWorld& game;
    IMenuServices& services;
    ThemeContent content;
    ThemeCanvasChoice canvasChoice;
    const Graphics::Sprite* skySprite;
    const Graphics::Sprite* cloudsSprite;
    const Graphics::Sprite* towerSprite;
    const Graphics::Sprite* towerPassageSprite;
    const Graphics::Sprite* groundLSprite;
    const Graphics::Sprite* groundRSprite;
    const Graphics::Sprite* treesLSprite;
    const Graphics::Sprite* treesRSprite;
    const Graphics::Sprite* dudezaSprite;
    const Graphics::Sprite* dudezaGlowSprite;
    const Graphics::Sprite* snowSprite;
    ThemeEffect twitch;
    Engine::TimeTracker animation;
};

} // namespace Zividuz::Menu
