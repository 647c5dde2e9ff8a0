#pragma once
// A real host on the offscreen driver whose game and sandbox modes are the real worlds, with
// its files in a temporary folder; the makers it replaced come back when it ends.
#include "../HostDoubles.h"

#include "CLIParser.h"
#include "InputEvents.h"
#include "TestSupport.h"
#include "engine/configuration/HostSettings.h"
#include "gameplay/world/GameWorld.h"
#include "gameplay/world/WorldModes.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace HostTest {

class GameWorldHost : public testing::Test {
protected:
    GameWorldHost() : GameWorldHost(std::vector<std::string>{}) {}
    // The command line the host starts with ("-runmod", a folder).
    explicit GameWorldHost(const std::vector<std::string>& arguments)
    {
        Zividuz::CLIParser::Parse(arguments);
        saved = {GameModes::createGame, GameModes::createSandbox};
        EngineOptions o;
        o.dataRoot = dir.Path();
        o.adapterDescription = [] { return std::optional<std::string>("Test Adapter"); };
        o.createPlatform = [this] { return std::make_unique<Platform>(calls, dir.Path(), true); };
        o.createSettings = [](PlatformAPI::Platform& p) -> std::unique_ptr<ISettings> {
            return HostSettings::ForPlatform(p);
        };
        host = std::make_unique<EngineSystem>(std::move(o));
        Zividuz::Gameplay::InstallWorldModes(*host);
    }
    ~GameWorldHost() override
    {
        host->UnloadContent();
        host.reset();
        GameModes::createGame = saved[0];
        GameModes::createSandbox = saved[1];
    }

    // With the window focused (input is read only then): the loop's first frame initialises
    // the host and takes the focus event.
    void Load(bool focused = false)
    {
        if (focused) {
            SDL_Event focus{};
            focus.type = SDL_WINDOWEVENT;
            focus.window.event = SDL_WINDOWEVENT_FOCUS_GAINED;
            focus.window.windowID = SDL_GetWindowID(host->Window().Handle());
            ASSERT_EQ(SDL_PushEvent(&focus), 1) << SDL_GetError();
            host->RunOneFrame();
            ASSERT_TRUE(host->IsActive());
        } else {
            host->Initialize();
        }
        ASSERT_TRUE(RunUntilLoaded(*host));
    }
    // One game step and one drawn frame.
    void Frame()
    {
        host->Update(HostTest::Frame(EngineSystem::stepTicks));
        host->Draw(HostTest::Frame(EngineSystem::stepTicks));
    }
    static void Key(SDL_Keycode key, SDL_Scancode code, bool down)
    {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
        e.key.keysym.sym = key;
        e.key.keysym.scancode = code;
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
        while (SDL_PollEvent(&e))
            Framework::InputEvents::Process(e);
    }
    // The running game world, or null.
    Zividuz::Gameplay::GameWorld* Current() const
    {
        return dynamic_cast<Zividuz::Gameplay::GameWorld*>(host->CurrentSystem());
    }
    // Starts the demo level in the game mode: its maker runs at the start of the next update.
    Zividuz::Gameplay::GameWorld* StartDemo()
    {
        host->LoadLevel("demo", nullptr);
        host->Update(HostTest::Frame(EngineSystem::stepTicks));
        return Current();
    }
    static size_t CountOf(const std::string& text, const std::string& part)
    {
        size_t count = 0;
        for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
            ++count;
        return count;
    }
    std::string Log() const
    {
        std::ifstream in(dir.Path() / "gamelog.txt", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    TestSupport::TempDir dir;
    Calls calls;
    std::array<GameModes::GameModeMaker, 2> saved;
    std::unique_ptr<EngineSystem> host;
};

} // namespace HostTest
