#pragma once
// A mod's own menu background: its "menu.png" centred on the screen, animated by the mod's Lua
// functions "updateMenu" (each step) and "drawMenu" (each frame, with the screen centre).
#include "engine/time/TimeTracker.h"
#include "menu/themes/MenuTheme.h"
#include "menu/themes/ThemeContent.h"

#include "Vector2.h"

#include <cstdint>
#include <memory>

namespace Framework {
class Texture2D;
}
namespace Zividuz::Engine {
class ILuaState;
}

namespace Zividuz::Menu {

class IMenuServices;
class MenuWorld;

class ModMenu final : public MenuTheme {
public:
    static constexpr float introSeconds = 1.0f;
    static constexpr const char* pictureName = "menu.png";

    // Reads the running mod's picture; one that is not there, not a PNG or larger than the
    // mod chooser reads is not shown (the console says why, but for a missing one).
    ModMenu(MenuWorld& world, ThemeContent content);
    ~ModMenu() override;

    bool IsAnimationCompleted() const override { return hasStarted && animation.IsFinished(); }
    void Start() override;
    void Update() override;
    void Draw(Engine::IBatches& batches) override;

    const Framework::Texture2D* Picture() const { return menuTexture.get(); }
    // The picture's top-left corner on a screen of that size.
    static Framework::Vector2 PicturePosition(int pixelWidth, int pixelHeight, int width, int height);

protected:
    void DisposeManaged() override;

private:
    // The Lua state seen at Start while it is still the engine's; null once replaced.
    Engine::ILuaState* CurrentLua() const;

    MenuWorld& game;
    IMenuServices& services;
    ThemeContent content;
    ThemeCanvasChoice canvasChoice;
    Engine::TimeTracker animation;
    Engine::ILuaState* engineLua = nullptr;
    std::unique_ptr<Framework::Texture2D> menuTexture;
    int32_t luaDraw = -1;
    int32_t luaUpdate = -1;
};

} // namespace Zividuz::Menu
