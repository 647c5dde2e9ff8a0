/*
 * Checks on a real device how the pool lends out texture slots and how pictures are loaded into
 * them. A slot is asked for by size, bound in the renderer under a number while in use, and given
 * back with Free. Loading writes into the slot's existing texture, so the picture adapts to the
 * slot and not the reverse. The pixel checks rely on pictures that encode their own coordinates.
 */
#include "OskvellGLTestGame.h"
#include "Texture2DExtensions.h"
#include "renderer/ImGuiRenderer.h"
#include "renderer/TexturePool.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

using OskvellGL::TestGame;

namespace {

// The order matters: device and renderer come from game, and pool uses both, so they are built in
// this order and destroyed in reverse.
struct PoolFixture : ::testing::Test {
    TestGame game;
    Framework::GraphicsDevice& device = game.GraphicsDevice();
    Glue::ImGuiRenderer renderer{&game};
    Glue::TexturePool pool{renderer, device};
};

} // namespace

TEST_F(PoolFixture, AReleasedSlotComesBackForItsSizeWithANewIdentifier)
{
    Glue::Slot& first = pool.GetFree(512, 512, false);
    // Numbering starts at 0 in a fresh renderer, so 0 is a valid identifier and not a sign of
    // failure.
    EXPECT_EQ(first.ImGuiTexture(), 0);
    EXPECT_TRUE(renderer.IsBound(0));
    Glue::Slot& other = pool.GetFree(512, 96, true);
    EXPECT_EQ(other.Texture().Width(), 512);
    EXPECT_EQ(other.Texture().Height(), 96);
    first.Free();
    EXPECT_FALSE(renderer.IsBound(0));
    // Free unbinds the number, but the slot still reports it until it is lent again.
    EXPECT_EQ(first.ImGuiTexture(), 0);

    Glue::Slot& again = pool.GetFree(512, 512, false);
    EXPECT_EQ(&again, &first);
    // Numbers 0 and 1 were used above. The slot is the same object, but its old number does not
    // come back, so a leftover 0 cannot show the new picture.
    EXPECT_EQ(again.ImGuiTexture(), 2);
    EXPECT_TRUE(renderer.IsBound(2));
    EXPECT_NE(&pool.GetFree(512, 512, false), &first); // none free: a new slot
}

TEST_F(PoolFixture, PicturesAreAnchoredTopLeftAndCutOrPadded)
{
    Glue::Slot& slot = pool.GetFree(512, 512, false);
    std::istringstream large(OskvellGL::CoordinatePng(1024, 1024));
    Oskvell::Texture2DExtensions::LoadFromStream(slot.Texture(), large);
    auto pixels = OskvellGL::ReadTexture(slot.Texture());
    // Cut, not scaled: (300, 200) must hold 44, 200, since 300 & 255 is 44. Shrinking by half
    // would bring source pixel (600, 400) there, which is 88, 144.
    for (const auto& [x, y] : {std::pair{0, 0}, {511, 0}, {0, 511}, {300, 200}, {511, 511}}) {
        const Framework::Color c = pixels[static_cast<std::size_t>(y) * 512 + x];
        EXPECT_EQ(c, Framework::Color(static_cast<std::uint8_t>(x & 255), static_cast<std::uint8_t>(y & 255), 7, 255))
            << x << "," << y;
    }

    // Loaded over the larger picture on purpose: the area outside 256 x 256 must be cleared to
    // transparent, not keep the earlier pixels.
    std::istringstream small(OskvellGL::CoordinatePng(256, 256));
    Oskvell::Texture2DExtensions::LoadFromStream(slot.Texture(), small);
    pixels = OskvellGL::ReadTexture(slot.Texture());
    EXPECT_EQ(pixels[255 * 512 + 255], Framework::Color(255, 255, 7, 255));
    for (const auto& [x, y] : {std::pair{256, 0}, {0, 256}, {511, 511}, {300, 10}})
        EXPECT_EQ(pixels[static_cast<std::size_t>(y) * 512 + x], Framework::Color(0, 0, 0, 0)) << x << "," << y;
}

TEST_F(PoolFixture, WhatDoesNotDecodeFailsTheLoadAndAMissingResourceChangesNothing)
{
    Glue::Slot& slot = pool.GetFree(4, 4, false);
    std::istringstream junk("not a picture");
    EXPECT_THROW(Oskvell::Texture2DExtensions::LoadFromStream(slot.Texture(), junk), std::runtime_error);
    try {
        Oskvell::Texture2DExtensions::LoadFromFile(slot.Texture(), "/nonexistent/image.png");
        // FAIL returns from the test instead of throwing a runtime_error, so the handler below
        // does not swallow it.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("/nonexistent/image.png"), std::string::npos) << e.what();
    }
    // A missing resource is reported by false, unlike a missing file, which throws.
    EXPECT_FALSE(Oskvell::Texture2DExtensions::LoadFromResource(slot.Texture(), "Template.nothing.png"));
    // A picture far beyond any slot is refused by its header, before it is decoded.
    for (const auto& [width, height] : {std::pair{4097, 1}, std::pair{1, 5000}}) {
        std::istringstream huge(OskvellGL::CoordinatePng(width, height));
        try {
            Oskvell::Texture2DExtensions::LoadFromStream(slot.Texture(), huge);
            FAIL() << width << " x " << height;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(std::to_string(width) + " x " + std::to_string(height) + " pixels"),
                      std::string::npos)
                << e.what();
        }
    }
    // Exactly at the limit is still accepted, even though the slot is 4 x 4 and most of the row is
    // cut off.
    std::istringstream largest(OskvellGL::CoordinatePng(4096, 1));
    EXPECT_NO_THROW(Oskvell::Texture2DExtensions::LoadFromStream(slot.Texture(), largest));

    Glue::Slot& preview = pool.GetFree(512, 96, false);
    EXPECT_TRUE(Oskvell::Texture2DExtensions::LoadFromResource(preview.Texture(), "Template.logo.png"));
    // Full alpha in the first pixel shows that the picture reached the slot's top left corner.
    EXPECT_EQ(OskvellGL::ReadTexture(preview.Texture())[0].A, 255);
}
