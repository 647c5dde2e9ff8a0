/*
 * Packs art into texture sheets and checks the result in two ways: against the files kept under
 * Content/Textures, and with small made-up pictures whose layout can be worked out by hand.
 * Animation lists go through Pack, which gives back the PNG bytes, the raw page and the sheet
 * description, and the tests compare these with files, name lists and expected rectangles. The
 * comparisons with kept files are byte for byte, so a change to the art or the packing makes them
 * fail until scripts/make-sheets is run again. The tests share no state and can run in any order.
 */
#include "ButtonGlyphArt.h"
#include "ContentReader.h"
#include "FontBaker.h"
#include "CreatureArt.h"
#include "HiveArt.h"
#include "MenuArt.h"
#include "GrabArt.h"
#include "CocoonArt.h"
#include "PlaceholderSheets.h"
#include "SequenceArt.h"
#include "SkillArt.h"
#include "UtilitySkillArt.h"
#include "SheetPacker.h"
#include "TestSupport.h"
#include "graphics/sprites/ArrangedSingleSpriteInfoEnumerator.h"
#include "graphics/sprites/SpritesheetFileReader.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <map>
#include <set>

using namespace SheetPacker;

namespace {

// Gives every pixel the same four bytes, while its channels differ from one another. Solid(4, 6,
// 10) is 24 pixels of 10, 11, 12, 13, so a test can tell from one byte both which frame it came
// from and which channel it is.
Image Solid(int w, int h, uint8_t shade)
{
    Image image(w, h);
    // The index modulo 4 is the channel, as rgba holds four bytes per pixel. The sum is cut back
    // to a byte and would wrap past 255, which the shades used here, at most 50, do not reach.
    for (std::size_t i = 0; i < image.rgba.size(); ++i)
        image.rgba[i] = static_cast<uint8_t>(shade + i % 4);
    return image;
}

// Frames the button-glyph table takes from each picture (highest frame index + 1).
std::map<std::string, int> GlyphFramesUsed()
{
    // Starts empty and is filled through operator[], which adds a missing key. A name set twice
    // would therefore keep its last value without complaint.
    std::map<std::string, int> used;
    // Three families times thirteen buttons give 39 names such as "xbox_rb" and "ns_home". The
    // value 2 means that frames 0 and 1 are used.
    for (const char* family : {"xbox_", "ps_", "ns_"})
        for (const char* button : {"rb", "lb", "rt", "lt", "start", "back", "a", "b", "x", "y", "home", "ls_button",
                                   "rs_button"})
            used[std::string(family) + button] = 2;
    // These two come on top of "ns_start" and "ns_back", which the loop above has already added
    // under the family prefix.
    used["nintendo_start"] = used["nintendo_select"] = 2;
    // The released pictures need frames 0 to 3, while the plain ones on the next line need one
    // more, up to frame 4.
    used["xbox_dpad_released"] = used["ps_dpad_released"] = 4;
    used["xbox_dpad"] = used["ps_dpad"] = 5;
    // This family has one picture per arm, "ns_dpad_l" and so on, instead of a single picture with
    // a frame for each state.
    for (const char* arm : {"l", "u", "r", "d"})
        used[std::string("ns_dpad_") + arm] = 2;
    // Two of the sticks carry a family prefix and two do not, so the names are written out in full
    // rather than built from the family list above.
    for (const char* stick : {"xbox_left_stick", "xbox_right_stick", "left_stick", "right_stick"}) {
        used[stick] = 4;
        used[std::string(stick) + "_released"] = 4;
    }
    used["mouse_move"] = 1;
    for (const char* button : {"left", "middle", "right", "b4", "b5"}) {
        used[std::string("mouse_") + button] = 1;
        used[std::string("mouse_") + button + "_released"] = 1;
    }
    // Three frames are the three pieces of a key cap. The test that reads the sheet back also
    // compares the heights of such pieces.
    for (const char* key : {"key_released", "key_pressed", "key_released_space", "key_pressed_space"})
        used[key] = 3;
    return used;
}

} // namespace

TEST(SheetPacker, ButtonsMatchTheCheckedInContentAndRepackIdentically)
{
    // The art is drawn and packed twice from scratch, so a difference between the runs points to
    // output that is not repeatable. Without that property the comparison with the kept files
    // below could fail at random.
    const PackedSheet first = Pack(ButtonGlyphAnimations());
    const PackedSheet second = Pack(ButtonGlyphAnimations());
    EXPECT_EQ(first.png, second.png);
    EXPECT_EQ(first.sheet->SaveToMemory(), second.sheet->SaveToMemory());
    // Both outputs must match, since the rectangles in the .sprites file refer to places in the
    // .png. Comparing the encoded bytes means that a change in PNG compression also fails here,
    // even when the pixels stay the same.
    const auto content = TestSupport::SourceDir() / "Content" / "Textures";
    EXPECT_EQ(first.png, FontBaker::ReadFile(content / "Buttons.png")) << "re-run scripts/make-sheets";
    EXPECT_EQ(first.sheet->SaveToMemory(), FontBaker::ReadFile(content / "Buttons.sprites"))
        << "re-run scripts/make-sheets";
}

TEST(SheetPacker, PlaceholderSheetsMatchTheCheckedInContentAndHoldASprite)
{
    const auto content = TestSupport::SourceDir() / "Content" / "Textures";
    const auto sheets = PlaceholderSheets(TestSupport::SourceDir() / "Content");
    // The count stops the test before the loop, so a sheet that was added or dropped is noticed
    // here. A new sheet also needs its own branch below unless a lone placeholder sprite is all it
    // holds.
    ASSERT_EQ(sheets.size(), 7u);
    for (const auto& [name, animations] : sheets) {
        SCOPED_TRACE(name);
        // The width must be the one the kept sheet was packed with. Another width would change the
        // page and with it both compared files.
        const PackedSheet packed = Pack(animations, PlaceholderPageWidth(name));
        EXPECT_EQ(packed.png, FontBaker::ReadFile(content / (name + ".png"))) << "re-run scripts/make-sheets";
        EXPECT_EQ(packed.sheet->SaveToMemory(), FontBaker::ReadFile(content / (name + ".sprites")))
            << "re-run scripts/make-sheets";
        // Grids and irregular lists are stored apart, so their names are gathered into one vector.
        // Whether a sprite landed in one or the other does not matter to the checks below.
        std::vector<std::string> names;
        for (const auto& grid : packed.sheet->sprites)
            names.push_back(grid->name);
        for (const auto& list : packed.sheet->irregularSprites)
            names.push_back(list->name);
        // Sorting makes the comparison independent of packing order. A vector is used rather than
        // a set so that a name present twice would still show up as a difference.
        std::sort(names.begin(), names.end());
        // "Menu" also holds the level title, the interface's box pictures, the new-area band,
        // the saving and loading icons, the skill icons and the heads-up display's pieces,
        // "Particles" the particle effects' art (below), "Objects" the roar's marks.
        if (name == "Menu") {
            // This list is compared as written, without the sort the longer branches do, so a new
            // name has to go in at its byte-order place. Capitals come before lower case, which
            // puts "Menu_placeholder" first, and a name comes before its own extensions, as
            // "skill_locked" does before "skill_locked_upside_down".
            EXPECT_EQ(names,
                      (std::vector<std::string>{
                          "Menu_placeholder", "aim_cursor", "chamber_cursor", "energy_cell_animation_mid",
                          "energy_cell_animation_right", "energy_cell_charged_mid", "energy_cell_charged_right",
                          "energy_cell_discharged_mid", "energy_cell_discharged_right",
                          "energy_cell_level_separator", "grab_cursor1", "grab_cursor2", "grab_cursor3", "load_icon",
                          "logo", "menu_background", "monster_class_separator", "monster_fire_resistance",
                          "monster_health_node", "monster_health_node_default", "new_area_bg", "save_icon",
                          "settings_item_left_arrow", "settings_item_right_arrow", "skill_background_0",
                          "skill_background_1", "skill_echolocation", "skill_frame_0", "skill_frame_1",
                          "skill_impersonation", "skill_keratosis", "skill_light_bending", "skill_locked",
                          "skill_locked_upside_down", "skill_net_shooting", "skill_punch", "skill_spike_armor",
                          "skill_tentacle_vortex", "static_flare", "static_flare_core", "static_flare_tail"}));
        } else if (name == "Objects") {
            // The roar's marks, the jar labels and burst splat, the nest's goal and entry, burned
            // plants, the large door's parts, the beam and its cap, the obstacles of strengths 1 to
            // 4, the shield's and the machines' antenna links, the power nodes, switches and turbines.
            std::vector<std::string> expected{"Objects_placeholder", "biohazard_cover_0", "biohazard_cover_1", "biohazard_cover_2", "biohazard_cover_additional", "biohazard_cover_energy", "biohazard_cover_fire_resistance", "branches_burned", "explosion_splat", "flat_shield", "generic_antenna", "goal", "goal_background",
                                                       "large_door_ceiling", "large_door_engine", "large_door_floor", "large_door_lock_left", "large_door_lock_right", "large_door_plate_ceiling", "large_door_plate_floor", "large_door_sheath_ceiling", "large_door_sheath_floor",
                                                       "missile_tank_beam", "missile_tank_beam_end",
                                                       "obstacle1", "obstacle1_damaged", "obstacle1_destroyed", "obstacle2", "obstacle2_damaged", "obstacle2_destroyed",
                                                       "obstacle3", "obstacle3_damaged", "obstacle3_destroyed", "obstacle4", "obstacle4_damaged", "obstacle4_destroyed",
                                                       "overworld_hive_entry",
                                                       "power_node", "power_node_charging_bar", "power_node_cover", "power_node_cover_damaged", "power_node_cover_demolished", "power_node_cover_reinforced", "power_node_cover_reinforced_damaged", "power_node_cover_reinforced_demolished", "power_node_door_left", "power_node_door_right", "power_node_fully_charged", "power_node_light", "power_node_rect",
                                                       "sound_traversing", "sound_visual", "stalk_burned",
                                                       "switch_background", "switch_background_detonator", "switch_background_lever", "switch_detonator", "switch_handle", "switch_lever", "switch_lever_light_off", "switch_lever_light_on", "switch_light_off", "switch_light_on", "turbine_rotor_blade", "turbine_rotor_blade_tip", "turbine_rotor_blur", "turbine_rotor_hub"};
            // The plain doors of four kinds, the block door, the flood gates and the glass walls.
            for (const char* more : {
                "door_grating_left", "door_grating_right", "door_grating_closed", "door_frame_grating",
                "door_grating_back_frame", "door_grating_frame_holder_up", "door_grating_frame_holder_down",
                "door_wooden_left", "door_wooden_right", "door_wooden_closed", "door_frame_wooden",
                "door_wooden_back_frame", "door_wooden_frame_holder_up", "door_wooden_frame_holder_down",
                "door_bars_left", "door_bars_right", "door_bars_closed", "door_frame_bars", "door_bars_back_frame",
                "door_bars_frame_holder_up", "door_bars_frame_holder_down", "door_steel_left", "door_steel_right",
                "door_steel_closed", "door_frame_steel", "door_steel_back_frame", "door_steel_frame_holder_up",
                "door_steel_frame_holder_down", "block_door", "floodgate_vertical_base_a",
                "floodgate_vertical_ram_a", "floodgate_cover_vert_a", "floodgate_cover_teeth_vert_a",
                "floodgate_cover_shadow_vert_a", "floodgate_vertical_base_b", "floodgate_vertical_ram_b",
                "floodgate_cover_vert_b", "floodgate_cover_teeth_vert_b", "floodgate_cover_shadow_vert_b",
                "floodgate_background_vert", "floodgate_ladder", "glass_wall", "glass_wall_reinforced",
                "glass_wall_additive", "glass_wall_additive_reinforced", "glass_wall_left_end",
                "glass_wall_right_end", "glass_wall_bottom_end", "glass_wall_top_end", "glass_wall_bullet_hole",
                // The goal's shutters, the summary board and the elevator.
                "elevator_background", "elevator_bottom", "elevator_rail", "elevator_rail_bottom", "elevator_rail_top",
                "elevator_side", "elevator_top", "facility_logo", "goal_activated_background",
                "goal_security_indicator", "goal_shutter_1", "goal_shutter_2", "goal_shutter_3_lb", "goal_shutter_3_lt",
                "goal_shutter_3_r", "goal_shutter_4", "goal_shutter_6", "goal_tentacle", "level_summary_bg_c",
                "level_summary_bg_l", "level_summary_bg_r", "level_summary_c", "level_summary_d", "level_summary_glitch",
                "level_summary_l", "level_summary_lock", "level_summary_r", "level_summary_u"})
                expected.push_back(more);
            // The instant-kill grid's cells.
            for (const char* more : {"grid_off", "grid_armed", "grid_action"})
                expected.push_back(more);
            // The jammer, its receiver and the C4 charge.
            for (const char* more :
                 {"jammer", "jammer_antenna", "jammer_antenna_glow", "jammer_light", "jammer_glow", "jammer_receiver",
                  "jammer_link", "jammer_receiver_antenna", "jammer_receiver_control_light",
                  "jammer_receiver_control_light_glow", "c4_charge"})
                expected.push_back(more);
            // The light halo, the lamp cord, the large chain and the plant's stem and leaves.
            for (const char* more : {"light_halo", "lamp_cord", "large_chain", "plant_stem", "plant_leaves"})
                expected.push_back(more);
            // The lamps: a hanging shade and the strips' small bulb.
            for (const char* more : {"lamp_1", "smaller_lightbulb"})
                expected.push_back(more);
            // The exit signs, dark and lit.
            for (const char* more : {"exit_signs", "exit_signs_lit"})
                expected.push_back(more);
            // The destructible props, their screens and ruins, and the four rivet panels.
            for (const char* more :
                 {"toilet", "toilet_destroyed", "sink", "sink_destroyed", "urinal", "urinal_destroyed", "tv", "tv_off",
                  "tv_destroyed", "tv_stock", "tv_code", "tv_news", "tv_noise", "fan_duct", "fan_rotor", "computer",
                  "computer_off", "computer_destroyed", "computer_desk", "computer_desk_destroyed", "office_chair",
                  "computer_monitor", "computer_monitor_destroyed", "computer_screen_1", "computer_screen_2",
                  "computer_screen_3", "forklift_wreck", "mech_wreck", "minecart_wreck", "junkyard_crane_clamp",
                  "junkyard_crane", "minecart", "minecart_buffer_stop", "ship_window", "cabinet", "cabinet_damaged",
                  "vending_machine", "drawer", "drawer_damaged", "locker_bg", "locker_destroyed", "locker_door",
                  "mainframe", "mainframe_damaged", "mainframe_sine", "mainframe_glitches", "mainframe_cell",
                  "lab_equipment_1", "lab_equipment_2", "lab_equipment_3", "lab_equipment_4", "lab_equipment_4_off",
                  "lab_equipment_5", "lab_equipment_6", "empty_jar", "radio", "radio_off", "rivet_left", "rivet_top",
                  "rivet_right", "rivet_bottom"})
                expected.push_back(more);
            // The portals, the lasers, the palm lock and the demo spot's crate lid.
            for (const char* more :
                 {"portal", "portal_closed", "portal_side_bg", "portal_side", "portal_side_illumination", "laser_left",
                  "laser_up", "laser_right", "laser_down", "laser_receiver_left", "laser_receiver_up",
                  "laser_receiver_right", "laser_receiver_down", "laser_beam_progress_left", "laser_beam_progress_up",
                  "laser_beam_progress_right", "laser_beam_progress_down", "laser_beam", "palm_scanner_reader",
                  "palm_scanner_results", "palm_scanner_idle", "palm_scanner_processing", "palm_scanner",
                  "crate_lid_shut", "crate_lid_open"})
                expected.push_back(more);
            // The wall turrets.
            for (const char* more : {"turret", "turret_shooting", "turret_seating", "missile_tank_probe_turret",
                                     "missile_tank_probe_turret_shooting"})
                expected.push_back(more);
            // The scout drone.
            for (const char* more : {"scout_drone_0", "scout_drone_1", "scout_drone_2", "scout_drone_propeller_0",
                                     "scout_drone_propeller_1", "scout_drone_propeller_2"})
                expected.push_back(more);
            // The sentry drone.
            for (const char* more : {"sentry_drone", "sentry_drone_damaged"})
                expected.push_back(more);
            // The names above are grouped by subject, not by alphabet, so they must be sorted
            // before they can equal the sorted names from the sheet. New names can therefore be
            // added to whichever group suits them.
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(names, expected);
        } else if (name == "Particles") {
            // Just the number is checked here. The next test looks up 23 names in the same sheet,
            // one fewer than this count, so adding a particle picture means raising the number
            // here and naming the picture there.
            EXPECT_EQ(names.size(), 24u);
        } else if (name == "Monsters") {
            // "Monsters" also holds the creature, its grab, its combat skills, cocoons, jars,
            // growing tentacles and the hive place.
            std::vector<std::string> expected{"Monsters_placeholder"};
            // The expected names come from the art functions themselves, so a new animation in one
            // of these six lists needs no edit here. What the branch proves is that the sheet
            // joins the six lists with its placeholder and holds nothing else. A name shared by
            // two lists would not get this far, since Pack throws on duplicates.
            for (const Animation& a : CreatureAnimations())
                expected.push_back(a.name);
            for (const Animation& a : GrabAnimations())
                expected.push_back(a.name);
            for (const Animation& a : CombatSkillAnimations())
                expected.push_back(a.name);
            for (const Animation& a : SkillMonsterAnimations())
                expected.push_back(a.name);
            for (const Animation& a : CocoonMonsterAnimations())
                expected.push_back(a.name);
            for (const Animation& a : HiveMonsterAnimations())
                expected.push_back(a.name);
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(names, expected);
        } else if (name == "Sequences") {
            // "Sequences" also holds the sequence entrance.
            std::vector<std::string> expected{"Sequences_placeholder"};
            // As with the creatures, the names are taken from the function that draws the art, so
            // this stays right when a sequence sprite is added there.
            for (const Animation& a : SequenceEntranceAnimations())
                expected.push_back(a.name);
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(names, expected);
        } else if (name == "MenuJaw" || name == "MenuXmas") {
            // The menu backgrounds' sheets hold only their own art.
            std::vector<std::string> expected;
            // The two sheets share one branch, and the sheet's name picks the function that
            // supplies the names. The expected list starts out empty here, so a placeholder sprite
            // in either sheet would fail the comparison.
            for (const Animation& a : name == "MenuJaw" ? MenuJawAnimations() : MenuXmasAnimations())
                expected.push_back(a.name);
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(names, expected);
        } else {
            // A sheet not named in the branches above must hold exactly one sprite, called after
            // the sheet itself: a sheet "Foo" would need "Foo_placeholder" and nothing more.
            EXPECT_EQ(names, std::vector<std::string>{name + "_placeholder"});
        }
    }
}

TEST(SheetPacker, TheParticlesSheetHoldsEveryParticleCollection)
{
    // Stays empty if no sheet is called "Particles". The name checks below then fail one by one,
    // which matters because the frame check at the end would loop over nothing and pass.
    std::vector<Animation> particles;
    // The wanted list is copied out because the sheets returned by the call live no longer than
    // this loop.
    for (const auto& [name, animations] : PlaceholderSheets(TestSupport::SourceDir() / "Content"))
        if (name == "Particles")
            particles = animations;
    std::set<std::string> names;
    for (const Animation& animation : particles)
        names.insert(animation.name);
    // The set holds a name at most once, so the count is 1 for a picture that is there and 0 for a
    // missing one. The checks are not fatal, so one run reports every missing name.
    for (const char* name : {"flame_burst_0", "flame_burst_1", "flame_burst_2", "flame_pilot", "large_smoke",
                             "pressurized_smoke", "nuclear_vapor", "bullet", "buckshot", "casings", "shotgun_shell",
                             "minigun_flame_cone", "flame_cone", "pistol_flame_cone", "bullet_impact_smoke",
                             "blood_airborne", "blood", "gibs", "lightning", "rubble", "water_splash", "glass_shards",
                             "bubble"})
        EXPECT_EQ(names.count(name), 1u) << name;
    // Animated or picked at random: several frames each.
    for (const Animation& animation : particles)
        if (animation.name == "casings" || animation.name == "blood_airborne" || animation.name == "gibs" ||
            animation.name == "lightning" || animation.name == "rubble" || animation.name == "glass_shards") {
            EXPECT_GT(animation.frames.size(), 1u) << animation.name;
        }
}

TEST(SheetPacker, ButtonsHoldEveryGlyphPictureWithItsFrames)
{
    // Reads the kept file rather than packing anew, so the sheet passes through the same kind of
    // reader that loads content. The first test of this file ties these bytes to the present art.
    const auto bytes = FontBaker::ReadFile(TestSupport::SourceDir() / "Content" / "Textures" / "Buttons.sprites");
    Framework::ContentReader input(bytes, "Textures/Buttons");
    const auto sheet = Zividuz::Graphics::SpritesheetFileReader::Read(input);
    std::map<std::string, int> frames;
    for (const auto& block : sheet->sprites) {
        int n = 0;
        // A grid is stored as one block, so its frames are counted by stepping through the cells.
        // The enumerator starts before the first cell, so MoveNext has to come first and returns
        // false once the cells run out.
        for (auto cell = block->GetEnumerator(); cell.MoveNext();)
            ++n;
        frames[block->name] = n;
    }
    // An irregular list keeps a rectangle for each frame, so its size is already the frame count.
    for (const auto& list : sheet->irregularSprites)
        frames[list->name] = static_cast<int>(list->sprites.size());
    // A picture may have more frames than the glyph table takes, but not fewer: "xbox_dpad" must
    // have at least 5, because frame index 4 is used. The name is asserted first, since looking up
    // a missing one with operator[] would add it with a count of 0.
    for (const auto& [name, used] : GlyphFramesUsed()) {
        ASSERT_TRUE(frames.contains(name)) << name;
        EXPECT_GE(frames[name], used) << name;
    }
    // Key caps: the pieces of a cap share its height, so the label sits on one line.
    const auto& cap = sheet->irregularSprites.front()->sprites;
    EXPECT_EQ(cap[0]->rect.h, cap[1]->rect.h);
    EXPECT_EQ(cap[1]->rect.h, cap[2]->rect.h);
}

TEST(SheetPacker, UniformFramesBecomeGridsOthersLists)
{
    // The first animation has three frames of 4 by 6 and the second has frames of 3 by 3 and 5 by
    // 8, so there is one case for each way of storing frames. The numbers after the frames are the
    // duration and the pivot in pixels.
    const std::vector<Animation> animations = {
        {"walk", {Solid(4, 6, 10), Solid(4, 6, 20), Solid(4, 6, 30)}, 0.5f, 2, 6},
        {"mixed", {Solid(3, 3, 40), Solid(5, 8, 50)}, 1.0f, 1, 1},
    };
    // The width of 16 keeps the two largest items apart: the walk block is 3 * 4 = 12 pixels wide
    // and the biggest loose frame 5, and 12 + 5 = 17 does not fit on one shelf.
    const PackedSheet packed = Pack(animations, 16);
    ASSERT_EQ(packed.sheet->sprites.size(), 1u);
    const auto& grid = *packed.sheet->sprites[0];
    EXPECT_EQ(grid.name, "walk");
    // Equal frames are laid side by side in one row, so the grid is 3 columns by 1 row and its
    // rectangle covers the whole block, 12 by 6, rather than a single frame.
    EXPECT_EQ(grid.colsRows.x, 3);
    EXPECT_EQ(grid.colsRows.y, 1);
    EXPECT_EQ(grid.rect.w, 12.0f);
    EXPECT_EQ(grid.rect.h, 6.0f);
    EXPECT_EQ(grid.duration, 0.5f);
    // The flag says how the pivot is to be read: 6 is a distance in pixels, here the full frame
    // height and so the bottom edge, and not a fraction of the frame.
    EXPECT_TRUE(grid.isPivotInPixels);
    EXPECT_EQ(grid.pivotPixels.y, 6.0f);
    // Frames of unequal size cannot share a grid, so each keeps its own rectangle. The list holds
    // them in the order given, which is why index 1 is the 5 by 8 frame even though it is placed
    // first on the page.
    ASSERT_EQ(packed.sheet->irregularSprites.size(), 1u);
    const auto& list = packed.sheet->irregularSprites[0]->sprites;
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1]->rect.w, 5.0f);
    EXPECT_EQ(list[1]->rect.h, 8.0f);

    // The tallest item opens the first shelf; every frame's pixels sit at its rectangle.
    EXPECT_EQ(list[1]->rect.x, 0.0f);
    EXPECT_EQ(list[1]->rect.y, 0.0f);
    // The page keeps the width that was asked for and is not trimmed to its art, of which at most
    // 12 + 3 = 15 columns can stand side by side.
    EXPECT_EQ(packed.page.width, 16);
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file holds, so the result has w * h *
    // 4 bytes and can be compared directly with the page. The file's own channel count goes to n
    // and is not used.
    uint8_t* decoded = stbi_load_from_memory(packed.png.data(), static_cast<int>(packed.png.size()), &w, &h, &n, 4);
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(std::vector<uint8_t>(decoded, decoded + w * h * 4), packed.page.rgba);
    // The decoder allocated this memory, so it is returned through the library's own call. The
    // comparison above worked on a copy, so nothing refers to the pixels any more.
    stbi_image_free(decoded);
    auto cell = grid.GetEnumerator();
    // Checks two opposite corners of each cell in frame order. The first byte of the top left
    // pixel must be 10, 20, 30 and the fourth byte of the bottom right pixel 13, 23, 33. A frame
    // out of order shows up as a wrong shade, and a rectangle one pixel off as a byte from a
    // neighbour or from empty page.
    for (int f = 0; f < 3; ++f) {
        ASSERT_TRUE(cell.MoveNext());
        const auto& r = cell.Current().rect;
        EXPECT_EQ(packed.page.At(int(r.x), int(r.y))[0], animations[0].frames[f].rgba[0]) << f;
        EXPECT_EQ(packed.page.At(int(r.x + r.w) - 1, int(r.y + r.h) - 1)[3], animations[0].frames[f].rgba.back()) << f;
    }
}

TEST(SheetPacker, RefusesWhatCannotBePacked)
{
    // One input for each refusal: an animation without frames, a name used twice, a frame that is
    // too wide and a frame without any area. The two "a" entries are equal in every other way and
    // valid on their own, so the repeated name is the only thing left to object to.
    const std::vector<std::vector<Animation>> bad = {
        {{"empty", {}}},
        {{"a", {Solid(2, 2, 0)}}, {"a", {Solid(2, 2, 0)}}},
        {{"wide", {Solid(300, 2, 0)}}},
        {{"zero", {Image(0, 4)}}},
    };
    // No page width is passed, so the 300 pixel frame is judged against the default. Each list has
    // at least one animation, which the message needs for its name.
    for (const auto& animations : bad)
        EXPECT_THROW(Pack(animations), std::runtime_error) << animations[0].name;
}
