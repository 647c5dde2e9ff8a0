/*
 * Runs the front end's world. The constructor picks and starts a theme and prepares the screens,
 * Update hands them to the interface manager when the theme is ready, Draw moves the fade and
 * paints theme and version text, and DisposeManaged takes the screens back. The engine is reached
 * through the services, which the members share.
 */
#include "menu/MenuWorld.h"

#include "engine/localization/FontLocalization.h"
#include "engine/mods/ModConfig.h"
#include "graphics/IBatches.h"
#include "menu/IMenuServices.h"
#include "menu/MenuUI.h"

#include "SpriteFont.h"

#include <algorithm>

namespace Zividuz::Menu {

// The services are declared before the start time, the fade and the screens, which use them: they
// are built first and destroyed after them.
MenuWorld::MenuWorld(Engine::IEngine& engine, std::unique_ptr<IMenuServices> madeServices)
    : GameSystem(engine),
      services(std::move(madeServices)),
      random(Engine::EngineRandom::GenerateSeed()),
      startTime(services->Time()),
      fadeIn(*services, 1.0f, 1.0f)
{
    services->SetUILayerVisible(true);
    fadeIn.target = 0.0f;
    services->SetFadeLevel(1.0f);
    themeKind = MenuThemes::Choose(services->CurrentMod());
    theme = MenuThemes::Make(themeKind, *this);
    if (Engine::UI::IUIHost* host = services->UIHost())
        menuState = std::make_unique<MenuUI>(*host, *services);
    services->SetStyleContext(Engine::UI::StylesheetContext::MAIN_MENU);
    if (!services->IsLoading())
        OnFinishLoading();
    ReloadLocale();
    theme->Start();
}

MenuWorld::~MenuWorld() = default;

double MenuWorld::SecondsSinceStart()
{
    return services->Time() - startTime;
}

void MenuWorld::ReloadLocale()
{
    smallFont = services->Font(Engine::FontLocalization::FONT_SMALL());
    // Measured once here because Draw aligns the text by its right edge; a new font needs a new
    // measurement.
    versionTextDimensions = smallFont ? smallFont->MeasureString(services->Version()) : Framework::Vector2();
}

void MenuWorld::OnFinishLoading()
{
    services->SetFadeLevel(1.0f);
}

void MenuWorld::Update()
{
    theme->Update();
    // Tested at each update, so the menu is shown again if another set replaces it.
    if (menuState && theme->IsAnimationCompleted() && !services->IsShowing(*menuState) && services->IsUserValid())
        services->Show(menuState.get());
}

Framework::Rectangle MenuWorld::Viewport(int pixelWidth, int pixelHeight)
{
    // For 1280x720 this is x 640 - 420 = 220 and y 360 - 180 = 180. A picture narrower than 840
    // gives a negative x.
    return {pixelWidth / 2 - regionWidth / 2, pixelHeight / 2 - regionHeight / 2, regionWidth, regionHeight};
}

Framework::Vector2 MenuWorld::VersionTextPosition(int pixelWidth, int pixelHeight, float textWidth)
{
    // For 1280x720 and a text 50 wide, right is 960, so the corner is at 907, 184.
    const int right = std::min(pixelWidth / 2 + 320, pixelWidth);
    return {static_cast<float>(right) - textWidth - 3.0f, static_cast<float>(pixelHeight / 2 - 176)};
}

void MenuWorld::Draw(float elapsed, float lerp)
{
    Engine::IBatches* batches = services->Batches();
    if (batches)
        batches->UpdateRenderData({0, 0}, lerp, services->Time(),
                                  Framework::TimeSpan::FromSeconds(static_cast<double>(elapsed)));
    // The first frame is not forced dark: the sweep has already moved by that frame's time.
    fadeIn.ProcessLinear();
    services->SetFadeLevel(std::clamp(fadeIn.current, 0.0f, 1.0f));
    // Tested only after the fade has moved, so the fade goes on without a device.
    if (!batches)
        return;
    const int width = services->PixelWidth();
    const int height = services->PixelHeight();
    batches->SetViewport(Viewport(width, height));
    batches->UpdateRenderTargetMatrix();
    services->ClearScreen();
    theme->Draw(*batches);
    if (!smallFont)
        return;
    batches->BeginText();
    batches->DrawText(*smallFont, services->Version(), VersionTextPosition(width, height, versionTextDimensions.X),
                      Framework::Color::White());
    batches->EndText();
}

void MenuWorld::DisposeManaged()
{
    // The manager must not keep screens that go with this world.
    if (menuState && services->IsShowing(*menuState))
        services->Show(nullptr);
    if (!theme->IsDisposed())
        theme->Dispose();
}

} // namespace Zividuz::Menu
