// The powered props over the headless room: screens, televisions and their channels, radios in
// step, the fan's rotor, the burner, the mainframe's display, the lights and the discharge.
#include "PropWorld.h"

#include "animation/AnimationCurve.h"
#include "animation/AnimationNode.h"
#include "graphics/sprites/Sprite.h"
#include "graphics/sprites/SpriteCollection.h"
#include "sound/SoundDescription.h"
#include "sound/SoundSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>
#include <tuple>

namespace {

using namespace PropTesting;
using Zividuz::Animation::AnimationNode;
using Zividuz::Animation::AnimationState;

// Joins gtest's fixture with the prop room. gtest builds a new fixture object for each test, so
// every test starts with its own PropRoom. The helpers read a prop through its animationLayer
// without a null check, so they suit props that have one: a radio, or a mainframe of variant 3,
// has none.
struct PoweredProps : ::testing::Test, PropRoom {
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs against a room that
    // did not load.
    void SetUp() override { ASSERT_TRUE(loaded); }
    static AnimationNode& LayerNode(DestructibleProp& p) { return *p.animationLayer->currentState->AsSpriteNode(); }
    // The layer's flags serve as the channel number: 1 is the news, 2 the noise, 0 the code and 3
    // the stock, as the switching test's plan walks them.
    static uint32_t Channel(DestructibleProp& p) { return p.animationLayer->GetCombinedFlags(); }
    static Vector2 Value(const Zividuz::Animation::Curves::StateCurvePtr<Vector2>& curve, AnimationState& state,
                         float t)
    {
        return curve->GetValue(state, 0.0f, t);
    }
    // Steps until the television's channel changes; the steps taken.
    int UntilChannelChanges(DestructibleProp& tv, int limit = 2000)
    {
        // The channel is read before the first step and compared after each one, so a change on
        // the very first step returns 1. If the limit runs out the result is -1, which is far from
        // the expected counts and fails the caller's EXPECT_NEAR.
        const uint32_t from = Channel(tv);
        for (int i = 1; i <= limit; ++i) {
            Step();
            if (Channel(tv) != from)
                return i;
        }
        return -1;
    }
};

TEST_F(PoweredProps, AMonitorStretchesItsScreenOntoItsVariantsRectangleAndLightsIt)
{
    for (const int variant : {1, 4}) {
        SCOPED_TRACE(variant);
        // 4 wraps, as the monitor's sprite does, to variant 1.
        DestructibleProp& m = Make(Type::COMPUTER_MONITOR_DESKTOP, Vector2(100, 100), Vector2(24, 16), variant);
        // The expected rectangle is 18 by 10 whatever the size of the loaded art: the scale is
        // multiplied by the last sprite's own size, so the product should come back to the
        // rectangle.
        const Zividuz::Graphics::Sprite& last = *world.Sprites("Objects/computer_screen_1").LastSprite();
        AnimationNode& screen = LayerNode(m);
        EXPECT_FLOAT_EQ(screen.Duration(), 20.0);
        ASSERT_EQ(screen.Skins().size(), 1u);
        const auto& skin = screen.Skins()[0];
        EXPECT_EQ(skin.sprites, &world.Sprites("Objects/computer_screen_1"));
        const Vector2 scale = Value(skin.scaleCurve, screen, 0.5f);
        EXPECT_FLOAT_EQ(scale.X * last.Width(), 18.0f);
        EXPECT_FLOAT_EQ(scale.Y * last.Height(), 10.0f);
        EXPECT_EQ(Value(skin.offsetCurve, screen, 0.5f), Vector2(0, -3));
        EXPECT_EQ(m.animatedPart.position, m.position + Vector2(0, -3));
        // The animated part keeps the sprite's unscaled size; the stretching is left to the skin's
        // scale curve.
        EXPECT_EQ(m.animatedPart.size, Vector2(last.Width(), last.Height()));
        ASSERT_TRUE(m.light.has_value());
        EXPECT_EQ(m.light->radius, 32.0f);
        EXPECT_EQ(m.light->bleeding, 16.0f);
        EXPECT_FLOAT_EQ(m.light->intensity, 0.4f);
        EXPECT_EQ(m.light->color, Framework::Color(25, 153, 153));
    }
    // Taken unsigned modulo 3, as the sprite indexer does: 3 and -1 are variant 0, -2 is 2.
    for (const auto& [variant, offset, width] :
         {std::tuple{3, Vector2(3, -3), 8.0f}, {-1, Vector2(3, -3), 8.0f}, {-2, Vector2(-4, -3), 8.0f}}) {
        // As unsigned 32-bit values, -1 is 4294967295, which 3 divides exactly, and -2 is
        // 4294967294, which leaves 2. A signed remainder would give -1 and -2 instead, and neither
        // is a variant.
        DestructibleProp& m = Make(Type::COMPUTER_MONITOR_SHEET, Vector2(100, 100), Vector2(24, 16), variant);
        AnimationNode& screen = LayerNode(m);
        const Zividuz::Graphics::Sprite& last = *world.Sprites("Objects/computer_screen_2").LastSprite();
        EXPECT_EQ(Value(screen.Skins()[0].offsetCurve, screen, 0), offset) << variant;
        EXPECT_FLOAT_EQ(Value(screen.Skins()[0].scaleCurve, screen, 0).X * last.Width(), width) << variant;
    }
}

TEST_F(PoweredProps, TwoMonitorsStartTheirScreensAtTheGeneratorsPoints)
{
    // The node's time is Sample x the duration (SetTime), the same for the same seed.
    const auto start = [&](int seed) {
        // The generator is replaced before the monitor is made, because the starting point is
        // drawn during creation. Reseeding afterwards would leave the result depending on earlier
        // draws.
        world.random = Engine::EngineRandom(seed);
        DestructibleProp& m = Make(Type::COMPUTER_MONITOR_DESKTOP, Vector2(100, 100), Vector2(24, 16));
        return LayerNode(m).GetProgress();
    };
    const float a = start(7), again = start(7), b = start(8);
    EXPECT_EQ(a, again);
    EXPECT_GE(a, 0.0f);
    // Progress is measured against the 20 second duration, not as a fraction from 0 to 1.
    EXPECT_LT(a, 20.0f);
    // A margin is asked for, not mere inequality, so that a rounding difference cannot pass as a
    // different starting point.
    EXPECT_GT(std::abs(a - b), 1e-3f);
    // Seeded once for both monitors: the second draws from where the first left the generator, so
    // they must differ although they share a seed.
    world.random = Engine::EngineRandom(7);
    DestructibleProp& first = Make(Type::COMPUTER_MONITOR_DESKTOP, Vector2(100, 100), Vector2(24, 16));
    DestructibleProp& second = Make(Type::COMPUTER_MONITOR_DESKTOP, Vector2(140, 100), Vector2(24, 16));
    EXPECT_NE(LayerNode(first).GetProgress(), LayerNode(second).GetProgress()) << "two monitors of one chamber";
}

TEST_F(PoweredProps, ASwitchingTelevisionCyclesItsChannelsAndAnOffOneStandsStill)
{
    // Seeds until one starts on the news (channel 1).
    DestructibleProp* tv = nullptr;
    // The starting channel is drawn at creation, so it can only be chosen by trying seeds. The
    // loop ends at the first match, before any step is taken, so the news still has its full 8
    // seconds to run.
    for (int seed = 0; seed < 64 && !tv; ++seed) {
        world.random = Engine::EngineRandom(seed);
        DestructibleProp& candidate = Make(Type::TV, Vector2(100, 100), Vector2(34, 22));
        if (Channel(candidate) == 1)
            tv = &candidate;
    }
    ASSERT_NE(tv, nullptr);
    EXPECT_EQ(tv->soundMode, 1.0f);
    EXPECT_EQ(tv->health, 20.0f);
    // news 8 s, noise 0.8 s, code 8 s, stock 8 s, back to the news.
    const std::vector<std::pair<uint32_t, int>> plan{{2, 480}, {0, 48}, {3, 480}, {1, 480}};
    // Each entry names the channel that comes next and the steps spent on the one before it, at 60
    // steps a second: {2, 480} is 8 seconds of news until the noise, {0, 48} is 0.8 seconds of
    // noise until the code.
    for (const auto& [next, steps] : plan) {
        const int taken = UntilChannelChanges(*tv);
        EXPECT_NEAR(taken, steps, 2) << "to channel " << next;
        EXPECT_EQ(Channel(*tv), next);
        // The custom action runs before the layer's update: the hum follows a step later.
        EXPECT_NE(tv->soundMode, static_cast<float>(next));
        // This extra step already belongs to the new channel, so the next count comes out one
        // short, about 47 for the noise's 48. The tolerance of 2 absorbs it.
        Step();
        EXPECT_EQ(tv->soundMode, static_cast<float>(next)) << "mode follows the channel";
    }
    // Off for 5 s in mid-channel: it resumes where it stood.
    Step(120);
    const float progress = LayerNode(*tv).GetProgress();
    // The cycle count is kept beside the progress because a node that ran on for whole loops could
    // return to the same progress; the count would then give it away.
    const int32_t cycles = tv->animationLayer->currentState->cycles;
    Power(*tv, false);
    Step(300);
    EXPECT_EQ(Channel(*tv), 1u);
    EXPECT_EQ(LayerNode(*tv).GetProgress(), progress);
    EXPECT_EQ(tv->animationLayer->currentState->cycles, cycles);
    Power(*tv, true);
    // The 300 steps without power must not count: of the news's 480 steps about 120 were used
    // before the switch-off, so about 360 remain.
    EXPECT_NEAR(UntilChannelChanges(*tv), 480 - 120, 2);
}

TEST_F(PoweredProps, OneChannelTelevisionsScrollTheirPictureOverFourSeconds)
{
    DestructibleProp& stock = Make(Type::TV_STOCK, Vector2(100, 100), Vector2(34, 22));
    DestructibleProp& code = Make(Type::TV_CODE, Vector2(200, 100), Vector2(34, 22));
    for (auto [prop, end] : {std::pair{&stock, Vector2(-80, 0)}, std::pair{&code, Vector2(0, -62)}}) {
        AnimationNode& node = LayerNode(*prop);
        EXPECT_FLOAT_EQ(node.Duration(), 4.0);
        ASSERT_EQ(node.Skins().size(), 1u);
        EXPECT_NE(node.Skins()[0].singleSprite, nullptr) << "one sprite";
        EXPECT_EQ(Value(node.Skins()[0].offsetCurve, node, 0), Vector2(0, 0));
        // Sampled at the start and the end of the node: over 4 seconds the stock picture moves 80
        // to the left, 20 a second, and the code picture moves 62 along negative y, 15.5 a second.
        EXPECT_EQ(Value(node.Skins()[0].offsetCurve, node, 1), end);
        EXPECT_EQ(prop->animatedPart.position, prop->position);
        EXPECT_EQ(prop->animatedPart.size, Vector2(26, 14));
        EXPECT_EQ(prop->idleSound->Path(), prop == &stock ? "sounds/environment/tv_stock" : "sounds/environment/tv_code");
    }
}

TEST_F(PoweredProps, ATelevisionTakesTwentyAndBreaksWithADischargeAndThirtyRubble)
{
    DestructibleProp& tv = Make(Type::TV_NEWS, Vector2(100, 100), Vector2(34, 22));
    // Feeds the body's collision handler directly with an impulse of length s and no other body,
    // so the damage can be set exactly without simulating a contact.
    const auto hit = [&](float s) {
        tv.Body_OnCollision(Zividuz::Physics::BodyCollision(tv.Body(), nullptr, Vector2(0, s), Vector2()));
    };
    hit(12);
    EXPECT_FLOAT_EQ(tv.health, 8.0f);
    EXPECT_FALSE(tv.isDestroyed);
    // The second hit brings 8 down to exactly 0, which must already count as destroyed.
    hit(8);
    ASSERT_TRUE(tv.isDestroyed);
    ASSERT_EQ(world.discharges.size(), 1u);
    const auto& d = world.discharges[0];
    EXPECT_EQ(d.position, tv.position);
    EXPECT_NEAR((d.target - d.position).Length(), 20.0f, 1e-4f);
    EXPECT_NEAR(d.direction.Length(), 1.0f, 1e-5f);
    // The direction itself is not fixed here; only the relation is checked, that the target lies
    // 20 along a unit direction from the television.
    EXPECT_EQ(d.target, tv.position + d.direction * 20.0f);
    EXPECT_EQ(d.wind, Vector2(0, 0));
    EXPECT_EQ(d.length, 20);
    EXPECT_EQ(d.life, 1.0f);
    EXPECT_FLOAT_EQ(d.shake, 0.2f);
    EXPECT_EQ(d.branch, 0);
    ASSERT_EQ(props.bursts.size(), 1u);
    EXPECT_EQ(props.bursts[0].count, 30);
}

TEST_F(PoweredProps, RadiosOfAStationPlayInStep)
{
    // The samples load beside the game; a station's length is known once they are in.
    for (int i = 0; i < 500 && world.sound->GetSampleLoadingProgress() < 1.0f; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The wait above gives up after 500 polls of 10 ms, about 5 seconds. The test stops here if
    // loading is not done, since the radios take their loop length from the sound when they are
    // made.
    ASSERT_EQ(world.sound->GetSampleLoadingProgress(), 1.0f);
    world.clock.time = 7.25;
    DestructibleProp& a = Make(Type::RADIO, Vector2(100, 200), Vector2(28, 14), 2);
    // Variants 2 and 3 share the first station and 4 begins the second, so a and b are the pair
    // that must match.
    DestructibleProp& b = Make(Type::RADIO, Vector2(200, 200), Vector2(28, 14), 3);
    DestructibleProp& c = Make(Type::RADIO, Vector2(300, 200), Vector2(28, 14), 4);
    EXPECT_EQ(a.idleSound->Path(), "music/diegetic/radio_1");
    EXPECT_EQ(b.idleSound, a.idleSound);
    EXPECT_EQ(c.idleSound->Path(), "music/diegetic/radio_2");
    EXPECT_FLOAT_EQ(a.globalIdlePlaybackTime, a.idleSound->GetLength());
    EXPECT_GT(a.globalIdlePlaybackTime, 0.0f);
    EXPECT_EQ(a.animatedPart.size, Vector2(0, 0)) << "no powered layer";
    EXPECT_EQ(a.animationLayer, nullptr);
    system.OnChamberActivate();
    Step();
    ASSERT_TRUE(a.soundSource->IsPlaying());
    ASSERT_TRUE(b.soundSource->IsPlaying());
    // Both started at the same point of the station's loop.
    int at = 0, bt = 0;
    a.soundSource->GetPtr().GetTimelinePosition(&at);
    b.soundSource->GetPtr().GetTimelinePosition(&bt);
    EXPECT_EQ(at, bt);
}

TEST_F(PoweredProps, TheFanTurnsItsRotorWhilePoweredAndItsDuctNeverChanges)
{
    DestructibleProp& fan = Make(Type::FAN, Vector2(100, 100), Vector2(28, 28));
    EXPECT_FALSE(fan.hasBody);
    // With no connections out of the root state, neither power nor destruction can move the duct's
    // animation to another state.
    EXPECT_EQ(fan.animation->RootState().connections.size(), 0u);
    EXPECT_EQ(fan.direction, Vector2(1, 0));
    Step();
    const float step = std::atan2(fan.direction.Y, fan.direction.X);
    EXPECT_NEAR(step, std::atan2(-0.1f, 1.0f), 1e-5f) << "about -5.71 degrees, from +x towards -y";
    EXPECT_EQ(fan.oldDirection, Vector2(1, 0));
    Step(9);
    // Ten steps in all, about -57.1 degrees. The angle must stay within half a turn for atan2 to
    // return it unwrapped, so this comparison would fail beyond 31 steps.
    EXPECT_NEAR(std::atan2(fan.direction.Y, fan.direction.X), 10 * std::atan2(-0.1f, 1.0f), 1e-4f);
    Power(fan, false);
    const Vector2 stood = fan.direction;
    Step(10);
    // Exact equality is meant: while off, the direction must not be touched, not even by a turn of
    // zero that rounds.
    EXPECT_EQ(fan.direction, stood);
}

TEST_F(PoweredProps, TheBurnerChecksPowerBeforeDestructionAndShowsItsColdFramesWhileOff)
{
    DestructibleProp& burner = Make(Type::LAB_BURNER, Vector2(100, 100), Vector2(12, 24));
    AnimationState& burning = burner.animation->RootState();
    // Two ways out of the burning state, one for lost power and one for destruction. Their order
    // decides which is taken when both hold.
    ASSERT_EQ(burning.connections.size(), 2u);
    Step(8);
    EXPECT_EQ(burner.animation->currentState, &burning);
    Power(burner, false);
    Step(8);
    // Kept so that the same node can be recognised again after the burner is destroyed.
    AnimationNode* cold = burner.animation->currentState->AsSpriteNode();
    ASSERT_NE(cold, &burning);
    EXPECT_EQ(cold->Skins()[0].sprites, &world.Sprites("Objects/lab_equipment_4_off"));
    // Destroyed while burning: the power (now off) goes first, to the cold frames, then to nothing.
    Power(burner, true);
    Step(8);
    ASSERT_EQ(burner.animation->currentState, &burning);
    burner.Destroy(Vector2(1, 0), burner.position);
    Step();
    // One step after Destroy both conditions hold, and the cold state shows that power was tested
    // first. With the order reversed the burner would go straight to the empty state.
    EXPECT_EQ(burner.animation->currentState, cold);
    Step(8);
    // A node without skins has nothing to draw, so the destroyed burner vanishes.
    EXPECT_TRUE(burner.animation->currentState->AsSpriteNode()->Skins().empty());
}

TEST_F(PoweredProps, AMainframeOfVariantThreeHasNoDisplayAndTheVendingMachineGlowsRed)
{
    DestructibleProp& shown = Make(Type::MAINFRAME, Vector2(100, 100), Vector2(24, 48), 1);
    // Fatal, because LayerNode on the next line dereferences the layer.
    ASSERT_NE(shown.animationLayer, nullptr);
    EXPECT_EQ(LayerNode(shown).Skins()[0].sprites, &world.Sprites("Objects/mainframe_glitches"));
    ASSERT_TRUE(shown.light.has_value());
    EXPECT_EQ(shown.light->color, Framework::Color(76, 229, 25));
    DestructibleProp& bare = Make(Type::MAINFRAME, Vector2(200, 100), Vector2(24, 48), 3);
    EXPECT_EQ(bare.animationLayer, nullptr);
    // The light goes with the display: without a layer there is no glow either.
    EXPECT_FALSE(bare.light.has_value());
    EXPECT_NE(bare.GetObstacle(), nullptr) << "otherwise a normal mainframe";
    DestructibleProp& vending = Make(Type::VENDING_MACHINE, Vector2(300, 100), Vector2(24, 48));
    ASSERT_TRUE(vending.light.has_value());
    EXPECT_EQ(vending.light->radius, 128.0f);
    EXPECT_EQ(vending.light->bleeding, 16.0f);
    EXPECT_FLOAT_EQ(vending.light->intensity, 0.7f);
    EXPECT_EQ(vending.light->color, Framework::Color(229, 76, 76));
    DestructibleProp& tv = Make(Type::TV_NOISE, Vector2(100, 200), Vector2(34, 22));
    ASSERT_TRUE(tv.light.has_value());
    EXPECT_EQ(tv.light->color, Framework::Color::White());
    EXPECT_EQ(tv.light->radius, 32.0f);
}

} // namespace
