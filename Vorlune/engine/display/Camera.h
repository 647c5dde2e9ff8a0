#pragma once
// The level camera: which part of the world the pixel picture shows. This first form knows
// the picture's size and the displayed centre, which is what the screen effects read; the
// following, chamber clamping, shaking and fading build on it.
#include "engine/objects/DisposableResource.h"

#include "NumericCast.h"
#include "Point.h"
#include "Rectangle.h"
#include "Vector2.h"

namespace Zividuz::Engine {

class Camera : public DisposableResource {
public:
    // The picture, (0, 0, pixel width, pixel height).
    void SetFrustum(Framework::Rectangle value)
    {
        frustum = value;
        maxWidth = value.Width;
        maxHeight = value.Height;
        maxHalfWidth = maxWidth / 2;
        maxHalfHeight = maxHeight / 2;
    }
    const Framework::Rectangle& Frustum() const { return frustum; }
    // The whole-pixel top-left of the view.
    Framework::Point DisplayPosition() const
    {
        return {Framework::SaturatingCast<int>(centerPosition.X) - maxHalfWidth,
                Framework::SaturatingCast<int>(centerPosition.Y) - maxHalfHeight};
    }
    Framework::Vector2 DisplayPositionFloat() const
    {
        return {centerPosition.X - static_cast<float>(maxHalfWidth), centerPosition.Y - static_cast<float>(maxHalfHeight)};
    }

protected:
    Framework::Rectangle frustum;
    // The displayed centre: the smoothed position plus the shake.
    Framework::Vector2 centerPosition;
    int maxWidth = 0;
    int maxHeight = 0;
    int maxHalfWidth = 0;
    int maxHalfHeight = 0;
};

} // namespace Zividuz::Engine
