#pragma once
// Times each frame's update and draw, the parts of the game step, and counts the frames per
// second. Times are in seconds, taken as whole 100-nanosecond ticks.
#include "engine/display/IPerformanceMeter.h"

#include <cstdint>
#include <functional>

namespace Zividuz::Engine {

class PerformanceMeter : public IPerformanceMeter {
public:
    // Nanoseconds of a monotonic clock; bytes allocated so far. Empty: the process's own.
    using TimeSource = std::function<int64_t()>;
    using AllocationSource = std::function<int64_t()>;

    explicit PerformanceMeter(TimeSource time = {}, AllocationSource allocated = {});

    // IPerformanceMeter
    void StartMeasuring() override { stopwatchStart = Now(); }
    double ElapsedSeconds() const override { return Seconds(stopwatchStart); }
    void SubStartMeasuring() override { subStopwatchStart = Now(); }
    double SubElapsedSeconds() const override { return Seconds(subStopwatchStart); }
    void CountFramerate() override;

    double MeasureUpdate() { return updateTime = ElapsedSeconds(); }
    double MeasureRender() { return renderTime = ElapsedSeconds(); }
    double SubMeasurePhysics() { return physicsTime = SubElapsedSeconds(); }
    double SubMeasureSound() { return soundTime = SubElapsedSeconds(); }
    double SubMeasureGameplay() { return gameplayTime = SubElapsedSeconds(); }

    void StarMeasuringAllocations() { allocations = Allocated(); }
    int64_t MeasureAllocations() const { return Allocated() - allocations; }

    double UpdateTime() const { return updateTime; }
    double RenderTime() const { return renderTime; }
    double GameplayTime() const { return gameplayTime; }
    double PhysicsTime() const { return physicsTime; }
    double SoundTime() const { return soundTime; }
    double Framerate() const { return framerate; }

private:
    int64_t Now() const;
    int64_t Allocated() const;
    double Seconds(int64_t startNanoseconds) const;

    TimeSource time;
    AllocationSource allocated;
    int64_t stopwatchStart;
    int64_t subStopwatchStart;
    int64_t accurateFPSCounterStart;
    int32_t frames = 0;
    int64_t allocations = 0;
};

} // namespace Zividuz::Engine
