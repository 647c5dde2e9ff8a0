#pragma once
// What the camera needs of the engine host: its clock, the record mode, the screen on which
// the camera schedules its fade, and the fade itself. EngineSystem implements it.
#include "engine/services/IFadeOutEffect.h"
#include "engine/time/IEngineTime.h"

#include <memory>

namespace Zividuz::Engine {

class IScreen;

class ICameraHost {
public:
    virtual ~ICameraHost() = default;
    virtual const IEngineTime& CameraClock() const = 0;
    // In record mode the view is never held inside a chamber.
    virtual bool IsRecordMode() const = 0;
    // Null while there is none.
    virtual IScreen* Screen() const = 0;
    // A new fade owned by the camera, fully black (level 1, target 1).
    virtual std::unique_ptr<IFadeOutEffect> CreateCameraFade() = 0;
};

} // namespace Zividuz::Engine
