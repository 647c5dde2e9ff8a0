// The start-up loading sequence: each service taken over in the order of the loading steps.
#include "engine/host/EngineSystem.h"
#include "engine/host/EngineBatchServices.h"

#include "animation/AnimationSuite.h"
#include "engine/input/IVibrationSweep.h"
#include "Effect.h"
#include "GraphicsDevice.h"
#include "engine/localization/Localization.h"
#include "engine/output/Out.h"
#include "engine/errors/EngineException.h"
#include "engine/display/RenderTargetPool.h"
#include "SpriteFont.h"
#include "Texture2D.h"
#include "graphics/BatchHost.h"
#include "graphics/BatchManager.h"
#include "engine/content/HotReloadTexture.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/FrameworkSpriteBatch.h"
#include "graphics/SpritesheetContainer.h"
#include "engine/input/ButtonGlyphs.h"
#include "engine/input/GameInput.h"
#include "engine/input/KeyCombinationManager.h"
#include "engine/input/PlayerControls.h"
#include "engine/input/UIControlsLayout.h"
#include "engine/content/HotReloadManager.h"
#include "engine/configuration/ConfigurationFile.h"
#include "gameplay/music/MusicSystem.h"
#include "gameplay/sound/SoundSystem.h"
#include "postprocessing/BloomFog.h"
#include "postprocessing/CellsEffect.h"
#include "postprocessing/EnginePostprocessingHost.h"
#include "postprocessing/FadeOut.h"
#include "postprocessing/LUT.h"
#include "postprocessing/ScreenFreezeEffect.h"

namespace Zividuz::Engine {

namespace {
// The key caps of the Windows and Alt keys are labelled after the Mac keyboard there.
#if defined(__APPLE__)
constexpr bool runsOnMacOs = true;
#else
constexpr bool runsOnMacOs = false;
#endif
} // namespace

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
    MakeLutAndFade();
    batches = std::move(pending.batches);
    if (!batches && contentManager->Device()) {
        batchServices = std::make_unique<BatchServices>(*this, *contentManager->Device());
        auto made = std::make_unique<Graphics::BatchManager>(*batchServices);
        batchManager = made.get();
        batches = std::move(made);
    }
    buttonGlyphs.reset();
    sprites = std::make_unique<Graphics::SpritesheetContainer>();
    LoadListedSpritesheet("Buttons");
    Graphics::Spritesheet* buttonSheet = nullptr;
    if (sprites->TryGetSpritesheet("Buttons", buttonSheet))
        buttonGlyphs = std::make_unique<ButtonGlyphs>(*sprites, runsOnMacOs);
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
    if (!soundSystem)
        MakeSoundSystem(settingsFile);
    music = std::move(pending.music);
    if (!music && gameSounds) {
        auto made = std::make_unique<MusicSystem>(*gameSounds, *this);
        musicSystem = made.get();
        music = std::move(made);
    }

    uiManager = std::move(pending.uiManager);
    if (!uiManager && keyCombinations)
        uiControls = std::make_unique<UIControlsLayout>(*keyCombinations);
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
    MakeScreenEffects();
    // The loading screen's fade-in leaves the fade here; without it every frame stays black.
    if (fadeOut)
        fadeOut->SetLevel(0.0f);
    LoadMenu();
    SetGraphVisible(isGraphVisible);
    if (input)
        input->InitMouse();
}

// Step 0's colour lookup (with its table and dither) and the fade, fully faded; only on a
// device, and only where no stand-in fills the slot.
void EngineSystem::MakeLutAndFade()
{
    lutEffect = std::move(pending.lutEffect);
    fadeOutEffect = std::move(pending.fadeOutEffect);
    if (!contentManager->Device() || !contentHotReload)
        return;
    postprocessingHost = std::make_unique<Postprocessing::EnginePostprocessingHost>(*this);
    if (!lutEffect) {
        auto made = std::make_unique<Postprocessing::LUT>(*postprocessingHost);
        made->SetTexture(contentHotReload->LoadWatched<Framework::Texture2D>(Postprocessing::LUT::lutTexturePath));
        made->SetDitherTexture(
            contentHotReload->LoadWatched<Framework::Texture2D>(Postprocessing::LUT::ditherTexturePath));
        lut = made.get();
        lutEffect = std::move(made);
    }
    if (!fadeOutEffect) {
        auto made = std::make_unique<Postprocessing::FadeOut>(*postprocessingHost);
        made->SetLevel(1.0f);
        fadeOut = made.get();
        fadeOutEffect = std::move(made);
    }
}

std::unique_ptr<IFadeOutEffect> EngineSystem::CreateCameraFade()
{
    if (!postprocessingHost)
        throw EngineException("A camera's fade needs the screen effects, which are made on a graphics device.");
    auto made = std::make_unique<Postprocessing::FadeOut>(*postprocessingHost);
    made->SetLevel(1.0f);
    return made;
}

// Step 11's bloom-fog, cells and frozen-frame effects, sized to the pixel resolution.
void EngineSystem::MakeScreenEffects()
{
    bloomFogEffect = std::move(pending.bloomFog);
    cellsEffect = std::move(pending.cellsEffect);
    screenFreezeEffect = std::move(pending.screenFreezeEffect);
    if (!postprocessingHost)
        return;
    if (!bloomFogEffect) {
        auto made = std::make_unique<Postprocessing::BloomFog>(*postprocessingHost);
        bloomFog = made.get();
        bloomFogEffect = std::move(made);
    }
    if (!cellsEffect) {
        auto made = std::make_unique<Postprocessing::CellsEffect>(*postprocessingHost);
        cells = made.get();
        cellsEffect = std::move(made);
    }
    if (!screenFreezeEffect) {
        auto made = std::make_unique<Postprocessing::ScreenFreezeEffect>(*postprocessingHost);
        screenFreeze = made.get();
        screenFreezeEffect = std::move(made);
    }
}

// The sound system and its banks, volume groups and volumes, in the order of the loading steps;
// without a settings file the volumes are the settings' defaults.
void EngineSystem::MakeSoundSystem(ConfigurationFile* settingsFile)
{
    Sounds::SoundSystem::Options soundOptions;
    soundOptions.contentFolder = contentManager->RootDirectory();
    soundOptions.modFolder = runModPath;
    auto made = std::make_unique<Sounds::SoundSystem>(std::move(soundOptions));
    gameSounds = made.get();
    soundSystem = std::move(made);
    gameSounds->LoadBank("Audio/MasterBank", false);
    gameSounds->LoadBank("Audio/MasterBank.strings", false);
    gameSounds->LoadBank("Audio/Sounds", settingsFile && settingsFile->audioDecompressOnLoad.Value());
    gameSounds->InitializeUnderwaterEffect();
    gameSounds->InitializeSoundBuses({"sounds"});
    gameSounds->InitializeGameSoundBuses({"sounds/game_sounds"});
    gameSounds->InitializeMusicBuses({"music"});
    const int32_t soundVolume = settingsFile ? settingsFile->audioSoundVolume.Value() : 100;
    const int32_t musicVolume = settingsFile ? settingsFile->audioMusicVolume.Value() : 100;
    gameSounds->SetSoundVolume(static_cast<float>(soundVolume) * 0.01f);
    gameSounds->SetMusicVolume(static_cast<float>(musicVolume) * 0.01f);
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
    std::unique_ptr<Graphics::Spritesheet> sheet = Graphics::Spritesheet::Create(contentHotReload->Content(), path);
    // The page is loaded with its description, so a sheet without its picture fails here.
    if (contentManager->Device()) {
        auto page = sheetPages.find(path);
        if (page == sheetPages.end())
            page = sheetPages.emplace(path, std::make_unique<HotReloadTexture>(*contentHotReload, path)).first;
        if (Graphics::FastSpriteBatch* fast = batches ? batches->FastSprites() : nullptr)
            sheet->SetSpriteSheet(&fast->GetSpriteSheet(*page->second, use));
    }
    return container.AddSpritesheet(alias.empty() ? name : alias, std::move(sheet));
}

Graphics::Spritesheet& EngineSystem::LoadAnimationSuite(Graphics::SpritesheetContainer& container,
                                                        const std::string& name)
{
    const Graphics::AnimationSuite& suite = contentManager->Load<Graphics::AnimationSuite>("Animations/" + name);
    std::unique_ptr<Graphics::Spritesheet> sheet =
        Graphics::Spritesheet::Create(contentManager.get(), suite.Spritesheet(), "Animations/" + name);
    if (suite.Texture())
        SetPage(*sheet, *suite.Texture(), Graphics::BatchSpriteUse::DISPLAYED);
    return container.AddSpritesheetWithoutAlias(name, std::move(sheet));
}

void EngineSystem::ForgetTexture(const void* texture)
{
    if (Graphics::FastSpriteBatch* fast = batches ? batches->FastSprites() : nullptr)
        fast->ReleaseTexture(texture);
    std::erase_if(sheetPages, [texture](const auto& page) { return page.second->Asset() == texture; });
}

void EngineSystem::SetPage(Graphics::Spritesheet& sheet, Framework::Texture2D& page, Graphics::BatchSpriteUse use)
{
    if (Graphics::FastSpriteBatch* fast = batches ? batches->FastSprites() : nullptr)
        sheet.SetSpriteSheet(&fast->GetSpriteSheet(page, use));
}

} // namespace Zividuz::Engine
