#pragma once
// The readable source of a rigged model and its clips, read as JSON through the type registry.
// Lengths are model units; angles are degrees about x, then y, then z.
#include "Reflection.h"

#include <cstdint>
#include <string>
#include <vector>

namespace ModelMaker {

inline constexpr Reflection::Module modelMakerModule{"ModelMaker", "1.0.0.0"};

struct BoneSource {
    std::string name;
    std::string parent; // empty for the root
    std::vector<float> translation; // bind translation relative to the parent (3)
    std::vector<float> rotation;    // bind rotation (3)
    static void Describe(Reflection::TypeBuilder<BoneSource>& type);
};

// A texture region filled with one colour.
struct RegionSource {
    std::string name;
    std::vector<int32_t> rect;  // x, y, width, height
    std::vector<int32_t> color; // red, green, blue, alpha
    static void Describe(Reflection::TypeBuilder<RegionSource>& type);
};

// A box in model space (the bind pose), bound to one bone, or blended half and half with a
// second bone on its face at the lowest y (a joint).
struct BoxSource {
    std::string bone;
    std::string blendBone;
    std::vector<float> min; // 3
    std::vector<float> max; // 3
    std::string region;
    static void Describe(Reflection::TypeBuilder<BoxSource>& type);
};

struct MeshSource {
    std::string name;
    std::string bone; // the mesh's parent bone
    std::vector<BoxSource> boxes;
    static void Describe(Reflection::TypeBuilder<MeshSource>& type);
};

// A key's rotation and translation are the bone's whole local pose; an empty translation
// keeps the bone's bind translation.
struct KeySource {
    double time = 0.0;
    std::vector<float> rotation;
    std::vector<float> translation;
    static void Describe(Reflection::TypeBuilder<KeySource>& type);
};

struct BoneKeysSource {
    std::string bone;
    std::vector<KeySource> keys;
    static void Describe(Reflection::TypeBuilder<BoneKeysSource>& type);
};

struct ClipSource {
    std::string name;
    double duration = 1.0;
    std::vector<BoneKeysSource> bones;
    static void Describe(Reflection::TypeBuilder<ClipSource>& type);
};

struct ModelSource {
    std::string name;
    float scale = 1.0f;
    int32_t textureSize = 16;
    std::vector<BoneSource> bones;
    std::vector<RegionSource> regions;
    std::vector<MeshSource> meshes;
    std::vector<ClipSource> clips;
    static void Describe(Reflection::TypeBuilder<ModelSource>& type);
};

} // namespace ModelMaker
