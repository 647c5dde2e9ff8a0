// The menu backgrounds in the real game, played headless: the jaws close in and keep moving
// behind the main menu with their music; a winter mod shows the winter scene; a mod's own
// picture and Lua functions, and a mod whose picture and script are broken.
#include "PlayRun.h"

#include "TestSupport.h"

#include "menu/MenuUI.h"
#include "menu/MenuWorld.h"
#include "menu/themes/MenuJaws.h"
#include "menu/themes/MenuXmas.h"
#include "menu/themes/ModMenu.h"
#include "scripting/lua/LuaApi.h"
#include "sound/SoundDescription.h"
#include "sound/music/MusicSystem.h"

#include "EffectParameter.h"
#include "Texture2D.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using Framework::Color;
using TestSupport::PlayRun;
using Zividuz::Engine::EngineSystem;
using Zividuz::Menu::MenuWorld;

namespace {

// One channel at 40 or more is enough, so a dark red such as (45, 0, 0) counts as lit while a
// near-black (39, 39, 39) does not.
bool Lit(Color c)
{
    return c.R >= 40 || c.G >= 40 || c.B >= 40;
}

int LitPixels(const TestSupport::Image& image)
{
    int lit = 0;
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            lit += Lit(image.At(x, y)) ? 1 : 0;
    return lit;
}

// Compares just the area both pictures share, so a difference in size is not counted by itself.
// Equality is exact: a change of one step in one channel makes the pixel count as different.
int DifferentPixels(const TestSupport::Image& a, const TestSupport::Image& b)
{
    int different = 0;
    for (int y = 0; y < std::min(a.height, b.height); ++y)
        for (int x = 0; x < std::min(a.width, b.width); ++x)
            different += a.At(x, y) == b.At(x, y) ? 0 : 1;
    return different;
}

// Gives null when something other than the menu world is running; the callers assert on that
// before they touch the theme.
MenuWorld* Menu(EngineSystem& host)
{
    return dynamic_cast<MenuWorld*>(host.CurrentSystem());
}

// A missing music system, layer or track gives an empty string, so a comparison with a track path
// fails as an ordinary expectation and no null pointer is followed.
std::string LayerZeroMusic(EngineSystem& host)
{
    Zividuz::MusicLayer* layer = host.Music() ? host.Music()->Layer(0) : nullptr;
    return layer && layer->Music() ? layer->Music()->Path() : "";
}

std::filesystem::path FixtureMod(const char* name)
{
    return TestSupport::SourceDir() / "tests" / "fixtures" / "mods" / name;
}

// Returns -1 when the host's Lua is not a LuaApi or when the global is unset or not a number. The
// counters of the test scripts cannot go below 0, so -1 is distinct from a counter that was never
// raised.
double LuaNumber(EngineSystem& host, const char* global)
{
    auto* api = dynamic_cast<Zividuz::Scripting::Lua::LuaApi*>(host.Lua());
    if (!api)
        return -1;
    // Pushes one value even for an unset global, where it is nil; the pop below takes it off again
    // in both cases and keeps the Lua stack level over repeated calls.
    lua_getglobal(api->State(), global);
    const double value = lua_isnumber(api->State(), -1) ? lua_tonumber(api->State(), -1) : -1;
    lua_pop(api->State(), 1);
    return value;
}

} // namespace

TEST(PlayMenuThemes, TheJawsCloseInThenKeepMovingBehindTheMenuWithTheMenuMusic)
{
    PlayRun run;
    run.menuMode = true;
    run.capture = {200, 230};
    bool complete = false, shown = false, mapBound = false;
    std::string music;
    // The callback writes to the locals above by reference, and they are checked after Play. An
    // ASSERT in here leaves the callback alone, not the test, so the locals keep their failing
    // start values if the cast below gives null.
    run.inspect = [&](EngineSystem& host, uint64_t step) {
        MenuWorld* world = Menu(host);
        ASSERT_NE(world, nullptr);
        auto* jaws = dynamic_cast<Zividuz::Menu::MenuJaws*>(&world->Theme());
        ASSERT_NE(jaws, nullptr) << "no mod: the jaws";
        // The values belong to step 200; a call for another step, such as 230, must not overwrite
        // them.
        if (step != 200)
            return;
        complete = jaws->IsAnimationCompleted();
        shown = world->MenuState() && world->MenuState()->IsMainMenu();
        // Bound when the theme was made: nothing raised a reload.
        const auto& effect = jaws->Effect();
        // Both null checks matter: without them, a parameter with no texture would equal a missing
        // map and pass as bound.
        mapBound = effect.mapParameter && effect.Map() && effect.mapParameter->GetValueTexture2D() == effect.Map();
        music = LayerZeroMusic(host);
    };
    // The run lengths here are the last captured step plus one, so that step 230 still lies within
    // the run.
    const auto played = run.Play(231);
    EXPECT_TRUE(complete);
    EXPECT_TRUE(shown);
    EXPECT_TRUE(mapBound);
    EXPECT_EQ(music, "music/levels/menu");
    const auto& at200 = played.Frame(200).lowRes;
    const auto& at230 = played.Frame(230).lowRes;
    ASSERT_FALSE(at200.Empty());
    // Multiplying before dividing keeps the integer arithmetic exact: a picture of 640 x 360 needs
    // more than 138240 lit pixels.
    EXPECT_GT(LitPixels(at200), at200.width * at200.height * 6 / 10) << "the pieces fill most of the picture";
    EXPECT_GT(DifferentPixels(at200, at230), 50) << "the tongue wobbles and the meat twitches";
    // The right front muscle, in place once the jaws have closed in: red meat.
    const Color muscle = at200.At(513, 207);
    // Brightness alone would accept grey or white, so red must also lead green by more than 50:
    // (120, 60, 60) passes, (120, 80, 80) does not.
    EXPECT_GT(muscle.R, 100) << int(muscle.R) << " " << int(muscle.G) << " " << int(muscle.B);
    EXPECT_GT(muscle.R, muscle.G + 50);
    // Leaving out the first letter lets one search find both "Error" and "error".
    EXPECT_EQ(played.log.find("rror"), std::string::npos) << played.log;
}

TEST(PlayMenuThemes, AWinterModShowsTheWinterSceneAndItsMusic)
{
    PlayRun run;
    run.menuMode = true;
    run.arguments = {"-runmod", FixtureMod("xmas").string()};
    run.capture = {100};
    bool winter = false, shown = false;
    std::string music;
    // There is no step check here, so a later call overwrites an earlier one and the expectations
    // see the values of the last call.
    run.inspect = [&](EngineSystem& host, uint64_t) {
        MenuWorld* world = Menu(host);
        ASSERT_NE(world, nullptr);
        winter = dynamic_cast<Zividuz::Menu::MenuXmas*>(&world->Theme()) != nullptr;
        shown = world->MenuState() && world->MenuState()->IsMainMenu();
        music = LayerZeroMusic(host);
    };
    const auto played = run.Play(101);
    EXPECT_TRUE(winter);
    EXPECT_TRUE(shown);
    EXPECT_EQ(music, "music/levels/xmas_menu");
    const auto& frame = played.Frame(100).lowRes;
    // The sample points below are picked for a picture 640 wide; at another width they would land
    // on other parts of the scene, so the test stops here.
    ASSERT_EQ(frame.width, 640);
    // The sky between the towers is blue; the far left tower is grey stone.
    const Color sky = frame.At(200, 150);
    EXPECT_GT(sky.B, sky.R + 45) << int(sky.R) << " " << int(sky.G) << " " << int(sky.B);
    const Color tower = frame.At(37, 150);
    // The same margin of 45 that marks the sky as blue marks the stone as not blue. The
    // subtraction is done in int and may go negative. A black pixel would pass it too, which is
    // why red must also exceed 40.
    EXPECT_LT(tower.B - tower.R, 45) << int(tower.R) << " " << int(tower.G) << " " << int(tower.B);
    EXPECT_GT(tower.R, 40);
    EXPECT_EQ(played.log.find("rror"), std::string::npos) << played.log;
}

TEST(PlayMenuThemes, AModsOwnMenuShowsItsPictureAndCallsItsFunctions)
{
    PlayRun run;
    run.menuMode = true;
    run.arguments = {"-runmod", FixtureMod("custom").string()};
    run.capture = {100};
    bool own = false, shown = false;
    int pictureWidth = 0;
    double draws = 0, updates = 0, x = 0, y = 0;
    run.inspect = [&](EngineSystem& host, uint64_t) {
        MenuWorld* world = Menu(host);
        ASSERT_NE(world, nullptr);
        auto* menu = dynamic_cast<Zividuz::Menu::ModMenu*>(&world->Theme());
        own = menu != nullptr;
        // A theme of another kind and a menu without a picture both give 0, so either one fails
        // the check for 640.
        pictureWidth = menu && menu->Picture() ? menu->Picture()->Width() : 0;
        shown = world->MenuState() && world->MenuState()->IsMainMenu();
        draws = LuaNumber(host, "drawCount");
        updates = LuaNumber(host, "updateCount");
        x = LuaNumber(host, "lastX");
        y = LuaNumber(host, "lastY");
    };
    const auto played = run.Play(101);
    EXPECT_TRUE(own);
    EXPECT_TRUE(shown);
    EXPECT_EQ(pictureWidth, 640);
    // More than 50 calls in 101 steps shows that the functions keep being called, and leaves room
    // for steps before the menu is up. The -1 for a missing counter fails as well.
    EXPECT_GT(draws, 50);
    EXPECT_GT(updates, 50);
    // The last position handed to the script is the middle of a 640 x 360 picture: 320 and 180.
    EXPECT_EQ(x, 320);
    EXPECT_EQ(y, 180);
    EXPECT_GT(LitPixels(played.Frame(100).lowRes), 640 * 360 / 4) << "the picture is drawn";
    EXPECT_EQ(played.log.find("leak"), std::string::npos) << played.log;
    EXPECT_EQ(played.log.find("rror"), std::string::npos) << played.log;
}

TEST(PlayMenuThemes, ABrokenModMenuIsReportedAndTheMenuStillComes)
{
    TestSupport::TempDir mod;
    // Works on a copy, because the picture and the script are overwritten below and the fixture is
    // shared with the test above.
    std::filesystem::copy(FixtureMod("custom"), mod.Path(), std::filesystem::copy_options::recursive);
    {
        // Only the header: it declares 5000 x 5000 pixels.
        std::ofstream out(mod.Path() / "menu.png", std::ios::binary | std::ios::trunc);
        const unsigned char header[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                                          'I',  'H', 'D', 'R', 0,    0,    0x13, 0x88, 0, 0, 0x13, 0x88};
        // Written by array size, 24 bytes, since the zeros inside would end a C string early.
        // Leaving the block closes the stream, so the bytes are on disk before the game starts.
        out.write(reinterpret_cast<const char*>(header), sizeof header);
    }
    // The temporary stream closes at the end of the statement. The script raises its counter
    // before it fails, so the counter tells how often drawMenu was entered, not how often it
    // succeeded.
    std::ofstream(mod.Path() / "General" / "menu.lua", std::ios::trunc)
        << "drawCount = 0\nfunction drawMenu(x, y)\n  drawCount = drawCount + 1\n  error(\"the brush broke\")\nend\n";
    PlayRun run;
    run.menuMode = true;
    run.arguments = {"-runmod", mod.Path().string()};
    run.capture = {100};
    bool shown = false;
    double draws = 0;
    run.inspect = [&](EngineSystem& host, uint64_t) {
        MenuWorld* world = Menu(host);
        ASSERT_NE(world, nullptr);
        shown = world->MenuState() && world->MenuState()->IsMainMenu();
        draws = LuaNumber(host, "drawCount");
    };
    const auto played = run.Play(101);
    EXPECT_TRUE(shown);
    // Exactly 1 is needed: 0 would mean the function was never tried, 2 or more that it was called
    // again after failing.
    EXPECT_EQ(draws, 1) << "no call after the error";
    // Both faults must be reported in the same run, each with its file name and its reason, so one
    // broken part may not hide the other.
    EXPECT_NE(played.log.find("menu.png"), std::string::npos) << played.log;
    EXPECT_NE(played.log.find("5000x5000"), std::string::npos) << played.log;
    EXPECT_NE(played.log.find("menu.lua"), std::string::npos) << played.log;
    EXPECT_NE(played.log.find("the brush broke"), std::string::npos) << played.log;
}
