/*
 * Declares an index buffer whose element size and count are set at construction. The typed SetData
 * and GetData reduce a span to a pointer, a byte length and sizeof(T), and pass these to the
 * untyped SetBytes and GetBytes, which do the checking. Offsets are in bytes, not in indices.
 */
#pragma once
#include "GraphicsResource.h"
#include "VertexBuffer.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace Framework {

enum class IndexElementSize { SixteenBits, ThirtyTwoBits };

class IndexBuffer : public GraphicsResource {
public:
    IndexBuffer(GraphicsDevice& device, IndexElementSize elementSize, int indexCount,
                BufferUsage usage = BufferUsage::None);
    ~IndexBuffer() override;

    IndexElementSize ElementSize() const { return elementSize; }
    int IndexCount() const { return indexCount; }
    uint32_t Handle() const { return buffer; }

    // The element type must be the index size (uint16_t or uint32_t).
    template <typename T>
    void SetData(std::span<const T> data, int offsetInBytes = 0) { SetBytes(offsetInBytes, data.data(), data.size_bytes(), sizeof(T)); }
    template <typename T>
    void GetData(std::span<T> data, int offsetInBytes = 0) const { GetBytes(offsetInBytes, data.data(), data.size_bytes(), sizeof(T)); }

    void SetBytes(int offsetInBytes, const void* data, std::size_t bytes, std::size_t elementSize);
    void GetBytes(int offsetInBytes, void* data, std::size_t bytes, std::size_t elementSize) const;

protected:
    void ReleaseGL() override;

private:
    IndexElementSize elementSize;
    int indexCount;
    // The GL name, owned by this object; 0 means that there is none, before creation and after
    // ReleaseGL.
    uint32_t buffer = 0;
};

} // namespace Framework
