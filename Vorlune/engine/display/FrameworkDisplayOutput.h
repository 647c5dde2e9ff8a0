/*
 * Lets the display modes drive the framework through IDisplayOutput without knowing its game or
 * device manager types. Calls made on the interface end in the two objects given at construction.
 * Forward declarations are enough here because both types appear only as references.
 */
#pragma once
#include "engine/display/IDisplayOutput.h"

namespace Framework {
class Game;
class GraphicsDeviceManager;
} // namespace Framework

namespace Zividuz::Engine {

// The display output of the running game: its device manager, window and first display.
class FrameworkDisplayOutput final : public IDisplayOutput {
public:
    FrameworkDisplayOutput(Framework::Game& game, Framework::GraphicsDeviceManager& graphics);
    Framework::Point DesktopSize() const override;
    void SetPreferredBackBufferSize(int width, int height) override;
    bool IsFullScreen() const override;
    void SetIsFullScreen(bool value) override;
    void SetSynchronizeWithVerticalRetrace(bool value) override;
    bool HardwareModeSwitch() const override;
    void SetHardwareModeSwitch(bool value) override;
    void ApplyChanges() override;
    Framework::Point ClientSize() const override;
    void SetWindowPosition(Framework::Point position) override;
    void SetMouseVisible(bool visible) override;
    Framework::GraphicsDevice& Device() override;

private:
    // Neither object is owned; both must outlive this one.
    Framework::Game& game;
    Framework::GraphicsDeviceManager& graphics;
};

} // namespace Zividuz::Engine
