// The baker on a real device: a small rig posed by short clips, baked into the three channel
// pages and read back.
#include "../../graphics/gl/BatchGLSupport.h"
#include "../ModelTestSupport.h"
#include "ContentManager.h"
#include "TestSupport.h"
#include "engine/errors/EngineException.h"
#include "models/SkeletalToSprite.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace Zividuz;
using namespace Zividuz::Graphics3D;
using namespace Zividuz::Graphics3D::Testing;
using Framework::Color;
using Graphics::GLTesting::DeviceGame;
using Graphics::SingleSpriteFile;
using Graphics::SpritesheetFile;

namespace {

// Pixels per model unit in the baked frames. The constructor writes it into the rig's file as its
// scale, so one unit of the rig covers 20 pixels, and the expected sizes and attachments below are
// worked out from it.
constexpr float modelScale = 20.0f;

// The shoulder swings a quarter turn over the clip, so every sampled frame differs.
SkeletalAnimation Swing(double duration)
{
    // Two keys on one bone turn it about z from 0 to a quarter turn (1.5707964 radians) while its
    // position stays at (1, 0, 0). Samples at different times therefore differ by angle alone,
    // which lets the tests tell poses apart by the size of the frame around them.
    AnimationClipData clip;
    clip.name = "swing";
    clip.duration = duration;
    clip.bones = {{"rig:LeftShoulder",
                   {Key(0.0, AboutZ(0.0f), {1, 0, 0}), Key(duration, AboutZ(1.5707964f), {1, 0, 0})}}};
    return {{clip}};
}

// One key: the same pose at every time.
SkeletalAnimation Hold(double duration)
{
    // The single key sits at 0.5 radians, an angle Swing also passes through but does not start
    // at. A held frame can thus be told from the first frame of a swing, and the duration changes
    // how many frames are asked for without changing the pose.
    AnimationClipData clip;
    clip.name = "hold";
    clip.duration = duration;
    clip.bones = {{"rig:LeftShoulder", {Key(0.0, AboutZ(0.5f), {1, 0, 0})}}};
    return {{clip}};
}

// Feeds the baker from memory and from the fixture's content manager. Clips are looked up by plain
// name in a map, and the reference handed out stays valid while further clips are inserted,
// because map nodes do not move. A name that is not in the map makes at() throw std::out_of_range,
// so a mistyped asset fails the test.
struct Loader : I3DContentLoader {
    Framework::ContentManager* content = nullptr;
    Framework::Texture2D* skin = nullptr;
    std::map<std::string, SkeletalAnimation> clips;
    // Clip paths in the order they were requested, repeats included. A test reads this to prove
    // that an animation copied from another asks for no clip.
    std::vector<std::string> asked;

    RiggedModel& LoadRiggedModel() override { return content->Load<RiggedModel>("Models/Small"); }
    Framework::Texture2D* LoadTexture() override { return skin; }
    const SkeletalAnimation& LoadSkeletalAnimation(const std::string& path) override
    {
        asked.push_back(path);
        return clips.at(path);
    }
    // The extra sheet and its texture are null here because the tests that want extra sprites hand
    // them straight to Process through Bake.
    Framework::Texture2D* LoadExtraSpritesheetTexture() override { return nullptr; }
    const SpritesheetFile* LoadExtraSpritesheet() override { return nullptr; }
};

// Collects log messages with their placeholders filled in, so that tests can compare whole lines
// in order.
struct Lines : I3DContentLogger {
    std::vector<std::string> lines;
    void Log(const std::string& format, std::span<const std::string> arguments) override
    {
        std::string line = format;
        for (size_t i = 0; i < arguments.size(); ++i) {
            const std::string key = "{" + std::to_string(i) + "}";
            // Replaces the first occurrence of the numbered placeholder: with format "Processing
            // {0}..." and the argument "plain" the line becomes "Processing plain...". If the
            // format lacks a placeholder for an argument, find gives npos and replace throws
            // std::out_of_range, so a mismatch between format and arguments does not pass
            // unnoticed.
            line.replace(line.find(key), key.size(), arguments[i]);
        }
        lines.push_back(line);
    }
};

AnimationConfig Config(const std::string& name, const std::string& asset, float duration, int framerate)
{
    // Both angles face the front, so the model does not turn unless a test changes angleB. The
    // frame count follows from duration times framerate: 0.5 seconds at 12 frames per second make
    // 6 frames.
    AnimationConfig config;
    config.name = name;
    config.assetA = asset;
    config.duration = duration;
    config.framerate = framerate;
    config.angleA = AnimationConfig::FACE_FRONT;
    config.angleB = AnimationConfig::FACE_FRONT;
    return config;
}

// Owns a device, a temporary content folder and the loader for one test. Member order matters:
// device refers into game, white is created on device, and content keeps company with readers,
// whose address it receives. Members are destroyed in reverse, so the content manager goes before
// the registry, the folder and the device it was given.
struct BakerGL : ::testing::Test {
    DeviceGame game;
    Framework::GraphicsDevice& device = *game.graphics.GraphicsDevice();
    TestSupport::TempDir dir;
    Framework::ContentReaderRegistry readers = Framework::ContentReaderRegistry::Default();
    std::unique_ptr<Framework::ContentManager> content;
    Framework::Texture2D white{device, 1, 1};
    Loader loader;
    Lines log;

    BakerGL()
    {
        // The folders must exist before the copy and the stream below, since neither copy_file nor
        // ofstream creates missing directories. The shader comes from the source tree, while the
        // rig is written from memory, so the content manager can be rooted at the temporary folder
        // alone.
        std::filesystem::create_directories(dir.Path() / "Effects" / "Models");
        std::filesystem::create_directories(dir.Path() / "Models");
        std::filesystem::copy_file(TestSupport::SourceDir() / "Content" / "Effects" / "Models" / "DefaultModel.glsl",
                                   dir.Path() / "Effects" / "Models" / "DefaultModel.glsl");
        RiggedModelContentReader::Payload rig = SmallRig();
        rig.scale = {modelScale, modelScale, modelScale};
        const std::vector<uint8_t> bytes = Bytes(rig);
        // The stream is a temporary that is closed at the end of the statement, so the complete
        // file is on disk before anything loads it. Binary mode keeps newline translation from
        // altering the bytes.
        std::ofstream(dir.Path() / "Models" / "Small.rmodel", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        RegisterModelReaders(readers);
        content = std::make_unique<Framework::ContentManager>(dir.Path().string(), &device, &readers);
        // A single white texel serves as the skin, so the drawn colour does not depend on texture
        // coordinates.
        const Color texel = Color::White();
        white.SetData(std::span<const Color>(&texel, 1));
        loader.content = content.get();
        loader.skin = &white;
        loader.clips["swing"] = Swing(0.5);
        loader.clips["hold"] = Hold(0.5);
        // The fade clip has the same pose as "hold" and differs in length alone. A frame that
        // still shows the fade clip can therefore be compared in size with a frame of "hold".
        loader.clips["fade"] = Hold(0.2);
    }

    std::unique_ptr<SpritesheetFile> Bake(SkeletalToSprite& baker, const std::vector<AnimationConfig>& configs,
                                          const SpritesheetFile* extra = nullptr, Framework::Texture2D* texture = nullptr)
    {
        // Loading comes before Process, which bakes what was loaded. The log belongs to the
        // fixture and is not cleared here, so its lines add up over several bakes within one test.
        baker.SetLogger(&log);
        baker.LoadAnimations(loader, configs);
        return baker.Process(extra, texture);
    }
};

const Graphics::SpritesFile& List(const SpritesheetFile& sheet, const std::string& name)
{
    // Returns the first list of that name as a reference into the sheet, so the sheet has to
    // outlive it. A missing name throws with the name in the message, which GoogleTest reports as
    // a failure of the test.
    for (const auto& list : sheet.irregularSprites)
        if (list->name == name)
            return *list;
    throw std::runtime_error("no list " + name);
}

// The result is also the byte offset inside an RGBA pixel: material 253 gives 2, the third byte.
int Channel(uint8_t material) { return 255 - material; } // red 0, green 1, blue 2

} // namespace

TEST_F(BakerGL, FrameCountsFollowRateDurationAndFades)
{
    // The counts are rate times duration: 0.5 × 60 = 30 and 0.25 × 60 = 15. The fade adds no
    // frames, since its 0.1 seconds, six frames, are taken from the start of the same 30. The
    // transition's clips are both 0.5 seconds long, so a length taken from them would give 30
    // instead of 15.
    SkeletalToSprite baker(device);
    AnimationConfig plain = Config("plain", "swing", 0.5f, 60);
    AnimationConfig faded = Config("faded", "swing", 0.5f, 60);
    faded.fadeAsset = "fade";
    faded.fadeBlendTime = 0.1f;
    AnimationConfig transition = Config("transition", "swing", 0.25f, 60);
    transition.assetB = "hold";
    ASSERT_TRUE(transition.IsTransition());
    const auto sheet = Bake(baker, {plain, faded, transition});
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(List(*sheet, "plain").sprites.size(), 30u);
    EXPECT_EQ(List(*sheet, "faded").sprites.size(), 30u);
    // A transition takes its length from the config, not from its clips.
    EXPECT_EQ(List(*sheet, "transition").sprites.size(), 15u);
    EXPECT_EQ(List(*sheet, "plain").duration, 0.5f);
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Processing plain...", "Processing faded...",
                                                   "Processing transition..."}));
    // The fade clip holds one pose: the six frames blending out of it stay distinct, while the
    // main frames swing.
    const auto& frames = List(*sheet, "faded").sprites;
    // The entries are shared pointers, so this compares records and not contents. A repeated pose
    // would hand out the same record again, as the held pose test shows, so different pointers
    // mean that the blend moved the pose.
    EXPECT_NE(frames[0], frames[5]);
}

TEST_F(BakerGL, BlendsStartFromThePoseTheyLeave)
{
    // At 12 frames per second a blend of 0.25 seconds covers the first three of six frames. Poses
    // cannot be read back from the sheet, so the width and height of a frame stand for its pose.
    SkeletalToSprite baker(device);
    AnimationConfig faded = Config("faded", "swing", 0.5f, 12);
    faded.fadeAsset = "fade";
    faded.fadeBlendTime = 0.25f;
    AnimationConfig transition = Config("transition", "swing", 0.5f, 12);
    transition.assetB = "hold";
    const auto sheet = Bake(baker, {Config("swing", "swing", 0.5f, 12), Config("hold", "hold", 0.5f, 12), faded,
                                    transition});
    const auto size = [](const SingleSpriteFile& frame) { return std::pair(frame.rect.w, frame.rect.h); };
    const SingleSpriteFile& start = *List(*sheet, "swing").sprites[0];
    const SingleSpriteFile& held = *List(*sheet, "hold").sprites[0];
    // The comparisons below mean something only if the two poses give frames of different size,
    // hence an ASSERT that stops the test otherwise.
    ASSERT_NE(size(start), size(held));
    // Fading in, the first frame is still the fade clip's pose; the transition's first frame is
    // the first clip's start pose, blended into the second clip over the config's duration.
    EXPECT_EQ(size(*List(*sheet, "faded").sprites[0]), size(held));
    const auto& blend = List(*sheet, "transition").sprites;
    ASSERT_EQ(blend.size(), 6u);
    EXPECT_EQ(size(*blend[0]), size(start));
    // By the sixth frame the blend has left the start pose, so a transition that merely repeated
    // its first frame would fail here.
    EXPECT_NE(size(*blend[5]), size(start));
}

TEST_F(BakerGL, FramesCycleThroughTheChannelsAndPackLeftToRightWithAGap)
{
    SkeletalToSprite baker(device);
    const auto sheet = Bake(baker, {Config("swing", "swing", 0.5f, 12)});
    const auto& frames = List(*sheet, "swing").sprites;
    ASSERT_EQ(frames.size(), 6u);
    // Six frames get the materials 255, 254, 253, 255, 254, 253: each frame goes to the next
    // channel and the fourth returns to red.
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_EQ(frames[i]->material, 255 - i % 3) << "frame " << i;
    // Each channel is a page of its own, so the left neighbour of frame i is frame i - 3, not i -
    // 1. The check starts at 3 because the first three frames open their pages. The + 1 is the
    // empty column that keeps neighbours apart.
    for (size_t i = 3; i < frames.size(); ++i) {
        const SingleSpriteFile& before = *frames[i - 3];
        EXPECT_EQ(frames[i]->rect.x, before.rect.x + before.rect.w + 1) << "frame " << i;
        EXPECT_EQ(frames[i]->rect.y, before.rect.y);
    }
    EXPECT_EQ(frames[0]->rect.x, 0.0f);
    EXPECT_EQ(frames[0]->rect.y, 0.0f);

    // Each channel of the output holds its own page; every lit pixel lies in a frame of that
    // channel, and every frame has lit pixels.
    const std::vector<uint8_t>& pixels = baker.OutputData();
    ASSERT_EQ(pixels.size(), 1024u * 1024u * 4u);
    std::vector<int> litPerFrame(frames.size(), 0);
    for (int y = 0; y < 1024; ++y)
        for (int x = 0; x < 1024; ++x)
            for (int c = 0; c < 3; ++c) {
                // Pixels are stored row by row with four bytes each, so x = 2, y = 1 in green is
                // byte (1024 + 2) × 4 + 1 = 4105. The loop over c stops before alpha, which
                // belongs to no page.
                if (pixels[(static_cast<size_t>(y) * 1024 + x) * 4 + c] == 0)
                    continue;
                bool inside = false;
                for (size_t i = 0; i < frames.size(); ++i) {
                    const auto& r = frames[i]->rect;
                    // The right and bottom edges are exclusive, so a lit pixel in the one-pixel
                    // gap counts as outside. The channel must match as well, because frames of
                    // different channels may cover the same coordinates.
                    if (Channel(frames[i]->material) == c && x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h) {
                        inside = true;
                        ++litPerFrame[i];
                    }
                }
                // An ASSERT ends the test at the first stray pixel; an EXPECT could report the
                // same fault for a large part of the three million channel values.
                ASSERT_TRUE(inside) << "lit pixel outside every frame at " << x << ", " << y << " channel " << c;
            }
    for (size_t i = 0; i < frames.size(); ++i)
        EXPECT_GT(litPerFrame[i], 0) << "frame " << i;
    // Read once: the same bytes come back.
    EXPECT_EQ(&baker.OutputData(), &pixels);
}

TEST_F(BakerGL, ASecondBakeContinuesWhereTheFirstStopped)
{
    // Three frames fill each channel once, so the second bake starts in red again and its frame i
    // belongs right beside frame i of the first. Both bakes must use the same baker, which keeps
    // the packing position between calls, and first must stay alive because a refers into it.
    SkeletalToSprite baker(device);
    const auto first = Bake(baker, {Config("swing", "swing", 0.5f, 6)});
    const auto& a = List(*first, "swing").sprites;
    ASSERT_EQ(a.size(), 3u);
    const auto second = Bake(baker, {Config("swing", "swing", 0.5f, 6)});
    const auto& b = List(*second, "swing").sprites;
    ASSERT_EQ(b.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(b[i]->material, a[i]->material);
        EXPECT_EQ(b[i]->rect.x, a[i]->rect.x + a[i]->rect.w + 1) << "frame " << i;
    }
}

TEST_F(BakerGL, AHeldPoseRepeatsTheRecordAndDrawsNothing)
{
    SkeletalToSprite baker(device);
    const auto sheet = Bake(baker, {Config("hold", "hold", 0.5f, 12)});
    const auto& frames = List(*sheet, "hold").sprites;
    ASSERT_EQ(frames.size(), 6u);
    // The entries are compared as pointers: six frames of the list share one record, so the pose
    // takes up space on the page once.
    for (size_t i = 1; i < frames.size(); ++i)
        EXPECT_EQ(frames[i], frames[0]) << "frame " << i;
    // Only the red page was drawn into.
    const std::vector<uint8_t>& pixels = baker.OutputData();
    // The two bytes are promoted to int before they are added, so the sum is zero only if both
    // are: 128 + 128 gives 256 and does not wrap to 0.
    for (size_t i = 0; i < pixels.size(); i += 4)
        ASSERT_EQ(pixels[i + 1] + pixels[i + 2], 0) << "pixel " << i / 4;
    // Sharing a record must not shorten the list when it is saved: the six entries come back as
    // six, which keeps the playing time of the held pose.
    const auto roundTrip = SpritesheetFile::LoadFromMemory(sheet->SaveToMemory());
    EXPECT_EQ(roundTrip->irregularSprites[0]->sprites.size(), 6u);
}

TEST_F(BakerGL, CopiesLogAndReverse)
{
    SkeletalToSprite baker(device);
    // A copy needs just a name and a source. It sets no asset, duration or rate, since its frames
    // come from the list it names.
    AnimationConfig copy;
    copy.name = "copy";
    copy.copyFrom = "swing";
    AnimationConfig back = copy;
    back.name = "swing_reversed";
    back.reversed = true;
    const auto sheet = Bake(baker, {Config("swing", "swing", 0.5f, 12), copy, back});
    EXPECT_EQ(log.lines, (std::vector<std::string>{"Processing swing...", "Cloning copy to swing...",
                                                   "Cloning swing_reversed to swing..."}));
    const auto& source = List(*sheet, "swing").sprites;
    const auto& same = List(*sheet, "copy").sprites;
    const auto& reversed = List(*sheet, "swing_reversed").sprites;
    ASSERT_EQ(source.size(), 6u);
    // Both comparisons work on shared pointers, so the copies must refer to the source's own
    // records. The reversed copy lists the same records from last to first, and nothing is drawn
    // for it.
    EXPECT_EQ(same, source);
    EXPECT_EQ(reversed, std::vector(source.rbegin(), source.rend()));
    // The copies have no clip of their own.
    EXPECT_EQ(loader.asked, std::vector<std::string>{"swing"});

    AnimationConfig orphan = copy;
    orphan.copyFrom = "later";
    // The error has to come from LoadAnimations, before Process is reached. A fresh baker is used
    // so that no animation loaded earlier can serve as the source.
    SkeletalToSprite other(device);
    EXPECT_THROW(other.LoadAnimations(loader, std::vector<AnimationConfig>{orphan}), Engine::EngineException);
}

TEST_F(BakerGL, AReversedAnimationSamplesBackwardsAndTheLastFrameLiesAtAngleB)
{
    // Each direction gets its own baker and therefore empty pages. Sizes are compared and
    // positions are not, because packing follows the order of drawing: frame 0 of the reversed
    // bake has the size of frame 5 of the forward one but lies at the start of its page.
    SkeletalToSprite forwardBaker(device);
    const auto forward = Bake(forwardBaker, {Config("swing", "swing", 0.5f, 12)});
    AnimationConfig config = Config("swing", "swing", 0.5f, 12);
    config.reversed = true;
    SkeletalToSprite backwardBaker(device);
    const auto backward = Bake(backwardBaker, {config});
    const auto& f = List(*forward, "swing").sprites;
    const auto& b = List(*backward, "swing").sprites;
    ASSERT_EQ(f.size(), b.size());
    for (size_t i = 0; i < f.size(); ++i) {
        EXPECT_EQ(b[i]->rect.w, f[f.size() - 1 - i]->rect.w) << "frame " << i;
        EXPECT_EQ(b[i]->rect.h, f[f.size() - 1 - i]->rect.h) << "frame " << i;
    }

    // Turning from the front to the side: the flat rig is seen edge-on in the last frame only.
    AnimationConfig turn = Config("turn", "hold", 0.5f, 12);
    // The pose is held, so the change in width comes from the turn alone. The first frame must be
    // wider than 2 × 20 = 40 pixels, the fifth still wider than 4, and the sixth no wider than 4,
    // which requires the turn to end on angleB itself and not one step before it.
    turn.angleB = AnimationConfig::FACE_RIGHT;
    SkeletalToSprite turner(device);
    const auto turned = Bake(turner, {turn});
    const auto& t = List(*turned, "turn").sprites;
    ASSERT_EQ(t.size(), 6u);
    EXPECT_GT(t[0]->rect.w, 2.0f * modelScale);
    EXPECT_GT(t[4]->rect.w, 4.0f);
    EXPECT_LE(t[5]->rect.w, 4.0f);
}

TEST_F(BakerGL, PivotsAndAttachmentsComeFromTheBones)
{
    // At 2 frames per second, half a second gives exactly one frame for each config, so sprites[0]
    // is the whole animation. The four configs differ in meshPart alone.
    SkeletalToSprite baker(device);
    AnimationConfig arm = Config("arm", "hold", 0.5f, 2);
    arm.meshPart = "back_arm";
    AnimationConfig torso = Config("torso", "hold", 0.5f, 2);
    torso.meshPart = "torso_only";
    AnimationConfig unnamed = Config("unnamed", "hold", 0.5f, 2);
    AnimationConfig whole = Config("whole", "hold", 0.5f, 2);
    whole.meshPart = "torso";
    const auto sheet = Bake(baker, {arm, torso, unnamed, whole});

    // Bones the clip does not move keep the reset pose (their bind scale alone), so the hips
    // sit on the root and the torso quad spans x -10..10, y -20..20 around the root at (0, 0).
    // The pivot is the root plus (0, -32), relative to the frame's top-left (1 pixel margin).
    const SingleSpriteFile& body = *List(*sheet, "torso").sprites[0];
    // The torso's 20 by 40 pixels plus a margin of 1 on each side make 22 by 42. The root lies 10
    // + 1 = 11 from the left and 20 + 1 = 21 from the top, so the pivot 32 pixels above it falls
    // at y = -11, outside the frame. The tolerance of one pixel allows for rounding to whole
    // pixels.
    EXPECT_NEAR(body.rect.w, 22.0f, 1.0f);
    EXPECT_NEAR(body.rect.h, 42.0f, 1.0f);
    EXPECT_NEAR(body.pivotPixels.x, 11.0f, 1.0f);
    EXPECT_NEAR(body.pivotPixels.y, -32.0f + 21.0f, 1.0f);
    // No attachment bone: offset (0, 0), direction (1, 0).
    EXPECT_EQ(body.attachment.x, 0.0f);
    EXPECT_EQ(body.attachment.y, 0.0f);
    EXPECT_EQ(body.attachment.nx, 1.0f);
    EXPECT_EQ(body.attachment.ny, 0.0f);

    // The swung shoulder (and the unmoved hand on it) sits at model (1, 0), pixel (-20, 0):
    // the attachment is that point less the pivot (0, -32), plus 3 pixels along the bone's
    // y axis on screen (the model's y is up, the target's y down).
    const SingleSpriteFile& hand = *List(*sheet, "arm").sprites[0];
    // The angle is the one Hold gives the shoulder. With s ≈ 0.479 and c ≈ 0.878 the attachment is
    // about (-20 + 1.44, 32 - 2.63) = (-18.56, 29.37), and its direction (0.479, -0.878) is a unit
    // vector.
    const float c = std::cos(0.5f), s = std::sin(0.5f);
    EXPECT_NEAR(hand.attachment.nx, s, 1e-3f);
    EXPECT_NEAR(hand.attachment.ny, -c, 1e-3f);
    EXPECT_NEAR(hand.attachment.x, -modelScale + 3.0f * s, 1.0f);
    EXPECT_NEAR(hand.attachment.y, 32.0f - 3.0f * c, 1.0f);

    // An empty part bakes the torso entry; its head and arm meshes are not in this rig, so the
    // whole model is measured and drawn.
    const SingleSpriteFile& a = *List(*sheet, "unnamed").sprites[0];
    const SingleSpriteFile& b = *List(*sheet, "whole").sprites[0];
    EXPECT_EQ(a.rect.w, b.rect.w);
    EXPECT_EQ(a.rect.h, b.rect.h);
    EXPECT_EQ(a.pivotPixels.x, b.pivotPixels.x);
    EXPECT_EQ(a.attachment.x, b.attachment.x);
    // Guards against the whole model having been measured as the torso alone, in which case the
    // equal sizes above would prove little.
    EXPECT_GT(a.rect.w, body.rect.w + modelScale);
    // Compares addresses: the empty name must lead to the same entry as "torso", not to one with
    // equal contents.
    EXPECT_EQ(&SkeletalToSprite::MeshPartToConfig(""), &SkeletalToSprite::MeshPartToConfig("torso"));
}

TEST_F(BakerGL, ExtraSpritesComeThroughWithTheirPivotsAndAttachments)
{
    SpritesheetFile extra;
    auto list = std::make_unique<Graphics::SpritesFile>();
    list->name = "flare";
    for (int i = 0; i < 2; ++i) {
        auto frame = std::make_shared<SingleSpriteFile>();
        // The two frames lie side by side at x = 0 and x = 4, which fills the 8 by 3 page created
        // below. Their pivots differ in x (1 and 2), so frames delivered in the wrong order would
        // be noticed.
        frame->rect = Graphics::SpriteRect(static_cast<float>(4 * i), 0, 4, 3);
        frame->pivotPixels = Graphics::SpritePoint(1.0f + i, 2.0f);
        frame->attachment = Graphics::SpriteAttachmentFile(3, 1, 0, 1);
        list->sprites.push_back(frame);
    }
    extra.irregularSprites.push_back(std::move(list));
    Framework::Texture2D page(device, 8, 3);
    std::vector<Color> texels(24, Color::White());
    page.SetData(std::span<const Color>(texels));

    SkeletalToSprite baker(device);
    // Half a second at 2 frames per second bakes a single frame, which takes the red channel and
    // leaves green as the next one for the extra sprites.
    const auto sheet = Bake(baker, {Config("swing", "swing", 0.5f, 2)}, &extra, &page);
    const auto& frames = List(*sheet, "flare").sprites;
    ASSERT_EQ(frames.size(), 2u);
    // The bake drew the first frame in red; the extra frames follow in green and blue.
    EXPECT_EQ(frames[0]->material, 254);
    EXPECT_EQ(frames[1]->material, 253);
    for (int i = 0; i < 2; ++i) {
        // The extra frames keep their size of 4 by 3, with no margin added, so their pivots and
        // attachments remain valid without adjustment.
        EXPECT_EQ(frames[i]->rect.w, 4.0f);
        EXPECT_EQ(frames[i]->rect.h, 3.0f);
        EXPECT_EQ(frames[i]->pivotPixels.x, 1.0f + i);
        EXPECT_EQ(frames[i]->attachment.ny, 1.0f);
    }
    const std::vector<uint8_t>& pixels = baker.OutputData();
    // Reads one channel of one pixel from the baked pages. The float coordinates of a rectangle
    // are cut to whole pixels first, and the callers step one pixel into the frame so that they
    // sample its inside.
    const auto at = [&](float x, float y, int c) {
        return pixels[(static_cast<size_t>(y) * 1024 + static_cast<size_t>(x)) * 4 + static_cast<size_t>(c)];
    };
    EXPECT_EQ(at(frames[0]->rect.x + 1, frames[0]->rect.y + 1, 1), 255);
    EXPECT_EQ(at(frames[1]->rect.x + 1, frames[1]->rect.y + 1, 2), 255);
}

TEST_F(BakerGL, WithoutAModelNothingIsBakedAndTheDeviceStateIsRestored)
{
    SkeletalToSprite baker(device);
    // With nothing loaded, Process returns null instead of an empty sheet, and the same baker can
    // still be used for a proper bake afterwards.
    EXPECT_EQ(baker.Process(nullptr, nullptr), nullptr);

    const auto sheet = Bake(baker, {Config("swing", "swing", 0.5f, 6)});
    ASSERT_NE(sheet, nullptr);
    // A bake draws into render targets of its own, so code that draws next relies on none being
    // left bound and on the depth and blend states being back at these values.
    EXPECT_EQ(device.RenderTargetCount(), 0);
    EXPECT_EQ(device.DepthStencilState(), Framework::DepthStencilState::None());
    EXPECT_EQ(device.BlendState(), Framework::BlendState::AlphaBlend());
    EXPECT_EQ(baker.Output().Width(), 1024);
}

TEST_F(BakerGL, TheSameInputsGiveTheSameBytes)
{
    std::vector<uint8_t> sheets[2];
    std::vector<uint8_t> pixels[2];
    for (int i = 0; i < 2; ++i) {
        // A new baker for each round, since a second bake on the same one would continue on the
        // used pages and give other positions. The pixels are copied out because the baker is gone
        // when the round ends.
        SkeletalToSprite baker(device);
        const auto sheet = Bake(baker, {Config("swing", "swing", 0.5f, 12)});
        sheets[i] = sheet->SaveToMemory();
        pixels[i] = baker.OutputData();
    }
    EXPECT_EQ(sheets[0], sheets[1]);
    // Compared as a plain bool so that a mismatch does not print the contents of the pixel
    // buffers.
    EXPECT_TRUE(pixels[0] == pixels[1]);
}

TEST_F(BakerGL, FramesThatOverflowTheirPageFailNamingTheAnimation)
{
    RiggedModelContentReader::Payload rig = SmallRig();
    // Ten times the usual scale makes the torso alone 200 by 400 pixels. The 0.5 × 30 = 15 frames
    // put five on each 1024-pixel page, which is more than it can take.
    rig.scale = {200, 200, 200};
    const std::vector<uint8_t> bytes = Bytes(rig);
    // Replaces the rig written by the constructor. This has to happen before the first Bake,
    // because the model is loaded from the file only when the loader is asked for it.
    std::ofstream(dir.Path() / "Models" / "Small.rmodel", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    SkeletalToSprite baker(device);
    try {
        Bake(baker, {Config("giant_walk", "swing", 0.5f, 30)});
        // Reached only if Bake returned normally. An exception of another type is not caught here
        // and fails the test through GoogleTest.
        ADD_FAILURE() << "a sheet with frames outside their page was returned";
    } catch (const Engine::EngineException& e) {
        EXPECT_NE(std::string(e.what()).find("giant_walk"), std::string::npos) << e.what();
    }
    // The exception must not leave the baker's targets bound, so the device is usable after a
    // failed bake too.
    EXPECT_EQ(device.RenderTargetCount(), 0);
}
