// How a human draws its parts into the fast sprite batch: the part configuration, the order, the
// points, the facing, walking backwards, the armed torso's turn, lying, and where the weapon sits.
#include <gtest/gtest.h>

#include "HumanWorld.h"
#include "../graphics/BatchTestDoubles.h"

#include "animation/AnimationBatches.h"
#include "animation/AnimationNode.h"
#include "animation/AnimationSystem.h"
#include "gameplay/objects/humans/HumanAnimationFlags.h"
#include "gameplay/objects/humans/HumanCorpse.h"
#include "gameplay/weapons/Weapon.h"
#include "graphics/BatchLayerManager.h"
#include "graphics/FastSpriteBatch.h"
#include "graphics/sprites/Spritesheet.h"
#include "materials/MaterialSystem.h"
#include "physics/PhysicalPoint.h"
#include "physics/bodies/PlatformerBody.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string_view>
#include <string>
#include <vector>

using namespace HumanTesting;
using Zividuz::Gameplay::Objects::HumanAnimationClass;
using F = Zividuz::Gameplay::Objects::HumanAnimationFlags;
namespace Graphics = Zividuz::Graphics;

namespace {

// Draws a human through a fast sprite batch and reads the queued quads back, so the tests judge
// what reaches the batch. The sheet is built so that the width of a quad names its part. The
// fixture places one human at a known point, and its Draw() sets the flags, draws and returns the
// quads in draw order, the first lying furthest back. Tests change the human's state between draws
// and compare order, centres, turn and colour. The corpse tests reuse the fixture once the human
// has fallen and the world has stepped and settled. The footstep test stands apart and records
// sounds instead of quads.
struct DrawnWeapon : Zividuz::Gameplay::Weapons::Weapon {
    explicit DrawnWeapon(Zividuz::Gameplay::Weapons::IWeaponWorld& world) : Weapon(world, "pistol", 1) {}
    void SetBaseSpritesheet(Graphics::Spritesheet*) override {}
    void Draw(Graphics::BatchManager&, Vector2, Vector2, float, float) override {}
    void Shoot(Zividuz::Engine::GameObject*, Vector2, Vector2, bool) override {}
};

// Every part has its own width, so a quad tells which part drew it; a reversed part is one wider.
const std::map<std::string, int> partWidths{{"back_arm", 2}, {"torso", 4},  {"legs", 8},
                                            {"torso_only", 10}, {"head", 12}, {"front_arm", 14}};

// Takes the part names from the animation table itself, so a sprite added there gets its test
// sprite without a change here. The extra sprites that belong to no animation part are appended by
// hand.
std::unique_ptr<Graphics::Spritesheet> PartSheet()
{
    std::vector<TestSprite> sprites;
    const HumanAnimationClass table;
    // Animations may share a sprite name; the sheet gets one sprite for it, from the first
    // animation that lists it.
    std::vector<std::string> seen;
    for (const auto& [key, animation] : table.mutableAnimations)
        for (const std::string& name : animation.spriteNames) {
            if (std::find(seen.begin(), seen.end(), name) != seen.end())
                continue;
            seen.push_back(name);
            // A name is the animation's sprite, an underscore and the part. For a sprite
            // "walking", "walking_back_arm" is cut after 7 + 1 characters and leaves "back_arm".
            std::string part = name.substr(animation.sprite.size() + 1);
            const bool reversed = part.ends_with("_reversed");
            // The suffix has 9 characters: "legs_reversed" shrinks from 13 to 4 and leaves "legs",
            // the key of the width table.
            if (reversed)
                part.resize(part.size() - 9);
            // A part missing from the width table makes at() throw, so a new kind of part fails
            // here and not as a puzzling quad later. The legs get width 8 and the reversed legs 9;
            // the 6 is the height that Draw() relies on.
            sprites.push_back({name, partWidths.at(part) + (reversed ? 1 : 0), 6, 2, {0.5f, 0.5f}, 254});
        }
    // Their width of 1 matches no part, so Draw() labels them "?". The corpse test counts the
    // intestines by that label.
    for (const char* single : {"severed_head", "human_intestines_pelvis", "human_intestines_belly", "human_antenna",
                               "impersonation_end_back_arm", "impersonation_end_torso", "impersonation_end_legs",
                               "human_spine_chain"})
        sprites.push_back({single, 1, 1, 1, {0.5f, 0.5f}, 255});
    return CreatureWorld::TestSheet(sprites);
}

// One sprite as read back from its four vertices. The colour is that of the first vertex.
struct Quad {
    std::string part;
    Vector2 centre;
    Vector2 along; // from the first corner to the second: the sprite's x axis as drawn
    Framework::Color color;
};

// The order of the members matters: the batch is built from the renderer and the layers, and the
// sheet reference comes from the batch and the page, so those must be declared first.
struct HumanDrawing : ::testing::Test {
    HumanWorld world;
    Graphics::Testing::RecordingRenderer renderer;
    Graphics::BatchLayerManager layers;
    Graphics::FastSpriteBatch fastSprites{renderer, layers};
    Graphics::Testing::FakeTextureAsset page{256, 256};
    Graphics::FastSpriteBatch::SpriteSheet& sheet = fastSprites.GetSpriteSheet(page, Graphics::BatchSpriteUse::DISPLAYED);
    Human* human = nullptr;

    void SetUp() override
    {
        ASSERT_TRUE(world.Load("creature_room"));
        // Points the human's sprites at the batch sheet whose vertices Draw() reads. Without this
        // link the quads would not be found there.
        world.sprites.AddSpritesheetWithoutAlias("RegularMale", PartSheet()).SetSpriteSheet(&sheet);
        HumanConfig config;
        config.facingDirection = 1;
        human = &world.Humans().NewHuman(Vector2(200, 100), config);
        Physics::PhysicalPoint& centre = *human->get_Body().Point();
        // Both positions are equal, so interpolation between them cannot move the human. The
        // fractions are deliberate: the expected points are whole numbers within 0.001, so the
        // drawing has to drop them.
        centre.displayPosition = centre.oldDisplayPosition = Vector2(200.3f, 87.6f);
        // An unusual alpha, so a quad that carries 77 must have taken it from the variant.
        human->variant = Framework::Color(0, 0, 0, 77);
        // Draw() opens no layer itself, so one is begun here for the draws of the whole test.
        layers.BeginLayer(Graphics::BatchLayer::FOREGROUND_0);
    }
    // Acts on whatever human the fixture's pointer names, and calls DrawBody directly, so the
    // given flags are the ones in force. The vertices are read before End(), while the batch still
    // holds them.
    std::vector<Quad> Draw(uint32_t flags)
    {
        human->currentAnimationFlags = flags;
        fastSprites.Begin(Framework::Matrix::Identity());
        Zividuz::Animation::AnimationBatches frame;
        frame.lerp = 1;
        frame.time = world.clock.time;
        human->DrawBody(frame, nullptr);
        std::vector<Quad> quads;
        const auto v = sheet.QueuedVertices();
        // Four vertices make a quad. Adding 3 to the index, instead of subtracting from the
        // unsigned size, keeps an empty queue from wrapping round to a huge bound.
        for (size_t i = 0; i + 3 < v.size(); i += 4) {
            Vector2 c;
            Vector2 corner[4];
            for (size_t k = 0; k < 4; ++k) {
                corner[k] = Vector2(v[i + k].Position.X, v[i + k].Position.Y);
                c = c + corner[k] * 0.25f;
            }
            // Side lengths do not change when a sprite is turned or mirrored, so the width can be
            // read at any angle.
            const float a = Vector2::Distance(corner[0], corner[1]), b = Vector2::Distance(corner[1], corner[2]);
            // The side that is not about 6 long is the width. A torso quad with sides 4 and 6
            // gives 4 whichever comes first. No part may therefore be 6 wide, reversed or not.
            const int width = static_cast<int>(std::lround(std::fabs(a - 6) > 0.5f ? a : b));
            std::string part = "?";
            // Table widths are even and reversed ones odd, so a width fits one entry at most: 8 is
            // "legs", 9 is "legs_reversed", and 1 leaves the "?".
            for (const auto& [name, w] : partWidths)
                if (w == width)
                    part = name;
                else if (w + 1 == width)
                    part = name + "_reversed";
            // The difference of the corners keeps its sign, so a mirrored sprite shows as a
            // negative X, which the side lengths cannot tell.
            quads.push_back({part, c, corner[1] - corner[0], v[i].Color});
        }
        fastSprites.End();
        return quads;
    }
    static std::vector<std::string> Parts(const std::vector<Quad>& quads)
    {
        std::vector<std::string> parts;
        for (const Quad& q : quads)
            parts.push_back(q.part);
        return parts;
    }
    // The torso point and the legs point of the drawn centre.
    Vector2 TorsoPoint() const { return Vector2(200, 75); }
    // 26 below the torso point, as Y grows downwards.
    Vector2 LegsPoint() const { return Vector2(200, 101); }
    // Makes the given state the current one of the human's animation; call it before Draw(), which
    // reads the pose from there.
    void Root(Zividuz::Animation::AnimationState& state) { human->get_Animation()->SetCurrentState(state); }
};

// A failure is reported at the lines in here, so the text has to say which check of the caller it
// was.
void ExpectNear(Vector2 got, Vector2 expected, const char* what)
{
    EXPECT_NEAR(got.X, expected.X, 1e-3f) << what;
    EXPECT_NEAR(got.Y, expected.Y, 1e-3f) << what;
}

} // namespace

TEST_F(HumanDrawing, AStandingHumanDrawsArmLegsTorsoInItsVariantFacingItsWay)
{
    const std::vector<Quad> quads = Draw(F::NONE);
    ASSERT_EQ(Parts(quads), (std::vector<std::string>{"back_arm", "legs", "torso"}));
    ExpectNear(quads[0].centre, TorsoPoint(), "the arm at the torso point");
    ExpectNear(quads[1].centre, LegsPoint(), "the legs at the legs point");
    ExpectNear(quads[2].centre, TorsoPoint(), "the torso at the torso point");
    // Every part in the variant's alpha (the multichannel colour keeps it), facing right.
    for (const Quad& q : quads) {
        EXPECT_EQ(q.color.A, 77);
        EXPECT_GT(q.along.X, 0);
    }
    // Kept to show that turning round changes the scale and leaves the colour alone.
    const Framework::Color right = quads[0].color;
    human->direction = -1;
    const std::vector<Quad> left = Draw(F::NONE);
    ASSERT_EQ(left.size(), 3u);
    EXPECT_LT(left[0].along.X, 0) << "the facing is the horizontal scale";
    EXPECT_EQ(left[0].color, right);
    human->direction = 0;
    EXPECT_GT(Draw(F::NONE)[0].along.X, 0) << "no direction draws as facing right";
}

TEST_F(HumanDrawing, TheOtherTwoOrdersOfTheUnarmedBody)
{
    // The arm moves from first to last, so it covers the body instead of being covered.
    EXPECT_EQ(Parts(Draw(F::BOTH_ARMS_FRONT)), (std::vector<std::string>{"legs", "torso", "back_arm"}));
    // Turning back, in the first half of the turn the torso goes behind the legs.
    Root(*human->turningBackAnimation);
    // The two times lie on either side of the middle of the turn. At 0.75 the usual order is back;
    // the order at exactly one half is not pinned down.
    human->turningBackAnimation->frameBasedPeriodTime = 0.25;
    EXPECT_EQ(Parts(Draw(F::TURNING_BACK)), (std::vector<std::string>{"torso", "legs", "back_arm"}));
    human->turningBackAnimation->frameBasedPeriodTime = 0.75;
    EXPECT_EQ(Parts(Draw(F::TURNING_BACK)), (std::vector<std::string>{"back_arm", "legs", "torso"}));
}

TEST_F(HumanDrawing, WalkingBackwardsDrawsEveryPartReversed)
{
    auto& walking = *human->SpriteSkin().GetAnimation("walking").nodes.front();
    human->get_AnimationUnarmed()->SetCurrentState(walking);
    human->walkingX = 1;
    // The flag alone does not reverse the parts: the human faces right and walks right. Only when
    // walkingX opposes the facing do the reversed sprites appear.
    EXPECT_EQ(Parts(Draw(F::HAS_REVERSED_SKIN)), (std::vector<std::string>{"back_arm", "legs", "torso"}));
    human->walkingX = -1;
    EXPECT_EQ(Parts(Draw(F::HAS_REVERSED_SKIN)),
              (std::vector<std::string>{"back_arm_reversed", "legs_reversed", "torso_reversed"}));
    // Compares addresses, so the drawing must have picked the shared configuration itself and not
    // an equal copy.
    EXPECT_EQ(human->skinConfig, &HumanAnimationClass::platformerPartsReversed);
}

TEST_F(HumanDrawing, AnArmedHumanTurnsItsTorsoAndHoldsTheWeaponBehindUntilItTurnsBack)
{
    // The human takes ownership of the weapon. Its Draw() is empty, so the quads below are the
    // human's parts alone.
    human->set_Weapon(std::make_unique<DrawnWeapon>(world));
    human->zeroedAim = Vector2(1, 0);
    std::vector<Quad> quads = Draw(F::WEAPON_VISIBLE);
    EXPECT_EQ(human->skinConfig, &HumanAnimationClass::platformerPartsArmed);
    ASSERT_EQ(Parts(quads), (std::vector<std::string>{"head", "back_arm", "legs", "torso_only", "front_arm"}));
    // With a level aim the torso's turn is (1, 0), which moves nothing, so the upper parts stay on
    // the torso point. The legs are checked apart because they have their own point.
    for (const Quad& q : {quads[0], quads[1], quads[3], quads[4]})
        ExpectNear(q.centre, TorsoPoint(), q.part.c_str());
    ExpectNear(quads[2].centre, LegsPoint(), "legs");

    // Aiming up and forward: the torso turns by a = normalise(aim + (2, 0)) about its point.
    human->zeroedAim = Vector2(1, -1);
    quads = Draw(F::WEAPON_VISIBLE);
    const Vector2 aim = Vector2::Normalize(Vector2(1, -1));
    // Adding (2, 0) damps the turn: an aim of (0.707, -0.707), 45 degrees up, gives about (0.968,
    // -0.253), so the torso turns by less than 15 degrees while the front arm follows the full
    // aim.
    const Vector2 a = Vector2::Normalize(aim + Vector2(2, 0));
    const Vector2 s = human->torsoAimSeparation;
    // The separation s is rotated by a, taken as cosine and sine, and then taken off again. What
    // remains is the shift of the arm point caused by the turn, which is zero when a is (1, 0).
    Vector2 arm = TorsoPoint() + Vector2(s.X * a.X - s.Y * a.Y, s.X * a.Y + s.Y * a.X) - s;
    // With a.Y at about -0.253 this moves the point some 0.5 to the right.
    arm.X -= 2 * a.Y;
    ExpectNear(human->weaponAim, aim, "the aim");
    ExpectNear(quads[0].centre, arm, "the head at the arm point");
    ExpectNear(quads[3].centre, arm, "the torso at the arm point");
    ExpectNear(quads[4].centre, arm, "the front arm");
    // Comparing slopes leaves the widths of the sprites out of it. The torso's slope is about
    // -0.26, the arm's -1.
    EXPECT_NEAR(quads[3].along.Y / quads[3].along.X, a.Y / a.X, 1e-3f) << "the torso turned by a";
    EXPECT_NEAR(quads[4].along.Y / quads[4].along.X, aim.Y / aim.X, 1e-3f) << "the arm turned by the aim";
    ASSERT_TRUE(human->lastWeaponPlacement.has_value());

    // Turning back the weapon crosses in front of the torso.
    Root(*human->get_AnimationArmed());
    // The weapon leaves no quad here, so the back arm shows the crossing: it moves from before the
    // legs to after the torso.
    EXPECT_EQ(Parts(Draw(F::WEAPON_VISIBLE | F::TURNING_BACK)),
              (std::vector<std::string>{"head", "legs", "torso_only", "back_arm", "front_arm"}));
}

TEST_F(HumanDrawing, RunningLiftsTheArmByTheAim)
{
    human->weaponAim = Vector2(0.6f, -0.8f);
    human->currentAnimationFlags = F::NONE;
    ExpectNear(human->AdjustArmAnimation(1, Vector2(10, 10)), Vector2(10, 10), "not running");
    human->currentAnimationFlags = F::RUNNING;
    // The aim's Y of -0.8 adds 1.6 to the arm's Y. Facing left, the same 1.6 also comes off X,
    // giving 8.4.
    ExpectNear(human->AdjustArmAnimation(1, Vector2(10, 10)), Vector2(10, 11.6f), "aiming up, facing right");
    ExpectNear(human->AdjustArmAnimation(-1, Vector2(10, 10)), Vector2(8.4f, 11.6f), "aiming up, facing left");
}

TEST_F(HumanDrawing, TheWeaponSitsAtTheTurnedMirroredHand)
{
    struct Case {
        Vector2 aim, point, normal;
        int32_t facing;
        Vector2 position, along;
        float scaleY;
    };
    // The hand point is turned by the aim, mirrored in X by the facing and added to the arm at
    // (10, 5). Level, 9 ahead gives 19, or 1 when facing left. With the aim (0, 1), the point (9,
    // 2) turns to (-2, 9) and lands on (8, 14).
    const Case cases[] = {
        {{1, 0}, {9, 0}, {1, 0}, 1, {19, 5}, {1, 0}, 1},
        {{1, 0}, {9, 0}, {1, 0}, -1, {1, 5}, {-1, 0}, -1},
        {{0, 1}, {9, 2}, {1, 0}, 1, {8, 14}, {0, 1}, 1},
    };
    for (const Case& c : cases) {
        const Human::WeaponPlacement p = Human::PlaceWeapon(Vector2(10, 5), c.aim, c.point, c.normal, c.facing);
        ExpectNear(p.position, c.position, "position");
        ExpectNear(p.normal, c.along, "normal");
        // Facing left, the normal points to (-1, 0), a half turn that alone would leave the weapon
        // upside down; the vertical scale of -1 sets it upright again.
        EXPECT_EQ(p.scaleY, c.scaleY);
    }
}

TEST_F(HumanDrawing, ALyingHumanSkipsTheHeadAndArmItsPoseHasNot)
{
    human->isLying = true;
    // A shift of its own, which must reach both the torso and the legs.
    human->tunnelOffset = Vector2(3, 0);
    Root(*human->get_GettingUp());
    std::vector<Quad> quads = Draw(F::LYING);
    ASSERT_EQ(Parts(quads), (std::vector<std::string>{"torso", "legs"}));
    ExpectNear(quads[0].centre, TorsoPoint() + Vector2(3, 0), "torso");
    ExpectNear(quads[1].centre, LegsPoint() + Vector2(3, 0), "legs");
    // Lying with the weapon drawn: the head and the arm with the weapon, then the body.
    human->set_Weapon(std::make_unique<DrawnWeapon>(world));
    Root(*human->lyingAnimation);
    human->zeroedAim = Vector2(1, 0);
    quads = Draw(F::LYING | F::WEAPON_VISIBLE);
    EXPECT_EQ(Parts(quads), (std::vector<std::string>{"head", "back_arm", "torso_only", "legs", "front_arm"}));
    // The level aim keeps a turn of the torso out of this sum, so only the tunnel shift and the
    // lying offset are added.
    ExpectNear(human->weaponArmPosition, TorsoPoint() + Vector2(3, 0) + Human::lyingArmedOffset, "the arm");
}

TEST_F(HumanDrawing, NothingDrawsInAVehicleDisabledOrOffTheView)
{
    world.viewBox = Engine::AABB(0, 0, 50, 50);
    human->PostPhysicsUpdate();
    EXPECT_TRUE(Draw(F::NONE).empty()) << "off the view";
    // No update runs after this change, so the view is tested at the time of drawing. The three
    // parts also prove the human drawable before the next condition is tried.
    world.viewBox = Engine::AABB(150, 50, 250, 150);
    EXPECT_EQ(Draw(F::NONE).size(), 3u);
    human->isEnabled = false;
    EXPECT_TRUE(Draw(F::NONE).empty()) << "disabled";
    // Restored so that the last check depends on the physics mode alone.
    human->isEnabled = true;
    human->set_IsPlatformerPhysics(false);
    EXPECT_TRUE(Draw(F::NONE).empty()) << "a ragdoll is its corpse's to draw";
}

namespace {

// The sounds the materials play, by name.
struct StepSounds : Zividuz::Engine::ISoundSystem {
    struct Played {
        std::string name;
        Vector2 position;
        float volume;
    };
    void Update() override {}
    void SetSoundVolume(float) override {}
    void SetMusicVolume(float) override {}
    void LeaveUnderwater() override {}
    Zividuz::Engine::SoundDescription FindSoundDescription(std::string_view name) override
    {
        // The handle is the address of the name in the set. A std::set does not move its elements,
        // so earlier handles stay valid as names are added, and asking for a name again gives the
        // same handle.
        return {&*names.insert(std::string(name)).first};
    }
    void PlayOneShot(Vector2 position, float volume, Zividuz::Engine::SoundDescription sound) override
    {
        // Turns the handle back into the name, so it must come from FindSoundDescription of this
        // same object. An empty description is recorded with an empty name.
        played.push_back({sound ? *static_cast<const std::string*>(sound.handle) : "", position, volume});
    }
    std::set<std::string> names;
    std::vector<Played> played;
};

// Gives the materials neither particles nor a random source, which leaves the sounds to observe.
struct NoParticles : Zividuz::Engine::Materials::IMaterialWorld {
    Zividuz::Engine::Materials::IMaterialParticles* Particles() override { return nullptr; }
    Zividuz::Engine::EngineRandom* Random() override { return nullptr; }
};

} // namespace

TEST(HumanFootsteps, AStepSoundsOnTheFloorUnderTheFeetLouderOnLanding)
{
    HumanWorld world;
    ASSERT_TRUE(world.Load("creature_room"));
    StepSounds sounds;
    NoParticles particles;
    Zividuz::Engine::Materials::MaterialSystem materials(sounds, particles);
    // Must be set before the world steps, since the landing during those steps is expected to
    // sound.
    world.materials = &materials;
    Human& human = world.Humans().NewHuman(Vector2(200, 100), HumanConfig{});
    world.Step(90);
    world.Settle();
    ASSERT_TRUE(human.get_IsGrounded());
    ASSERT_EQ(sounds.played.size(), 1u) << "its landing";
    sounds.played.clear();
    // Set by hand to choose the kind of step: grounded before means an ordinary step at 0.5, not
    // grounded before means a landing at 1.1.
    human.wasGrounded = true;
    human.PlayFootstep();
    ASSERT_EQ(sounds.played.size(), 1u);
    // The sound comes from a point 4 below the feet, so that it lies in the floor and not on its
    // edge.
    const Vector2 probe = human.get_Body().Point()->Position() + Human::feetOffset + Vector2(0, 4);
    EXPECT_EQ(sounds.played[0].position, probe);
    EXPECT_EQ(sounds.played[0].volume, 0.5f);
    // Checks the folder and leaves open which of its sounds was chosen.
    EXPECT_TRUE(sounds.played[0].name.starts_with("sounds/humans/steps/")) << sounds.played[0].name;
    human.wasGrounded = false;
    human.PlayFootstep();
    ASSERT_EQ(sounds.played.size(), 2u);
    EXPECT_EQ(sounds.played[1].volume, 1.1f) << "landing";
    // In the open air there is nothing to step on.
    human.set_PlatformerPosition(Vector2(200, 40));
    // The human still counts as not grounded before, so it is the missing floor that keeps this
    // step silent.
    human.PlayFootstep();
    EXPECT_EQ(sounds.played.size(), 2u);
}

// The corpse's drawing through the same sheet: a ragdoll human hands its drawing to its corpse.

namespace {

using CorpseDrawing = HumanDrawing;

} // namespace

TEST_F(CorpseDrawing, AWholeCorpseDrawsItsPartsACutOneItsIntestinesAHeadlessOneItsHeadOnItsSpine)
{
    using Zividuz::Gameplay::Objects::HumanCorpse;
    // Brings a human down and returns its corpse ready to draw. Health is cleared before the
    // steps, so the update already sees the dead. The return type is spelled out because a deduced
    // one would copy the corpse.
    const auto fall = [&](Human& h, bool dead) -> HumanCorpse& {
        h._Character_FallDown(Zividuz::Engine::HurtType::MELEE, Vector2());
        if (dead)
            h.health = 0;
        world.Step(2);
        world.Settle();
        h.get_Corpse().Update();
        return h.get_Corpse();
    };
    const auto count = [](const std::vector<Quad>& quads, const std::string& part) {
        return std::count_if(quads.begin(), quads.end(), [&](const Quad& q) { return q.part == part; });
    };
    HumanCorpse& corpse = fall(*human, true);
    ASSERT_NE(corpse.get_Animation(), nullptr);
    std::vector<Quad> quads = Draw(F::NONE);
    ASSERT_EQ(quads.size(), 4u);
    EXPECT_EQ(Parts(quads), (std::vector<std::string>{"legs", "head", "torso_only", "front_arm"}));
    // The drawn flags tell what the latest drawing put out, including the pieces that the widths
    // cannot name.
    EXPECT_TRUE(corpse.drawn.legs && corpse.drawn.torso && corpse.drawn.head && corpse.drawn.frontArm);
    EXPECT_FALSE(corpse.drawn.pelvisIntestines || corpse.drawn.bellyIntestines) << "a whole corpse: none";
    for (const Quad& q : quads)
        EXPECT_EQ(q.color.A, 77) << "in the owner's variant";

    corpse.CutInHalf();
    world.Step(3);
    world.Settle();
    corpse.Update();
    quads = Draw(F::NONE);
    EXPECT_TRUE(corpse.drawn.pelvisIntestines && corpse.drawn.bellyIntestines) << "a cut corpse: both";
    EXPECT_EQ(count(quads, "?"), 2) << "the two intestines";

    HumanConfig config;
    Human& other = world.Humans().NewHuman(Vector2(100, 100), config);
    world.Settle();
    HumanCorpse& headless = fall(other, true);
    // Holding the upper body towards a point 200 away along its own normal is a pull strong enough
    // to tear the head off.
    const Vector2 target = headless.get_BodyUpper()->center->Position() + headless.get_UpperMiddle()->Normal() * 200;
    headless._Holdable_Hold(headless.get_BodyUpper(), nullptr, target, Vector2(), Zividuz::Engine::HoldType::GRAB,
                            0.02f);
    ASSERT_TRUE(headless.isHeadSevered);
    world.Step(2);
    world.Settle();
    headless.Update();
    // Draw() uses the fixture's pointer, so it is lent to the second human for one draw and then
    // put back for the off-screen check.
    Human* was = human;
    human = &other;
    quads = Draw(F::NONE);
    human = was;
    EXPECT_FALSE(headless.drawn.head) << "the torso without its head";
    EXPECT_TRUE(headless.drawn.severedHead && headless.drawn.spine);
    // The severed head has a sprite of its own, 1 wide, so it is not counted as the part "head".
    EXPECT_EQ(count(quads, "head"), 0);

    world.viewBox = Engine::AABB(-1000, -1000, -900, -900);
    quads = Draw(F::NONE);
    EXPECT_TRUE(quads.empty()) << "off screen";
    // These were set by an earlier draw, so a drawing that is skipped must clear them too.
    EXPECT_FALSE(corpse.drawn.legs || corpse.drawn.torso || corpse.drawn.frontArm);
}

TEST_F(CorpseDrawing, AHeldLivingHumanWavesItsArm)
{
    human->_Character_FallDown(Zividuz::Engine::HurtType::MELEE, Vector2());
    world.Step(2);
    world.Settle();
    auto& corpse = human->get_Corpse();
    corpse.Update();
    // The target is the body's present centre, so it is held without being pulled away.
    corpse._Holdable_Hold(corpse.get_BodyLower(), nullptr, corpse.get_BodyLower()->center->Position(), Vector2(),
                          Zividuz::Engine::HoldType::GRAB, 0.02f);
    Draw(F::NONE);
    EXPECT_TRUE(corpse.drawn.wavingArm);
    // No update or release follows, so the change of arm comes from the health being read while
    // drawing.
    human->health = 0;
    Draw(F::NONE);
    EXPECT_TRUE(corpse.drawn.frontArm);
    EXPECT_FALSE(corpse.drawn.wavingArm) << "the dead do not wave";
}
