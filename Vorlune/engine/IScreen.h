#pragma once

namespace Zividuz::Engine {

// The low-resolution screen buffers with their post-processing stages and the final scaling.
class IScreen {
public:
    virtual ~IScreen() = default;
    virtual int Width() const = 0;
    virtual int Height() const = 0;
    virtual void Begin() = 0;
    virtual void ClearToBlack() = 0;
    virtual void PreUIPostprocessing() = 0;
    virtual void ScheduleLUT() = 0;
    virtual void ScheduleFadeOut() = 0;
    virtual void FinalPostprocessing() = 0;
    // Scales the picture to the window.
    virtual void End() = 0;
    virtual void ClearPostprocessing() = 0;
};

} // namespace Zividuz::Engine
