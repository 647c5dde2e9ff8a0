#pragma once
// A real host on the offscreen driver whose menu world paints its whole picture lime, with a
// 400 × 180 window (the offscreen driver keeps the first surface, so every window here is
// smaller than it) and the settings file from a recording platform.
#include "../HostDoubles.h"
#include "CLIParser.h"
#include "GraphicsDevice.h"
#include "engine/configuration/ConfigurationFile.h"
#include "engine/configuration/HostSettings.h"

#include "TestSupport.h"

#include <cstdlib>
#include <gtest/gtest.h>

namespace HostTest {

inline bool Near(Framework::Color actual, Framework::Color expected)
{
    auto close = [](int a, int b) { return std::abs(a - b) <= 1; };
    return close(actual.R, expected.R) && close(actual.G, expected.G) && close(actual.B, expected.B);
}

struct LimeWorld : World {
    LimeWorld(EngineSystem& engine, Calls& c) : World(engine, c, "menu") {}
    void Draw(float, float) override { Engine().Device()->Clear(Framework::Color::Lime()); }
};

class LimeHost : public testing::Test {
protected:
    LimeHost()
    {
        Zividuz::CLIParser::Parse({});
        saved = GameModes::createMenu;
        GameModes::createMenu = [this](GameModeParams&) -> Owned<GameSystem> {
            return MakeOwned<LimeWorld>(*host, calls);
        };
        EngineOptions o;
        o.dataRoot = dir.Path();
        o.adapterDescription = [] { return std::optional<std::string>("Test Adapter"); };
        o.createPlatform = [this] { return std::make_unique<Platform>(calls, dir.Path(), true); };
        o.createSettings = [](PlatformAPI::Platform& p) -> std::unique_ptr<ISettings> {
            return HostSettings::ForPlatform(p);
        };
        host = std::make_unique<EngineSystem>(std::move(o));
        file = host->Settings()->File();
        file->videoFullscreen.SetValue(false);
        file->videoResolution.SetValue({400, 180});
        file->Apply();
    }
    ~LimeHost() override
    {
        if (host)
            host->UnloadContent();
        host.reset();
        GameModes::createMenu = saved;
    }

    void Load()
    {
        host->Initialize();
        ASSERT_TRUE(RunUntilLoaded(*host));
    }

    TestSupport::TempDir dir;
    Calls calls;
    GameModes::GameModeMaker saved;
    std::unique_ptr<EngineSystem> host;
    ConfigurationFile* file = nullptr;
};

} // namespace HostTest
