#pragma once
#include "graphics/IBatches.h"
#include "engine/display/IDisplayModes.h"
#include "engine/services/IFadeOutEffect.h"
#include "engine/services/IGameConsole.h"
#include "engine/services/IGameInput.h"
#include "engine/services/IKeyCombinationManager.h"
#include "engine/localization/ILocalization.h"
#include "engine/services/ILoadingScreen.h"
#include "engine/services/ILuaHost.h"
#include "engine/services/IModSelector.h"
#include "engine/services/IMusicSystem.h"
#include "engine/display/IPerformanceMeter.h"
#include "engine/services/IPlayerControls.h"
#include "saves/ISaveManager.h"
#include "engine/display/IScreen.h"
#include "engine/services/IScreenFreezeEffect.h"
#include "engine/services/ISettings.h"
#include "engine/services/ISoundSystem.h"
#include "engine/services/IUIManager.h"
#include "engine/display/PostprocessingEffect.h"

#include <memory>

namespace Zividuz::Engine {

// The engine-wide services of the subsystems that exist in this build, handed to the host.
// The host takes each over where its creation belongs (constructor, Initialize or a step of
// the loading sequence) and calls every one only when present.
struct EngineServices {
    // constructor
    std::unique_ptr<ISettings> settings;
    std::unique_ptr<IGameConsole> console;
    std::unique_ptr<IPerformanceMeter> meter;
    std::unique_ptr<IDisplayModes> display;
    // null: the stand-in loading screen
    std::unique_ptr<ILoadingScreen> loadingScreen;
    // Initialize; with this and `display` null and the settings the file, the host makes the
    // low-resolution screen and its display modes
    std::unique_ptr<IScreen> screen;
    // loading sequence
    std::unique_ptr<ILocalization> localization;
    // the colour lookup of the finished picture
    std::unique_ptr<PostprocessingEffect> lutEffect;
    std::unique_ptr<IFadeOutEffect> fadeOutEffect;
    std::unique_ptr<IBatches> batches;
    std::unique_ptr<IGameInput> input;
    std::unique_ptr<IKeyCombinationManager> keyCombinationManager;
    std::unique_ptr<ISoundSystem> soundSystem;
    std::unique_ptr<IMusicSystem> music;
    std::unique_ptr<IUIManager> uiManager;
    std::unique_ptr<IPlayerControls> playerControls;
    std::unique_ptr<ISaveManager> saveManager;
    std::unique_ptr<IScreenFreezeEffect> screenFreezeEffect;
    std::unique_ptr<PostprocessingEffect> bloomFog;
    std::unique_ptr<PostprocessingEffect> cellsEffect;
};

} // namespace Zividuz::Engine
