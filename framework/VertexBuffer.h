/*
 * Pairs a buffer handle with the layout and number of its vertices. The typed SetData and GetData
 * reduce a span to a pointer and a byte count and pass them to SetBytes and GetBytes, so offsets
 * count bytes, not vertices or elements.
 */
#pragma once
#include "GraphicsResource.h"
#include "VertexDeclaration.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace Framework {

enum class BufferUsage { None, WriteOnly };

class VertexBuffer : public GraphicsResource {
public:
    VertexBuffer(GraphicsDevice& device, const VertexDeclaration& declaration, int vertexCount,
                 BufferUsage usage = BufferUsage::None);
    ~VertexBuffer() override;

    const VertexDeclaration& Declaration() const { return declaration; }
    int VertexCount() const { return vertexCount; }
    uint32_t Handle() const { return buffer; }

    // Writes (reads) the elements at a byte offset into the buffer; the range must fit.
    template <typename T>
    void SetData(std::span<const T> data, int offsetInBytes = 0) { SetBytes(offsetInBytes, data.data(), data.size_bytes()); }
    template <typename T>
    void GetData(std::span<T> data, int offsetInBytes = 0) const { GetBytes(offsetInBytes, data.data(), data.size_bytes()); }

    void SetBytes(int offsetInBytes, const void* data, std::size_t bytes);
    void GetBytes(int offsetInBytes, void* data, std::size_t bytes) const;

protected:
    void ReleaseGL() override;

private:
    // Held by value, so the declaration passed to the constructor need not outlive the buffer.
    VertexDeclaration declaration;
    int vertexCount;
    uint32_t buffer = 0;
};

} // namespace Framework
