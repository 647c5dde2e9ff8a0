#include "PortalLaserArt.h"
#include "PixelArt.h"

#include <cmath>
#include <cstdlib>
#include <string>

namespace SheetPacker {

namespace {

constexpr int doorW = 48, doorH = 64;
constexpr int laserCell = 16;

Animation Frames(const std::string& name, std::vector<Image> frames, float pivotX, float pivotY)
{
    Animation a;
    a.name = name;
    a.pivotX = pivotX;
    a.pivotY = pivotY;
    a.frames = std::move(frames);
    return a;
}

Animation Centred(const std::string& name, std::vector<Image> frames)
{
    const float w = static_cast<float>(frames.front().width), h = static_cast<float>(frames.front().height);
    return Frames(name, std::move(frames), w * 0.5f, h * 0.5f);
}

// Pivoted at the middle of the bottom edge: the door stands on its position.
Animation Standing(const std::string& name, Image frame)
{
    const float w = static_cast<float>(frame.width), h = static_cast<float>(frame.height);
    std::vector<Image> frames;
    frames.push_back(std::move(frame));
    return Frames(name, std::move(frames), w * 0.5f, h);
}

// An arched opening: a dark throat inside a riveted steel frame.
Image PortalDoor(bool open)
{
    Image image(doorW, doorH);
    const float cx = doorW * 0.5f;
    for (int y = 0; y < doorH; ++y)
        for (int x = 0; x < doorW; ++x) {
            const float dx = (x + 0.5f - cx) / (doorW * 0.5f);
            const float dy = y < 24 ? (24 - y) / 24.0f : 0.0f;
            const float r = std::sqrt(dx * dx + dy * dy);
            if (r > 1.0f)
                continue;
            if (r > 0.78f)
                Put(image, x, y, (x + y) % 7 == 0 ? Rgb{150, 150, 160} : Rgb{92, 96, 104});
            else
                Put(image, x, y, open ? Shade(Rgb{40, 12, 30}, 1.0f - 0.4f * r) : Rgb{70, 72, 78});
        }
    if (!open)
        for (int y = 8; y < doorH; y += 6)
            for (int x = 8; x < doorW - 8; ++x)
                Put(image, x, y, Rgb{48, 50, 54});
    return image;
}

// The bars across a door without a target.
Image PortalClosed()
{
    Image image(doorW, doorH);
    for (int x = 10; x < doorW - 10; x += 7)
        for (int y = 10; y < doorH - 2; ++y) {
            Put(image, x, y, Rgb{120, 110, 90});
            Put(image, x + 1, y, Rgb{80, 72, 60});
        }
    return image;
}

// A side opening in a wall, drawn facing right (the direction mirrors it): the back half.
Image PortalSideBack()
{
    Image image(doorW, doorH);
    for (int y = 4; y < doorH; ++y)
        for (int x = 0; x < doorW; ++x) {
            const float d = std::abs(y - 36.0f) / 32.0f;
            if (d > 1.0f || x > 28 + static_cast<int>(16 * (1 - d)))
                continue;
            // White so the level's light colour tints it.
            Put(image, x, y, Shade(Rgb{255, 255, 255}, 0.35f + 0.4f * (1 - d)));
        }
    return image;
}

// The lip of the side opening, in front of the creature.
Image PortalSideFront()
{
    Image image(doorW, doorH);
    for (int y = 4; y < doorH; ++y)
        for (int x = 36; x < 44; ++x)
            Put(image, x, y, x == 36 ? Rgb{160, 160, 170} : Rgb{96, 98, 106});
    return image;
}

// The glow that the additive pass lays over the opening.
Image PortalSideGlow()
{
    Image image(doorW, doorH);
    for (int y = 0; y < doorH; ++y)
        for (int x = 0; x < doorW; ++x) {
            const float dx = (x - 36.0f) / 20.0f, dy = (y - 36.0f) / 30.0f;
            const float r = dx * dx + dy * dy;
            if (r < 1.0f)
                Put(image, x, y, Rgb{255, 255, 255}, static_cast<uint8_t>(200 * (1 - r)));
        }
    return image;
}

// A housing on the wall with its lens towards `direction` (0 left, 1 up, 2 right, 3 down).
Image LaserHousing(int direction, bool receiver)
{
    Image image(laserCell, laserCell);
    const Rgb body = receiver ? Rgb{70, 78, 70} : Rgb{78, 70, 70};
    for (int y = 2; y < laserCell - 2; ++y)
        for (int x = 2; x < laserCell - 2; ++x)
            Put(image, x, y, (x == 2 || y == 2) ? Shade(body, 1.4f) : body);
    for (int i = 5; i < 11; ++i) {
        const int a = direction == 0 ? 1 : direction == 2 ? laserCell - 2 : i;
        const int b = direction == 1 ? 1 : direction == 3 ? laserCell - 2 : i;
        const int x = direction == 0 || direction == 2 ? a : i, y = direction == 1 || direction == 3 ? b : i;
        Put(image, x, y, receiver ? Rgb{160, 255, 120} : Rgb{255, 120, 100});
    }
    return image;
}

// The fade mark at the receiver: a bright bar across the beam.
Image LaserProgress(int direction)
{
    const bool horizontal = direction == 0 || direction == 2;
    Image image(horizontal ? 4 : laserCell, horizontal ? laserCell : 4);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            Put(image, x, y, Rgb{255, 255, 255}, 220);
    return image;
}

// One pixel wide slice of the beam, brightest in its core.
Image LaserBeamSlice()
{
    Image image(4, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 4; ++x)
            Put(image, x, y, Rgb{255, 255, 255}, static_cast<uint8_t>(y == 2 || y == 3 ? 255 : y == 1 || y == 4 ? 120 : 40));
    return image;
}

// The reader's palm plate: two waiting frames (the outline blinks) and the busy frame.
Image ReaderFrame(int frame)
{
    Image image(16, 20);
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 16; ++x)
            Put(image, x, y, (x == 0 || y == 0 || x == 15 || y == 19) ? Rgb{120, 124, 130} : Rgb{44, 48, 54});
    const Rgb hand = frame == 2 ? Rgb{90, 90, 96} : frame == 0 ? Rgb{80, 255, 80} : Rgb{40, 140, 40};
    for (int y = 6; y < 16; ++y)
        for (int x = 4; x < 12; ++x)
            if (y > 10 || x % 2 == 0)
                Put(image, x, y, hand);
    return image;
}

// The console's screen: one glyph per result (a cross, a half mark, a tick) or a scan line.
Image ScreenFrame(int kind, int phase)
{
    Image image(24, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            bool on = false;
            switch (kind) {
            case 0: on = std::abs(x - 12) == std::abs(y - 8) && std::abs(x - 12) < 6; break;
            case 1: on = (y == 8 && x > 6 && x < 18) || (x == 12 && y > 3 && y < 8); break;
            case 2: on = (x - 6 == y - 6 && x < 11 && x > 5) || (x + y == 21 && x >= 10 && x < 18); break;
            case 3: on = y == (phase * 3) % 16; break;
            default: on = (x + y + phase * 2) % 12 == 0; break;
            }
            if (on)
                Put(image, x, y, Rgb{230, 255, 230});
        }
    return image;
}

Image Mainframe()
{
    Image image(40, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 40; ++x) {
            const bool screen = x >= 8 && x < 32 && y >= 8 && y < 24;
            Put(image, x, y, screen ? Rgb{14, 20, 18} : (x + 2 * y) % 11 == 0 ? Rgb{84, 88, 96} : Rgb{62, 66, 74});
        }
    return image;
}

// The demo spot: a crate lid, shut (two frames: a lamp blinks) and pulled open (three frames).
Image Lid(bool open, int frame)
{
    Image image(32, 24);
    for (int y = 0; y < 24; ++y)
        for (int x = 0; x < 32; ++x)
            Put(image, x, y, (y % 6 == 0) ? Rgb{90, 64, 40} : Rgb{130, 96, 60});
    if (open)
        for (int y = 4; y < 20; ++y)
            for (int x = 4; x < 28; ++x)
                Put(image, x, y, Shade(Rgb{30, 24, 20}, 1.0f + 0.3f * frame));
    const Rgb lamp = open ? (frame == 1 ? Rgb{120, 255, 120} : Rgb{60, 180, 60}) : frame == 0 ? Rgb{255, 80, 60} : Rgb{120, 40, 30};
    for (int y = 1; y < 4; ++y)
        for (int x = 26; x < 30; ++x)
            Put(image, x, y, lamp);
    return image;
}

} // namespace

std::vector<Animation> PortalLaserObjectAnimations()
{
    std::vector<Animation> all;
    all.push_back(Standing("portal", PortalDoor(true)));
    all.push_back(Standing("portal_closed", PortalClosed()));
    all.push_back(Standing("portal_side_bg", PortalSideBack()));
    all.push_back(Standing("portal_side", PortalSideFront()));
    all.push_back(Standing("portal_side_illumination", PortalSideGlow()));

    const char* sides[] = {"left", "up", "right", "down"};
    for (int d = 0; d < 4; ++d) {
        all.push_back(Centred(std::string("laser_") + sides[d], {LaserHousing(d, false)}));
        all.push_back(Centred(std::string("laser_receiver_") + sides[d], {LaserHousing((d + 2) % 4, true)}));
        all.push_back(Centred(std::string("laser_beam_progress_") + sides[d], {LaserProgress(d)}));
    }
    all.push_back(Frames("laser_beam", {LaserBeamSlice()}, 0.0f, 3.0f));

    all.push_back(Centred("palm_scanner_reader", {ReaderFrame(0), ReaderFrame(1), ReaderFrame(2)}));
    all.push_back(Centred("palm_scanner_results", {ScreenFrame(0, 0), ScreenFrame(1, 0), ScreenFrame(2, 0)}));
    all.push_back(Centred("palm_scanner_idle", {ScreenFrame(4, 0), ScreenFrame(4, 1), ScreenFrame(4, 2), ScreenFrame(4, 3)}));
    all.push_back(Centred("palm_scanner_processing",
                          {ScreenFrame(3, 0), ScreenFrame(3, 1), ScreenFrame(3, 2), ScreenFrame(3, 3), ScreenFrame(3, 4)}));
    all.push_back(Centred("palm_scanner", {Mainframe()}));

    all.push_back(Centred("crate_lid_shut", {Lid(false, 0), Lid(false, 1)}));
    all.push_back(Centred("crate_lid_open", {Lid(true, 0), Lid(true, 1), Lid(true, 2)}));
    return all;
}

} // namespace SheetPacker
