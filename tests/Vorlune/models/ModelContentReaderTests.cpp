/*
 * Checks the binary readers for rigged models and animation clips against the matching writers.
 * Valid data is written to memory, read back and compared; then the bytes or single fields are
 * spoiled, and the reader must throw a ContentLoadException whose text says what is wrong. The
 * writers accept inconsistent values, so the checks rest with the readers. The model cases start
 * from a fresh small rig, which keeps one fault from hiding another.
 */
#include "ContentLoadException.h"
#include "ModelTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <limits>

using namespace Zividuz::Graphics3D;
using namespace Zividuz::Graphics3D::Testing;
using Payload = RiggedModelContentReader::Payload;

namespace {

// The asset name passed here is what the tests look for in the error texts.
Payload ReadModel(const std::vector<uint8_t>& bytes)
{
    Framework::ContentReader input(bytes, "Models/Test");
    return RiggedModelContentReader::ReadPayload(input);
}

// A read that succeeds gives a text matching none of the expected fragments, so a check the reader
// lacks fails the test. An exception of another type is not caught and fails it too.
std::string ModelError(const std::vector<uint8_t>& bytes)
{
    try {
        ReadModel(bytes);
    } catch (const Framework::ContentLoadException& e) {
        return e.what();
    }
    return "(no error)";
}

} // namespace

TEST(RiggedModelReader, ReadsBackWhatWasWrittenInOrder)
{
    Payload written = SmallRig();
    // Three different values, so swapped axes would be noticed; all three are exact in a float and
    // can be compared with ==.
    written.scale = {0.5f, 0.25f, 2.0f};
    const Payload read = ReadModel(Bytes(written));
    EXPECT_EQ(read.skinningSlots, written.skinningSlots);
    ASSERT_EQ(read.model.bones.size(), 4u);
    EXPECT_EQ(read.model.bones[2].name, "rig:LeftShoulder");
    EXPECT_EQ(read.model.bones[2].parent, 1);
    EXPECT_EQ(read.model.bones[1].transform, Matrix::CreateTranslation(0, 1, 0));
    ASSERT_EQ(read.model.meshes.size(), 2u);
    EXPECT_EQ(read.model.meshes[1].name, "LeftHand_GenericHuman.004");
    EXPECT_EQ(read.model.meshes[1].parentBone, 2);
    const auto& part = read.model.meshes[1].parts.at(0);
    EXPECT_EQ(part.indices, (std::vector<uint16_t>{0, 1, 2, 0, 2, 3}));
    ASSERT_EQ(part.vertices.size(), 4u);
    EXPECT_EQ(part.vertices[2].Position, Vector3(2.5f, 1.5f, 0.0f));
    EXPECT_EQ(part.vertices[2].BlendIndices[0], 2);
    EXPECT_EQ(part.vertices[2].BlendWeight[0], 1.0f);
    EXPECT_EQ(part.vertices[2].TextureCoordinate, Framework::Vector2(0.5f, 0.5f));
    EXPECT_EQ(read.scale, written.scale);
}

TEST(RiggedModelReader, EveryTruncationFailsNamingTheAsset)
{
    const auto bytes = Bytes(SmallRig());
    // Tries each proper prefix, from the empty file to one byte short, so a cut inside any field
    // has to be reported, never read past.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        const std::string error = ModelError(cut);
        EXPECT_NE(error.find("Models/Test"), std::string::npos) << n << ": " << error;
    }
}

TEST(RiggedModelReader, InconsistentFilesFailNamingTheField)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // A fragment of the error text, paired with the one change to a valid rig that should cause
    // it.
    struct Case {
        const char* expected;
        std::function<void(Payload&)> change;
    };
    // The rig has 4 bones and 4 skinning slots, so most limits are tested at the first bad value:
    // bone 4, slot count 5, index 4 of 4 vertices. A parent must come before its bone, so bone 1
    // may not name bone 2. A vertex count of 65537 is one more than 16-bit indices can address.
    const Case cases[] = {
        {"parent index 2", [](Payload& p) { p.model.bones[1].parent = 2; }},
        {"parent index -2", [](Payload& p) { p.model.bones[1].parent = -2; }},
        {"bone 3 \"rig:Hips\": the bone name is repeated", [](Payload& p) { p.model.bones[3].name = "rig:Hips"; }},
        {"the mesh name is repeated", [](Payload& p) { p.model.meshes[1].name = p.model.meshes[0].name; }},
        {"parent bone 4", [](Payload& p) { p.model.meshes[0].parentBone = 4; }},
        {"skinning-slot count 5 is more than the bone count 4", [](Payload& p) { p.skinningSlots.push_back(0); }},
        {"skinning slot 1 names bone 4", [](Payload& p) { p.skinningSlots[1] = 4; }},
        {"skinning slot 0 names bone -1", [](Payload& p) { p.skinningSlots[0] = -1; }},
        {"blend index 3 is not below the skinning-slot count 3",
         [](Payload& p) {
             // Dropping one slot leaves 3 slots for 4 bones. Blend index 3 is then the first one
             // out of range, though a bone 3 still exists: the limit is the slot count, not the
             // bone count.
             p.skinningSlots.pop_back();
             p.model.meshes[0].parts[0].vertices[1].BlendIndices[2] = 3;
         }},
        {"index 4 is not below the vertex count 4", [](Payload& p) { p.model.meshes[0].parts[0].indices[5] = 4; }},
        {"index count 4 is not a multiple of 3",
         [](Payload& p) { p.model.meshes[0].parts[0].indices = {0, 1, 2, 3}; }},
        {"bone 1 \"rig:Hips\" transform is not a finite number",
         [nan](Payload& p) { p.model.bones[1].transform.M42 = nan; }},
        {"vertex 2 blend weight is not a finite number",
         [nan](Payload& p) { p.model.meshes[1].parts[0].vertices[2].BlendWeight[3] = nan; }},
        {"scale is not a finite number",
         [](Payload& p) { p.scale.Y = std::numeric_limits<float>::infinity(); }},
        {"vertex count 65537",
         [](Payload& p) { p.model.meshes[0].parts[0].vertices.resize(65537, Vertex({0, 0, 0}, 0)); }},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so changes do not add up.
        Payload payload = SmallRig();
        c.change(payload);
        const std::string error = ModelError(Bytes(payload));
        EXPECT_NE(error.find("Models/Test"), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << c.expected << " / " << error;
    }
}

TEST(RiggedModelReader, RefusesAnotherMagicOrVersion)
{
    auto bytes = Bytes(SmallRig());
    // Byte 4 belongs to the version and byte 0 to the magic. The version stays wrong when the
    // magic is spoiled below, so the second check also shows that the magic is tested first.
    bytes[4] = 2;
    EXPECT_NE(ModelError(bytes).find("version 2"), std::string::npos);
    bytes[0] = 'X';
    EXPECT_NE(ModelError(bytes).find("wrong magic"), std::string::npos);
}

TEST(RiggedModelReader, ASlotCountLargerThanTheFileFailsBeforeAllocating)
{
    auto bytes = Bytes(SmallRig());
    // These four bytes, right after the magic and version, hold the slot count. Set to 0xFF they
    // claim far more slots than the file has bytes for, and the count must be refused before
    // memory is reserved for it.
    for (int i = 6; i < 10; ++i)
        bytes[static_cast<size_t>(i)] = 0xFF;
    EXPECT_NE(ModelError(bytes).find("skinning-slot map"), std::string::npos) << ModelError(bytes);
}

TEST(ClipReaders, ReadBackClipsInOrderAndRefuseBadNumbers)
{
    AnimationClipData clip;
    clip.name = "walk";
    clip.duration = 2.0;
    // A bone without keys is valid and must come back as an empty list, not be dropped.
    clip.bones = {{"rig:Hips", {Key(0.0, AboutZ(0.5f), {1, 2, 3}), Key(1.5, AboutZ(1.0f), {4, 5, 6})}},
                  {"rig:LeftHand", {}}};
    SkeletalAnimation animation;
    // The two clips differ in name alone, so the name at index 1 shows that their order was kept.
    animation.clips = {clip, clip};
    animation.clips[1].name = "idle";
    Framework::ContentWriter out;
    SkeletalAnimationReader::Write(out, animation);
    const auto bytes = out.TakeData();
    Framework::ContentReader input(bytes, "Animations/Clips/Test");
    const auto read = SkeletalAnimationReader::Read(input);
    ASSERT_EQ(read->clips.size(), 2u);
    EXPECT_EQ(read->clips[1].name, "idle");
    EXPECT_EQ(read->clips[0].duration, 2.0);
    ASSERT_EQ(read->clips[0].bones.size(), 2u);
    EXPECT_EQ(read->clips[0].bones[0].name, "rig:Hips");
    EXPECT_TRUE(read->clips[0].bones[1].keyframes.empty());
    const auto& key = read->clips[0].bones[0].keyframes.at(1);
    EXPECT_EQ(key.time, 1.5);
    EXPECT_EQ(key.rotation, AboutZ(1.0f));
    EXPECT_EQ(key.translation, Vector3(4, 5, 6));

    // The same walk over all proper prefixes as for models. An exception of an unrelated type,
    // such as a failed allocation, does not satisfy EXPECT_THROW.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        const std::vector<uint8_t> cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(n));
        Framework::ContentReader partial(cut, "Animations/Clips/Test");
        EXPECT_THROW(SkeletalAnimationReader::Read(partial), Framework::ContentLoadException) << n;
    }

    // Spoils the second key, so the index 1 in the expected message shows that keys are counted
    // from 0 and that the check goes beyond the first one.
    clip.bones[0].keyframes[1].time = std::numeric_limits<double>::quiet_NaN();
    Framework::ContentWriter bad;
    // Writes one clip without the list around it, so ReadPayload below is tested on its own.
    AnimationClipDataReader::Write(bad, clip);
    const auto badBytes = bad.TakeData();
    Framework::ContentReader badInput(badBytes, "Animations/Clips/Bad");
    try {
        AnimationClipDataReader::ReadPayload(badInput);
        FAIL() << "a NaN key time was read";
    } catch (const Framework::ContentLoadException& e) {
        EXPECT_NE(std::string(e.what()).find("Animations/Clips/Bad"), std::string::npos);
        EXPECT_NE(std::string(e.what()).find("bone \"rig:Hips\" key 1 time"), std::string::npos) << e.what();
    }
}
