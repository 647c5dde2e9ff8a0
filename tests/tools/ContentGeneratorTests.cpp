/*
 * Tests the drawn pictures in two ways: byte for byte against the files under Content, and by
 * measuring pixels for the properties each picture must have. Most pictures pass through EncodePng
 * and then Decode before they are measured, so those tests also cover the PNG encoding; the light
 * falloff, the hive veins and the title sprites are read straight from their own pixel buffers.
 * Pixels are four bytes in row order, so channel c of (x, y) sits at (y * width + x) * 4 + c. Each
 * test draws what it needs and shares no state with the others.
 */
#include "ContentGenerator.h"
#include "TitleContent.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>

using namespace ContentGenerator;

namespace {

// A file that cannot be opened yields an empty vector instead of an error, so a missing picture
// shows up as a failed byte comparison. Binary mode keeps the bytes free of line-end translation.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct Decoded {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
};

// Returns an empty rgba when the bytes do not decode. The size assertions at the head of the tests
// stop them before they index into missing pixels.
Decoded Decode(const std::vector<uint8_t>& png)
{
    Decoded d;
    int channels = 0;
    // The final 4 makes stb_image deliver RGBA whatever the file stores, which the * 4 indexing
    // relies on; the file's own count lands in channels and is not used. The buffer belongs to
    // stb_image, so it is copied and then freed.
    uint8_t* pixels = stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &d.w, &d.h, &channels, 4);
    if (pixels) {
        d.rgba.assign(pixels, pixels + static_cast<std::size_t>(d.w * d.h * 4));
        stbi_image_free(pixels);
    }
    return d;
}

} // namespace

// Drawing everything twice shows that the output does not vary between calls; without that, the
// comparison with the stored files could fail at random. Both lists are walked by one index, so
// AllFiles must also keep its order.
TEST(ContentGenerator, CheckedInPicturesEqualAFreshDrawing)
{
    const auto first = AllFiles();
    const auto second = AllFiles();
    ASSERT_EQ(first.size(), 25u);
    for (std::size_t i = 0; i < first.size(); ++i) {
        SCOPED_TRACE(first[i].path);
        EXPECT_EQ(first[i].bytes, second[i].bytes);
        EXPECT_EQ(ReadFile(TestSupport::SourceDir() / "Content" / first[i].path), first[i].bytes)
            << "run scripts/make-textures";
    }
}

TEST(ContentGenerator, TheMenuDistortionMapsHoldTwoSmoothNoisesAroundTheMiddle)
{
    // The two arguments must lead to different pictures; only the first one is measured further.
    const Decoded twitch = Decode(EncodePng(MenuDistortionMap(11)));
    const Decoded wind = Decode(EncodePng(MenuDistortionMap(21)));
    ASSERT_EQ(twitch.w, 64);
    ASSERT_EQ(twitch.h, 64);
    EXPECT_NE(twitch.rgba, wind.rgba);
    for (int channel = 0; channel < 2; ++channel) {
        SCOPED_TRACE(channel);
        int lowest = 255, highest = 0, step = 0;
        long sum = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // Coordinates wrap at 64, so the right neighbour of x = 63 is column 0. That lets
                // the step check below cover the seams without a special case.
                const auto at = [&](int px, int py) {
                    return static_cast<int>(twitch.rgba[static_cast<std::size_t>(((py % 64) * 64 + px % 64) * 4 + channel)]);
                };
                lowest = std::min(lowest, at(x, y));
                highest = std::max(highest, at(x, y));
                // Keeps the largest difference to the right and lower neighbour over the whole
                // picture; the left and upper ones are covered when the loop stands on those
                // pixels.
                step = std::max({step, std::abs(at(x + 1, y) - at(x, y)), std::abs(at(x, y + 1) - at(x, y))});
                sum += at(x, y);
                // Only red and green carry noise: blue has to stay 0 and alpha 255 everywhere.
                ASSERT_EQ(twitch.rgba[static_cast<std::size_t>((y * 64 + x) * 4 + 2)], 0);
                ASSERT_EQ(twitch.rgba[static_cast<std::size_t>((y * 64 + x) * 4 + 3)], 255);
            }
        EXPECT_LT(lowest, 110);
        EXPECT_GT(highest, 150);
        // The mean may lie anywhere from 88 to 168, so this catches a channel stuck near one end,
        // not a small shift.
        EXPECT_NEAR(static_cast<double>(sum) / (64 * 64), 128.0, 40.0);
        EXPECT_LE(step, 64) << "no jump of more than a quarter of the range, also across the wrapped edges";
    }
}

// Each column is one variant and each row one brightness: row 0 is black, and going down no colour
// channel may ever get darker. Equal neighbours are allowed, since a dark tone has fewer than 256
// steps to spread over the rows.
TEST(ContentGenerator, HumanVariantsRampEachColumnFromBlackToItsTone)
{
    const Decoded variants = Decode(EncodePng(HumanVariants()));
    ASSERT_EQ(variants.w, humanVariantCount);
    ASSERT_EQ(variants.h, 256);
    auto at = [&](int x, int y, int c) { return variants.rgba[static_cast<std::size_t>((y * variants.w + x) * 4 + c)]; };
    for (int x = 0; x < variants.w; ++x)
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(at(x, 0, c), 0);
            for (int y = 1; y < 256; ++y)
                ASSERT_GE(at(x, y, c), at(x, y - 1, c)) << x << "," << y;
            // Alpha is sampled at row 3 only; this check says nothing about the other rows.
            EXPECT_EQ(at(x, 3, 3), 255);
        }
    // The columns are distinct variants.
    for (int x = 1; x < variants.w; ++x)
        EXPECT_FALSE(at(x, 255, 0) == at(x - 1, 255, 0) && at(x, 255, 1) == at(x - 1, 255, 1) &&
                     at(x, 255, 2) == at(x - 1, 255, 2));
}

TEST(ContentGenerator, TheLookupTableIsTheIdentityCubeAndOpaque)
{
    const Decoded lut = Decode(EncodePng(IdentityLut()));
    ASSERT_EQ(lut.w, 1024);
    ASSERT_EQ(lut.h, 32);
    auto at = [&](int x, int y, int c) { return lut.rgba[static_cast<std::size_t>((y * lut.w + x) * 4 + c)]; };
    // (r, g, b) sits at column b × 32 + r, row g.
    struct Case { int r, g, b; uint8_t R, G, B; };
    // Each 5-bit step v becomes v * 255 / 31, rounded. For (1, 2, 3) the pixel is column 3 * 32 +
    // 1 = 97, row 2, and holds 8, 16 and 25, from 8.2, 16.5 and 24.7.
    for (const Case& c : {Case{0, 0, 0, 0, 0, 0}, Case{31, 31, 31, 255, 255, 255}, Case{0, 31, 0, 0, 255, 0},
                          Case{1, 2, 3, 8, 16, 25}, Case{16, 15, 30, 132, 123, 247}}) {
        SCOPED_TRACE(testing::Message() << c.r << "," << c.g << "," << c.b);
        EXPECT_EQ(at(c.b * 32 + c.r, c.g, 0), c.R);
        EXPECT_EQ(at(c.b * 32 + c.r, c.g, 1), c.G);
        EXPECT_EQ(at(c.b * 32 + c.r, c.g, 2), c.B);
    }
    // Starts at the first alpha byte and steps by whole pixels.
    for (std::size_t i = 3; i < lut.rgba.size(); i += 4)
        ASSERT_EQ(lut.rgba[i], 255);
}

// The sixteen pixels must hold the values 8 + 16k for k from 0 to 15, that is 8, 24, 40 and so on
// up to 248, each exactly once in whatever order.
TEST(ContentGenerator, TheDitherMatrixHoldsEachThresholdOnce)
{
    const Decoded dither = Decode(EncodePng(DitherMatrix()));
    ASSERT_EQ(dither.w, 4);
    ASSERT_EQ(dither.h, 4);
    std::vector<int> seen(16, 0);
    for (std::size_t i = 0; i < 16; ++i) {
        const uint8_t v = dither.rgba[i * 4];
        // This has to be an assertion that stops the test, because the next line uses the value as
        // an index. A v below 8 also fails here: 0 gives -8 % 16 = -8, so the index is never
        // negative.
        ASSERT_EQ((v - 8) % 16, 0);
        ++seen[static_cast<std::size_t>((v - 8) / 16)];
        EXPECT_EQ(dither.rgba[i * 4 + 1], v);
        EXPECT_EQ(dither.rgba[i * 4 + 3], 255);
    }
    EXPECT_EQ(seen, std::vector<int>(16, 1));
    // Neighbours across and down differ by half the range: the pattern is ordered, not random.
    EXPECT_EQ(dither.rgba[0], 8);
    // Byte 4 is the red of the second pixel in the top row: 136, which is 128 above its left
    // neighbour.
    EXPECT_EQ(dither.rgba[4], 8 * 16 + 8);
}

// Full at the centre, black at the square's corners and past the inscribed circle's edge.
TEST(ContentGenerator, TheLightFalloffFadesFromTheCentreToTheCircle)
{
    const Picture light = LightFalloff();
    ASSERT_EQ(light.width, 128);
    const auto at = [&](int x, int y) { return light.rgba[static_cast<std::size_t>((y * 128 + x) * 4)]; };
    // With an even width the true centre lies between pixels 63 and 64, so the brightest pixel
    // need not reach 255.
    EXPECT_GE(at(64, 64), 245);
    EXPECT_EQ(at(0, 0), 0);
    // The middle of the left edge is 64 pixels from the centre, just where the inscribed circle
    // ends.
    EXPECT_EQ(at(0, 64), 0);
    EXPECT_GT(at(32, 64), at(16, 64));
    EXPECT_EQ(light.rgba[3], 255); // opaque: read as data, not premultiplied away
}

TEST(ContentGenerator, TitleSpritesAreSoftCentredAndSpellTheName)
{
    const BakedFontData font = ReadDefaultFont(TestSupport::SourceDir() / "Content");
    const std::vector<TitleSprite> sprites = TitleSprites(font);
    ASSERT_EQ(sprites.size(), 4u);
    const char* names[] = {"logo", "static_flare", "static_flare_tail", "static_flare_core"};
    for (std::size_t i = 0; i < 4; ++i) {
        const TitleSprite& s = sprites[i];
        SCOPED_TRACE(names[i]);
        EXPECT_EQ(s.name, names[i]);
        // Must hold before the lambda below reads pixels, or its index could run past the buffer.
        ASSERT_EQ(s.rgba.size(), static_cast<std::size_t>(s.width * s.height * 4));
        // Centred pivots line the four up at one position.
        EXPECT_EQ(s.pivotX, s.width / 2.0f);
        EXPECT_EQ(s.pivotY, s.height / 2.0f);
        const auto alpha = [&](int x, int y) { return s.rgba[static_cast<std::size_t>((y * s.width + x) * 4 + 3)]; };
        // Nothing reaches the border, so no hard edge shows.
        for (int x = 0; x < s.width; ++x)
            EXPECT_EQ(alpha(x, 0) + alpha(x, s.height - 1), 0) << x;
        for (int y = 0; y < s.height; ++y)
            EXPECT_EQ(alpha(0, y) + alpha(s.width - 1, y), 0) << y;
        // The logo at index 0 is left out, as lettering has no reason to be brightest at its
        // centre; it is measured after the loop.
        if (i > 0) {
            // The flares are brightest in the middle and fade outward.
            const int cx = s.width / 2, cy = s.height / 2;
            EXPECT_GT(alpha(cx, cy), 150);
            // A quarter of the width away from the centre the flare must be dimmer but still
            // visible, which rules out both a flat disc and a mere dot.
            EXPECT_GT(alpha(cx, cy), alpha(cx + s.width / 4, cy));
            EXPECT_GT(alpha(cx + s.width / 4, cy), 0);
        }
    }
    // The name in the font: strokes (more than half covered) across seven letters' width.
    const TitleSprite& logo = sprites[0];
    // The extremes start crossed over, so a logo without a single solid pixel gives a negative
    // width and fails the last check too.
    int solid = 0, leftmost = logo.width, rightmost = 0;
    for (int y = 0; y < logo.height; ++y)
        for (int x = 0; x < logo.width; ++x)
            if (logo.rgba[static_cast<std::size_t>((y * logo.width + x) * 4 + 3)] > 128) {
                ++solid;
                leftmost = std::min(leftmost, x);
                rightmost = std::max(rightmost, x);
            }
    EXPECT_GT(solid, 200);
    EXPECT_GT(rightmost - leftmost, logo.width / 2);
}

// Each copy starts from the good font and breaks one thing: half the table is missing, its first
// byte is changed, or the page height no longer fits the rest. In the last case the reading itself
// must fail, since the folder holds no font.
TEST(ContentGenerator, TitleSpritesRefuseABrokenFont)
{
    BakedFontData font = ReadDefaultFont(TestSupport::SourceDir() / "Content");
    BakedFontData cut = font;
    cut.table.resize(cut.table.size() / 2);
    EXPECT_THROW(TitleSprites(cut), std::runtime_error);
    BakedFontData wrong = font;
    wrong.table[0] = 'X';
    EXPECT_THROW(TitleSprites(wrong), std::runtime_error);
    BakedFontData small = font;
    small.pageHeight = 1;
    EXPECT_THROW(TitleSprites(small), std::runtime_error);
    TestSupport::TempDir empty;
    EXPECT_THROW(ReadDefaultFont(empty.Path()), std::runtime_error);
}

TEST(ContentGenerator, MorphNoiseIsOpaqueSpreadAndWrapsWithoutASeam)
{
    const Decoded noise = Decode(EncodePng(MorphNoise()));
    ASSERT_EQ(noise.w, 64);
    ASSERT_EQ(noise.h, 64);
    auto grey = [&](int x, int y) { return static_cast<int>(noise.rgba[static_cast<std::size_t>((y * noise.w + x) * 4)]); };
    int lowest = 255, highest = 0, inner = 0, seam = 0;
    for (int y = 0; y < noise.h; ++y)
        for (int x = 0; x < noise.w; ++x) {
            ASSERT_EQ(noise.rgba[static_cast<std::size_t>((y * noise.w + x) * 4 + 3)], 255);
            lowest = std::min(lowest, grey(x, y));
            highest = std::max(highest, grey(x, y));
            // The remainder leads column 63 back to column 0. That one difference counts towards
            // seam, the others towards inner, and the same goes for rows.
            const int right = std::abs(grey((x + 1) % noise.w, y) - grey(x, y));
            const int down = std::abs(grey(x, (y + 1) % noise.h) - grey(x, y));
            (x == noise.w - 1 ? seam : inner) = std::max(x == noise.w - 1 ? seam : inner, right);
            (y == noise.h - 1 ? seam : inner) = std::max(y == noise.h - 1 ? seam : inner, down);
        }
    EXPECT_LT(lowest, 80);
    EXPECT_GT(highest, 170);
    // The limit is the picture's own steepest inner step, so it follows the noise if its contrast
    // changes.
    EXPECT_LE(seam, inner) << "the last row and column lead into the first as smoothly as inside";
}

TEST(ContentGenerator, TheHiveVeinsAreFourPicturesOfWhiteVeinsOnATransparentGround)
{
    const Picture veins = HiveVeins();
    ASSERT_EQ(veins.width, 128);
    ASSERT_EQ(veins.height, 128);
    for (int quarter = 0; quarter < 4; ++quarter) {
        SCOPED_TRACE(quarter);
        // Quarters run left to right and then down: 1 starts at (64, 0), 2 at (0, 64).
        const int left = (quarter % 2) * 64, top = (quarter / 2) * 64;
        int opaque = 0, transparent = 0;
        for (int y = top; y < top + 64; ++y)
            for (int x = left; x < left + 64; ++x) {
                const uint8_t* p = &veins.rgba[(static_cast<std::size_t>(y) * 128 + x) * 4];
                // Premultiplied white stores its alpha in all four channels, so a half-covered
                // edge pixel reads 128, 128, 128, 128.
                EXPECT_TRUE(p[0] == p[3] && p[1] == p[3] && p[2] == p[3]) << "premultiplied white at " << x << "," << y;
                opaque += p[3] == 255 ? 1 : 0;
                transparent += p[3] == 0 ? 1 : 0;
            }
        EXPECT_GT(opaque, 20);
        EXPECT_GT(transparent, 64 * 64 / 2);
        // Nothing touches the picture's border, so neighbouring quarters never bleed.
        for (int i = 0; i < 64; ++i) {
            // Reads the top row and left column of the quarter, which leaves a clear line at x =
            // 64 and y = 64 between neighbours.
            EXPECT_EQ(veins.rgba[(static_cast<std::size_t>(top) * 128 + left + i) * 4 + 3], 0);
            EXPECT_EQ(veins.rgba[(static_cast<std::size_t>(top + i) * 128 + left) * 4 + 3], 0);
        }
    }
}
