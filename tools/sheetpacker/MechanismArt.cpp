/*
 * Draws the parts of the large door pixel by pixel and returns them as one list of named
 * animations. MechanismObjectAnimations makes an empty animation with Named, fills its frames from
 * a drawing function and moves it into the list. The drawing functions share no state and use no
 * random source, so every run gives the same art. The pivots are plain numbers that match the
 * image sizes fixed here, so a size and its pivot must change together.
 */
#include "MechanismArt.h"
#include "PixelArt.h"

#include <cmath>
#include <string>

namespace SheetPacker {

namespace {

Animation Named(const std::string& name, float pivotX, float pivotY)
{
    Animation a;
    a.name = name;
    a.pivotX = pivotX;
    a.pivotY = pivotY;
    return a;
}

// Riveted steel with hazard stripes along the edge that meets the sheath (the bottom for a
// ceiling door, the top for a floor door).
Image Panel(bool stripesAtBottom)
{
    const int w = 24, h = 64;
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool rim = x < 2 || x >= w - 2;
            const bool rivet = (x == 4 || x == w - 5) && y % 12 == 6;
            // Counts rows from the striped edge, so one stripe rule serves both doors: row 63 of a
            // ceiling panel and row 0 of a floor panel both give 0.
            const int edge = stripesAtBottom ? h - 1 - y : y;
            Rgb c{120, 126, 134};
            if (rim)
                c = {80, 84, 92};
            else if (rivet)
                c = {190, 194, 200};
            else if (y % 16 == 15)
                c = {96, 100, 108};
            // Tested last so that the stripes cover rim, rivets and seams in these eight rows.
            // Adding edge to x makes the bands slant: at edge 0 columns 0 to 3 are black and 4 to
            // 7 yellow, and each row further in shifts them one column to the left.
            if (edge < 8)
                c = ((x + edge) / 4) % 2 ? Rgb{230, 190, 30} : Rgb{30, 30, 30};
            Put(image, x, y, c);
        }
    return image;
}

Image Plate(int w, int h)
{
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            Put(image, x, y, y == 0 || y == h - 1 || x == 0 || x == w - 1 ? Rgb{60, 62, 68} : Rgb{104, 108, 116});
    return image;
}

// A channel open on the side the panel enters; the game tints it.
Image Sheath(bool openAtTop)
{
    const int w = 32, h = 8;
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int depth = openAtTop ? y : h - 1 - y;
            // The 4 px side walls leave a slot 24 px wide, the width of Panel. Depth starts at the
            // open side, so the first 6 of the 8 rows are slot and the last 2 are the closed end.
            const bool slot = x >= 4 && x < w - 4 && depth < h - 2;
            Put(image, x, y, slot ? Rgb{70, 60, 50} : Rgb{200, 200, 200});
        }
    return image;
}

// A cog turned by a quarter of a tooth per frame, one spoke painted red so that the two ways
// of turning can be told apart.
Image Cog(int frame)
{
    const int size = 16;
    Image image(size, size);
    const float c = (size - 1) * 0.5f;
    const float turn = frame * 3.14159265f / 8.0f;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x - c, dy = y - c;
            const float d = std::sqrt(dx * dx + dy * dy);
            const float a = std::atan2(dy, dx) - turn;
            // The cosine peaks eight times in a full turn, so the teeth stand 45 degrees apart.
            const bool tooth = std::cos(a * 8.0f) > 0.2f;
            if (d > 7.5f || (d > 6.0f && !tooth))
                continue;
            // Near zero around each multiple of 90 degrees, which gives four spokes. The red one
            // is the spoke at angle 0, picked by a positive cosine and a small sine.
            const float spoke = std::fabs(std::sin(a * 2.0f));
            Rgb colour{150, 150, 160};
            if (d < 1.5f)
                colour = {40, 40, 40};
            else if (d < 5.5f && spoke < 0.25f)
                colour = std::cos(a) > 0.0f && std::sin(a) > -0.7f && std::sin(a) < 0.7f ? Rgb{200, 40, 40}
                                                                                        : Rgb{90, 90, 100};
            Put(image, x, y, colour);
        }
    return image;
}

// A bolt that withdraws into its housing frame by frame; the left bolt points right.
Image Bolt(int frame, bool pointsRight)
{
    const int w = 12, h = 6;
    Image image(w, h);
    // 12, 8 and 4 px for frames 0 to 2. At 4 the bolt is no longer than the housing, which is
    // tested first, so the last frame shows the housing alone.
    const int reach = w - 4 * frame;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int along = pointsRight ? x : w - 1 - x;
            const bool housing = along < 4;
            const bool bolt = along < reach && y >= 1 && y < h - 1;
            if (housing)
                Put(image, x, y, {70, 72, 80});
            else if (bolt)
                Put(image, x, y, {200, 170, 60});
        }
    return image;
}

} // namespace

std::vector<Animation> MechanismObjectAnimations()
{
    std::vector<Animation> all;
    for (const bool ceiling : {true, false}) {
        Animation panel = Named(ceiling ? "large_door_ceiling" : "large_door_floor", 0, 0);
        panel.frames.push_back(Panel(ceiling));
        all.push_back(std::move(panel));
        Animation plate = Named(ceiling ? "large_door_plate_ceiling" : "large_door_plate_floor", 0, 0);
        plate.frames.push_back(Plate(40, 8));
        all.push_back(std::move(plate));
        // The sheath belongs to the opposite side from the panel: a ceiling panel comes down into
        // the floor sheath, which is therefore open at its top.
        Animation sheath = Named(ceiling ? "large_door_sheath_floor" : "large_door_sheath_ceiling", 16, 4);
        sheath.frames.push_back(Sheath(ceiling));
        all.push_back(std::move(sheath));
    }
    Animation engine = Named("large_door_engine", 8, 8);
    engine.duration = 0.25f;
    for (int frame = 0; frame < 4; ++frame)
        engine.frames.push_back(Cog(frame));
    all.push_back(std::move(engine));
    for (const bool left : {true, false}) {
        Animation lock = Named(left ? "large_door_lock_left" : "large_door_lock_right", 6, 3);
        lock.duration = 0.5f;
        for (int frame = 0; frame < 3; ++frame)
            lock.frames.push_back(Bolt(frame, left));
        all.push_back(std::move(lock));
    }
    return all;
}

} // namespace SheetPacker
