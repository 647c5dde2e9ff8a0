#pragma once
// Header only: used by test folders that link the framework (SDL and InputEvents).
#include "InputEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// What a virtual pad's rumble callback last received.
struct VirtualPadRumble {
    Uint16 low = 0, high = 0;
    int calls = 0;
};

// Starts input with clean state and feeds every queued SDL event through InputEvents, as
// the game loop does. Virtual SDL game controllers attached by the test are detached last
// attached first when it ends.
class InputEventsFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        Framework::InputEvents::Initialize();
        Pump();
    }
    void TearDown() override
    {
        for (auto it = pads.rbegin(); it != pads.rend(); ++it)
            DetachPad(*it);
        Framework::InputEvents::Shutdown();
        SDL_Quit();
    }
    static void Pump()
    {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            Framework::InputEvents::Process(e);
    }
    static void Push(SDL_Event e)
    {
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    static SDL_Event Key(Uint32 type, SDL_Keycode sym, SDL_Scancode scancode)
    {
        SDL_Event e{};
        e.type = type;
        e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = scancode;
        return e;
    }

    // A virtual SDL game controller with the given name; returns its instance id.
    SDL_JoystickID AttachPad(const char* name, VirtualPadRumble* rumble = nullptr)
    {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = name;
        desc.userdata = rumble;
        if (rumble)
            desc.Rumble = [](void* user, Uint16 low, Uint16 high) {
                auto* r = static_cast<VirtualPadRumble*>(user);
                r->low = low;
                r->high = high;
                ++r->calls;
                return 0;
            };
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(index);
        pads.push_back(id);
        Pump();
        return id;
    }
    void DetachPad(SDL_JoystickID id)
    {
        for (int i = 0, n = SDL_NumJoysticks(); i < n; ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id) {
                SDL_JoystickDetachVirtual(i);
                break;
            }
        std::erase(pads, id);
        Pump();
    }

    std::vector<SDL_JoystickID> pads;
};
