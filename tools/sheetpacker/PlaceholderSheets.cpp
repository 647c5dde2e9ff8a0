/*
 * Draws the start-up sheets' sprites in memory and returns them as pairs of sheet name and
 * animations. PlaceholderSheets first makes one entry per sheet, then finds entries by name and
 * moves in the sprites built by the local helpers and by the other art headers. The helpers share
 * no state: each fills an Image pixel by pixel, moves it into an Animation and hands that back by
 * value. They write through Image::At and not through Put, which ignores points off the image, so
 * their loops and shape ranges must themselves stay inside the frame.
 */
#include "PlaceholderSheets.h"

#include "CocoonArt.h"
#include "CreatureArt.h"
#include "GrabArt.h"
#include "HiveArt.h"
#include "MechanismArt.h"
#include "MenuArt.h"
#include "PowerArt.h"
#include "PlainDoorArt.h"
#include "GoalArt.h"
#include "JammerArt.h"
#include "PortalLaserArt.h"
#include "SequenceArt.h"
#include "ObstacleArt.h"
#include "PropArt.h"
#include "HumanArt.h"
#include "HudArt.h"
#include "ParticleArt.h"
#include "WeaponArt.h"
#include "SkillArt.h"
#include "UtilitySkillArt.h"
#include "VerletArt.h"
#include "LampArt.h"
#include "ExitSignArt.h"
#include "TurretArt.h"
#include "ScoutDroneArt.h"
#include "SentryDroneArt.h"
#include "TitleContent.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace SheetPacker {

namespace {

// An 8 × 8 square with a one-pixel darker frame, in the sheet's own colour.
Animation Placeholder(const std::string& sheet, uint8_t r, uint8_t g, uint8_t b)
{
    Image frame(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) {
            // The frame halves each channel, rounding down: "Objects" with 200, 120, 60 gets an
            // edge of 100, 60, 30. Alpha is full on both, so the square has no see-through pixel.
            const bool edge = x == 0 || y == 0 || x == 7 || y == 7;
            uint8_t* pixel = frame.At(x, y);
            pixel[0] = edge ? static_cast<uint8_t>(r / 2) : r;
            pixel[1] = edge ? static_cast<uint8_t>(g / 2) : g;
            pixel[2] = edge ? static_cast<uint8_t>(b / 2) : b;
            pixel[3] = 255;
        }
    Animation animation;
    // Named after its sheet: plain sprite names are one set across the start-up sheets.
    animation.name = sheet + "_placeholder";
    animation.frames.push_back(std::move(frame));
    animation.pivotX = 4;
    animation.pivotY = 4;
    return animation;
}

// The band behind a new area's title: one half of it, dark, opaque at the pivot (its left
// end, the band's centre) and fading out towards the right; the game draws it twice, mirrored.
Animation NewAreaBand()
{
    // Only half the band is stored. The pivot is at x 0 on the middle row, so a mirrored second
    // copy meets the first one there, at the strongest column.
    constexpr int w = 128, h = 24;
    Image frame(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* pixel = frame.At(x, y);
            const bool edge = y == 0 || y == h - 1;
            pixel[0] = edge ? 160 : 16;
            pixel[1] = edge ? 160 : 18;
            pixel[2] = edge ? 170 : 24;
            // The product comes before the division, because x / w in integers would be 0 in every
            // column and the band would not fade. Alpha is 220 at x 0, 110 at x 64 and 2 at x 127,
            // so the last column is nearly but not fully clear.
            pixel[3] = static_cast<uint8_t>(220 - (220 * x) / w);
        }
    Animation animation;
    animation.name = "new_area_bg";
    animation.frames.push_back(std::move(frame));
    animation.pivotX = 0;
    animation.pivotY = h / 2;
    return animation;
}

// Turns a generated title sprite into a one-frame animation. The sprite is taken by value so that
// its name and pixels can be moved out; callers pass it with std::move to avoid copying the
// pixels.
Animation FromTitleSprite(ContentGenerator::TitleSprite sprite)
{
    Animation animation;
    animation.name = std::move(sprite.name);
    Image frame(sprite.width, sprite.height);
    // Replaces the buffer the Image made for itself, so the sprite's pixels must match the width
    // and height given just above, four bytes each, or At would address the wrong pixels.
    frame.rgba = std::move(sprite.rgba);
    animation.frames.push_back(std::move(frame));
    animation.pivotX = sprite.pivotX;
    animation.pivotY = sprite.pivotY;
    return animation;
}

// The interface's box pictures, plain white so that the styles tint them; drawn stretched from
// their top-left corner.
std::vector<Animation> MenuBoxes()
{
    Animation panel;
    panel.name = "menu_background";
    panel.frames.emplace_back(8, 8);
    // Every byte is set, alpha included, which gives opaque white without a pixel loop.
    std::fill(panel.frames.back().rgba.begin(), panel.frames.back().rgba.end(), uint8_t{255});

    // Arrows of the settings rows: a filled triangle pointing out of the row.
    auto arrow = [](const char* name, bool left) {
        Animation a;
        a.name = name;
        Image frame(16, 16);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // Counting from the wide end lets one formula draw both directions: for the left
                // arrow column 15 is the wide end, for the right arrow column 0 is.
                const int along = left ? 15 - x : x; // 0 at the wide end
                const int half = (15 - along) / 2;
                // 2 * y - 15 is twice the distance from the middle between rows 7 and 8, which
                // keeps the triangle symmetric in whole numbers. At along 3, half is 6 and the
                // limit 9, so rows 3 to 12 are filled; at along 11 the limit is 1 and only rows 7
                // and 8 remain. At along 12 the limit is -1, so nothing is drawn.
                if (along >= 3 && along <= 12 && std::abs(2 * y - 15) <= 2 * half - 3) {
                    uint8_t* pixel = frame.At(x, y);
                    pixel[0] = pixel[1] = pixel[2] = pixel[3] = 255;
                }
            }
        a.frames.push_back(std::move(frame));
        return a;
    };
    std::vector<Animation> boxes;
    boxes.push_back(std::move(panel));
    boxes.push_back(arrow("settings_item_left_arrow", true));
    boxes.push_back(arrow("settings_item_right_arrow", false));
    return boxes;
}

// The saving and loading indicators: four white frames each, drawn from their left-middle point.
// Saving: a disk whose label fills row by row; loading: a ring of eight dots with a lit pair
// going round.
std::vector<Animation> SaveLoadIcons()
{
    constexpr int size = 12;
    constexpr int frames = 4;
    Animation save;
    save.name = "save_icon";
    Animation load;
    load.name = "load_icon";
    // Both icons are built in the same pass, so they have the same number of frames and f means
    // the same step in each.
    for (int f = 0; f < frames; ++f) {
        Image disk(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
                const bool shutter = y < 4 && x >= 3 && x <= 8;
                // Frame f shows label rows 6 to 6 + f: one row in frame 0, all four in frame 3. A
                // larger frame count would add no more rows, as y stops at 9.
                const bool label = y >= 6 && y <= 9 && x >= 2 && x <= 9 && (y - 6) <= f;
                if (edge || shutter || label) {
                    uint8_t* pixel = disk.At(x, y);
                    pixel[0] = pixel[1] = pixel[2] = 255;
                    // The label is a little fainter than the outline and the shutter, so it stays
                    // distinct although all three are white.
                    pixel[3] = label && !edge ? 200 : 255;
                }
            }
        save.frames.push_back(std::move(disk));

        Image ring(size, size);
        // Top left corners of the 2 × 2 dots, clockwise from the top. No coordinate exceeds 10, so
        // a dot ends at 11 at most, the last row or column of the image.
        static constexpr std::array<std::array<int, 2>, 8> dots{
            {{5, 0}, {9, 1}, {10, 5}, {9, 9}, {5, 10}, {1, 9}, {0, 5}, {1, 1}}};
        for (int d = 0; d < 8; ++d) {
            // Integer division pairs the dots: 0 and 1 are lit in frame 0, 6 and 7 in frame 3.
            // Four frames therefore take the light once round the eight dots, and a change to
            // either count has to keep two dots per frame.
            const bool lit = d / 2 == f;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    uint8_t* pixel = ring.At(dots[d][0] + dx, dots[d][1] + dy);
                    pixel[0] = pixel[1] = pixel[2] = 255;
                    pixel[3] = lit ? 255 : 96;
                }
        }
        load.frames.push_back(std::move(ring));
    }
    for (Animation* icon : {&save, &load}) {
        icon->duration = 0.25f;
        icon->pivotX = 0;
        icon->pivotY = size / 2;
    }
    return {std::move(save), std::move(load)};
}

// The icon of a skill not unlocked yet: a grey padlock on a dark square, drawn from its centre.
Animation SkillLockedIcon()
{
    constexpr int size = 20;
    Image frame(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
            const bool body = x >= 5 && x <= 14 && y >= 9 && y <= 16;
            // Coordinates are doubled so that the half-pixel centre stays in integers. Squared
            // distances are then four times as large, hence the factor 4 in the shackle's limits.
            const int dx = 2 * x - 19, dy = 2 * y - 18; // the shackle's centre is (9.5, 9)
            const int d2 = dx * dx + dy * dy;
            // The upper half of a ring with squared radii from 9 to 20. Pixel (9, 5) gives dx -1,
            // dy -8 and d2 65, between 36 and 80, so it belongs to the shackle; (9, 8) gives 5 and
            // stays background, the opening under the arch.
            const bool shackle = y <= 9 && d2 >= 4 * 9 && d2 <= 4 * 20;
            const bool keyhole = x >= 9 && x <= 10 && y >= 11 && y <= 14;
            uint8_t* pixel = frame.At(x, y);
            // The order of the tests below matters: the keyhole lies inside the body, so it has to
            // be tested first or the body's grey would cover it.
            uint8_t v = 28;
            if (edge)
                v = 90;
            else if (keyhole)
                v = 40;
            else if (body || shackle)
                v = 150;
            pixel[0] = pixel[1] = pixel[2] = v;
            pixel[3] = 255;
        }
    Animation animation;
    animation.name = "skill_locked";
    animation.frames.push_back(std::move(frame));
    animation.pivotX = size / 2;
    animation.pivotY = size / 2;
    return animation;
}

// The locked icon of the impersonation skill: the padlock upside down.
Animation SkillLockedUpsideDownIcon()
{
    Animation animation = SkillLockedIcon();
    Image& frame = animation.frames.front();
    // The rows go into a second image because reversing them in place would overwrite rows still
    // to be read. Row 0 takes row 19, and the body's rows 9 to 16 end up at 3 to 10. The pivot is
    // kept from the upright icon.
    Image flipped(frame.width, frame.height);
    for (int y = 0; y < frame.height; ++y)
        for (int x = 0; x < frame.width; ++x)
            std::copy_n(frame.At(x, frame.height - 1 - y), 4, flipped.At(x, y));
    frame = std::move(flipped);
    animation.name = "skill_locked_upside_down";
    return animation;
}

// The impersonation skill's icon per level: a red drop (level 1, the tadpole) and a drop in a
// ring (level 2, the ultimate impersonation) on a dark square, drawn from the centre.
Animation SkillImpersonationIcon()
{
    constexpr int size = 20;
    Animation animation;
    animation.name = "skill_impersonation";
    // Level 1 becomes frame 0 and level 2 frame 1, so the frame index is the level minus one.
    for (int level = 1; level <= 2; ++level) {
        Image frame(size, size);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const bool edge = x == 0 || y == 0 || x == size - 1 || y == size - 1;
                const int dx = 2 * x - 19, dy = 2 * y - 21; // the drop's round end is centred at (9.5, 10.5)
                const int d2 = dx * dx + dy * dy;
                const bool bulb = d2 <= 4 * 16;
                // The tip widens downwards: |dx| may reach y - 2, which gives columns 9 and 10 at
                // row 3 and columns 6 to 13 at row 10. The round end also covers columns 6 to 13
                // in row 10, so the two parts join without a step.
                const bool tip = y >= 3 && y <= 10 && 2 * std::abs(dx) <= 2 * (y - 2);
                // The ring is centred on the icon at (9.5, 9.5), one pixel above the centre of the
                // drop's round end, so it needs its own distances. Its radius runs from 8 to 9
                // pixels, which just keeps it inside the frame.
                const int rx = 2 * x - 19, ry = 2 * y - 19;
                const int r2 = rx * rx + ry * ry;
                const bool ring = level == 2 && r2 >= 4 * 64 && r2 <= 4 * 81;
                uint8_t* pixel = frame.At(x, y);
                uint8_t r = 28, g = 28, b = 28;
                if (edge)
                    r = g = b = 90;
                else if (bulb || tip)
                    r = 190, g = 30, b = 40;
                else if (ring)
                    r = 230, g = 200, b = 200;
                pixel[0] = r;
                pixel[1] = g;
                pixel[2] = b;
                pixel[3] = 255;
            }
        animation.frames.push_back(std::move(frame));
    }
    animation.pivotX = size / 2;
    animation.pivotY = size / 2;
    return animation;
}

} // namespace

// Any name other than the two menu backgrounds' gets the narrow page, including a name that is in
// no table.
int PlaceholderPageWidth(const std::string& sheet)
{
    return sheet == "MenuJaw" || sheet == "MenuXmas" ? 1024 : 256;
}

std::vector<std::pair<std::string, std::vector<Animation>>> PlaceholderSheets(const std::filesystem::path& contentRoot)
{
    struct Sheet {
        const char* name;
        uint8_t r, g, b;
    };
    // The rows' order is the order of the returned list. The names are compared again in the loop,
    // in the lookups further down and in PlaceholderPageWidth, so a renamed sheet has to be
    // changed in all of them.
    static constexpr std::array<Sheet, 7> sheets{{{"Objects", 200, 120, 60},
                                                  {"Monsters", 160, 40, 160},
                                                  {"Particles", 240, 220, 80},
                                                  {"Sequences", 80, 160, 220},
                                                  {"Menu", 220, 220, 220},
                                                  {"MenuJaw", 120, 200, 120},
                                                  {"MenuXmas", 220, 60, 60}}};
    std::vector<std::pair<std::string, std::vector<Animation>>> all;
    for (const Sheet& sheet : sheets) {
        // The menu backgrounds' sheets hold their own art instead.
        if (std::string_view(sheet.name) == "MenuJaw")
            all.emplace_back(sheet.name, MenuJawAnimations());
        else if (std::string_view(sheet.name) == "MenuXmas")
            all.emplace_back(sheet.name, MenuXmasAnimations());
        else
            all.emplace_back(sheet.name, std::vector<Animation>{Placeholder(sheet.name, sheet.r, sheet.g, sheet.b)});
    }
    // The lookup result is used without a check against end(), so "Menu" has to be in the table
    // above; the same goes for the other lookups. The reference stays valid because nothing is
    // added to `all` after the loop: later calls grow only the inner lists.
    auto& menu = std::find_if(all.begin(), all.end(), [](const auto& s) { return s.first == "Menu"; })->second;
    menu.push_back(NewAreaBand());
    // The only use of `contentRoot`: the default font is read from it to draw the title. The
    // returned list lives until the loop ends, so its sprites can be moved from, as in the loops
    // that follow.
    for (ContentGenerator::TitleSprite& sprite :
         ContentGenerator::TitleSprites(ContentGenerator::ReadDefaultFont(contentRoot)))
        menu.push_back(FromTitleSprite(std::move(sprite)));
    for (Animation& box : MenuBoxes())
        menu.push_back(std::move(box));
    for (Animation& icon : SaveLoadIcons())
        menu.push_back(std::move(icon));
    menu.push_back(SkillLockedIcon());
    menu.push_back(SkillLockedUpsideDownIcon());
    menu.push_back(SkillImpersonationIcon());
    for (Animation& icon : CombatSkillIcons())
        menu.push_back(std::move(icon));
    for (Animation& animation : HudAnimations())
        menu.push_back(std::move(animation));
    // The sheet's plain square stays first in the list, and the effects' sprites follow it.
    auto& particles =
        std::find_if(all.begin(), all.end(), [](const auto& s) { return s.first == "Particles"; })->second;
    for (Animation& animation : ParticleAnimations())
        particles.push_back(std::move(animation));
    auto& monsters = std::find_if(all.begin(), all.end(), [](const auto& s) { return s.first == "Monsters"; })->second;
    for (Animation& animation : CreatureAnimations())
        monsters.push_back(std::move(animation));
    for (Animation& animation : GrabAnimations())
        monsters.push_back(std::move(animation));
    for (Animation& animation : CombatSkillAnimations())
        monsters.push_back(std::move(animation));
    for (Animation& animation : SkillMonsterAnimations())
        monsters.push_back(std::move(animation));
    for (Animation& animation : HiveMonsterAnimations())
        monsters.push_back(std::move(animation));
    for (Animation& animation : SkillMenuAnimations())
        menu.push_back(std::move(animation));
    // From here on the art goes to several sheets in turn, so the target list has to be checked on
    // each loop. Animations keep the order of these loops within their sheet.
    auto& objects = std::find_if(all.begin(), all.end(), [](const auto& s) { return s.first == "Objects"; })->second;
    for (Animation& animation : SkillObjectAnimations())
        objects.push_back(std::move(animation));
    for (Animation& animation : CocoonMonsterAnimations())
        monsters.push_back(std::move(animation));
    for (Animation& animation : CocoonObjectAnimations())
        objects.push_back(std::move(animation));
    for (Animation& animation : HiveObjectAnimations())
        objects.push_back(std::move(animation));
    for (Animation& animation : MechanismObjectAnimations())
        objects.push_back(std::move(animation));
    for (Animation& animation : ObstacleObjectAnimations())
        objects.push_back(std::move(animation));
    for (Animation& animation : HumanObjectAnimations())
        objects.push_back(std::move(animation));
    for (Animation& animation : PowerObjectAnimations())
        objects.push_back(std::move(animation));
    for (Animation& animation : WeaponObjectAnimations())
        objects.push_back(std::move(animation));
    for (Animation& animation : PlainDoorObjectAnimations())
        objects.push_back(std::move(animation));
    for (Animation& animation : GoalObjectAnimations())
        objects.push_back(std::move(animation));
    for (Animation& animation : JammerObjectAnimations())
        objects.push_back(std::move(animation));
    for (Animation& animation : VerletObjectAnimations())
        objects.push_back(std::move(animation));
    for (Animation& animation : LampObjectAnimations())
        objects.push_back(std::move(animation));
    for (Animation& animation : ExitSignObjectAnimations())
        objects.push_back(std::move(animation));
    for (Animation& animation : PropObjectAnimations())
        objects.push_back(std::move(animation));
    for (Animation& animation : PortalLaserObjectAnimations())
        objects.push_back(std::move(animation));
    // Adds the entrance art behind the sheet's plain square. The loops after this one return to
    // `objects`, whose reference is still good.
    auto& sequences =
        std::find_if(all.begin(), all.end(), [](const auto& s) { return s.first == "Sequences"; })->second;
    for (Animation& animation : SequenceEntranceAnimations())
        sequences.push_back(std::move(animation));
    for (Animation& animation : TurretObjectAnimations())
        objects.push_back(std::move(animation));
    for (Animation& animation : ScoutDroneObjectAnimations())
        objects.push_back(std::move(animation));
    for (Animation& animation : SentryDroneObjectAnimations())
        objects.push_back(std::move(animation));
    return all;
}

} // namespace SheetPacker
