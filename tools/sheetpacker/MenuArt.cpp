/*
 * Computes the art of two menu scenes from formulas and returns each scene as a list of named
 * animations. The drawing functions turn a size, a colour and often a seed into one image; Single
 * or Centred then wraps it as a one-frame animation with its pivot, and only the tongue has
 * several frames. Irregular detail comes from Hash, which depends on nothing but its arguments, so
 * the art is the same on every run. Soft shapes store their colour already multiplied by alpha.
 */
#include "MenuArt.h"
#include "PixelArt.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace SheetPacker {

namespace {

// The pivot is in pixels from the frame's top left corner and may lie on an edge, as the ground
// and trees need.
Animation Single(const std::string& name, Image frame, float pivotX, float pivotY)
{
    Animation a;
    a.name = name;
    a.pivotX = pivotX;
    a.pivotY = pivotY;
    a.frames.push_back(std::move(frame));
    return a;
}

// The size is read before the frame is moved away, because the order in which call arguments are
// evaluated is not fixed. A 180 x 360 frame gets the pivot 90, 180.
Animation Centred(const std::string& name, Image frame)
{
    const float x = frame.width * 0.5f, y = frame.height * 0.5f;
    return Single(name, std::move(frame), x, y);
}

// A cheap repeatable hash for speckles and striations.
int Hash(int x, int y, int seed)
{
    // Unsigned arithmetic is required here: the products overflow by design, and only unsigned
    // overflow is defined to wrap. The result is 0 to 255.
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u +
                 static_cast<unsigned>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<int>((h ^ (h >> 16)) & 255u);
}

// A fleshy slab: a rounded rectangle of meat, brighter in the middle, with striations across.
Image Muscle(int w, int h, Rgb c, int seed)
{
    Image image(w, h);
    const float cx = (w - 1) * 0.5f, cy = (h - 1) * 0.5f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = (x - cx) / (w * 0.5f), v = (y - cy) / (h * 0.5f);
            // Fourth powers give a nearly straight-sided shape with rounded corners, where squares
            // would give an ellipse. At u = v = 0.8 the sum is 0.82 and the pixel is kept; at 0.9
            // it is 1.31 and the corner is cut.
            const float d = std::pow(std::abs(u), 4.0f) + std::pow(std::abs(v), 4.0f);
            if (d > 1.0f)
                continue;
            // Two rows in every eleven are dark. The x term moves the pattern up 3 rows every 7
            // columns, so the striations climb in steps, and the seed shifts them between slabs.
            const bool stripe = ((y + (x / 7) * 3 + seed) % 11) < 2;
            // Falls from 1.15 in the middle to 0.6 at the rim; a striation takes off 0.2 and the
            // speckle adds or removes less than 0.09.
            const float light = 1.15f - 0.55f * std::sqrt(d) - (stripe ? 0.2f : 0.0f) + (Hash(x, y, seed) - 128) / 1500.0f;
            Put(image, x, y, Shade(c, light));
        }
    return image;
}

// A row of teeth standing on a gum band along the bottom.
Image TeethRow(int w, int h, int spacing, int seed)
{
    Image image(w, h);
    const int gum = h / 3;
    for (int x = 0; x < w; ++x) {
        const int local = x % spacing;
        const int half = spacing / 2;
        // A triangle that peaks in the middle of each spacing, plus 0 to 5 px of height. The hash
        // takes the tooth's index instead of x, so a whole tooth is raised evenly. With h 80 and
        // spacing 24 the gum is 26 px and the peak 54 to 59 px; anything beyond the frame is cut
        // off by the row loop. Spacing must not be 0.
        const int tooth = (h - gum) * (half - std::abs(local - half)) / std::max(1, half) + (Hash(x / spacing, 0, seed) % 6);
        for (int y = 0; y < h; ++y) {
            const int fromBottom = h - 1 - y;
            if (fromBottom < gum)
                Put(image, x, y, Shade({150, 40, 55}, 0.7f + 0.3f * fromBottom / gum));
            else if (fromBottom < gum + tooth)
                Put(image, x, y, Shade({235, 225, 190}, 0.75f + 0.25f * static_cast<float>(fromBottom - gum) / std::max(1, tooth)));
        }
    }
    return image;
}

// The dark throat behind the teeth: an ellipse that darkens towards its middle.
Image Mouths(int w, int h)
{
    Image image(w, h);
    const float cx = (w - 1) * 0.5f, cy = (h - 1) * 0.5f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = (x - cx) / (w * 0.5f), v = (y - cy) / (h * 0.5f);
            const float d = u * u + v * v;
            if (d > 1.0f)
                continue;
            // d is 0 in the middle and 1 at the rim, so the brightness runs from 0.35 to 1.
            Put(image, x, y, Shade({170, 45, 60}, 0.35f + 0.65f * d));
        }
    return image;
}

// A soft ellipse whose alpha falls from 255 in the middle to 0 at the rim. The colour is scaled by
// that same alpha, so the pixel is premultiplied: at d = 0.5 alpha is 191 and the colour is about
// three quarters of c.
Image Blob(int w, int h, Rgb c)
{
    Image image(w, h);
    const float cx = (w - 1) * 0.5f, cy = (h - 1) * 0.5f;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const float u = (x - cx) / (w * 0.5f), v = (y - cy) / (h * 0.5f);
            const float d = u * u + v * v;
            if (d <= 1.0f) {
                const auto a = static_cast<uint8_t>(255.0f * (1.0f - d * d));
                Put(image, x, y, Shade(c, a / 255.0f), a);
            }
        }
    return image;
}

// One tongue segment: pink across its width, darker at the edges, with a groove in the middle.
Image TongueSegment(int size, int frame)
{
    // Each pixel is painted, with no rounded outline, so segments laid end to end leave no gaps.
    // The frame number only seeds the speckle; the shape is the same in all frames.
    Image image(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const float v = std::abs((y - (size - 1) * 0.5f) / (size * 0.5f));
            const bool groove = v < 0.12f;
            const float light = 1.05f - 0.5f * v - (groove ? 0.25f : 0.0f) + ((Hash(x, y, frame) % 16) - 8) / 100.0f;
            Put(image, x, y, Shade({225, 110, 130}, light));
        }
    return image;
}

Image Gradient(int w, int h, Rgb top, Rgb bottom)
{
    Image image(w, h);
    for (int y = 0; y < h; ++y) {
        // Dividing by h - 1 makes the last row exactly the bottom colour. The lower limit of 1
        // keeps a single-row image from dividing by zero.
        const float f = static_cast<float>(y) / std::max(1, h - 1);
        const Rgb c{static_cast<uint8_t>(top.r + (bottom.r - top.r) * f), static_cast<uint8_t>(top.g + (bottom.g - top.g) * f),
                    static_cast<uint8_t>(top.b + (bottom.b - top.b) * f)};
        for (int x = 0; x < w; ++x)
            Put(image, x, y, c);
    }
    return image;
}

// Soft cloud puffs along a band, premultiplied white.
Image Clouds(int w, int h)
{
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Both sines complete whole periods across the width, 3 and 7, so the right edge runs
            // on into the left one and the strip can be repeated. The sum stays between 0.1 and
            // 0.9 of the band's half height.
            const float wave = 0.5f + 0.25f * std::sin(x * 6.2831853f / w * 3) + 0.15f * std::sin(x * 6.2831853f / w * 7 + 1);
            const float v = std::abs((y - h * 0.5f) / (h * 0.5f));
            // The factor 3 sets the softness of the edge: alpha climbs from 0 to 1 over a third of
            // the half height.
            const float a = std::clamp((wave - v) * 3.0f, 0.0f, 1.0f);
            if (a > 0)
                Put(image, x, y, Shade({235, 240, 250}, a), static_cast<uint8_t>(a * 255.0f));
        }
    return image;
}

// Battlements are gaps in every second 10 px column of the top ten rows. The joints between bricks
// are 14 px apart and shift by 5 px with each course. The window has fixed rows 31 to 49, so an
// image 40 px high shows only its upper part.
Image Tower(int w, int h)
{
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool battlement = y < 10 && (x / 10) % 2 == 1;
            if (battlement)
                continue;
            const bool window = y > 30 && y < 50 && x > w / 2 - 6 && x < w / 2 + 6;
            const bool brick = (y % 10 == 0) || ((x + (y / 10) * 5) % 14 == 0);
            Put(image, x, y, window ? Rgb{250, 210, 120} : Shade({90, 95, 120}, brick ? 0.75f : 1.0f));
        }
    return image;
}

// Ground with snow on top, its upper part left clear so the pivot can sit at its top edge.
Image Ground(int w, int h, int clear, bool left)
{
    Image image(w, h);
    for (int x = 0; x < w; ++x) {
        // 0 at the side where the two halves meet and 1 at the outer end, so the ground drops by
        // up to 20 px away from the middle.
        const float f = left ? static_cast<float>(w - x) / w : static_cast<float>(x) / w;
        const int surface = clear + static_cast<int>(20.0f * f + 6.0f * std::sin(x * 0.05f));
        for (int y = surface; y < h; ++y)
            Put(image, x, y, y - surface < 6 ? Rgb{240, 245, 255} : Shade({70, 80, 95}, 1.0f - 0.4f * (y - surface) / h));
    }
    return image;
}

// Six firs, placed by the hash, with heights of 60 to 119 px and their feet 10 px above the
// bottom. Rows above clear are never painted.
Image Trees(int w, int h, int clear, int seed)
{
    Image image(w, h);
    for (int t = 0; t < 6; ++t) {
        const int cx = 20 + (Hash(t, 1, seed) * (w - 40)) / 255;
        const int height = 60 + Hash(t, 2, seed) % 60;
        const int base = h - 10;
        for (int y = std::max(clear, base - height); y < base; ++y) {
            // Widens evenly from 2 px either side at the tip to 23 px at the foot.
            const int half = (y - (base - height)) * 22 / height + 2;
            for (int x = cx - half; x <= cx + half; ++x)
                Put(image, x, y, ((y + x) % 9 == 0) ? Rgb{235, 240, 250} : Rgb{30, 70, 45});
        }
    }
    return image;
}

// A 3 px border around upright bars 12 px wide with gaps of 12; the rest is left clear.
Image Logo(int w, int h)
{
    Image image(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool frame = y < 3 || y >= h - 3 || x < 3 || x >= w - 3;
            const bool bar = (x / 12) % 2 == 0 && y > 10 && y < h - 10;
            if (frame || bar)
                Put(image, x, y, {250, 200, 90});
        }
    return image;
}

Image Snow(int size)
{
    Image image(size, size);
    for (int i = 0; i < 24; ++i) {
        // Maps 0 to 255 onto 2 to size - 2, which leaves room for the softer pixels to the right
        // and below: in a 120 px image the last is 119.
        const int x = Hash(i, 3, 5) * (size - 4) / 255 + 2, y = Hash(i, 4, 5) * (size - 4) / 255 + 2;
        Put(image, x, y, {255, 255, 255});
        Put(image, x + 1, y, {200, 200, 200}, 200);
        Put(image, x, y + 1, {200, 200, 200}, 200);
    }
    return image;
}

} // namespace

// The teeth and muscles each get a seed of their own, so no two layers repeat the same pattern.
// The tongue's pivot is its left middle, half of the 16 px segment height.
std::vector<Animation> MenuJawAnimations()
{
    std::vector<Animation> all;
    all.push_back(Centred("menu_muscle_front", Muscle(180, 360, {190, 60, 70}, 1)));
    all.push_back(Centred("menu_muscle_middle", Muscle(200, 340, {150, 45, 55}, 2)));
    all.push_back(Centred("menu_teeth_middle", TeethRow(170, 80, 24, 3)));
    all.push_back(Centred("menu_teeth_background_0", TeethRow(240, 70, 30, 4)));
    all.push_back(Centred("menu_teeth_background_1", TeethRow(220, 70, 26, 5)));
    all.push_back(Centred("menu_teeth_background_2", TeethRow(200, 64, 22, 6)));
    all.push_back(Centred("menu_mouths_background", Mouths(420, 340)));
    all.push_back(Centred("menu_spit", Blob(24, 12, {240, 235, 225})));
    Animation tongue;
    tongue.name = "menu_tongue";
    for (int i = 0; i < 6; ++i)
        tongue.frames.push_back(TongueSegment(16, i));
    tongue.pivotX = 0;
    tongue.pivotY = 8;
    all.push_back(std::move(tongue));
    return all;
}

std::vector<Animation> MenuXmasAnimations()
{
    std::vector<Animation> all;
    // The sky's pivot is its left middle: the menu places it half its width left of the centre.
    all.push_back(Single("sky", Gradient(840, 360, {20, 30, 70}, {90, 110, 160}), 0, 180));
    all.push_back(Single("clouds", Clouds(256, 48), 0, 0));
    all.push_back(Centred("tower", Tower(60, 150)));
    all.push_back(Centred("tower_passage", Tower(150, 40)));
    // The left pieces have their pivot at the top right corner and the right pieces at the top
    // left, so both can be placed on one point and spread outwards. The pivot x of a left piece
    // must therefore equal its width.
    all.push_back(Single("ground_left", Ground(420, 180, 80, true), 420, 0));
    all.push_back(Single("ground_right", Ground(420, 180, 80, false), 0, 0));
    all.push_back(Single("trees_left", Trees(300, 180, 40, 7), 300, 0));
    all.push_back(Single("trees_right", Trees(300, 180, 40, 8), 0, 0));
    all.push_back(Centred("dudeza_logo", Logo(120, 40)));
    all.push_back(Centred("dudeza_glow", Blob(32, 32, {255, 220, 150})));
    all.push_back(Centred("snow", Snow(120)));
    return all;
}

} // namespace SheetPacker
