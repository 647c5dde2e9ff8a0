#pragma once
#include "GameTime.h"
#include "engine/services/LoadingProgress.h"

#include <memory>

namespace Framework {
class Texture2D;
} // namespace Framework

namespace Zividuz::Engine {

// The loading screen that runs the start-up loading sequence, one step per frame.
class ILoadingScreen {
public:
    // The mod chooser shows it too, for a choice without a logo.
    static constexpr const char* splashScreenPath = "Textures/Menu/SplashScreen";

    virtual ~ILoadingScreen() = default;
    virtual void Start(std::unique_ptr<LoadingSequence> sequence) = 0;
    virtual void Update(const Framework::GameTime& gameTime) = 0;
    virtual void Draw(const Framework::GameTime& gameTime) = 0;
    virtual bool IsFinished() const = 0;
    // Step 0: the font, the splash and the logos.
    virtual void LoadResources() = 0;
    // The screen shows this picture in place of the splash and disposes it with itself.
    virtual void ReplaceSplashScreen(std::unique_ptr<Framework::Texture2D> texture) = 0;
    virtual void ReloadLocalizedResources() = 0;
};

} // namespace Zividuz::Engine
