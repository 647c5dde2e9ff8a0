/*
 * Writes animation suites, each a page of pixels, a sprite sheet and a table of entries in one
 * block of bytes, and reads them back with the content reader to see that nothing is lost. The
 * first two tests use tiny pictures to check the round trip and the limits of the format. The last
 * two check the list of human sprite names and then use it to go through the placeholder suites,
 * which must also equal the files under Content/Animations. After a change to that art,
 * scripts/make-suites has to be run before the comparison passes.
 */
#include "ContentReader.h"
#include "FontBaker.h"
#include "PlaceholderSuites.h"
#include "SheetPacker.h"
#include "SuiteWriter.h"
#include "TestSupport.h"
#include "animation/AnimationSuiteContentReader.h"
#include "graphics/sprites/ArrangedSingleSpriteInfoEnumerator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <stdexcept>

using Zividuz::Graphics::AnimationSuiteContentReader;
using Zividuz::Graphics::AnimationSuiteEntry;

namespace {

// Counts upward through the bytes, so neighbouring pixels differ as well as channels. Shaded(3, 2,
// 10) runs from 10 to 33 and Shaded(3, 2, 40) from 40 to 63, so a shifted or swapped frame cannot
// go unnoticed. Larger pictures wrap around after 255.
SheetPacker::Image Shaded(int w, int h, uint8_t shade)
{
    SheetPacker::Image image(w, h);
    for (std::size_t i = 0; i < image.rgba.size(); ++i)
        image.rgba[i] = static_cast<uint8_t>(shade + i);
    return image;
}

} // namespace

TEST(SuiteWriter, WhatItWritesTheSuiteReaderReadsBack)
{
    SheetPacker::Animation walk{"walk", {Shaded(3, 2, 10), Shaded(3, 2, 40)}, 0.5f, 1, 2, 254};
    const SheetPacker::PackedSheet packed = SheetPacker::Pack({walk}, 8);
    // The two frame rates, 255 and 0, are the ends of the accepted range, and the two entries also
    // cover both values of the transition flag.
    const std::vector<AnimationSuiteEntry> entries{{"walk", 255, false}, {"walk_to_run", 0, true}};
    const std::vector<uint8_t> bytes = SuiteWriter::Write(packed, entries);

    Framework::ContentReader input(bytes, "Animations/Walker");
    const auto payload = AnimationSuiteContentReader::ReadPayload(input);
    EXPECT_EQ(payload.width, 8);
    EXPECT_EQ(payload.height, packed.page.height);
    EXPECT_EQ(std::vector<uint8_t>(payload.pixels.begin(), payload.pixels.end()), packed.page.rgba);
    EXPECT_EQ(payload.spritesheet->SaveToMemory(), packed.sheet->SaveToMemory());
    ASSERT_EQ(payload.spritesheet->sprites.size(), 1u);
    EXPECT_EQ(payload.spritesheet->sprites[0]->material, 254);
    ASSERT_EQ(payload.entries.size(), 2u);
    EXPECT_EQ(payload.entries[0].name, "walk");
    EXPECT_EQ(payload.entries[0].framerate, 255);
    EXPECT_FALSE(payload.entries[0].isTransition);
    EXPECT_EQ(payload.entries[1].name, "walk_to_run");
    EXPECT_TRUE(payload.entries[1].isTransition);
    // The reader must end exactly at the last byte. Bytes left over would mean that the writer and
    // the reader disagree about the layout even though the values above came out right.
    EXPECT_EQ(input.Position(), bytes.size());

    // No entries still gives a page and a sheet.
    const std::vector<uint8_t> bare = SuiteWriter::Write(packed, {});
    Framework::ContentReader bareInput(bare, "Animations/Bare");
    const auto barePayload = AnimationSuiteContentReader::ReadPayload(bareInput);
    EXPECT_TRUE(barePayload.entries.empty());
    EXPECT_EQ(barePayload.spritesheet->sprites.size(), 1u);
}

TEST(SuiteWriter, RefusesWhatTheFormatCannotHold)
{
    const SheetPacker::PackedSheet packed = SheetPacker::Pack({{"idle", {Shaded(2, 2, 0)}}}, 4);
    // 256 and -1 lie one step outside the range that the round trip test shows to be accepted.
    EXPECT_THROW(SuiteWriter::Write(packed, {{"idle", 256, false}}), std::runtime_error);
    EXPECT_THROW(SuiteWriter::Write(packed, {{"idle", -1, false}}), std::runtime_error);
    // These 64 bytes are right for a page of 4 by 4. Declared as 4 by 3 the page needs 48, so the
    // mismatch is refused. The next case is an empty page, where size and byte count agree and the
    // missing area is the reason.
    const std::vector<uint8_t> pixels(4 * 4 * 4);
    EXPECT_THROW(SuiteWriter::Write(4, 3, pixels, *packed.sheet, {}), std::runtime_error);
    EXPECT_THROW(SuiteWriter::Write(0, 0, {}, *packed.sheet, {}), std::runtime_error);
    // The byte count is correct for 32768 by 1, which leaves the width itself as the cause of the
    // refusal.
    const std::vector<uint8_t> wide(std::size_t{32768} * 4);
    EXPECT_THROW(SuiteWriter::Write(32768, 1, wide, *packed.sheet, {}), std::runtime_error);
}

TEST(SuiteWriter, HumanSpriteNamesJoinEachSpriteWithItsParts)
{
    const std::vector<std::string> names = SuiteWriter::HumanSpriteNames();
    // 24 three-part, 3 armed, 2 reversed, 2 armed reversed and 2 ragdoll sprites.
    EXPECT_EQ(names.size(), 24u * 3 + 3 * 5 + 2 * 6 + 2 * 10 + 2 * 5);
    EXPECT_EQ(std::set<std::string>(names.begin(), names.end()).size(), names.size());
    for (const char* name : {"idle_back_arm", "idle_torso", "idle_legs", "texting_torso", "pistol_idle_torso_only",
                             "pistol_idle_head", "pistol_idle_front_arm", "walking_legs_reversed",
                             "pistol_running_torso_only_reversed", "pistol_running_head_reversed",
                             "dead_head", "ragdoll_front_arm", "laying_to_laying_sitting_legs"})
        EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << name;
}

TEST(SuiteWriter, PlaceholderSuitesMatchTheCheckedInContentAndHoldEveryHumanSprite)
{
    const auto content = TestSupport::SourceDir() / "Content" / "Animations";
    const auto suites = SuiteWriter::PlaceholderSuites();
    ASSERT_EQ(suites.size(), 4u);
    // Compared by index, so the order of the suites is fixed as well as their names.
    const std::vector<std::string> expectedSuites{"RegularMale", "RegularFemale", "SWATHuman", "ParkaHuman"};
    std::vector<std::string> names = SuiteWriter::HumanSpriteNames();
    const std::vector<std::string> singles = SuiteWriter::HumanSingleNames();
    names.insert(names.end(), singles.begin(), singles.end());
    std::vector<std::vector<uint8_t>> pages;
    for (std::size_t s = 0; s < suites.size(); ++s) {
        const auto& suite = suites[s];
        SCOPED_TRACE(suite.name);
        EXPECT_EQ(suite.name, expectedSuites[s]);
        const std::vector<uint8_t> bytes = SuiteWriter::Write(SheetPacker::Pack(suite.animations), suite.entries);
        EXPECT_EQ(bytes, SuiteWriter::Write(SheetPacker::Pack(suite.animations), suite.entries));
        // Fatal on purpose of the checks that follow: they describe the kept file as well only
        // while the two are equal.
        ASSERT_EQ(bytes, FontBaker::ReadFile(content / (suite.name + ".suite"))) << "re-run scripts/make-suites";

        Framework::ContentReader input(bytes, "Animations/" + suite.name);
        const auto payload = AnimationSuiteContentReader::ReadPayload(input);
        pages.emplace_back(payload.pixels.begin(), payload.pixels.end());
        std::set<int> materials;
        const auto& sheet = *payload.spritesheet;
        for (const std::string& name : names) {
            SCOPED_TRACE(name);
            // Grids are found through the map by name, while irregular lists have to be searched.
            // The assert below ensures that one of the two was found, which the code after it
            // needs before it uses the list.
            const auto grid = sheet.spriteByNames.find(name);
            const auto list = std::find_if(sheet.irregularSprites.begin(), sheet.irregularSprites.end(),
                                           [&](const auto& l) { return l->name == name; });
            ASSERT_TRUE(grid != sheet.spriteByNames.end() || list != sheet.irregularSprites.end());
            // A grid has one material for all its frames, so it is noted once. In an irregular
            // list every frame carries its own, so those are gathered frame by frame.
            if (grid != sheet.spriteByNames.end()) {
                materials.insert(grid->second->material);
                continue;
            }
            // The hands and the legs keep an attachment in every frame.
            const bool attached = name.find("arm") != std::string::npos || name.find("legs") != std::string::npos;
            // A sprite stored as an irregular list must either be an arm or legs part, recognised
            // by its name, or belong to the single names. A torso or head that lost its equal
            // frame sizes would fail here.
            EXPECT_TRUE(attached || std::find(singles.begin(), singles.end(), name) != singles.end());
            for (const auto& frame : (*list)->sprites) {
                materials.insert(frame->material);
                if (attached) {
                    // The sum of squares is zero when both numbers are zero, so a single check
                    // covers the pair and still accepts negative values.
                    EXPECT_NE(frame->attachment.nx * frame->attachment.nx + frame->attachment.ny * frame->attachment.ny,
                              0.0f);
                }
            }
        }
        // The sets must be equal, so each suite has to use all three materials among its human
        // sprites, and a fourth one would fail.
        EXPECT_EQ(materials, (std::set<int>{253, 254, 255}));
        // The carried weapons' frames beside the body's.
        for (const auto& [weapon, count] : {std::pair{"weapon_pistol", 4}, std::pair{"weapon_assault_rifle", 4},
                                            std::pair{"weapon_shotgun", 4}, std::pair{"weapon_flamethrower", 1},
                                            std::pair{"weapon_taser", 1}, std::pair{"taser_cord", 1},
                                            std::pair{"taser_electrode", 1}}) {
            // The weapons are looked up among the grids alone, so their frames must all be of one
            // size.
            const auto found = payload.spritesheet->spriteByNames.find(weapon);
            ASSERT_NE(found, payload.spritesheet->spriteByNames.end()) << weapon;
            int frames = 0;
            for (auto cell = found->second->GetEnumerator(); cell.MoveNext();)
                ++frames;
            EXPECT_EQ(frames, count) << weapon;
            EXPECT_GE(found->second->material, 253) << weapon << " is multichannel";
        }
        // One entry per animation the table names, at a frame rate that plays it.
        EXPECT_EQ(payload.entries.size(), 33u);
        for (const auto& entry : payload.entries)
            EXPECT_GT(entry.framerate, 0) << entry.name;
    }
    // Each suite has its own look.
    for (std::size_t a = 0; a < pages.size(); ++a)
        for (std::size_t b = a + 1; b < pages.size(); ++b)
            EXPECT_NE(pages[a], pages[b]) << a << " " << b;
}
