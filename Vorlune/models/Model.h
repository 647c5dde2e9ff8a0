#pragma once
#include "IndexBuffer.h"
#include "Matrix.h"
#include "VertexBuffer.h"
#include "models/RiggedModelVertex.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace Framework {
class GraphicsDevice;
}

namespace Zividuz::Graphics3D {

// A bone of a model's hierarchy: its transform is relative to its parent (a lower index, or -1).
struct ModelBone {
    std::string name;
    int32_t parent = -1;
    Framework::Matrix transform = Framework::Matrix::Identity();
};

// A model as read from its file, before anything is on the graphics device.
struct ModelData {
    struct Part {
        std::vector<RiggedModelVertex> vertices;
        std::vector<uint16_t> indices;
    };
    struct Mesh {
        std::string name;
        int32_t parentBone = 0;
        std::vector<Part> parts;
    };
    std::vector<ModelBone> bones;
    std::vector<Mesh> meshes;
};

struct ModelMeshPart {
    std::unique_ptr<Framework::VertexBuffer> vertexBuffer;
    std::unique_ptr<Framework::IndexBuffer> indexBuffer;
    int vertexOffset = 0;
    int numVertices = 0;
    int startIndex = 0;
    int primitiveCount = 0;
};

struct ModelMesh {
    std::string name;
    int32_t parentBone = 0;
    std::vector<ModelMeshPart> parts;
};

// A model on the graphics device: its bones and its meshes, each part with its own buffers.
class Model {
public:
    Model(std::vector<ModelBone> bones, std::vector<ModelMesh> meshes)
        : bones(std::move(bones)), meshes(std::move(meshes))
    {
    }
    // Each part of the data becomes its own vertex and index buffer.
    Model(Framework::GraphicsDevice& device, const ModelData& data);

    const std::vector<ModelBone>& Bones() const { return bones; }
    const std::vector<ModelMesh>& Meshes() const { return meshes; }

private:
    std::vector<ModelBone> bones;
    std::vector<ModelMesh> meshes;
};

} // namespace Zividuz::Graphics3D
