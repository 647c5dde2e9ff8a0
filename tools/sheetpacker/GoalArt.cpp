/*
 * Draws the goal's shutters, tentacles and lights, the summary board and the elevator pixel by
 * pixel. Each drawing helper returns one image and keeps no state; Centred or Pivoted then wraps
 * one or more images into a named animation with a single pivot. GoalObjectAnimations holds the
 * sizes, colours and pivots and collects the results in one list. Pieces that must meet on screen
 * do so through their pivots, so a changed size usually needs a changed pivot too.
 */
#include "GoalArt.h"
#include "PixelArt.h"

#include <cmath>
#include <string>

namespace SheetPacker {

namespace {

Animation Pivoted(const std::string& name, std::vector<Image> frames, float pivotX, float pivotY)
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
    // Both values are read before the frames are moved away on the next line. The list must hold
    // at least one image, and the first one sets the pivot for the whole animation.
    const float x = frames.front().width * 0.5f, y = frames.front().height * 0.5f;
    return Pivoted(name, std::move(frames), x, y);
}

Image Filled(int w, int h, Rgb fill, Rgb rim)
{
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Put(image, x, y, x == 0 || y == 0 || x == w - 1 || y == h - 1 ? rim : fill);
    return image;
}

// A steel leaf of a shutter: a rounded plate with a seam turned by `turn` so frames differ.
Image Wing(int size, float turn)
{
    Image image(size, size);
    const float c = (size - 1) * 0.5f, r = size * 0.5f;
    const float sx = std::cos(turn), sy = std::sin(turn);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x - c, dy = y - c;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > r)
                continue;
            Rgb col = d > r - 1.5f ? Rgb{70, 74, 82} : Rgb{132, 138, 148};
            // This is the distance from the line through the centre at angle `turn`. With size 40
            // and turn 0 it leaves rows 19 and 20, half a pixel either side of the centre. The
            // test comes after the rim's, so the seam runs from edge to edge.
            if (std::abs(dx * sy - dy * sx) < 1.0f)
                col = {90, 94, 104};
            Put(image, x, y, col);
        }
    return image;
}

// A writhing tentacle pointing along +x from its root at the left edge, bent by the frame.
Image Tentacle(int frame)
{
    const int w = 24, h = 8;
    Image image(w, h);
    for (int x = 0; x < w; ++x) {
        // The half thickness shrinks from 3.6 at the root to about 0.7 in the last column.
        const float thick = 3.0f * (1.0f - x / static_cast<float>(w)) + 0.6f;
        // The middle line swings between rows 2 and 5. One frame shifts the wave by about an
        // eighth of a full turn, so eight frames lead back to the first without a jump.
        const float mid = 3.5f + 1.5f * std::sin(x * 0.45f + frame * 0.785f);
        for (int y = 0; y < h; ++y)
            if (std::abs(y - mid) <= thick)
                Put(image, x, y, std::abs(y - mid) > thick - 1 ? Rgb{110, 20, 35} : Rgb{180, 45, 60});
    }
    return image;
}

// The goal's opening: dark flesh in rings.
Image Opening(int size)
{
    Image image(size, size);
    const float c = (size - 1) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float d = std::sqrt((x - c) * (x - c) + (y - c) * (y - c));
            if (d > size * 0.5f)
                continue;
            // The cosine repeats about every 7 pixels and keeps the ring factor between 0.2 and 1.
            // The second factor below falls from 1 at the centre to a half at the edge.
            const float ring = 0.6f + 0.4f * std::cos(d * 0.9f);
            Put(image, x, y, Shade(Rgb{200, 40, 60}, ring * (1.0f - d / size)));
        }
    return image;
}

Image Bulb(bool lit)
{
    const int size = 8;
    Image image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x - 3.5f, dy = y - 3.5f;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d > 4.0f)
                continue;
            // The unlit bulb skips every third diagonal, which leaves unpainted gaps in it; the
            // lit one is solid.
            if (lit)
                Put(image, x, y, d > 3.0f ? Rgb{30, 120, 40} : Rgb{140, 255, 150});
            else if ((x + y) % 3 != 0)
                Put(image, x, y, d > 3.0f ? Rgb{40, 40, 40} : Rgb{80, 76, 70});
        }
    return image;
}

Image Padlock(bool open)
{
    Image image(8, 8);
    for (int y = 4; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            Put(image, x, y, {230, 230, 230});
    for (int y = 0; y < 4; ++y) {
        // When open, this leg moves up one row and ends at row 2, leaving a gap above the body
        // that starts at row 4. The extra 1 for y == 0 keeps the row from becoming -1.
        Put(image, 1, y + (open ? -1 : 0) + (y == 0 ? 1 : 0), {230, 230, 230});
        Put(image, 6, y, {230, 230, 230});
    }
    for (int x = 1; x < 7; ++x)
        Put(image, x, open ? 0 : 1, {230, 230, 230});
    return image;
}

// A hexagonal crest: the facility's mark, drawn white for the board to tint.
Image Logo(int size)
{
    Image image(size, size);
    const float c = (size - 1) * 0.5f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = std::abs(x - c), dy = std::abs(y - c);
            // The factors are the cosine and sine of 30 degrees, so the first test bounds the four
            // slanted sides and the second the flat top and bottom. Working on absolute offsets
            // covers all four quadrants at once.
            const bool hex = dx * 0.866f + dy * 0.5f < c && dy < c * 0.95f;
            const bool inner = dx * 0.866f + dy * 0.5f < c - 3 && dy < c * 0.95f - 3;
            // Keeps the outline, about 3 pixels thick, and a cross 4 pixels wide through the
            // middle.
            if (hex && (!inner || (dx < 2 || dy < 2)))
                Put(image, x, y, {255, 255, 255});
        }
    return image;
}

// A strip of the board: a column `w` wide and `h` high, rimmed on the given sides.
Image BoardPiece(int w, int h, bool left, bool right, Rgb fill, Rgb rim)
{
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Top and bottom are rimmed on every piece, but the sides only on request, so a centre
            // column joins its end pieces without a line between them.
            const bool edge = y < 2 || y >= h - 2 || (left && x < 2) || (right && x >= w - 2);
            // A fill whose red is 0 counts as no fill and gets alpha 0, whatever its green and
            // blue are. Other fills get 200 and rims 255.
            Put(image, x, y, edge ? rim : fill, edge ? 255 : fill.r == 0 ? 0 : 200);
        }
    return image;
}

Image Rail(int w, int h)
{
    Image image(w, h);
    // The bars stand at every eighth column, so a rail 16 wide holds two whole periods and can be
    // repeated without a break.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Put(image, x, y, y == 0 || y == h - 1 ? Rgb{60, 62, 68} : x % 8 == 0 ? Rgb{90, 92, 98} : Rgb{128, 130, 136});
    return image;
}

} // namespace

std::vector<Animation> GoalObjectAnimations()
{
    std::vector<Animation> all;
    // The goal: 48 pixels like its front and background, the opening, tentacles and shutters.
    std::vector<Image> tentacle;
    // Eight frames complete the wave in Tentacle; another count would make the loop jump.
    for (int i = 0; i < 8; ++i)
        tentacle.push_back(Tentacle(i));
    all.push_back(Pivoted("goal_tentacle", std::move(tentacle), 0.0f, 4.0f));
    all.push_back(Centred("goal_activated_background", {Opening(48)}));
    all.push_back(Centred("goal_shutter_1", {Wing(40, 0.0f)}));
    all.push_back(Centred("goal_shutter_2", {Wing(32, 1.57f), Wing(32, 1.2f)}));
    all.push_back(Centred("goal_shutter_3_lt", {Wing(28, 0.5f)}));
    all.push_back(Centred("goal_shutter_3_r", {Wing(28, 1.57f)}));
    all.push_back(Centred("goal_shutter_3_lb", {Wing(28, 2.6f)}));
    std::vector<Image> four, six;
    for (int i = 0; i < 4; ++i)
        four.push_back(Wing(26, 0.785f + i * 1.57f));
    for (int i = 0; i < 6; ++i)
        six.push_back(Wing(22, i * 1.047f));
    all.push_back(Centred("goal_shutter_4", std::move(four)));
    all.push_back(Centred("goal_shutter_6", std::move(six)));
    all.push_back(Centred("goal_security_indicator", {Bulb(false), Bulb(true)}));

    // The summary board, 228 wide and 72 high: the panel, its frame, the band, the marks.
    const int bh = 72;
    const Rgb panel{20, 28, 26}, rim{150, 160, 160};
    // The left piece has its pivot on its right edge, the centre and right pieces on their left
    // edge. Left and centre placed at the same x therefore touch without overlapping. The frame
    // pieces below follow the same rule with a width of 6.
    all.push_back(Pivoted("level_summary_bg_l", {BoardPiece(4, bh, true, false, panel, rim)}, 4.0f, 0.0f));
    all.push_back(Pivoted("level_summary_bg_c", {BoardPiece(1, bh, false, false, panel, rim)}, 0.0f, 0.0f));
    all.push_back(Pivoted("level_summary_bg_r", {BoardPiece(4, bh, false, true, panel, rim)}, 0.0f, 0.0f));
    const Rgb none{0, 0, 0}, frame{190, 196, 200};
    all.push_back(Pivoted("level_summary_l", {BoardPiece(6, bh, true, false, none, frame)}, 6.0f, 0.0f));
    all.push_back(Pivoted("level_summary_c", {BoardPiece(1, bh, false, false, none, frame)}, 0.0f, 0.0f));
    all.push_back(Pivoted("level_summary_r", {BoardPiece(6, bh, false, true, none, frame)}, 0.0f, 0.0f));
    all.push_back(Centred("level_summary_u", {Filled(4, 24, frame, rim)}));
    all.push_back(Centred("level_summary_d", {Filled(4, 16, frame, rim)}));
    Image band(1, 4);
    // Alpha rises down the band: 30, 50, 70, 90.
    for (int y = 0; y < 4; ++y)
        Put(band, 0, y, {255, 255, 255}, static_cast<uint8_t>(30 + 20 * y));
    all.push_back(Pivoted("level_summary_glitch", {band}, 0.0f, 0.0f));
    all.push_back(Pivoted("level_summary_lock", {Padlock(false), Padlock(true)}, 0.0f, 0.0f));
    all.push_back(Centred("facility_logo", {Logo(24)}));

    // The elevator: a 48 x 64 car standing on its floor's y, its slabs (one row of gate bodies
    // each, 16 high), wall and rails.
    all.push_back(Pivoted("elevator_background", {Filled(48, 64, {54, 58, 64}, {34, 36, 40})}, 24.0f, 64.0f));
    // This pivot lies 4 pixels above the image, so the slab starts 4 pixels below the floor's y.
    all.push_back(Pivoted("elevator_bottom", {Filled(48, 16, {110, 114, 122}, {60, 62, 68})}, 24.0f, -4.0f));
    // The slab spans 84 to 68 pixels above the floor's y. The car is 64 high, so this leaves the
    // same gap of 4 as below it.
    all.push_back(Pivoted("elevator_top", {Filled(48, 16, {110, 114, 122}, {60, 62, 68})}, 24.0f, 84.0f));
    all.push_back(Pivoted("elevator_side", {Filled(16, 64, {96, 100, 108}, {60, 62, 68})}, 8.0f, 64.0f));
    // The upper cap has its pivot on its bottom edge and the lower cap on its top edge, so each
    // extends outwards from the rail's end.
    all.push_back(Pivoted("elevator_rail_top", {Filled(12, 6, {150, 150, 150}, {60, 62, 68})}, 6.0f, 6.0f));
    all.push_back(Pivoted("elevator_rail", {Rail(16, 4)}, 0.0f, 2.0f));
    all.push_back(Pivoted("elevator_rail_bottom", {Filled(12, 6, {150, 150, 150}, {60, 62, 68})}, 6.0f, 0.0f));
    return all;
}

} // namespace SheetPacker
