/*
 * Tests the reader for animation suites, which hold a picture, an embedded sprite sheet and a
 * table of animations. One helper builds payloads byte by byte and lets the stated lengths differ
 * from what is present, so a test can damage one field at a time. Good payloads must be read to
 * the last byte, and bad ones must raise a content load error that names the asset. The last test
 * does the same to a shipped suite by flipping its bytes one after another.
 */
#include "ContentLoadException.h"
#include "SheetBytes.h"
#include "animation/AnimationSuiteContentReader.h"

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <vector>

using namespace Zividuz::Graphics;
using SheetTests::Bytes;

namespace {

// A suite payload: size, pixel count, pixels, sheet bytes, entries.
Bytes Suite(int16_t w, int16_t h, int32_t pixelBytes, int pixelsPresent, const std::vector<uint8_t>& sheet)
{
    Bytes b;
    // Width and height are written low byte first. The detour through an unsigned type keeps
    // negative sizes intact: -2 is 0xFFFE and becomes FE, FF. The pixel length is written as
    // given, even if fewer pixels follow.
    b.U8(uint8_t(w)).U8(uint8_t(uint16_t(w) >> 8)).U8(uint8_t(h)).U8(uint8_t(uint16_t(h) >> 8)).I32(pixelBytes);
    for (int i = 0; i < pixelsPresent; ++i)
        b.U8(uint8_t(i));
    // The payload ends after the sheet. Callers append the entry count and the entries themselves.
    b.I32(static_cast<int32_t>(sheet.size()));
    for (uint8_t v : sheet)
        b.U8(v);
    return b;
}

const std::vector<uint8_t>& TwoGrids()
{
    // Both grids are called "walk" on purpose: preparing the sheet has to make the names unique,
    // and the second becomes "walk_0".
    static const std::vector<uint8_t> sheet = Bytes().I32(2).Grid("walk", 2, 1).Grid("walk", 2, 1).I32(0);
    return sheet;
}

} // namespace

TEST(AnimationSuiteContentReader, ReadsPixelsSheetAndEntries)
{
    // A picture of 2 x 3 pixels with 4 bytes each takes 24 bytes.
    Bytes bytes = Suite(2, 3, 24, 24, TwoGrids());
    // Each entry is a name, a frame rate in one byte and a transition flag. Any flag other than 0
    // counts as true, which the 7 checks.
    bytes.I32(2).Str("walk").U8(12).U8(0).Str("walk_to_run").U8(255).U8(7);
    Framework::ContentReader input(bytes.Data(), "Animations/Test");
    const auto suite = AnimationSuiteContentReader::ReadPayload(input);
    // Nothing may be left over, or the reader and the format disagree about a length.
    EXPECT_EQ(input.Remaining(), 0u);
    EXPECT_EQ(suite.width, 2);
    EXPECT_EQ(suite.height, 3);
    ASSERT_EQ(suite.pixels.size(), 24u);
    EXPECT_EQ(suite.pixels[23], 23);
    // The embedded sheet is prepared, as one read from memory.
    ASSERT_EQ(suite.spritesheet->sprites.size(), 2u);
    EXPECT_EQ(suite.spritesheet->sprites[1]->name, "walk_0");
    EXPECT_EQ(suite.spritesheet->FileName(), "");
    ASSERT_EQ(suite.entries.size(), 2u);
    EXPECT_EQ(suite.entries[0].name, "walk");
    EXPECT_EQ(suite.entries[0].framerate, 12);
    EXPECT_FALSE(suite.entries[0].isTransition);
    EXPECT_EQ(suite.entries[1].framerate, 255);
    EXPECT_TRUE(suite.entries[1].isTransition);

    Bytes none = Suite(1, 1, 4, 4, TwoGrids());
    Framework::ContentReader empty(none.I32(0).Data(), "Animations/Empty");
    EXPECT_TRUE(AnimationSuiteContentReader::ReadPayload(empty).entries.empty());
}

TEST(AnimationSuiteContentReader, DamagedSuitesFailNamingTheAsset)
{
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    // A 2 x 2 picture needs exactly 16 bytes, so both 20 and 12 are wrong. The size -2 x -2 also
    // multiplies out to 16, so only a check of the sign can refuse it.
    const std::vector<Case> cases = {
        {"pixel block longer than the texture", Suite(2, 2, 20, 20, TwoGrids()).I32(0)},
        {"pixel block shorter than the texture", Suite(2, 2, 12, 12, TwoGrids()).I32(0)},
        {"negative size", Suite(-2, -2, 16, 16, TwoGrids()).I32(0)},
        {"empty texture", Suite(0, 0, 0, 0, TwoGrids()).I32(0)},
        {"no rows", Suite(4, 0, 0, 0, TwoGrids()).I32(0)},
        {"pixels missing", Suite(8, 8, 256, 10, {})},
        {"largest size: more bytes than an int holds", Suite(32767, 32767, 0x7FFFFFFF, 0, {})},
        {"sheet longer than the bytes", Suite(1, 1, 4, 4, {}).I32(0)},
        {"damaged sheet", Suite(1, 1, 4, 4, Bytes().I32(5).I32(0)).I32(0)},
        {"entry count beyond the bytes", Suite(1, 1, 4, 4, TwoGrids()).I32(100).Str("a").U8(1).U8(0)},
        {"largest entry count", Suite(1, 1, 4, 4, TwoGrids()).I32(0x7FFFFFFF).Str("a").U8(1).U8(0)},
        {"cut inside an entry", Suite(1, 1, 4, 4, TwoGrids()).I32(1).Str("a").U8(1)},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = c.bytes;
        // Size, pixel length and one pixel take 4 bytes each, so the sheet length starts at offset
        // 12. E8, 03 is 0x03E8 with the low byte first.
        if (std::string(c.what) == "sheet longer than the bytes") // claims 1000 sheet bytes
            bytes[4 + 4 + 4] = 0xE8, bytes[4 + 4 + 5] = 0x03;
        Framework::ContentReader input(bytes, "Animations/Bad");
        // Only the content load error is caught. Any other exception leaves the test body and
        // fails the test.
        try {
            AnimationSuiteContentReader::ReadPayload(input);
            ADD_FAILURE() << c.what << ": no error";
        } catch (const Framework::ContentLoadException& e) {
            EXPECT_NE(std::string(e.what()).find("Animations/Bad"), std::string::npos) << c.what << ": " << e.what();
        }
    }
}

// Every single damaged byte of a shipped suite's size fields, sheet and entry table either reads
// or fails naming the suite. Its pixels are data (any value reads), so the sweep runs on the
// shipped sheet and entries behind a 1 x 1 picture.
TEST(AnimationSuiteContentReader, AnyOneDamagedByteOfAShippedSuiteReadsOrFailsNamingIt)
{
    std::ifstream in(TestSupport::SourceDir() / "Content/Animations/RegularMale.suite", std::ios::binary);
    ASSERT_TRUE(in);
    const std::vector<uint8_t> shipped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(shipped.size(), 8u);
    // Bytes 4 to 7 hold the pixel length, low byte first. The sheet length therefore follows at 8
    // plus that number.
    const std::size_t pixels = static_cast<std::size_t>(shipped[4] | shipped[5] << 8 | shipped[6] << 16 | shipped[7] << 24);
    ASSERT_LT(8 + pixels, shipped.size());
    std::vector<uint8_t> small = Suite(1, 1, 4, 4, {}).Data();
    small.resize(small.size() - 4); // Suite's own sheet length: the shipped one follows
    // Everything from the shipped sheet length onwards is joined on, so the small suite differs
    // from the shipped one only in its picture.
    small.insert(small.end(), shipped.begin() + static_cast<std::ptrdiff_t>(8 + pixels), shipped.end());
    {
        // The undamaged bytes must read first, or failures in the sweep would prove nothing.
        Framework::ContentReader input(small, "Animations/RegularMale");
        ASSERT_NO_THROW(AnimationSuiteContentReader::ReadPayload(input));
    }
    // Every byte of the sizes and the first records, then every 7th (the records repeat).
    int refused = 0;
    // One copy serves the whole sweep: flipping a byte with 0xFF twice restores it, so exactly one
    // byte is wrong at a time.
    std::vector<uint8_t> damaged = small;
    for (std::size_t i = 0; i < small.size(); i += i < 512 ? 1 : 7) {
        damaged[i] ^= 0xFF;
        Framework::ContentReader input(damaged, "Animations/RegularMale");
        try {
            AnimationSuiteContentReader::ReadPayload(input);
        } catch (const Framework::ContentLoadException& e) {
            ++refused;
            ASSERT_NE(std::string(e.what()).find("Animations/RegularMale"), std::string::npos) << i << ": " << e.what();
        }
        damaged[i] ^= 0xFF;
    }
    // At least one flip must be refused, which shows that the damage reaches the reader's checks.
    EXPECT_GT(refused, 0);
}
