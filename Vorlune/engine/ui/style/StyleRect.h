#pragma once
// A box rule: an alignment flag set and six measures that place a box in its container.
#include "engine/ui/AlignMode.h"
#include "engine/ui/style/StyleValue.h"

#include "Rectangle.h"

namespace Zividuz::Engine::UI {

class StyleRect {
public:
    AlignMode align = AlignMode::NONE;
    StyleValue left = StyleValue::ZERO;
    StyleValue top = StyleValue::ZERO;
    StyleValue right = StyleValue::ZERO;
    StyleValue bottom = StyleValue::ZERO;
    StyleValue width = StyleValue::ZERO;
    StyleValue height = StyleValue::ZERO;

    void CopyFrom(const StyleRect& other) { *this = other; }
    // Writes `r` relative to the container's top-left; only the container's size is used. An
    // axis without any of its flags keeps the coordinate `r` already holds.
    void ComputeRect(Framework::Rectangle& r, const Framework::Rectangle& container) const;

    static StyleRect CreateFullClient(float left, float top, float right, float bottom, StyleUnit unit);
    static StyleRect CreateHorizSpan(float left, float right, float height, StyleUnit unit);
    static StyleRect CreateHorizTable(float from, float to, float height, AlignMode align);
    static StyleRect CreateCenter();
    static StyleRect CreateCenter(float width, float height);
    static StyleRect CreateLeft(float left, float width, float height);
    static StyleRect CreateRight(float right, float width, float height);
    static StyleRect CreateCenterVertical(float left, float right, float height);
};

} // namespace Zividuz::Engine::UI
