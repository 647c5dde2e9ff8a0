#pragma once
#include "engine/display/DisplayResolution.h"

namespace Zividuz::Engine {

// The settings the display modes read and write.
class IDisplaySettings {
public:
    virtual ~IDisplaySettings() = default;
    virtual DisplayResolution VideoResolution() const = 0;
    virtual bool VideoFullscreen() const = 0;
    virtual bool VideoVsync() const = 0;
    virtual bool VideoIsFullscreenHw() const = 0;
    virtual bool SystemWindowedOnFocusLost() const = 0;
    virtual void SetVideo(DisplayResolution resolution, bool fullscreen, bool fullscreenHw, bool vsync) = 0;
    // Writes the settings.
    virtual void Apply() = 0;
    // While set, the settings raise none of their change callbacks.
    virtual void SetSupressEvents(bool value) = 0;
};

} // namespace Zividuz::Engine
