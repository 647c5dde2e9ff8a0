// The start-up loading sequence: each service taken over in the order of the loading steps.
#include "engine/host/EngineSystem.h"
#include "engine/host/EngineBatchServices.h"

#include "animation/AnimationSuite.h"
#include "engine/input/IVibrationSweep.h"
#include "Effect.h"
#include "GraphicsDevice.h"
#include "engine/localization/Localization.h"
#include "engine/output/Out.h"
#include "engine/display/RenderTargetPool.h"
#include "SpriteFont.h"
#include "Texture2D.h"
#include "graphics/BatchHost.h"
#include "graphics/BatchManager.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/FrameworkSpriteBatch.h"
#include "graphics/SpritesheetContainer.h"
#include "engine/input/GameInput.h"
#include "engine/input/KeyCombinationManager.h"
#include "engine/input/PlayerControls.h"

namespace Zividuz::Engine {

// The start-up sequence until the real loading screen exists: every service is taken over in
// the order of the loading steps, then the first game mode is requested.
void EngineSystem::LoadingProcess()
{
    // The input and the control layouts read the settings file; a stand-in plugged into a
    // slot takes the place of the real one.
    ConfigurationFile* settingsFile = settings ? settings->File() : nullptr;

    localizationStandIn = std::move(pending.localization);
    localization = localizationStandIn.get();
    if (!localization && contentManager->Device()) {
        // The locale's fonts are textures: without a device there is no locale to show.
        contentLocalization = &contentManager->Load<Engine::Localization>(Engine::Localization::assetName);
        localization = contentLocalization;
    }
    if (localization) {
        // An unknown or missing language gives English.
        localization->SelectLocale(*contentManager, settings ? settings->Language() : std::string());
        localeChangeSubscription = localization->AddOnLocaleChange([this] { Localization_OnLocaleChange(); });
    }
    if (contentManager->Device()) {
        consoleFont = &contentManager->Load<Framework::SpriteFont>("Fonts/DefaultFont");
        debugFont = &contentManager->Load<Framework::SpriteFont>("Fonts/Small");
        fontsFromContent = true;
    }
    lutEffect = std::move(pending.lutEffect);
    fadeOutEffect = std::move(pending.fadeOutEffect);
    batches = std::move(pending.batches);
    if (!batches && contentManager->Device()) {
        batchServices = std::make_unique<BatchServices>(*this, *contentManager->Device());
        auto made = std::make_unique<Graphics::BatchManager>(*batchServices);
        batchManager = made.get();
        batches = std::move(made);
    }
    sprites = std::make_unique<Graphics::SpritesheetContainer>();
    LoadListedSpritesheet("Buttons");
    input = std::move(pending.input);
    if (!input && settingsFile) {
        // No rumble player exists yet: pads do not vibrate.
        auto made = std::make_unique<GameInput>(*this, *settingsFile, nullptr);
        gameInput = made.get();
        input = std::move(made);
    }
    keyCombinationManager = std::move(pending.keyCombinationManager);
    if (!keyCombinationManager && gameInput) {
        auto made = std::make_unique<KeyCombinationManager>(*gameInput);
        keyCombinations = made.get();
        keyCombinationManager = std::move(made);
    }

    soundSystem = std::move(pending.soundSystem);
    music = std::move(pending.music);

    uiManager = std::move(pending.uiManager);
    playerControls = std::move(pending.playerControls);
    if (!playerControls && keyCombinations) {
        auto made = std::make_unique<PlayerControls>(*this, *this, *settingsFile, *keyCombinations);
        controls = made.get();
        playerControls = std::move(made);
    }
    if (Framework::GraphicsDevice* device = graphics ? graphics->GraphicsDevice() : nullptr)
        renderTargetPool = MakeOwned<RenderTargetPool>(*device);

    tileSprites = std::make_unique<Graphics::SpritesheetContainer>();
    for (const char* name : {"Objects", "Monsters", "Particles", "Sequences", "Menu", "MenuJaw"})
        LoadListedSpritesheet(name);
    for (const char* name : {"RegularMale", "RegularFemale", "SWATHuman", "ParkaHuman"})
        LoadListedAnimationSuite(name);

    saveManager = std::move(pending.saveManager);
    screenFreezeEffect = std::move(pending.screenFreezeEffect);
    LoadMenu();
    SetGraphVisible(isGraphVisible);
    if (input)
        input->InitMouse();
}

// The start-up lists name the game's whole set of sheets; this build's content holds only
// some of them, so an absent one is skipped with a console line. One that is present but
// cannot be read still fails the start.
void EngineSystem::LoadListedSpritesheet(const std::string& name)
{
    const auto file = contentManager->AssetFile<Graphics::SpritesheetFile>("Textures/" + name);
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        Out::Log("Sprite sheet not in the content, skipped:", name);
        return;
    }
    LoadSpritesheet(*sprites, name);
}

void EngineSystem::LoadListedAnimationSuite(const std::string& name)
{
    const auto file = contentManager->AssetFile<Graphics::AnimationSuite>("Animations/" + name);
    std::error_code error;
    if (!std::filesystem::exists(file, error)) {
        Out::Log("Animation suite not in the content, skipped:", name);
        return;
    }
    LoadAnimationSuite(*sprites, name);
}

Graphics::Spritesheet& EngineSystem::LoadSpritesheet(Graphics::SpritesheetContainer& container, const std::string& name,
                                                     Graphics::BatchSpriteUse use, const std::string& alias)
{
    const std::string path = "Textures/" + name;
    std::unique_ptr<Graphics::Spritesheet> sheet = Graphics::Spritesheet::Create(*contentManager, path);
    // The page is loaded with its description, so a sheet without its picture fails here.
    if (contentManager->Device())
        SetPage(*sheet, contentManager->Load<Framework::Texture2D>(path), use);
    return container.AddSpritesheet(alias.empty() ? name : alias, std::move(sheet));
}

Graphics::Spritesheet& EngineSystem::LoadAnimationSuite(Graphics::SpritesheetContainer& container,
                                                        const std::string& name)
{
    const Graphics::AnimationSuite& suite = contentManager->Load<Graphics::AnimationSuite>("Animations/" + name);
    std::unique_ptr<Graphics::Spritesheet> sheet =
        Graphics::Spritesheet::Create(contentManager.get(), suite.Spritesheet());
    if (suite.Texture())
        SetPage(*sheet, *suite.Texture(), Graphics::BatchSpriteUse::DISPLAYED);
    return container.AddSpritesheetWithoutAlias(name, std::move(sheet));
}

void EngineSystem::SetPage(Graphics::Spritesheet& sheet, Framework::Texture2D& page, Graphics::BatchSpriteUse use)
{
    if (Graphics::FastSpriteBatch* fast = batches ? batches->FastSprites() : nullptr)
        sheet.SetSpriteSheet(&fast->GetSpriteSheet(page, use));
}

} // namespace Zividuz::Engine
