/*
 * Passes the display modes' requests on to the game's device manager and window, keeping nothing
 * but the two references. The preferred size, full screen, vertical sync and hardware mode switch
 * go to the device manager and wait there for ApplyChanges. Window position and mouse visibility
 * go to the game instead.
 */
#include "engine/display/FrameworkDisplayOutput.h"

#include "Game.h"
#include "GraphicsAdapter.h"
#include "GraphicsDeviceManager.h"

namespace Zividuz::Engine {

FrameworkDisplayOutput::FrameworkDisplayOutput(Framework::Game& game, Framework::GraphicsDeviceManager& graphics)
    : game(game), graphics(graphics)
{
}

Framework::Point FrameworkDisplayOutput::DesktopSize() const
{
    // Nothing is cached here; each call asks the default adapter.
    const Framework::DisplayMode mode = Framework::GraphicsAdapter::DefaultAdapter().CurrentDisplayMode();
    return {mode.Width, mode.Height};
}

void FrameworkDisplayOutput::SetPreferredBackBufferSize(int width, int height)
{
    // Both sides are handed over before any ApplyChanges, so no back buffer is made from a new
    // width and an old height.
    graphics.SetPreferredBackBufferWidth(width);
    graphics.SetPreferredBackBufferHeight(height);
}

bool FrameworkDisplayOutput::IsFullScreen() const { return graphics.IsFullScreen(); }
void FrameworkDisplayOutput::SetIsFullScreen(bool value) { graphics.SetIsFullScreen(value); }
void FrameworkDisplayOutput::SetSynchronizeWithVerticalRetrace(bool value) { graphics.SetSynchronizeWithVerticalRetrace(value); }
bool FrameworkDisplayOutput::HardwareModeSwitch() const { return graphics.HardwareModeSwitch(); }
void FrameworkDisplayOutput::SetHardwareModeSwitch(bool value) { graphics.SetHardwareModeSwitch(value); }
void FrameworkDisplayOutput::ApplyChanges() { graphics.ApplyChanges(); }

Framework::Point FrameworkDisplayOutput::ClientSize() const
{
    const Framework::Rectangle bounds = game.Window().ClientBounds();
    return {bounds.Width, bounds.Height};
}

void FrameworkDisplayOutput::SetWindowPosition(Framework::Point position) { game.Window().SetPosition(position); }
void FrameworkDisplayOutput::SetMouseVisible(bool visible) { game.SetIsMouseVisible(visible); }
Framework::GraphicsDevice& FrameworkDisplayOutput::Device() { return game.GraphicsDevice(); }

} // namespace Zividuz::Engine
