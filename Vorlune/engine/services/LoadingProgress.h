#pragma once
#include <cstdint>
#include <optional>
#include <string>

namespace Zividuz::Engine {

// What the loading screen shows after a step: a text (none: nothing new) and its dots.
struct LoadingProgress {
    std::optional<std::string> context;
    int32_t loadingDots = 0;
};

// A resumable sequence: each MoveNext runs one step and then Current is its progress; false
// once the sequence has ended.
class LoadingSequence {
public:
    virtual ~LoadingSequence() = default;
    virtual bool MoveNext() = 0;
    virtual const LoadingProgress& Current() const = 0;
};

} // namespace Zividuz::Engine
