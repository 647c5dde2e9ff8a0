/*
 * Checks that a window refuses icon bytes that are not a BMP, staying without an icon, and accepts
 * a BMP built in memory.
 */
#include "GLTestGame.h"

#include <SDL.h>

#include <stdexcept>

using namespace GLTest;

TEST(WindowIcon, TakesABmpAndRefusesOtherBytes)
{
    TestGame game;
    const std::vector<std::uint8_t> junk{'n', 'o', 't', ' ', 'B', 'M', 'P'};
    EXPECT_THROW(game.Window().SetIcon(junk), std::invalid_argument);
    EXPECT_FALSE(game.Window().HasIcon());

    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    std::vector<std::uint8_t> bmp(4096);
    SDL_RWops* memory = SDL_RWFromMem(bmp.data(), static_cast<int>(bmp.size()));
    ASSERT_EQ(SDL_SaveBMP_RW(surface, memory, 0), 0);
    // The stream position after saving is the BMP's length, so the unused tail is cut off.
    bmp.resize(static_cast<std::size_t>(SDL_RWtell(memory)));
    SDL_RWclose(memory);
    SDL_FreeSurface(surface);
    game.Window().SetIcon(bmp);
    EXPECT_TRUE(game.Window().HasIcon());
}
