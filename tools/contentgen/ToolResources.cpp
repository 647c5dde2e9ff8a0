/*
 * Produces the files for the editor and for a new project as name and byte pairs, without touching
 * the disk. Canvas is a small RGBA painter, and Backdrop draws the scene that the icon, logo,
 * sample image and menu picture share at their own sizes. Encode turns those into BMP or PNG
 * bytes. ToolFiles gathers them, adds the tile set from TileSetContent under another picture name,
 * and writes one JSON template for each row of `objectTemplates`. A failure throws, so the caller
 * gets the whole list or nothing.
 */
#include "ToolResources.h"

#include "TileSetContent.h"

#include <stb_image_write.h>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace ContentGenerator {

namespace {

// Pixels are stored top row first, four bytes each, and start fully transparent.
struct Canvas {
    int width;
    int height;
    std::vector<std::uint8_t> rgba;

    // The cast comes first so that the whole product is computed as size_t rather than int.
    Canvas(int width, int height) : width(width), height(height), rgba(static_cast<std::size_t>(width) * height * 4, 0) {}

    void Put(int x, int y, int r, int g, int b, int a = 255)
    {
        // Pixels outside the canvas are dropped, so shapes may overlap the edge and callers
        // needn't clip. Colours are clamped below for the same convenience.
        if (x < 0 || y < 0 || x >= width || y >= height)
            return;
        std::uint8_t* p = &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
        p[0] = static_cast<std::uint8_t>(std::clamp(r, 0, 255));
        p[1] = static_cast<std::uint8_t>(std::clamp(g, 0, 255));
        p[2] = static_cast<std::uint8_t>(std::clamp(b, 0, 255));
        p[3] = static_cast<std::uint8_t>(std::clamp(a, 0, 255));
    }

    // Draws opaque pixels through Put, which clips them; a width or height of zero or less draws
    // nothing.
    void Fill(int x0, int y0, int w, int h, int r, int g, int b)
    {
        for (int y = y0; y < y0 + h; ++y)
            for (int x = x0; x < x0 + w; ++x)
                Put(x, y, r, g, b);
    }
};

// A dusk-blue gradient with a moon and a stepped skyline: the game's look in a few shapes.
void Backdrop(Canvas& c)
{
    for (int y = 0; y < c.height; ++y) {
        // Runs from 0 on the top row to 255 on the bottom one, which takes the colour from (18,
        // 22, 48) to (60, 73, 133). The max keeps a canvas one pixel high from dividing by zero.
        const int t = y * 255 / std::max(1, c.height - 1);
        for (int x = 0; x < c.width; ++x)
            c.Put(x, y, 18 + t / 6, 22 + t / 5, 48 + t / 3);
    }
    // The moon scales with the height: on the 640 by 360 menu its radius is 60 around (480, 120).
    // The minimum of 4 keeps it visible on small canvases.
    const int radius = std::max(4, c.height / 6);
    const int cx = c.width * 3 / 4;
    const int cy = c.height / 3;
    for (int y = -radius; y <= radius; ++y)
        for (int x = -radius; x <= radius; ++x)
            if (x * x + y * y <= radius * radius)
                c.Put(cx + x, cy + y, 232, 226, 196);
    // Gives 32 columns on wide canvases. On the 32 pixel icon the division yields 1, so the
    // minimum makes it 16 columns of 2 pixels instead.
    const int block = std::max(2, c.width / 32);
    for (int i = 0; i * block < c.width; ++i) {
        // The remainder steps through 4, 6, 1, 3, 5, 0, 2 and repeats, so the skyline looks
        // irregular but is the same on each run. At height 360 the first block is 72 + 4 * 360 /
        // 28 = 123 pixels high. Multiplying before dividing matters, since 4 / 28 would be 0 in
        // integers.
        const int h = c.height / 5 + ((i * 37 + 11) % 7) * c.height / 28;
        c.Fill(i * block, c.height - h, block, h, 12, 14, 26);
    }
}

std::vector<std::uint8_t> Encode(const Canvas& c, bool bmp)
{
    std::vector<std::uint8_t> bytes;
    // stb_image_write may deliver the file in several pieces, so each call appends. The lambda
    // must stay free of captures to convert to a C function pointer, and the vector therefore
    // travels through `context`.
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* p = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), p, p + size);
    };
    // Only the PNG writer takes a row stride, given in bytes: the width times four.
    const int ok = bmp ? stbi_write_bmp_to_func(append, &bytes, c.width, c.height, 4, c.rgba.data())
                       : stbi_write_png_to_func(append, &bytes, c.width, c.height, 4, c.rgba.data(), c.width * 4);
    if (!ok)
        throw std::runtime_error("stb_image_write could not encode a picture");
    return bytes;
}

Canvas Icon()
{
    Canvas c(32, 32);
    Backdrop(c);
    // The one-pixel frame goes on after the backdrop, which would otherwise paint over it. The 32
    // and 31 here follow the canvas size above.
    for (int i = 0; i < 32; ++i) {
        c.Put(i, 0, 90, 200, 220);
        c.Put(i, 31, 90, 200, 220);
        c.Put(0, i, 90, 200, 220);
        c.Put(31, i, 90, 200, 220);
    }
    return c;
}

Canvas Logo()
{
    Canvas c(512, 96);
    Backdrop(c);
    // A row of bars under the title area, so an empty logo still reads as one.
    for (int i = 0; i < 12; ++i)
        c.Fill(32 + i * 20, 60, 12, 16, 90 + i * 10, 200, 220);
    return c;
}

// The new project's object templates: Tiled templates of one object each, named by their
// group folder, in the game's object types with a starting size.
struct ObjectTemplate {
    const char* folder;
    const char* name;
    const char* type;
    int width;
    int height;
    // Tiled properties the template sets, as (name, type, value) rows; none: the type's defaults.
    struct Property {
        const char* name;
        const char* type;
        // Copied into the JSON as it stands, so a string value has to carry its own quotes while a
        // number or a bool goes without.
        const char* value;
    };
    // Not owned: it must point to data that outlives the row, as the namespace-scope `flameTurret`
    // does. `propertyCount` has to match the length of that array, because nothing else marks its
    // end.
    const Property* properties = nullptr;
    int propertyCount = 0;
};

// The flame turret: a turret of the FLAME projectile type (its angles in the map's big degrees
// keep the type's defaults).
constexpr ObjectTemplate::Property flameTurret[] = {{"ProjectileType", "string", "\"FLAME\""}};

// Folder and name together form the output path, so each pair must be unique. The folder may hold
// several levels separated by slashes. Rows that stop after the height get a null pointer and a
// count of 0, meaning no properties. The strings go into the JSON unescaped, so they can't contain
// quotes or backslashes.
constexpr ObjectTemplate objectTemplates[] = {
    {"decoration/general", "default_light", "Light", 32, 32},
    {"decoration/general", "parallax", "Parallax", 320, 180},
    {"decoration/plants", "seaweed", "Verlet_Plant", 16, 48},
    {"decoration/plants", "shrub1", "Simple_Plant", 16, 16},
    {"decoration/plants", "shrub2", "Simple_Plant", 32, 16},
    {"decoration/plants", "simple_plant", "Simple_Plant", 16, 32},
    {"decoration/plants", "tentacle", "Growing_Tentacle", 16, 48},
    {"decoration/plants", "vine", "Verlet_Plant", 16, 64},
    {"decoration/tech", "cord", "Verlet", 16, 64},
    {"decoration/tech", "dot_matrix_display", "Dot_Matrix_Display", 64, 16},
    {"decoration/tech", "fan", "Destructible", 32, 32},
    {"decoration/tech", "lamp", "Lamp", 16, 16},
    {"decoration/tech", "lamp_back_ground_tiny", "Lamp", 8, 8},
    {"decoration/tech", "lamp_background", "Lamp", 32, 32},
    {"decoration/tech", "large_chain", "Verlet", 16, 96},
    {"destructible", "cabinet", "Destructible", 32, 32},
    {"destructible", "destructible", "Destructible", 16, 16},
    {"destructible", "drawer", "Destructible", 32, 16},
    {"destructible", "empty_jar", "Destructible", 16, 16},
    {"destructible", "lab_burner", "Destructible", 16, 16},
    {"destructible", "lab_glassware", "Destructible", 16, 16},
    {"destructible", "lab_microscope", "Destructible", 16, 16},
    {"destructible", "lab_tube_rack", "Destructible", 16, 16},
    {"destructible", "locker", "Destructible", 16, 48},
    {"destructible", "mainframe", "Destructible", 32, 48},
    {"destructible", "office_desk", "Destructible", 48, 24},
    {"destructible", "sink", "Destructible", 24, 24},
    {"destructible", "toilet", "Destructible", 16, 24},
    {"destructible", "tv_all", "Destructible", 32, 24},
    {"destructible", "tv_code", "Destructible", 32, 24},
    {"destructible", "tv_info_news", "Destructible", 32, 24},
    {"destructible", "tv_noise", "Destructible", 32, 24},
    {"destructible", "tv_stock", "Destructible", 32, 24},
    {"destructible", "urinal", "Destructible", 16, 24},
    {"destructible", "vending_machine", "Destructible", 32, 48},
    {"enemies/humans", "assault_rifle_human", "Human", 16, 32},
    {"enemies/humans", "corpse", "Human_Corpse", 32, 16},
    {"enemies/humans", "flamethrower_human", "Human", 16, 32},
    {"enemies/humans", "pistol_human", "Human", 16, 32},
    {"enemies/humans", "unarmed_human", "Human", 16, 32},
    {"enemies/robots", "drone_seating", "Sentry_Seating", 32, 16},
    {"enemies/robots", "mech_left", "Mech", 48, 64},
    {"enemies/robots", "mech_right", "Mech", 48, 64},
    {"enemies/robots", "missile_tank", "Missile_Tank", 96, 48},
    {"enemies/robots", "scout_drone", "Scout_Drone", 16, 16},
    {"enemies/robots", "turret", "Turret", 32, 32},
    {"enemies/robots", "turret_flame", "Turret", 32, 32, flameTurret, 1},
    {"flow", "cocoon", "Cocoon", 32, 32},
    {"flow", "door", "Door", 16, 64},
    {"flow", "elevator", "Elevator", 64, 96},
    {"flow", "elevator_left_closed", "Elevator", 64, 96},
    {"flow", "elevator_right_closed", "Elevator", 64, 96},
    {"flow", "floodgate_horizontal", "Floodgate", 64, 16},
    {"flow", "floodgate_vertical", "Floodgate", 16, 64},
    {"flow", "jammer", "Jammer", 32, 32},
    {"flow", "jammer_receiver", "Jammer_Receiver", 16, 16},
    {"flow", "laser_down", "Laser_Beam", 16, 16},
    {"flow", "laser_left", "Laser_Beam", 16, 16},
    {"flow", "laser_right", "Laser_Beam", 16, 16},
    {"flow", "laser_up", "Laser_Beam", 16, 16},
    {"flow", "lever_left", "Switch", 16, 16},
    {"flow", "lever_right", "Switch", 16, 16},
    {"flow", "nuclear_core_dispenser", "Nuclear_Core_Dispenser", 32, 48},
    {"flow", "nuclear_generator", "Nuclear_Generator", 64, 64},
    {"flow", "obstacle", "Obstacle", 32, 32},
    {"flow", "palm_reader", "Palm_Reader", 16, 16},
    {"flow", "palm_scanner", "Palm_Scanner", 16, 16},
    {"flow", "plain_door", "Plain_Door", 16, 64},
    {"flow", "portal", "Portal", 32, 64},
    {"flow", "power_node", "Power_Node", 16, 16},
    {"flow", "rivet_bottom", "Rivet", 16, 16},
    {"flow", "rivet_left", "Rivet", 16, 16},
    {"flow", "rivet_right", "Rivet", 16, 16},
    {"flow", "rivet_top", "Rivet", 16, 16},
    {"flow", "sequence_entrance", "Sequence_Entrance", 32, 64},
    {"flow", "switch", "Switch", 16, 16},
    {"flow", "trigger", "Tooltip_Trigger", 64, 64},
    {"flow", "turbine", "Turbine", 64, 64},
    {"flow", "window", "Glass_Wall", 16, 64},
    {"fluids", "water", "Water", 128, 64},
    {"fog", "clouds", "Fog", 256, 64},
    {"fog", "eternal_fog", "Eternal_Fog", 256, 128},
    {"fog", "fog", "Fog", 256, 128},
    {"fog", "rain", "Rain_Splashes", 256, 256},
    {"interactions", "examine", "Generic_Interaction", 32, 32},
    {"interactions", "no_animation", "Generic_Interaction", 32, 32},
    {"interactions", "open", "Generic_Interaction", 32, 32},
    {"interactions", "pick_up", "Generic_Interaction", 32, 32},
    {"interactions", "pull", "Generic_Interaction", 32, 32},
    {"monster", "monster_3_nodes", "Monster", 32, 32},
    {"progress", "goal", "Goal", 32, 64},
    {"progress", "hive_checkpoint", "Hive_Place", 48, 48},
    {"progress", "upgrade_container", "Upgrade_Container", 32, 32},
    {"system", "chamber", "Chamber", 640, 360},
    {"system", "marker", "Marker", 0, 0},
    {"traps", "sticky_bomb", "Sticky_Bomb", 8, 8},
    {"utils", "nuclear_core", "Nuclear_Core", 16, 16},
};

// In the form of the game's own Content/Templates files; a marker is a point.
std::string TemplateJson(const ObjectTemplate& t)
{
    // Both sides must be zero: the 0 by 0 "marker" row becomes a point, while a row with only one
    // zero side would still be written as a flat rectangle.
    const bool point = t.width == 0 && t.height == 0;
    std::string text = "{\n \"object\": {\n  \"type\": \"";
    text += t.type;
    text += "\",\n  \"name\": \"";
    text += t.name;
    text += "\",\n  \"width\": " + std::to_string(t.width) + ",\n  \"height\": " + std::to_string(t.height) +
            ",\n  \"visible\": true";
    if (point)
        text += ",\n  \"point\": true";
    // With no properties the key is left out altogether rather than written as an empty list.
    if (t.propertyCount > 0) {
        text += ",\n  \"properties\": [";
        for (int i = 0; i < t.propertyCount; ++i) {
            const ObjectTemplate::Property& p = t.properties[i];
            // The name and type get their quotes here but the value doesn't. For the flame turret
            // the last line therefore reads "value": "FLAME", with the quotes coming from the
            // table.
            text += std::string(i == 0 ? "" : ",") + "\n   {\n    \"name\": \"" + p.name + "\",\n    \"type\": \"" + p.type +
                    "\",\n    \"value\": " + p.value + "\n   }";
        }
        text += "\n  ]";
    }
    text += "\n },\n \"type\": \"template\"\n}\n";
    return text;
}

} // namespace

// Lets code outside this file learn the number of templates while the table itself stays private.
// ToolFiles returns that many files plus the six it adds by name.
std::size_t ObjectTemplateCount()
{
    return std::size(objectTemplates);
}

namespace {

} // namespace

// The names are relative paths with forward slashes; choosing a root and writing the bytes is left
// to the caller.
std::vector<GeneratedFile> ToolFiles()
{
    std::vector<GeneratedFile> files;
    files.push_back({"Icon.bmp", Encode(Icon(), true)});
    // Each picture is drawn afresh at its own size rather than scaled, since Backdrop takes its
    // proportions from the canvas.
    Canvas image(512, 512);
    Backdrop(image);
    files.push_back({"Template/image.png", Encode(image, false)});
    files.push_back({"Template/logo.png", Encode(Logo(), false)});
    Canvas menu(640, 360);
    Backdrop(menu);
    files.push_back({"Template/menu.png", Encode(menu, false)});
    // A new project's levels use the game's own tiles; the editor's copy of the picture has its own name.
    files.push_back({"Template/TileSets/tiles-editor.png", EncodePng(TileSetPicture())});
    std::string json = TileSetJson();
    // Must match the text TileSetJson writes, character for character, including the lack of a
    // space after the colon.
    const std::string imageField = "\"image\":\"tiles.png\"";
    const std::size_t at = json.find(imageField);
    // Without this check a change in the JSON's wording would go unnoticed, and the tile set would
    // name a picture that isn't among these files.
    if (at == std::string::npos)
        throw std::runtime_error("the tile set file names no \"tiles.png\"");
    // Only the file name changes. The ids, flags and collision shapes remain those of the game's
    // own tile set, and the new name has to equal the one given to the picture above.
    json.replace(at, imageField.size(), "\"image\":\"tiles-editor.png\"");
    files.push_back({"Template/TileSets/tiles.json", std::vector<std::uint8_t>(json.begin(), json.end())});
    for (const ObjectTemplate& t : objectTemplates) {
        const std::string text = TemplateJson(t);
        // The "turret_flame" row, for example, becomes
        // "Template/Templates/enemies/robots/turret_flame.json". The files follow the order of the
        // table.
        files.push_back({std::string("Template/Templates/") + t.folder + "/" + t.name + ".json",
                         std::vector<std::uint8_t>(text.begin(), text.end())});
    }
    return files;
}

} // namespace ContentGenerator
