#pragma once

#include "Coroutines/CoroutineStage.h"

#include <memory>
#include <vector>

namespace Oskvell::Coroutines {

// Runs at most one coroutine, one step per frame: a yielded stage runs to its end before its
// parent resumes, and every such change of level costs a frame.
class CoroutineProcessor {
public:
    // Starts the coroutine unless one is running; a second one is dropped, never queued.
    void Run(std::unique_ptr<CoroutineStage> stage);
    // False when nothing ran or the last enumerator has just finished.
    bool Update();
    bool IsRunning() const { return stage != nullptr; }
    // Drops the running coroutine, if any, without stepping it again.
    void Clear();

private:
    // Suspended parents, innermost last. The running stage is owned by its parent (yielded
    // stages) or by `root`.
    std::vector<CoroutineStage*> coroutine;
    CoroutineStage* stage = nullptr;
    std::unique_ptr<CoroutineStage> root;
};

} // namespace Oskvell::Coroutines
