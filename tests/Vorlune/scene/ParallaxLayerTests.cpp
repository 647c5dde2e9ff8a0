/*
 * Pins down the numbers a parallax layer computes for drawing, without drawing anything. Make
 * builds a layer with a fixed position, picture offset, colours and transition movement, and the
 * tests vary depth, drift, frames and type around it. They then compare what placing, frame
 * choice, transitions and texture clamps return with figures worked out from those constants, so
 * changing a constant in Make changes the expected values below. Two tests skip Make and fill
 * layers field by field, to reach the load path and the sort order.
 */
#include "scene/LevelException.h"
#include "scene/ParallaxLayer.h"
#include "engine/objects/Owned.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

using namespace Zividuz::Scene;
using Framework::Color;
using Framework::Point;
using Framework::Rectangle;
using Framework::Vector2;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

Zividuz::Engine::Owned<ParallaxLayer> Make(float depth, Vector2 animation = {0, 0}, ParallaxType type = ParallaxType::SINGLE,
                   const std::string& sprite = "hills", float duration = 0, bool hasTransition = false)
{
    // The constants reappear in the expectations: position (100, 50), size 64 by 32, picture
    // offset (4, 2) and transition movement (10, -20).
    auto layer = Zividuz::Engine::MakeOwned<ParallaxLayer>();
    layer->Initialize(nullptr, sprite, depth, Rectangle(100, 50, 64, 32), Point(4, 2), 0, duration, false, type, 0,
                     Color(10, 20, 30, 255), Color(110, 220, 130, 255), Vector2(10, -20), hasTransition, animation);
    return layer;
}

} // namespace

TEST(Parallax, DepthZeroScrollsWithTheWorldAndDepthOneStaysOnScreen)
{
    const auto world = Make(0, {4, 0});
    const auto screen = Make(1, {4, 0});
    EXPECT_EQ(world->animation, Vector2(4, 0));
    EXPECT_EQ(screen->animation, Vector2(0, 0)); // no drift on a still picture
    // The drift is scaled by 1 / (1 − depth): at depth 0.5, (4, -2) becomes (8, -4). Depth 1 would
    // divide by zero, so there the result has to be a plain zero.
    EXPECT_EQ(Make(0.5f, {4, -2})->animation, Vector2(8, -4));

    for (const Point camera : {Point(0, 0), Point(37, -12)}) {
        const auto w = world->Place(camera, 0, 0, {64, 32});
        EXPECT_EQ(w.destination, Rectangle(100 - camera.X, 50 - camera.Y, 64, 32));
        EXPECT_EQ(w.source, Rectangle(4, 2, 64, 32)); // fixed while the camera moves
        const auto s = screen->Place(camera, 0, 0, {64, 32});
        EXPECT_EQ(s.source, Rectangle(4 + camera.X - 100, 2 + camera.Y - 50, 64, 32)); // follows the camera
    }
    // A quarter of the drift period moves the picture a quarter of its width.
    EXPECT_EQ(world->Place({0, 0}, 0, 1, {64, 32}).source.X, 4 + 16);

    // With the camera at (20, 10) the layer lies at (80, 40) on screen, and depth 0.5 takes half
    // of that, (40, 20), as the scroll.
    auto flipped = Make(0.5f);
    flipped->spriteEffects = 3;
    // Unflipped the scroll would be (40, 20); flipped it turns round.
    EXPECT_EQ(flipped->Place({20, 10}, 0, 0, {64, 32}).source, Rectangle(4 + 40, 2 + 20, 64, 32));
    // With fitSize the destination takes the size passed to Place, 8 by 6, in place of the layer's
    // own 64 by 32; the position stays (80, 40).
    flipped->fitSize = true;
    EXPECT_EQ(flipped->Place({20, 10}, 0, 0, {8, 6}).destination, Rectangle(80, 40, 8, 6));
}

TEST(Parallax, FramesAreTrimmedLinesAndAZeroDurationShowsTheFirst)
{
    // Spaces, tabs and carriage returns around a name are dropped, and the final line break adds
    // no empty fourth frame.
    const auto layer = Make(0, {0, 0}, ParallaxType::SINGLE, " cave/a\r\n\tcave/b \ncave/c\n");
    EXPECT_THAT(layer->FramePaths(),
                ElementsAre("Textures/Parallaxes/cave/a", "Textures/Parallaxes/cave/b", "Textures/Parallaxes/cave/c"));
    EXPECT_EQ(layer->textureName, "Textures/Parallaxes/cave/c");
    // With a zero duration the time must not matter: even a huge value or NaN has to give a valid
    // index.
    for (const double time : {0.0, 0.7, 1e9, std::numeric_limits<double>::quiet_NaN()})
        EXPECT_EQ(layer->FrameIndex(time), 0) << time;

    // Three frames over 3 seconds give one second each: 5.9 wraps to 2.9, frame 2, and 7.2 wraps
    // to 1.2, frame 1.
    const auto animated = Make(0, {0, 0}, ParallaxType::SINGLE, "a\nb\nc", 3);
    EXPECT_EQ(animated->FrameIndex(0.5), 0);
    EXPECT_EQ(animated->FrameIndex(1.5), 1);
    EXPECT_EQ(animated->FrameIndex(5.9), 2);
    EXPECT_EQ(animated->FrameIndex(7.2), 1); // wraps
    EXPECT_EQ(Make(0)->Place({0, 0}, 1e9, 0, {0, 0}).frame, 0);
}

TEST(Parallax, FrameNamesMustStayUnderTheParallaxFolder)
{
    // The third name starts inside the folder but climbs out of it, and the last has an empty line
    // between two frames, which is refused although a trailing line break is accepted.
    for (const char* sprite : {"../secret", "ok\n/abs", "a/../../b", "C:/x", "ok\n\nnext"}) {
        try {
            Make(0, {0, 0}, ParallaxType::SINGLE, sprite);
            // Reached only when Make returns, meaning the name was accepted.
            ADD_FAILURE() << sprite;
        } catch (const LevelException& e) {
            EXPECT_THAT(e.what(), HasSubstr("Parallax texture \"")) << sprite;
            EXPECT_THAT(e.what(), HasSubstr("Textures/Parallaxes/")) << sprite;
        }
    }
    // A restored layer has no map object: the check runs there too.
    ParallaxLayer restored;
    restored.sprite = "../../etc/passwd";
    EXPECT_THROW(restored.InitializeForLoad(nullptr), LevelException);
}

TEST(Parallax, TransitionsAndClamps)
{
    auto still = Make(0);
    still->SetTransition(0.5f);
    EXPECT_EQ(still->displayColor, Color(10, 20, 30, 255));
    EXPECT_EQ(still->displayPosition, Point(4, 2));

    auto moving = Make(0, {0, 0}, ParallaxType::SINGLE, "hills", 0, true);
    // Half of the movement (10, -20) is (5, -10), added to the offset (4, 2). Going back to 0
    // gives (4, 2) again, so each call starts from the stored offset rather than the last
    // displayed one.
    moving->SetTransition(0.5f);
    EXPECT_EQ(moving->displayColor, Color::Lerp(Color(10, 20, 30, 255), Color(110, 220, 130, 255), 0.5f));
    EXPECT_EQ(moving->displayPosition, Point(9, -8));
    moving->SetTransition(0);
    EXPECT_EQ(moving->displayPosition, Point(4, 2));

    // Values from a map that no picture offset can hold are held at the int32 range.
    moving->transMovement = Vector2(3e38f, -3e38f);
    moving->SetTransition(1);
    EXPECT_EQ(moving->displayPosition, Point(2147483647, -2147483647 - 1));
    // The camera is 100 past the layer, so the scroll is about 1e32, far beyond int32.
    auto deep = Make(1e30f);
    EXPECT_EQ(deep->Place({200, 0}, 0, 0, {64, 32}).source.X, 2147483647);

    constexpr float inf = std::numeric_limits<float>::infinity();
    auto repeated = Make(0, {0, 0}, ParallaxType::REPEAT_X);
    // Clamps works in texture coordinates, so 0.6 of a texel is 0.6 / 32 = 0.01875 vertically. X
    // and Y bound the horizontal axis, Z and W the vertical one; infinite bounds leave a repeating
    // axis unclamped.
    repeated->invDimensions = Vector2(1.0f / 64, 1.0f / 32);
    const auto clamps = repeated->Clamps();
    EXPECT_EQ(clamps.X, -inf);
    EXPECT_EQ(clamps.Y, inf);
    EXPECT_FLOAT_EQ(clamps.Z, 0.6f / 32);
    EXPECT_FLOAT_EQ(clamps.W, 1 - 0.6f / 32);
    repeated->type = ParallaxType::REPEAT;
    EXPECT_EQ(repeated->Clamps().Z, -inf);
    repeated->type = ParallaxType::SINGLE;
    EXPECT_FLOAT_EQ(repeated->Clamps().X, 0.6f / 64);
}

TEST(Parallax, TypesParseByAsciiUpperCaseAndSortByDepthThenCreation)
{
    EXPECT_EQ(ParseParallaxType("repeat_x"), ParallaxType::REPEAT_X);
    EXPECT_EQ(ParseParallaxType("Repeat"), ParallaxType::REPEAT);
    EXPECT_EQ(ParseParallaxType("sideways"), ParallaxType::NONE);
    EXPECT_EQ(ParseParallaxType(""), ParallaxType::NONE);
    EXPECT_EQ(ParseParallaxType("repeat_\xc4\xb1"), ParallaxType::NONE); // a dotless i is no I

    std::array<ParallaxLayer, 4> layers;
    const float depths[] = {0.5f, 0.2f, 0.5f, 0.5f};
    for (int i = 0; i < 4; ++i) {
        layers[static_cast<std::size_t>(i)].depth = depths[i];
        layers[static_cast<std::size_t>(i)].n = i == 3 ? 0 : i; // a shared image keeps its last index
    }
    std::vector<const ParallaxLayer*> order{&layers[0], &layers[1], &layers[2], &layers[3]};
    // Layers 0 and 3 tie on both depth and n, so Compare puts neither first and only a stable sort
    // guarantees that they keep their input order.
    std::stable_sort(order.begin(), order.end(), ParallaxLayer::Compare);
    EXPECT_THAT(order, ElementsAre(&layers[1], &layers[0], &layers[3], &layers[2]));
}
