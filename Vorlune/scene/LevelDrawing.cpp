// The level's drawing passes: the merged view's systems of each pass, with the managers
// where they belong, between the batch layer and render states the pass needs.
#include "scene/Level.h"
#include "engine/camera/Camera.h"

#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"
#include "engine/services/IFadeOutEffect.h"
#include "engine/services/ISoundSystem.h"
#include "engine/display/LowResScreen.h"
#include "engine/localization/FontLocalization.h"
#include "engine/localization/Localization.h"
#include "engine/ui/UILocalization.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/Spritesheet.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "graphics/BatchLayer.h"
#include "graphics/BatchManager.h"
#include "graphics/FrameworkSpriteBatch.h"

#include "BlendState.h"
#include "ContentManager.h"
#include "Effect.h"
#include "EffectParameter.h"
#include "DepthStencilState.h"
#include "GraphicsDevice.h"
#include "SamplerState.h"
#include "SpriteFont.h"

namespace Zividuz::Scene {

using Graphics::BatchLayer;
using Graphics::BatchManager;

namespace {

// Sampler slots 0 and 1 of the device are set to point clamping. With no game or no device nothing
// happens, so a level without either can still call the passes.
void PointClampSamplers(Engine::GameSystem* game)
{
    if (Framework::GraphicsDevice* device = game ? game->Engine().Device() : nullptr) {
        device->SamplerStates()[0] = Framework::SamplerState::PointClamp();
        device->SamplerStates()[1] = Framework::SamplerState::PointClamp();
    }
}

// The fast sprites and the pixels hold their own depth states, so both are changed here to keep
// them equal. The state stays until the next call, which is why a caller that sets None puts
// Default back when its pass is over.
void SetBatchesDepth(BatchManager& batches, const Framework::DepthStencilState* state)
{
    batches.FastSprites()->SetDepthStencilState(state);
    batches.Pixels().depthStencilState = state;
}

} // namespace

// The custom systems draw before the shared sprite and pixel batch is begun, and the ordinary ones
// inside it. The hives follow after the layer has ended, and are skipped when there is no chamber.
void Level::DrawLevelBackgroundObjectLayer(BatchManager& batches, Chamber* chamber)
{
    batches.BeginLayer(static_cast<int>(BatchLayer::BACKGROUND_0));
    for (ObjectSystem* system : Pass(ObjectLayers::CUSTOM_LEVEL_BG))
        system->DrawCustomEffectLevelBackground(batches);
    batches.BeginFastSpritePixel();
    for (ObjectSystem* system : Pass(ObjectLayers::LEVEL_BG))
        system->DrawLevelBackground(batches);
    batches.EndFastSpritePixel();
    batches.EndLayer();
    if (chamber)
        chamber->DrawHives(batches);
}

// Draws from back to front: custom effects, BG1, custom BG1, BG2, then custom BG2. The ordinary
// systems share one sprite and pixel batch, while the custom ones draw with that batch closed.
void Level::DrawBackgroundObjectLayer(BatchManager& batches, Chamber*)
{
    PointClampSamplers(game);
    batches.BeginLayer(static_cast<int>(BatchLayer::BACKGROUND_2));
    for (ObjectSystem* system : Pass(ObjectLayers::CUSTOM))
        system->DrawCustomEffect(batches);
    batches.BeginFastSpritePixel();
    for (ObjectSystem* system : Pass(ObjectLayers::BG1))
        system->DrawBackground1(batches);
    // The custom systems must come between BG1 and BG2, so the open batch is ended for them and
    // begun again afterwards. The test for an empty list keeps the batch whole when no such system
    // exists.
    if (!Pass(ObjectLayers::CUSTOM_BG1).empty()) {
        batches.EndFastSpritePixel();
        for (ObjectSystem* system : Pass(ObjectLayers::CUSTOM_BG1))
            system->DrawCustomEffectBackground1(batches);
        batches.BeginFastSpritePixel();
    }
    for (ObjectSystem* system : Pass(ObjectLayers::BG2))
        system->DrawBackground2(batches);
    // The cocoons and the players' part draw after the BG2 systems and within the same batch, so
    // they must stay above the call that ends it.
    if (cocoons)
        cocoons->DrawBackground(batches);
    if (players)
        players->DrawImpersonationBackground(batches);
    batches.EndFastSpritePixel();
    for (ObjectSystem* system : Pass(ObjectLayers::CUSTOM_BG2))
        system->DrawCustomEffectBackground2(batches);
    batches.EndLayer();
}

void Level::DrawMonsterLayer(BatchManager& batches)
{
    if (players)
        players->Draw(batches);
}

// Order matters here: the humans come first, then the enemy systems in the shared batch, then the
// custom enemy systems once that batch is closed. No batch layer is begun here, unlike in the
// background and foreground passes.
void Level::DrawEnemiesLayer(BatchManager& batches)
{
    PointClampSamplers(game);
    // The humans' manager begins its own batch, with the variant shader.
    if (humans)
        humans->DrawRegularHumans(batches);
    batches.BeginFastSpritePixel();
    for (ObjectSystem* system : Pass(ObjectLayers::ENEMIES))
        system->DrawEnemies(batches);
    batches.EndFastSpritePixel();
    for (ObjectSystem* system : Pass(ObjectLayers::CUSTOM_ENEMIES))
        system->DrawCustomEffectEnemies(batches);
}

// The counterpart of the background pass: FG1, custom FG1, FG2, custom FG2. There is no custom
// step ahead of FG1, and the shared batch is again split for custom FG1 when that list has
// entries.
void Level::DrawForegroundObjectLayer(BatchManager& batches, Chamber*)
{
    PointClampSamplers(game);
    batches.BeginLayer(static_cast<int>(BatchLayer::FOREGROUND_2));
    batches.BeginFastSpritePixel();
    for (ObjectSystem* system : Pass(ObjectLayers::FG1))
        system->DrawForeground1(batches);
    if (!Pass(ObjectLayers::CUSTOM_FG1).empty()) {
        batches.EndFastSpritePixel();
        for (ObjectSystem* system : Pass(ObjectLayers::CUSTOM_FG1))
            system->DrawCustomEffectForeground1(batches);
        batches.BeginFastSpritePixel();
    }
    for (ObjectSystem* system : Pass(ObjectLayers::FG2))
        system->DrawForeground2(batches);
    batches.EndFastSpritePixel();
    for (ObjectSystem* system : Pass(ObjectLayers::CUSTOM_FG2))
        system->DrawCustomEffectForeground2(batches);
    batches.EndLayer();
}

// Blending and depth are changed before the batch begins and put back after it has ended, so that
// its sprites are added to the picture without depth and the next pass finds AlphaBlend and
// Default again. A new drawer belongs between the begin and the end of the batch.
void Level::DrawAdditive(BatchManager& batches)
{
    Framework::GraphicsDevice* device = game ? game->Engine().Device() : nullptr;
    if (device)
        device->SetBlendState(Framework::BlendState::Additive());
    SetBatchesDepth(batches, &Framework::DepthStencilState::None());
    batches.BeginFastSpritePixel();
    for (ObjectSystem* system : Pass(ObjectLayers::ADDITIVE))
        system->DrawAdditive(batches);
    if (players)
        players->DrawAdditive(batches);
    if (humans)
        humans->DrawAdditive(batches);
    batches.EndFastSpritePixel();
    if (device)
        device->SetBlendState(Framework::BlendState::AlphaBlend());
    SetBatchesDepth(batches, &Framework::DepthStencilState::Default());
}

// With no light mask system the method returns before it touches the depth state or begins a
// batch, so there is nothing to put back on that path.
void Level::DrawLightMask(BatchManager& batches)
{
    const PassList& systems = Pass(ObjectLayers::LIGHT_MASK);
    if (systems.empty())
        return;
    SetBatchesDepth(batches, &Framework::DepthStencilState::None());
    batches.BeginFastSpritePixel();
    for (ObjectSystem* system : systems)
        system->DrawLightMask(batches);
    batches.EndFastSpritePixel();
    SetBatchesDepth(batches, &Framework::DepthStencilState::Default());
}

// Neither a layer nor a batch is begun here: each translucent system gets the batches as the
// caller left them.
void Level::DrawFogLayer(BatchManager& batches)
{
    for (ObjectSystem* system : Pass(ObjectLayers::TRANSLUCENT))
        system->DrawTranslucent(batches);
}

// The systems' UI is drawn whether or not the HUD is on; the players' UI and the area title need
// it. The HUD counts as on when both the engine's switch and the level's own one are set.
void Level::DrawUI(BatchManager& batches)
{
    for (ObjectSystem* system : Pass(ObjectLayers::UI))
        system->DrawUI(batches);
    const bool hud = game && game->Engine().IsHUDEnabled() && isHUDLocallyEnabled;
    if (hud && players)
        players->DrawUI(batches);
    if (!areaTitle)
        return;
    const Engine::IFadeOutEffect* fade = game->Engine().Fade();
    // Starting the title does not depend on the HUD: with the HUD off it still starts and its
    // sound still plays, and just the drawing is held back. Without a fade effect the level passed
    // is 0.
    if (areaTitle->StartIfDue(fade ? fade->Level() : 0.0f))
        if (Engine::ISoundSystem* sound = game->Engine().SoundSystem())
            sound->PlayOneShot(Framework::Vector2(0, 0), 1.0f,
                               sound->FindSoundDescription("interface_sounds/level_stinger"));
    if (hud && areaTitle->IsShowing())
        DrawNewAreaAnimation(batches);
}

// The world supplies the visited areas and tells whether play continues from the previous level.
// Without a world the title gets no visited areas and false.
void Level::SetArea(const Engine::LocToken& area, const std::string& param, bool displayJingle)
{
    if (areaTitle)
        areaTitle->SetArea(area, param, displayJingle, world ? world->VisitedAreas() : nullptr,
                           world && world->IsContinuingFromPreviousLevel());
}

void Level::SetSecretCount(int32_t count)
{
    if (areaTitle)
        areaTitle->SetSecretCount(Engine::UI::UILocalization::CONTAINMENT_UNITS_COUNT(), count);
}

// Draws the title in two steps, the band behind and the text over it. Without a title, a
// localization, a low-resolution screen or the font nothing is drawn.
void Level::DrawNewAreaAnimation(BatchManager& batches)
{
    Engine::IEngine& engine = game->Engine();
    Engine::Localization* locale = engine.Localization();
    const Engine::LowResScreen* screen = engine.LowRes();
    if (!areaTitle || !locale || !screen)
        return;
    const Framework::SpriteFont* font = locale->GetFont(Engine::FontLocalization::FONT_MENU_LARGE());
    if (!font)
        return;
    areaText.Clear(); // formatting appends
    locale->TranslateFormat(areaText, areaTitle->AreaName(), areaTitle->AreaParam());
    const std::string_view text = areaText;
    // The layout is computed from the measured text, so the text must be translated first, and in
    // the same font that draws it below.
    const AreaTitle::Layout layout = areaTitle->Compute(areaTitle->Progress(), screen->PixelWidth(),
                                                        screen->PixelHeight(), font->MeasureString(text));
    const Framework::Color white = Framework::Color::White();
    if (!layout.plainCaption) {
        Graphics::Spritesheet* menu = nullptr;
        Graphics::SpritesheetContainer* sprites = engine.Sprites();
        // A missing sheet or texture costs just the band; the text below is still drawn.
        if (sprites && sprites->TryGetSpritesheet("Menu", menu) && menu->ContainsTexture("new_area_bg")) {
            const Graphics::Sprite& band = sprites->Get("Menu", "new_area_bg")[0];
            const Framework::Vector2 centre = layout.centre.ToVector2();
            batches.BeginFastSprite();
            // The band is drawn twice about the same centre, the second time with the scale
            // negated. The scale also multiplies the white tint, so at 0.5 the band is at half
            // size and half strength.
            band.Draw(centre, white * layout.bandScale, layout.bandScale, 1.0f);
            band.Draw(centre, white * layout.bandScale, -layout.bandScale, 1.0f);
            batches.EndFastSprite();
        }
    }
    batches.BeginText();
    batches.DrawText(*font, text, layout.textPosition.ToVector2(), white * layout.textAlpha);
    batches.EndText();
}

// Consecutive layers of one parallax type share a sprite batch. Types A, A, B, A give three
// batches, since the list order is kept and the last A is not joined to the first two.
void Chamber::DrawParallaxes(Chamber* chamber, BatchManager& batches,
                             const std::vector<std::shared_ptr<ParallaxLayer>>& parallaxes)
{
    if (parallaxes.empty() || !chamber->game)
        return;
    // The effect is loaded at the first draw and kept by the chamber together with its Clamps
    // parameter, so later frames skip the lookup.
    if (!chamber->parallaxEffect) {
        chamber->parallaxEffect = &chamber->game->Engine().Content().Load<Framework::Effect>("Effects/Objects/Parallax");
        chamber->parallaxClamps = chamber->parallaxEffect->Parameters()["Clamps"];
    }
    // The parallax pictures draw through the framework's sprite batch, which the batch
    // manager's sprite batch wraps.
    auto* wrapped = dynamic_cast<Graphics::FrameworkSpriteBatch*>(&batches.SpriteBatch());
    if (!wrapped)
        return;
    const double worldTime = chamber->game->SecondsSinceStart();
    ParallaxType current = ParallaxType::INVALID;
    bool open = false;
    for (const std::shared_ptr<ParallaxLayer>& layer : parallaxes) {
        if (!layer)
            continue;
        // The first layer of a run prepares the effect for the whole run, before the batch begins.
        // The flag is tested as well as the type, so the first layer opens a batch whatever its
        // type is.
        if (!open || layer->get_ParallaxType() != current) {
            if (open)
                batches.EndSprite();
            layer->PrepareEffect(chamber->parallaxClamps);
            batches.BeginSprite(Framework::SamplerState::PointWrap(), chamber->parallaxEffect);
            open = true;
        }
        layer->Draw(wrapped->Batch(), batches.BatchCameraPosition(), batches.time, worldTime, 0.999f);
        current = layer->get_ParallaxType();
    }
    // The flag is still false when every entry was null; then no batch was begun and none may be
    // ended.
    if (open)
        batches.EndSprite();
}

// The lights are made from the seeds at the first draw, not while the level loads, and then drawn
// from the kept list on later frames.
void Chamber::DrawLights()
{
    Lighting* lighting = game ? game->Lighting() : nullptr;
    if (!lighting)
        return;
    // The counts alone decide whether the list is built again: 3 seeds and 0 lights build 3, while
    // a seed changed in place leaves the count equal and the old light standing.
    if (lights.size() != staticLights.size()) {
        lights.clear();
        lights.reserve(staticLights.size());
        for (const StaticLightSeed& seed : staticLights)
            lights.emplace_back(game, lighting, seed.position, seed.radius, seed.bleeding, seed.color,
                                seed.isCastingShadows, seed.intensity, seed.initialVertices,
                                LightCreateMode::UPDATE_MESH_ON_INIT);
    }
    for (Lighting::Light& light : lights)
        lighting->DrawLight(light);
}

void Level::DrawBackground(const Engine::Camera& camera)
{
    if (backgroundLayer)
        backgroundLayer->Draw(camera);
}

void Level::DrawForeground(const Engine::Camera& camera)
{
    if (foregroundLayer)
        foregroundLayer->Draw(camera);
}

// Water draws in the same batch layer as the foreground objects, but begins and ends it itself.
// Pools whose box the camera does not see are skipped.
void Level::DrawWater(const Engine::Camera& camera)
{
    Graphics::BatchManager* batches = game ? game->Engine().Batches() : nullptr;
    if (!batches || water.empty())
        return;
    batches->BeginLayer(static_cast<int>(BatchLayer::FOREGROUND_2));
    for (LevelWater* pool : water)
        if (camera.IsVisible(pool->Box()))
            pool->Draw(*batches);
    batches->EndLayer();
}

void Level::DrawPendingSprites()
{
    if (foregroundLayer)
        foregroundLayer->DrawPendingSpritesOnLayer();
    if (backgroundLayer)
        backgroundLayer->DrawPendingSpritesOnLayer();
}

} // namespace Zividuz::Scene
