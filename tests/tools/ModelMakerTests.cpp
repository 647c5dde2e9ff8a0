/*
 * Compiles JSON model sources into a model, a texture and animation clips. The stored humanoid is
 * compared byte for byte, then read back through the game's content reader and posed, which checks
 * the data where it is used. The last test feeds in small faulty sources and looks for the part of
 * the message that tells where the fault lies.
 */
#include "ContentReader.h"
#include "FontBaker.h"
#include "ModelMaker.h"
#include "TestSupport.h"
#include "models/AnimatedSkeleton.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <set>

using namespace ModelMaker;
using namespace Zividuz::Graphics3D;

namespace {

std::filesystem::path HumanoidSource() { return TestSupport::SourceDir() / "tools" / "modelmaker" / "Humanoid.json"; }

// Runs parsing and compiling together, so a fault found at either stage is returned as text. The
// fixed text for success matches none of the expected messages, so a source that is wrongly
// accepted fails the test.
std::string CompileError(const std::string& json)
{
    try {
        Compile(ParseSource(json, "test.json"));
    } catch (const std::exception& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(ModelMaker, TheHumanoidMatchesTheCheckedInContentAndCompilesIdentically)
{
    const CompiledModel first = Compile(ReadSource(HumanoidSource()));
    const CompiledModel second = Compile(ReadSource(HumanoidSource()));
    // Two separate reads and compiles must agree before a difference from the stored files can
    // mean stale content.
    EXPECT_EQ(first.model, second.model);
    EXPECT_EQ(first.png, second.png);
    const auto content = TestSupport::SourceDir() / "Content";
    EXPECT_EQ(first.model, FontBaker::ReadFile(content / "Models" / "Humanoid.rmodel")) << "re-run scripts/make-models";
    EXPECT_EQ(first.png, FontBaker::ReadFile(content / "Models" / "Humanoid.png")) << "re-run scripts/make-models";
    // The loop below visits only the clips that were compiled, so a dropped clip would go
    // unnoticed without this count.
    ASSERT_EQ(first.clips.size(), 4u);
    for (const auto& [name, bytes] : first.clips)
        EXPECT_EQ(bytes, FontBaker::ReadFile(content / "Animations" / "Clips" / (name + ".skanim")))
            << name << ": re-run scripts/make-models";
}

TEST(ModelMaker, TheHumanoidHasTheSkeletonMeshesAndClipsTheBakerNames)
{
    const CompiledModel compiled = Compile(ReadSource(HumanoidSource()));
    Framework::ContentReader input(compiled.model, "Models/Humanoid");
    // Reading the compiled bytes back checks what the game would load, not the compiler's own
    // structures.
    const auto payload = RiggedModelContentReader::ReadPayload(input);
    std::set<std::string> bones;
    // Bones go into a set and are looked up by name, so their order is free and extra ones are
    // allowed. Meshes below must match in number and order, and clips in their exact names.
    for (const auto& bone : payload.model.bones)
        bones.insert(bone.name);
    for (const char* name : {"RootNode", "rig:Hips", "rig:Spine", "rig:Neck", "rig:Head", "rig:LeftShoulder",
                             "rig:LeftArm", "rig:LeftForeArm", "rig:LeftHand", "rig:RightShoulder", "rig:RightArm",
                             "rig:RightForeArm", "rig:RightHand", "rig:LeftUpLeg", "rig:LeftLeg", "rig:LeftFoot",
                             "rig:RightUpLeg", "rig:RightLeg", "rig:RightFoot"})
        EXPECT_TRUE(bones.count(name)) << name;
    std::vector<std::string> meshes;
    for (const auto& mesh : payload.model.meshes)
        meshes.push_back(mesh.name);
    EXPECT_EQ(meshes, (std::vector<std::string>{"Head_GenericHuman", "Torso_GenericHuman.002",
                                                "LeftHand_GenericHuman.004", "RightHand_GenericHuman.003",
                                                "Legs_GenericHuman.001"}));
    std::set<std::string> clips;
    for (const auto& clip : compiled.clips)
        clips.insert(clip.first);
    EXPECT_EQ(clips, (std::set<std::string>{"idle", "walk", "picking_up", "blend"}));

    // Posed at its bind pose the model stands on y = 0 and reaches 18 units up.
    AnimatedSkeleton skeleton(payload.model.bones, payload.skinningSlots);
    skeleton.ComputeAnimation(0.0, 0.0);
    // The extremes start far beyond the opposite ends, so the first vertex replaces both.
    float minY = 1e9f, maxY = -1e9f;
    for (const auto& mesh : payload.model.meshes)
        for (const auto& v : mesh.parts[0].vertices) {
            // Blends the four bone matrices by weight, starting from a default Matrix that must be
            // all zeros for the sum to be right. With weights 1, 0, 0, 0 the result is simply the
            // first bone's matrix.
            Framework::Matrix skin;
            for (int k = 0; k < 4; ++k)
                skin = skin + skeleton.Skeleton()[v.BlendIndices[static_cast<size_t>(k)]] * v.BlendWeight[static_cast<size_t>(k)];
            const float y = Framework::Vector3::Transform(v.Position, skin).Y;
            minY = std::min(minY, y);
            maxY = std::max(maxY, y);
        }
    EXPECT_NEAR(minY, 0.0f, 1e-4f);
    EXPECT_NEAR(maxY, 18.0f, 1e-4f);

    int w = 0, h = 0, channels = 0;
    stbi_uc* pixels = stbi_load_from_memory(compiled.png.data(), static_cast<int>(compiled.png.size()), &w, &h,
                                            &channels, 4);
    // Has to stop the test on failure, because the pixels are read directly below.
    ASSERT_NE(pixels, nullptr);
    EXPECT_EQ(w, 16);
    EXPECT_EQ(pixels[3], 255);
    stbi_image_free(pixels);
    // The dump gives the bone as an index: the legs hang on bone 1.
    EXPECT_NE(Dump(compiled).find("mesh Legs_GenericHuman.001 on bone 1"), std::string::npos);
}

TEST(ModelMaker, SourceFaultsNameWhatIsWrong)
{
    // These two fragments are valid members without the outer braces, so each case can join them
    // and add a single fault of its own.
    const std::string bones = R"("bones": [{"name": "RootNode"}, {"name": "rig:Hips", "parent": "RootNode"}])";
    const std::string region = R"("regions": [{"name": "skin", "rect": [0, 0, 4, 4], "color": [1, 2, 3, 255]}])";
    // The parent b is not among the bones, and the message must name both the child and the
    // missing parent.
    EXPECT_NE(CompileError(R"({"name": "M", "bones": [{"name": "a", "parent": "b"}]})").find("bone \"a\": no bone \"b\""),
              std::string::npos);
    // The box's min has two numbers instead of three. The expected text names the mesh and the
    // corner, which is what someone editing the source needs to find it.
    EXPECT_NE(CompileError("{\"name\": \"M\", " + bones + ", " + region +
                           R"(, "meshes": [{"name": "x", "bone": "rig:Hips", "boxes": [{"bone": "rig:Hips",
                                "min": [0, 0], "max": [1, 1, 1], "region": "skin"}]}]})")
                  .find("mesh \"x\" box min needs three finite numbers"),
              std::string::npos);
    // Key times must rise within a bone, so the key at 0.25 after the one at 0.5 is refused; the
    // message prints the time with four decimals.
    EXPECT_NE(CompileError("{\"name\": \"M\", " + bones +
                           R"(, "clips": [{"name": "c", "duration": 1, "bones": [{"bone": "rig:Hips",
                                "keys": [{"time": 0.5}, {"time": 0.25}]}]}]})")
                  .find("clip \"c\" bone \"rig:Hips\" key at 0.2500"),
              std::string::npos);
    // Everything is well formed here, but the box refers to a region called hair while only skin
    // is defined.
    EXPECT_NE(CompileError("{\"name\": \"M\", " + bones + ", " + region +
                           R"(, "meshes": [{"name": "x", "bone": "rig:Hips", "boxes": [{"bone": "rig:Hips",
                                "min": [0, 0, 0], "max": [1, 1, 1], "region": "hair"}]}]})")
                  .find("no region \"hair\""),
              std::string::npos);
    // The JSON breaks off inside the bones list. No model part can be named yet, so the message
    // must carry the source name that was handed to ParseSource.
    EXPECT_NE(CompileError("{\"name\": \"M\", \"bones\": [").find("test.json"), std::string::npos);
}
