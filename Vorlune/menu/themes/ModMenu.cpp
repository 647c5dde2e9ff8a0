/*
 * Shows a mod's own menu: an optional picture with optional Lua drawing on top. Start looks up the
 * script's two functions and remembers which Lua state they came from. Update, Draw and
 * DisposeManaged go through CurrentLua, so the references are used only with that same state.
 */
#include "menu/themes/ModMenu.h"

#include "engine/mods/ModConfig.h"
#include "engine/mods/ModSelector.h"
#include "engine/services/ILuaState.h"
#include "menu/IMenuServices.h"
#include "menu/MenuWorld.h"
#include "menu/themes/ThemeCanvas.h"

#include "Texture2D.h"

#include <array>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace Zividuz::Menu {

// Without a directory or picture the theme still works, with the script alone.
ModMenu::ModMenu(MenuWorld& world, ThemeContent madeContent)
    : game(world), services(world.Services()), content(std::move(madeContent)), canvasChoice(content.canvas),
      animation(services, introSeconds)
{
    const Engine::ModConfig& mod = services.CurrentMod();
    if (mod.directory.empty())
        return;
    std::error_code error;
    // With the error_code overload a failed lookup does not throw and simply counts as no picture.
    if (!std::filesystem::exists(std::filesystem::path(mod.directory) / pictureName, error))
        return;
    // A downloaded picture: its header is checked before the decoder allocates what it declares.
    std::string problem;
    menuTexture = Engine::ModSelector::ReadPicture(content.device, mod.directory, pictureName, &problem);
    if (!menuTexture)
        services.ConsoleError("The mod's menu picture is not shown: " + problem);
}

ModMenu::~ModMenu() = default;

// Floors the centre first and then the corner, so the picture lands on whole pixels: a 100 x 51
// picture on 841 x 361 goes to (420 - 50, floor(180 - 25.5)) = (370, 154).
Framework::Vector2 ModMenu::PicturePosition(int pixelWidth, int pixelHeight, int width, int height)
{
    const float cx = std::floor(static_cast<float>(pixelWidth) * 0.5f);
    const float cy = std::floor(static_cast<float>(pixelHeight) * 0.5f);
    return {std::floor(cx - static_cast<float>(width) * 0.5f), std::floor(cy - static_cast<float>(height) * 0.5f)};
}

void ModMenu::Start()
{
    hasStarted = true;
    animation.Set();
    // Remembered as the owner of both references; CurrentLua compares against it.
    engineLua = services.Lua();
    if (!engineLua)
        return;
    luaDraw = engineLua->GetGlobalReference("drawMenu");
    luaUpdate = engineLua->GetGlobalReference("updateMenu");
}

Engine::ILuaState* ModMenu::CurrentLua() const
{
    // A script may have put a new state in its place and closed this one; a later script is
    // not seen until the menu is made again.
    Engine::ILuaState* now = services.Lua();
    // Only the pointers are compared, so the remembered state is never dereferenced after it may
    // have been closed.
    return now && now == engineLua ? now : nullptr;
}

void ModMenu::Update()
{
    if (luaUpdate == Engine::ILuaState::noReference)
        return;
    if (Engine::ILuaState* lua = CurrentLua())
        lua->CallRef(luaUpdate, {});
}

void ModMenu::Draw(Engine::IBatches& batches)
{
    const int width = services.PixelWidth(), height = services.PixelHeight();
    // The picture is drawn before the script's call. The script runs even when there is no picture
    // or canvas.
    if (menuTexture)
        if (IThemeCanvas* canvas = canvasChoice.For(batches))
            canvas->DrawPicture(*menuTexture, PicturePosition(width, height, menuTexture->Width(), menuTexture->Height()),
                                Framework::Color::White());
    if (luaDraw == Engine::ILuaState::noReference)
        return;
    if (Engine::ILuaState* lua = CurrentLua()) {
        // The script receives the screen centre, floored to whole pixels as in PicturePosition.
        const std::array<Engine::LuaValue, 2> centre{
            Engine::LuaValue::Create(static_cast<double>(std::floor(static_cast<float>(width) * 0.5f))),
            Engine::LuaValue::Create(static_cast<double>(std::floor(static_cast<float>(height) * 0.5f)))};
        lua->CallRef(luaDraw, centre);
    }
}

void ModMenu::DisposeManaged()
{
    menuTexture.reset();
    // References are released only in the state that issued them; if another has taken its place
    // they are just forgotten.
    if (Engine::ILuaState* lua = CurrentLua()) {
        if (luaDraw != Engine::ILuaState::noReference)
            lua->ReleaseReference(luaDraw);
        if (luaUpdate != Engine::ILuaState::noReference)
            lua->ReleaseReference(luaUpdate);
    }
    // Cleared so that a later Update, Draw or second dispose finds nothing to call or release.
    luaDraw = luaUpdate = Engine::ILuaState::noReference;
    engineLua = nullptr;
}

} // namespace Zividuz::Menu
