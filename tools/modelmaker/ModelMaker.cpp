/*
 * Compiles a JSON description of a box model into a binary rigged model, a PNG texture and one
 * binary file per animation clip. ParseSource fills a ModelSource, BuildModel and BuildClips check
 * it and turn names into bone and region data, and Compile serializes both and paints the texture.
 * WriteContent stores the result under a content root, while Dump decodes the same bytes into
 * readable text. Bones are identified by their position in the source list throughout the model,
 * so that order must not change between steps. Bad input ends in a runtime_error that names the
 * offending item.
 */
#include "ModelMaker.h"

#include "ContentReader.h"
#include "ContentWriter.h"
#include "JsonException.h"
#include "JsonSerializer.h"
#include "MathHelper.h"
#include "engine/content/JsonUtils.h"

#include <stb_image_write.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

namespace ModelMaker {

using Framework::Matrix;
using Framework::Quaternion;
using Framework::Vector2;
using Framework::Vector3;
using Zividuz::Graphics3D::AnimationClipData;
using Zividuz::Graphics3D::ModelBone;
using Zividuz::Graphics3D::ModelData;
using Zividuz::Graphics3D::RiggedModelContentReader;
using Zividuz::Graphics3D::RiggedModelVertex;

// An empty parent marks a root bone. Translation and rotation may be left empty, for zero; the
// rotation is in degrees.
void BoneSource::Describe(Reflection::TypeBuilder<BoneSource>& type)
{
    type.Name("ModelMaker.BoneSource", modelMakerModule);
    type.Field("name", &BoneSource::name);
    type.Field("parent", &BoneSource::parent);
    type.Field("translation", &BoneSource::translation);
    type.Field("rotation", &BoneSource::rotation);
}

// The rect is x, y, width, height in pixels, and the color is four channel values that Compile
// clamps to 0 to 255.
void RegionSource::Describe(Reflection::TypeBuilder<RegionSource>& type)
{
    type.Name("ModelMaker.RegionSource", modelMakerModule);
    type.Field("name", &RegionSource::name);
    type.Field("rect", &RegionSource::rect);
    type.Field("color", &RegionSource::color);
}

// An empty blendBone ties the whole box to its bone; otherwise the corners at the low y end are
// shared between the two.
void BoxSource::Describe(Reflection::TypeBuilder<BoxSource>& type)
{
    type.Name("ModelMaker.BoxSource", modelMakerModule);
    type.Field("bone", &BoxSource::bone);
    type.Field("blendBone", &BoxSource::blendBone);
    type.Field("min", &BoxSource::min);
    type.Field("max", &BoxSource::max);
    type.Field("region", &BoxSource::region);
}

// The bone here is the parent of the whole mesh; the vertices are skinned to the bones that the
// boxes name.
void MeshSource::Describe(Reflection::TypeBuilder<MeshSource>& type)
{
    type.Name("ModelMaker.MeshSource", modelMakerModule);
    type.Field("name", &MeshSource::name);
    type.Field("bone", &MeshSource::bone);
    type.Field("boxes", &MeshSource::boxes);
}

// An empty translation keeps the bone's bind translation, while an empty rotation means no
// rotation at all, not the bind rotation.
void KeySource::Describe(Reflection::TypeBuilder<KeySource>& type)
{
    type.Name("ModelMaker.KeySource", modelMakerModule);
    type.Field("time", &KeySource::time);
    type.Field("rotation", &KeySource::rotation);
    type.Field("translation", &KeySource::translation);
}

void BoneKeysSource::Describe(Reflection::TypeBuilder<BoneKeysSource>& type)
{
    type.Name("ModelMaker.BoneKeysSource", modelMakerModule);
    type.Field("bone", &BoneKeysSource::bone);
    type.Field("keys", &BoneKeysSource::keys);
}

// The duration is in seconds and bounds the key times of every bone in the clip.
void ClipSource::Describe(Reflection::TypeBuilder<ClipSource>& type)
{
    type.Name("ModelMaker.ClipSource", modelMakerModule);
    type.Field("name", &ClipSource::name);
    type.Field("duration", &ClipSource::duration);
    type.Field("bones", &ClipSource::bones);
}

// One textureSize serves for both sides, so the texture is square.
void ModelSource::Describe(Reflection::TypeBuilder<ModelSource>& type)
{
    type.Name("ModelMaker.ModelSource", modelMakerModule);
    type.Field("name", &ModelSource::name);
    type.Field("scale", &ModelSource::scale);
    type.Field("textureSize", &ModelSource::textureSize);
    type.Field("bones", &ModelSource::bones);
    type.Field("regions", &ModelSource::regions);
    type.Field("meshes", &ModelSource::meshes);
    type.Field("clips", &ModelSource::clips);
}

namespace {

// Being noreturn, it can end a branch of a function that has to return a value, as in ParseSource.
[[noreturn]] void Fail(const std::string& message) { throw std::runtime_error(message); }

// An empty list means "not given" and yields the fallback; any other length than three, or a NaN
// or infinity, is an error.
Vector3 Three(const std::vector<float>& v, const std::string& what, Vector3 fallback = {})
{
    if (v.empty())
        return fallback;
    if (v.size() != 3 || !std::isfinite(v[0]) || !std::isfinite(v[1]) || !std::isfinite(v[2]))
        Fail(what + " needs three finite numbers");
    return {v[0], v[1], v[2]};
}

// Degrees about x, then y, then z.
Quaternion Rotation(const std::vector<float>& degrees, const std::string& what)
{
    const Vector3 d = Three(degrees, what);
    const auto q = [](Vector3 axis, float deg) {
        return Quaternion::CreateFromAxisAngle(axis, deg * Framework::MathHelper::Pi / 180.0f);
    };
    // The rightmost factor turns first, so the product must stay in z, y, x order to apply x
    // before y before z.
    return q({0, 0, 1}, d.Z) * q({0, 1, 0}, d.Y) * q({1, 0, 0}, d.X);
}

int32_t BoneIndex(const std::map<std::string, int32_t>& bones, const std::string& name, const std::string& where)
{
    const auto it = bones.find(name);
    if (it == bones.end())
        Fail(where + ": no bone \"" + name + "\"");
    return it->second;
}

// A checked rectangle in texture pixels; BuildModel stores one only after it is known to lie
// inside the texture.
struct Region {
    int32_t x, y, w, h;
};

// One face: four corners counter-clockwise seen from outside, two triangles.
void AddBox(ModelData::Part& part, Vector3 lo, Vector3 hi, uint8_t bone, int blendBone, Vector2 uv)
{
    // Center and half size. For lo (0,0,0) and hi (2,4,6) both are (1,2,3); the +z face then puts
    // its corner (-1,-1) at (0,0,6) and its corner (1,1) at (2,4,6).
    const Vector3 c = (lo + hi) * 0.5f;
    const Vector3 e = (hi - lo) * 0.5f;
    struct Face {
        Vector3 n, u, v;
    };
    // u x v = n for every face.
    const Face faces[] = {{{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
                          {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},  {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
                          {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
    const auto scaled = [&](Vector3 axis) { return Vector3(axis.X * e.X, axis.Y * e.Y, axis.Z * e.Z); };
    for (const Face& face : faces) {
        // Each face has four vertices of its own, since corners shared between faces would need
        // different normals. A box thus adds 24 vertices and 36 indices.
        const auto base = static_cast<uint16_t>(part.vertices.size());
        const float corners[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (const auto& corner : corners) {
            RiggedModelVertex v;
            v.Position = c + scaled(face.n) + scaled(face.u) * corner[0] + scaled(face.v) * corner[1];
            v.Normal = face.n;
            v.TextureCoordinate = uv;
            // Corners at the low y end get half their weight from each bone, so the box bends
            // there with both; all others follow the main bone alone. Either way the weights add
            // up to 1.
            const bool atJoint = blendBone >= 0 && v.Position.Y <= lo.Y;
            // The casts to bytes rely on BuildModel's limit on the number of bones.
            v.BlendIndices = {bone, static_cast<uint8_t>(atJoint ? blendBone : 0), 0, 0};
            v.BlendWeight = {atJoint ? 0.5f : 1.0f, atJoint ? 0.5f : 0.0f, 0.0f, 0.0f};
            part.vertices.push_back(v);
        }
        // With base 24 this gives the triangles 24, 25, 26 and 24, 26, 27.
        for (uint16_t i : {0, 1, 2, 0, 2, 3})
            part.indices.push_back(static_cast<uint16_t>(base + i));
    }
}

// Maps each name to its place in the source list. A repeated name is refused because references by
// name would be ambiguous.
std::map<std::string, int32_t> BoneNames(const ModelSource& source)
{
    std::map<std::string, int32_t> names;
    for (std::size_t i = 0; i < source.bones.size(); ++i)
        if (!names.emplace(source.bones[i].name, static_cast<int32_t>(i)).second)
            Fail("bone \"" + source.bones[i].name + "\" is listed twice");
    return names;
}

// Callback for the PNG encoder; context is the vector to fill. It appends, so output delivered in
// several blocks would still join up in order.
void AppendPng(void* context, void* data, int size)
{
    auto* out = static_cast<std::vector<uint8_t>*>(context);
    const auto* bytes = static_cast<const uint8_t*>(data);
    out->insert(out->end(), bytes, bytes + size);
}

// Always four decimals, whatever the stream defaults: 1.5 becomes "1.5000".
std::string Number(double v)
{
    std::ostringstream s;
    s.precision(4);
    s << std::fixed << v;
    return s.str();
}

} // namespace

// Turns a JSON error into a runtime_error that starts with the file name. Only the form is checked
// here; names and ranges are left to the build functions.
ModelSource ParseSource(const std::string& text, const std::string& fileName)
{
    VorluneJson::JsonSerializer serializer;
    try {
        return serializer.Deserialize<ModelSource>(text);
    } catch (const VorluneJson::JsonException& e) {
        Fail(fileName + ": " + e.what());
    }
}

ModelSource ReadSource(const std::filesystem::path& file)
{
    std::string text;
    try {
        text = Zividuz::Engine::JsonUtils::ReadText(file);
    } catch (const std::exception& e) {
        Fail("cannot read " + file.string() + ": " + e.what());
    }
    return ParseSource(text, file.string());
}

RiggedModelContentReader::Payload BuildModel(const ModelSource& source)
{
    if (source.bones.size() > 255)
        Fail("a model has at most 255 bones (blend indices are bytes)");
    // The upper bound also keeps the pixel buffer size within an int: 4096 * 4096 * 4 is 67108864.
    if (!(source.textureSize > 0 && source.textureSize <= 4096))
        Fail("textureSize must be 1 to 4096");
    const auto names = BoneNames(source);
    RiggedModelContentReader::Payload payload;
    payload.scale = {source.scale, source.scale, source.scale};
    for (std::size_t i = 0; i < source.bones.size(); ++i) {
        const BoneSource& bone = source.bones[i];
        const std::string where = "bone \"" + bone.name + "\"";
        ModelBone out;
        out.name = bone.name;
        out.parent = bone.parent.empty() ? -1 : BoneIndex(names, bone.parent, where);
        // Catches a bone that is its own parent as well, and rules out cycles: walking the list in
        // order always meets a parent before its children.
        if (out.parent >= static_cast<int32_t>(i))
            Fail(where + ": its parent must be listed before it");
        // Rotation comes first in the product, so the bone turns about its own origin and the
        // translation stays as given. Dump reads it back from this matrix.
        out.transform = Matrix::CreateFromQuaternion(Rotation(bone.rotation, where + " rotation")) *
                        Matrix::CreateTranslation(Three(bone.translation, where + " translation"));
        payload.model.bones.push_back(std::move(out));
        // Slot i is bone i, which is why AddBox can write bone indices straight into the blend
        // indices.
        payload.skinningSlots.push_back(static_cast<int32_t>(i));
    }
    std::map<std::string, Region> regions;
    for (const RegionSource& region : source.regions) {
        if (region.rect.size() != 4 || region.color.size() != 4)
            Fail("region \"" + region.name + "\" needs a rect and a color of four numbers");
        const Region r{region.rect[0], region.rect[1], region.rect[2], region.rect[3]};
        // Touching the far edge is allowed: in a texture of 64, x 60 with width 4 passes and width
        // 5 fails.
        if (r.x < 0 || r.y < 0 || r.w <= 0 || r.h <= 0 || r.x + r.w > source.textureSize ||
            r.y + r.h > source.textureSize)
            Fail("region \"" + region.name + "\" lies outside the texture");
        regions[region.name] = r;
    }
    const float size = static_cast<float>(source.textureSize);
    for (const MeshSource& mesh : source.meshes) {
        const std::string where = "mesh \"" + mesh.name + "\"";
        ModelData::Mesh out;
        out.name = mesh.name;
        out.parentBone = BoneIndex(names, mesh.bone, where);
        ModelData::Part part;
        for (const BoxSource& box : mesh.boxes) {
            const auto region = regions.find(box.region);
            if (region == regions.end())
                Fail(where + ": no region \"" + box.region + "\"");
            const Region& r = region->second;
            // Every vertex of the box gets the region's center, so the box shows one flat color
            // and sampling stays away from neighboring regions. A rect of 0, 0, 16, 16 in a
            // texture of 64 gives 8 / 64 = 0.125 on both axes.
            const Vector2 uv((static_cast<float>(r.x) + static_cast<float>(r.w) * 0.5f) / size,
                             (static_cast<float>(r.y) + static_cast<float>(r.h) * 0.5f) / size);
            // -1 tells AddBox that there is no second bone.
            const int blend = box.blendBone.empty() ? -1 : BoneIndex(names, box.blendBone, where);
            AddBox(part, Three(box.min, where + " box min"), Three(box.max, where + " box max"),
                   static_cast<uint8_t>(BoneIndex(names, box.bone, where)), blend, uv);
        }
        // All boxes of a mesh share one part with 16-bit indices, so the total is checked before
        // the part is kept.
        if (part.vertices.size() > static_cast<std::size_t>(RiggedModelContentReader::maxPartVertices))
            Fail(where + ": too many boxes for one part");
        out.parts.push_back(std::move(part));
        payload.model.meshes.push_back(std::move(out));
    }
    return payload;
}

std::vector<AnimationClipData> BuildClips(const ModelSource& source)
{
    const auto names = BoneNames(source);
    std::vector<AnimationClipData> clips;
    for (const ClipSource& clip : source.clips) {
        const std::string where = "clip \"" + clip.name + "\"";
        // Written as a negation so that NaN is refused too.
        if (!(clip.duration > 0.0))
            Fail(where + ": the duration must be positive");
        AnimationClipData out;
        out.name = clip.name;
        out.duration = clip.duration;
        for (const BoneKeysSource& bone : clip.bones) {
            const int32_t index = BoneIndex(names, bone.bone, where);
            // Used for keys without a translation, so a clip that only rotates a bone leaves it at
            // its place in the skeleton.
            const Vector3 bind = Three(source.bones[static_cast<std::size_t>(index)].translation, where);
            AnimationClipData::BoneReference reference{bone.bone, {}};
            // Below zero, so that a first key at time 0 passes the order check.
            double last = -1.0;
            for (const KeySource& key : bone.keys) {
                const std::string keyWhere = where + " bone \"" + bone.bone + "\" key at " + Number(key.time);
                // Equal times are accepted, and a key may sit exactly at the end of the clip. The
                // negated comparison also refuses a NaN time.
                if (!(key.time >= last) || key.time > clip.duration)
                    Fail(keyWhere + ": keys must be in time order within the clip");
                last = key.time;
                reference.keyframes.push_back({key.time, Rotation(key.rotation, keyWhere),
                                               Three(key.translation, keyWhere, bind)});
            }
            out.bones.push_back(std::move(reference));
        }
        clips.push_back(std::move(out));
    }
    return clips;
}

CompiledModel Compile(const ModelSource& source)
{
    CompiledModel compiled;
    compiled.name = source.name;
    Framework::ContentWriter model;
    // Must run before the texture is painted: BuildModel checks the texture size, the rects and
    // the number of color channels, and the pixel loops below index with them unchecked.
    RiggedModelContentReader::Write(model, BuildModel(source));
    compiled.model = model.TakeData();

    const int size = source.textureSize;
    // Starts as all zeros, so pixels outside every region stay transparent black.
    std::vector<uint8_t> rgba(static_cast<std::size_t>(size * size * 4), 0);
    // Regions are painted in source order, so where two overlap the later one shows.
    for (const RegionSource& region : source.regions)
        for (int y = region.rect[1]; y < region.rect[1] + region.rect[3]; ++y)
            for (int x = region.rect[0]; x < region.rect[0] + region.rect[2]; ++x)
                for (int c = 0; c < 4; ++c)
                    rgba[static_cast<std::size_t>((y * size + x) * 4 + c)] =
                        static_cast<uint8_t>(std::clamp(region.color[static_cast<std::size_t>(c)], 0, 255));
    if (!stbi_write_png_to_func(AppendPng, &compiled.png, size, size, 4, rgba.data(), size * 4))
        Fail("PNG encoding failed");

    for (AnimationClipData& clip : BuildClips(source)) {
        Zividuz::Graphics3D::SkeletalAnimation animation;
        // Copied before the clip is moved away, since it is still needed as the key of the result.
        const std::string name = clip.name;
        // Each animation holds a single clip, so every clip becomes a file of its own.
        animation.clips.push_back(std::move(clip));
        Framework::ContentWriter out;
        Zividuz::Graphics3D::SkeletalAnimationReader::Write(out, animation);
        compiled.clips.emplace_back(name, out.TakeData());
    }
    return compiled;
}

void WriteContent(const CompiledModel& compiled, const std::filesystem::path& root)
{
    const auto write = [](const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
        // Made for each file, as models and clips go to different folders.
        std::filesystem::create_directories(path.parent_path());
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!file)
            Fail("cannot write " + path.string());
    };
    write(root / "Models" / (compiled.name + ".rmodel"), compiled.model);
    write(root / "Models" / (compiled.name + ".png"), compiled.png);
    // The clip name alone is the file name, without the model's, so clips of different models
    // share one set of names.
    for (const auto& [name, bytes] : compiled.clips)
        write(root / "Animations" / "Clips" / (name + ".skanim"), bytes);
}

// Reads the compiled bytes back through the content readers instead of using the source, so the
// text shows what was really encoded.
std::string Dump(const CompiledModel& compiled)
{
    std::ostringstream out;
    Framework::ContentReader modelInput(compiled.model, "Models/" + compiled.name);
    const auto payload = RiggedModelContentReader::ReadPayload(modelInput);
    out << "Models/" << compiled.name << ": " << compiled.model.size() << " bytes, scale "
        << Number(payload.scale.X) << ", " << payload.skinningSlots.size() << " skinning slots\n";
    for (std::size_t i = 0; i < payload.model.bones.size(); ++i) {
        const auto& bone = payload.model.bones[i];
        const Vector3 t = bone.transform.Translation();
        out << "  bone " << i << " " << bone.name << " parent " << bone.parent << " at (" << Number(t.X) << ", "
            << Number(t.Y) << ", " << Number(t.Z) << ")\n";
    }
    for (const auto& mesh : payload.model.meshes) {
        out << "  mesh " << mesh.name << " on bone " << mesh.parentBone;
        // Three indices make a triangle; a mesh of one box shows 24 vertices and 12 triangles.
        for (const auto& part : mesh.parts)
            out << ", part of " << part.vertices.size() << " vertices and " << part.indices.size() / 3
                << " triangles";
        out << "\n";
    }
    // The first name comes from the compiled list and the second from the decoded data, so the
    // line shows both side by side.
    for (const auto& [name, bytes] : compiled.clips) {
        Framework::ContentReader input(bytes, "Animations/Clips/" + name);
        const auto animation = Zividuz::Graphics3D::SkeletalAnimationReader::Read(input);
        for (const auto& clip : animation->clips) {
            out << "Animations/Clips/" << name << ": " << clip.name << ", " << Number(clip.duration) << " s\n";
            for (const auto& bone : clip.bones)
                out << "  " << bone.name << ": " << bone.keyframes.size() << " keys\n";
        }
    }
    return out.str();
}

} // namespace ModelMaker
