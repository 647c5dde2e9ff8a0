#pragma once
// The interface's input of one step, made from the UI controls layout: navigation events after
// key repeat and a guard against stick rebound, mouse edges and the mouse position.
#include "engine/ui/StrokeDelay.h"
#include "engine/ui/UINavigation.h"

#include "Point.h"

#include <cstdint>

namespace Zividuz::Engine {
class GameInput;
class UIControlsLayout;
} // namespace Zividuz::Engine

namespace Zividuz::Engine::UI {

class UIControl;

class InputState {
public:
    // Steps during which the opposite of a released direction is ignored.
    static constexpr int32_t maxDirectionFrames = 4;

    // What the layout's entries read in one step.
    struct Held {
        bool action = false;
        bool mouseClick = false;
        bool altMouseClick = false;
        bool back = false;
        float left = 0.0f;
        float up = 0.0f;
        float right = 0.0f;
        float down = 0.0f;
    };

    explicit InputState(const IEngineTime& engine);
    InputState(const InputState&) = delete;
    InputState& operator=(const InputState&) = delete;

    // Once per game step.
    void UpdatePhysicsFrame(const GameInput& input, const UIControlsLayout& layout);
    void UpdatePhysicsFrame(const Held& held);
    // Once per drawn frame: the mouse position and whether the mouse was used last.
    void UpdateFrame(const GameInput& input);
    // A held bit joins this step's held set; it joins Navigation when it strokes.
    void ProcessStroke(UINavigation bit, bool held);
    void ClearNavigation() { Navigation = UINavigation::NONE; }

    UINavigation LowLevelNavigation() const { return lowLevelNav; }
    const StrokeDelay<UINavigation>& Strokes() const { return strokeDelay; }

    Framework::Point oldMousePosition;
    Framework::Point MouseDelta;
    Framework::Point MousePosition;
    // The control holding the mouse from a press on it to the release; the manager clears it
    // at the end of the release step, and a control clears it when it leaves its tree.
    UIControl* Dragging = nullptr;
    bool IsMouseCaptured = false;
    bool IsMouseClickUp = false;
    bool IsMouseClickDown = false;
    bool IsAltMouseClickUp = false;
    bool IsAltMouseClickDown = false;
    bool IsMouseUpdated = false;
    bool IsMouseUsed = false;
    // The pointer has moved or clicked since the interface first read it: one resting where it
    // was when the game started hovers over nothing, so it cannot take a menu's selection.
    bool IsPointerAwake = true;
    UINavigation Navigation = UINavigation::NONE;

private:
    void ProcessDirection(UINavigation bit, float value, int32_t oppositeFrames, int32_t& frames);

    bool oldActionTriggered = false;
    bool hasPointerSample = false;
    Framework::Point restingPosition;
    bool isMouseClick = false;
    bool oldIsMouseClick = false;
    bool isAltMouseClick = false;
    bool oldIsAltMouseClick = false;
    UINavigation lowLevelNav = UINavigation::NONE;
    StrokeDelay<UINavigation> strokeDelay;
    int32_t leftFrames = 0;
    int32_t rightFrames = 0;
    int32_t upFrames = 0;
    int32_t downFrames = 0;
};

} // namespace Zividuz::Engine::UI
