#pragma once
// Key repeat: a held key strokes on press, again once the initial delay has passed, then at
// the consecutive rate; while one key is held a different key does not stroke. Measured in
// the engine's game time, so it follows the console's time scale.
#include "engine/time/IEngineTime.h"

#include "NumericCast.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <utility>

namespace Zividuz::Engine::UI {

struct StrokeDelayConstants {
    static constexpr int64_t initDelay = 3'333'333;       // a third of a second, in 100-ns ticks
    static constexpr int64_t consecutiveDelay = 833'333;  // a twelfth of a second
};

template <class T>
class StrokeDelay {
public:
    // Is this key held?
    using StrokeTest = std::function<bool(T)>;
    // Are these the same key?
    using EqualityTest = std::function<bool(T, T)>;

    StrokeDelay(const IEngineTime& engine, StrokeTest stroke, EqualityTest equality)
        : engine(engine), Stroke(std::move(stroke)), Equality(std::move(equality))
    {
    }

    // Whether the key strokes now.
    bool ProcessStroke(T key)
    {
        if (!Stroke(key))
            return false;
        const int64_t now = NowTicks();
        if (Equality(lastKey, key)) {
            if (nextStrokeTime < now) {
                nextStrokeTime = now + StrokeDelayConstants::consecutiveDelay;
                return true;
            }
            return false;
        }
        if (!Stroke(lastKey)) {
            lastKey = key;
            nextStrokeTime = now + StrokeDelayConstants::initDelay;
            return true;
        }
        return false;
    }
    // Forgets the last key once it is released.
    void CleanUp()
    {
        if (!Stroke(lastKey))
            lastKey = T{};
    }

    T LastKey() const { return lastKey; }

private:
    // The game time in ticks; the host's clock keeps seconds as ticks × 10^-7, which rounds back.
    int64_t NowTicks() const { return Framework::SaturatingCast<int64_t>(std::round(engine.Time() * 1e7)); }

    T lastKey{};
    const IEngineTime& engine;
    int64_t nextStrokeTime = 0;
    StrokeTest Stroke;
    EqualityTest Equality;
};

} // namespace Zividuz::Engine::UI
