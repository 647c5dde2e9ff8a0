/*
 * Draws a small skinned rig through the real shader and compares the pixels it covers with the
 * bounding box computed on the CPU. The ModelGL fixture writes the shader and the model to a
 * temporary folder, loads them through a content manager and owns the render target. A drawing
 * test first computes the pose, then takes the projection from BeginTarget, draws, and gets the
 * pixels from EndTarget; Covered reduces them to a box. The remaining checks deal with refused
 * models, a reduced shader and loading files by type.
 */
#include "../../graphics/gl/BatchGLSupport.h"
#include "../../engine/ManualEngineTime.h"
#include "../ModelTestSupport.h"
#include "ContentManager.h"
#include "TestSupport.h"
#include "VertexPositionColor.h"
#include "animation/Animation3DSystem.h"
#include "engine/errors/ArgumentException.h"
#include "engine/math/EngineRandom.h"
#include "models/AnimatedSkeleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

using namespace Zividuz;
using namespace Zividuz::Graphics3D;
using namespace Zividuz::Graphics3D::Testing;
using Framework::Color;
using Graphics::GLTesting::DeviceGame;

namespace {

// Side of the square target in pixels. The pixel indexing and the mapping from clip space both
// depend on it.
constexpr int size = 64;

// Starts inside out, so the first covered pixel sets all four sides. A covered pixel makes maxX at
// least 1, hence a negative maxX means that nothing was drawn.
struct PixelBox {
    int minX = size, minY = size, maxX = -1, maxY = -1; // maxima exclusive
    bool Empty() const { return maxX < 0; }
};

// Counts a pixel as covered when its alpha is not zero, which relies on the transparent clear in
// BeginTarget.
PixelBox Covered(const std::vector<Color>& pixels)
{
    PixelBox box;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (pixels[static_cast<size_t>(y * size + x)].A != 0) {
                box.minX = std::min(box.minX, x);
                box.minY = std::min(box.minY, y);
                // One is added because maxima are exclusive: columns 28 to 35 give maxX = 36 and a
                // width of 8.
                box.maxX = std::max(box.maxX, x + 1);
                box.maxY = std::max(box.maxY, y + 1);
            }
    return box;
}

// The projected box in pixels of the target, compared side by side with what was drawn.
void ExpectWithinAPixel(const Engine::AABB& projected, const PixelBox& drawn)
{
    // Maps clip space from -1..1 to 0..64, so 0 becomes 32. There is no flip of y: the projected y
    // and the pixel rows grow in the same direction.
    const auto px = [](float v) { return (v + 1.0f) * 0.5f * size; };
    // A pixel is filled according to its centre, so a slanted or fractional edge can differ from
    // the exact box by up to a pixel.
    EXPECT_NEAR(drawn.minX, px(projected.minX), 1.0f);
    EXPECT_NEAR(drawn.maxX, px(projected.maxX), 1.0f);
    EXPECT_NEAR(drawn.minY, px(projected.minY), 1.0f);
    EXPECT_NEAR(drawn.maxY, px(projected.maxY), 1.0f);
}

// The order of the members matters: the device comes from the game, the textures and the host need
// the device, and the batches need the host. Destruction runs the other way round. The content
// manager holds a pointer to readers and therefore stands below it.
struct ModelGL : ::testing::Test {
    DeviceGame game;
    Framework::GraphicsDevice& device = *game.graphics.GraphicsDevice();
    TestSupport::TempDir dir;
    Framework::ContentReaderRegistry readers = Framework::ContentReaderRegistry::Default();
    // Created in the constructor body, once the files are written and the model readers are
    // registered.
    std::unique_ptr<Framework::ContentManager> content;
    Framework::Texture2D white{device, 1, 1};
    Framework::RenderTarget2D target{device, size, size, false, Framework::SurfaceFormat::Color,
                                     Framework::DepthFormat::Depth24};
    Graphics::GLTesting::TestBatchHost host{device};
    Graphics::BatchManager batches{host};

    ModelGL()
    {
        std::filesystem::create_directories(dir.Path() / "Effects" / "Models");
        std::filesystem::create_directories(dir.Path() / "Models");
        // The shader is copied so that a test can overwrite it without touching the source
        // content.
        std::filesystem::copy_file(TestSupport::SourceDir() / "Content" / "Effects" / "Models" / "DefaultModel.glsl",
                                   dir.Path() / "Effects" / "Models" / "DefaultModel.glsl");
        RiggedModelContentReader::Payload rig = SmallRig();
        // At 8 pixels per unit the body quad, 1 by 2 units, becomes 8 by 16 pixels, which puts its
        // edges on whole pixels.
        rig.scale = {8, 8, 8};
        Save("Models/Small.rmodel", Bytes(rig));
        RegisterModelReaders(readers);
        content = std::make_unique<Framework::ContentManager>(dir.Path().string(), &device, &readers);
        // A single white texel as the skin leaves the draw colour unchanged.
        const Color texel = Color::White();
        white.SetData(std::span<const Color>(&texel, 1));
    }
    // The destructor body runs before the members are destroyed, so the host and the device are
    // still there.
    ~ModelGL() override { batches.Dispose(); }

    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before anything loads it. The folder must exist already, and binary mode keeps the bytes
    // from being translated.
    void Save(const std::string& name, const std::vector<uint8_t>& bytes)
    {
        std::ofstream(dir.Path() / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    RiggedModel& Small()
    {
        RiggedModel& model = content->Load<RiggedModel>("Models/Small");
        model.SetSkin(&white);
        return model;
    }
    // Returns the projection for the target, so the target has to be bound before the matrix is
    // updated.
    Framework::Matrix BeginTarget()
    {
        device.SetRenderTarget(&target);
        device.Clear(Framework::ClearOptions::All, Color::Transparent(), 1.0f, 0);
        device.SetBlendState(Framework::BlendState::Opaque());
        device.SetDepthStencilState(Framework::DepthStencilState::Default());
        device.SamplerStates()[0] = Framework::SamplerState::PointClamp();
        // Deliberately differs from the culling state that a test expects after Draw, which proves
        // that Draw sets its own.
        device.SetRasterizerState(Framework::RasterizerState::CullNone());
        batches.UpdateRenderTargetMatrix();
        return batches.Matrix();
    }
    // Unbinds the target before reading it back.
    std::vector<Color> EndTarget()
    {
        device.SetRenderTarget(nullptr);
        return Graphics::GLTesting::Read(target);
    }
};

// Shoulder turned up by a quarter turn, so the arm points along the model's y.
AnimationClipData RaiseArm()
{
    AnimationClipData clip;
    clip.name = "raise";
    clip.duration = 1.0;
    // 1.5707964 is a quarter turn in radians. The translation repeats the shoulder's bind offset,
    // so only the rotation changes, and the single key holds at any time.
    clip.bones = {{"rig:LeftShoulder", {Key(0.0, AboutZ(1.5707964f), {1, 0, 0})}}};
    return clip;
}

} // namespace

TEST_F(ModelGL, TheDrawnModelCoversTheBoxItsSkeletonComputes)
{
    RiggedModel& model = Small();
    AnimatedSkeleton skeleton(model);
    const AnimationClipData clip = RaiseArm();
    // This is the skeleton's first clip, so the pose applies at once in spite of the 0.25
    // transition.
    skeleton.PlayNewAnimation(clip, 0.0, 0.25f);
    skeleton.ComputeAnimation(0.0, 0.0);

    const Framework::Matrix projection = BeginTarget();
    const Vector3 position(30, 40, 0);
    // A tilt of 0.3 radians makes the edges slanted, so the box has to come from the turned
    // vertices.
    const Quaternion turn = Quaternion::CreateFromAxisAngle({0, 0, 1}, 0.3f);
    skeleton.Draw(AnimatedSkeleton::ALL_MESHES_INDEX, projection, position, turn, Color(255, 128, 0, 255));
    EXPECT_EQ(device.RasterizerState(), Framework::RasterizerState::CullCounterClockwise());
    const std::vector<Color> drawn = EndTarget();
    std::vector<Framework::Vector2> points;
    const Engine::AABB box =
        skeleton.ComputeAnimationAABB(AnimatedSkeleton::ALL_MESHES_INDEX, projection, position, turn, &points);
    // Two meshes of one quad each give eight projected vertices.
    EXPECT_EQ(points.size(), 8u);
    const PixelBox covered = Covered(drawn);
    ASSERT_FALSE(covered.Empty()) << Graphics::GLTesting::Describe(drawn, size);
    ExpectWithinAPixel(box, covered);
    // The raised arm reaches above the body (y grows downward on the target).
    EXPECT_LT(covered.minY, 40 - 16 - 4);
    // The colour arrives as red, green and blue in [0, 1].
    const Color centre = drawn[static_cast<size_t>(33 * size + 30)];
    EXPECT_EQ(centre.R, 255);
    // 128 passes through a float in [0, 1] and back, so rounding may move it by one.
    EXPECT_NEAR(centre.G, 128, 1);
    EXPECT_EQ(centre.B, 0);
}

TEST_F(ModelGL, ATurnedOffArmLeavesNoPixelsAndDoesNotGrowTheBox)
{
    RiggedModel& model = Small();
    AnimatedSkeleton skeleton(model);
    skeleton.ComputeAnimation(0.0, 0.0);
    const Framework::Matrix projection = BeginTarget();
    const Vector3 position(32, 40, 0);
    // Mesh 0 is the body, drawn first to get a reference without the arm.
    skeleton.Draw(0, projection, position, Quaternion::Identity(), Color::White());
    const PixelBox bodyOnly = Covered(EndTarget());
    // The body quad, 8 × 16 pixels turned a half turn about the view axis: above and around (32, 40).
    EXPECT_EQ(bodyOnly.minX, 28);
    // Half the width is 0.5 × 8 = 4, so x runs from 28 to 36. The height is 2 × 8 = 16, so y runs
    // from 24 to 40. Whole-pixel edges allow exact comparison here.
    EXPECT_EQ(bodyOnly.maxX, 36);
    EXPECT_EQ(bodyOnly.minY, 24);
    EXPECT_EQ(bodyOnly.maxY, 40);

    skeleton.TurnBoneOff("rig:LeftShoulder");
    // The pose is computed again so that the skin matrices take in the bone that was turned off.
    skeleton.ComputeAnimation(0.0, 0.0);
    BeginTarget();
    // All meshes are submitted, but the arm's vertices are bound to slot 2, whose matrix is NaN,
    // so its triangles cover nothing.
    skeleton.Draw(AnimatedSkeleton::ALL_MESHES_INDEX, projection, position, Quaternion::Identity(), Color::White());
    const PixelBox covered = Covered(EndTarget());
    EXPECT_EQ(covered.minX, bodyOnly.minX);
    EXPECT_EQ(covered.maxX, bodyOnly.maxX);
    EXPECT_EQ(covered.minY, bodyOnly.minY);
    EXPECT_EQ(covered.maxY, bodyOnly.maxY);
    // The CPU box must leave out the NaN vertices as well, or it would no longer match the body.
    const Engine::AABB box = skeleton.ComputeAnimationAABB(AnimatedSkeleton::ALL_MESHES_INDEX, projection, position,
                                                           Quaternion::Identity(), nullptr);
    ExpectWithinAPixel(box, covered);
}

TEST_F(ModelGL, TheGraphDrawsThroughTheBatchTransformAtItsPosition)
{
    RiggedModel& model = Small();
    TestSupport::ManualEngineTime clock;
    Engine::EngineRandom random(3);
    Animation::AnimationGame world(clock, random);
    SkeletalAnimation animation;
    animation.clips = {RaiseArm()};
    Animation::Animation3DNode node(world, animation);
    Animation::Animation3DSystem system(world, model, node);

    BeginTarget();
    system.Draw(Animation::AnimationBatches::Of(batches), {20, 50}, {1, 0}, 1.0f, 1.0f);
    const PixelBox firstMesh = Covered(EndTarget());
    // Skin 0: the body alone, around (20, 50).
    EXPECT_EQ(firstMesh.minX, 16);
    // Half the body's width, 4 pixels, to the right of x = 20; its top is 16 pixels above y = 50,
    // at 34.
    EXPECT_EQ(firstMesh.maxX, 24);
    EXPECT_EQ(firstMesh.minY, 34);
    EXPECT_EQ(firstMesh.maxY, 50);

    // With -1 the arm is drawn along with the body, so the covered area has to reach higher than
    // before.
    system.SetSkin(-1);
    BeginTarget();
    const auto at = Animation::AnimationBatches::Of(batches);
    system.Draw(at, {20, 50}, 0.4f, 0.2f, Color::White());
    const PixelBox covered = Covered(EndTarget());
    // Takes the same position and angles as the draw call above; otherwise the two boxes could not
    // be compared.
    const Engine::AABB box = system.ComputeAnimationAABB(at, {20, 50}, 0.4f, 0.2f, nullptr);
    ExpectWithinAPixel(box, covered);
    EXPECT_LT(covered.minY, firstMesh.minY);
}

TEST_F(ModelGL, APartInAnotherLayoutIsRefusedAndAnEffectWithoutBonesOrTextureDraws)
{
    RiggedModel& model = Small();
    std::vector<ModelMesh> meshes(1);
    meshes[0].name = "odd";
    ModelMeshPart part;
    // This layout has only a position and a colour, with no bone indices or weights to skin by.
    part.vertexBuffer = std::make_unique<Framework::VertexBuffer>(device, Framework::VertexPositionColor::Declaration(), 3);
    part.numVertices = 3;
    meshes[0].parts.push_back(std::move(part));
    RiggedModel odd(device, *content, {0}, std::make_unique<Model>(model.UnderlyingModel().Bones(), std::move(meshes)),
                    {1, 1, 1});
    // One matrix for each of the rig's four slots; the plain model further down uses them too.
    const std::vector<Framework::Matrix> identity(4, Framework::Matrix::Identity());
    try {
        odd.ComputeAnimationAABB(0, Framework::Matrix::Identity(), identity, nullptr);
        // FAIL returns from the test, so reaching this line means that the mismatch was not
        // refused.
        FAIL();
    } catch (const Engine::ArgumentException& e) {
        EXPECT_STREQ(e.what(), "Vertex declaration mismatch.");
    }

    // 65 is one more than the effect's 64 bones, the smallest number that must be refused.
    std::vector<ModelBone> many(65);
    std::vector<int32_t> slots(65);
    for (int i = 0; i < 65; ++i) {
        many[static_cast<size_t>(i)].name = "b" + std::to_string(i);
        slots[static_cast<size_t>(i)] = i;
    }
    try {
        RiggedModel tooMany(device, *content, slots, std::make_unique<Model>(std::move(many), std::vector<ModelMesh>()),
                            {1, 1, 1});
        FAIL() << "65 slots were taken by an effect of 64 bones";
    } catch (const Engine::ArgumentException& e) {
        EXPECT_NE(std::string(e.what()).find("65 skinning slots"), std::string::npos) << e.what();
    }

    // Replaces the temporary shader with one that has neither a bone array nor a texture. Setting
    // a skin and passing bone matrices must still work when the effect has no parameter for them.
    std::ofstream(dir.Path() / "Effects" / "Models" / "DefaultModel.glsl", std::ios::trunc)
        << "#common\nuniform mat4 WorldView;\nuniform mat4 Projection;\nuniform vec3 Color;\n#vertex\n"
           "in vec4 inPosition;\nvoid VertexMain() { gl_Position = Projection * (WorldView * inPosition); }\n"
           "#fragment\nout vec4 outColor;\nvoid FragmentMain() { outColor = vec4(Color, 1.0); }\n";
    // A new content manager loads the replaced shader; the fixture's own has already loaded the
    // model with the first one.
    Framework::ContentManager plainContent(dir.Path().string(), &device, &readers);
    RiggedModel& plain = plainContent.Load<RiggedModel>("Models/Small");
    plain.SetSkin(&white);
    const Framework::Matrix projection = BeginTarget();
    plain.Draw({32, 40, 0}, Quaternion::Identity(), projection, Color(0, 0, 255, 255), identity);
    const std::vector<Color> drawn = EndTarget();
    EXPECT_FALSE(Covered(drawn).Empty());
    // Row 30 is 10 pixels above the position at y = 40, inside the body's rows 24 to 39. The
    // colour comes straight from the draw call.
    EXPECT_EQ(drawn[static_cast<size_t>(30 * size + 32)], Color(0, 0, 255, 255));
}

TEST_F(ModelGL, ModelsAndClipsLoadThroughTheContentManager)
{
    SkeletalAnimation animation;
    animation.clips = {RaiseArm()};
    Framework::ContentWriter out;
    SkeletalAnimationReader::Write(out, animation);
    std::filesystem::create_directories(dir.Path() / "Animations" / "Clips");
    Save("Animations/Clips/Raise.skanim", out.Data());
    Framework::ContentWriter single;
    AnimationClipDataReader::Write(single, animation.clips[0]);
    // Both files share the base name Raise and differ in extension, so the type asked for in Load
    // decides which one is read.
    Save("Animations/Clips/Raise.clip", single.Data());

    RiggedModel& model = Small();
    // Meshes are numbered in file order, the arm being second; a name that is not found gives -1.
    EXPECT_EQ(model.GetMeshIndex("LeftHand_GenericHuman.004"), 1);
    EXPECT_EQ(model.GetMeshIndex("Head_GenericHuman"), -1);
    ASSERT_NE(model.GetBone("rig:Hips"), nullptr);
    // Parent 0 is the root node, so the hierarchy survives writing and reading.
    EXPECT_EQ(model.GetBone("rig:Hips")->parent, 0);
    EXPECT_EQ(model.Scale(), Vector3(8, 8, 8));
    EXPECT_EQ(content->Load<SkeletalAnimation>("Animations/Clips/Raise").clips.at(0).name, "raise");
    EXPECT_EQ(content->Load<AnimationClipData>("Animations/Clips/Raise").bones.at(0).name, "rig:LeftShoulder");

    // Six bytes are far too few for a model. The load has to throw, and the message has to name
    // the asset so that the broken file can be found.
    Save("Models/Broken.rmodel", {'V', 'R', 'M', 'D', 1, 0});
    try {
        content->Load<RiggedModel>("Models/Broken");
        FAIL();
    } catch (const Framework::ContentLoadException& e) {
        EXPECT_NE(std::string(e.what()).find("Models/Broken"), std::string::npos);
    }
}
