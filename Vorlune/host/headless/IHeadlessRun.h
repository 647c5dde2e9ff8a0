#pragma once
#include <cstdint>

namespace Zividuz::Engine {

class EngineSystem;

// A scripted run of the host (tests, and the program's VORLUNE_INPUT_SCRIPT / VORLUNE_CAPTURE).
// While the host has one, every frame after loading runs exactly one game step and draws it,
// as fast as the machine goes, so a run repeats exactly whatever the machine's load.
class IHeadlessRun {
public:
    virtual ~IHeadlessRun() = default;
    // At the end of the host's Initialize: input is up, no frame has run.
    virtual void Started(EngineSystem& host) = 0;
    // Each frame after loading, when it is drawn and before it is shown; `steps` game steps have
    // run so far (0 in the first frame after loading).
    virtual void FrameDrawn(EngineSystem& host, uint64_t steps) = 0;
    // When the frame loop ends, before the game content is released.
    virtual void Ended(EngineSystem& host) = 0;
};

} // namespace Zividuz::Engine
