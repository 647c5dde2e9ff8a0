#pragma once
// What the controls of a tree ask of the interface manager that owns it: the size of the
// picture, the input state of the step, the draw queue, the sound system and the language.
// The interface manager implements it; tests use a small stand-in.
#include "engine/ui/style/StylesheetContext.h"

#include <cstdint>

namespace Zividuz::Engine {
class ISoundSystem;
class Localization;
} // namespace Zividuz::Engine

namespace Zividuz::Engine::UI {

class InputState;
class UIControl;

class IUIHost {
public:
    virtual ~IUIHost() = default;
    // The internal picture's size in pixels.
    virtual int32_t PixelWidth() const = 0;
    virtual int32_t PixelHeight() const = 0;
    virtual InputState& Input() = 0;
    // Appends a control to this frame's draw queue.
    virtual void PostponeDraw(UIControl& control) = 0;
    // Null: sounds are not played.
    virtual ISoundSystem* SoundSystem() = 0;
    // Null: tokens show their own texts and styles get no fonts.
    virtual const Localization* CurrentLocalization() const = 0;
    // Which variant of a style the popups ask for.
    virtual StylesheetContext StyleContext() const = 0;
};

} // namespace Zividuz::Engine::UI
