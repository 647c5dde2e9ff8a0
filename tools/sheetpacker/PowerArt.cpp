#include "PowerArt.h"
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

Animation Centred(const std::string& name, Image frame)
{
    Animation a = Named(name, frame.width * 0.5f, frame.height * 0.5f);
    a.frames.push_back(std::move(frame));
    return a;
}

void Fill(Image& image, int x0, int y0, int w, int h, Rgb c, uint8_t alpha = 255)
{
    for (int y = y0; y < y0 + h; ++y)
        for (int x = x0; x < x0 + w; ++x)
            Put(image, x, y, c, alpha);
}

void Frame(Image& image, int x0, int y0, int w, int h, Rgb c)
{
    for (int i = 0; i < w; ++i) {
        Put(image, x0 + i, y0, c);
        Put(image, x0 + i, y0 + h - 1, c);
    }
    for (int i = 0; i < h; ++i) {
        Put(image, x0, y0 + i, c);
        Put(image, x0 + w - 1, y0 + i, c);
    }
}

// The node's housing, 48 x 46 and centred: a dark socket (the 24 x 32 door opening) with the
// plug's pin below its middle, lamp seats at the corners and a slot for the bar at the bottom.
Image NodeHousing()
{
    Image image(48, 46);
    Fill(image, 0, 0, 48, 46, {70, 76, 84});
    Frame(image, 0, 0, 48, 46, {40, 44, 50});
    Fill(image, 12, 7, 24, 32, {22, 24, 30});
    Fill(image, 17, 29, 4, 6, {170, 150, 70});
    for (const auto& [x, y] : {std::pair{2, 3}, std::pair{41, 3}, std::pair{41, 40}, std::pair{2, 40}})
        Fill(image, x, y, 5, 5, {30, 30, 34});
    Fill(image, 12, 41, 24, 3, {30, 30, 34});
    return image;
}

// A bar as wide as the opening in the housing's bottom slot, on a frame of the housing's size
// so that it draws at the node's centre.
Image Bar(Rgb c)
{
    Image image(48, 46);
    Fill(image, 12, 41, 24, 3, c);
    return image;
}

Image Lamp()
{
    Image image(3, 3);
    Fill(image, 0, 0, 3, 3, {255, 255, 255});
    return image;
}

// One half of the sliding shutter, with a hazard edge where the two halves meet.
Image Shutter(bool edgeAtTop)
{
    Image image(24, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 24; ++x) {
            const int edge = edgeAtTop ? y : 15 - y;
            Rgb c = y % 4 == 3 ? Rgb{96, 100, 108} : Rgb{128, 132, 140};
            if (edge < 3)
                c = ((x + edge) / 3) % 2 ? Rgb{230, 190, 30} : Rgb{30, 30, 30};
            Put(image, x, y, c);
        }
    return image;
}

// A cover block of 2 x 2 tiles inside margin strips, as the obstacle draws it piece by piece;
// look 0 whole, 1 cracked, 2 torn off.
Image Cover(int margin, Rgb material, int look)
{
    const int cell = 16, w = 2 * margin + 2 * cell;
    Image image(w, w);
    const float dim = look == 2 ? 0.7f : 1.0f;
    Fill(image, 0, 0, w, w, Shade(material, 0.6f * dim));
    for (int ty = 0; ty < 2; ++ty)
        for (int tx = 0; tx < 2; ++tx) {
            const int x0 = margin + tx * cell, y0 = margin + ty * cell;
            Fill(image, x0, y0, cell, cell, Shade(material, 0.95f * dim));
            Frame(image, x0, y0, cell, cell, Shade(material, 0.5f * dim));
            // A lightning bolt on each tile: it is the power node's cover.
            for (int i = 0; i < 8; ++i)
                Put(image, x0 + 9 - i / 2 + (i > 3 ? 2 : 0), y0 + 4 + i, Rgb{240, 210, 40});
            if (look >= 1)
                for (int i = 2; i < cell - 2; ++i)
                    Put(image, x0 + i, y0 + (i * 5 + tx * 3) % (cell - 2) + 1, Rgb{20, 20, 20});
        }
    if (margin > 0)
        for (int i = 0; i < w; i += 4) {
            Put(image, i, margin / 2, Shade(material, 1.3f * dim));
            Put(image, i, w - 1 - margin / 2, Shade(material, 1.3f * dim));
        }
    return image;
}

Image Plate(int w, int h, Rgb c)
{
    Image image(w, h);
    Fill(image, 0, 0, w, h, c);
    Frame(image, 0, 0, w, h, Shade(c, 0.6f));
    return image;
}

// A lamp drawn white (the switch tints it); frame 0 dim, frame 1 lit.
Animation LampPair(const std::string& name)
{
    Animation a = Named(name, 2, 2);
    for (int frame = 0; frame < 2; ++frame) {
        Image image(4, 4);
        const uint8_t v = frame ? 255 : 110;
        Fill(image, 0, 0, 4, 4, {v, v, v});
        a.frames.push_back(std::move(image));
    }
    return a;
}

// The slide's knob, the lever's arm (pointing right from its pivot) and the plunger's handle.
Image Knob()
{
    Image image(10, 6);
    Fill(image, 0, 0, 10, 6, {200, 60, 40});
    Frame(image, 0, 0, 10, 6, {110, 30, 20});
    return image;
}

Image Arm()
{
    Image image(24, 4);
    Fill(image, 0, 1, 20, 2, {150, 150, 160});
    Fill(image, 18, 0, 6, 4, {200, 60, 40});
    return image;
}

Image Plunger()
{
    Image image(16, 10);
    Fill(image, 0, 0, 16, 3, {200, 170, 60});
    Fill(image, 7, 3, 2, 7, {150, 150, 160});
    return image;
}

Image Hub()
{
    Image image(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            Put(image, x, y, x == 0 || x == 15 ? Rgb{50, 52, 58} : Shade({150, 152, 160}, 0.7f + 0.3f * std::sin(y * 0.4f)));
    return image;
}

// A blade seen edge on: its hub end at the left, lighter towards the tip. Bright, because the
// rotor darkens the blades that lie in the picture.
Image Blade()
{
    Image image(16, 16);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            Put(image, x, y, Shade({255, 236, 160}, 0.75f + 0.015f * x + (y == 0 || y == 15 ? -0.3f : 0.0f)));
    return image;
}

} // namespace

std::vector<Animation> PowerObjectAnimations()
{
    std::vector<Animation> all;
    all.push_back(Centred("power_node", NodeHousing()));
    all.push_back(Centred("power_node_charging_bar", Bar({230, 230, 230})));
    all.push_back(Centred("power_node_fully_charged", Bar({120, 255, 255})));
    Animation lamp = Named("power_node_light", 0, 0);
    lamp.frames.push_back(Lamp());
    all.push_back(std::move(lamp));
    Animation left = Named("power_node_door_left", 12, 0);
    left.frames.push_back(Shutter(true));
    all.push_back(std::move(left));
    Animation right = Named("power_node_door_right", 12, 16);
    right.frames.push_back(Shutter(false));
    all.push_back(std::move(right));
    Image rect(24, 32);
    Fill(rect, 0, 0, 24, 32, {255, 0, 255}, 128);
    all.push_back(Centred("power_node_rect", std::move(rect)));
    struct Kind {
        const char* name;
        int margin;
        Rgb material;
    };
    for (const Kind& k : {Kind{"power_node_cover", 0, {130, 140, 150}}, Kind{"power_node_cover_reinforced", 8, {90, 95, 110}}}) {
        const std::string name = k.name;
        all.push_back(Centred(name, Cover(k.margin, k.material, 0)));
        all.push_back(Centred(name + "_damaged", Cover(k.margin, k.material, 1)));
        all.push_back(Centred(name + "_demolished", Cover(k.margin, k.material, 2)));
    }

    all.push_back(Centred("switch_background", Plate(16, 30, {90, 96, 104})));
    all.push_back(LampPair("switch_light_on"));
    all.push_back(LampPair("switch_light_off"));
    all.push_back(Centred("switch_handle", Knob()));
    all.push_back(Centred("switch_background_lever", Plate(28, 16, {90, 96, 104})));
    all.push_back(LampPair("switch_lever_light_on"));
    all.push_back(LampPair("switch_lever_light_off"));
    Animation arm = Named("switch_lever", 0, 2);
    arm.frames.push_back(Arm());
    all.push_back(std::move(arm));
    all.push_back(Centred("switch_background_detonator", Plate(20, 14, {120, 60, 40})));
    all.push_back(Centred("switch_detonator", Plunger()));

    all.push_back(Centred("turbine_rotor_hub", Hub()));
    all.push_back(Centred("turbine_rotor_blade", Blade()));
    Image tip(4, 16);
    Fill(tip, 0, 0, 4, 16, {230, 90, 40});
    all.push_back(Centred("turbine_rotor_blade_tip", std::move(tip)));
    Image blur(8, 16);
    for (int x = 0; x < 8; ++x)
        Fill(blur, x, 0, 1, 16, {220, 220, 230}, static_cast<uint8_t>(160 - 18 * x));
    all.push_back(Centred("turbine_rotor_blur", std::move(blur)));
    return all;
}

} // namespace SheetPacker
