/*
 * Computes the pictures of pods, jars, cracks, labels and a splat from simple formulas over the
 * pixel coordinates. Each helper returns one Image, and the two functions at the end give it a
 * name and a pivot through Named and collect the results, one list for each sheet. Pixels that a
 * helper skips keep the state of a new Image. There is no randomness, so the same build draws the
 * same pictures; differences between frames come from the stage, variant or frame number alone.
 */
#include "CocoonArt.h"
#include "PixelArt.h"

#include <cmath>
#include <string>

namespace SheetPacker {

namespace {

// Returns an animation without frames, which the caller must add. The pivot is in pixels from the
// frame's top left and may lie outside the frame.
Animation Named(const std::string& name, float pivotX, float pivotY)
{
    Animation a;
    a.name = name;
    a.pivotX = pivotX;
    a.pivotY = pivotY;
    return a;
}

// A soft oval pod with a darker rim, lit from the top left.
Image Pod(int w, int h, Rgb c)
{
    Image image(w, h);
    // The centre lies between pixels for even sizes, and the radii stop one pixel short of the
    // edge. For w = 56 they are 27.5 and 27, so column 0 gives -1.02 and stays empty. Both sides
    // must be larger than 2, or a radius becomes zero and the division below fails.
    const float cx = (w - 1) * 0.5f, cy = (h - 1) * 0.5f, rx = w * 0.5f - 1, ry = h * 0.5f - 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float dx = (x - cx) / rx, dy = (y - cy) / ry;
            const float d = dx * dx + dy * dy;
            if (d > 1.0f)
                continue;
            // Here d is a squared distance, so the rim starts at about 0.89 of the radius. Towards
            // the top left dx + dy is negative, which raises the factor above 1.1.
            Put(image, x, y, Shade(c, d > 0.8f ? 0.6f : 1.1f - 0.3f * (dx + dy)));
        }
    return image;
}

// One quarter of a pod: the quarter of a disc whose centre is the frame's corner `corner`
// (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right), with veins that thicken by stage.
Image Quarter(int size, Rgb c, int corner, int stage)
{
    Image image(size, size);
    // The disc's centre lies at the frame corner opposite to the one named: for corner 0 it is
    // (size, size), so the frame shows the top-left part of the pod. The four frames placed two by
    // two, in the order 0 to 3, form one full disc.
    const float ox = (corner == 1 || corner == 3) ? 0.0f : static_cast<float>(size);
    const float oy = (corner >= 2) ? 0.0f : static_cast<float>(size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float dx = x + 0.5f - ox, dy = y + 0.5f - oy;
            const float d = std::sqrt(dx * dx + dy * dy) / size;
            if (d > 1.0f)
                continue;
            // The divisor shrinks with the stage, 11, 9, 7, 5 for stages 0 to 3, so roughly one
            // pixel in 11 grows to one in 5. At stage 0 pixel (2, 1) gives 6 + 5 = 11 and is a
            // vein. From stage 5 the divisor would be 1 and every pixel would match.
            const bool vein = ((x * 3 + y * 5 + stage * 7) % (11 - stage * 2)) == 0;
            Put(image, x, y, Shade(c, vein ? 0.6f : (d > 0.9f ? 0.7f : 1.15f - 0.35f * d)));
        }
    return image;
}

// An upright jar of glass with a lid, the bottom centre at the pivot.
Image Jar(int w, int h, Rgb glass, bool broken, int variant)
{
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool lid = y < 5 || y >= h - 4;
            const bool side = x < 2 || x >= w - 2;
            // Removes the glass from the top down to a jagged line that differs by column and
            // variant, while the rows counted as lid, at both top and bottom, stay. For h = 44 the
            // line starts at 26.4: column 0 of variant 0 is cut above 22.4, column 1 above 29.4.
            if (broken && !lid && y < h * 0.6f + ((x * 7 + variant * 5) % 9) - 4)
                continue;
            if (lid)
                Put(image, x, y, {90, 90, 100});
            else if (side)
                Put(image, x, y, Shade(glass, 0.7f));
            else if ((x + y + variant) % 7 == 0)
                Put(image, x, y, Shade(glass, 1.2f), 160);
            else
                Put(image, x, y, glass, 90);
        }
    return image;
}

// Crack lines that branch further with every stage.
Image Cracks(int w, int h, int stage)
{
    Image image(w, h);
    // Stage 0 draws one line and stage 3 four. A line's path depends only on its own number, so
    // each stage repeats the lines of the one before and adds another further right.
    for (int line = 0; line <= stage; ++line) {
        float x = w * (0.3f + 0.15f * line), y = h * 0.25f;
        for (int step = 0; step < h / 2; ++step) {
            Put(image, static_cast<int>(x), static_cast<int>(y), {230, 240, 255});
            // The sine terms largely cancel out over the steps, so a line wavers within about 2.3
            // pixels of its start instead of drifting out of the jar.
            x += std::sin(step * 0.9f + line * 2.0f);
            y += 1.0f;
        }
    }
    return image;
}

// A rounded label with a class mark: `bars` stripes across it.
Image Label(int w, int h, Rgb c, int bars)
{
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool corner = (x == 0 || x == w - 1) && (y == 0 || y == h - 1);
            if (corner)
                continue;
            const bool border = x == 0 || y == 0 || x == w - 1 || y == h - 1;
            // A row is a stripe where the band number changes between it and the next row. For h =
            // 12 and two bars the band is y / 4, which changes after rows 3, 7 and 11; row 11 is
            // border, and the border wins, so two stripes remain.
            const bool bar = bars > 0 && (y * (bars + 1)) / h != ((y + 1) * (bars + 1)) / h;
            Put(image, x, y, border ? Shade(c, 0.5f) : (bar ? Rgb{20, 20, 20} : c));
        }
    return image;
}

} // namespace

std::vector<Animation> CocoonMonsterAnimations()
{
    const Rgb pod{190, 150, 120}, heart{200, 30, 50}, glass{150, 200, 210}, optGlass{170, 210, 150};
    std::vector<Animation> all;

    Animation shape = Named("cocoon_default", 28, 28);
    shape.frames.push_back(Pod(56, 56, pod));
    all.push_back(std::move(shape));
    for (int stage = 0; stage < 4; ++stage) {
        Animation quarters = Named("cocoon_stage_" + std::to_string(stage), 0, 0);
        for (int corner = 0; corner < 4; ++corner)
            quarters.frames.push_back(Quarter(28, Shade(pod, 0.85f + 0.1f * stage), corner, stage));
        all.push_back(std::move(quarters));
    }

    // The frame is 14 rows high and the pivot is at 24, so the heart sits ten rows above its
    // pivot.
    Animation beat = Named("heart_upgrade", 8, 24);
    beat.frames.push_back(Pod(16, 14, heart));
    all.push_back(std::move(beat));

    const struct {
        const char* name;
        Rgb glass;
    } jars[] = {{"upgrade_container", glass}, {"opt_upgrade_container", optGlass}};
    for (const auto& jar : jars) {
        Animation whole = Named(jar.name, 14, 44);
        whole.frames.push_back(Jar(28, 44, jar.glass, false, 0));
        all.push_back(std::move(whole));
        Animation broken = Named(std::string(jar.name) + "_broken", 14, 44);
        for (int variant = 0; variant < 3; ++variant)
            broken.frames.push_back(Jar(28, 44, jar.glass, true, variant));
        all.push_back(std::move(broken));
    }
    // Same size and pivot as the jars, so that the cracks line up when drawn over one.
    Animation cracks = Named("upgrade_container_cracks", 14, 44);
    for (int stage = 0; stage < 4; ++stage)
        cracks.frames.push_back(Cracks(28, 44, stage));
    all.push_back(std::move(cracks));

    // Strip segments: the quad's left edge is the pivot side, the texture runs along it.
    Animation tentacle = Named("growing_tentacle", 0, 4);
    // The dark bands are six pixels apart and move by three per frame, so they alternate between
    // columns 0 and 6 and columns 3 and 9. The width is a multiple of six, which keeps the spacing
    // even where strips meet end to end.
    for (int frame = 0; frame < 4; ++frame) {
        Image strip(12, 8);
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 12; ++x)
                Put(strip, x, y, Shade({170, 150, 160}, (x + frame * 3) % 6 == 0 ? 0.7f : (y == 0 || y == 7 ? 0.8f : 1.0f)));
        tentacle.frames.push_back(std::move(strip));
    }
    all.push_back(std::move(tentacle));
    return all;
}

std::vector<Animation> CocoonObjectAnimations()
{
    std::vector<Animation> all;
    const struct {
        const char* name;
        Rgb colour;
        int bars;
    } labels[] = {{"biohazard_cover_additional", {230, 200, 40}, 0}, {"biohazard_cover_0", {230, 200, 40}, 1},
                  {"biohazard_cover_1", {230, 200, 40}, 2},          {"biohazard_cover_2", {230, 200, 40}, 3},
                  {"biohazard_cover_energy", {80, 200, 230}, 1},     {"biohazard_cover_fire_resistance", {230, 110, 40}, 1}};
    for (const auto& label : labels) {
        Animation a = Named(label.name, 8, 6);
        a.frames.push_back(Label(16, 12, label.colour, label.bars));
        all.push_back(std::move(a));
    }
    Animation splat = Named("explosion_splat", 24, 24);
    Image image(48, 48);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 48; ++x) {
            const float dx = x - 23.5f, dy = y - 23.5f;
            // The sine makes seven lobes, with the edge between 17 and 23 pixels from the centre.
            // At 23 the last argument below is still 71; past 31 pixels it would drop below zero,
            // which does not fit a uint8_t.
            const float edge = 20.0f + 3.0f * std::sin(std::atan2(dy, dx) * 7.0f);
            if (dx * dx + dy * dy <= edge * edge)
                Put(image, x, y, {255, 255, 255}, static_cast<uint8_t>(255 - std::sqrt(dx * dx + dy * dy) * 8));
        }
    splat.frames.push_back(std::move(image));
    all.push_back(std::move(splat));
    return all;
}

} // namespace SheetPacker
