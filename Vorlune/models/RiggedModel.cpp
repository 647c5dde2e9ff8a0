/*
 * Draws a skinned model and measures its posed outline. The constructor loads the effect, fetches
 * its parameters and indexes meshes and bones by name. Draw sets the effect parameters once and
 * then issues the mesh parts, so DrawMesh called on its own uses whatever values were set last.
 * The bounding-box methods leave the effect alone and skin the vertices on the CPU, with matrices
 * indexed by skinning slot.
 */
#include "models/RiggedModel.h"

#include "ContentManager.h"
#include "GraphicsDevice.h"
#include "engine/errors/ArgumentException.h"

#include <limits>

namespace Zividuz::Graphics3D {

using Framework::Matrix;
using Framework::Quaternion;
using Framework::Vector3;

// Owns the model but only points to the device and the effect, so both must outlive it.
RiggedModel::RiggedModel(Framework::GraphicsDevice& device, Framework::ContentManager& content,
                         std::vector<int32_t> skeletonMap, std::unique_ptr<Model> model, Vector3 scale)
    : underlyingModel(std::move(model)), scale(scale), device(&device),
      effect(&content.Load<Framework::Effect>(effectName)), skeleton(std::move(skeletonMap))
{
    const auto& parameters = effect->Parameters();
    // These pointers can be null; the code that sets a parameter tests for it first.
    effectColor = parameters["Color"];
    effectWorldView = parameters["WorldView"];
    effectProjection = parameters["Projection"];
    effectBones = parameters["Bones"];
    textureParameter = parameters["Texture"];
    // Slots past the effect's array would read matrices that were never set.
    if (effectBones && skeleton.size() > static_cast<size_t>(effectBones->Elements()))
        throw Engine::ArgumentException("skeleton", "The model has " + std::to_string(skeleton.size()) +
                                                        " skinning slots; the effect's \"Bones\" holds " +
                                                        std::to_string(effectBones->Elements()) + ".");
    world = Matrix::CreateWorld(Vector3(0, 0, 0), Vector3(0, 0, -1), Vector3(0, -1, 0));
    // The model argument was moved from in the initializer list and is null by now, so the lookups
    // are built through underlyingModel. emplace leaves an existing entry alone and reports false,
    // which reveals a repeated name.
    const auto& meshes = underlyingModel->Meshes();
    for (size_t i = 0; i < meshes.size(); ++i)
        if (!meshLookup.emplace(meshes[i].name, static_cast<int32_t>(i)).second)
            throw Engine::ArgumentException("model", "The mesh name \"" + meshes[i].name + "\" is repeated.");
    const auto& bones = underlyingModel->Bones();
    for (size_t i = 0; i < bones.size(); ++i)
        if (!boneLookup.emplace(bones[i].name, static_cast<int32_t>(i)).second)
            throw Engine::ArgumentException("model", "The bone name \"" + bones[i].name + "\" is repeated.");
}

void RiggedModel::SetSkin(Framework::Texture2D* texture)
{
    // skin starts as null, so a first call with null returns here without setting the parameter.
    if (texture == skin)
        return;
    skin = texture;
    if (textureParameter)
        textureParameter->SetValue(texture);
}

// Gives null for an unknown name. The pointer reaches into the model's bone list and lasts as long
// as this object.
const ModelBone* RiggedModel::GetBone(const std::string& name) const
{
    const auto it = boneLookup.find(name);
    return it == boneLookup.end() ? nullptr : &underlyingModel->Bones()[static_cast<size_t>(it->second)];
}

int32_t RiggedModel::GetMeshIndex(const std::string& name) const
{
    const auto it = meshLookup.find(name);
    return it == meshLookup.end() ? -1 : it->second;
}

const ModelMesh& RiggedModel::Mesh(int32_t index) const
{
    const auto& meshes = underlyingModel->Meshes();
    if (index < 0 || static_cast<size_t>(index) >= meshes.size())
        throw Engine::ArgumentOutOfRangeException("meshIndex", "The model has no mesh " + std::to_string(index) +
                                                                   " (it has " + std::to_string(meshes.size()) + ").");
    return meshes[static_cast<size_t>(index)];
}

// Builds only the world-view matrix; the projection goes to the effect separately. The factors
// apply from left to right: half turn, scale, rotation, translation. With scale 2, no rotation and
// position (10, 0, 0), the point (1, 2, 3) turns to (-1, -2, 3), scales to (-2, -4, 6) and ends at
// (8, -4, 6). The translation is set after the product, so the position itself is neither scaled
// nor rotated.
void RiggedModel::ComputeWorldViewProjection(Vector3 position, Quaternion rotation)
{
    Matrix m = Matrix::CreateScale(scale) * Matrix::CreateFromQuaternion(rotation);
    m.SetTranslation(position);
    worldView = world * m;
}

void RiggedModel::SetParameters(const Matrix& projection, Framework::Color color, std::span<const Matrix> matrices,
                                Vector3 position, Quaternion rotation)
{
    if (!matrices.empty() && effectBones)
        effectBones->SetValue(matrices);
    if (effectColor)
        effectColor->SetValue(color.ToVector3());
    ComputeWorldViewProjection(position, rotation);
    if (effectWorldView)
        effectWorldView->SetValue(worldView);
    if (effectProjection)
        effectProjection->SetValue(projection);
}

void RiggedModel::Draw(int32_t meshIndex, Vector3 position, Quaternion rotation, const Matrix& projection,
                       Framework::Color color, std::span<const Matrix> matrices)
{
    // Called for its range check alone: a bad index throws before the effect parameters and
    // worldView change.
    Mesh(meshIndex);
    SetParameters(projection, color, matrices, position, rotation);
    DrawMesh(meshIndex);
}

void RiggedModel::Draw(Vector3 position, Quaternion rotation, const Matrix& projection, Framework::Color color,
                       std::span<const Matrix> matrices)
{
    SetParameters(projection, color, matrices, position, rotation);
    for (size_t i = 0; i < underlyingModel->Meshes().size(); ++i)
        DrawMesh(static_cast<int32_t>(i));
}

void RiggedModel::DrawMesh(int32_t index)
{
    for (const ModelMeshPart& part : Mesh(index).parts)
        DrawMeshPart(part);
}

void RiggedModel::DrawMeshPart(const ModelMeshPart& part)
{
    if (!part.vertexBuffer || !part.indexBuffer || part.primitiveCount <= 0)
        return;
    device->SetVertexBuffer(part.vertexBuffer.get());
    device->SetRasterizerState(Framework::RasterizerState::CullCounterClockwise());
    device->SetIndexBuffer(part.indexBuffer.get());
    for (auto& pass : effect->CurrentTechnique().Passes()) {
        // Puts the pass and the current parameter values in force, so it must come before the draw
        // call.
        pass.Apply();
        device->DrawIndexedPrimitives(Framework::PrimitiveType::TriangleList, part.vertexOffset, part.startIndex,
                                      part.primitiveCount);
    }
}

Engine::AABB RiggedModel::ComputeAnimationAABB(int32_t meshIndex, const Matrix& worldViewProj,
                                               std::span<const Matrix> matrices,
                                               std::vector<Framework::Vector2>* points) const
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    // Starts inside out, with the minimum at +infinity and the maximum at -infinity, so that the
    // first point replaces both. A mesh without parts returns the box in this state.
    Engine::AABB box(inf, inf, -inf, -inf);
    for (const ModelMeshPart& part : Mesh(meshIndex).parts) {
        // GetData below copies into RiggedModelVertex elements, so the buffer must have exactly
        // that layout.
        if (!part.vertexBuffer || !(part.vertexBuffer->Declaration() == RiggedModelVertex::Declaration()))
            throw Engine::ArgumentException("meshIndex", "Vertex declaration mismatch.");
        // The scratch vector is kept between calls to reuse its memory. Although the method is
        // const, two threads must not run it on the same model at once.
        readBack.resize(static_cast<size_t>(part.numVertices));
        part.vertexBuffer->GetData(std::span<RiggedModelVertex>(readBack),
                                   part.vertexOffset * static_cast<int>(sizeof(RiggedModelVertex)));
        for (const RiggedModelVertex& v : readBack) {
            Matrix skin;
            for (int k = 0; k < 4; ++k) {
                const size_t index = v.BlendIndices[static_cast<size_t>(k)];
                if (index >= matrices.size())
                    throw Engine::ArgumentOutOfRangeException(
                        "skeleton", "A vertex names the skinning matrix " + std::to_string(index) + " of " +
                                        std::to_string(matrices.size()) + ".");
                // Adds up the four weighted matrices: weights 0.75, 0.25, 0 and 0 give three
                // quarters of the first and a quarter of the second. The weights are used as
                // stored, without being scaled to a sum of 1.
                skin = skin + matrices[index] * v.BlendWeight[static_cast<size_t>(k)];
            }
            const Vector3 p = Vector3::Transform(Vector3::Transform(v.Position, skin), worldViewProj);
            const Framework::Vector2 point(p.X, -p.Y);
            box.UpdateIteration(point.X, point.Y);
            if (points)
                points->push_back(point);
        }
    }
    return box;
}

Engine::AABB RiggedModel::ComputeAnimationAABB(const Matrix& worldViewProj, std::span<const Matrix> matrices,
                                               std::vector<Framework::Vector2>* points) const
{
    constexpr float inf = std::numeric_limits<float>::infinity();
    Engine::AABB box(inf, inf, -inf, -inf);
    for (size_t i = 0; i < underlyingModel->Meshes().size(); ++i) {
        // The points of successive meshes are appended to the same list, in mesh order, after
        // whatever the caller already had in it.
        const Engine::AABB mesh = ComputeAnimationAABB(static_cast<int32_t>(i), worldViewProj, matrices, points);
        box.UpdateAdd(mesh);
    }
    return box;
}

} // namespace Zividuz::Graphics3D
