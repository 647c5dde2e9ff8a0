#pragma once
#include "FrameworkEvent.h"
#include "GameTime.h"
#include "GameWindow.h"
#include "TimeSpan.h"

#include <chrono>

union SDL_Event;

namespace Framework {

class GraphicsDevice;
class GraphicsDeviceManager;

// The frame loop: Initialize once, then Update and Draw every frame until Exit or the window
// closes, then UnloadContent. With IsFixedTimeStep, Update runs in steps of
// TargetElapsedTime (several per frame when late, none when early); without it, once per
// frame with the real elapsed time.
class Game {
public:
    Game();
    virtual ~Game();
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    void Run();
    // One pass of the loop (events, update, draw); for tests and tools.
    void RunOneFrame();
    // Ends the loop after the current frame.
    void Exit() { exitRequested = true; }
    bool ExitRequested() const { return exitRequested; }

    bool IsActive() const { return active; }
    bool IsMouseVisible() const { return mouseVisible; }
    void SetIsMouseVisible(bool value);
    bool IsFixedTimeStep() const { return fixedTimeStep; }
    void SetIsFixedTimeStep(bool value) { fixedTimeStep = value; }
    TimeSpan TargetElapsedTime() const { return targetElapsed; }
    void SetTargetElapsedTime(TimeSpan value) { targetElapsed = value; }

    GameWindow& Window() { return window; }
    const GameWindow& Window() const { return window; }
    // The device of the game's GraphicsDeviceManager; throws before it exists.
    Framework::GraphicsDevice& GraphicsDevice() const;
    Framework::GraphicsDeviceManager* GraphicsDeviceManager() const { return manager; }

    Event<> Activated;
    Event<> Deactivated;

protected:
    // Calls LoadContent.
    virtual void Initialize();
    virtual void LoadContent() {}
    virtual void UnloadContent() {}
    virtual void Update(const GameTime& gameTime) { (void)gameTime; }
    virtual void Draw(const GameTime& gameTime) { (void)gameTime; }
    // False skips this frame's Draw.
    virtual bool BeginDraw() { return true; }
    // Presents the back buffer.
    virtual void EndDraw();
    virtual void OnActivated() { Activated.Raise(); }
    virtual void OnDeactivated() { Deactivated.Raise(); }
    virtual void OnExiting() {}

private:
    friend class Framework::GraphicsDeviceManager;
    void PumpEvents();
    void Handle(const SDL_Event& event);
    void SetActive(bool value);
    void EnsureInitialized();
    void RunDraw();

    GameWindow window;
    Framework::GraphicsDeviceManager* manager = nullptr;
    bool exitRequested = false;
    bool initialized = false;
    bool active = true;
    bool mouseVisible = false;
    bool fixedTimeStep = true;
    TimeSpan targetElapsed = TimeSpan::FromTicks(166'666);
    GameTime time;
    TimeSpan accumulated;
    std::chrono::steady_clock::time_point last;
};

} // namespace Framework
