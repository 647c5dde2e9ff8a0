#include "ScoutDroneArt.h"
#include "PixelArt.h"

#include <cmath>
#include <string>

namespace SheetPacker {

namespace {

constexpr int bodyWidth = 28;
constexpr int bodyHeight = 16;
constexpr int bankFrames = 4;

// An oval hull with wing pods at its ends and a camera eye under it. `bank` 0 is level; higher
// banks squash the hull and push the eye forward; `pose` tilts the pods (0 up, 1 level, 2 down).
Image Body(int bank, int pose)
{
    Image image(bodyWidth, bodyHeight);
    const Rgb hull{150, 156, 168}, pod{96, 100, 110}, eye{40, 200, 255}, saw{210, 210, 200};
    const float squash = 1.0f - 0.12f * static_cast<float>(bank);
    for (int y = 0; y < bodyHeight; ++y)
        for (int x = 0; x < bodyWidth; ++x) {
            const float dx = (x + 0.5f - 14.0f) / (9.0f * squash), dy = (y + 0.5f - 8.0f) / 5.0f;
            const float d = dx * dx + dy * dy;
            if (d < 1.0f)
                Put(image, x, y, Shade(hull, d > 0.7f ? 0.65f : 1.1f - 0.3f * dy));
        }
    const int podLift = pose == 0 ? -1 : pose == 2 ? 1 : 0;
    for (int side = 0; side < 2; ++side) {
        const int cx = side == 0 ? 3 : bodyWidth - 4;
        const int cy = 7 + (side == 0 ? podLift : -podLift);
        for (int y = cy - 2; y <= cy + 2; ++y)
            for (int x = cx - 2; x <= cx + 2; ++x)
                Put(image, x, y, Shade(pod, y == cy - 2 ? 1.3f : 1.0f));
    }
    const int eyeX = 14 + bank;
    for (int y = 10; y < 13; ++y)
        for (int x = eyeX - 1; x <= eyeX + 1; ++x)
            Put(image, x, y, eye);
    // The saw's teeth along the hull's nose.
    for (int y = 5; y < 11; y += 2)
        Put(image, 14 + static_cast<int>(9.0f * squash), y, saw);
    return image;
}

// A rotor seen from the side: a blade whose visible length turns with the frame.
Image Propeller(int frame, int pose)
{
    Image image(12, 4);
    const float spin = std::cos(static_cast<float>(frame) * 3.14159265f / 4.0f);
    const int half = 1 + static_cast<int>(std::abs(spin) * 5.0f);
    const Rgb blade = pose == 0 ? Rgb{200, 200, 210} : pose == 2 ? Rgb{150, 150, 160} : Rgb{180, 180, 190};
    for (int x = 6 - half; x < 6 + half; ++x)
        Put(image, x, 1, blade, 220);
    Put(image, 5, 2, {80, 80, 88});
    Put(image, 6, 2, {80, 80, 88});
    Put(image, 5, 3, {80, 80, 88});
    Put(image, 6, 3, {80, 80, 88});
    return image;
}

} // namespace

std::vector<Animation> ScoutDroneObjectAnimations()
{
    std::vector<Animation> all;
    for (int pose = 0; pose < 3; ++pose) {
        Animation body;
        body.name = "scout_drone_" + std::to_string(pose);
        body.pivotX = 14.0f;
        body.pivotY = 8.0f;
        body.duration = 0.4f;
        // The last frame is the level one.
        for (int frame = 0; frame < bankFrames; ++frame)
            body.frames.push_back(Body(bankFrames - 1 - frame, pose));
        all.push_back(std::move(body));
    }
    for (int pose = 0; pose < 3; ++pose) {
        Animation propeller;
        propeller.name = "scout_drone_propeller_" + std::to_string(pose);
        propeller.pivotX = 6.0f;
        propeller.pivotY = 2.0f;
        propeller.duration = 0.1f;
        for (int frame = 0; frame < 4; ++frame)
            propeller.frames.push_back(Propeller(frame, pose));
        all.push_back(std::move(propeller));
    }
    return all;
}

} // namespace SheetPacker
