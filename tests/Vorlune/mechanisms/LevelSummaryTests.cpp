// The level summary board: its lights, when it fetches the level's progress, the secure screen,
// the percentages and the verdict, the rows of the kinds shown, and culling.
#include "../creature/HiveWorld.h"
#include "../graphics/BatchTestDoubles.h"

#include "engine/objects/Owned.h"
#include "gameplay/objects/mechanisms/LevelSummary.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "scene/Level.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace CreatureTesting;
using Objects::LevelSummary;
namespace Graphics = Zividuz::Graphics;

namespace {

// Puts summary boards into the creature room, gives them progress numbers through the hive's
// overworld and checks what they draw. Text is caught by RecordingText, sprites stay as queued
// vertices on one sheet, and lights are read from the board or the world's light queue. Make
// follows the order a board needs: level info first, then Initialize, PostLevelLoad and one Update
// that fetches it. Most tests then call DrawText and look up lines by their text, while the last
// one goes through the steps by hand to watch when the fetch happens.
constexpr Vector2 boardAt{40, 60};

struct Line {
    std::string text;
    Vector2 at;
    Framework::Color color;
};

struct RecordingText : LevelSummary::ITextSink {
    Vector2 Measure(std::string_view text) override { return Vector2(6.0f * static_cast<float>(text.size()), 8); }
    void Draw(std::string_view text, Vector2 at, Framework::Color color) override
    {
        lines.push_back({std::string(text), at, color});
    }
    // Returns the first line with exactly this text, or null. The pointer leads into the vector,
    // so it is valid only until more text is drawn or the lines are cleared.
    const Line* Find(const std::string& text) const
    {
        for (const Line& l : lines)
            if (l.text == text)
                return &l;
        return nullptr;
    }
    std::vector<Line> lines;
};

struct Board : ::testing::Test {
    CreatureWorld world;
    // The members are declared in order of need: the hive takes the world, the batch takes the
    // renderer and layers, and the sheet comes from the batch.
    HiveWorld hive{world};
    Graphics::Testing::RecordingRenderer renderer;
    Graphics::BatchLayerManager layers;
    Graphics::FastSpriteBatch fastSprites{renderer, layers};
    Graphics::Testing::FakeTextureAsset page{256, 256};
    Graphics::FastSpriteBatch::SpriteSheet& sheet = fastSprites.GetSpriteSheet(page, Graphics::BatchSpriteUse::DISPLAYED);
    std::vector<Engine::Owned<LevelSummary>> boards;
    RecordingText text;

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        for (const char* name : {"Objects/facility_logo", "Objects/level_summary_lock"})
            world.Sprites(name).SetSpriteSheet(&sheet);
        layers.BeginLayer(Graphics::BatchLayer::FOREGROUND_0);
        // The batch stays open until TearDown, so drawn sprites remain queued and their vertices
        // can be inspected.
        fastSprites.Begin(Framework::Matrix::Identity());
    }
    void TearDown() override
    {
        fastSprites.End();
        boards.clear();
    }
    LevelSummary& Make(const std::string& level, Scene::OverworldLevelInfo info = {})
    {
        // Set before the Update below because a board for another level fetches its info only
        // once.
        hive.overworld.SetLevelInfo(level, info);
        boards.push_back(Engine::MakeOwned<LevelSummary>());
        boards.back()->Initialize(hive, boardAt, "area_goal_elevator", level);
        boards.back()->PostLevelLoad();
        boards.back()->Update();
        return *boards.back();
    }
    // Relies on the verdict being drawn last, and needs at least one recorded line.
    const Line& Verdict() const { return text.lines.back(); }
};

// Three pairs, each with the solved number before the total: goals, jars, optionals. Info(0, 1, 0,
// 2, 0, 0) means no goal out of 1, no jar out of 2 and no optional objectives.
Scene::OverworldLevelInfo Info(uint32_t go, uint32_t gc, uint32_t js, uint32_t jc, uint32_t os, uint32_t oc)
{
    Scene::OverworldLevelInfo i;
    i.goalsOpened = go, i.goalsCount = gc, i.jarsSolved = js, i.jarsCount = jc, i.optionalsSolved = os,
    i.optionalsCount = oc;
    return i;
}

} // namespace

TEST_F(Board, ThreeLightsShineFromItsTop)
{
    LevelSummary& board = Make("lab");
    // With the board at (40, 60) the lights sit at X 60, 154 and 248, all at Y 92. The middle
    // offset, 114, is half the board's width of 228.
    const Vector2 offsets[] = {{20, 32}, {114, 32}, {208, 32}};
    for (int i = 0; i < 3; ++i) {
        const auto* light = board.BoardLight(i);
        ASSERT_NE(light, nullptr);
        EXPECT_EQ(light->Position(), boardAt + offsets[i]) << i;
        EXPECT_EQ(light->radius, 120.0f);
        EXPECT_EQ(light->bleeding, 32.0f);
        EXPECT_FLOAT_EQ(light->intensity, 0.5f);
        EXPECT_FALSE(light->IsCastingShadows());
    }
}

TEST_F(Board, NothingSolvedShowsTheSecureScreenInGreenWithTwoLogos)
{
    LevelSummary& board = Make("lab", Info(0, 1, 0, 2, 0, 0));
    EXPECT_TRUE(board.IsLocked());
    board.DrawText(text);
    ASSERT_EQ(text.lines.size(), 2u);
    EXPECT_EQ(text.lines[0].text, "area_goal_elevator");
    EXPECT_EQ(text.lines[0].color, LevelSummary::green);
    // Here that is floor(60 + 12 + 6) - 4 = 74; the 4 is half the measured line height.
    EXPECT_EQ(text.lines[0].at.Y, std::floor(boardAt.Y + 12 + 6) - 4) << "one line down, centred";
    EXPECT_EQ(text.lines[1].text, "level_secure");
    EXPECT_EQ(text.lines[1].color, LevelSummary::green);
    EXPECT_EQ(board.BoardLight(0)->color, LevelSummary::green);
    // The two logos, green, floor(width / 2 + 3) in from each side.
    const auto& logo = *world.Sprites("Objects/facility_logo").LastSprite();
    const float fx = std::floor(logo.Width() * 0.5f + 3);
    const auto& v = sheet.QueuedVertices();
    ASSERT_EQ(v.size(), 8u);
    EXPECT_EQ(v[0].Color, LevelSummary::green);
    // Taking the smallest X of a sprite's four vertices gives its left edge whatever order the
    // corners are queued in.
    const float left = std::min({v[0].Position.X, v[1].Position.X, v[2].Position.X, v[3].Position.X});
    const float right = std::min({v[4].Position.X, v[5].Position.X, v[6].Position.X, v[7].Position.X});
    // A sprite is placed by its pivot, so its left edge lies the pivot's share of the width before
    // the draw position.
    EXPECT_FLOAT_EQ(left, boardAt.X + fx - logo.FractionPivot().X * logo.Width());
    EXPECT_FLOAT_EQ(right, boardAt.X + 228 - fx - logo.FractionPivot().X * logo.Width());
}

TEST_F(Board, TheOverworldsBoardIsNeverLockedAndItsVerdictHasNoPercentage)
{
    // No gate is open, which would lock an ordinary level's board, so the unlocked result comes
    // from the level being the overworld.
    LevelSummary& board = Make("overworld", Info(0, 2, 0, 0, 0, 0));
    EXPECT_FALSE(board.IsLocked());
    board.DrawText(text);
    EXPECT_EQ(Verdict().text, "level_breached");
    EXPECT_EQ(Verdict().color, LevelSummary::orange);
    ASSERT_NE(text.Find("0%"), nullptr) << "the gates' row";
}

TEST_F(Board, PercentagesUseIntegerDivisionAndTheTotalIsTheirIntegerMean)
{
    EXPECT_EQ(LevelSummary::Percent(1, 3), "33%");
    EXPECT_EQ(LevelSummary::Percent(2, 3), "66%");
    EXPECT_EQ(LevelSummary::Percent(3, 3), "100%");
    // A count of zero has no percentage and yields question marks instead of a division by zero.
    EXPECT_EQ(LevelSummary::Percent(0, 0), "???%");
    LevelSummary& board = Make("lab", Info(1, 3, 2, 3, 0, 0));
    board.DrawText(text);
    ASSERT_NE(text.Find("33%"), nullptr);
    ASSERT_NE(text.Find("66%"), nullptr);
    EXPECT_EQ(text.Find("33%")->color, LevelSummary::orange);
    // The mean is taken over the percentages already cut to whole numbers: 33 + 66 = 99, and 99 /
    // 2 gives 49, although 3 solved out of 6 would be 50.
    EXPECT_EQ(Verdict().text, "level_breached (49%)") << "(33 + 66) / 2";
    EXPECT_EQ(Verdict().color, LevelSummary::orange);
    EXPECT_EQ(board.BoardLight(2)->color, LevelSummary::orange);

    // The old lines have to go because Find returns the first match, which could belong to the
    // previous board.
    text.lines.clear();
    LevelSummary& done = Make("done", Info(2, 2, 1, 1, 1, 1));
    done.DrawText(text);
    EXPECT_EQ(Verdict().text, "level_destroyed (100%)");
    EXPECT_EQ(Verdict().color, LevelSummary::red);
    EXPECT_EQ(text.Find("100%")->color, LevelSummary::red);
}

TEST_F(Board, OnlyKindsWithACountAreListedAndMissingOnesShiftTheRowsDown)
{
    const struct {
        Scene::OverworldLevelInfo info;
        std::size_t rows;
        // Each kind left out moves the first row down by 6, half of a 12 px row, which keeps the
        // block centred.
        float shift;
    } cases[] = {{Info(1, 2, 1, 2, 1, 2), 3, 0}, {Info(1, 2, 0, 0, 1, 2), 2, 6}, {Info(1, 2, 0, 0, 0, 0), 1, 12}};
    for (const auto& c : cases) {
        text.lines.clear();
        Make("lab", c.info).DrawText(text);
        // The area, one label (and one percentage for gates and jars) per row, the verdict.
        const Line* first = text.Find("level_gates");
        ASSERT_NE(first, nullptr);
        EXPECT_EQ(first->at.Y, boardAt.Y + 12 + c.shift) << c.rows;
        // The two shifts make up for the missing row, so the verdict stays put: three rows give
        // floor(60 + 12 + 0 + 36 + 6) - 4 = 110, and two rows give floor(60 + 12 + 12 + 24 + 6) -
        // 4 = 110.
        EXPECT_EQ(Verdict().at.Y, std::floor(boardAt.Y + 12 + 2 * c.shift + 12 * c.rows + 6) - 4) << c.rows;
        EXPECT_EQ(text.Find("level_jars") != nullptr, c.info.jarsCount > 0);
        EXPECT_EQ(text.Find("level_optional") != nullptr, c.info.optionalsCount > 0);
    }
}

TEST_F(Board, OneSolvedOptionalObjectiveTurnsItsLineRedWithTheOpenLock)
{
    // One optional out of five is enough: the board is not locked though its gate is shut, and the
    // optional line is already red.
    LevelSummary& board = Make("lab", Info(0, 1, 0, 0, 1, 5));
    board.DrawText(text);
    ASSERT_NE(text.Find("level_optional"), nullptr);
    EXPECT_EQ(text.Find("level_optional")->color, LevelSummary::red);
    // Copied because the sheet's queue is emptied and refilled below.
    const std::vector<Graphics::FastSpriteBatch::Vertex> drawn(sheet.QueuedVertices().begin(),
                                                               sheet.QueuedVertices().end());
    ASSERT_EQ(drawn.size(), 4u) << "the lock";
    EXPECT_EQ(drawn[0].Color, LevelSummary::red);
    // Restarting the batch clears the queue, so the four vertices that follow belong only to the
    // reference sprite. Its texture coordinates identify the frame that the board drew.
    fastSprites.End();
    fastSprites.Begin(Framework::Matrix::Identity());
    world.Sprites("Objects/level_summary_lock")[1].Draw(Vector2(drawn[0].Position.X, drawn[0].Position.Y), LevelSummary::red);
    ASSERT_EQ(sheet.QueuedVertices().size(), 4u);
    EXPECT_EQ(sheet.QueuedVertices()[0].TextureCoordinate, drawn[0].TextureCoordinate) << "frame 1";
}

TEST_F(Board, ABoardOutOfViewDrawsNothingAndAddsNoLights)
{
    LevelSummary& board = Make("lab", Info(1, 2, 0, 0, 0, 0));
    hive.view = Engine::AABB(3000, 3000, 3100, 3100);
    const std::size_t lights = world.Lighting()->QueuedLights().size();
    board.DrawText(text);
    EXPECT_TRUE(text.lines.empty());
    EXPECT_EQ(world.Lighting()->QueuedLights().size(), lights);
    hive.view = Engine::AABB(0, 0, 480, 270);
    board.DrawText(text);
    // The earlier count is still the right baseline because the culled draw added nothing; the
    // three extra are the board's own lights.
    EXPECT_EQ(world.Lighting()->QueuedLights().size(), lights + 3);
}

TEST_F(Board, TheInfoIsFetchedOnceTheCreatureIsOutAndTheRunningLevelFollowsItsCounters)
{
    hive.overworld.SetLevelInfo("lab", Info(1, 2, 0, 0, 0, 0));
    auto& creature = world.Players().SpawnMonster(5, Vector2(100, 200), false);
    world.Players().SetPlayer(&creature);
    creature.SqueezeTo(Vector2(100, 200), 1.0f, 1.4f, false);
    boards.push_back(Engine::MakeOwned<LevelSummary>());
    LevelSummary& board = *boards.back();
    board.Initialize(hive, boardAt, "area_goal_elevator", "lab");
    board.PostLevelLoad();
    board.Update();
    // The waiting is checked only if the squeeze really took full effect; otherwise the board may
    // already have fetched.
    if (creature.IsCompletelySqueezed()) {
        EXPECT_TRUE(board.scheduledInfoUpdate) << "waits while the creature is squeezed in";
        EXPECT_EQ(board.info.goalsCount, 0u);
    }
    world.Players().SetPlayer(nullptr);
    board.Update();
    EXPECT_FALSE(board.scheduledInfoUpdate) << "no creature: fetched at once";
    EXPECT_EQ(board.info.goalsCount, 2u);
    // The stored info now says two gates are open, but the board has had its fetch and keeps
    // showing one.
    hive.overworld.SetLevelInfo("lab", Info(2, 2, 0, 0, 0, 0));
    board.Update();
    EXPECT_EQ(board.info.goalsOpened, 1u) << "fetched once";

    LevelSummary& running = Make(world.level->Name());
    EXPECT_TRUE(running.isCurrentLevel);
    // Make stored empty info for this level, so the 1 of 1 below can only come from the running
    // level's own goal states.
    world.level->SetGoalState(3, true);
    running.Update();
    EXPECT_EQ(running.info.goalsOpened, 1u);
    EXPECT_EQ(running.info.goalsCount, 1u);
}
