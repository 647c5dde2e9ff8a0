/*
 * Checks DisplayResolution as a value (text form, parsing, hash, order) and the two DisplayModes
 * helpers that derive a picture size and a windowed size from a given width and height. A
 * resolution with a zero side reads as the desktop, and the picture helper returns that same value
 * when a size has no usable picture. The tests call plain functions on numbers and need no window
 * or graphics device.
 */
#include "engine/display/DisplayModes.h"
#include "engine/display/DisplayResolution.h"

#include <gtest/gtest.h>

#include <climits>

using namespace Zividuz::Engine;

TEST(DisplayResolution, TextFormNamesTheDesktopForAnyZeroSide)
{
    EXPECT_EQ(DisplayResolution({1920, 1080}).ToString(), "1920x1080");
    EXPECT_EQ(DisplayResolution({1280, 0}).ToString(), "desktop");
    EXPECT_EQ(DisplayResolution({0, 720}).ToString(), "desktop");
    EXPECT_EQ(DisplayResolution::desktop.ToString(), "desktop");
}

TEST(DisplayResolution, FromStringAcceptsDesktopOrTwoNumbersAroundOneX)
{
    struct Case {
        const char* text;
        bool ok;
        DisplayResolution value;
    };
    const Case cases[] = {
        {"1280x720", true, {1280, 720}},
        {"desktop", true, {0, 0}},
        {" +1280 x -720 ", true, {1280, -720}}, // blanks and signs parse; users ignore the bad side
        {"1280x0", true, {1280, 0}},
        {"1280", false, {0, 0}},
        {"1280x720x1", false, {0, 0}},
        {"axb", false, {0, 0}},
        {"Desktop", false, {0, 0}},
        {"1280X720", false, {0, 0}},
        {"x720", false, {0, 0}},
        {"99999999999x720", false, {0, 0}},
    };
    for (const Case& c : cases) {
        // Starts at 5x5 so that the rejected texts also prove something: a failed parse has to
        // overwrite the output with 0x0, not leave it as it was.
        DisplayResolution value{5, 5};
        EXPECT_EQ(DisplayResolution::FromString(c.text, value), c.ok) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    DisplayResolution back;
    ASSERT_TRUE(DisplayResolution::FromString(DisplayResolution({2560, 1440}).ToString(), back));
    EXPECT_EQ(back, DisplayResolution({2560, 1440}));
}

// The product is 32,213,028,480; less 7 x 2^32 it is 2,148,257,408, and xor 1080 makes that
// 2,148,256,440. The top bit is set, so the signed result is negative.
TEST(DisplayResolution, HashAndOrder)
{
    // (1920 * 16,777,619) xor 1080 in 32-bit arithmetic.
    EXPECT_EQ(DisplayResolution({1920, 1080}).GetHashCode(), -2146710856);
    EXPECT_EQ(DisplayResolution({1920, 1080}).CompareTo({1280, 720}), 1);
    // The desktop sorts above explicit sizes although its own sides are 0.
    EXPECT_EQ(DisplayResolution::desktop.CompareTo({7680, 4320}), 1);
    EXPECT_TRUE(DisplayResolution({640, 360}).Equals({640, 360}));
}

// In these cases the height is the smallest of 360, 400 and 480 that gives a width of at least
// 640, or else 480. 1360x768 would be 637 wide at 360, so it gets 400 and 708; 1280x1024 reaches
// only 600 even at 480.
TEST(PixelResolution, HeightFollowsTheWindowsAspectRatio)
{
    struct Case {
        int w, h;
        DisplayResolution expected;
    };
    const Case cases[] = {
        {1920, 1080, {640, 360}}, {1280, 720, {640, 360}},  {3840, 2160, {640, 360}}, {1366, 768, {640, 360}},
        {1920, 1200, {640, 400}}, {1680, 1050, {640, 400}}, {1280, 800, {640, 400}},  {1360, 768, {708, 400}},
        {1024, 768, {640, 480}},  {800, 600, {640, 480}},   {1280, 1024, {600, 480}}, {2560, 1080, {853, 360}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DisplayModes::FindBestPixelResolution(c.w, c.h), c.expected) << c.w << "x" << c.h;
}

TEST(PixelResolution, SidesThatAreNotPositiveAndRatiosBeyondEightToOneGiveNoResolution)
{
    // Only the first element names std::pair, which fixes the type of the list for the others.
    for (auto [w, h] : {std::pair{0, 0}, {1280, 0}, {0, 720}, {-1280, 720}, {1280, -720}, {1, 2000}, {4000, 1},
                        {INT_MAX, 1}, {2881, 360}, {360, 2881}})
        EXPECT_EQ(DisplayModes::FindBestPixelResolution(w, h), DisplayResolution::desktop) << w << "x" << h;
    // 8:1 itself still has a picture.
    EXPECT_EQ(DisplayModes::FindBestPixelResolution(2880, 360), DisplayResolution({2880, 360}));
    EXPECT_EQ(DisplayModes::FindBestPixelResolution(360, 2880), DisplayResolution({60, 480}));
}

TEST(PixelResolution, BestWindowedSizeFitsStrictlyInsideTheDesktop)
{
    // 3 x 640 = 1920 does not fit strictly: k = 2.
    EXPECT_EQ(DisplayModes::FindBestWindowedResolution(1920, 1080), DisplayResolution({1280, 720}));
    // 4 x 640 = 2560 would fill the desktop width, so k = 3.
    EXPECT_EQ(DisplayModes::FindBestWindowedResolution(2560, 1440), DisplayResolution({1920, 1080}));
    EXPECT_EQ(DisplayModes::FindBestWindowedResolution(1280, 1024), DisplayResolution({1200, 960}));
    // At least once the picture, even on a desktop smaller than it.
    EXPECT_EQ(DisplayModes::FindBestWindowedResolution(640, 360), DisplayResolution({640, 360}));
}
