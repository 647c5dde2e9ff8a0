/*
 * Reads and writes three binary content formats: rigged models, single animation clips and lists
 * of clips. For a model, ReadPayload turns the bytes into plain data, checking it on the way, and
 * Read then puts that data on the graphics device. A list of clips is read by calling the clip
 * reader repeatedly. The writers put out the same fields in the same order, so a change to a
 * layout has to be made on both sides and in the minimum sizes below. RegisterModelReaders ties
 * each format to its file extension.
 */
#include "models/ModelContentReaders.h"

#include "ContentManager.h"

#include <cmath>
#include <string>
#include <unordered_set>

namespace Zividuz::Graphics3D {

using Framework::ContentReader;
using Framework::ContentWriter;
using Framework::Matrix;
using Framework::Quaternion;
using Framework::Vector2;
using Framework::Vector3;

namespace {

// The minimum sizes below go to ReadCount, so that a count is held against the bytes that remain
// before memory is reserved for it. A bone takes at least 1 + 4 + 64 = 69 bytes, so 690 remaining
// bytes allow no more than 10 bones.
constexpr std::size_t matrixBytes = 16 * 4;
// Taken as the vertex's size in the file too, so the struct must be as large as the fields
// ReadVertex takes in.
constexpr std::size_t vertexBytes = sizeof(RiggedModelVertex);
// A bone: a name of at least its length byte, its parent and its transform.
constexpr std::size_t minBoneBytes = 1 + 4 + matrixBytes;
// A mesh: a name, its parent bone and its part count.
constexpr std::size_t minMeshBytes = 1 + 4 + 4;
// A part: its vertex count and its index count.
constexpr std::size_t minPartBytes = 4 + 4;
// A clip: a name, its duration and its bone count; a clip bone: a name and its key count.
constexpr std::size_t minClipBytes = 1 + 8 + 4;
constexpr std::size_t minClipBoneBytes = 1 + 4;
constexpr std::size_t keyframeBytes = 8 + 16 + 12;

// Reads a float and fails on NaN or infinity, since either would spread through the matrix
// products it enters. The callers use the result without a further test, so they count on Fail not
// returning.
float Finite(ContentReader& input, const std::string& what)
{
    const float v = input.ReadSingle();
    if (!std::isfinite(v))
        input.Fail(what + " is not a finite number");
    return v;
}

double FiniteDouble(ContentReader& input, const std::string& what)
{
    const double v = input.ReadDouble();
    if (!std::isfinite(v))
        input.Fail(what + " is not a finite number");
    return v;
}

Vector3 ReadVector3(ContentReader& input, const std::string& what)
{
    Vector3 v;
    v.X = Finite(input, what);
    v.Y = Finite(input, what);
    v.Z = Finite(input, what);
    return v;
}

Matrix ReadMatrix(ContentReader& input, const std::string& what)
{
    float m[16];
    for (float& f : m)
        f = Finite(input, what);
    return {m[0], m[1], m[2],  m[3],  m[4],  m[5],  m[6],  m[7],
            m[8], m[9], m[10], m[11], m[12], m[13], m[14], m[15]};
}

// Writes row by row, M11 to M14 first. ReadMatrix passes the floats to the Matrix constructor in
// the same sequence, so the two must change together.
void WriteMatrix(ContentWriter& output, const Matrix& m)
{
    for (float f : {m.M11, m.M12, m.M13, m.M14, m.M21, m.M22, m.M23, m.M24, m.M31, m.M32, m.M33, m.M34, m.M41,
                    m.M42, m.M43, m.M44})
        output.WriteSingle(f);
}

void WriteVector3(ContentWriter& output, Vector3 v)
{
    output.WriteSingle(v.X);
    output.WriteSingle(v.Y);
    output.WriteSingle(v.Z);
}

std::string Quoted(const std::string& s) { return "\"" + s + "\""; }

RiggedModelVertex ReadVertex(ContentReader& input, const std::string& where, std::size_t slotCount)
{
    RiggedModelVertex v;
    v.Position = ReadVector3(input, where + " position");
    for (uint8_t& index : v.BlendIndices) {
        index = input.ReadByte();
        // A blend index picks a skinning slot, not a bone: with 30 slots, 0 to 29 pass. An index
        // whose weight is 0 is checked as well, because ComputeAnimationAABB looks up its matrix
        // whatever the weight.
        if (index >= slotCount)
            input.Fail(where + " blend index " + std::to_string(index) + " is not below the skinning-slot count " +
                       std::to_string(slotCount));
    }
    for (float& weight : v.BlendWeight)
        weight = Finite(input, where + " blend weight");
    v.Normal = ReadVector3(input, where + " normal");
    v.TextureCoordinate.X = Finite(input, where + " texture coordinate");
    v.TextureCoordinate.Y = Finite(input, where + " texture coordinate");
    return v;
}

// Reads the bones before the meshes, so that a mesh's parent bone can be checked as soon as it is
// read. The slot count comes from the caller, as the bound for the vertices' blend indices.
ModelData ReadModelSection(ContentReader& input, std::size_t slotCount)
{
    ModelData model;
    const std::size_t boneCount = input.ReadCount(minBoneBytes);
    model.bones.reserve(boneCount);
    std::unordered_set<std::string> boneNames;
    for (std::size_t i = 0; i < boneCount; ++i) {
        ModelBone bone;
        bone.name = input.ReadString();
        const std::string where = "bone " + std::to_string(i) + " " + Quoted(bone.name);
        // RiggedModel finds bones by name and its constructor throws on a repeat; failing here
        // also tells which bone of the file repeats the name.
        if (!boneNames.insert(bone.name).second)
            input.Fail(where + ": the bone name is repeated");
        bone.parent = input.ReadInt32();
        // A parent must come earlier in the list, so the hierarchy has no cycles and a single pass
        // from first to last meets a parent before its children. Bone 0 can only have -1; bone 3
        // can have -1, 0, 1 or 2.
        if (bone.parent < -1 || bone.parent >= static_cast<int32_t>(i))
            input.Fail(where + ": parent index " + std::to_string(bone.parent) +
                       " is neither -1 nor below the bone's own index");
        bone.transform = ReadMatrix(input, where + " transform");
        model.bones.push_back(std::move(bone));
    }

    const std::size_t meshCount = input.ReadCount(minMeshBytes);
    model.meshes.reserve(meshCount);
    std::unordered_set<std::string> meshNames;
    for (std::size_t i = 0; i < meshCount; ++i) {
        ModelData::Mesh mesh;
        mesh.name = input.ReadString();
        const std::string where = "mesh " + std::to_string(i) + " " + Quoted(mesh.name);
        if (!meshNames.insert(mesh.name).second)
            input.Fail(where + ": the mesh name is repeated");
        mesh.parentBone = input.ReadInt32();
        // Unlike a bone, a mesh must have a parent, so a file without bones cannot hold a mesh.
        if (mesh.parentBone < 0 || static_cast<std::size_t>(mesh.parentBone) >= boneCount)
            input.Fail(where + ": parent bone " + std::to_string(mesh.parentBone) + " is not one of the " +
                       std::to_string(boneCount) + " bones");
        const std::size_t partCount = input.ReadCount(minPartBytes);
        mesh.parts.reserve(partCount);
        for (std::size_t p = 0; p < partCount; ++p) {
            const std::string partWhere = where + " part " + std::to_string(p);
            ModelData::Part part;
            // The upper limit follows from the 16-bit indices: they reach 65535, so 65536 vertices
            // are as many as they can address. This count does not go through ReadCount, hence the
            // separate RequireBytes before the reserve.
            const int32_t vertexCount = input.ReadInt32();
            if (vertexCount < 0 || vertexCount > RiggedModelContentReader::maxPartVertices)
                input.Fail(partWhere + ": vertex count " + std::to_string(vertexCount) + " is not in 0 to " +
                           std::to_string(RiggedModelContentReader::maxPartVertices));
            input.RequireBytes(static_cast<std::size_t>(vertexCount), vertexBytes, partWhere + " vertices");
            part.vertices.reserve(static_cast<std::size_t>(vertexCount));
            for (int32_t v = 0; v < vertexCount; ++v)
                part.vertices.push_back(ReadVertex(input, partWhere + " vertex " + std::to_string(v), slotCount));
            const std::size_t indexCount = input.ReadCount(2);
            // Model's constructor divides the index count by 3 to get the triangles, so with 7
            // indices the last one would be dropped unnoticed.
            if (indexCount % 3 != 0)
                input.Fail(partWhere + ": index count " + std::to_string(indexCount) + " is not a multiple of 3");
            part.indices.reserve(indexCount);
            for (std::size_t k = 0; k < indexCount; ++k) {
                const uint16_t index = input.ReadUInt16();
                // Keeps the index inside this part's own vertex buffer. A part with no vertices
                // can therefore only have an empty index list.
                if (index >= static_cast<uint32_t>(vertexCount))
                    input.Fail(partWhere + ": index " + std::to_string(index) + " is not below the vertex count " +
                               std::to_string(vertexCount));
                part.indices.push_back(index);
            }
            mesh.parts.push_back(std::move(part));
        }
        model.meshes.push_back(std::move(mesh));
    }
    return model;
}

} // namespace

// Reads a whole model file into plain data without using a device. The slot map comes before the
// model section, so its entries can only be checked at the end, once the bone count is known.
RiggedModelContentReader::Payload RiggedModelContentReader::ReadPayload(ContentReader& input)
{
    const auto head = input.ReadBytes(magic.size());
    if (!std::equal(head.begin(), head.end(), magic.begin()))
        input.Fail("not a rigged model file (wrong magic)");
    const uint16_t fileVersion = input.ReadUInt16();
    if (fileVersion != version)
        input.Fail("rigged model version " + std::to_string(fileVersion) + " (this game reads version " +
                   std::to_string(version) + ")");

    Payload payload;
    const uint32_t slotCount = input.ReadUInt32();
    // A slot takes 4 bytes. Without this test a 32-bit count of up to about 4 billion would go
    // straight to reserve.
    input.RequireBytes(slotCount, 4, "skinning-slot map");
    payload.skinningSlots.reserve(slotCount);
    for (uint32_t i = 0; i < slotCount; ++i)
        payload.skinningSlots.push_back(input.ReadInt32());
    payload.model = ReadModelSection(input, slotCount);
    payload.scale = ReadVector3(input, "scale");

    const std::size_t boneCount = payload.model.bones.size();
    // The skeleton holds one matrix per bone and fills one per slot.
    if (slotCount > boneCount)
        input.Fail("skinning-slot count " + std::to_string(slotCount) + " is more than the bone count " +
                   std::to_string(boneCount));
    // Only the range is tested, so several slots may name the same bone.
    for (uint32_t i = 0; i < slotCount; ++i) {
        const int32_t bone = payload.skinningSlots[i];
        if (bone < 0 || static_cast<std::size_t>(bone) >= boneCount)
            input.Fail("skinning slot " + std::to_string(i) + " names bone " + std::to_string(bone) +
                       ", not one of the " + std::to_string(boneCount) + " bones");
    }
    return payload;
}

// Parses the whole file before building buffers, so a malformed one fails before anything is
// created on the device. The slot map is moved into the model; the vertices and indices are copied
// into the buffers and freed with the payload on return.
std::unique_ptr<RiggedModel> RiggedModelContentReader::Read(ContentReader& input)
{
    Payload payload = ReadPayload(input);
    Framework::ContentManager& content = input.Content();
    Framework::GraphicsDevice* device = content.Device();
    if (!device)
        input.Fail("no graphics device to make the model's buffers on");
    auto model = std::make_unique<Model>(*device, payload.model);
    return std::make_unique<RiggedModel>(*device, content, std::move(payload.skinningSlots), std::move(model),
                                         payload.scale);
}

// Mirrors ReadPayload field for field. The layout has no tags by which a reader could skip a
// field, so one added here must be read at the same place, and version raised so that files of the
// old layout are refused.
void RiggedModelContentReader::Write(ContentWriter& output, const Payload& payload)
{
    output.WriteBytes(magic);
    output.WriteUInt16(version);
    output.WriteUInt32(static_cast<uint32_t>(payload.skinningSlots.size()));
    for (int32_t slot : payload.skinningSlots)
        output.WriteInt32(slot);
    output.WriteInt32(static_cast<int32_t>(payload.model.bones.size()));
    for (const ModelBone& bone : payload.model.bones) {
        output.WriteString(bone.name);
        output.WriteInt32(bone.parent);
        WriteMatrix(output, bone.transform);
    }
    output.WriteInt32(static_cast<int32_t>(payload.model.meshes.size()));
    for (const ModelData::Mesh& mesh : payload.model.meshes) {
        output.WriteString(mesh.name);
        output.WriteInt32(mesh.parentBone);
        output.WriteInt32(static_cast<int32_t>(mesh.parts.size()));
        for (const ModelData::Part& part : mesh.parts) {
            output.WriteInt32(static_cast<int32_t>(part.vertices.size()));
            for (const RiggedModelVertex& v : part.vertices) {
                WriteVector3(output, v.Position);
                for (uint8_t index : v.BlendIndices)
                    output.WriteByte(index);
                for (float weight : v.BlendWeight)
                    output.WriteSingle(weight);
                WriteVector3(output, v.Normal);
                output.WriteSingle(v.TextureCoordinate.X);
                output.WriteSingle(v.TextureCoordinate.Y);
            }
            output.WriteInt32(static_cast<int32_t>(part.indices.size()));
            for (uint16_t index : part.indices)
                output.WriteUInt16(index);
        }
    }
    WriteVector3(output, payload.scale);
}

// Reads one clip from the current position and stops just past its last key, which lets
// SkeletalAnimationReader call it again for the next one. Bones are identified by name rather than
// index, and keys stay in file order. A duration of 0 is accepted.
AnimationClipData AnimationClipDataReader::ReadPayload(ContentReader& input)
{
    AnimationClipData clip;
    clip.name = input.ReadString();
    const std::string where = "clip " + Quoted(clip.name);
    clip.duration = FiniteDouble(input, where + " duration");
    if (clip.duration < 0.0)
        input.Fail(where + ": negative duration");
    const std::size_t boneCount = input.ReadCount(minClipBoneBytes);
    clip.bones.reserve(boneCount);
    for (std::size_t i = 0; i < boneCount; ++i) {
        AnimationClipData::BoneReference bone;
        bone.name = input.ReadString();
        const std::string boneWhere = where + " bone " + Quoted(bone.name);
        const std::size_t keyCount = input.ReadCount(keyframeBytes);
        bone.keyframes.reserve(keyCount);
        for (std::size_t k = 0; k < keyCount; ++k) {
            const std::string keyWhere = boneWhere + " key " + std::to_string(k);
            AnimationClipData::Keyframe key;
            key.time = FiniteDouble(input, keyWhere + " time");
            key.rotation.X = Finite(input, keyWhere + " rotation");
            key.rotation.Y = Finite(input, keyWhere + " rotation");
            key.rotation.Z = Finite(input, keyWhere + " rotation");
            key.rotation.W = Finite(input, keyWhere + " rotation");
            key.translation = ReadVector3(input, keyWhere + " translation");
            bone.keyframes.push_back(key);
        }
        clip.bones.push_back(std::move(bone));
    }
    return clip;
}

void AnimationClipDataReader::Write(ContentWriter& output, const AnimationClipData& clip)
{
    output.WriteString(clip.name);
    output.WriteDouble(clip.duration);
    output.WriteInt32(static_cast<int32_t>(clip.bones.size()));
    for (const auto& bone : clip.bones) {
        output.WriteString(bone.name);
        output.WriteInt32(static_cast<int32_t>(bone.keyframes.size()));
        for (const auto& key : bone.keyframes) {
            output.WriteDouble(key.time);
            for (float f : {key.rotation.X, key.rotation.Y, key.rotation.Z, key.rotation.W})
                output.WriteSingle(f);
            WriteVector3(output, key.translation);
        }
    }
}

// The list has no magic or version: it starts at once with the clip count. A clip takes at least 1
// + 8 + 4 = 13 bytes, which bounds that count.
std::unique_ptr<SkeletalAnimation> SkeletalAnimationReader::Read(ContentReader& input)
{
    auto animation = std::make_unique<SkeletalAnimation>();
    const std::size_t clipCount = input.ReadCount(minClipBytes);
    animation->clips.reserve(clipCount);
    for (std::size_t i = 0; i < clipCount; ++i)
        animation->clips.push_back(AnimationClipDataReader::ReadPayload(input));
    return animation;
}

// Hands the clips to the single-clip writer, so a clip has the same bytes in a list as in a file
// of its own.
void SkeletalAnimationReader::Write(ContentWriter& output, const SkeletalAnimation& animation)
{
    output.WriteInt32(static_cast<int32_t>(animation.clips.size()));
    for (const auto& clip : animation.clips)
        AnimationClipDataReader::Write(output, clip);
}

void RegisterModelReaders(Framework::ContentReaderRegistry& registry)
{
    registry.Register<RiggedModel>(RiggedModelContentReader::extension, &RiggedModelContentReader::Read);
    registry.Register<SkeletalAnimation>(SkeletalAnimationReader::extension, &SkeletalAnimationReader::Read);
    // ReadPayload returns the clip by value, while the other two readers return a unique_ptr, so
    // the lambda moves the clip to the heap to give the registry the same form.
    registry.Register<AnimationClipData>(AnimationClipDataReader::extension, [](ContentReader& input) {
        return std::make_unique<AnimationClipData>(AnimationClipDataReader::ReadPayload(input));
    });
}

} // namespace Zividuz::Graphics3D
