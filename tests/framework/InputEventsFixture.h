/*
 * Brings SDL events and InputEvents up and down around each test and supplies helpers to build,
 * queue and drain events, where a pushed event has no effect until Pump runs.
 */
#pragma once
#include "InputEvents.h"

#include <SDL.h>
#include <gtest/gtest.h>

// Starts input with clean state and feeds every queued SDL event through InputEvents, as
// the game loop does.
class InputEventsFixture : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ(SDL_Init(SDL_INIT_EVENTS), 0) << SDL_GetError();
        Framework::InputEvents::Initialize();
        // Drains what SDL queued while starting, so that it cannot mix with the test's own events.
        Pump();
    }
    void TearDown() override
    {
        // Comes before SDL_Quit so that input can still release SDL objects.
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
};
