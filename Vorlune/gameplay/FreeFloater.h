#pragma once
// What the camera follows in free-float (editing) mode: a point moved with A, D, W and S.
#include "engine/math/AABB.h"
#include "engine/objects/GameObject.h"

#include "Keyboard.h"

namespace Zividuz::Gameplay {

class FreeFloater final : public Engine::GameObject {
public:
    static constexpr float step = 4.0f;
    static constexpr float halfSize = 16.0f;

    // Reads the keys from `keyboard` at each Update: in the game the snapshot the input reader
    // took this step (GameInput::KeyboardSnapshot); it outlives the floater.
    explicit FreeFloater(const Framework::KeyboardState& keyboard);

    // One step: 4 pixels (8 with Shift, halved once with Control) per held direction key;
    // opposite keys cancel.
    void Update();
    // Both positions, so the camera does not sweep there.
    void SetPosition(Vector2 p)
    {
        oldPosition = p;
        position = p;
    }

    Engine::AABB get__Followable_AABB() override { return aabb; }
    Vector2 _Followable_Position(float lerp) override { return oldPosition + (position - oldPosition) * lerp; }
    Vector2 get__Followable_ChamberPosition() override { return position; }
    Vector2 get__Followable_Velocity() override { return {0.0f, 0.0f}; }

    Vector2 oldPosition;
    Vector2 position;
    Engine::AABB aabb;

private:
    const Framework::KeyboardState& keyboard;
};

} // namespace Zividuz::Gameplay
