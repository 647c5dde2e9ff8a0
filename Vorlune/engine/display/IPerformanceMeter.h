#pragma once

namespace Zividuz::Engine {

// The frame's stopwatches and figures shown by the debug overlay.
class IPerformanceMeter {
public:
    virtual ~IPerformanceMeter() = default;
    virtual void StartMeasuring() = 0;
    virtual double ElapsedSeconds() const = 0;
    virtual void SubStartMeasuring() = 0;
    virtual double SubElapsedSeconds() const = 0;
    virtual void CountFramerate() = 0;

    double renderTime = 0;
    double updateTime = 0;
    double soundTime = 0;
    double framerate = 0;
    double physicsTime = 0;
    double gameplayTime = 0;
};

} // namespace Zividuz::Engine
