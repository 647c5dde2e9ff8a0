#pragma once
#include "host/headless/InputScript.h"
#include "host/headless/ScriptedInput.h"
#include "host/headless/IHeadlessRun.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <vector>

namespace Zividuz::Engine {

// A wrong setting of a headless run; the message names the variable and the value.
class HeadlessRunError : public EngineException {
public:
    using EngineException::EngineException;
};

// Plays an input script into the host step by step, hands the chosen steps' frames to a
// capture function while they are drawn, ends the loop after a given step if asked, and takes
// the state hash when the loop ends. The tests' PlayRun and the program's environment
// variables are both made of it. Made, it seeds the engine's random generators with a fixed
// seed, so a run repeats exactly.
class HeadlessRun final : public IHeadlessRun {
public:
    static constexpr int32_t seed = 1;

    using Capture = std::function<void(EngineSystem& host, uint64_t step)>;

    // stopAfter: the loop ends once that step is drawn (0: it ends by itself).
    HeadlessRun(std::optional<InputScript> script, std::vector<uint64_t> captureSteps, Capture capture,
                uint64_t stopAfter = 0);

    // The program's run: VORLUNE_INPUT_SCRIPT (a script file), VORLUNE_CAPTURE (steps, by
    // commas) with VORLUNE_CAPTURE_DIR (default: the working folder; PNG files "step<N>.png"),
    // VORLUNE_PRINT_STATE_HASH=1 and VORLUNE_EXIT_AFTER_STEPS (the loop ends once that game
    // step is drawn, however many frames loading took). Relative paths are taken from the
    // working folder now. Null when none of the four is set; an unreadable script, a bad step
    // or a folder that cannot be written fails at once (InputScriptError, HeadlessRunError).
    static std::unique_ptr<HeadlessRun> FromEnvironment();

    void Started(EngineSystem& host) override;
    void FrameDrawn(EngineSystem& host, uint64_t steps) override;
    void Ended(EngineSystem& host) override;

    uint64_t StepsRun() const { return stepsRun; }
    // Taken when the loop ended; nothing before that or when the mode keeps none.
    std::optional<uint64_t> StateHash() const { return stateHash; }
    // The capture steps the run did not reach.
    std::vector<uint64_t> MissedCaptures() const;

    // The program's end of the run: prints "State hash: <16 hex digits>" (or "State hash:
    // none") when asked, and fails when a capture step was not reached.
    void Finish(std::ostream& out) const;

private:
    std::string MissedMessage() const;

    std::optional<ScriptedInput> input;
    std::vector<uint64_t> captureSteps;
    std::vector<bool> captured;
    Capture capture;
    uint64_t stopAfter;
    bool printStateHash = false;
    uint64_t stepsRun = 0;
    std::optional<uint64_t> stateHash;
};

} // namespace Zividuz::Engine
