/*
 * Uploads a model read from a file: each part's vertices and 16-bit indices go into buffers of
 * their own on the device, while the names, parent bones and bone list are copied, so the
 * ModelData can be dropped afterwards.
 */
#include "models/Model.h"

#include "GraphicsDevice.h"

#include <span>

namespace Zividuz::Graphics3D {

Model::Model(Framework::GraphicsDevice& device, const ModelData& data) : bones(data.bones)
{
    meshes.reserve(data.meshes.size());
    for (const ModelData::Mesh& source : data.meshes) {
        ModelMesh mesh;
        mesh.name = source.name;
        mesh.parentBone = source.parentBone;
        mesh.parts.reserve(source.parts.size());
        for (const ModelData::Part& sourcePart : source.parts) {
            ModelMeshPart part;
            const int vertexCount = static_cast<int>(sourcePart.vertices.size());
            const int indexCount = static_cast<int>(sourcePart.indices.size());
            // An empty part keeps null buffers; RiggedModel::DrawMeshPart tests for them and
            // passes over the part.
            if (vertexCount > 0) {
                part.vertexBuffer = std::make_unique<Framework::VertexBuffer>(device, RiggedModelVertex::Declaration(),
                                                                              vertexCount);
                part.vertexBuffer->SetData(std::span<const RiggedModelVertex>(sourcePart.vertices));
            }
            if (indexCount > 0) {
                part.indexBuffer = std::make_unique<Framework::IndexBuffer>(
                    device, Framework::IndexElementSize::SixteenBits, indexCount);
                part.indexBuffer->SetData(std::span<const uint16_t>(sourcePart.indices));
            }
            // Three indices make one triangle, so 36 indices give 12 primitives. The offsets stay
            // 0 because no two parts share a buffer.
            part.numVertices = vertexCount;
            part.primitiveCount = indexCount / 3;
            mesh.parts.push_back(std::move(part));
        }
        meshes.push_back(std::move(mesh));
    }
}

} // namespace Zividuz::Graphics3D
