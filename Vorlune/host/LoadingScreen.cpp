/*
 * Drives a loading sequence from Update and draws its progress from Draw. Until LoadResources has
 * run, each update takes one step and the screen is plain black; one of those steps is expected to
 * load the resources. After that the screen fades in, takes one step per update, and fades out
 * when the sequence ends. The fade state is shared: Update passes it to the host's effect, and
 * Draw applies it by hand to the logo strip.
 */
#include "host/LoadingScreen.h"

#include "host/EngineSystem.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "engine/mods/ModSelector.h"
#include "engine/output/Out.h"
#include "engine/ui/UILocalization.h"
#include "graphics/FrameworkSpriteBatch.h"
#include "BlendState.h"
#include "GraphicsDevice.h"
#include "RasterizerState.h"
#include "SamplerState.h"
#include "SpriteFont.h"
#include "Texture2D.h"

#include <algorithm>
#include <cmath>

namespace Zividuz::Engine {

LoadingScreen::LoadingScreen(EngineSystem& engine, std::unique_ptr<Graphics::ISpriteBatch> batch)
    : engine(engine), spriteBatch(std::move(batch))
{
    if (!spriteBatch)
        if (Framework::GraphicsDevice* device = engine.Device())
            spriteBatch = std::make_unique<Graphics::FrameworkSpriteBatch>(*device);
}

LoadingScreen::~LoadingScreen()
{
    // Called here because a base destructor could no longer reach this class's DisposeManaged.
    Dispose();
}

// Leaves isLoaded as it was: a sequence started after the resources are loaded gets no fade-in of
// its own.
void LoadingScreen::Start(std::unique_ptr<LoadingSequence> sequence)
{
    isCompleted = false;
    currentEnumerator = std::move(sequence);
    // A context without text still counts as set, so Draw shows the splash once the resources are
    // loaded.
    currentProgress = {std::string(), 0};
}

void LoadingScreen::LoadResources()
{
    ReloadLocalizedResources();
    if (engine.Device()) {
        // Both textures belong to the content manager; the screen keeps plain pointers and must
        // not delete them.
        splashScreen = &engine.Content().Load<Framework::Texture2D>(splashScreenPath);
        splashScreenLogos = &engine.Content().Load<Framework::Texture2D>(splashScreenLogosPath);
    }
    const ModConfig& mod = engine.CurrentMod();
    if (mod.isLoaded) {
        // A mod without a readable logo shows the game's splash, as the chooser does.
        std::string problem;
        if (auto logo = ModSelector::ReadLogo(engine.Device(), mod.directory, &problem))
            ReplaceSplashScreen(std::move(logo));
        else if (engine.Device())
            Out::Log("Warning: the mod's logo is not shown,", problem);
    }
    // With no sequence running the screen counts as finished, and a fade would make it look busy
    // again.
    if (!IsFinished())
        FadeIn();
    isLoaded = true;
}

void LoadingScreen::ReplaceSplashScreen(std::unique_ptr<Framework::Texture2D> texture)
{
    // The move frees an earlier replacement, so splashScreen must be pointed at the new texture at
    // once. A null texture leaves no splash.
    ownedSplashScreen = std::move(texture);
    splashScreen = ownedSplashScreen.get();
}

void LoadingScreen::ReloadLocalizedResources()
{
    ILocalization* localization = engine.Locale();
    // Without a font Draw leaves out the text and the dots but still shows the pictures.
    font = localization ? localization->DefaultFont() : nullptr;
    loadingDotMeasurement = font ? font->MeasureString(".") : Framework::Vector2();
}

void LoadingScreen::FadeIn()
{
    // A fade value of 1 is fully covered and 0 fully visible, so fading in runs from 1 down to 0.
    fadeMode = FadeMode::FADE_IN;
    fade = 1;
    fadeTarget = 0;
    zeroTimeFrames = zeroTimeFramesAfterFade;
}

void LoadingScreen::FadeOut()
{
    fadeMode = FadeMode::FADE_OUT;
    fade = 0;
    fadeTarget = 1;
    zeroTimeFrames = zeroTimeFramesAfterFade;
}

bool LoadingScreen::Advance()
{
    // A missing sequence is treated like one that has ended.
    if (currentEnumerator && currentEnumerator->MoveNext())
        return true;
    isCompleted = true;
    return false;
}

void LoadingScreen::Update(const Framework::GameTime& gameTime)
{
    // No fade runs in this phase. The second isLoaded test notices a step that has just called
    // LoadResources; a sequence that ends here finishes without fading.
    if (!isLoaded) {
        if (!Advance())
            fadeMode = FadeMode::NONE;
        else if (isLoaded)
            FadeIn();
        return;
    }
    double elapsed = gameTime.ElapsedGameTime.TotalSeconds();
    // The first updates of a fade count no time, so a slow frame cannot swallow it: 0.6 s at speed
    // 2 would be a step of 1.2, more than the whole fade.
    if (zeroTimeFrames > 0) {
        elapsed = 0;
        --zeroTimeFrames;
    }
    IFadeOutEffect* effect = engine.Fade();
    if (fadeMode != FadeMode::NONE) {
        const float step = static_cast<float>(fadeSpeed * elapsed);
        // Clamped to the target so that the exact comparison below comes true. A whole fade takes
        // half a second of counted time.
        fade = fade < fadeTarget ? std::min(fade + step, fadeTarget) : std::max(fade - step, fadeTarget);
        if (effect)
            effect->SetLevel(std::clamp(fade, 0.0f, 1.0f));
        if (fade == fadeTarget) {
            fadeMode = FadeMode::NONE;
            if (effect)
                effect->SetLevel(fadeTarget);
        }
    } else if (effect) {
        effect->SetLevel(0);
    }
    // Nothing is left to run, but the fade-out above still has to advance on these updates;
    // IsFinished turns true when it ends.
    if (isCompleted)
        return;
    // Steps wait until the fade-in is over. The end of the sequence starts the fade-out, so the
    // finished text is set here and not read from the sequence.
    if (fadeMode == FadeMode::NONE && !Advance()) {
        FadeOut();
        currentProgress = {std::string(engine.Text(UI::UILocalization::SPLASH_FINISHED_LOADING())), 0};
        return;
    }
    if (currentEnumerator)
        currentProgress = currentEnumerator->Current();
}

void LoadingScreen::Draw(const Framework::GameTime&)
{
    Framework::GraphicsDevice* device = engine.Device();
    if (!currentProgress.context || !isLoaded) {
        if (device) {
            device->SetRenderTarget(nullptr);
            device->Clear(Framework::Color::Black());
        }
        return;
    }
    const std::string& text = *currentProgress.context;
    const int width = engine.PixelWidth();
    const int height = engine.PixelHeight();
    const Framework::Vector2 textSize = font ? font->MeasureString(text) : Framework::Vector2();
    const int splashWidth = splashScreen ? splashScreen->Width() : 0;
    const int splashHeight = splashScreen ? splashScreen->Height() : 0;
    const Framework::Point splashAt((width - splashWidth) / 2, (height - splashHeight) / 2);
    // Places the text just below the splash: with height 720, a splash of 400 and text 20 high,
    // the splash ends at 560 and the text starts at (720 - 20 + 400) / 2 + 20 = 570.
    const Framework::Vector2 textAt(static_cast<float>(width - textSize.X) / 2,
                                    static_cast<float>(height - textSize.Y + static_cast<float>(splashHeight)) / 2 + 20);

    IScreen* screen = engine.Screen();
    if (screen) {
        screen->Begin();
        screen->ClearToBlack();
    }
    if (spriteBatch) {
        spriteBatch->Begin(Framework::BlendState::AlphaBlend(), Framework::SamplerState::LinearClamp(), nullptr,
                           Framework::RasterizerState::CullCounterClockwise(), nullptr, nullptr);
        if (splashScreen)
            spriteBatch->Draw(*splashScreen, {splashAt.X, splashAt.Y, splashWidth, splashHeight},
                              Framework::Color::White());
        if (font) {
            spriteBatch->DrawString(*font, text, VorluneVector2Extensions::ReturnFloor(textAt), Framework::Color::White(), 0);
            const int dots = currentProgress.loadingDots;
            if (dots > 0) {
                // Centres the row of dots as a whole: at width 320, three dots of width 4 start at
                // 154, 158 and 162.
                const Framework::Vector2 start = VorluneVector2Extensions::ReturnRound(
                    {(static_cast<float>(width) - loadingDotMeasurement.X * static_cast<float>(dots)) / 2, textAt.Y + 20});
                for (int i = 0; i < dots; ++i)
                    spriteBatch->DrawString(*font, ".", {start.X + loadingDotMeasurement.X * static_cast<float>(i), start.Y},
                                            Framework::Color::White(), 0);
            }
        }
        spriteBatch->End();
    }
    if (screen) {
        if (IFadeOutEffect* effect = engine.Fade())
            screen->SchedulePostprocessingEffect(*effect);
        if (PostprocessingEffect* lut = engine.Lut())
            screen->SchedulePostprocessingEffect(*lut);
        screen->RenderPreUIPostprocessing();
        screen->RenderPostprocessing();
        screen->End();
    }
    if (spriteBatch && splashScreenLogos && device) {
        // The logos go straight to the back buffer after the screen has ended, so the scheduled
        // effects do not touch them.
        device->SetRenderTarget(nullptr);
        const auto& presentation = device->PresentationParameters();
        const float backWidth = static_cast<float>(presentation.BackBufferWidth);
        const float backHeight = static_cast<float>(presentation.BackBufferHeight);
        // The strip keeps its share of the height: on a back buffer of 1280 by 720, a strip of
        // 1920 by 300 becomes 1280 by 200 and sits at y = 520.
        const float scale = backHeight / 1080.0f;
        const float logosWidth = static_cast<float>(splashScreenLogos->Width()) * scale;
        const float logosHeight = static_cast<float>(splashScreenLogos->Height()) * scale;
        const Framework::Vector2 at =
            VorluneVector2Extensions::ReturnRound({(backWidth - logosWidth) / 2, backHeight - logosHeight});
        // Stands in for the fade effect: at fade 0.25 the logos are drawn at 0.75 strength.
        const Framework::Color tint =
            fadeMode != FadeMode::NONE ? Framework::Color::White() * (1.0f - fade) : Framework::Color::White();
        spriteBatch->Begin(Framework::BlendState::AlphaBlend(), Framework::SamplerState::LinearClamp(), nullptr,
                           Framework::RasterizerState::CullCounterClockwise(), nullptr, nullptr);
        spriteBatch->Draw(*splashScreenLogos,
                          {static_cast<int>(at.X), static_cast<int>(at.Y), static_cast<int>(std::lround(logosWidth)),
                           static_cast<int>(std::lround(logosHeight))},
                          tint);
        spriteBatch->End();
    }
}

void LoadingScreen::DisposeManaged()
{
    // Without the batch Draw skips both pictures, so the logo pointer, owned by the content
    // manager, can stay.
    spriteBatch.reset();
    ownedSplashScreen.reset();
    splashScreen = nullptr;
}

} // namespace Zividuz::Engine
