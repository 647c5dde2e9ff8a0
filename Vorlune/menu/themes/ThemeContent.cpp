/*
 * Looks up sprites by name, loads the distortion effect with its map, and picks the canvas a theme
 * draws on. Missing sprites and failed loads are reported on the console and come back as null, so
 * themes test pointers instead of catching exceptions. ThemeEffect keeps parameter pointers
 * fetched from the loaded effect, and its reload handlers renew them and the map binding.
 * ThemeCanvasChoice keeps its batch canvas between frames.
 */
#include "menu/themes/ThemeContent.h"

#include "engine/content/HotReloadManager.h"
#include "engine/services/IEngine.h"
#include "graphics/BatchManager.h"
#include "graphics/sprites/SpriteCollection.h"
#include "graphics/sprites/SpritesheetContainer.h"
#include "menu/IMenuServices.h"
#include "menu/themes/ThemeCanvas.h"

#include "Effect.h"
#include "EffectParameter.h"
#include "Texture2D.h"

namespace Zividuz::Menu {

ThemeContent ThemeContent::Of(Engine::IEngine& engine)
{
    ThemeContent content;
    // The lambda keeps the raw container pointer, so the container has to outlive each copy of
    // this content. Without a container the lookup stays empty.
    if (Graphics::SpritesheetContainer* sheets = engine.Sprites())
        content.sprites = [sheets](const std::string& name) -> const Graphics::SpriteCollection* {
            const auto found = sheets->Collections().find(name);
            return found == sheets->Collections().end() ? nullptr : found->second;
        };
    content.reload = engine.HotReload();
    content.device = engine.Device();
    return content;
}

const Graphics::SpriteCollection* ThemeContent::Collection(IMenuServices& services, const std::string& name) const
{
    const Graphics::SpriteCollection* found = sprites ? sprites(name) : nullptr;
    // An empty lookup gives null silently; a line is written only when a lookup exists and lacks
    // the name.
    if (!found && sprites)
        services.ConsoleError("The menu background's sprite \"" + name + "\" is missing.");
    return found;
}

const Graphics::Sprite* ThemeContent::First(IMenuServices& services, const std::string& name) const
{
    const Graphics::SpriteCollection* found = Collection(services, name);
    if (!found)
        return nullptr;
    // GetUnchecked is given index 0 below, so an empty collection has to be turned away first.
    if (found->Count() == 0) {
        services.ConsoleError("The menu background's sprite \"" + name + "\" has no frame.");
        return nullptr;
    }
    return &found->GetUnchecked(0);
}

ThemeEffect::ThemeEffect(IMenuServices& services, Engine::HotReloadManager* reload, std::string_view effectPath,
                         std::string_view mapPath)
{
    if (!reload)
        return;
    try {
        effect = reload->LoadWatched<Framework::Effect>(effectPath);
        map = reload->LoadWatched<Framework::Texture2D>(mapPath);
    } catch (const std::exception& error) {
        services.ConsoleError("The menu background's effect \"" + std::string(effectPath) + "\" or map \"" +
                              std::string(mapPath) + "\" could not be loaded: " + error.what());
        // Both are dropped together: if the effect loads and the map then throws, keeping the
        // effect would leave it without its map.
        effect.reset();
        map.reset();
        return;
    }
    // A reload handler alone would leave the map unbound: nothing raises it for the first load.
    Effect_OnHotReload(*effect);
    // The handlers capture this, so the object must keep its address, which the deleted copy
    // operations ensure.
    effect->SubscribeOnHotReload([this](auto& asset) { Effect_OnHotReload(asset); });
    map->SubscribeOnHotReload([this](auto& asset) { Map_OnHotReload(asset); });
}

ThemeEffect::~ThemeEffect() = default;

Framework::Effect* ThemeEffect::Effect() const
{
    return effect && !effect->IsDisposed() ? &effect->Asset() : nullptr;
}

Framework::Texture2D* ThemeEffect::Map() const
{
    return map && !map->IsDisposed() ? &map->Asset() : nullptr;
}

void ThemeEffect::Effect_OnHotReload(Engine::HotReloadMonoAsset<Framework::Effect>& asset)
{
    const Framework::EffectParameterCollection& parameters = asset.Asset().Parameters();
    // Pointers fetched before a reload are not reused, hence all four lookups run again.
    matrixParameter = parameters["WorldViewProjection"];
    spriteParameter = parameters["Texture"];
    mapParameter = parameters["TwitchMap"];
    timeParameter = parameters["Time"];
    if (map && mapParameter)
        mapParameter->SetValue(map->Asset());
}

void ThemeEffect::Map_OnHotReload(Engine::HotReloadMonoAsset<Framework::Texture2D>& asset)
{
    if (mapParameter)
        mapParameter->SetValue(asset.Asset());
}

void ThemeEffect::SetTime(float time) const
{
    if (timeParameter)
        timeParameter->SetValue(time);
}

void ThemeEffect::Dispose()
{
    if (effect && !effect->IsDisposed())
        effect->Dispose();
    if (map && !map->IsDisposed())
        map->Dispose();
}

ThemeCanvasChoice::~ThemeCanvasChoice() = default;

IThemeCanvas* ThemeCanvasChoice::For(Engine::IBatches& batches)
{
    if (given)
        return given;
    // The wrapper is rebuilt only when a different batches object arrives; a null from a failed
    // cast is remembered the same way.
    if (ownOver != &batches) {
        ownOver = &batches;
        auto* manager = dynamic_cast<Graphics::BatchManager*>(&batches);
        own = manager ? std::make_unique<BatchThemeCanvas>(*manager) : nullptr;
    }
    return own.get();
}

} // namespace Zividuz::Menu
