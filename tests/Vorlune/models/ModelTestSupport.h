#pragma once
// Small models and clips for the model tests: a two-bone arm and a three-bone chain.
#include "ContentReader.h"
#include "ContentWriter.h"
#include "models/ModelContentReaders.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace Zividuz::Graphics3D::Testing {

using Framework::Matrix;
using Framework::Quaternion;
using Framework::Vector3;

inline RiggedModelVertex Vertex(Vector3 position, uint8_t bone, uint8_t other = 0, float weight = 1.0f)
{
    RiggedModelVertex v;
    v.Position = position;
    v.BlendIndices = {bone, other, 0, 0};
    v.BlendWeight = {weight, 1.0f - weight, 0.0f, 0.0f};
    v.Normal = {0, 0, 1};
    v.TextureCoordinate = {0.5f, 0.5f};
    return v;
}

// A flat quad from (x0, y0) to (x1, y1) at z, bound to one slot.
inline ModelData::Part Quad(float x0, float y0, float x1, float y1, float z, uint8_t slot)
{
    ModelData::Part part;
    part.vertices = {Vertex({x0, y0, z}, slot), Vertex({x1, y0, z}, slot), Vertex({x1, y1, z}, slot),
                     Vertex({x0, y1, z}, slot)};
    part.indices = {0, 1, 2, 0, 2, 3};
    return part;
}

// "RootNode" > "rig:Hips" > "rig:LeftShoulder" > "rig:LeftHand"; a body quad on the hips and
// an arm quad on the shoulder, each its own mesh.
inline RiggedModelContentReader::Payload SmallRig()
{
    RiggedModelContentReader::Payload payload;
    payload.skinningSlots = {0, 1, 2, 3};
    payload.model.bones = {{"RootNode", -1, Matrix::Identity()},
                           {"rig:Hips", 0, Matrix::CreateTranslation(0, 1, 0)},
                           {"rig:LeftShoulder", 1, Matrix::CreateTranslation(1, 0, 0)},
                           {"rig:LeftHand", 2, Matrix::CreateTranslation(1, 0, 0)}};
    ModelData::Mesh body{"Torso_GenericHuman.002", 1, {}};
    body.parts.push_back(Quad(-0.5f, 0.0f, 0.5f, 2.0f, 0.0f, 1));
    ModelData::Mesh arm{"LeftHand_GenericHuman.004", 2, {}};
    arm.parts.push_back(Quad(0.5f, 1.0f, 2.5f, 1.5f, 0.0f, 2));
    payload.model.meshes.push_back(std::move(body));
    payload.model.meshes.push_back(std::move(arm));
    return payload;
}

inline std::vector<uint8_t> Bytes(const RiggedModelContentReader::Payload& payload)
{
    Framework::ContentWriter out;
    RiggedModelContentReader::Write(out, payload);
    return out.TakeData();
}

inline AnimationClipData::Keyframe Key(double time, Quaternion rotation, Vector3 translation)
{
    return {time, rotation, translation};
}

inline Quaternion AboutZ(float radians) { return Quaternion::CreateFromAxisAngle({0, 0, 1}, radians); }

inline void ExpectNear(const Matrix& a, const Matrix& b, float eps = 1e-4f)
{
    const float* x = &a.M11;
    const float* y = &b.M11;
    for (int i = 0; i < 16; ++i)
        EXPECT_NEAR(x[i], y[i], eps) << "element " << i;
}

} // namespace Zividuz::Graphics3D::Testing
