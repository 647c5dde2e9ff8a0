/*
 * Draws the sprites of doors, floodgates and glass walls and returns them as one list. The pattern
 * functions each fill an Image from a size and some colours; One wraps such an image as a
 * single-frame animation, while Named starts an empty one for the two sprites with several frames.
 * Sprite names are put together from a door kind or a side letter and fixed parts, so changing a
 * table entry changes the names as well.
 */
#include "PlainDoorArt.h"
#include "PixelArt.h"

#include <cmath>
#include <string>

namespace SheetPacker {

namespace {

// The numbers stored in Animation::material. Named and One fall back to metal, so wood and glass
// have to be passed explicitly.
constexpr uint8_t metal = 2, wood = 6, glass = 9;

// Returns an animation without frames; the caller has to add them.
Animation Named(const std::string& name, float pivotX, float pivotY, uint8_t material = metal)
{
    Animation a;
    a.name = name;
    a.pivotX = pivotX;
    a.pivotY = pivotY;
    a.material = material;
    return a;
}

Animation One(const std::string& name, float pivotX, float pivotY, Image image, uint8_t material = metal)
{
    Animation a = Named(name, pivotX, pivotY, material);
    a.frames.push_back(std::move(image));
    return a;
}

// The name does two jobs: it becomes part of the sprite names, and Wing compares it to choose the
// pattern. A kind with a name Wing does not know gets a plain panel with a rim.
struct Kind {
    const char* name;
    Rgb body, rim;
    uint8_t material;
};

constexpr Kind kinds[] = {
    {"grating", {110, 116, 124}, {70, 74, 80}, metal},
    {"wooden", {150, 100, 56}, {96, 60, 30}, wood},
    {"bars", {90, 90, 96}, {50, 50, 56}, metal},
    {"steel", {150, 156, 166}, {96, 100, 110}, metal},
};

// The wing seen at full opening: each kind has its own pattern, so a frame tells them apart.
Image Wing(const Kind& kind, int w, int h, bool handleLeft)
{
    Image image(w, h);
    const std::string name = kind.name;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool rim = x < 2 || x >= w - 2 || y < 2 || y >= h - 2;
            bool hole = false;
            // Holes keep off every fourth row and column, which form the grid, and make a
            // checkerboard between them: (5, 5) and (6, 6) are open, (5, 6) is solid.
            if (name == "grating")
                hole = !rim && (x % 4 == 0 || y % 4 == 0) == false && (x + y) % 2 == 0;
            else if (name == "bars")
                hole = !rim && x % 6 >= 2 && y % 16 != 8;
            else if (name == "wooden")
                hole = false;
            Rgb c = rim ? kind.rim : kind.body;
            // Plank joints at columns 8, 16 and 24 of a 32-pixel wing; column 0 belongs to the
            // rim. Shading by 0.8 takes the red from 150 to 120.
            if (name == "wooden" && !rim && x % 8 == 0)
                c = Shade(kind.body, 0.8f);
            if (name == "steel" && !rim && (x == 5 || x == w - 6) && y % 12 == 6)
                c = {210, 214, 220};
            const int handleX = handleLeft ? 4 : w - 5;
            // The handle is 3 × 5 pixels around the middle row. The width test keeps it off the
            // 6-pixel closed door, where it would cover most of the width.
            if (w > 8 && std::abs(x - handleX) <= 1 && std::abs(y - h / 2) <= 2)
                c = {220, 190, 60};
            if (!hole)
                Put(image, x, y, c);
        }
    return image;
}

// Posts at both sides and a beam on top, with no sill. At width 8 the two 4-pixel posts touch, so
// the image is solid; at width 40 they leave 32 pixels, the width of a wing, which the back
// version fills with a translucent dark.
Image Frame(const Kind& kind, int w, int h, bool back)
{
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool post = x < 4 || x >= w - 4 || y < 4;
            if (post)
                Put(image, x, y, back ? Shade(kind.rim, 0.6f) : kind.rim);
            else if (back)
                Put(image, x, y, {30, 30, 34}, 160);
        }
    return image;
}

// The alpha applies to fill and edge alike; passing the same colour for both gives a plain area,
// as the floodgate's shadow does.
Image Box(int w, int h, Rgb c, Rgb edge, uint8_t alpha = 255)
{
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Put(image, x, y, x == 0 || y == 0 || x == w - 1 || y == h - 1 ? edge : c, alpha);
    return image;
}

// Frame 0 is the standing wall of blocks; later frames lose more of them each.
Image Blocks(int frame, int frames)
{
    const int size = 32;
    Image image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const int cell = (x / 8) * 4 + y / 8;
            // With 5 frames, 16, 13, 10, 7 and 4 of the 16 cells stay, so the last frame still
            // shows some blocks.
            const int keep = 16 - frame * 16 / frames;
            // 7 and 16 share no factor, so the product gives each cell its own rank from 0 to 15
            // and scatters the losses. Cell 2 has rank 14 and goes in frame 1. As `keep` only
            // falls, a lost cell does not come back.
            if ((cell * 7) % 16 >= keep)
                continue;
            const bool edge = x % 8 == 0 || y % 8 == 0;
            Put(image, x, y, edge ? Rgb{40, 120, 160} : Rgb{80, 190, 230});
        }
    return image;
}

// The head is at the bottom for side a and at the top for side b, so the two face each other. With
// the caller's pivots at 6 and 18 of 24 rows, both reach 18 pixels from pivot to face.
Image Ram(int w, int h, bool a)
{
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool piston = x >= w / 2 - 2 && x < w / 2 + 2;
            const bool head = a ? y >= h - 6 : y < 6;
            if (piston || head)
                Put(image, x, y, head ? Rgb{90, 94, 100} : Rgb{200, 204, 210});
        }
    return image;
}

// Every seventh diagonal is a light streak with the same alpha as the rest.
Image Glass(int w, int h, Rgb c, uint8_t alpha)
{
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Put(image, x, y, (x + y) % 7 == 0 ? Rgb{230, 240, 255} : c, alpha);
    return image;
}

// A star of cracks; the three bullet holes differ in their arms, the blow is wider.
Image Crack(int type)
{
    const int size = 12;
    Image image(size, size);
    const int arms = 3 + type;
    for (int k = 0; k < arms; ++k) {
        // The arms are spread evenly and turned by 0.3 radians per type. Types 0 to 3 have 3 to 6
        // arms; the longest reach 5 pixels from (6, 6), which still fits the 12-pixel image.
        const float a = 6.2831853f * static_cast<float>(k) / static_cast<float>(arms) + 0.3f * static_cast<float>(type);
        for (int r = 0; r < (type == 3 ? 6 : 5); ++r)
            Put(image, 6 + static_cast<int>(std::lround(std::cos(a) * r)), 6 + static_cast<int>(std::lround(std::sin(a) * r)),
                {240, 245, 255});
    }
    // Drawn last because each arm starts at the centre and would paint it light again.
    Put(image, 6, 6, {20, 20, 20});
    return image;
}

} // namespace

std::vector<Animation> PlainDoorObjectAnimations()
{
    std::vector<Animation> all;
    for (const Kind& kind : kinds) {
        const std::string k = kind.name;
        // The left wing has its handle near its right edge and the right wing near its left. Only
        // the wings take the kind's material; frames and holders stay metal even for the wooden
        // door.
        all.push_back(One("door_" + k + "_left", 16, 24, Wing(kind, 32, 48, false), kind.material));
        all.push_back(One("door_" + k + "_right", 16, 24, Wing(kind, 32, 48, true), kind.material));
        all.push_back(One("door_" + k + "_closed", 3, 0, Wing(kind, 6, 48, true), kind.material));
        all.push_back(One("door_frame_" + k, 4, 4, Frame(kind, 8, 56, false)));
        all.push_back(One("door_" + k + "_back_frame", 20, 4, Frame(kind, 40, 56, true)));
        all.push_back(One("door_" + k + "_frame_holder_up", 5, 3, Box(10, 6, kind.rim, {40, 40, 40})));
        all.push_back(One("door_" + k + "_frame_holder_down", 5, 3, Box(10, 6, kind.rim, {40, 40, 40})));
    }

    Animation blocks = Named("block_door", 0, 16);
    blocks.duration = 0.2f;
    for (int frame = 0; frame < 5; ++frame)
        blocks.frames.push_back(Blocks(frame, 5));
    all.push_back(std::move(blocks));

    for (const char* side : {"a", "b"}) {
        const bool a = side[0] == 'a';
        const std::string s = side;
        all.push_back(One("floodgate_vertical_base_" + s, 0, 0, Box(32, 64, {120, 110, 70}, {60, 56, 40})));
        // The pivot lies inside the ram, so the meeting rule has both ends to keep apart.
        all.push_back(One("floodgate_vertical_ram_" + s, 8, a ? 6 : 18, Ram(16, 24, a)));
        all.push_back(One("floodgate_cover_vert_" + s, 10, 0, Box(20, 64, {70, 74, 82}, {40, 42, 48})));
        // Spacing equals the width, so each row has one tooth: 28 pixels high at column 0 and 32
        // at column 4, where the two rows meet.
        all.push_back(One("floodgate_cover_teeth_vert_" + s, 4, 0, Teeth(8, 64, 8, {200, 170, 60})));
        all.push_back(One("floodgate_cover_shadow_vert_" + s, 12, 0, Box(24, 64, {0, 0, 0}, {0, 0, 0}, 110)));
    }
    all.push_back(One("floodgate_background_vert", 0, 0, Box(32, 128, {36, 34, 30}, {20, 20, 18})));
    all.push_back(One("floodgate_ladder", 0, 0, Box(16, 16, {150, 120, 60}, {100, 80, 40})));

    all.push_back(One("glass_wall", 8, 8, Glass(16, 16, {120, 170, 200}, 120), glass));
    all.push_back(One("glass_wall_reinforced", 0, 4, Box(16, 8, {200, 200, 210}, {120, 120, 130}), glass));
    all.push_back(One("glass_wall_additive", 8, 8, Glass(16, 16, {60, 110, 140}, 255), glass));
    all.push_back(One("glass_wall_additive_reinforced", 8, 8, Glass(16, 16, {90, 120, 140}, 255), glass));
    all.push_back(One("glass_wall_left_end", 4, 16, Box(8, 32, {90, 94, 100}, {50, 52, 56})));
    all.push_back(One("glass_wall_right_end", 4, 16, Box(8, 32, {90, 94, 100}, {50, 52, 56})));
    all.push_back(One("glass_wall_bottom_end", 16, 4, Box(32, 8, {90, 94, 100}, {50, 52, 56})));
    all.push_back(One("glass_wall_top_end", 16, 4, Box(32, 8, {90, 94, 100}, {50, 52, 56})));
    // One animation holds all four cracks, with the frame index as the type, so the order of the
    // frames must stay as it is.
    Animation holes = Named("glass_wall_bullet_hole", 6, 6, glass);
    for (int type = 0; type < 4; ++type)
        holes.frames.push_back(Crack(type));
    all.push_back(std::move(holes));
    return all;
}

} // namespace SheetPacker
