/*
 * Starts SDL's event and controller subsystems and sends each incoming event to the input classes
 * that use it. Events arrive through a subscription to SystemEvents or by direct calls to Process.
 * Two file-level variables record what has been started, so repeated starts do nothing and
 * Shutdown undoes only what was done.
 */
#include "InputEvents.h"

#include "GamePad.h"
#include "Keyboard.h"
#include "Mouse.h"
#include "SystemEvents.h"
#include "TextInput.h"

#include <SDL.h>

#include <optional>
#include <stdexcept>
#include <string>

namespace Framework {

namespace {
bool initialized = false;
std::optional<Event<const SDL_Event&>::Token> subscription;
}

void InputEvents::Initialize()
{
    if (initialized)
        return;
    if (SDL_InitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0)
        throw std::runtime_error(std::string("Cannot start game-controller input: ") + SDL_GetError());
    // Set only after SDL succeeds, so a failed start can be tried again.
    initialized = true;
}

void InputEvents::FollowSystemEvents()
{
    Initialize();
    // A second subscription would deliver each event twice.
    if (!subscription)
        subscription = SystemEvents::Received().Subscribe([](const SDL_Event& e) { Process(e); });
}

void InputEvents::Shutdown()
{
    // Unsubscribing first keeps new events from refilling the state cleared below.
    if (subscription) {
        SystemEvents::Received().Unsubscribe(*subscription);
        subscription.reset();
    }
    // Pads are closed while SDL's controller subsystem is still running, hence before the quit
    // call.
    GamePad::Reset();
    Keyboard::Reset();
    Mouse::Reset();
    TextInput::Reset();
    if (initialized) {
        SDL_QuitSubSystem(SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
        initialized = false;
    }
}

void InputEvents::Process(const SDL_Event& event)
{
    switch (event.type) {
    case SDL_KEYDOWN:
        Keyboard::HandleEvent(event);
        TextInput::HandleEvent(event);
        break;
    case SDL_KEYUP:
        Keyboard::HandleEvent(event);
        // Text that comes after the release was not made by that key.
        TextInput::HandleEvent(event);
        break;
    case SDL_TEXTINPUT:
        TextInput::HandleEvent(event);
        break;
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
        Mouse::HandleEvent(event);
        break;
    case SDL_CONTROLLERDEVICEADDED:
    case SDL_CONTROLLERDEVICEREMOVED:
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
        GamePad::HandleEvent(event);
        break;
    // Keyboard watches for lost focus here, since releases may then go to another window.
    case SDL_WINDOWEVENT:
        Keyboard::HandleEvent(event);
        break;
    default:
        break;
    }
}

} // namespace Framework
