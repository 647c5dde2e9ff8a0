/*
 * Starts the process and runs game hosts one after another until one ends with no restart asked
 * for. Run wraps Main and turns an escaping failure into an exit code; Main takes the start delay
 * from the arguments, prepares the process, then loops over creating, running and disposing a
 * host. Restart and that loop communicate through one atomic flag, while a headless run, if there
 * is one, is shared by all the hosts of the loop.
 */
#include "Program.h"

#include "CLIParser.h"
#include "DPIAwareness.h"
#include "WorkingSetSize.h"
#include "FrameLimit.h"
#include "engine/output/CrashLog.h"
#include "engine/errors/EngineException.h"
#include "engine/math/EngineMath.h"
#include "host/headless/HeadlessRun.h"
#include "host/EngineSystem.h"
#include "host/HostMenuAudio.h"
#include "engine/configuration/HostSettings.h"
#include "engine/services/IEngineHost.h"
#include "engine/output/Logger.h"
#include "engine/threads/ThreadIdentity.h"
#include "engine/display/PerformanceMeter.h"
#include "engine/services/GameModes.h"
#include "gameplay/world/Model3DToSpriteConverterWorld.h"
#include "gameplay/world/WorldModes.h"
#include "menu/MenuMode.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <mutex>
#include <set>

#include <pthread.h>

namespace Zividuz {

namespace {

// Atomic, so a thread other than the one in Main's loop can ask for a restart without a data race.
std::atomic<bool> mustRestart{false};

#ifndef VORLUNE_VERSION
#define VORLUNE_VERSION ""
#endif

std::string BestAvailableVersion()
{
    const std::string_view version = VORLUNE_VERSION;
    return version.empty() ? std::string("Unknown") : std::string(version);
}

// The game as it runs: VORLUNE_EXIT_AFTER_FRAMES ends it after that many frames (smoke runs);
// a headless run plays its script and captures its steps.
std::unique_ptr<Engine::IEngineHost> CreateGameHost(Engine::HeadlessRun* headless)
{
    Engine::GameModes::create3DAnimationsConverter = Graphics3D::Model3DToSpriteConverterWorld::Make;
    Engine::EngineOptions options;
    options.echo = &std::cout;
    options.createSettings = [](PlatformAPI::Platform& platform) -> std::unique_ptr<Engine::ISettings> {
        return Engine::HostSettings::ForPlatform(platform);
    };
    options.services.meter = std::make_unique<Engine::PerformanceMeter>();
    if (const auto frames = Framework::FrameLimitFromEnvironment("VORLUNE_EXIT_AFTER_FRAMES"))
        options.exitAfterFrames = *frames;
    options.headless = headless;
    auto host = std::make_unique<Engine::EngineSystem>(std::move(options));
    Gameplay::InstallWorldModes(*host);
    // The menu callbacks keep this raw pointer because the owning pointer is moved out to the
    // caller. The engine object itself does not move, so the pointer holds for as long as the host
    // lives, and the callbacks must not be used after that.
    Engine::EngineSystem* engine = host.get();
    Menu::InstallMenuMode(*host, Program::Version(), [engine] { return engine->ConfigValues(); },
                          [engine] { return std::make_unique<Engine::HostMenuAudio>(*engine); });
    return host;
}

// Disposes the host on both the normal and the failing path. The log is reached through the host,
// so a failure is written before Dispose; a host without a log skips the writing, and the same
// exception still continues outwards.
void RunHost(Engine::IEngineHost& host)
{
    try {
        host.Run();
    } catch (...) {
        if (Engine::Logger* log = host.Log()) {
            log->LogLine(Engine::CrashLog::FailureText(std::current_exception()));
            log->LogLine(Engine::CrashLog::StackTraceOf(std::current_exception()));
        }
        host.Dispose();
        throw;
    }
    host.Dispose();
}

} // namespace

// Trims outer white space and one leading plus sign, which from_chars would not accept, then
// requires the whole rest to be a number. " +250 " gives 250 and "9000" is capped to 5000, but
// "2.5" gives 0 because parsing stops at the point. A number too large for int32_t, such as
// "3000000000", is a parse error and so gives 0, not the cap.
int Program::DelayMilliseconds(std::string_view value)
{
    const auto isSpace = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!value.empty() && isSpace(value.front()))
        value.remove_prefix(1);
    while (!value.empty() && isSpace(value.back()))
        value.remove_suffix(1);
    if (!value.empty() && value.front() == '+')
        value.remove_prefix(1);
    int32_t milliseconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), milliseconds);
    if (value.empty() || error != std::errc() || end != value.data() + value.size() || milliseconds < 0)
        return 0;
    return std::min(milliseconds, maxDelayMilliseconds);
}

void Program::Main(std::span<const std::string> args)
{
    Main(args, Environment{});
}

void Program::Main(std::span<const std::string> args, const Environment& environment)
{
    CLIParser::Parse(args);

    std::string delay = "0";
    if (CLIParser::ConsumeArgument(CLIArgument::DELAY, delay)) {
        if (const int milliseconds = DelayMilliseconds(delay); milliseconds > 0) {
            if (environment.sleep)
                environment.sleep(milliseconds);
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        }
    }

    // Read before the working folder changes, so relative paths mean what the caller meant.
    const std::unique_ptr<Engine::HeadlessRun> headless = Engine::HeadlessRun::FromEnvironment();

    Engine::ThreadIdentity::SetMainThreadId();
    DPIAwareness::SetAware();
    Engine::EngineMath::InitLookupTables();
    WorkingSetSize::SetWorkingSetSize(512 * megabyte, 1024 * megabyte);
    // The error_code overloads keep a failed lookup or folder change from throwing; the process
    // then carries on in the folder it was started from.
    if (environment.setWorkingDirectory) {
        std::error_code error;
        const auto program = std::filesystem::read_symlink("/proc/self/exe", error);
        if (!error)
            std::filesystem::current_path(program.parent_path(), error);
    }

    do {
        // Cleared before the host is created, so a request made during its creation or run
        // survives until the loop's test, while one left from before is dropped. An exception from
        // RunHost leaves the loop, whatever the flag says.
        mustRestart = false;
        // Scoped to the loop body, so the old host is destroyed before the next one is created.
        const std::unique_ptr<Engine::IEngineHost> host =
            environment.createHost ? environment.createHost() : CreateGameHost(headless.get());
        RunHost(*host);
        if (headless)
            headless->Finish(std::cout);
    } while (mustRestart);
}

int Program::Run(std::span<const std::string> args, std::ostream& errors)
{
    return Run(args, Environment{}, errors);
}

int Program::Run(std::span<const std::string> args, const Environment& environment, std::ostream& errors)
{
    try {
        Main(args, environment);
        return 0;
    } catch (...) {
        std::string message = Engine::CrashLog::FailureText(std::current_exception());
        // A failure text may span several lines; turning its line breaks into spaces keeps the
        // report on one.
        std::replace_if(message.begin(), message.end(), [](char c) { return c == '\r' || c == '\n'; }, ' ');
        errors << message << std::endl;
        return 1;
    }
}

void Program::Restart()
{
    mustRestart = true;
}

bool Program::MustRestart()
{
    return mustRestart;
}

// Built on the first call and kept for the rest of the process, so the returned reference stays
// valid.
const std::string& Program::Version()
{
    static const std::string version = BestAvailableVersion();
    return version;
}

} // namespace Zividuz
