// The light halo over the headless creature world's physics: the shared duty counter's slots,
// covering by light-blocking bodies, the fade and the drawn colour read back from the queue.
#include "../creature/CreatureWorld.h"
#include "../graphics/BatchTestDoubles.h"

#include "gameplay/objects/scenery/LightHalo.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/SinglePointBody.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace CreatureTesting;
using Objects::LightHalo;
namespace Graphics = Zividuz::Graphics;

// The halo's world over the creature world: its physics, its own 4-slot counter (reset per
// step as the host does) and the catalogue, with the halo's sprite taken from a test sheet.
struct HaloWorld : Objects::ILightHaloWorld {
    explicit HaloWorld(CreatureWorld& w) : world(&w) {}
    bool IsPointObscured(Vector2 point, const Engine::GameObject* pass) override
    {
        // Counted before the query and whatever its answer, so a change in `tests` across an
        // Update shows that the halo really looked.
        ++tests;
        return world->physics.IsPointObscured(point, Physics::CollisionMask::LIGHT_OPAQUE, pass) != nullptr;
    }
    bool IsOnDuty() override { return duty.IsOnDuty(); }
    Graphics::SpriteCollection& Sprites(const std::string& name) override
    {
        // The name is recorded before it is swapped, so tests see what the halo asked for and not
        // the HaloTest name.
        asked.push_back(name);
        return world->Sprites(name == "Objects/light_halo" ? std::string("HaloTest/light_halo") : name);
    }
    const Engine::IEngineTime& Clock() override { return world->clock; }

    CreatureWorld* world;
    // With a reset each step, the first caller is on duty when frame % 4 is 0 and the second when
    // it is 1.
    Engine::DutyCounter duty{world->host.frame, 2};
    std::vector<std::string> asked;
    int tests = 0;
};

// Members are built in order: halos needs world, fastSprites needs renderer and layers, and sheet
// is a reference got from fastSprites and page. Tests first step, so that halos look for cover,
// then call DrawAdditive themselves, which moves the fade and queues vertices.
struct LightHalos : ::testing::Test {
    CreatureWorld world;
    HaloWorld halos{world};
    Graphics::Testing::RecordingRenderer renderer;
    Graphics::BatchLayerManager layers;
    Graphics::FastSpriteBatch fastSprites{renderer, layers};
    Graphics::Testing::FakeTextureAsset page{64, 64};
    Graphics::FastSpriteBatch::SpriteSheet& sheet = fastSprites.GetSpriteSheet(page, Graphics::BatchSpriteUse::DISPLAYED);
    Vector2 source{200, 100};

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        world.sprites.AddSpritesheet("HaloTest", CreatureWorld::TestSheet({{"light_halo", 32, 32, 2}}));
        // Points the test sprite at the sheet whose queue the tests read back.
        world.Sprites("HaloTest/light_halo").SetSpriteSheet(&sheet);
        layers.BeginLayer(Graphics::BatchLayer::FOREGROUND_0);
        fastSprites.Begin(Framework::Matrix::Identity());
    }
    void TearDown() override { fastSprites.End(); }

    // One game step: the counter reset, then each halo updated in turn.
    void Step(const std::vector<LightHalo*>& each, float intensity = 1, const Engine::GameObject* pass = nullptr)
    {
        // The frame advances before the updates, so a fresh world's first Step updates its halos
        // at frame 1. A halo's place in `each` decides its slot.
        world.Step();
        world.Settle();
        halos.duty.Reset();
        for (LightHalo* h : each)
            h->Update(source, intensity, pass);
    }
    // Four vertices make one quad. The count covers what is queued so far, so tests compare it
    // before and after a draw.
    size_t Quads() const { return sheet.QueuedVertices().size() / 4; }
};

// A light-blocking body over the source, owned by `owner`.
struct Cover {
    struct Owner : Engine::GameObject {
    } owner;
    // Must stay above body, which is given its address.
    Physics::PhysicalPoint point;
    Physics::Bodies::SinglePointBody body;
    Cover(CreatureWorld& world, Vector2 at)
        : point(at, 1, 1, 0), body(&world.physics, &point, 16, 1, false, 1)
    {
        // Ties the body to its owner, so a halo updated with &owner as `pass` can look past it.
        body.userData = &owner;
        body.collisionFlags = Physics::CollisionMask::LIGHT_OPAQUE;
        body.Activate();
        // Building a cover uses up one frame in which no halo is updated.
        world.Step();
        world.Settle();
    }
};

// Two halos share one counter, so their looks fall on different frames, four apart for each. The
// steps are written out because `tests` has to be read between the two updates.
TEST_F(LightHalos, TheDutyCounterSpreadsHalosOverFourSteps)
{
    LightHalo first(halos), second(halos);
    std::vector<uint64_t> firstTests, secondTests;
    for (int i = 0; i < 12; ++i) {
        world.Step();
        world.Settle();
        halos.duty.Reset();
        const int before = halos.tests;
        first.Update(source, 1, nullptr);
        if (halos.tests != before)
            firstTests.push_back(world.host.frame);
        const int middle = halos.tests;
        second.Update(source, 1, nullptr);
        if (halos.tests != middle)
            secondTests.push_back(world.host.frame);
    }
    EXPECT_EQ(firstTests, (std::vector<uint64_t>{4, 8, 12}));
    EXPECT_EQ(secondTests, (std::vector<uint64_t>{1, 5, 9}));

    // The earlier halos are no longer updated, so this one is the first caller and takes slot 0.
    // Its eight steps are frames 13 to 20, which gives looks at 16 and 20.
    LightHalo alone(halos);
    std::vector<uint64_t> aloneTests;
    for (int i = 0; i < 8; ++i) {
        const int before = halos.tests;
        Step({&alone});
        if (halos.tests != before)
            aloneTests.push_back(world.host.frame);
    }
    EXPECT_EQ(aloneTests, (std::vector<uint64_t>{16, 20}));
}

TEST_F(LightHalos, ACoveringBodyHidesItAtOnceAndItFadesBackInAfterwards)
{
    LightHalo halo(halos);
    EXPECT_EQ(halo.Visibility(), 0.0f) << "a new halo starts unseen";
    // Any four steps in a row hold one on-duty frame, here frame 4, so the halo has found its
    // source clear before the draws start.
    for (int i = 0; i < 4; ++i)
        Step({&halo});
    // Twelve frames of 1/60 s: 0.2 s at 5 per second.
    for (int i = 0; i < 11; ++i)
        halo.DrawAdditive(source, Framework::Color(255, 255, 255, 255));
    EXPECT_LT(halo.Visibility(), 1.0f);
    halo.DrawAdditive(source, Framework::Color(255, 255, 255, 255));
    EXPECT_NEAR(halo.Visibility(), 1.0f, 1e-5f);

    // The cover takes frame 5, so the loop starts at frame 6 and the halo is hidden at frame 8, on
    // the third pass. Until then visibility must stay exactly 1, since no draw or look has changed
    // it.
    auto cover = std::make_unique<Cover>(world, source);
    bool hidden = false;
    for (int i = 0; i < 4 && !hidden; ++i) {
        Step({&halo});
        hidden = halo.Visibility() == 0.0f;
        if (!hidden) {
            EXPECT_EQ(halo.Visibility(), 1.0f) << "only an on-duty step looks";
        }
    }
    EXPECT_TRUE(hidden) << "gone by the first on-duty step after the body arrived";
    const size_t before = Quads();
    halo.DrawAdditive(source, Framework::Color(255, 255, 255, 255));
    EXPECT_EQ(Quads(), before) << "hidden halos draw nothing";

    // Four more steps give one look with the body gone. Looking only allows the fade to start
    // again; the single draw below then adds 5/60, about 0.083.
    cover.reset();
    for (int i = 0; i < 4; ++i)
        Step({&halo});
    halo.DrawAdditive(source, Framework::Color(255, 255, 255, 255));
    EXPECT_NEAR(halo.Visibility(), 5.0f / 60.0f, 1e-4f) << "one frame's worth back";
}

TEST_F(LightHalos, ItsOwnBodiesNeverHideIt)
{
    Cover cover(world, source);
    LightHalo halo(halos);
    // Eight steps give two looks, at frames 4 and 8, both with the body over the source. Without
    // the `pass` argument either one would hide the halo.
    for (int i = 0; i < 8; ++i)
        Step({&halo}, 1, &cover.owner);
    for (int i = 0; i < 12; ++i)
        halo.DrawAdditive(source, Framework::Color(255, 255, 255, 255));
    EXPECT_NEAR(halo.Visibility(), 1.0f, 1e-5f);
}

TEST_F(LightHalos, BrightnessScalesEveryChannelAndZeroDrawsNothingNorTests)
{
    LightHalo halo(halos);
    for (int i = 0; i < 4; ++i)
        Step({&halo}, 0.5f);
    // Six draws at 5/60 each reach visibility 0.5, so half brightness does not slow the fade. The
    // colour is then scaled by 0.5 * 0.5 = 0.25, which takes the red of 200 to 50.
    for (int i = 0; i < 6; ++i)
        halo.DrawAdditive(source, Framework::Color(200, 100, 50, 250));
    // Visibility 0.5 after six frames, brightness 0.5.
    const auto v = sheet.QueuedVertices();
    ASSERT_GE(v.size(), 4u);
    ASSERT_NEAR(halo.Visibility(), 0.5f, 1e-4f);
    // The last four vertices are the newest quad; earlier ones were queued at lower visibility.
    for (size_t k = v.size() - 4; k < v.size(); ++k)
        EXPECT_EQ(v[k].Color, Framework::Color(200, 100, 50, 250) * (0.5f * halo.Visibility()));
    EXPECT_NE(v[v.size() - 1].Color, Framework::Color(200, 100, 50, 250)) << "scaled, alpha too";
    // The middle of the quad's first and third corners, which should lie at the source's x of 200.
    const float cx = (v[v.size() - 4].Position.X + v[v.size() - 2].Position.X) / 2;
    EXPECT_NEAR(cx, source.X, 1e-3f) << "centred on the pivot";

    for (int i = 0; i < 6; ++i)
        halo.DrawAdditive(source, Framework::Color(200, 100, 50, 250));
    ASSERT_NEAR(halo.Visibility(), 1.0f, 1e-5f);
    const int testsBefore = halos.tests;
    // Eight steps cover two on-duty frames, so the unchanged count comes from the zero intensity
    // and not from the halo missing its turn.
    for (int i = 0; i < 8; ++i)
        Step({&halo}, 0);
    EXPECT_EQ(halos.tests, testsBefore) << "an unlit halo is not tested";
    const size_t before = Quads();
    halo.DrawAdditive(source, Framework::Color(200, 100, 50, 250));
    EXPECT_EQ(Quads(), before) << "brightness 0 draws nothing at full visibility";
    EXPECT_NEAR(halo.Visibility(), 1.0f, 1e-5f) << "its visibility waits for the light";
}

TEST_F(LightHalos, TheSpriteIsTheCollectionsLastFrameAndAMissingOneFailsConstruction)
{
    LightHalo halo(halos);
    // The constructor alone asks for the sprite, and just once.
    EXPECT_EQ(halos.asked, (std::vector<std::string>{"Objects/light_halo"}));
    for (int i = 0; i < 4; ++i)
        Step({&halo});
    for (int i = 0; i < 12; ++i)
        halo.DrawAdditive(source, Framework::Color(255, 255, 255, 255));
    const auto v = sheet.QueuedVertices();
    ASSERT_GE(v.size(), 4u);
    // The page is 64 wide, so the coordinate times 64 is in pixels. The frames are 32 wide, so an
    // x of 32 is where the second one starts.
    EXPECT_NEAR(v[v.size() - 4].TextureCoordinate.X * 64, 32, 1e-3f) << "the second of two frames";

    // Looks up a name that was not added to the catalogue, so the LightHalo constructor has to
    // throw. The message must still contain light_halo, to tell which sprite was wanted.
    struct Absent : HaloWorld {
        using HaloWorld::HaloWorld;
        Graphics::SpriteCollection& Sprites(const std::string& name) override { return world->Sprites(name + "_absent"); }
    } absent(world);
    try {
        LightHalo missing(absent);
        FAIL() << "a missing sprite must fail construction";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("light_halo"), std::string::npos) << e.what();
    }
}

} // namespace
