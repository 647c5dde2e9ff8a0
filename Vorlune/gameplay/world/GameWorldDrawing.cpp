/*
 * Draws a frame of the level in stages that rest on one another. PrepareDraw moves the camera,
 * hands its position to the batches and fills the fog buffer. Draw then composes the world in the
 * low-res buffers, lights it and schedules the postprocessing, and the two UI stages add the
 * chamber shadow, the debug overlay and the level's own UI. PrepareDraw has to run first, since
 * the later stages read the camera it updated. While canDrawAndSimulate is false the stages leave
 * early, and only the fade and the freeze effect are handled.
 */
#include "gameplay/world/GameWorld.h"

#include "gameplay/objects/creature/MonsterNode.h"

#include "engine/camera/Camera.h"
#include "engine/display/DisplayModes.h"
#include "engine/display/IPerformanceMeter.h"
#include "engine/display/LowResScreen.h"
#include "engine/services/IEngine.h"
#include "graphics/IBatches.h"
#include "engine/services/IFadeOutEffect.h"
#include "sound/SoundSystem.h"
#include "graphics/BatchManager.h"
#include "postprocessing/BloomFog.h"
#include "postprocessing/CellsEffect.h"
#include "postprocessing/HealthFeedback.h"
#include "postprocessing/LUT.h"
#include "postprocessing/ScreenFreezeEffect.h"
#include "scene/Level.h"

#include "GraphicsDevice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Zividuz::Gameplay {

using Framework::Color;
using Framework::Keys;
using Framework::Vector2;

const Framework::BlendState GameWorld::shadowBlendState{
    Framework::Blend::SourceAlpha, Framework::Blend::InverseSourceAlpha, Framework::BlendFunction::Add,
    Framework::Blend::One,         Framework::Blend::One,                Framework::BlendFunction::Min,
    Framework::ColorWriteChannels::Red | Framework::ColorWriteChannels::Green | Framework::ColorWriteChannels::Blue};

// ---------------------------------------------------------------- drawing

void GameWorld::PrepareDraw(float elapsed, float lerp)
{
    Engine::LowResScreen* screen = engineSystem.LowRes();
    auto* freeze = engineSystem.ScreenFreezeEffect();
    if (!canDrawAndSimulate) {
        if (freeze)
            freeze->CaptureScreenshotIfNeeded();
        // The frozen picture comes by one of two ways: with the menu closed, the freeze effect and
        // the camera's fade are scheduled here; with the menu open, Draw renders the freeze effect
        // by hand.
        if (!inGameMenu->IsActive() && screen) {
            if (freeze)
                screen->SchedulePostprocessingEffect(*freeze);
            screen->SchedulePostprocessingEffect(camera->FadeOut());
        }
        return;
    }
    if (auto* chamber = dynamic_cast<Scene::Chamber*>(camera->CurrentChamber()); chamber && eternalFogEffect) {
        // The effect borrows the renderer from the chamber that owns it, so the pointer is set
        // again on live frames to follow the camera into another chamber.
        eternalFogEffect->eternalFogsRenderer = chamber->eternalFogsRenderer.get();
        if (screen)
            screen->SchedulePostprocessingEffect(*eternalFogEffect);
    }
    // The camera takes the frame time in ticks of 100 nanoseconds: 0.5 s becomes 5,000,000. This
    // goes before the calls below, which read the camera's new position and viewport.
    camera->UpdateInDraw(lerp, static_cast<int64_t>(static_cast<double>(elapsed) * 10'000'000.0));
    level->PrepareChamber(*camera);
    Engine::IBatches* batches = engineSystem.Batches();
    if (batches) {
        batches->UpdateRenderData(camera->DisplayPosition(), lerp, engineSystem.Time(),
                                  Framework::TimeSpan::FromSeconds(static_cast<double>(elapsed)));
        batches->SetViewport(camera->Viewport());
    }
    Engine::DisplayModes* display = engineSystem.Display();
    Framework::GraphicsDevice* device = engineSystem.Device();
    if (display && device && display->FullScreenFogBuffer()) {
        device->SetRenderTarget(display->FullScreenFogBuffer());
        // Additive blending sums fog and smoke onto what is there, so the buffer has to start from
        // black. The matrix is refreshed after the target has changed, so that it fits the fog
        // buffer.
        device->Clear(Color::Black());
        if (batches)
            batches->UpdateRenderTargetMatrix();
        device->SetBlendState(Framework::BlendState::Additive());
        if (Graphics::BatchManager* manager = engineSystem.Batches())
            level->DrawFogLayer(*manager);
        if (allParticles && particleBatches)
            allParticles->DrawSmoke(*particleBatches);
        device->SetBlendState(Framework::BlendState::AlphaBlend());
        level->DrawPendingSprites();
        device->SetRenderTarget(nullptr);
    }
}

void GameWorld::Draw(float elapsed, float lerp)
{
    (void)elapsed;
    // The start fade stays full until progress 0.21 and is gone at 0.91; at 0.56 it is 1 - (0.8 -
    // 0.3) = 0.5. Beyond 0.91 it turns negative, which the clamp below takes care of.
    float fade = startTime.IsFinished() ? 0.0f : 1.0f - std::max(0.0f, startTime.Progress() / 0.7f - 0.3f);
    if (isGameOver)
        fade = std::max(fade, std::min(1.0f, (gameOverTime.Progress() - 0.1f) * 2.2222223f - 1.0f));
    if (gameMode == Engine::GameMode::FREE_FLOAT)
        fade = 0.0f;
    Engine::IFadeOutEffect* fadeOut = engineSystem.Fade();
    // A level still above 0 also lets the call through, so that the fade is brought down to 0 once
    // it has ended; after that the effect is left alone.
    if (fadeOut && (fade > 0.0f || fadeOut->Level() > 0.0f) && !engineSystem.IsEditor())
        fadeOut->SetLevel(std::clamp(fade, 0.0f, 1.0f));

    Engine::LowResScreen* screen = engineSystem.LowRes();
    Graphics::BatchManager* batches = engineSystem.Batches();
    if (!canDrawAndSimulate) {
        auto* freeze = engineSystem.ScreenFreezeEffect();
        // The colour goes from white to a dark red of 51/255 = 0.2 as the pause timer advances.
        // Leaving here also keeps the layers and the lighting untouched during the freeze.
        if (inGameMenu->IsActive() && freeze && batches)
            freeze->ManualRender(*batches, Color::Lerp(Color::White(), Color(51, 0, 0), pauseTime.Progress()));
        return;
    }
    if (batches)
        batches->UpdateRenderTargetMatrix();

    // The foreground picture goes into the current buffer, the background into the other; the
    // foreground then lies over the background twice: as a drop shadow and as itself.
    auto* chamber = dynamic_cast<Scene::Chamber*>(camera->CurrentChamber());
    // Drawn from back to front: objects behind, monsters, enemies, particles, water, then the
    // foreground and its objects. All of it lands in the buffer that casts the drop shadow below.
    if (batches) {
        level->DrawBackgroundObjectLayer(*batches, chamber);
        level->DrawMonsterLayer(*batches);
        level->DrawEnemiesLayer(*batches);
    }
    if (allParticles && particleBatches)
        allParticles->Draw(*particleBatches);
    level->DrawWater(*camera);
    level->DrawForeground(*camera);
    if (batches)
        level->DrawForegroundObjectLayer(*batches, chamber);
    if (screen && screen->CurrentBuffer()) {
        // The buffer has to be remembered before the switch, because afterwards CurrentBuffer
        // stands for the other one, which receives the background. Without a low-res screen this
        // whole background pass is left out.
        Framework::RenderTarget2D* foreground = screen->CurrentBuffer();
        screen->SwitchBuffer();
        if (chamber)
            chamber->DrawPendingHivesCorruption();
        level->DrawBackground(*camera);
        if (batches)
            level->DrawLevelBackgroundObjectLayer(*batches, chamber);
        // The shadow goes first, so that the foreground covers all but the rim shifted by 3
        // pixels. Its alpha of 180/255 leaves about 29% of the background: under an opaque
        // foreground pixel a channel of 200 drops to about 59.
        screen->DrawInactiveBuffer(*foreground, Framework::Point(3, 3), Color(0, 0, 0, 180), nullptr,
                                   shadowBlendState, std::nullopt);
        screen->DrawInactiveBuffer(*foreground, Framework::Point(0, 0), Color::White(), nullptr,
                                   Framework::BlendState::AlphaBlend(), std::nullopt);
    }

    // Light is applied to the composed picture. The additive particles and sprites and the title
    // come after it, so it does not darken them.
    lighting->ApplyLight(*camera);
    if (allParticles && particleBatches)
        allParticles->DrawAdditive(*particleBatches);
    if (batches)
        level->DrawAdditive(*batches);
    UpdateHealthFeedback(elapsed);
    if (screen) {
        if (auto* cells = engineSystem.CellsEffect())
            screen->SchedulePostprocessingEffect(*cells);
        if (auto* bloom = engineSystem.BloomFog())
            screen->SchedulePostprocessingEffect(*bloom);
        if (healthFeedback)
            screen->SchedulePostprocessingEffect(*healthFeedback);
    }
    DrawTitle(lerp);
    if (auto* lut = engineSystem.LUTEffect())
        lut->SetCameraOffset(camera->DisplayPosition(), 0.0f);
    if (eternalFogEffect)
        eternalFogEffect->SetCameraOffset(camera->DisplayPosition());
}

void GameWorld::DrawTitle(float)
{
    Graphics::BatchManager* batches = engineSystem.Batches();
    // The logo is still drawn after the title is dismissed, until its fade timer has finished.
    if (!gameLogo || !batches || !batches->FastSprites() || (!isTitleDisplayed && titleFadeTimer.IsFinished()))
        return;
    // The sine has a period of 56 in units of Time(). Scaled and cut off at -1, it rests there
    // while the sine is at most 0.5 and swells to 1 only around the peak: at 14 the result is 4 -
    // 3 = 1, at 28 it is -1.
    const float pulse =
        std::max(-1.0f, static_cast<float>(std::sin(engineSystem.Time() * std::numbers::pi / 28.0)) * 4.0f - 3.0f);
    const float alpha = isTitleDisplayed ? 1.0f : 1.0f - titleFadeTimer.Progress();
    batches->BeginFastSprite();
    gameLogo->Draw(*batches->FastSprites(), titlePosition, pulse, alpha);
    batches->EndFastSprite();
}

void GameWorld::UpdateHealthFeedback(float elapsed)
{
    if (!healthFeedback)
        return;
    if (gameMode == Engine::GameMode::FREE_FLOAT) {
        // Only the level is cleared here; Armor and Dead keep their last values.
        healthFeedback->SetLevel(0.0f);
        return;
    }
    const WorldPlayers* players = Players();
    const bool hurt = players && players->IsPlayerRecentlyHurt();
    const bool armored = players && players->IsPlayerArmored();
    // The two shares add up: armor alone gives 0.3, a recent hit alone 0.4, both 0.7. Without a
    // player manager both count as false.
    healthFeedback->SetLevel((armored ? 0.3f : 0.0f) + (hurt ? 0.4f : 0.0f));
    healthFeedback->Armor = armored ? 1.0f : 0.0f;
    // Dead drops to 0 at once while a creature lives or the game-over time is at most 0.1.
    // Otherwise it eases towards 1 by a share of the remaining distance: with frames of 0.02 s
    // that share is a tenth, giving 0.1, then 0.19.
    if (level->AliveCount() > 0 || gameOverTime.TimeDifference() <= 0.1)
        healthFeedback->Dead = 0.0f;
    else
        healthFeedback->Dead += elapsed * (1.0f - healthFeedback->Dead) * 5.0f;
}

void GameWorld::PrepareDrawUI(float, float)
{
    if (canDrawAndSimulate)
        lighting->DrawPostChamberShadow(*camera);
}

void GameWorld::DrawUI(float, float)
{
    // The UI is hidden during the freeze and also while the menu is still waiting to open.
    if (!canDrawAndSimulate || inGameMenuPendingActivate)
        return;
    Engine::IBatches* batches = engineSystem.Batches();
    if (!batches)
        return;
    const bool debugInfo = engineSystem.IsDebugInfo();
    // The test for musicState matters beyond the display: DrawMusicLines dereferences it without a
    // check of its own.
    const bool musicInfo = engineSystem.IsMusicDebugInfo() && musicState;
    if (debugInfo || musicInfo)
        DrawOverlay(*batches, debugInfo, musicInfo);
    if (!isTitleDisplayed && !inGameMenu->IsActive())
        if (Graphics::BatchManager* manager = engineSystem.Batches())
            level->DrawUI(*manager);
}

void GameWorld::DrawOverlay(Engine::IBatches& batches, bool debugInfo, bool musicInfo)
{
    // One text batch spans all the lines; the helpers draw into it and open none themselves.
    batches.BeginText();
    if (debugInfo)
        DrawDebugLines(batches);
    if (musicInfo)
        DrawMusicLines(batches);
    if (gameMode == Engine::GameMode::FREE_FLOAT && debugInfo)
        if (const Framework::SpriteFont* font = engineSystem.DefaultFont())
            batches.DrawText(*font, freeFloatHelp, Vector2(2, 346), Color::White());
    batches.EndText();
}

void GameWorld::DrawDebugLines(Engine::IBatches& batches)
{
    const Engine::IPerformanceMeter* meter = engineSystem.Meter();
    const auto line = [&](std::string_view label, double value, int precision) {
        // The lines share the debugText member, so each clears it first and draws it before the
        // next one is built.
        debugText.Clear();
        debugText.Append(label).Append(value, precision);
        engineSystem.DrawDebugInfoLine(batches, debugText);
    };
    const auto pair = [&](std::string_view label, int64_t a, int64_t b) {
        debugText.Clear();
        debugText.Append(label).Append(a).Append('/').Append(b);
        engineSystem.DrawDebugInfoLine(batches, debugText);
    };
    // The meter's times are multiplied by 1000 for display, so 0.004 shows as 4; without a meter
    // the lines show 0.
    line("game logic [ms] = ", meter ? meter->gameplayTime * 1000.0 : 0.0, 14);
    line("physics [ms] = ", meter ? meter->physicsTime * 1000.0 : 0.0, 14);
    line("physics collision [ms] = ", physics->CollisionLogicMS(), 14);
    debugText.Clear();
    debugText.Append("collisions = ").Append(physics->Collisions());
    engineSystem.DrawDebugInfoLine(batches, debugText);
    debugText.Clear();
    debugText.Append("raycasts = ").Append(physics->Raycasts());
    engineSystem.DrawDebugInfoLine(batches, debugText);
    const WorldPlayers* players = Players();
    debugText.Clear();
    // Three figures in one line, alive, counted and allocated, as in "monsters = 2/3/8".
    debugText.Append("monsters = ")
        .Append(players ? players->AliveCount() : 0)
        .Append('/')
        .Append(players ? players->Count() : 0)
        .Append('/')
        .Append(players ? players->Allocated() : 0);
    engineSystem.DrawDebugInfoLine(batches, debugText);
    const Scene::LevelManager* humans = level->Humans();
    pair("humans = ", humans ? humans->Count() : 0, humans ? humans->Allocated() : 0);
    const Sounds::SoundSystem* sounds = engineSystem.GameSounds();
    pair("sounds = ", sounds ? sounds->ActiveSounds() : 0, sounds ? sounds->AllocatedSounds() : 0);
    if (Graphics::BatchManager* manager = engineSystem.Batches())
        pair("sublayers = ", manager->Layers().MostSublayers(), Graphics::BatchConstants::layerSize);
    // Script errors are drawn straight from their own strings, so their length does not depend on
    // debugText.
    for (const std::string& error : scriptErrors)
        engineSystem.DrawDebugInfoLine(batches, error, Color::Red());
}

void GameWorld::DrawMusicLines(Engine::IBatches& batches)
{
    const auto flag = [&](std::string_view label, bool running) {
        debugText.Clear();
        debugText.Append(label).Append(running ? 1 : 0);
        engineSystem.DrawDebugInfoLine(batches, debugText);
    };
    // Needs a music state; a caller of DrawOverlay must pass musicInfo as false when there is
    // none.
    const Gameplay::MusicState& music = *musicState;
    engineSystem.DrawDebugInfoLine(batches, "Music state:");
    flag("kill = ", music.IsKillRunning());
    flag("player_hurt = ", music.IsPlayerHurtRunning());
    flag("enemies = ", music.IsEnemiesRunning());
    debugText.Clear();
    debugText.Append("hostile_count = ").Append(music.HostileCount());
    engineSystem.DrawDebugInfoLine(batches, debugText);
    flag("alert = ", music.IsAlertRunning());
    flag("hostile_alert = ", music.IsHostileAlert());
    flag("upgrade = ", music.IsUpgradeRunning());
    flag("progress = ", music.IsProgressRunning());
}

} // namespace Zividuz::Gameplay
