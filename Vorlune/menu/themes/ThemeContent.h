#pragma once
// Where a theme finds its sprites, reloadable effects and maps, its graphics device and what it
// draws with. Of(engine) is the running game's; tests fill their own.
#include "engine/content/HotReloadMonoAsset.h"
#include "menu/themes/ThemeCanvas.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace Framework {
class Effect;
class EffectParameter;
class GraphicsDevice;
class Texture2D;
} // namespace Framework
namespace Zividuz::Engine {
class HotReloadManager;
class IBatches;
class IEngine;
} // namespace Zividuz::Engine
namespace Zividuz::Graphics {
class Sprite;
class SpriteCollection;
} // namespace Zividuz::Graphics

namespace Zividuz::Menu {

class IMenuServices;
class IThemeCanvas;

struct ThemeContent {
    // Null for a name no sheet holds.
    std::function<const Graphics::SpriteCollection*(const std::string&)> sprites;
    Engine::HotReloadManager* reload = nullptr;
    Framework::GraphicsDevice* device = nullptr;
    // Null: the themes draw over the batch manager they are given.
    IThemeCanvas* canvas = nullptr;

    static ThemeContent Of(Engine::IEngine& engine);

    // The collection, or null with a console line naming it.
    const Graphics::SpriteCollection* Collection(IMenuServices& services, const std::string& name) const;
    // Its first sprite, or null with a console line naming it.
    const Graphics::Sprite* First(IMenuServices& services, const std::string& name) const;
};

// The distortion effect of both built-in themes with its map: the four parameters are fetched
// by name and the map bound to "TwitchMap" when made and after every reload of either asset.
class ThemeEffect {
public:
    ThemeEffect(IMenuServices& services, Engine::HotReloadManager* reload, std::string_view effectPath,
                std::string_view mapPath);
    ~ThemeEffect();
    ThemeEffect(const ThemeEffect&) = delete;
    ThemeEffect& operator=(const ThemeEffect&) = delete;

    // Null when the effect could not be loaded.
    Framework::Effect* Effect() const;
    Framework::Texture2D* Map() const;
    Framework::EffectParameter* matrixParameter = nullptr;
    Framework::EffectParameter* spriteParameter = nullptr;
    Framework::EffectParameter* mapParameter = nullptr;
    Framework::EffectParameter* timeParameter = nullptr;

    void SetTime(float time) const;
    // Disposes both assets.
    void Dispose();

private:
    void Effect_OnHotReload(Engine::HotReloadMonoAsset<Framework::Effect>& asset);
    void Map_OnHotReload(Engine::HotReloadMonoAsset<Framework::Texture2D>& asset);

    std::unique_ptr<Engine::HotReloadMonoAsset<Framework::Effect>> effect;
    std::unique_ptr<Engine::HotReloadMonoAsset<Framework::Texture2D>> map;
};

// The canvas a theme draws this frame with: the content's, else one over the batch manager.
class ThemeCanvasChoice {
public:
    explicit ThemeCanvasChoice(IThemeCanvas* given) : given(given) {}
    ~ThemeCanvasChoice();
    // Null when the batches are no batch manager and no canvas was given.
    IThemeCanvas* For(Engine::IBatches& batches);

private:
    IThemeCanvas* given;
    std::unique_ptr<IThemeCanvas> own;
    Engine::IBatches* ownOver = nullptr;
};

} // namespace Zividuz::Menu
