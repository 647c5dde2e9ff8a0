/*
 * Checks the arithmetic that places a low-resolution picture in a window and maps mouse positions
 * back. Compute takes the window size, the picture size and a scaling mode, and gives a
 * whole-number scale, a centred target rectangle and, for the television mode, the size of an
 * intermediate target. ToPixels goes the other way, from a window position through the target
 * rectangle to a picture position.
 */
#include "engine/display/ScreenLayout.h"

#include <gtest/gtest.h>

using namespace Zividuz::Engine;
using Framework::Point;
using Framework::Rectangle;
using Mode = PixelScalingMode;

TEST(ScreenLayout, FitsThePictureIntoTheWindowByMode)
{
    struct Case {
        int W, H, pw, ph;
        Mode mode;
        int scale;
        Rectangle target;
    };
    // Offsets are half of what is left over, so they turn negative when the picture is larger than
    // the window: (100 - 640) / 2 = -270. Widths derived from the height are cut off (1000 x 16 /
    // 9 = 1777.8 gives 1777), while the height of 562.5 derived from a width of 1000 becomes 563.
    const Case cases[] = {
        {1920, 1080, 640, 360, Mode::CRISPY_PIXELS, 3, {0, 0, 1920, 1080}},
        {1000, 1000, 480, 480, Mode::CRISPY_PIXELS, 2, {20, 20, 960, 960}},
        // H x ratio > W: the fit is 1000 x 563 and the scale 1.
        {1000, 1000, 640, 360, Mode::CRISPY_PIXELS, 1, {180, 320, 640, 360}},
        {100, 50, 640, 360, Mode::CRISPY_PIXELS, 1, {-270, -155, 640, 360}},
        // Stretched: the full window height ...
        {1920, 1080, 640, 360, Mode::STRETCHED_PIXELS, 3, {0, 0, 1920, 1080}},
        {1366, 768, 640, 360, Mode::STRETCHED_PIXELS, 2, {0, 0, 1365, 768}},
        {1920, 1000, 640, 360, Mode::STRETCHED_PIXELS, 2, {71, 0, 1777, 1000}},
        // ... unless that is wider than the window: then the fitted size.
        {1024, 768, 640, 360, Mode::STRETCHED_PIXELS, 1, {0, 96, 1024, 576}},
        {1000, 1000, 640, 360, Mode::STRETCHED_PIXELS, 1, {0, 218, 1000, 563}},
        {2560, 1440, 640, 360, Mode::CRT_EFFECT, 4, {0, 0, 2560, 1440}},
        {1000, 1000, 640, 360, Mode::CRT_EFFECT, 1, {0, 218, 1000, 563}},
    };
    for (const Case& c : cases) {
        const auto layout = ScreenLayout::Compute(c.W, c.H, c.pw, c.ph, c.mode);
        // Compute can return nothing, so this has to stop the test before the result is
        // dereferenced.
        ASSERT_TRUE(layout) << c.W << "x" << c.H;
        EXPECT_EQ(layout->pixelScale, c.scale) << c.W << "x" << c.H;
        EXPECT_EQ(layout->targetRect, c.target) << c.W << "x" << c.H << " mode " << int(c.mode);
    }
}

TEST(ScreenLayout, TelevisionOutTargetIsAtMostTwiceThePicture)
{
    // Twice the picture, not the window.
    EXPECT_EQ(ScreenLayout::Compute(2560, 1440, 640, 360, Mode::CRT_EFFECT)->outTargetRect, Rectangle(0, 0, 1280, 720));
    // The fitted 1000 x 563 is below 1280 x 720 and is taken as it is.
    EXPECT_EQ(ScreenLayout::Compute(1000, 1000, 640, 360, Mode::CRT_EFFECT)->outTargetRect, Rectangle(0, 0, 1000, 563));
}

TEST(ScreenLayout, NothingToFitWithoutPositiveSides)
{
    EXPECT_FALSE(ScreenLayout::Compute(0, 0, 640, 360, Mode::CRISPY_PIXELS));
    EXPECT_FALSE(ScreenLayout::Compute(1280, -720, 640, 360, Mode::STRETCHED_PIXELS));
    EXPECT_FALSE(ScreenLayout::Compute(1280, 720, 0, 360, Mode::CRT_EFFECT));
    EXPECT_FALSE(ScreenLayout::Compute(1280, 720, 640, 0, Mode::CRISPY_PIXELS));
}

TEST(ScreenLayout, MousePositionsMapBackIntoThePicture)
{
    const Rectangle target{180, 320, 640, 360};
    EXPECT_EQ(ScreenLayout::ToPixels({180, 320}, target, 640, 360), Point(0, 0));
    // The far corner maps to the picture size itself, one past the last pixel; the result is not
    // clamped.
    EXPECT_EQ(ScreenLayout::ToPixels({820, 680}, target, 640, 360), Point(640, 360));
    const Rectangle tripled{0, 0, 1920, 1080};
    // Fractions are dropped: 5 / 3 gives 1 and 8 / 3 gives 2.
    EXPECT_EQ(ScreenLayout::ToPixels({5, 8}, tripled, 640, 360), Point(1, 2));
    EXPECT_EQ(ScreenLayout::ToPixels({1919, 1079}, tripled, 640, 360), Point(639, 359));
    // An empty target has no size to divide by and maps to the origin.
    EXPECT_EQ(ScreenLayout::ToPixels({10, 10}, Rectangle{}, 640, 360), Point(0, 0));
}
