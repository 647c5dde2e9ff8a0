/*
 * Draws button, d-pad, stick, mouse and key pictures pixel by pixel and returns them as a list of
 * named animations. Each picture starts on a fresh Canvas, where shapes are painted from back to
 * front, since a later pixel replaces an earlier one. The finished image is then moved out with
 * Take and wrapped by Make, which gives every animation the same pivot. ButtonGlyphAnimations at
 * the end holds the tables of names, labels and colours and calls the drawing helpers in a fixed
 * order. The position of a frame in its animation carries its meaning, such as released before
 * pressed, so the loops must keep their order.
 */
#include "ButtonGlyphArt.h"

#include <array>
#include <string_view>

namespace SheetPacker {

namespace {

struct Rgb {
    uint8_t r, g, b;
    // Integer maths that rounds down: 120 at 55 percent gives 66. The percentage must stay within
    // 0 to 100, because a larger result would wrap when cast to uint8_t; 255 at 101 percent would
    // come out as 1.
    Rgb Scaled(int percent) const
    {
        return {uint8_t(r * percent / 100), uint8_t(g * percent / 100), uint8_t(b * percent / 100)};
    }
    // Halfway to white.
    Rgb Lighter() const { return {uint8_t((r + 255) / 2), uint8_t((g + 255) / 2), uint8_t((b + 255) / 2)}; }
};

constexpr Rgb white{255, 255, 255};
constexpr Rgb black{0, 0, 0};
constexpr Rgb xboxColor{40, 120, 60};
constexpr Rgb psColor{40, 70, 150};
constexpr Rgb nintendoColor{170, 40, 40};
constexpr Rgb neutralColor{90, 90, 90};
constexpr Rgb keyColor{200, 200, 200};

// Labels need only these characters; each is 3 × 5 pixels, rows from the top.
struct Letter {
    char c;
    std::array<std::string_view, 5> rows;
};
// A label character without an entry here is drawn as a blank of the same width, with no error, so
// a new label may need a new letter.
constexpr Letter letters[] = {
    {'A', {".#.", "#.#", "###", "#.#", "#.#"}}, {'B', {"##.", "#.#", "##.", "#.#", "##."}},
    {'E', {"###", "#..", "##.", "#..", "###"}}, {'H', {"#.#", "#.#", "###", "#.#", "#.#"}},
    {'K', {"#.#", "#.#", "##.", "#.#", "#.#"}}, {'L', {"#..", "#..", "#..", "#..", "###"}},
    {'M', {"#.#", "###", "###", "#.#", "#.#"}}, {'R', {"##.", "#.#", "##.", "#.#", "#.#"}},
    {'S', {".##", "#..", ".#.", "..#", "##."}}, {'T', {"###", ".#.", ".#.", ".#.", ".#."}},
    {'X', {"#.#", "#.#", ".#.", "#.#", "#.#"}}, {'Y', {"#.#", "#.#", ".#.", ".#.", ".#."}},
    {'4', {"#.#", "#.#", "###", "..#", "..#"}}, {'5', {"###", "#..", "##.", "..#", "##."}},
};

class Canvas {
public:
    Canvas(int w, int h) : image(w, h) {}

    // Writes an opaque pixel over whatever was there, with no blending. Coordinates outside the
    // image are ignored, so Rect, Disc and Text may run past an edge.
    void Put(int x, int y, Rgb c)
    {
        if (x < 0 || y < 0 || x >= image.width || y >= image.height)
            return;
        uint8_t* p = image.At(x, y);
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = 255;
    }
    void Rect(int x, int y, int w, int h, Rgb c)
    {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                Put(i, j, c);
    }
    // A rectangle with its corner pixels cut and a one-pixel border.
    void RoundedBox(int x, int y, int w, int h, Rgb fill, Rgb border)
    {
        // The border is the full rectangle and the fill covers all but its outer pixel, so this
        // order matters. The corners are cleared last, to zero in all four bytes. Clear writes
        // without the bounds check in Put, so the whole box must lie inside the canvas.
        Rect(x, y, w, h, border);
        Rect(x + 1, y + 1, w - 2, h - 2, fill);
        for (auto [i, j] : {std::pair{x, y}, {x + w - 1, y}, {x, y + h - 1}, {x + w - 1, y + h - 1}})
            Clear(i, j);
    }
    // A disc around the centre of pixel (cx, cy) scaled by 2, so even sizes centre too.
    void Disc(int cx2, int cy2, int r2, Rgb c)
    {
        for (int y = 0; y < image.height; ++y)
            for (int x = 0; x < image.width; ++x) {
                // All three arguments are in half pixels, and pixel x has its centre at 2x + 1.
                // With cx2 = 16, pixels 7 and 8 give -1 and 1, so the disc is symmetric on a
                // 16-pixel canvas. With r2 = 16, column 0 gives -15 and is filled for rows 5 to
                // 10.
                const int dx = 2 * x + 1 - cx2, dy = 2 * y + 1 - cy2;
                if (dx * dx + dy * dy <= r2 * r2)
                    Put(x, y, c);
            }
    }
    void Text(std::string_view text, int cx, int y, Rgb c)
    {
        // A letter takes three columns plus a gap of one, and the last gap is not counted. For two
        // letters and cx = 8 the width is 7, so drawing starts at x = 5 and ends at 11. The
        // argument y is the top row, not the middle.
        const int width = static_cast<int>(text.size()) * 4 - 1;
        int x = cx - width / 2;
        for (char ch : text) {
            for (const Letter& letter : letters)
                if (letter.c == ch)
                    for (int row = 0; row < 5; ++row)
                        for (int col = 0; col < 3; ++col)
                            if (letter.rows[row][col] == '#')
                                Put(x + col, y + row, c);
            x += 4;
        }
    }
    // Moves the pixels out, so it is the last call on a canvas.
    Image Take() { return std::move(image); }

private:
    void Clear(int x, int y) { std::fill_n(image.At(x, y), 4, uint8_t{0}); }
    Image image;
};

constexpr int size = 16;
constexpr float pivotX = 0.0f;
constexpr float pivotY = 2.0f;

// The values fill the members of Animation by position, so a change to their order in that struct
// must be matched here. The pivot does not depend on the frame size: the 12-pixel mouse and the
// 1-pixel key slice get the same one.
Animation Make(std::string name, std::vector<Image> frames)
{
    return {std::move(name), std::move(frames), 1.0f, pivotX, pivotY};
}

// Face buttons are round, the others (shoulders, triggers, menu buttons) are boxes.
Animation Button(const std::string& name, std::string_view label, Rgb color, bool round)
{
    std::vector<Image> frames;
    for (int pressed = 0; pressed < 2; ++pressed) {
        Canvas c(size, size);
        // The pressed frame keeps its outline in place; only the fill darkens, while the label
        // dims and moves down one row, from 5 to 6.
        const Rgb fill = pressed ? color.Scaled(55) : color;
        if (round) {
            c.Disc(size, size, size, white.Scaled(80));
            c.Disc(size, size, size - 2, fill);
        } else {
            c.RoundedBox(0, 2, size, size - 4, fill, white.Scaled(80));
        }
        c.Text(label, size / 2, 5 + pressed, pressed ? white.Scaled(70) : white);
        frames.push_back(c.Take());
    }
    return Make(name, std::move(frames));
}

// Arms: 0 left, 1 up, 2 right, 3 down.
void DPadArm(Canvas& c, int arm, Rgb color)
{
    // Each rectangle is one arm of the inner cross that DPadFrame paints, without the 4 × 4 centre
    // at 6 to 9, so lighting an arm leaves both the centre and the outline as they were.
    switch (arm) {
    case 0: c.Rect(1, 6, 5, 4, color); break;
    case 1: c.Rect(6, 1, 4, 5, color); break;
    case 2: c.Rect(10, 6, 5, 4, color); break;
    default: c.Rect(6, 10, 4, 5, color); break;
    }
}

Image DPadFrame(Rgb color, int lit, bool pressed)
{
    Canvas c(size, size);
    // The cross is painted twice, six pixels wide and then four wide and one pixel shorter at each
    // end, which leaves a one-pixel outline. A negative `lit` lights no arm.
    c.Rect(5, 0, 6, 16, white.Scaled(80));
    c.Rect(0, 5, 16, 6, white.Scaled(80));
    c.Rect(6, 1, 4, 14, color);
    c.Rect(1, 6, 14, 4, color);
    if (lit >= 0)
        DPadArm(c, lit, pressed ? white : color.Lighter());
    return c.Take();
}

// A pad with every direction: `frames` frames, frame k showing direction k mod 4.
Animation DPad(const std::string& name, Rgb color, int frames, bool pressed)
{
    std::vector<Image> images;
    for (int k = 0; k < frames; ++k)
        images.push_back(DPadFrame(color, k % 4, pressed));
    return Make(name, std::move(images));
}

// One direction only: released, then pressed.
Animation DPadDirection(const std::string& name, Rgb color, int arm)
{
    return Make(name, {DPadFrame(color, arm, false), DPadFrame(color, arm, true)});
}

Animation Stick(const std::string& name, std::string_view label, Rgb color, bool moved)
{
    static constexpr int dx[] = {-1, 0, 1, 0};
    static constexpr int dy[] = {0, -1, 0, 1};
    std::vector<Image> frames;
    for (int k = 0; k < 4; ++k) {
        Canvas c(size, size);
        c.Disc(size, size, size, white.Scaled(80));
        c.Disc(size, size, size - 2, color.Scaled(60));
        const int shift = moved ? 3 : 0;
        // Disc works in half pixels and Text in whole ones, hence the factor 2 here only. For k =
        // 0 and a shift of 3 the knob's centre is at 10 half pixels, which is 5 pixels, and the
        // label is centred on 5 as well. Without a shift all four frames are the same.
        c.Disc(size + 2 * dx[k] * shift, size + 2 * dy[k] * shift, 9, moved ? white : color);
        c.Text(label, size / 2 + dx[k] * shift, 6 + dy[k] * shift, moved ? black : white);
        frames.push_back(c.Take());
    }
    return Make(name, std::move(frames));
}

// 0 left, 1 middle, 2 right, 3 fourth, 4 fifth, -1 none (movement).
Animation Mouse(const std::string& name, int button, bool pressed)
{
    Canvas c(12, size);
    c.RoundedBox(0, 0, 12, size, neutralColor, white.Scaled(80));
    c.Rect(1, 6, 10, 1, white.Scaled(80));
    // This divider in column 6 and the line in row 6 bound the two upper buttons: left fills
    // columns 1 to 5, right 7 to 10. The middle mark covers columns 5 to 7 and so must be painted
    // after the divider.
    c.Rect(6, 1, 1, 5, white.Scaled(80));
    const Rgb mark = pressed ? white : neutralColor.Lighter();
    switch (button) {
    case 0: c.Rect(1, 1, 5, 5, mark); break;
    case 1: c.Rect(5, 2, 3, 3, mark); break;
    case 2: c.Rect(7, 1, 4, 5, mark); break;
    case 3: c.Text("4", 6, 9, mark); break;
    case 4: c.Text("5", 6, 9, mark); break;
    default: c.Text("M", 6, 9, white); break;
    }
    return Make(name, {c.Take()});
}

// Left end, middle slice, right end of a key cap.
Animation KeyCap(const std::string& name, bool pressed, bool space)
{
    const Rgb face = space ? keyColor.Scaled(85) : keyColor;
    const Rgb fill = pressed ? face.Scaled(60) : face;
    const Rgb edge = pressed ? face.Scaled(35) : face.Scaled(50);
    const int top = pressed ? 1 : 0;
    Canvas left(4, size), mid(1, size), right(4, size);
    for (Canvas* piece : {&left, &mid, &right}) {
        const int w = piece == &mid ? 1 : 4;
        // The edge colour fills the piece first and the face then leaves one edge row above and
        // two below. Released, the face covers rows 1 to 13; pressed, rows 2 to 13 with row 0 left
        // unpainted. The bottom thus stays put while the top sinks by one row.
        piece->Rect(0, top, w, size - top, edge);
        piece->Rect(0, top + 1, w, size - top - 3, fill);
    }
    // Only the outer pieces get a side edge, painted after the face because it covers the face's
    // outer column. The middle slice has none, so it can be stretched without showing seams.
    left.Rect(0, top, 1, size - top, edge);
    right.Rect(3, top, 1, size - top, edge);
    return Make(name, {left.Take(), mid.Take(), right.Take()});
}

} // namespace

std::vector<Animation> ButtonGlyphAnimations()
{
    std::vector<Animation> all;
    struct Family {
        std::string prefix;
        Rgb color;
    };
    const Family families[] = {{"xbox_", xboxColor}, {"ps_", psColor}, {"ns_", nintendoColor}};
    struct Named {
        std::string_view suffix, label;
        bool round;
    };
    const Named buttons[] = {
        {"rb", "RB", false}, {"lb", "LB", false},   {"rt", "RT", false},        {"lt", "LT", false},
        {"start", "ST", false}, {"back", "BK", false}, {"a", "A", true},      {"b", "B", true},
        {"x", "X", true},       {"y", "Y", true},      {"home", "H", true},   {"ls_button", "LS", true},
        {"rs_button", "RS", true},
    };
    // The name is the family prefix plus the suffix, so a new row in `buttons` adds one animation
    // to each of the three families.
    for (const Family& family : families)
        for (const Named& button : buttons)
            all.push_back(Button(family.prefix + std::string(button.suffix), button.label, family.color, button.round));
    all.push_back(Button("nintendo_start", "ST", nintendoColor, false));
    all.push_back(Button("nintendo_select", "SE", nintendoColor, false));

    for (const Family& family : {families[0], families[1]}) {
        all.push_back(DPad(family.prefix + "dpad_released", family.color, 4, false));
        // Frame 4 lights the left arm again, since 4 % 4 is 0.
        all.push_back(DPad(family.prefix + "dpad", family.color, 5, true));
    }
    // This family gets one animation per direction instead of a whole pad. The names must follow
    // the arm numbers: left, up, right, down.
    const char* nsArms[] = {"ns_dpad_l", "ns_dpad_u", "ns_dpad_r", "ns_dpad_d"};
    for (int arm = 0; arm < 4; ++arm)
        all.push_back(DPadDirection(nsArms[arm], nintendoColor, arm));

    for (const auto& [prefix, color] : {std::pair{std::string("xbox_"), xboxColor}, std::pair{std::string(), neutralColor}})
        for (const auto& [side, label] : {std::pair{"left", "L"}, std::pair{"right", "R"}}) {
            all.push_back(Stick(prefix + side + "_stick_released", label, color, false));
            all.push_back(Stick(prefix + side + "_stick", label, color, true));
        }

    all.push_back(Mouse("mouse_move", -1, false));
    const char* mouseButtons[] = {"left", "middle", "right", "b4", "b5"};
    for (int b = 0; b < 5; ++b) {
        all.push_back(Mouse(std::string("mouse_") + mouseButtons[b] + "_released", b, false));
        all.push_back(Mouse(std::string("mouse_") + mouseButtons[b], b, true));
    }

    all.push_back(KeyCap("key_released", false, false));
    all.push_back(KeyCap("key_pressed", true, false));
    all.push_back(KeyCap("key_released_space", false, true));
    all.push_back(KeyCap("key_pressed_space", true, true));
    return all;
}

} // namespace SheetPacker
