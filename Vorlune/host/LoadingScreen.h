#pragma once
// The start-up screen: runs the loading sequence one step per frame while it shows the splash,
// the progress text with its dots and the logo strip, fading in and out through the host's fade.
#include "engine/services/ILoadingScreen.h"
#include "engine/objects/DisposableResource.h"
#include "Vector2.h"

#include <memory>

namespace Framework {
class SpriteFont;
class Texture2D;
} // namespace Framework

namespace Zividuz::Graphics {
class ISpriteBatch;
} // namespace Zividuz::Graphics

namespace Zividuz::Engine {

class EngineSystem;

class LoadingScreen : public DisposableResource, public ILoadingScreen {
public:
    enum class FadeMode { NONE = 0, FADE_IN = 1, FADE_OUT = 2 };
    static constexpr float fadeSpeed = 2.0f;
    static constexpr int zeroTimeFramesAfterFade = 4;
    static constexpr const char* splashScreenLogosPath = "Textures/Menu/SplashScreenLogos";

    // The sprite batch: the given one, else one on the host's device (none without a device:
    // nothing is drawn then).
    explicit LoadingScreen(EngineSystem& engine, std::unique_ptr<Graphics::ISpriteBatch> spriteBatch = nullptr);
    ~LoadingScreen() override;

    void Start(std::unique_ptr<LoadingSequence> sequence) override;
    void Update(const Framework::GameTime& gameTime) override;
    void Draw(const Framework::GameTime& gameTime) override;
    bool IsFinished() const override { return isCompleted && fadeMode == FadeMode::NONE; }
    void LoadResources() override;
    void ReplaceSplashScreen(std::unique_ptr<Framework::Texture2D> texture) override;
    void ReloadLocalizedResources() override;

    void FadeIn();
    void FadeOut();
    const LoadingProgress& CurrentProgress() const { return currentProgress; }
    FadeMode Mode() const { return fadeMode; }
    float FadeValue() const { return fade; }
    bool IsLoaded() const { return isLoaded; }
    const Framework::Texture2D* SplashScreen() const { return splashScreen; }

protected:
    void DisposeManaged() override;
    void DisposeUnmanaged() override {}

private:
    // Runs one step; false when there is no sequence or it has ended.
    bool Advance();

    EngineSystem& engine;
    std::unique_ptr<Graphics::ISpriteBatch> spriteBatch;
    const Framework::SpriteFont* font = nullptr;
    const Framework::Texture2D* splashScreen = nullptr;
    std::unique_ptr<Framework::Texture2D> ownedSplashScreen;
    const Framework::Texture2D* splashScreenLogos = nullptr;
    float fade = 0;
    float fadeTarget = 0;
    Framework::Vector2 loadingDotMeasurement;
    LoadingProgress currentProgress;
    std::unique_ptr<LoadingSequence> currentEnumerator;
    bool isLoaded = false;
    int zeroTimeFrames = 0;
    bool isCompleted = true;
    FadeMode fadeMode = FadeMode::NONE;
};

} // namespace Zividuz::Engine
