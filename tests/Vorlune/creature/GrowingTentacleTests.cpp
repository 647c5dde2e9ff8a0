// Growing tentacles: the smoothed centre line and its width profile, the one-way switch, the
// tinted strip they draw while growing, and their save record.
#include "CreatureWorld.h"
#include "../graphics/BatchTestDoubles.h"
#include "../saves/SaveRoundTrip.h"

#include "alloc/AllocationCounter.h"
#include "engine/math/EngineMath.h"
#include "gameplay/logic/Circuit.h"
#include "gameplay/logic/Nodes.h"
#include "gameplay/objects/hive/GrowingTentacle.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/sprites/SpriteCollection.h"
#include "saves/CopiedDataFormatters.h"
#include "saves/DataInstances.h"
#include "saves/SaveAllowList.h"
#include "saves/SavedTypes.h"
#include "scene/LevelException.h"

#include "JsonSerializer.h"

#include <gtest/gtest.h>

using namespace CreatureTesting;
using Objects::GrowingTentacle;
using Objects::GrowingTentacleSystem;
namespace Graphics = Zividuz::Graphics;
namespace Logic = Zividuz::Gameplay::Logic;
namespace Saves = Zividuz::Saves;

namespace {

// One object plays the tentacles' whole world: clock, sprites and visibility come from the shared
// creature world, while switches come from a circuit of its own, so a test can set a switch by
// hand and watch the tentacle react.
struct TentacleWorld : Objects::IGrowingTentacleWorld {
    CreatureWorld creatures;
    Logic::Circuit circuit;
    const Engine::IEngineTime& Clock() override { return creatures.clock; }
    Graphics::SpriteCollection& Sprites(const std::string& name) override { return creatures.Sprites(name); }
    bool IsVisible(const Engine::AABB& box) override { return creatures.IsVisible(box); }
    Logic::Nodes::Switch& NewSwitch(bool initState) override { return *circuit.Switch(initState); }
    // Time moves only through here, one fixed step after another. The tests below rely on full
    // growth taking 480 steps: 240 give half and 120 a quarter.
    void Step(int n)
    {
        for (int i = 0; i < n; ++i)
            creatures.clock.time += Engine::IEngineTime::fixedStepSeconds;
    }
};

// Declaration order matters, because members are built from top to bottom: the batch needs the
// renderer and layers, and the sheet needs the batch and the page.
struct GrowingTentacles : ::testing::Test {
    TentacleWorld world;
    Graphics::Testing::RecordingRenderer renderer;
    Graphics::BatchLayerManager layers;
    Graphics::FastSpriteBatch fastSprites{renderer, layers};
    Graphics::Testing::FakeTextureAsset page{256, 512};
    Graphics::FastSpriteBatch::SpriteSheet& sheet =
        fastSprites.GetSpriteSheet(page, Graphics::BatchSpriteUse::DISPLAYED);
    // Three 24-px segments bent once: the centre line runs from (100, 100) down and to the right.
    const std::vector<Vector2> bent{{0, 0}, {24, 0}, {24, 24}, {48, 24}};

    // The sprite collection must have its sheet, and the batch must be open inside a layer, before
    // a tentacle draws. TearDown closes the batch again.
    void SetUp() override
    {
        world.Sprites("Monsters/growing_tentacle").SetSpriteSheet(&sheet);
        layers.BeginLayer(Graphics::BatchLayer::FOREGROUND_0);
        fastSprites.Begin(Framework::Matrix::Identity());
    }
    void TearDown() override { fastSprites.End(); }
    // The points in `bent` are offsets from (100, 100), and 8 is the radius that the width profile
    // scales. Tentacles are held by pointer, so a returned reference stays good when a later call
    // makes the vector grow.
    GrowingTentacle& Make(bool initState = false, bool foreground = false)
    {
        made.push_back(std::make_unique<GrowingTentacle>());
        made.back()->Initialize(world, Vector2(100, 100), bent, 8.0f, foreground, initState, 1.0f);
        return *made.back();
    }
    // Counts what has been queued since the batch was last begun, at four vertices a quad, so
    // successive draws add up.
    size_t Quads() const { return sheet.QueuedVertices().size() / 4; }
    // Declared last and so destroyed first, while the world that the tentacles were initialized
    // with still exists.
    std::vector<std::unique_ptr<GrowingTentacle>> made;
};

} // namespace

TEST_F(GrowingTentacles, TheCentreLineSamplesEachSegmentAboutEveryTwelvePixels)
{
    // The points are relative to the first argument: the middle point lands at 10 + 24 = 34 and
    // the last at 10 + 48 = 58. One sample is the start, and each 24-px segment adds two.
    const std::vector<Vector2> line = GrowingTentacle::CreateBezier(Vector2(10, 20), {{0, 0}, {24, 0}, {48, 0}});
    ASSERT_EQ(line.size(), 5u) << "1 + 2 + 2";
    EXPECT_EQ(line.front(), Vector2(10, 20));
    EXPECT_NEAR(line[2].X, 34.0f, 1e-4f);
    EXPECT_NEAR(line.back().X, 58.0f, 1e-4f);
    EXPECT_NEAR(line.back().Y, 20.0f, 1e-4f);
    // A short segment still gets one sample.
    EXPECT_EQ(GrowingTentacle::CreateBezier(Vector2(), {{0, 0}, {5, 0}, {10, 0}}).size(), 3u);

    for (const std::vector<Vector2>& tooShort : {std::vector<Vector2>{}, std::vector<Vector2>{{0, 0}, {24, 0}}}) {
        // FAIL is reached only when nothing was thrown. An exception of another type passes this
        // handler and fails the test as well.
        try {
            GrowingTentacle::CreateBezier(Vector2(), tooShort);
            FAIL() << tooShort.size();
        } catch (const Zividuz::Scene::LevelException& e) {
            EXPECT_STREQ(e.what(), "Growing tentacle requires at least 3 points.");
        }
    }
}

TEST_F(GrowingTentacles, TheStripSwellsToAQuarterOfItsLengthThenTapersToNothing)
{
    GrowingTentacle& t = Make();
    const auto& e = t.Extents();
    const size_t n = e.size();
    ASSERT_EQ(n, t.Polyline().size());
    // One start sample plus two for each of the three 24-px segments.
    ASSERT_EQ(n, 7u);
    EXPECT_EQ(e.front(), Vector2()) << "nothing at the base";
    EXPECT_EQ(e.back(), Vector2()) << "nothing at the tip";
    // s = i / 7: a quarter circle up to s = 0.25, then linear.
    for (size_t i = 1; i + 1 < n; ++i) {
        const float s = static_cast<float>(i) / 7.0f;
        // Worked through for radius 8: i = 1 gives s = 0.143 on the quarter circle and a length of
        // about 7.23; i = 2 gives s = 0.286, just past the peak, and about 7.62; i = 4 gives about
        // 4.57.
        const float w = s < 0.25f ? std::sqrt(1.0f - (4 * s - 1) * (4 * s - 1)) : 1.0f - (s - 0.25f) / 0.75f;
        EXPECT_NEAR(e[i].Length(), 8.0f * w, 1e-4f) << i;
    }
    EXPECT_GT(e[2].Length(), e[4].Length());
    // Bounds take the whole strip.
    EXPECT_LE(t.Bounds().minX, 100.0f);
    EXPECT_GE(t.Bounds().maxX, 148.0f);
}

TEST_F(GrowingTentacles, OnlyASwitchValueAboveTheThresholdActivatesItAndForGood)
{
    struct Case {
        float value;
        bool activated;
    };
    // The comparison is strict, so 0.02 itself leaves the tentacle dormant and 0.0201 wakes it.
    // Each case needs a new tentacle, since activation can't be undone.
    for (const Case& k : {Case{0.0f, false}, Case{0.02f, false}, Case{0.0201f, true}, Case{1.0f, true}}) {
        GrowingTentacle& t = Make();
        t.SwitchNode()->SetState(k.value);
        t.Update();
        EXPECT_EQ(t.wasActivated, k.activated) << k.value;
        if (k.activated) {
            EXPECT_EQ(t.ActivationTimer().Progress(), 0.0f) << "the growth starts now";
            t.SwitchNode()->SetState(0.0f);
            t.Update();
            EXPECT_TRUE(t.wasActivated) << "switching off does not hide it";
        }
    }
    // A switch that starts on activates the tentacle during initialization, with no Update and no
    // growth phase.
    GrowingTentacle& on = Make(true);
    EXPECT_TRUE(on.wasActivated);
    EXPECT_EQ(on.ActivationTimer().Progress(), 1.0f) << "starts fully grown";
    EXPECT_EQ(on.get_CircuitNode(), on.SwitchNode());
    EXPECT_TRUE(on.Is(Zividuz::Engine::Interface::CIRCUIT_OBJECT));
}

TEST_F(GrowingTentacles, ItIsTintedPurpleBehindTheLevelAndGreyInFront)
{
    GrowingTentacle& t = Make(true);
    EXPECT_EQ(t.BackgroundColor(), Framework::Color(76, 51, 102, 255));
    EXPECT_EQ(t.ForegroundColor(), Framework::Color(255, 255, 255, 255));
    // The colours follow the scaler at once, without a new Initialize. Fractions are cut off, so
    // 51 becomes 25 and 255 becomes 127, while alpha stays at 255.
    t.colorScaler = 0.5f;
    EXPECT_EQ(t.BackgroundColor(), Framework::Color(38, 25, 51, 255));
    EXPECT_EQ(t.ForegroundColor(), Framework::Color(127, 127, 127, 255));

    t.Draw(0.0);
    // Seven points along the centre line make six quads.
    EXPECT_EQ(Quads(), 6u);
    EXPECT_EQ(sheet.QueuedVertices()[0].Color, Framework::Color(38, 25, 51, 255));
    t.DrawForeground(0.0);
    EXPECT_EQ(Quads(), 6u) << "a background tentacle draws nothing in front";
    GrowingTentacle& front = Make(true, true);
    front.Draw(0.0);
    EXPECT_EQ(Quads(), 6u);
    front.DrawForeground(0.0);
    EXPECT_EQ(Quads(), 12u);
}

TEST_F(GrowingTentacles, ItGrowsFromItsBaseWithASoftFrontAndDrawsNothingBeforeOrOffScreen)
{
    GrowingTentacle& t = Make();
    t.Draw(0.0);
    EXPECT_EQ(Quads(), 0u) << "dormant";
    t.SwitchNode()->SetState(1.0f);
    t.Update();
    // Half way: growth = 8 × 0.5 = 4, so points 1 and 2 are full, point 3 is half way up the
    // soft front, and the strip has no width from point 4 on.
    world.Step(240);
    t.Draw(0.0);
    const auto v = sheet.QueuedVertices();
    // All six quads are queued even while half grown; those beyond the front are merely collapsed
    // to no width.
    ASSERT_EQ(v.size(), 24u);
    const auto& p = t.Polyline();
    const auto& e = t.Extents();
    const auto at = [&](size_t i) { return Vector2(v[i].Position.X, v[i].Position.Y); };
    // Quad 2 runs from point 2 to point 3 at full width (wave factor 0.8 + 0.2 sin(phase) at t 0).
    // N = 7 points: the wave advances pi/4 a point.
    const auto wave = [](int i) {
        return 0.8f + 0.2f * Zividuz::Engine::EngineMath::QuickSin(i * 2 * 3.14159265358979 * 0.125);
    };
    // Extents are half widths, added on both sides of the centre line. Point 3 is halved by the
    // soft front: about 6.1 × 0.94 × 0.5 = 2.9 px to each side.
    const std::vector<Vector2> quad{p[2] - e[2] * wave(2), p[3] - e[3] * wave(3) * 0.5f,
                                    p[3] + e[3] * wave(3) * 0.5f, p[2] + e[2] * wave(2)};
    // Vertices 8 to 11 belong to quad 2. Each corner is looked for among all four, so the test
    // doesn't depend on their order.
    for (const Vector2& corner : quad)
        EXPECT_TRUE(std::any_of(v.begin() + 8, v.begin() + 12, [&](const auto& vertex) {
            return (Vector2(vertex.Position.X, vertex.Position.Y) - corner).Length() < 1e-3f;
        })) << corner.X << "," << corner.Y;
    // Zero width means that every corner falls exactly on a centre-line point.
    for (size_t q = 4; q < 6; ++q)
        for (size_t k = 0; k < 4; ++k) {
            const Vector2 corner = at(4 * q + k);
            EXPECT_TRUE(corner == p[q] || corner == p[q + 1]) << q << " " << k;
        }
    // Sprites (5 N + i - 1) mod count: N 7, 4 frames: 35 % 4 = 3 for the first quad.
    const Graphics::SpriteCollection& frames = world.Sprites("Monsters/growing_tentacle");
    const float u0 = frames[3].Rect().position.X / 256.0f, u1 = frames[0].Rect().position.X / 256.0f;
    // Any three corners of a rectangle include one on its left edge, so the minimum is the frame's
    // left side. The second quad has i = 2, and 36 % 4 = 0 wraps round to the first frame.
    EXPECT_NEAR(std::min({v[0].TextureCoordinate.X, v[1].TextureCoordinate.X, v[2].TextureCoordinate.X}), u0, 1e-6f);
    EXPECT_NEAR(std::min({v[4].TextureCoordinate.X, v[5].TextureCoordinate.X, v[6].TextureCoordinate.X}), u1, 1e-6f);

    // Beginning the batch anew empties the queue, so the six quads above don't count towards the
    // off-screen check.
    fastSprites.End();
    fastSprites.Begin(Framework::Matrix::Identity());
    world.creatures.view = Engine::AABB(1000, 1000, 1100, 1100);
    t.Draw(0.0);
    EXPECT_EQ(Quads(), 0u) << "off screen";
}

TEST_F(GrowingTentacles, UpdatingAndDrawingAllocateNothing)
{
    GrowingTentacle& t = Make();
    GrowingTentacleSystem system;
    system.Add(t);
    t.SwitchNode()->SetState(1.0f);
    system.Update();
    // One update and one draw run before counting starts, which keeps first-use allocations out of
    // the result. The loop then covers 300 of the 480 growth steps, so the tentacle is still
    // growing at every draw.
    t.Draw(0.0);
    TestSupport::AllocationCounter counter;
    for (int i = 0; i < 10; ++i) {
        system.Update();
        world.Step(30);
        t.Draw(i * 0.5);
    }
    EXPECT_EQ(counter.Allocations(), 0);
}

TEST_F(GrowingTentacles, TheSystemJoinsTheUpdateAndBothFirstLayerPassesAtOrder15)
{
    GrowingTentacleSystem system;
    EXPECT_EQ(system.mainOrder, Zividuz::Scene::ObjectTypeOrder::GROWING_TENTACLE);
    EXPECT_EQ(system.usedLayers.size(), 3u);
    for (auto layer : {Zividuz::Scene::ObjectLayers::UPDATE, Zividuz::Scene::ObjectLayers::BG1,
                       Zividuz::Scene::ObjectLayers::FG1})
        EXPECT_EQ(system.LayerOrder(layer), 15);
    GrowingTentacle& t = Make();
    // Making a tentacle doesn't enter it in a system; that takes an explicit Add.
    EXPECT_EQ(system.EntitiesCount(), 0);
    // The caller owns the system returned here, hence the unique_ptr. This local hides the
    // fixture's `made`, so Make has to be called before it.
    std::unique_ptr<Zividuz::Scene::ObjectSystem> made(t.CreateParentObjectSystem(nullptr, 0));
    EXPECT_NE(dynamic_cast<GrowingTentacleSystem*>(made.get()), nullptr);
}

TEST_F(GrowingTentacles, AHalfGrownTentacleComesBackFromASaveAndGoesOnGrowing)
{
    // Both registrations come before the cache is initialized from the list of saved types. The
    // logic types are needed because the tentacle's switch is saved with it.
    Objects::RegisterGrowingTentacleSavedTypes();
    Zividuz::Gameplay::Logic::RegisterSavedTypes();
    Saves::DataModelCache cache;
    cache.Initialize(Saves::SavedTypes::Types());
    GrowingTentacle& t = Make();
    t.SwitchNode()->SetState(1.0f);
    t.Update();
    world.Step(120);

    Saves::DataInstances table(&cache);
    const int32_t root = table.Save(&t);
    Saves::DataInstances read = TestSupport::SaveRoundTrip(table, true, cache);
    // The live world is supplied under its interface type before anything is loaded. The restored
    // tentacle then runs on the same clock, which is why stepping this world goes on growing it.
    read.Provide<Objects::IGrowingTentacleWorld>(&world);
    read.InitializeRead(nullptr);
    GrowingTentacle* back = read.Load<GrowingTentacle>(root);
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(back->wasActivated);
    EXPECT_EQ(back->Polyline(), t.Polyline());
    EXPECT_EQ(back->radius, 8.0f);
    EXPECT_EQ(back->colorScaler, 1.0f);
    ASSERT_NE(back->SwitchNode(), nullptr);
    EXPECT_EQ(back->SwitchNode()->Value(), 1.0f);
    // A tentacle that is merely created switched on would report 1 here, so a quarter shows that
    // the timer itself was restored.
    EXPECT_NEAR(back->ActivationTimer().Progress(), 0.25f, 1e-4f) << "not fully grown";
    world.Step(120);
    EXPECT_NEAR(back->ActivationTimer().Progress(), 0.5f, 1e-4f);
}
