#pragma once

#include <functional>
#include <utility>

namespace Oskvell::Coroutines {

// An enumerator of stages: MoveNext runs one step and answers whether there is more to do;
// Current is what that step produced (a stage to finish first, or none: go on next frame).
class CoroutineStage {
public:
    virtual ~CoroutineStage() = default;
    virtual CoroutineStage* Current() = 0;
    virtual void Dispose() {}
    virtual bool MoveNext() = 0;
};

namespace SubStages {

// Waits until the callback answers true; evaluated once per step.
class Poll final : public CoroutineStage {
public:
    explicit Poll(std::function<bool()> pollCallback) : pollCallback(std::move(pollCallback)) {}
    CoroutineStage* Current() override { return nullptr; }
    bool MoveNext() override { return !pollCallback(); }

private:
    std::function<bool()> pollCallback;
};

} // namespace SubStages

} // namespace Oskvell::Coroutines
