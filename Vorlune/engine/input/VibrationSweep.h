#pragma once
// Plays one rumble at a time on one pad: a new one replaces the playing one by priority, timing
// and strength vary randomly when asked, and every game step drives the pad's two motors.
#include "engine/input/IVibrationSweep.h"

#include <array>
#include <cstdint>

namespace Zividuz::Engine {

class IEngineTime;

class VibrationSweep final : public IVibrationSweep {
public:
    // `tickCount`: its low 32 bits seed the variations (zero becomes 1).
    VibrationSweep(const IEngineTime& engine, uint64_t tickCount);

    bool IsCompleted() const override { return completed; }
    bool IsActive() const { return !completed; }
    void Update() override;
    void Play(int gamepadSlot, const VibrationSetting& setting, float timeScaleDistribution,
              float intensityDistribution, float intensity) override;
    void DrawDebug(IGraphBatches& batches, double batchTime) const override;

    // The current levels, each at most 1.
    void ComputeAll(float& high, float& low) const;
    static float ComputeFreqCurve(bool lerp, float t, const std::array<float, 3>& levels,
                                  const std::array<float, 2>& marks, const std::array<float, 2>& reciprocals);

    int Gamepad() const { return gamepad; }
    int CurrentPriority() const { return currentPriority; }
    double StartTime() const { return startTime; }
    double EndTime() const { return endTime; }
    const std::array<float, 2>& HiFreqTiming() const { return hiFreqTiming; }
    const std::array<float, 2>& LowFreqTiming() const { return lowFreqTiming; }
    const std::array<float, 3>& HiFreqCurve() const { return hiFreqCurve; }
    const std::array<float, 3>& LowFreqCurve() const { return lowFreqCurve; }

private:
    float Next();
    void ComputeAt(double t, float& high, float& low) const;
    static void StopMotors(int slot);

    const IEngineTime& engine;
    uint32_t random;
    int currentPriority = -1;
    double startTime = -922337203685.4775;
    double endTime = -922337203685.4775;
    bool completed = false;
    int gamepad = -1;
    bool lerp = false;
    std::array<float, 3> hiFreqCurve{};
    std::array<float, 3> lowFreqCurve{};
    std::array<float, 2> hiFreqTiming{};
    std::array<float, 2> lowFreqTiming{};
    std::array<float, 2> invHiFreqTiming{};
    std::array<float, 2> invLowFreqTiming{};
};

} // namespace Zividuz::Engine
