/*
 * Brings a host up in its constructor and takes it down in its destructor, so a bench needs only
 * one object for its whole run. The environment, folder and command line are prepared before the
 * host is created and run until loaded.
 */
#pragma once
// A real host on the offscreen driver, loaded, with its files in a temporary folder that goes
// with it. Benches that draw through the host's batches start here.
#include "../../tests/Vorlune/host/HostDoubles.h"

#include "CLIParser.h"
#include "engine/configuration/HostSettings.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace BenchSupport {

class BenchHost {
public:
    explicit BenchHost(const std::string& name)
        : dataRoot(std::filesystem::temp_directory_path() / ("vorlune-" + name + "-" + std::to_string(::getpid())))
    {
        // The final 0 keeps a driver that the environment has already chosen.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::filesystem::create_directories(dataRoot);
        Zividuz::CLIParser::Parse({});
        HostTest::EngineOptions o;
        o.dataRoot = dataRoot;
        o.adapterDescription = [] { return std::optional<std::string>("Bench Adapter"); };
        // Captures this, so the object must stay where it is; copying is deleted below.
        o.createPlatform = [this] { return std::make_unique<HostTest::Platform>(calls, dataRoot, true); };
        o.createSettings = [](PlatformAPI::Platform& p) -> std::unique_ptr<HostTest::ISettings> {
            return HostTest::HostSettings::ForPlatform(p);
        };
        host = std::make_unique<HostTest::EngineSystem>(std::move(o));
        host->Initialize();
        loaded = HostTest::RunUntilLoaded(*host);
    }
    ~BenchHost()
    {
        // The host is unloaded and destroyed before its folder is removed, so it cannot lose files
        // while running.
        host->UnloadContent();
        host.reset();
        std::filesystem::remove_all(dataRoot);
    }
    BenchHost(const BenchHost&) = delete;
    BenchHost& operator=(const BenchHost&) = delete;

    const std::filesystem::path dataRoot;
    HostTest::Calls calls;
    std::unique_ptr<HostTest::EngineSystem> host;
    bool loaded = false;
};

} // namespace BenchSupport
