#include "Game.h"

#include "GraphicsDevice.h"
#include "GraphicsDeviceManager.h"
#include "GraphicsException.h"
#include "InputEvents.h"
#include "Mouse.h"
#include "SystemEvents.h"

#include <SDL.h>

#include <thread>

namespace Framework {

namespace {

// A frame later than this counts as this long, so a stall does not cause a burst of steps.
constexpr TimeSpan MaxElapsed = TimeSpan::FromTicks(5'000'000);
constexpr int MaxStepsPerFrame = 5;

TimeSpan Since(std::chrono::steady_clock::time_point& last)
{
    const auto now = std::chrono::steady_clock::now();
    const auto ticks = std::chrono::duration_cast<std::chrono::nanoseconds>(now - last).count() / 100;
    last = now;
    return TimeSpan::FromTicks(ticks);
}

} // namespace

Game::Game() = default;

// The manager is normally a member of the derived game and is gone by now. The input state is
// global, so a game that followed it lets it go: keys held when it ended are not held by the next.
Game::~Game()
{
    if (initialized)
        InputEvents::Shutdown();
}

Framework::GraphicsDevice& Game::GraphicsDevice() const
{
    if (!manager || !manager->GraphicsDevice())
        throw GraphicsException("The game has no graphics device yet.");
    return *manager->GraphicsDevice();
}

void Game::SetIsMouseVisible(bool value)
{
    mouseVisible = value;
    if (SDL_WasInit(SDL_INIT_VIDEO))
        SDL_ShowCursor(value ? SDL_ENABLE : SDL_DISABLE);
}

void Game::Initialize()
{
    LoadContent();
}

void Game::EndDraw()
{
    GraphicsDevice().Present();
}

void Game::EnsureInitialized()
{
    if (initialized)
        return;
    if (!manager)
        throw GraphicsException("A game needs a GraphicsDeviceManager.");
    if (!manager->GraphicsDevice())
        manager->ApplyChanges();
    InputEvents::FollowSystemEvents();
    Mouse::SetWindow(window.Handle());
    initialized = true;
    Initialize();
    last = std::chrono::steady_clock::now();
}

void Game::Run()
{
    EnsureInitialized();
    while (!exitRequested)
        RunOneFrame();
    OnExiting();
    UnloadContent();
}

void Game::RunOneFrame()
{
    EnsureInitialized();
    PumpEvents();
    if (exitRequested)
        return;
    TimeSpan elapsed = Since(last);
    if (elapsed > MaxElapsed)
        elapsed = MaxElapsed;
    if (!fixedTimeStep) {
        time.ElapsedGameTime = elapsed;
        time.TotalGameTime += elapsed;
        time.IsRunningSlowly = false;
        Update(time);
    } else {
        accumulated += elapsed;
        if (accumulated < targetElapsed) {
            // Early: wait for the next step instead of drawing the same picture again.
            std::this_thread::sleep_for(std::chrono::nanoseconds((targetElapsed - accumulated).Ticks() * 100));
            accumulated += Since(last);
            if (accumulated < targetElapsed)
                return;
        }
        int steps = 0;
        time.ElapsedGameTime = targetElapsed;
        while (accumulated >= targetElapsed && steps < MaxStepsPerFrame && !exitRequested) {
            accumulated -= targetElapsed;
            time.TotalGameTime += targetElapsed;
            time.IsRunningSlowly = steps > 0;
            Update(time);
            ++steps;
        }
        if (accumulated >= targetElapsed)
            accumulated = TimeSpan::Zero(); // too far behind: let the time go
    }
    if (!exitRequested)
        RunDraw();
}

void Game::RunDraw()
{
    if (BeginDraw()) {
        Draw(time);
        EndDraw();
    }
}

void Game::PumpEvents()
{
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        SystemEvents::Received().Raise(event);
        Handle(event);
    }
}

void Game::Handle(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_QUIT:
        Exit();
        break;
    case SDL_WINDOWEVENT:
        // A window made again in place of an older one: the old one's last events are stale.
        if (window.Handle() && event.window.windowID != 0 && event.window.windowID != SDL_GetWindowID(window.Handle()))
            break;
        switch (event.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED: SetActive(true); break;
        case SDL_WINDOWEVENT_FOCUS_LOST: SetActive(false); break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (manager)
                manager->HandleClientSizeChanged();
            break;
        case SDL_WINDOWEVENT_CLOSE: Exit(); break;
        default: break;
        }
        break;
    default:
        break;
    }
}

void Game::SetActive(bool value)
{
    if (active == value)
        return;
    active = value;
    if (active)
        OnActivated();
    else
        OnDeactivated();
}

} // namespace Framework
