#pragma once
// What the input reader needs of the rumble player that drives a pad's motors.
namespace Zividuz::Engine {

class IGraphBatches;
class VibrationSetting;

class IVibrationSweep {
public:
    virtual ~IVibrationSweep() = default;
    virtual bool IsCompleted() const = 0;
    // One game step of the playing rumble.
    virtual void Update() = 0;
    virtual void Play(int gamepadSlot, const VibrationSetting& setting, float timeScaleDistribution,
                      float intensityDistribution, float intensity) = 0;
    // Plots the envelopes into the open pixel batch; `batchTime` is the drawn frame's game time.
    virtual void DrawDebug(IGraphBatches& batches, double batchTime) const = 0;
};

} // namespace Zividuz::Engine
