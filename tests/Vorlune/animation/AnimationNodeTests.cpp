/*
 * Checks sprite nodes by what they draw. Draws go through a real FastSpriteBatch, and Capture
 * reads the queued vertices back. A node turns its interpolated progress and its random values
 * into a sprite, a scale and an offset by way of the current skin's curves, and the sprite queues
 * one quad; for exact comparisons the expected quad comes from drawing the sprite directly. Two
 * times are in play: clock.time stamps the entry into a state, and batches.time is when a draw
 * takes place.
 */
#include "../graphics/BatchTestDoubles.h"
#include "AnimationTestSupport.h"

#include "animation/AnimationCurve.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"

#include <functional>

namespace Zividuz::Animation {
namespace {

using Framework::Color;
using Framework::Vector2;
using Graphics::FastSpriteBatch;
using Graphics::SpriteCollection;

// Frames 4 × 4 pixels side by side in a 64 × 32 page (frame i at x = 4i), pivot at the centre,
// drawn through a real fast sprite batch whose queues are recorded.
struct AnimationNodes : Testing::AnimationWorld {
    Graphics::Testing::RecordingRenderer renderer;
    Graphics::BatchLayerManager layers;
    // Declaration order matters: the batch is built from the renderer and layers above it, and
    // sheet below is taken from the batch and the page.
    FastSpriteBatch batch{renderer, layers};
    Graphics::Testing::FakeTextureAsset page{64, 32};
    FastSpriteBatch::SpriteSheet& sheet = batch.GetSpriteSheet(page, Graphics::BatchSpriteUse::DISPLAYED);
    AnimationBatches batches;

    AnimationNodes() { batch.Begin(Framework::Matrix::Identity()); }

    // The page has room for 16 columns and 8 rows of such frames. Another row gives a collection
    // its own texture coordinates, so quads of two collections can be told apart.
    std::unique_ptr<SpriteCollection> Frames(int n, int row = 0)
    {
        auto frames = std::make_unique<SpriteCollection>();
        for (int i = 0; i < n; ++i)
            frames->AddSprite({static_cast<float>(4 * i), static_cast<float>(4 * row), 4, 4},
                              Scene::MaterialType::CONCRETE, Graphics::SpriteAttachment(1, 2, 0, 1), std::nullopt);
        frames->SetSpriteSheet(&sheet);
        return frames;
    }
    AnimationNode& Node(float duration = 1.0f, Color color = Color::White())
    {
        return states.Add<AnimationNode>(game, color, duration);
    }
    std::vector<FastSpriteBatch::Vertex> Capture(const std::function<void()>& draw)
    {
        // Flushing first empties the queue, so only what draw adds is returned. The result is a
        // copy, because two captures are often compared and each of them flushes again.
        batch.Flush();
        draw();
        auto v = sheet.QueuedVertices();
        return {v.begin(), v.end()};
    }
    // The frame a single drawn quad shows: its column in the page.
    int DrawnFrame(const std::function<void()>& draw)
    {
        const auto v = Capture(draw);
        if (v.empty())
            return -1;
        EXPECT_EQ(v.size(), 4u);
        // Frame 7 starts at pixel 28, so its coordinate is 28/64, and × 64 / 4 gives 7. Adding 0.5
        // rounds to the nearest number before the cast cuts off the fraction.
        return static_cast<int>(v[0].TextureCoordinate.X * 64.0f / 4.0f + 0.5f);
    }
    static void SetProgress(AnimationState& s, double previous, double current)
    {
        s.previousFrameBasedPeriodTime = previous;
        s.frameBasedPeriodTime = current;
    }
};

void ExpectSameQuads(const std::vector<FastSpriteBatch::Vertex>& actual,
                     const std::vector<FastSpriteBatch::Vertex>& expected)
{
    ASSERT_EQ(actual.size(), expected.size());
    // Two empty captures would otherwise agree and prove nothing.
    ASSERT_FALSE(actual.empty());
    for (size_t i = 0; i < actual.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(actual[i].Position.X, expected[i].Position.X, 1e-4f);
        EXPECT_NEAR(actual[i].Position.Y, expected[i].Position.Y, 1e-4f);
        EXPECT_NEAR(actual[i].TextureCoordinate.X, expected[i].TextureCoordinate.X, 1e-6f);
        EXPECT_NEAR(actual[i].TextureCoordinate.Y, expected[i].TextureCoordinate.Y, 1e-6f);
        EXPECT_EQ(actual[i].Color, expected[i].Color);
    }
}

TEST_F(AnimationNodes, TheDrawnProgressPicksTheFrame)
{
    auto eight = Frames(8);
    AnimationNode& node = Node();
    node.AddSkin(eight.get()).AddSkinReversed(eight.get());
    // The drawn progress is previous + (current − previous) × lerp, held to 0..1: 0.25 + 0.5 × 0.5
    // = 0.5 shows frame trunc(8 × 0.5) = 4, and 1.4 counts as 1, the last frame. Skin 1 plays the
    // same frames reversed, so progress 0 shows 7.
    const struct {
        int skin;
        double previous, current;
        float lerp;
        int frame;
    } cases[] = {
        {0, 1.0, 1.0, 0.0f, 7},   {0, 0.999, 0.999, 0.0f, 7}, {0, 0.5, 0.5, 0.0f, 4},
        {1, 0.0, 0.0, 0.0f, 7},   {1, 1.0, 1.0, 0.0f, 0},     {0, 0.25, 0.75, 0.5f, 4}, // between two steps
        {0, -0.2, 0.1, 0.0f, 0},  {0, 0.9, 1.4, 1.0f, 7},     {1, -0.5, -0.5, 0.0f, 7}, // clamped to [0, 1]
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.skin << " " << k.previous << ".." << k.current << " at " << k.lerp);
        node.SetSkin(k.skin);
        SetProgress(node, k.previous, k.current);
        batches.lerp = k.lerp;
        EXPECT_EQ(DrawnFrame([&] { node.Draw(batches, {10, 10}, {1, 0}, 1, 1); }), k.frame);
        EXPECT_GE(node.animationData.currentTime, 0.0f);
        EXPECT_LE(node.animationData.currentTime, 1.0f);
    }
}

TEST_F(AnimationNodes, ASkinFadesItsScaleFromThePreviousNodesSkin)
{
    auto frames = Frames(1);
    AnimationNode& from = Node();
    from.AddSkin(frames.get(), std::make_shared<Curves::Constant<Vector2>>(Vector2(2, 2)));
    AnimationNode& to = Node();
    to.AddSkin(frames.get());
    to.fadeTime = 0.2f;
    AnimationSystem system(game, from, 1.0f);
    batches.time = 10.0;
    // The fade starts from the scale stored by the previous node's last draw, so from has to be
    // drawn before the change.
    system.Draw(batches, {0, 0}, {1, 0}, 1, 1);
    EXPECT_EQ(from.GetSkinData(0)->currentScale, Vector2(2, 2));

    clock.time = 10.0;
    system.SetCurrentState(to);
    // The weight is the time since entry over 0.2 s: at 10.1 it is 0.5, the scale 2 + (1 − 2) ×
    // 0.5 = 1.5 and the 4 pixel frame 6 wide. From 10.2 on the scale is the node's own.
    const struct {
        double time;
        float width;
    } cases[] = {{10.0, 8.0f}, {10.1, 6.0f}, {10.2, 4.0f}, {11.0, 4.0f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.time);
        batches.time = k.time;
        const auto v = Capture([&] { system.Draw(batches, {0, 0}, {1, 0}, 1, 1); });
        ASSERT_EQ(v.size(), 4u);
        EXPECT_NEAR(v[1].Position.X - v[0].Position.X, k.width, 1e-4f);
    }

    // A fade curve reshapes the weight.
    to.fadeCurve = std::make_shared<Curves::Constant<float>>(0.5f);
    // The fade time is long over at 11.0, yet the curve's constant 0.5 keeps the scale at 1.5 and
    // the width at 6.
    batches.time = 11.0;
    const auto v = Capture([&] { system.Draw(batches, {0, 0}, {1, 0}, 1, 1); });
    EXPECT_NEAR(v[1].Position.X - v[0].Position.X, 6.0f, 1e-4f);
}

TEST_F(AnimationNodes, OnlyASpriteNodeBeforeItGivesAFade)
{
    auto frames = Frames(1);
    AnimationNode& big = Node();
    big.AddSkin(frames.get(), std::make_shared<Curves::Constant<Vector2>>(Vector2(2, 2)));
    AnimationSystem inner(game, big, 1.0f);
    Testing::CountingState& plain = State(1.0);
    AnimationNode& to = Node();
    to.AddSkin(frames.get());
    to.fadeTime = 5.0f;
    batches.time = 0.0;
    // Draws big through inner, so that a scale of 2 is stored and would show if the node looked
    // into the system.
    inner.Draw(batches, {0, 0}, {1, 0}, 1, 1);
    // Neither a system nor a state without skins starts a fade: to has its own width of 4 at once,
    // in spite of a fade time of 5 s.
    for (AnimationState* previous : {static_cast<AnimationState*>(&inner), static_cast<AnimationState*>(&plain)}) {
        to.CleanUp();
        to.previousState = previous;
        const auto v = Capture([&] { to.Draw(batches, {0, 0}, {1, 0}, 1, 1); });
        ASSERT_EQ(v.size(), 4u);
        EXPECT_NEAR(v[1].Position.X - v[0].Position.X, 4.0f, 1e-4f);
    }
    // With the node itself before it, the fade starts from its scale.
    to.CleanUp();
    to.previousState = &big;
    // At time 0 the fade has just begun, so big's scale counts in full: 2 × 4 = 8.
    const auto v = Capture([&] { to.Draw(batches, {0, 0}, {1, 0}, 1, 1); });
    EXPECT_NEAR(v[1].Position.X - v[0].Position.X, 8.0f, 1e-4f);
}

TEST_F(AnimationNodes, CleanUpAndWrapsDrawTheRandomValuesInOrder)
{
    AnimationNode& node = Node(0.05f); // 500,000 ticks: wraps on the 4th and 7th updates
    // The copy foretells the numbers. CleanUp takes three samples, for scale, sprite and offset in
    // this order, and narrows each to float; another order or an extra sample would change the
    // values compared below.
    Engine::EngineRandom replay = random;
    clock.time = 3.0;
    node.CleanUp();
    EXPECT_EQ(node.stateStartTime, 3.0);
    EXPECT_EQ(node.animationData.scaleRandom, static_cast<float>(replay.Sample()));
    EXPECT_EQ(node.animationData.spriteRandom, static_cast<float>(replay.Sample()));
    EXPECT_EQ(node.animationData.offsetRandom, static_cast<float>(replay.Sample()));
    EXPECT_EQ(node.animationData.currentTime, 0.0f);

    const AnimationData before = node.animationData;
    // Eight updates contain two wraps: 4 × 166,666 = 666,664 passes 500,000 and 7 × 166,666 =
    // 1,166,662 passes 1,000,000.
    for (int i = 0; i < 8; ++i)
        node.Update();
    EXPECT_EQ(node.animationData.scaleRandom, before.scaleRandom); // not asked to
    node.randomizeOnLoop = true;
    node.CleanUp();
    // Copied after CleanUp, which has taken three samples of its own.
    replay = random;
    for (int i = 1; i <= 8; ++i) {
        const AnimationData last = node.animationData;
        node.Update();
        SCOPED_TRACE(i);
        EXPECT_EQ(node.isNewCycle, i == 4 || i == 7);
        if (node.isNewCycle) {
            EXPECT_EQ(node.animationData.scaleRandom, static_cast<float>(replay.Sample()));
            EXPECT_EQ(node.animationData.spriteRandom, static_cast<float>(replay.Sample()));
            EXPECT_EQ(node.animationData.offsetRandom, static_cast<float>(replay.Sample()));
        } else {
            EXPECT_EQ(node.animationData.scaleRandom, last.scaleRandom);
            EXPECT_EQ(node.animationData.spriteRandom, last.spriteRandom);
            EXPECT_EQ(node.animationData.offsetRandom, last.offsetRandom);
        }
    }
}

TEST_F(AnimationNodes, ProcessRunsBetweenTheClockAndTheConditions)
{
    std::vector<std::string> log;
    AnimationNode& node = Node();
    AnimationNode& other = Node();
    EXPECT_EQ(&node.SetProcess([&log](AnimationNode& n) { log.push_back("process " + std::to_string(n.ticks)); }),
              &node);
    node.AddConnection(AnimationConnection(&other, [&log](AnimationState& s) {
        log.push_back("condition " + std::to_string(s.ticks));
        return false;
    }));
    // node was never cleaned up, so its condition is tested without waiting for the delay. Both
    // entries show 166666: the ticks have moved on before the process runs.
    node.Update();
    EXPECT_EQ(log, (std::vector<std::string>{"process 166666", "condition 166666"}));
}

TEST_F(AnimationNodes, SkinBuildersKeepIndicesAndQuantization)
{
    auto four = Frames(4);
    auto eight = Frames(8, 1);
    SpriteCollection empty;
    AnimationNode& node = Node();
    // Makes one skin of each frame with a single fixed sprite, so the progress has no say in what
    // is drawn and the quantization stays at 1.
    node.AddFramesAsSkins(four.get());
    EXPECT_EQ(node.MaxSkins(), 4);
    EXPECT_EQ(node.timeOffsetSyncQuantization, 1);
    node.SetSkin(2);
    for (double progress : {0.0, 0.3, 1.0}) {
        SetProgress(node, progress, progress);
        EXPECT_EQ(DrawnFrame([&] { node.Draw(batches, {0, 0}, {1, 0}, 1, 1); }), 2);
    }

    node.AddSkin(static_cast<const SpriteCollection*>(nullptr))
        .AddSkinReversed(nullptr)
        .AddSkin(static_cast<const Graphics::Sprite*>(nullptr))
        .AddFramesAsSkins(nullptr);
    // Null frames and sprites add no skin, so the indices already given out stay valid.
    EXPECT_EQ(node.MaxSkins(), 4);
    // The quantization follows the largest frame count among the skins: 8 from here on, and the
    // four frames added next do not lower it.
    node.AddSkin(eight.get());
    EXPECT_EQ(node.timeOffsetSyncQuantization, 8);
    // Afterwards skin 4 has the eight frames, 5 the four, 6 none and 7 the empty collection.
    node.AddSkin(four.get()).AddFramelessSkin().AddSkin(&empty);
    EXPECT_EQ(node.timeOffsetSyncQuantization, 8);
    EXPECT_EQ(node.MaxSkins(), 8);

    // The frameless skin, the empty collection and skins outside the list draw nothing.
    for (int skin : {6, 7, 8, 100, -1, -100}) {
        SCOPED_TRACE(skin);
        node.SetSkin(skin);
        EXPECT_EQ(DrawnFrame([&] { node.Draw(batches, {0, 0}, {1, 0}, 1, 1); }), -1);
        EXPECT_EQ(node.CurrentPivot(), Vector2(0, 0));
        const Graphics::SpriteAttachment attachment = node.CurrentAttachment();
        EXPECT_EQ(attachment.pixelOffset, Vector2(0, 0));
        EXPECT_EQ(attachment.direction, Vector2(0, 0));
    }
    EXPECT_EQ(node.GetSkinData(-1), nullptr);
    EXPECT_EQ(node.GetSkinData(8), nullptr);
    EXPECT_EQ(node.GetSkinData(6)->sprites, nullptr);

    // The pivot in pixels and the attachment of the sprite last chosen.
    node.SetSkin(4);
    SetProgress(node, 0.0, 0.0);
    // Pivot and attachment come from the sprite the draw chooses, so the draw has to come first.
    // (2, 2) is the centre of a 4 × 4 frame.
    node.Draw(batches, {0, 0}, {1, 0}, 1, 1);
    EXPECT_EQ(node.CurrentPivot(), Vector2(2, 2));
    EXPECT_EQ(node.CurrentAttachment().pixelOffset, Vector2(1, 2));
    EXPECT_EQ(node.CurrentAttachment().direction, Vector2(0, 1));

    // New frames for a single-sprite skin.
    auto twelve = Frames(12, 2);
    EXPECT_EQ(&node.SetSkinFrames(0, twelve.get()), &node);
    EXPECT_EQ(node.GetSkinData(0)->singleSprite, nullptr);
    EXPECT_EQ(node.timeOffsetSyncQuantization, 12);
    node.SetSkinFrames(1, nullptr);
    EXPECT_EQ(node.timeOffsetSyncQuantization, 12);
    // Changing a skin demands an existing index, while SetSkin above accepts numbers outside the
    // list and nothing is drawn for them.
    EXPECT_THROW(node.SetSkinFrames(8, twelve.get()), Engine::ArgumentOutOfRangeException);
    EXPECT_THROW(node.SetSkinFrames(-1, twelve.get()), Engine::ArgumentOutOfRangeException);

    node.Reset(3);
    EXPECT_EQ(node.Skin(), 3);
}

TEST_F(AnimationNodes, OffsetsScalesAndColoursReachTheSprite)
{
    auto frames = Frames(1);
    const Graphics::Sprite& sprite = frames->GetUnchecked(0);
    // Along x while the node points down: an offset turned with the direction would land at (100,
    // 60) and not at (110, 50).
    const auto offset = std::make_shared<Curves::Constant<Vector2>>(Vector2(10, 0));
    // Multiplied by the draw scale of (0.5, 1.0), this gives the (1.0, 3.0) expected below.
    const auto scale = std::make_shared<Curves::Constant<Vector2>>(Vector2(2, 3));
    AnimationNode& node = Node(1.0f, Color(10, 20, 30, 40));
    node.AddSkin(frames.get(), scale, offset);
    const Vector2 down(0, 1);

    // The offset is not turned with the direction.
    ExpectSameQuads(Capture([&] { node.Draw(batches, {100, 50}, down, 0.5f, 1.0f); }),
                    Capture([&] { sprite.DrawRotated({110, 50}, down, Color(10, 20, 30, 40), 1.0f, 3.0f); }));
    // Scaled with the draw scale when asked.
    node.scaleOffsets = true;
    ExpectSameQuads(Capture([&] { node.Draw(batches, {100, 50}, down, Color::White(), 0.5f, 1.0f); }),
                    Capture([&] { sprite.DrawRotated({110, 50}, down, Color::White(), 1.0f, 3.0f); }));
    // A frame of no channel material turns the colour opaque white.
    node.isMultichannel = true;
    Color channel(10, 20, 30, 40);
    // Changes the colour in place, so channel then holds the colour expected in the quads below.
    sprite.GetMultichannelColor(channel);
    ExpectSameQuads(Capture([&] { node.Draw(batches, {100, 50}, down, 0.5f, 1.0f); }),
                    Capture([&] { sprite.DrawRotated({110, 50}, down, channel, 1.0f, 3.0f); }));
    EXPECT_EQ(channel, Color::White());
}

TEST_F(AnimationNodes, ScissoredDrawingRewritesTheRectangleIntoSpritePixels)
{
    auto frames = Frames(1);
    const Graphics::Sprite& sprite = frames->GetUnchecked(0);
    AnimationNode& node = Node();
    node.AddSkin(frames.get(), nullptr, std::make_shared<Curves::Constant<Vector2>>(Vector2(1, 0)));
    Engine::FloatRect scissor(99, 49, 2, 3);
    // scissor is both input and output: it comes in with the coordinates of the draw and leaves
    // relative to the place where the sprite is drawn, its size unchanged at scale 1.
    const auto drawn = Capture(
        [&] { node.DrawScissored(batches, {98, 48}, {1, 0}, Color::White(), scissor, 1.0f, 1.0f); });
    // 99 − (98 + 1), 49 − (48 + 0)
    EXPECT_EQ(scissor.position, Vector2(0, 1));
    EXPECT_EQ(scissor.size, Vector2(2, 3));
    // The visible part is drawn at the rectangle's old corner, (99, 49), with the rewritten
    // rectangle as the piece of the sprite.
    ExpectSameQuads(drawn, Capture([&] { sprite.DrawPart({99, 49}, {1, 0}, Color::White(), 1.0f, 1.0f, {0, 1, 2, 3}); }));

    Engine::FloatRect untouched(1, 2, 3, 4);
    // The node has one skin, so 5 is outside the list: nothing is queued and the caller's
    // rectangle keeps its values.
    node.SetSkin(5);
    EXPECT_TRUE(Capture([&] {
                    node.DrawScissored(batches, {0, 0}, {1, 0}, Color::White(), untouched, 1, 1);
                }).empty());
    EXPECT_EQ(untouched.position, Vector2(1, 2));
}

TEST_F(AnimationNodes, SystemOverloadsSetTheSkinAndDefaultTheDirectionAndColour)
{
    auto first = Frames(1);
    // On another row of the page, so the quads show which skin was drawn.
    auto second = Frames(1, 1);
    AnimationNode& node = Node(1.0f, Color(1, 2, 3, 4));
    node.AddSkin(first.get()).AddSkin(second.get());
    AnimationSystem system(game, node, 1.0f);
    const Graphics::Sprite& a = first->GetUnchecked(0);
    const Graphics::Sprite& b = second->GetUnchecked(0);
    const Color own(1, 2, 3, 4);
    const Color red(255, 0, 0, 255);
    const Vector2 p(20, 30), down(0, 1);

    // The skin given to the system reaches the node as well and stays set. A draw that names no
    // direction uses (1, 0), and one that names no colour uses the node's own.
    ExpectSameQuads(Capture([&] { system.Draw(1, batches, p, 2.0f, 1.0f); }),
                    Capture([&] { b.DrawRotated(p, {1, 0}, own, 2.0f, 1.0f); }));
    EXPECT_EQ(node.Skin(), 1);
    EXPECT_EQ(system.Skin(), 1);
    ExpectSameQuads(Capture([&] { system.Draw(0, batches, p, down, 2.0f, 1.0f); }),
                    Capture([&] { a.DrawRotated(p, down, own, 2.0f, 1.0f); }));
    ExpectSameQuads(Capture([&] { system.Draw(1, batches, p, red, 2.0f, 1.0f); }),
                    Capture([&] { b.DrawRotated(p, {1, 0}, red, 2.0f, 1.0f); }));
    ExpectSameQuads(Capture([&] { system.Draw(0, batches, p, down, red, 2.0f, 1.0f); }),
                    Capture([&] { a.DrawRotated(p, down, red, 2.0f, 1.0f); }));
    // Names no skin, so the 0 from the draw before still holds.
    ExpectSameQuads(Capture([&] { system.Draw(batches, p, 2.0f, 1.0f); }),
                    Capture([&] { a.DrawRotated(p, {1, 0}, own, 2.0f, 1.0f); }));
    // A negative skin from the system draws nothing.
    EXPECT_TRUE(Capture([&] { system.Draw(-1, batches, p, 1.0f, 1.0f); }).empty());
    EXPECT_EQ(system.CurrentPivot(), Vector2(0, 0));
}

} // namespace
} // namespace Zividuz::Animation
