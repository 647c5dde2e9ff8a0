// The three menu backgrounds through a recording canvas, a recording sound layer and a test
// clock: the jaws' tables, opening, twitch and tongue; the winter scene's layout; a mod's Lua
// functions and picture.
#include "MenuTestSupport.h"

#include "alloc/AllocationCounter.h"

#include "engine/math/EngineMath.h"
#include "engine/math/VorluneVector2Extensions.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "menu/MenuWorld.h"
#include "menu/themes/MenuJaws.h"
#include "menu/themes/MenuThemes.h"
#include "menu/themes/MenuXmas.h"
#include "menu/themes/ModMenu.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>

using namespace MenuTesting;
using Framework::Color;
using Framework::Vector2;
using Zividuz::Graphics::Sprite;
using Zividuz::Graphics::SpriteCollection;
using Zividuz::Menu::MenuJaws;
using Zividuz::Menu::MenuThemes;
using Zividuz::Menu::MenuWorld;
using Zividuz::Menu::MenuXmas;
using Zividuz::Menu::ModMenu;
using Zividuz::Menu::ThemeContent;

namespace {

// Sheets of plain rectangles, one collection per name.
struct FakeSheets {
    // Content() hands out pointers into this map. Its nodes do not move when other names are
    // added, so those pointers hold until their own entry is erased or reassigned.
    std::map<std::string, SpriteCollection> collections;
    // Frames are appended to whatever the name already holds. A test that wants fewer frames must
    // erase the name first, or the old ones stay in front of the new.
    void Add(const std::string& name, float w, float h, int frames = 1)
    {
        SpriteCollection& collection = collections[name];
        for (int i = 0; i < frames; ++i) {
            auto sprite = std::make_shared<Sprite>();
            sprite->floatRect = {0.0f, 0.0f, w, h};
            sprite->pivot = {0.5f, 0.5f};
            collection.AddSprite(std::move(sprite));
        }
    }
    // at() throws on an unknown name, so a misspelt sheet fails the test instead of quietly adding
    // an empty collection.
    const Sprite* First(const std::string& name) const { return &collections.at(name).GetUnchecked(0); }
};

// One engine for every test: the menu world's base only keeps it.
BareEngine& Bare()
{
    // Built on first use and not deleted, so the engine outlives the worlds that keep a reference
    // to it.
    static BareEngine* bare = new BareEngine;
    return *bare;
}

// The log is declared ahead of the batches and the audio that write into it, so it is destroyed
// after them. The canvas and sheets live here too because the themes receive pointers to them
// through Content().
struct ThemeFixture : testing::Test {
    Log log;
    MenuStyle ui;
    RecordingBatches batches{log};
    RecordingAudio audio{log};
    RecordingCanvas canvas;
    FakeSheets sheets;
    // Borrowed: the world owns the services. Tests move the clock, pointer, Lua state and mod
    // through this pointer after the world has been made.
    FakeMenuServices* services = nullptr;
    Owned<MenuWorld> world;
    // The makers are static members shared by the whole process, so they are put aside here and
    // restored in TearDown. Otherwise the plain theme would leak into later tests.
    std::tuple<MenuThemes::Maker, MenuThemes::Maker, MenuThemes::Maker> saved;

    void SetUp() override
    {
        Zividuz::Engine::EngineMath::InitLookupTables();
        saved = {MenuThemes::createJaws, MenuThemes::createXmas, MenuThemes::createMod};
        // The world under the theme gets a plain one; each test makes its theme itself.
        const auto plain = [](MenuWorld& w) -> Owned<Zividuz::Menu::MenuTheme> {
            return MakeOwned<OneSecondTheme>(w.Services());
        };
        // Has to come before the world is made further down, or that world could build one of the
        // real themes.
        MenuThemes::createJaws = MenuThemes::createXmas = MenuThemes::createMod = plain;
        for (const char* name : {"MenuJaw/menu_muscle_front", "MenuJaw/menu_muscle_middle", "MenuJaw/menu_teeth_middle",
                                 "MenuJaw/menu_teeth_background_0", "MenuJaw/menu_teeth_background_1",
                                 "MenuJaw/menu_teeth_background_2", "MenuJaw/menu_mouths_background",
                                 "MenuJaw/menu_spit"})
            sheets.Add(name, 40, 30);
        sheets.Add("MenuJaw/menu_tongue", 16, 16, 5);
        // The width of 101 is odd on purpose for the layout test: half of it is 50.5, so
        // truncating to 50 and rounding give different positions.
        for (const char* name : {"MenuXmas/sky", "MenuXmas/tower", "MenuXmas/tower_passage", "MenuXmas/ground_left",
                                 "MenuXmas/ground_right", "MenuXmas/trees_left", "MenuXmas/trees_right",
                                 "MenuXmas/dudeza_logo", "MenuXmas/dudeza_glow", "MenuXmas/snow"})
            sheets.Add(name, 101, 60);
        sheets.Add("MenuXmas/clouds", 256, 64);
        auto made = std::make_unique<FakeMenuServices>(log, &ui.host);
        made->stylesheet = ui.style.get();
        made->batches = &batches;
        made->audio = &audio;
        // The raw pointer is taken before the move in the next statement, which leaves the unique
        // pointer empty.
        services = made.get();
        world = MakeOwned<MenuWorld>(*Bare().engine, std::move(made));
    }
    void TearDown() override
    {
        world->Dispose();
        std::tie(MenuThemes::createJaws, MenuThemes::createXmas, MenuThemes::createMod) = saved;
    }
    // The lookup captures the fixture, so the content must not outlive it. An unknown name gives
    // null, while a known name without frames gives an empty collection; the themes meet these as
    // two different cases.
    ThemeContent Content()
    {
        ThemeContent content;
        content.sprites = [this](const std::string& name) -> const SpriteCollection* {
            const auto found = sheets.collections.find(name);
            return found == sheets.collections.end() ? nullptr : &found->second;
        };
        content.canvas = &canvas;
        return content;
    }
    // Both recordings are emptied first, so what a test reads afterwards belongs to this one
    // frame. The delta drives the animations; the service clock is separate and stays where the
    // test put it. The log is not cleared and keeps growing over the test.
    void Frame(Zividuz::Menu::MenuTheme& theme, float dt)
    {
        canvas.delta = dt;
        canvas.calls.clear();
        canvas.drawn.clear();
        theme.Draw(batches);
    }
    // Returns copies in drawing order, so a result stays usable after the next Frame() has cleared
    // the canvas.
    std::vector<RecordingCanvas::Drawn> Drawn(const std::string& call) const
    {
        std::vector<RecordingCanvas::Drawn> found;
        for (const auto& d : canvas.drawn)
            if (d.call == call)
                found.push_back(d);
        return found;
    }
};

const Vector2 centre(320, 180);

// Opens the jaws completely: the delay, then frames of 0.1 s until the sweep is 1, then a step.
void Open(ThemeFixture& f, MenuJaws& jaws)
{
    // The sweep gains 2 per second, so five frames of 0.1 s add up to 1 and the sixth covers
    // rounding. The sweep stops at 1, so the extra frame does no harm. The closing Update() lets
    // the jaws note that the opening is over.
    jaws.Start();
    // As a float 0.6 is about 0.60000002, so adding exactly 0.6 to the clock would leave it just
    // short of the delay.
    f.services->time += 0.61; // the delay is 0.6 in single precision
    for (int i = 0; i < 6; ++i)
        f.Frame(jaws, 0.1f);
    jaws.Update();
}

} // namespace

TEST_F(ThemeFixture, TheJawsPiecesAndSpitsAreLaidOutAsTheTablesGiveThem)
{
    MenuJaws jaws(*world, Content());
    struct Piece {
        const char* sprite;
        Vector2 position, direction;
        float angle, scaleX, scaleY;
        bool grey;
    };
    // The order matters as well as the values: entries 0 to 4 are the grey back layer and 5 to 12
    // the white front layer, and the drawing test relies on the same split.
    const Piece pieces[13] = {
        {"menu_mouths_background", {-19, 0}, {0, 0}, 0, 1, 1, true},
        {"menu_teeth_background_1", {-37, -154}, {-0.5f, 0.5f}, -90, 1, 1, true},
        {"menu_teeth_background_0", {23, 92}, {0.2f, 1}, 0, 1, 1, true},
        {"menu_teeth_background_1", {-113, 95}, {-0.2f, 1}, 0, 1, 1, true},
        {"menu_teeth_background_2", {60, -102}, {0.5f, -0.5f}, 0, 1, 1, true},
        {"menu_teeth_middle", {99, 43}, {1.5f, 0.5f}, 0, -1, -1, false},
        {"menu_teeth_background_0", {66, 190}, {1.2f, 0.8f}, -15, 1, 1, false},
        {"menu_teeth_middle", {-98, -43}, {-1.5f, -0.5f}, 0, 1, 1, false},
        {"menu_teeth_background_0", {-65, -190}, {-1.2f, -0.8f}, -15, -1, -1, false},
        {"menu_muscle_middle", {-211, 23}, {-1, 0}, 0, 1, 1, false},
        {"menu_muscle_middle", {217, 23}, {1, 0}, 0, -1, 1, false},
        {"menu_muscle_front", {-194, 27}, {-2, 0}, 0, 1, 1, false},
        {"menu_muscle_front", {193, 27}, {2, 0}, 0, -1, 1, false},
    };
    for (int i = 0; i < 13; ++i) {
        SCOPED_TRACE(i);
        const auto& c = jaws.Configurations()[static_cast<std::size_t>(i)];
        const Piece& p = pieces[i];
        // Compares addresses, so the piece must refer to the very sprite in the sheet and not to
        // an equal copy.
        EXPECT_EQ(c.sprite, sheets.First(std::string("MenuJaw/") + p.sprite));
        EXPECT_EQ(c.position, p.position);
        EXPECT_EQ(c.animationDirection, p.direction);
        // The table gives degrees, the jaws keep a cosine and a negated sine. For -90 degrees that
        // is (0, 1), for 0 degrees (1, 0).
        const double a = p.angle * 3.14159265358979 / 180.0;
        EXPECT_NEAR(c.rotation.X, std::cos(a), 1e-6);
        EXPECT_NEAR(c.rotation.Y, -std::sin(a), 1e-6);
        EXPECT_EQ(c.scaleX, p.scaleX);
        EXPECT_EQ(c.scaleY, p.scaleY);
        EXPECT_EQ(c.color, p.grey ? Color(181, 181, 181, 255) : Color::White());
    }
    const float offsets[4] = {0.3f, 0.2f, 0, 0};
    // The greys equal (1 - offset) * 255 cut to a whole number: 0.3 gives 178.5 and so 178, 0.2
    // gives 204, and 0 gives 255.
    const uint8_t greys[4] = {178, 204, 255, 255};
    const Vector2 positions[4] = {{20, -10}, {-20, 10}, {-30, 25}, {16, -25}};
    for (int i = 0; i < 4; ++i) {
        const auto& s = jaws.Spits()[static_cast<std::size_t>(i)];
        EXPECT_NEAR(s.scaleOffset, offsets[i], 1e-6) << i;
        EXPECT_EQ(s.color, Color(greys[i], greys[i], greys[i], 255)) << i;
        EXPECT_EQ(s.position, positions[i]);
        EXPECT_EQ(s.sprite, sheets.First("MenuJaw/menu_spit"));
    }
    EXPECT_FALSE(log.Has("PlayLoop interface_sounds/menu_jaws")) << "nothing plays before Start";
    jaws.Dispose();
}

TEST_F(ThemeFixture, TheOpeningCurvesRunFromZeroToOneEachWithItsOwnTangents)
{
    // At the middle a cubic Hermite curve from 0 to 1 is 0.5 plus an eighth of the start tangent
    // minus an eighth of the end tangent. Tangents of 4 and 0.4 give 0.5 + 0.5 - 0.05 = 0.95 for
    // piece 0; for piece 12, 2.56 and -0.2 give 0.845.
    EXPECT_NEAR(MenuJaws::GetAnim(0, 0.5f), 0.95f, 1e-6);
    for (int i = 0; i < 13; ++i) {
        // The tangent terms vanish at both ends, so these values hold for every piece whatever its
        // tangents are.
        EXPECT_FLOAT_EQ(MenuJaws::GetAnim(i, 0), 0.0f);
        EXPECT_FLOAT_EQ(MenuJaws::GetAnim(i, 1), 1.0f);
    }
    // h10 and h11 at 0.5 are 1/8 and -1/8.
    EXPECT_NEAR(MenuJaws::GetAnim(12, 0.5f), 0.5f + 0.125f * (4 - 1.44f) - 0.125f * (0.4f - 0.6f), 1e-6);
}

TEST_F(ThemeFixture, BeforeStartNothingMovesAndEveryPieceSitsEightyPixelsBack)
{
    MenuJaws jaws(*world, Content());
    // Well past the 0.6 s delay, which shows that the delay counts from Start() and not from the
    // clock's zero.
    services->time = 5;
    Frame(jaws, 0.25f);
    Frame(jaws, 0.25f);
    EXPECT_EQ(jaws.Opening().current, 0.0f);
    EXPECT_EQ(jaws.TwitchOffset1().current, 0.0f);
    EXPECT_FALSE(jaws.HasStarted());
    const auto pieces = Drawn("Rotated");
    ASSERT_EQ(pieces.size(), 13u + 4u);
    // Drawn in order: back layer 0 to 4, the spits, front layer 5 to 12.
    for (int i = 0; i < 13; ++i) {
        // The four spits take places 5 to 8 in the drawing order, so piece 5 is found at 9 and
        // piece 12 at 16.
        const auto& d = pieces[static_cast<std::size_t>(i < 5 ? i : i + 4)];
        const auto& c = jaws.Configurations()[static_cast<std::size_t>(i)];
        EXPECT_EQ(d.sprite, c.sprite);
        // For piece 5 this is (320, 180) + (99, 43) + (1.5, 0.5) * -80 = (299, 183). The offset is
        // a multiple of the direction, so pieces with a longer direction start further back.
        EXPECT_EQ(d.at[0], centre + c.position + c.animationDirection * -80.0f) << i;
    }
    EXPECT_EQ(pieces[0].at[0], centre + Vector2(-19, 0)) << "piece 0 has no direction";
    EXPECT_TRUE(Drawn("Quad").empty()) << "no tongue before the second half of the opening";
    jaws.Dispose();
}

TEST_F(ThemeFixture, StartPlaysTheLoopsAndTheMenuMusicAndTheOpeningEndsWhenTheSweepIsOne)
{
    MenuJaws jaws(*world, Content());
    jaws.Start();
    EXPECT_TRUE(jaws.HasStarted());
    EXPECT_TRUE(log.Has("PlayLoop interface_sounds/menu_jaws"));
    EXPECT_TRUE(log.Has("PlayLoop interface_sounds/menu_tongue"));
    EXPECT_TRUE(log.Has("PlayMusic 0 music/levels/menu"));

    // The delay is measured on the service clock and the sweep on the canvas's delta, so a test
    // must move both to get the opening going.
    services->time += 0.5;
    Frame(jaws, 0.1f);
    EXPECT_EQ(jaws.Opening().current, 0.0f) << "still within the 0.6 s delay";
    services->time += 0.11;
    Frame(jaws, 0.1f);
    EXPECT_NEAR(jaws.Opening().current, 0.2f, 1e-6) << "2 per second";
    Frame(jaws, 0.1f);
    EXPECT_TRUE(Drawn("Quad").empty()) << "the sweep at 0.4";
    // Brings the sweep to exactly 0.5, where the tongue is still hidden: it appears above one
    // half, not at it.
    Frame(jaws, 0.05f);
    EXPECT_TRUE(Drawn("Quad").empty()) << "the sweep at 0.5";
    Frame(jaws, 0.05f);
    EXPECT_EQ(Drawn("Quad").size(), 5u);
    jaws.Update();
    EXPECT_FALSE(jaws.IsAnimationCompleted());
    // Three more frames would take the sweep from 0.6 to 1.2; it has to stop at exactly 1.
    for (int i = 0; i < 3; ++i)
        Frame(jaws, 0.1f);
    EXPECT_EQ(jaws.Opening().current, 1.0f);
    jaws.Update();
    EXPECT_TRUE(jaws.IsAnimationCompleted());
    for (const auto& c : jaws.Configurations())
        EXPECT_EQ(c.currentAnimation, 0.0f);
    Frame(jaws, 0.1f);
    EXPECT_EQ(Drawn("Rotated").size(), 13u) << "no spit once complete";
    jaws.Dispose();
    // The handles 0 and 1 belong to the two loops begun by Start(). Both must be given back on
    // Dispose().
    EXPECT_TRUE(log.Has("ReleaseLoop 0"));
    EXPECT_TRUE(log.Has("ReleaseLoop 1"));
}

TEST_F(ThemeFixture, TheSpitFliesOutAndFlattens)
{
    MenuJaws jaws(*world, Content());
    Open(*this, jaws);
    MenuJaws fresh(*world, Content());
    fresh.Start();
    // The second jaws count their delay from their own Start(), so the time that Open() added does
    // not help them and the clock has to move again.
    services->time += 0.61;
    Frame(fresh, 0.125f); // the sweep at 0.25
    const auto spits = Drawn("Rotated");
    ASSERT_EQ(spits.size(), 17u);
    for (int i = 0; i < 4; ++i) {
        const auto& spit = fresh.Spits()[static_cast<std::size_t>(i)];
        const auto& d = spits[static_cast<std::size_t>(5 + i)];
        // For the first spit s = 0.25 + 0.3 = 0.55. It then lies at X = 320 + 20 * 1.55 = 351 with
        // a width scale of 0.99 and a height scale of 1 - 0.715 = 0.285. The height reaches 0 once
        // s passes about 0.77.
        const float s = 0.25f + spit.scaleOffset;
        EXPECT_NEAR(d.at[0].X, centre.X + spit.position.X * (s + 1), 1e-4) << i;
        EXPECT_NEAR(d.scaleX, 1.8f * s, 1e-6);
        EXPECT_NEAR(d.scaleY, std::clamp(1.0f - 1.3f * s, 0.0f, 1.0f), 1e-6);
        EXPECT_EQ(d.colour, spit.color);
    }
    fresh.Dispose();
    jaws.Dispose();
}

TEST_F(ThemeFixture, TheLayersUseTheirPassesSamplersAndTimes)
{
    MenuJaws jaws(*world, Content());
    Open(*this, jaws);
    canvas.time = 3.25;
    Frame(jaws, 0.0f);
    // Three passes in all. The first two share one set of samplers, and sampler 1 turns to point
    // before the third. The whole list is compared, so an added, lost or reordered state change
    // fails here.
    const std::vector<std::string> expected{"Alpha", "Sampler 0 point", "Sampler 1 linear", "Begin", "End", "Begin",
                                            "End", "Sampler 0 point", "Sampler 1 point", "Begin", "End"};
    EXPECT_EQ(canvas.calls, expected) << "without the effect the layers draw in plain passes";
    jaws.Dispose();
}

TEST_F(ThemeFixture, AtFullSizeTheTongueIsThirtySevenWideWithSegmentsFromNineToSeventeen)
{
    MenuJaws jaws(*world, Content());
    Open(*this, jaws);
    // A delta of zero draws the open jaws without moving any animation on.
    Frame(jaws, 0.0f);
    const auto quads = Drawn("Quad");
    ASSERT_EQ(quads.size(), 5u);
    // The loop rebuilds the tongue from its root: p is the start of the current segment and
    // previous the side vector at that start.
    Vector2 p = centre;
    Vector2 previous;
    for (std::size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        const Vector2 direction = jaws.TongueAngles()[i];
        // The direction turned by a quarter and stretched to 37, which is the distance from the
        // middle line to either edge.
        const Vector2 side = Vector2(direction.Y, -direction.X) * 37.0f;
        if (i == 0)
            previous = side;
        // The lengths are 9, 11, 13, 15 and 17, so a straight tongue reaches 65 pixels from the
        // centre.
        const Vector2 end = p + direction * (9.0f + 2.0f * static_cast<float>(i));
        const auto& q = quads[i];
        EXPECT_EQ(q.sprite, &sheets.collections.at("MenuJaw/menu_tongue").GetUnchecked(i));
        // The corners run start minus, end minus, end plus, start plus. The start uses the side of
        // the segment before, so neighbours share an edge and a bent tongue shows no gap. The
        // first segment has no neighbour and uses its own side.
        EXPECT_NEAR(q.at[0].X, (p - previous).X, 1e-4);
        EXPECT_NEAR(q.at[1].Y, (end - side).Y, 1e-4);
        EXPECT_NEAR(q.at[2].X, (end + side).X, 1e-4);
        EXPECT_NEAR(q.at[3].Y, (p + previous).Y, 1e-4);
        previous = side;
        p = end;
    }
    EXPECT_NEAR(jaws.TongueTip().X, p.X, 1e-4);
    EXPECT_NEAR(jaws.TongueTip().Y, p.Y, 1e-4);

    // The tongue's sound follows the tip, scaled to the screen, about the listener.
    audio.listener = {1000, 2000};
    jaws.Update();
    const Vector2 tip = jaws.TongueTip();
    // The tip's distance from the middle of the screen is scaled so that half a screen becomes 200
    // units. A tip at X = 384 gives 2 * 64 * 0.3125 = 40, and so 1040 for a listener at 1000.
    EXPECT_NEAR(audio.moved.X, 2 * (tip.X - 320) * (200.0f / 640) + 1000, 1e-3);
    EXPECT_NEAR(audio.moved.Y, 2 * (tip.Y - 180) * (200.0f / 360) + 2000, 1e-3);
    jaws.Dispose();
}

TEST_F(ThemeFixture, TheTongueFollowsThePointerFromTheTipDown)
{
    MenuJaws jaws(*world, Content());
    services->time = 0; // the wobble is (110, 0)
    services->pointer = centre + Vector2(0, 400);
    jaws.Update();
    const Vector2 target = Zividuz::Engine::VorluneVector2Extensions::SafeNormalize(Vector2(110, 400));
    // The segments start out pointing along (1, 0). One step moves the last segment 0.18 of the
    // way to the target and normalizes it again: a target of about (0.27, 0.96) turns the tip to
    // about (0.98, 0.20).
    Vector2 expected = Zividuz::Engine::VorluneVector2Extensions::SafeNormalize(Vector2(1, 0) + (target - Vector2(1, 0)) * 0.18f);
    const auto& angles = jaws.TongueAngles();
    EXPECT_NEAR(angles[4].X, expected.X, 1e-5);
    EXPECT_NEAR(angles[4].Y, expected.Y, 1e-5);
    // Goes from segment 3 down to 0, each following the new direction of the one after it, so
    // expected is carried from turn to turn. The turn fades quickly towards the root: segment 3
    // already has a Y of only about 0.035.
    for (std::size_t i = 4; i-- > 0;) {
        expected = Zividuz::Engine::VorluneVector2Extensions::SafeNormalize(Vector2(1, 0) + (expected - Vector2(1, 0)) * 0.18f);
        EXPECT_NEAR(angles[i].Y, expected.Y, 1e-5) << i;
    }
    jaws.Dispose();
}

TEST_F(ThemeFixture, TonguesOfOneSegmentAndOfNoneDrawWithoutDividingByZero)
{
    // Without the erase, Add() would append a sixth frame to the five from SetUp().
    sheets.collections.erase("MenuJaw/menu_tongue");
    sheets.Add("MenuJaw/menu_tongue", 16, 16, 1);
    {
        // The inner scope ends these jaws before the sheet they drew from is replaced below.
        MenuJaws jaws(*world, Content());
        Open(*this, jaws);
        Frame(jaws, 0.0f);
        ASSERT_EQ(Drawn("Quad").size(), 1u);
        const Vector2 d = jaws.TongueAngles()[0];
        // A single segment takes the first length, 9, as there is no second one to spread the
        // lengths over.
        EXPECT_NEAR(jaws.TongueTip().X, centre.X + d.X * 9.0f, 1e-4);
        jaws.Dispose();
    }
    // The name is still found, but its collection holds no frames. The tip then stays at the root,
    // the centre.
    sheets.collections["MenuJaw/menu_tongue"] = SpriteCollection();
    MenuJaws empty(*world, Content());
    Open(*this, empty);
    Frame(empty, 0.0f);
    EXPECT_TRUE(Drawn("Quad").empty());
    EXPECT_EQ(empty.TongueTip(), centre);
    empty.Dispose();
}

TEST_F(ThemeFixture, TwitchesComeOnlyAtRestOnTheirStepsAndRaiseOneOffset)
{
    MenuJaws jaws(*world, Content());
    Open(*this, jaws);
    // Sets the clock to an absolute step instead of adding to it, because a twitch depends on the
    // step number worked out from the time. No frame is drawn, so the offsets keep their current
    // values.
    const auto atStep = [&](int step) {
        services->time = step * Zividuz::Engine::IEngineTime::fixedStepSeconds;
        jaws.Update();
    };
    atStep(138);
    EXPECT_EQ(jaws.TwitchOffset1().target + jaws.TwitchOffset2().target, 0.0f) << "not a multiple of 137 or 257";
    // Step 411. Both targets were 0, so a sum of 1 means that one offset was raised by one and the
    // other left alone.
    atStep(137 * 3);
    EXPECT_EQ(jaws.TwitchOffset1().target + jaws.TwitchOffset2().target, 1.0f);
    float targets = 0;
    for (const auto& c : jaws.Configurations())
        targets += c.animation;
    EXPECT_GE(targets, 0.0f);
    EXPECT_LT(targets, 10.0f);
    // Step 514 is a twitch step too, but no frame has been drawn since the last twitch, so the
    // raised offset has not reached its target and the new twitch is dropped.
    atStep(257 * 2);
    EXPECT_EQ(jaws.TwitchOffset1().target + jaws.TwitchOffset2().target, 1.0f) << "an offset still moves";
    // Once both rest, the next twitch raises one again; a target above 2 starts over at 1.
    for (int i = 0; i < 30; ++i)
        Frame(jaws, 0.1f);
    for (int n = 4; n < 40; ++n) {
        const float before1 = jaws.TwitchOffset1().target, before2 = jaws.TwitchOffset2().target;
        atStep(137 * n);
        const float after1 = jaws.TwitchOffset1().target, after2 = jaws.TwitchOffset2().target;
        // Exactly one target may change. Starting over still counts as a change: an offset at 2
        // would go to 3 and is set to 1 instead.
        EXPECT_TRUE((after1 != before1) != (after2 != before2)) << n;
        EXPECT_LE(std::max(after1, after2), 2.0f);
        // Three seconds of frames bring both offsets to rest. Without them the next multiple of
        // 137 would fall on a moving offset and change nothing.
        for (int i = 0; i < 30; ++i)
            Frame(jaws, 0.1f);
    }
    jaws.Dispose();
}

TEST_F(ThemeFixture, TheWinterSceneIsLaidOutAboutTheCentre)
{
    MenuXmas xmas(*world, Content());
    xmas.Start();
    EXPECT_TRUE(log.Has("PlayMusic 0 music/levels/xmas_menu"));
    EXPECT_FALSE(xmas.IsAnimationCompleted());
    // The clock alone completes this theme, one second after Start(); neither a frame nor an
    // Update() is needed.
    services->time += 1.0;
    EXPECT_TRUE(xmas.IsAnimationCompleted());

    // At time 0 the bands have not scrolled, so the positions below are the bare layout.
    canvas.time = 0;
    Frame(xmas, 0.0f);
    const auto sized = Drawn("Sized");
    ASSERT_FALSE(sized.empty());
    const float x0 = -50; // trunc(101 / 2)
    EXPECT_EQ(sized[0].sprite, sheets.First("MenuXmas/sky"));
    EXPECT_EQ(sized[0].at[0], centre + Vector2(x0, 0));
    // 920 / 256 rounds up to 4 clouds a band: the far band from k = -1, the middle one mirrored.
    std::vector<RecordingCanvas::Drawn> clouds;
    for (const auto& d : sized)
        if (d.sprite == sheets.First("MenuXmas/clouds"))
            clouds.push_back(d);
    // Three bands of four: entries 0 to 3 are the far band, 4 to 7 the middle one and 8 to 11 the
    // near one.
    ASSERT_EQ(clouds.size(), 12u);
    EXPECT_EQ(clouds[0].at[0], centre + Vector2(-256 + x0, -110));
    EXPECT_EQ(clouds[0].colour, Color(255, 255, 255, 127));
    EXPECT_EQ(clouds[4].at[0], centre + Vector2(x0, -140));
    // A negative width is how a sprite is mirrored. The alphas in these checks are cut, not
    // rounded: 0.5 * 255 gives 127 and 0.7 * 255 gives 178.
    EXPECT_EQ(clouds[4].scaleX, -256.0f);
    EXPECT_EQ(clouds[11].at[0], centre + Vector2(512 + x0, -180));
    EXPECT_EQ(clouds[11].colour, Color(255, 255, 255, 178));
    const Vector2 a = centre + Vector2(0, -65);
    // Index 13 comes after one sky and twelve clouds, so a change in the number of clouds shifts
    // this check and the two below.
    EXPECT_EQ(sized[13].at[0], a);
    EXPECT_EQ(sized[14].at[0], a + Vector2(-211, 0));
    EXPECT_EQ(sized[17].at[0], a + Vector2(283, 0));
    const auto additive = Drawn("SizedAdditive");
    // Two glows, then two snow layers of 25 copies: the back layer begins at index 2 and the front
    // layer at 27.
    ASSERT_EQ(additive.size(), 2u + 50u);
    EXPECT_EQ(additive[0].at[0], a + Vector2(0, -17));
    EXPECT_EQ(additive[0].colour, Color(255, 255, 255, 255));
    EXPECT_EQ(additive[1].at[0], a + Vector2(0, -60));
    EXPECT_EQ(additive[1].scaleX, 505.0f);
    EXPECT_EQ(additive[1].colour, Color(76, 76, 76, 255));
    // The first snow copy at p = 0 is faded out; the back layer is mirrored.
    EXPECT_EQ(additive[2].at[0], centre + Vector2(-240, 20) + Vector2(-300, -300));
    EXPECT_EQ(additive[2].colour, Color(0, 0, 0, 0));
    EXPECT_EQ(additive[2].scaleY, -60.0f);
    EXPECT_EQ(additive[27].scaleY, 60.0f);
    // The scene must end in alpha blending, or whatever is drawn after it would be added to the
    // screen.
    EXPECT_EQ(canvas.calls.back(), "Alpha");

    // Half way through the near band's period the clouds have moved half a sprite.
    canvas.time = 7.5;
    Frame(xmas, 0.0f);
    std::vector<RecordingCanvas::Drawn> moved;
    for (const auto& d : Drawn("Sized"))
        if (d.sprite == sheets.First("MenuXmas/clouds"))
            moved.push_back(d);
    // Entry 8 is the first cloud of the near band. It starts at 320 - 256 - 50 = 14 and has moved
    // on by 128 to 142.
    EXPECT_NEAR(moved[8].at[0].X, centre.X - 256 + 128 + x0, 1e-3);
    xmas.Dispose();
}

TEST_F(ThemeFixture, TheWinterLogoNeverFallsBelowSixTenths)
{
    // The samples cover about 2.7 s in fine steps. The last check asks for a low below 0.62, so a
    // flicker that stayed bright would fail as well as one that fell too far.
    float low = 1, high = 0;
    for (int i = 0; i < 2000; ++i) {
        const float k = MenuXmas::LogoFlicker(i * 0.00137);
        low = std::min(low, k);
        high = std::max(high, k);
    }
    EXPECT_GE(low, 0.6f - 1e-6f);
    EXPECT_LE(high, 1.0f + 1e-6f);
    EXPECT_LT(low, 0.62f);
}

namespace {

// Names its globals' references; counts calls; ends in the error state once one is asked to.
struct FakeLua final : ILuaState {
    std::map<std::string, int32_t> globals;
    std::vector<std::string> calls;
    std::vector<int32_t> released;
    int count = 0;
    // Recording a call builds strings. The allocation test sets this so that the fake itself does
    // not allocate in CallRef().
    bool countOnly = false;
    void AddObjAccessor(std::string_view, std::string_view, ScriptObject) override {}
    bool Init(const std::string&, const std::string&) override { return true; }
    int32_t GetGlobalReference(std::string_view name) override
    {
        const auto found = globals.find(std::string(name));
        return found == globals.end() ? noReference : found->second;
    }
    void ReleaseReference(int32_t reference) override { released.push_back(reference); }
    void Call(std::string_view) override {}
    void CallRef(int32_t reference, std::span<const LuaValue> arguments) override
    {
        ++count;
        if (countOnly)
            return;
        std::string call = "ref " + std::to_string(reference);
        // Only the numeric field is recorded, and std::to_string writes six decimals, which is why
        // the expected calls read 320.000000.
        for (const LuaValue& value : arguments)
            call += " " + std::to_string(value._number);
        calls.push_back(call);
    }
    void GC() override {}
    bool IsFatalError() const override { return false; }
    void Close() override {}
};

} // namespace

TEST_F(ThemeFixture, TheModsFunctionsAreCalledWithTheCentreWhileTheirStateIsTheEnginesOwn)
{
    FakeLua lua;
    lua.globals = {{"drawMenu", 7}, {"updateMenu", 8}};
    services->lua = &lua;
    ModMenu menu(*world, Content());
    menu.Start();
    menu.Update();
    Frame(menu, 0.0f);
    // updateMenu is called without arguments and drawMenu with the two halves of the screen size.
    EXPECT_EQ(lua.calls, (std::vector<std::string>{"ref 8", "ref 7 320.000000 180.000000"}));
    EXPECT_FALSE(menu.IsAnimationCompleted());
    services->time += 1.0;
    EXPECT_TRUE(menu.IsAnimationCompleted());

    // A script put another state in its place: nothing more is called, nothing released there.
    FakeLua replaced;
    // A reference has meaning only in the state that gave it out. Calling or releasing 7 in the
    // new state would touch whatever that state keeps under the same number, so the menu has to
    // notice the exchange and leave both states alone.
    services->lua = &replaced;
    menu.Update();
    Frame(menu, 0.0f);
    menu.Dispose();
    EXPECT_EQ(lua.calls.size(), 2u);
    EXPECT_TRUE(replaced.calls.empty());
    EXPECT_TRUE(lua.released.empty());
    EXPECT_TRUE(replaced.released.empty());
}

TEST_F(ThemeFixture, AModWithOnlyDrawMenuGetsNoUpdatesAndItsReferenceIsReleasedAtTheEnd)
{
    FakeLua lua;
    // Looking up updateMenu gives noReference here, and Update() must take that as nothing to
    // call.
    lua.globals = {{"drawMenu", 3}};
    services->lua = &lua;
    // An odd size: the script must get the whole numbers 320 and 180, not 320.5 and 180.5.
    services->pixelWidth = 641;
    services->pixelHeight = 361;
    ModMenu menu(*world, Content());
    menu.Start();
    menu.Update();
    Frame(menu, 0.0f);
    EXPECT_EQ(lua.calls, (std::vector<std::string>{"ref 3 320.000000 180.000000"}));
    menu.Dispose();
    // The state is still the one the menu took its reference from, so the reference goes back
    // once. The function that was not found leaves no entry.
    EXPECT_EQ(lua.released, std::vector<int32_t>{3});

    // Without a state nothing is called and the menu still comes after a second.
    services->lua = nullptr;
    ModMenu alone(*world, Content());
    alone.Start();
    alone.Update();
    Frame(alone, 0.0f);
    services->time += 1.0;
    EXPECT_TRUE(alone.IsAnimationCompleted());
    alone.Dispose();
}

TEST_F(ThemeFixture, AnOddPictureSitsOnWholePixelsAndAnOversizedOneIsRefused)
{
    // The halves are cut to whole pixels: (640 - 33) / 2 = 303.5 gives 303 and (360 - 17) / 2 =
    // 171.5 gives 171. One spare pixel, as in the third check, gives 0.
    EXPECT_EQ(ModMenu::PicturePosition(640, 360, 33, 17), Vector2(303, 171));
    EXPECT_EQ(ModMenu::PicturePosition(640, 360, 640, 360), Vector2(0, 0));
    EXPECT_EQ(ModMenu::PicturePosition(641, 361, 640, 360), Vector2(0, 0));

    TestSupport::TempDir dir;
    {
        // Only the header: it declares 5000 x 5000.
        std::ofstream out(dir.Path() / "menu.png", std::ios::binary);
        const unsigned char header[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                                          'I',  'H', 'D', 'R', 0,    0,    0x13, 0x88, 0, 0, 0x13, 0x88};
        // No picture data follows, so the size in the log can only have been read from the header.
        // The stream closes at the end of this scope, before the menu looks for the file.
        out.write(reinterpret_cast<const char*>(header), sizeof header);
    }
    // The mod must be set up before the menu is made, as the picture is already checked straight
    // after construction.
    services->mod.isLoaded = true;
    services->mod.directory = dir.Path().string();
    ModMenu menu(*world, Content());
    EXPECT_EQ(menu.Picture(), nullptr);
    // The file name and the size must stand in the same log line, so that a modder can see which
    // picture was refused and why.
    bool said = false;
    for (const std::string& line : log.calls)
        said = said || (line.find("menu.png") != std::string::npos && line.find("5000x5000") != std::string::npos);
    EXPECT_TRUE(said);
    menu.Start();
    Frame(menu, 0.0f);
    EXPECT_TRUE(Drawn("Picture").empty());
    menu.Dispose();
}

namespace {

// Draws nothing and keeps nothing: what the themes themselves allocate per frame is left.
struct SilentCanvas final : Zividuz::Menu::IThemeCanvas {
    double Time() const override { return time; }
    float DeltaSeconds() const override { return 1.0f / 60; }
    float Lerp() const override { return 0.5f; }
    Framework::Rectangle Viewport() const override { return {}; }
    void SetSampler(int, Zividuz::Menu::ThemeSampling) override {}
    void SetBlending(Zividuz::Menu::ThemeBlending) override {}
    void BeginPass(Framework::Effect*, Framework::EffectParameter*, Framework::EffectParameter*) override {}
    void EndPass() override {}
    void DrawRotated(const Sprite&, Vector2, Vector2, Color, float, float) override {}
    void DrawSized(const Sprite&, Vector2, Color, Vector2) override {}
    void DrawQuad(const Sprite&, Vector2, Vector2, Vector2, Vector2, Color) override {}
    void DrawPicture(const Framework::Texture2D&, Vector2, Color) override {}
    double time = 0;
};

} // namespace

TEST_F(ThemeFixture, DrawingAndStepsOfEveryThemeAllocateNothingAfterWarmUp)
{
    SilentCanvas silent;
    ThemeContent content = Content();
    // Changes this copy of the content only. The recording canvas stores its calls in vectors and
    // would add allocations of its own.
    content.canvas = &silent;
    FakeLua lua;
    lua.globals = {{"drawMenu", 1}, {"updateMenu", 2}};
    lua.countOnly = true;
    services->lua = &lua;
    // The recording sound layer writes strings to the log, so the themes run without one here and
    // must cope with a null pointer.
    services->audio = nullptr;
    MenuJaws jaws(*world, content);
    MenuXmas xmas(*world, content);
    ModMenu own(*world, content);
    Zividuz::Menu::MenuTheme* themes[] = {&jaws, &xmas, &own};
    for (auto* theme : themes)
        theme->Start();
    const auto run = [&](int steps) {
        for (int i = 0; i < steps; ++i) {
            // The service clock and the canvas clock move together, so the delays, twitch steps
            // and scrolling all advance during the count.
            services->time += Zividuz::Engine::IEngineTime::fixedStepSeconds;
            silent.time = services->time;
            for (auto* theme : themes) {
                theme->Update();
                theme->Draw(batches);
            }
        }
    };
    run(120); // the opening, the first twitch step and the Lua calls' strings
    // Made after the warm-up, so the count covers just the 300 steps that follow.
    TestSupport::AllocationCounter counter;
    run(300);
    EXPECT_EQ(counter.Allocations(), 0);
    // One update and one draw call for each of the 120 + 300 steps, 840 in all. This shows that
    // the Lua path really ran while allocations were counted.
    EXPECT_EQ(lua.count, 2 * 420);
    EXPECT_TRUE(jaws.IsAnimationCompleted());
    for (auto* theme : themes)
        theme->Dispose();
}
