/*
 * Makes a game run repeatable and observable without a player: settings come from environment
 * variables, input from a script, and results leave as pictures and a state hash. FromEnvironment
 * checks the settings and builds the run. The host then reports through Started, FrameDrawn and
 * Ended, and Finish gives the verdict afterwards. The sorted step list and the captured flags
 * share their indices, which ties captures to the final report of missed steps.
 */
#include "host/headless/HeadlessRun.h"

#include "host/headless/FrameCapture.h"
#include "host/EngineSystem.h"
#include "engine/math/EngineRandom.h"
#include "engine/output/Out.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string_view>
#include <system_error>

namespace Zividuz::Engine {

namespace {

// A variable set to nothing counts as unset.
const char* Variable(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value ? value : nullptr;
}

// Splits at commas and trims spaces, so "60, 120" gives 60 and 120. An empty item is an error,
// which also refuses a trailing comma as in "60,".
std::vector<uint64_t> ParseSteps(std::string_view text)
{
    std::vector<uint64_t> steps;
    while (true) {
        const size_t comma = text.find(',');
        std::string_view item = text.substr(0, comma);
        while (!item.empty() && item.front() == ' ')
            item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ')
            item.remove_suffix(1);
        uint64_t step = 0;
        const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), step);
        // The end must be reached too, or "60x" would pass as 60. A number too large for 64 bits
        // arrives as an error code.
        if (item.empty() || error != std::errc() || end != item.data() + item.size())
            throw HeadlessRunError("VORLUNE_CAPTURE: \"" + std::string(item) +
                                   "\" is not a step number (expected steps by commas, such as 60,120).");
        steps.push_back(step);
        if (comma == std::string_view::npos)
            return steps;
        text.remove_prefix(comma + 1);
    }
}

// Made if missing, and tried with a file, so a run does not fail only at its first capture.
std::filesystem::path WritableFolder(const std::filesystem::path& folder)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (!error && !std::filesystem::is_directory(folder, error))
        error = std::make_error_code(std::errc::not_a_directory);
    if (!error) {
        const std::filesystem::path probe = folder / ".vorlune_capture_probe";
        std::ofstream(probe, std::ios::binary) << 'x';
        // The stream reports nothing by itself; a probe that is absent without an error is taken
        // as a refused write.
        if (!std::filesystem::exists(probe, error) && !error)
            error = std::make_error_code(std::errc::permission_denied);
        // A separate code, so that removing the probe cannot overwrite the result of the test.
        std::error_code ignored;
        std::filesystem::remove(probe, ignored);
    }
    if (error)
        throw HeadlessRunError("VORLUNE_CAPTURE_DIR: cannot write to \"" + folder.string() + "\": " + error.message() +
                               ".");
    return folder;
}

} // namespace

HeadlessRun::HeadlessRun(std::optional<InputScript> script, std::vector<uint64_t> steps, Capture capture,
                         uint64_t stopAfter)
    : captureSteps(std::move(steps)), capture(std::move(capture)), stopAfter(stopAfter)
{
    // Made before the host, so every generator it seeds repeats from run to run.
    EngineRandom::SetGlobalSeed(seed);
    if (script)
        input.emplace(std::move(*script));
    // FrameDrawn searches this list by halves and needs it sorted; without duplicates each step
    // has one flag. "120,60,60" becomes 60, 120.
    std::sort(captureSteps.begin(), captureSteps.end());
    captureSteps.erase(std::unique(captureSteps.begin(), captureSteps.end()), captureSteps.end());
    captured.assign(captureSteps.size(), false);
}

std::unique_ptr<HeadlessRun> HeadlessRun::FromEnvironment()
{
    const char* scriptFile = Variable("VORLUNE_INPUT_SCRIPT");
    const char* steps = Variable("VORLUNE_CAPTURE");
    const char* printHash = Variable("VORLUNE_PRINT_STATE_HASH");
    // The value "0" means off and, set alone, starts no headless run; other non-empty values turn
    // printing on.
    const bool print = printHash && std::string_view(printHash) != "0";
    const char* exitAfter = Variable("VORLUNE_EXIT_AFTER_STEPS");
    if (!scriptFile && !steps && !print && !exitAfter)
        return nullptr;

    uint64_t stopAfter = 0;
    if (exitAfter) {
        const std::string_view text(exitAfter);
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), stopAfter);
        // Zero is refused because stopAfter uses it for "no limit".
        if (error != std::errc() || end != text.data() + text.size() || stopAfter == 0)
            throw HeadlessRunError("VORLUNE_EXIT_AFTER_STEPS: \"" + std::string(text) +
                                   "\" is not a step number (expected a whole number above 0, such as 60).");
    }

    std::optional<InputScript> script;
    if (scriptFile)
        script = InputScript::Load(std::filesystem::absolute(scriptFile));
    std::vector<uint64_t> captureSteps;
    Capture capture;
    if (steps) {
        captureSteps = ParseSteps(steps);
        const char* dir = Variable("VORLUNE_CAPTURE_DIR");
        const std::filesystem::path folder =
            WritableFolder(std::filesystem::absolute(dir ? std::filesystem::path(dir) : std::filesystem::current_path()));
        // The folder is captured by value, since the function is called long after this scope has
        // ended.
        capture = [folder](EngineSystem& host, uint64_t step) {
            WritePng(folder / ("step" + std::to_string(step) + ".png"), ReadBackBuffer(host));
        };
    }
    auto run = std::make_unique<HeadlessRun>(std::move(script), std::move(captureSteps), std::move(capture), stopAfter);
    run->printStateHash = print;
    return run;
}

void HeadlessRun::Started(EngineSystem&)
{
    if (input)
        input->Start();
}

// Several frames may report the same step count, for instance while loading, so the flag keeps a
// step from being captured twice.
void HeadlessRun::FrameDrawn(EngineSystem& host, uint64_t steps)
{
    stepsRun = steps;
    const auto at = std::lower_bound(captureSteps.begin(), captureSteps.end(), steps);
    if (at != captureSteps.end() && *at == steps) {
        const auto index = static_cast<size_t>(at - captureSteps.begin());
        if (!captured[index] && capture)
            capture(host, steps);
        // Set even without a capture function: the flag records that the step was reached.
        captured[index] = true;
    }
    // Queued now, the events reach input when the next frame polls, before its step.
    if (input)
        input->QueueThrough(steps + 1);
    // Comes after the capture, so the last step can still be saved. The comparison also ends the
    // run if the count has passed the limit.
    if (stopAfter > 0 && steps >= stopAfter)
        host.Exit();
}

void HeadlessRun::Ended(EngineSystem& host)
{
    // Taken here while the host is at hand; Finish has no access to it.
    stateHash = host.StateHash();
    if (input)
        input->Stop();
    // Also in the log, beside the run it belongs to.
    if (const std::string missed = MissedMessage(); !missed.empty())
        Out::Error(missed);
}

std::vector<uint64_t> HeadlessRun::MissedCaptures() const
{
    std::vector<uint64_t> missed;
    for (size_t i = 0; i < captureSteps.size(); ++i)
        if (!captured[i])
            missed.push_back(captureSteps[i]);
    return missed;
}

void HeadlessRun::Finish(std::ostream& out) const
{
    if (printStateHash) {
        // Sixteen digits and the terminating null; a hash of 42 prints as 000000000000002a.
        char hex[17] = "none";
        if (stateHash)
            std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(*stateHash));
        out << "State hash: " << hex << std::endl;
    }
    // The hash is printed before this can throw, so a run with missed captures still shows it.
    if (const std::string missed = MissedMessage(); !missed.empty())
        throw HeadlessRunError(missed);
}

std::string HeadlessRun::MissedMessage() const
{
    const std::vector<uint64_t> missed = MissedCaptures();
    if (missed.empty())
        return {};
    // Names the earliest missed step, as the list is sorted: with captures at 60, 120 and 180 and
    // an end after step 100, it reports 120.
    return "VORLUNE_CAPTURE: step " + std::to_string(missed.front()) + " was not reached; the run ended after step " +
           std::to_string(stepsRun) + " (VORLUNE_EXIT_AFTER_STEPS=N ends it after step N).";
}

} // namespace Zividuz::Engine
