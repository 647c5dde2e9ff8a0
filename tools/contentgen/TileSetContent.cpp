/*
 * Builds the tile sheet picture and the Tiled JSON text from the static table in Tiles().
 * TileSetPicture passes each row to DrawTile, which paints it into the 16 by 16 pixel slot that
 * the row's id selects. TileSetJson walks the same rows and writes ids, flags and collision
 * shapes. Solid, sloped, ledge and water tiles are painted from the outline that the JSON exports,
 * while pipes, ladders, overlays and occlusion have their own pixel patterns. Neither function
 * changes the table, so they can run in either order.
 */
#include "TileSetContent.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace ContentGenerator {

namespace {

// Coordinates are pixels from the tile's own top-left corner with y growing downwards, so {0, 16}
// is the bottom-left corner.
struct Point {
    float x, y;
};

enum class Look { Rock, Floor, Slope, Platform, Pipe, Water, Ladder, Overlay, Occlusion };

// The helpers below fill this by position, so reordering the fields changes what their braces
// mean. When `rect` is true it takes precedence: Outline and TileSetJson both test it before they
// look at `polygon`.
struct TileDef {
    int id;
    const char* type;
    Look look;
    std::vector<Point> polygon; // empty with `rect` false: no collision
    bool rect = false;
    Point rectAt{0, 0};
    Point rectSize{16, 16};
    bool platform = false, climb = false, overlay = false, pipe = false;
    int pipeMask = 0; // 1 left, 2 up, 4 right, 8 down
};

TileDef Full(int id, const char* type, Look look) { return {id, type, look, {}, true}; }

// The `platform` argument decides two things at once, the look that is drawn and the flag that is
// exported, so they can't disagree for a slope.
TileDef Slope(int id, const char* type, std::vector<Point> polygon, bool platform)
{
    TileDef t{id, type, platform ? Look::Platform : Look::Slope, std::move(polygon)};
    t.platform = platform;
    return t;
}

// Only the top 4 of the 16 pixel rows collide, and DrawTile fills only that strip because it
// paints from the same rectangle.
TileDef Ledge(int id, const char* type)
{
    TileDef t{id, type, Look::Platform, {}, true, {0, 0}, {16, 4}};
    t.platform = true;
    return t;
}

TileDef Pipe(int id, const char* type, int mask)
{
    TileDef t = Full(id, type, Look::Pipe);
    t.pipe = true;
    t.pipeMask = mask;
    return t;
}

// Leaves `rect` false and the polygon empty, so these tiles export no collision object. DrawTile's
// default branch would paint nothing for them, which is why their looks have branches of their
// own.
TileDef Flagged(int id, const char* type, Look look, bool climb, bool overlay)
{
    TileDef t{id, type, look, {}};
    t.climb = climb;
    t.overlay = overlay;
    return t;
}

const std::vector<TileDef>& Tiles()
{
    // Built once, on the first call, and shared by reference afterwards. The id, not the position
    // in this list, selects the slot in the picture, so gaps are fine (35 is followed by 255). Ids
    // must stay unique and within 0 to 255, the slots of a 16 by 16 sheet.
    static const std::vector<TileDef> tiles = {
        Full(0, "SOLID", Look::Rock),
        Full(1, "FLOOR", Look::Floor),
        Full(2, "CEILING", Look::Rock),
        Full(3, "WALL_LEFT", Look::Rock),
        Full(4, "WALL_RIGHT", Look::Rock),
        Full(5, "CORNER_UL", Look::Floor),
        Full(6, "CORNER_UR", Look::Floor),
        Full(7, "CORNER_DL", Look::Rock),
        Full(8, "CORNER_DR", Look::Rock),
        Slope(9, "PLATFORM_SLOPE_45_L", {{0, 16}, {16, 0}, {16, 16}}, true),
        Slope(10, "PLATFORM_SLOPE_45_R", {{0, 0}, {16, 16}, {0, 16}}, true),
        Slope(11, "PLATFORM_SLOPE_27_L_A", {{0, 16}, {16, 8}, {16, 16}}, true),
        Slope(12, "PLATFORM_SLOPE_27_L_B", {{0, 8}, {16, 0}, {16, 16}, {0, 16}}, true),
        Slope(13, "PLATFORM_SLOPE_27_R_A", {{0, 8}, {16, 16}, {0, 16}}, true),
        Slope(14, "PLATFORM_SLOPE_27_R_B", {{0, 0}, {16, 8}, {16, 16}, {0, 16}}, true),
        Ledge(15, "PLATFORM_MID"),
        Ledge(16, "PLATFORM_LEFT"),
        Ledge(17, "PLATFORM_RIGHT"),
        Pipe(18, "PIPES_LR", 1 | 4),
        Pipe(19, "PIPES_UD", 2 | 8),
        Pipe(20, "PIPES_C1", 2 | 1),
        Pipe(21, "PIPES_C2", 8 | 1),
        Pipe(22, "PIPES_C3", 8 | 4),
        Pipe(23, "PIPES_C4", 2 | 4),
        Pipe(24, "PIPES_CROSS", 15),
        Pipe(25, "PIPES_ENDING", 4),
        Full(26, "WATER_BLOCK", Look::Water),
        Flagged(27, "LADDER", Look::Ladder, true, false),
        Flagged(28, "OVERLAY_SOLID", Look::Overlay, false, true),
        Flagged(29, "OVERLAY_FLOOR", Look::Overlay, false, true),
        Slope(30, "SLOPE_45_FL", {{0, 16}, {16, 0}, {16, 16}}, false),
        Slope(31, "SLOPE_45_FR", {{0, 0}, {16, 16}, {0, 16}}, false),
        // Junctions: a flow entering through the stem splits along the bar.
        Pipe(32, "PIPES_CR1", 1 | 4 | 8),
        Pipe(33, "PIPES_CR2", 2 | 8 | 4),
        Pipe(34, "PIPES_CR3", 1 | 4 | 2),
        Pipe(35, "PIPES_CR4", 2 | 8 | 1),
        Flagged(255, "OCCLUSION", Look::Occlusion, false, false),
    };
    return tiles;
}

// Even-odd test of a pixel's centre against the outline.
bool Inside(const std::vector<Point>& polygon, float x, float y)
{
    // Each edge crossed to the right of the point flips the answer. For the triangle (0,16),
    // (16,0), (16,16) and the point (8.5, 8.5), the diagonal crosses that height at x = 7.5 and
    // doesn't count, the right side at x = 16 does, so one flip leaves the point inside.
    bool inside = false;
    for (std::size_t i = 0, j = polygon.size() - 1; i < polygon.size(); j = i++) {
        const Point a = polygon[i], b = polygon[j];
        // The first test also skips horizontal edges, whose ends lie on the same side of y, so the
        // division never sees b.y equal to a.y.
        if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside;
}

std::vector<Point> Outline(const TileDef& t)
{
    // A tile with neither a rectangle nor a polygon yields an empty outline here, and DrawTile
    // checks for that.
    if (!t.rect)
        return t.polygon;
    const Point p = t.rectAt, s = t.rectSize;
    return {{p.x, p.y}, {p.x + s.x, p.y}, {p.x + s.x, p.y + s.y}, {p.x, p.y + s.y}};
}

struct Rgb {
    uint8_t r, g, b;
};

Rgb Shade(Rgb c, int amount)
{
    // The sum is an int, so 250 + 30 clamps to 255 instead of wrapping round to 24.
    auto f = [&](uint8_t v) { return static_cast<uint8_t>(std::clamp(v + amount, 0, 255)); };
    return {f(c.r), f(c.g), f(c.b)};
}

// A fixed per-pixel grain, so the same tile always gets the same texture.
int Grain(int x, int y)
{
    // The arithmetic is unsigned on purpose: these products overflow, which wraps for uint32_t but
    // would be undefined for int.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    // Keeps four bits, 0 to 15, and shifts them to the range -8 to 7, so the grain both darkens
    // and lightens.
    return static_cast<int>((h ^ (h >> 16)) & 15) - 8;
}

void DrawTile(Picture& picture, const TileDef& t)
{
    // The top-left pixel of the slot: id 18 is column 2, row 1, hence (32, 16), and id 255 lands
    // at (240, 240).
    const int ox = (t.id % tileSetTiles) * 16, oy = (t.id / tileSetTiles) * 16;
    auto put = [&](int x, int y, Rgb c) { picture.Set(ox + x, oy + y, c.r, c.g, c.b); };
    const std::vector<Point> outline = Outline(t);
    Rgb base{96, 88, 84};
    switch (t.look) {
    case Look::Floor: base = {110, 98, 80}; break;
    case Look::Slope: base = {100, 92, 86}; break;
    case Look::Platform: base = {140, 112, 70}; break;
    case Look::Pipe: base = {70, 90, 96}; break;
    case Look::Water: base = {40, 80, 150}; break;
    case Look::Overlay: base = {90, 120, 70}; break;
    default: break;
    }
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) {
            const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
            switch (t.look) {
            case Look::Ladder:
                // Two rails at columns 3 and 12, with rungs between them where y % 5 is 2, that is
                // rows 2, 7 and 12.
                if (x == 3 || x == 12 || (y % 5 == 2 && x > 3 && x < 12))
                    put(x, y, {150, 120, 70});
                break;
            case Look::Overlay:
                // Grain above 2 means 3 to 7, 5 of the 16 possible values, so the cover is
                // speckled with gaps. Id 28 is covered over its full height, the other overlay
                // tile only in its top five rows. Swapping the arguments for the shade gives it a
                // pattern separate from the one that chose the pixels.
                if (Grain(x + ox, y + oy) > 2 && (t.id == 28 || y < 5))
                    put(x, y, Shade(base, Grain(y, x)));
                break;
            case Look::Occlusion:
                if ((x + y) % 4 == 0)
                    put(x, y, {30, 30, 36});
                break;
            case Look::Pipe: {
                // `h` and `v` are 8 pixel wide bands through the middle of the tile. Each mask bit
                // opens one half of a band, so mask 3 draws the left and upper arms.
                const bool h = y >= 4 && y < 12, v = x >= 4 && x < 12;
                const bool left = (t.pipeMask & 1) && x < 8, right = (t.pipeMask & 4) && x >= 8;
                const bool up = (t.pipeMask & 2) && y < 8, down = (t.pipeMask & 8) && y >= 8;
                // The last term fills the central square for whatever mask is set, which joins the
                // arms and gives a pipe end its stub.
                const bool arm = (h && (left || right)) || (v && (up || down)) || (h && v);
                put(x, y, arm ? Shade(base, (y == 4 || y == 11 || x == 4 || x == 11) ? 40 : 10) : Shade(base, -40));
                break;
            }
            default:
                if (!outline.empty() && Inside(outline, cx, cy)) {
                    // A pixel belongs to the lit top edge when the point two pixels above it is
                    // outside the outline. On a full floor tile rows 0 and 1 test at -1.5 and -0.5
                    // and are lit, while row 2 tests at 0.5 and isn't. On slopes the same test
                    // makes the light follow the incline.
                    const bool top = (t.look == Look::Floor || t.look == Look::Platform) && !Inside(outline, cx, cy - 2.0f);
                    put(x, y, Shade(base, Grain(x + ox, y + oy) + (top ? 30 : 0)));
                }
                break;
            }
        }
}

void AppendNumber(std::string& out, float v)
{
    char text[32];
    // "%g" drops trailing zeros, so 16 is written as "16" where std::to_string would give
    // "16.000000".
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    out += text;
}

} // namespace

Picture TileSetPicture()
{
    Picture picture(tileSetTiles * 16, tileSetTiles * 16);
    // DrawTile skips pixels outside a tile's shape and the table leaves many slots unused, so
    // whatever isn't painted keeps zero in all four channels.
    std::fill(picture.rgba.begin(), picture.rgba.end(), uint8_t{0});
    for (const TileDef& t : Tiles())
        DrawTile(picture, t);
    return picture;
}

std::string TileSetJson()
{
    // The sizes and counts here are literal text. They have to be changed by hand along with
    // `tileSetTiles` and the 16 pixel tile size. ToolFiles also searches for the exact "image"
    // field.
    std::string out = "{\"columns\":16,\"image\":\"tiles.png\",\"imageheight\":256,\"imagewidth\":256,\"margin\":0,"
                      "\"name\":\"tiles\",\"spacing\":0,\"tilecount\":256,\"tiledversion\":\"1.8.2\",\"tileheight\":16,"
                      "\"tiles\":[\n";
    bool first = true;
    for (const TileDef& t : Tiles()) {
        out += first ? " " : ",\n ";
        first = false;
        out += "{\"id\":" + std::to_string(t.id);
        std::vector<std::pair<const char*, bool>> flags = {
            {"CanClimb", t.climb}, {"IsPipe", t.pipe}, {"Overlay", t.overlay}, {"Platform", t.platform}};
        std::string properties;
        // Only flags that are set get written, and a tile with none gets no "properties" key at
        // all.
        for (const auto& [name, on] : flags)
            if (on)
                properties += std::string(properties.empty() ? "" : ",") + "{\"name\":\"" + name +
                              "\",\"type\":\"bool\",\"value\":true}";
        if (!properties.empty())
            out += ",\"properties\":[" + properties + "]";
        // Collision is one object per tile: a rectangle with a size, or a polygon anchored at 0,0
        // whose points are already tile-local. Tiles without a shape, such as the ladder, skip the
        // group.
        if (t.rect || !t.polygon.empty()) {
            out += ",\"objectgroup\":{\"draworder\":\"index\",\"name\":\"\",\"objects\":[{\"id\":1,\"name\":\"\","
                   "\"rotation\":0,\"type\":\"\",\"visible\":true,";
            if (t.rect) {
                out += "\"x\":";
                AppendNumber(out, t.rectAt.x);
                out += ",\"y\":";
                AppendNumber(out, t.rectAt.y);
                out += ",\"width\":";
                AppendNumber(out, t.rectSize.x);
                out += ",\"height\":";
                AppendNumber(out, t.rectSize.y);
            } else {
                out += "\"x\":0,\"y\":0,\"width\":0,\"height\":0,\"polygon\":[";
                for (std::size_t i = 0; i < t.polygon.size(); ++i) {
                    out += i ? ",{\"x\":" : "{\"x\":";
                    AppendNumber(out, t.polygon[i].x);
                    out += ",\"y\":";
                    AppendNumber(out, t.polygon[i].y);
                    out += "}";
                }
                out += "]";
            }
            out += "}],\"opacity\":1,\"type\":\"objectgroup\",\"visible\":true,\"x\":0,\"y\":0}";
        }
        out += ",\"type\":\"" + std::string(t.type) + "\"}";
    }
    out += "\n],\"tilewidth\":16,\"type\":\"tileset\",\"version\":\"1.8\"}\n";
    return out;
}

} // namespace ContentGenerator
