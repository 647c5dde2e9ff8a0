/*
 * Paints the placeholder sprites of furniture, screens, wrecks and machines in code and returns
 * them as one list of named animations. Painters such as Body, Ruin and Screen each return a
 * single picture from their size, colour and index. Variants and Frames call a painter once per
 * index and hand the pictures to Make, which adds the name and pivot; PropObjectAnimations makes
 * those calls one after another, painting a few odd pieces inline. An animation's frames may be
 * alternative looks or steps in time, and the container doesn't tell which. Nothing random or
 * shared goes in, so the same arguments give the same pixels.
 */
#include "PropArt.h"
#include "PixelArt.h"

#include <array>
#include <utility>
#include <string>

namespace SheetPacker {

namespace {

// Covers columns x0 to x0 + w - 1 and rows y0 to y0 + h - 1; a zero or negative size paints
// nothing.
void Fill(Image& image, int x0, int y0, int w, int h, Rgb c)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            Put(image, x, y, c);
}

// The rim lies inside the w x h rectangle, so it overwrites the edge of an earlier Fill of the
// same size and must come after it.
void Outline(Image& image, int x0, int y0, int w, int h, Rgb c)
{
    for (int x = x0; x < x0 + w; ++x) {
        Put(image, x, y0, c);
        Put(image, x, y0 + h - 1, c);
    }
    for (int y = y0; y < y0 + h; ++y) {
        Put(image, x0, y, c);
        Put(image, x0 + w - 1, y, c);
    }
}

// A piece of furniture: a body with a dark rim, a lit top edge and `variant + 1` bands, so
// each variant reads apart.
Image Body(int w, int h, Rgb c, int variant)
{
    Image image(w, h);
    Fill(image, 0, 0, w, h, c);
    Outline(image, 0, 0, w, h, Shade(c, 0.45f));
    for (int x = 1; x < w - 1; ++x)
        Put(image, x, 1, Shade(c, 1.3f));
    // Bands sit on rows 3, 6, 9 and so on, and those that would reach the bottom two rows are
    // dropped. A 14 px high body has room for rows 3, 6 and 9 only, so from variant 2 upwards its
    // bands stay the same and only the caller's shade tells the variants apart.
    for (int band = 0; band <= variant; ++band) {
        const int y = 3 + band * 3;
        if (y < h - 2)
            for (int x = 2; x < w - 2; ++x)
                Put(image, x, y, Shade(c, 0.7f));
    }
    return image;
}

// The broken look: the body darker, its top torn into teeth.
Image Ruin(int w, int h, Rgb c, int variant)
{
    // Darkened before Body paints, so the rim, lit edge and bands, all derived from this colour,
    // darken with it.
    Image image = Body(w, h, Shade(c, 0.6f), variant);
    for (int x = 0; x < w; ++x) {
        // Tooth depth runs from 0 to 6 px and repeats every 7 columns: variant 0 gives 0, 5, 3, 1,
        // 6, 4, 2, and variant 1 starts at 3. The y < h test below keeps the cut inside pictures
        // shorter than a tooth.
        const int gap = (x * 5 + variant * 3) % 7;
        for (int y = 0; y < gap && y < h; ++y)
            Put(image, x, y, Rgb{0, 0, 0}, 0);
    }
    return image;
}

// A glass screen: a dark face with a pattern that moves with the frame.
Image Screen(int w, int h, Rgb c, int frame, int pattern)
{
    Image image(w, h);
    Fill(image, 0, 0, w, h, Shade(c, 0.25f));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            bool lit = false;
            // Pattern 0 is a grid of columns 5 px apart that slides 2 px left a frame, plus a row
            // that drops 3 px. Pattern 1 lights two pixels in any nine along a row. Pattern 2 is
            // noise: the unsigned product wraps, its top four bits give 0 to 15, and multiples of
            // 3 light up. The default is a sawtooth of period 6 that moves 3 px a frame, so frame
            // 2 looks like frame 0.
            switch (pattern) {
            case 0: lit = (x + frame * 2) % 5 == 0 || y == (frame * 3) % h; break;
            case 1: lit = (x * 7 + y * 3 + frame * 11) % 9 < 2; break;
            case 2: lit = ((x * 13 + y * 7 + frame * 29) * 2654435761u >> 28) % 3 == 0; break;
            default: lit = y == h / 2 + ((x + frame * 3) % 6) - 3; break;
            }
            if (lit)
                Put(image, x, y, c);
        }
    return image;
}

// The pivot is in pixels from the frame's top-left corner and holds for all frames, so they should
// share one size. The frames are taken over by move.
Animation Make(const std::string& name, std::vector<Image> frames, float pivotX, float pivotY, float duration = 1.0f)
{
    Animation a;
    a.name = name;
    a.frames = std::move(frames);
    a.pivotX = pivotX;
    a.pivotY = pivotY;
    a.duration = duration;
    return a;
}

// A collection of `count` variants of one look, centred or standing (the pivot `stand` px above
// the bottom edge).
template <class Painter>
Animation Variants(const std::string& name, int w, int h, int count, Painter paint, int stand = -1)
{
    // A negative stand means centred, while 0 would put the pivot on the bottom edge itself. A 16
    // x 22 picture with stand 7 gets its pivot at (8, 15).
    std::vector<Image> frames;
    for (int v = 0; v < count; ++v)
        frames.push_back(paint(w, h, v));
    return Make(name, std::move(frames), w * 0.5f, stand < 0 ? h * 0.5f : static_cast<float>(h - stand));
}

// Each variant is 12 % of the base colour brighter than the one before, besides its extra band:
// variant 2 is painted at 1.24.
Animation Plain(const std::string& name, int w, int h, Rgb c, int count, int stand = -1)
{
    return Variants(name, w, h, count, [c](int fw, int fh, int v) { return Body(fw, fh, Shade(c, 1.0f + 0.12f * v), v); },
                    stand);
}

// Takes the intact object's colour, since Ruin does the darkening. Variants keep one shade and
// differ in bands and teeth.
Animation Broken(const std::string& name, int w, int h, Rgb c, int count, int stand = -1)
{
    return Variants(name, w, h, count, [c](int fw, int fh, int v) { return Ruin(fw, fh, c, v); }, stand);
}

// Screens and displays: the animation's frames, drawn from their top-left corner.
Animation Frames(const std::string& name, int w, int h, Rgb c, int count, int pattern, float pivotX = 0, float pivotY = 0)
{
    // The pivot stays at the top-left corner unless given; callers that want a centred screen pass
    // half its size, such as 13, 7 for 26 x 14.
    std::vector<Image> frames;
    for (int f = 0; f < count; ++f)
        frames.push_back(Screen(w, h, c, f, pattern));
    return Make(name, std::move(frames), pivotX, pivotY);
}

// A television: a 34 x 22 box whose 26 x 14 screen is centred on the pivot.
Image Television(Rgb face, int variant, int look)
{
    const Rgb box = Shade(Rgb{70, 70, 80}, 1.0f + 0.15f * variant);
    // The intact box asks for variant 0 because its one band, on row 3, still fits above the
    // screen; the variant shows in the shade instead.
    Image image = look == 2 ? Ruin(34, 22, box, variant) : Body(34, 22, box, 0);
    // Painted after the box so that the screen covers teeth reaching down to rows 4 and 5. It
    // spans columns 4 to 29 and rows 4 to 17, which puts its centre at (17, 11), the pivot used
    // for the televisions.
    Fill(image, 4, 4, 26, 14, look == 2 ? Rgb{20, 20, 20} : face);
    if (look == 2)
        for (int i = 0; i < 14; ++i)
            Put(image, 8 + i, 4 + i, Rgb{200, 200, 200});
    return image;
}

// The riveted panel: 16-px tiles with a rivet at each corner, inside 10-px strips.
Image RivetPanel(int across, int down)
{
    const int margin = 10, cell = 16;
    // Three tiles by two give 68 x 52 px.
    const int w = 2 * margin + across * cell, h = 2 * margin + down * cell;
    const Rgb steel{110, 115, 125};
    Image image(w, h);
    Fill(image, 0, 0, w, h, Shade(steel, 0.7f));
    for (int ty = 0; ty < down; ++ty)
        for (int tx = 0; tx < across; ++tx) {
            const int x0 = margin + tx * cell, y0 = margin + ty * cell;
            Fill(image, x0, y0, cell, cell, Shade(steel, 0.95f + 0.1f * ((tx + ty) % 2)));
            Outline(image, x0, y0, cell, cell, Shade(steel, 0.5f));
            // Offsets 2 and 13 leave two pixels between a rivet and either edge of the 16-px tile,
            // so the rivets clear the outline.
            for (const int dx : {2, cell - 3})
                for (const int dy : {2, cell - 3})
                    Put(image, x0 + dx, y0 + dy, Rgb{230, 230, 235});
        }
    return image;
}

// The rivet's weak side drawn as a bright stripe on its margin.
Image Rivet(int side)
{
    // Sides count 0 left, 1 top, 2 right, 3 bottom. Left and right get a 3 x 2 panel, top and
    // bottom a 2 x 3 one, so the marked side is a short edge in each case.
    const bool wide = side % 2 == 0;
    Image image = RivetPanel(wide ? 3 : 2, wide ? 2 : 3);
    const Rgb mark{220, 180, 40};
    // The stripe is 4 px thick, 2 to 5 px in from the edge, and so stays within the 10-px margin
    // and off the tiles.
    for (int i = 0; i < (wide ? image.height : image.width); ++i)
        for (int d = 2; d < 6; ++d) {
            switch (side) {
            case 0: Put(image, d, i, mark); break;
            case 1: Put(image, i, d, mark); break;
            case 2: Put(image, image.width - 1 - d, i, mark); break;
            default: Put(image, i, image.height - 1 - d, mark); break;
            }
        }
    return image;
}

} // namespace

// Mind the number after the count: in Plain and Broken it is the stand height, in Frames the
// pattern. A Plain or Broken call without it is centred.
std::vector<Animation> PropObjectAnimations()
{
    const Rgb porcelain{225, 228, 235}, wood{140, 95, 55}, metal{120, 125, 135}, beige{200, 190, 160},
        rust{150, 85, 50}, glass{160, 210, 220}, green{76, 229, 25}, teal{25, 153, 153};
    std::vector<Animation> a;
    // Restroom: standing 7 px above the marker's bottom.
    a.push_back(Plain("toilet", 16, 22, porcelain, 3, 7));
    a.push_back(Broken("toilet_destroyed", 16, 22, porcelain, 3, 7));
    a.push_back(Plain("sink", 18, 20, porcelain, 2, 7));
    a.push_back(Broken("sink_destroyed", 18, 20, porcelain, 2, 7));
    a.push_back(Plain("urinal", 14, 24, porcelain, 2, 7));
    a.push_back(Broken("urinal_destroyed", 14, 24, porcelain, 2, 7));
    // Televisions and their channels, centred on the 26 x 14 screen.
    const std::array<std::pair<const char*, int>, 3> looks{{{"tv", 0}, {"tv_off", 1}, {"tv_destroyed", 2}}};
    for (const auto& [name, look] : looks) {
        std::vector<Image> frames;
        for (int v = 0; v < 2; ++v)
            frames.push_back(Television(look == 0 ? Rgb{90, 110, 140} : Rgb{15, 15, 20}, v, look));
        a.push_back(Make(name, std::move(frames), 17, 11));
    }
    // The stock strip is much wider than the 26 x 14 screen and the code strip much taller; each
    // is one still frame pivoted at its own centre.
    a.push_back(Frames("tv_stock", 106, 14, Rgb{60, 220, 90}, 1, 3, 53, 7));
    a.push_back(Frames("tv_code", 26, 76, Rgb{40, 255, 60}, 1, 1, 13, 38));
    a.push_back(Frames("tv_news", 26, 14, Rgb{230, 200, 80}, 4, 0, 13, 7));
    a.push_back(Frames("tv_noise", 26, 14, Rgb{235, 235, 235}, 3, 2, 13, 7));
    // The fan: a duct and a rotor of the same size, both turning about their centres.
    a.push_back(Plain("fan_duct", 28, 28, metal, 1));
    {
        std::vector<Image> frames;
        for (int f = 0; f < 4; ++f) {
            Image rotor(28, 28);
            // Odd frames shift both bars by one pixel, so the four frames alternate between two
            // pictures. The hub is filled last to cover the crossing.
            for (int i = 2; i < 26; ++i) {
                Put(rotor, i, 14 + (f % 2), Rgb{40, 40, 45});
                Put(rotor, 14 + (f % 2), i, Rgb{40, 40, 45});
            }
            Fill(rotor, 12, 12, 4, 4, Rgb{200, 60, 40});
            frames.push_back(std::move(rotor));
        }
        a.push_back(Make("fan_rotor", std::move(frames), 14, 14));
    }
    // Office: standing 8 px above the marker's bottom.
    a.push_back(Plain("computer", 14, 26, beige, 2, 8));
    a.push_back(Plain("computer_off", 14, 26, Shade(beige, 0.6f), 2, 8));
    // The wreck is centred, with its pivot 14 px down, while the intact computer has it at 26 - 8
    // = 18. At the same position the wreck therefore reaches 14 px below the pivot instead of 8.
    a.push_back(Broken("computer_destroyed", 14, 28, beige, 1));
    a.push_back(Plain("computer_desk", 48, 24, wood, 2, 8));
    a.push_back(Broken("computer_desk_destroyed", 48, 20, wood, 1));
    a.push_back(Plain("office_chair", 14, 28, Rgb{60, 60, 70}, 2, 8));
    {
        // The monitor's pivot sits 5 px in and 5 px down, where the screens' offsets start.
        std::vector<Image> frames;
        for (int v = 0; v < 3; ++v)
            frames.push_back(Body(24, 13, Shade(Rgb{50, 50, 55}, 1.0f + 0.2f * v), 0));
        a.push_back(Make("computer_monitor", std::move(frames), 5, 5));
    }
    a.push_back(Broken("computer_monitor_destroyed", 14, 28, Rgb{50, 50, 55}, 1));
    a.push_back(Frames("computer_screen_1", 16, 10, teal, 4, 0));
    a.push_back(Frames("computer_screen_2", 16, 10, Rgb{51, 153, 153}, 3, 1));
    a.push_back(Frames("computer_screen_3", 16, 10, Rgb{153, 76, 25}, 4, 2));
    // Wrecks, the mine and the junkyard.
    a.push_back(Plain("forklift_wreck", 72, 48, Rgb{200, 160, 40}, 2));
    a.push_back(Plain("mech_wreck", 40, 40, Rgb{90, 100, 90}, 2));
    a.push_back(Plain("minecart_wreck", 64, 32, rust, 2));
    a.push_back(Plain("junkyard_crane_clamp", 48, 48, metal, 1));
    a.push_back(Plain("junkyard_crane", 48, 64, Rgb{190, 150, 40}, 1));
    a.push_back(Plain("minecart", 64, 32, Shade(rust, 1.2f), 2));
    a.push_back(Plain("minecart_buffer_stop", 10, 20, Rgb{180, 40, 40}, 1, 8));
    a.push_back(Frames("ship_window", 64, 48, Rgb{120, 160, 230}, 1, 3, 32, 24));
    // The storeroom.
    a.push_back(Plain("cabinet", 28, 56, metal, 3));
    a.push_back(Broken("cabinet_damaged", 28, 56, metal, 1));
    a.push_back(Plain("vending_machine", 24, 48, Rgb{200, 50, 50}, 2));
    a.push_back(Plain("drawer", 48, 24, wood, 2));
    a.push_back(Broken("drawer_damaged", 48, 24, wood, 1));
    a.push_back(Plain("locker_bg", 32, 64, Rgb{70, 90, 120}, 2));
    a.push_back(Broken("locker_destroyed", 32, 64, Rgb{70, 90, 120}, 2));
    a.push_back(Plain("locker_door", 32, 64, Rgb{90, 115, 150}, 1));
    {
        std::vector<Image> frames;
        // Built by hand instead of through Plain for a gentler 10 % step in shade; the pivot 12,
        // 24 is the same centre Plain would give.
        for (int v = 0; v < 4; ++v)
            frames.push_back(Body(24, 48, Shade(Rgb{60, 65, 75}, 1.0f + 0.1f * v), v));
        a.push_back(Make("mainframe", std::move(frames), 12, 24));
    }
    a.push_back(Broken("mainframe_damaged", 24, 48, Rgb{60, 65, 75}, 1));
    // At 8 px high the sawtooth runs over rows 1 to 6 and so fits whole.
    a.push_back(Frames("mainframe_sine", 10, 8, green, 4, 3));
    a.push_back(Frames("mainframe_glitches", 10, 8, green, 3, 2));
    a.push_back(Frames("mainframe_cell", 10, 8, green, 4, 1));
    // The laboratory.
    a.push_back(Plain("lab_equipment_1", 24, 48, glass, 1));
    a.push_back(Plain("lab_equipment_2", 24, 48, Shade(glass, 0.85f), 1));
    a.push_back(Plain("lab_equipment_3", 12, 24, Shade(glass, 1.1f), 1));
    a.push_back(Frames("lab_equipment_4", 12, 24, Rgb{255, 150, 40}, 3, 1, 6, 12));
    // Same size and pivot as the lit version, so either can replace the other without a jump.
    a.push_back(Frames("lab_equipment_4_off", 12, 24, Rgb{90, 90, 100}, 2, 3, 6, 12));
    a.push_back(Plain("lab_equipment_5", 12, 24, Rgb{230, 230, 230}, 2));
    a.push_back(Plain("lab_equipment_6", 24, 48, Rgb{200, 120, 200}, 1));
    a.push_back(Plain("empty_jar", 12, 16, glass, 1));
    // The radio: six variants, two a station.
    a.push_back(Plain("radio", 28, 14, Rgb{160, 110, 70}, 6, 8));
    a.push_back(Plain("radio_off", 28, 14, Rgb{110, 80, 55}, 6, 8));
    // Rivet panels, one a weak side.
    const std::array<const char*, 4> rivets{"rivet_left", "rivet_top", "rivet_right", "rivet_bottom"};
    // The index picks both the painted side and the name, so the order of the names must match the
    // cases in Rivet.
    for (int side = 0; side < 4; ++side) {
        Image panel = Rivet(side);
        // Read before the panel is moved into the list. Left and right give (34, 26), top and
        // bottom (26, 34).
        const float px = panel.width * 0.5f, py = panel.height * 0.5f;
        std::vector<Image> frames;
        frames.push_back(std::move(panel));
        a.push_back(Make(rivets[static_cast<std::size_t>(side)], std::move(frames), px, py));
    }
    return a;
}

} // namespace SheetPacker
