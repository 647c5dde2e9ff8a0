/*
 * Drives a skeleton from a graph of nodes that each play a clip, and reads the result as one
 * number, the x of the hips. The fixture's clock stamps the moment of a state change, while the
 * pose is computed for a time passed in by hand, so a test sets the clock, switches state, then
 * samples later times. Blends between clips, switches through connections, refused states and an
 * endless chain are checked this way. The last test covers the rotation helpers and needs no
 * graph.
 */
#include "../animation/AnimationTestSupport.h"
#include "ModelTestSupport.h"
#include "animation/Animation3DSystem.h"
#include "engine/errors/ArgumentException.h"

#include <gtest/gtest.h>

using namespace Zividuz;
using namespace Zividuz::Animation;
using namespace Zividuz::Graphics3D::Testing;
using Graphics3D::AnimatedSkeleton;
using Graphics3D::AnimationClipData;
using Graphics3D::SkeletalAnimation;

namespace {

// One clip moving the hips along x from `from` at 0 s to `to` at the clip's end.
SkeletalAnimation Slide(float from, float to, double duration = 1.0)
{
    AnimationClipData clip;
    clip.name = "slide";
    clip.duration = duration;
    // With `from` equal to `to` the clip holds still, so whatever movement a test then sees comes
    // from blending between clips and not from playback.
    clip.bones = {{"rig:Hips", {Key(0.0, Quaternion::Identity(), {from, 0, 0}),
                                Key(duration, Quaternion::Identity(), {to, 0, 0})}}};
    return {{clip}};
}

// The member order matters: nodes refer to their clips without copying them, so the clips are
// declared first and destroyed last.
struct Graph3D : Testing::AnimationWorld {
    Graphics3D::RiggedModelContentReader::Payload rig = SmallRig();
    SkeletalAnimation still = Slide(0, 0);
    SkeletalAnimation toFour = Slide(4, 4);
    SkeletalAnimation toEight = Slide(8, 8);
    Animation3DNode root{game, still};
    Animation3DNode four{game, toFour};
    Animation3DNode eight{game, toEight};

    // Each system gets a skeleton of its own, but `first` is used in place: the node must outlive
    // the system, and changes to its fields are seen by it.
    std::unique_ptr<Animation3DSystem> System(Animation3DNode& first)
    {
        return std::make_unique<Animation3DSystem>(
            game, std::make_unique<AnimatedSkeleton>(rig.model.bones, rig.skinningSlots), first);
    }
    // Poses the skeleton at `time` and then reads the bone. The fixture's clock is not moved, so a
    // state change made afterwards is still stamped with clock.time.
    float HipsX(Animation3DSystem& system, double time)
    {
        system.ProcessAnimation({0.0f, time, Matrix::Identity()});
        return system.Skeleton().FindBone("rig:Hips")->CurrentTranslation().X;
    }
};

} // namespace

TEST_F(Graph3D, ANodePlaysItsFirstClipForItsDurationAndNeedsOne)
{
    const SkeletalAnimation two = Slide(0, 1, 2.0);
    Animation3DNode node(game, two, 6u);
    EXPECT_EQ(node.transitionTime, 0.25f);
    EXPECT_EQ(node.Duration(), 2.0);
    // Comparing addresses shows that the node points into the animation it was given, which
    // therefore has to live as long as the node.
    EXPECT_EQ(&node.Clip(), &two.clips[0]);
    EXPECT_EQ(node.flags, 6u);
    EXPECT_EQ(node.MaxSkins(), 0);
    const SkeletalAnimation none;
    try {
        Animation3DNode empty(game, none);
        // FAIL records the failure and returns; it does not throw by default, so the catch below
        // cannot mistake it for the expected exception.
        FAIL() << "a node was made without a clip";
    } catch (const Engine::ArgumentException& e) {
        EXPECT_NE(std::string(e.what()).find("at least one clip"), std::string::npos);
    }
}

TEST_F(Graph3D, SettingTheCurrentStateChecksItsKindAndPlaysItsClipFromNow)
{
    auto system = System(root);
    EXPECT_EQ(&system->CurrentState(), &root);
    clock.time = 7.5;
    const int64_t before = root.ticks;
    // Setting the state that is already current changes nothing: the ticks stay, and the
    // skeleton's start time remains 0 although the clock stands at 7.5.
    system->SetCurrentState(&root);
    EXPECT_EQ(root.ticks, before);
    EXPECT_EQ(system->Skeleton().AnimationStartTime(), 0.0);

    try {
        system->SetCurrentState(nullptr);
        FAIL();
    } catch (const Engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "Animation3DSystem doesn't support anything besides Animation3DNode.");
    }
    // A state of the fixture's other kind. It is refused with a message different from the one for
    // null, and neither refusal may change the current state.
    auto& sprite = State(1.0);
    try {
        system->SetCurrentState(&sprite);
        FAIL();
    } catch (const Engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "This animation system requires type Zividuz.Animation.Animation3DNode");
    }
    EXPECT_EQ(&system->CurrentState(), &root);

    four.transitionTime = 0.5f;
    four.flags = 2;
    system->flags = 1;
    system->SetCurrentState(&four);
    EXPECT_EQ(&system->CurrentState(), &four);
    EXPECT_EQ(four.previousState, &root);
    EXPECT_EQ(four.startTime, 7.5);
    EXPECT_EQ(system->Skeleton().AnimationStartTime(), 7.5);
    EXPECT_EQ(system->Skeleton().FindBone("rig:Hips")->TransitionTime(), 0.5f);
    // The system's flag 1 and the node's flag 2 combine to 3.
    EXPECT_EQ(system->GetCombinedFlags(), 3u);
    // 0.25 s into a blend of 0.5 s is halfway from 0 to 4.
    EXPECT_NEAR(HipsX(*system, 7.75), 2.0f, 1e-5f);

    // CleanUp has to undo both the skin set here and the switch above, going back to skin 0 and
    // the first node.
    system->SetSkin(-1);
    system->CleanUp();
    EXPECT_EQ(system->Skin(), 0);
    EXPECT_EQ(&system->CurrentState(), &root);
}

TEST_F(Graph3D, TheFirstClipSnapsAndASecondSwitchBlendsFromThePartlyBlendedPose)
{
    auto system = System(root);
    // Sampling once before the switch gives the skeleton a pose to blend from. This first clip is
    // taken over at once, without a blend.
    EXPECT_NEAR(HipsX(*system, 0.0), 0.0f, 1e-5f);
    clock.time = 10.0;
    system->SetCurrentState(&four);
    EXPECT_NEAR(HipsX(*system, 10.125), 2.0f, 1e-5f);
    clock.time = 10.125;
    // The switch comes while the first blend is half done. Blending from the full pose of `four`
    // would give 6 at the next sample, the middle of 4 and 8, where 5 is expected.
    system->SetCurrentState(&eight);
    // From 2 (where the blend stood) towards 8, halfway through the 0.25 s.
    EXPECT_NEAR(HipsX(*system, 10.25), 5.0f, 1e-5f);
    // 0.25 s after the second switch the blend is over and the pose is that of `eight` alone.
    EXPECT_NEAR(HipsX(*system, 10.375), 8.0f, 1e-5f);
}

TEST_F(Graph3D, AConnectionThatFiresRestartsTheSkeletonOnTheNewClip)
{
    // With no transition time the new pose holds from the very moment of the switch, so sampling
    // at 3.0 already gives 4.
    four.transitionTime = 0.0f;
    root.AddConnection(AnimationConnection(&four, Testing::always));
    auto system = System(root);
    clock.time = 3.0;
    system->Update();
    EXPECT_EQ(&system->CurrentState(), &four);
    EXPECT_EQ(system->Skeleton().AnimationStartTime(), 3.0);
    EXPECT_NEAR(HipsX(*system, 3.0), 4.0f, 1e-5f);
}

TEST_F(Graph3D, TheLoopTimeIsTheProgressTimesTheClipsDuration)
{
    const SkeletalAnimation two = Slide(0, 4, 2.0);
    Animation3DNode node(game, two);
    auto system = System(node);
    // 60 updates amount to 1 s, half of the 2 s clip, hence the progress of 0.5 and the hips at 2
    // on their way from 0 to 4.
    for (int i = 0; i < 60; ++i)
        system->Update();
    EXPECT_NEAR(node.GetProgress(), 0.5f, 1e-5f);
    EXPECT_NEAR(HipsX(*system, 1.0), 2.0f, 1e-4f);
}

TEST_F(Graph3D, AStateOfAnotherKindInAChainIsRefused)
{
    auto& sprite = State(1.0);
    root.stateChangeDelay = 0.0;
    // Connecting to a state of another kind is accepted here; the refusal comes in Update, when
    // the system tries to move to it.
    root.AddConnection(AnimationConnection(&sprite, Testing::always));
    auto system = System(root);
    try {
        system->Update();
        FAIL();
    } catch (const Engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "This animation system requires type Zividuz.Animation.Animation3DNode");
    }
}

TEST_F(Graph3D, ACircularChainStopsAfter1001ChangesAndFreezes)
{
    Testing::RecordingConsole console;
    Engine::Out::AttachConsoleDisplay(&console);
    // With no delay on either node, each change leads straight to the next within a single Update,
    // and only the limit on changes ends the chain.
    four.stateChangeDelay = eight.stateChangeDelay = 0.0;
    four.AddConnection(AnimationConnection(&eight, Testing::always));
    eight.AddConnection(AnimationConnection(&four, Testing::always));
    auto system = System(four);
    system->Update();
    EXPECT_TRUE(system->isInvalid);
    // An odd number of changes from the first node ends on the second.
    EXPECT_EQ(&system->CurrentState(), &eight);
    const int64_t ticks = eight.ticks;
    // Once invalid, the system no longer advances its node, and the error is not logged a second
    // time: one line is expected after two updates.
    system->Update();
    EXPECT_EQ(eight.ticks, ticks);
    // Detached before the ASSERT, which can leave the test early; the shared output would
    // otherwise keep a pointer to a console that no longer exists.
    Engine::Out::DetachConsoleDisplay(&console);
    ASSERT_EQ(console.lines.size(), 1u);
    EXPECT_NE(console.lines[0].find("ERROR: Animation system encountered a circular state change loop. Please fix "
                                    "the animation design."),
              std::string::npos);
}

TEST(Animation3DRotation, TheDirectionAndAngleFormsTurnAsTheGraphSays)
{
    const Quaternion down = Animation3DSystem::DirectionRotation({0.0f, 1.0f});
    const Vector3 x = Vector3::Transform(Vector3(1, 0, 0), down);
    // A quarter turn about (0, 0, -1): x goes to -y.
    EXPECT_NEAR(x.X, 0.0f, 1e-6f);
    EXPECT_NEAR(x.Y, -1.0f, 1e-6f);
    const Quaternion angles = Animation3DSystem::AngleRotation(0.5f, 1.5f);
    const Quaternion expected =
        Quaternion::CreateFromAxisAngle({0, 0, 1}, 0.5f) * Quaternion::CreateFromAxisAngle({0, 1, 0}, 1.5f);
    EXPECT_EQ(angles, expected);
    // The platform turn applies first: z about y, then the screen turn about z.
    const Vector3 z = Vector3::Transform(Vector3(0, 0, 1), angles);
    // Applies the two turns one after the other, so it checks their order without relying on what
    // the quaternion product means. The results are rounded differently, hence the tolerance,
    // whereas the product above is compared exactly.
    const Vector3 zy = Vector3::Transform(Vector3::Transform(Vector3(0, 0, 1), Quaternion::CreateFromAxisAngle({0, 1, 0}, 1.5f)),
                                          Quaternion::CreateFromAxisAngle({0, 0, 1}, 0.5f));
    EXPECT_NEAR(z.X, zy.X, 1e-5f);
    EXPECT_NEAR(z.Y, zy.Y, 1e-5f);
    EXPECT_NEAR(z.Z, zy.Z, 1e-5f);
}
