/*
 * Keeps vertex data in an OpenGL buffer whose byte size is fixed at construction as count times
 * stride. Writes and reads are range-checked against that size, then go through the copy targets,
 * which leaves the array buffer binding used for vertex setup alone.
 */
#include "VertexBuffer.h"

#include "GraphicsDevice.h"
#include "GraphicsException.h"

#include <epoxy/gl.h>

#include <string>

namespace Framework {

namespace {

// Range checks shared by the vertex and index buffers.
void CheckRange(int offset, std::size_t bytes, std::size_t capacity)
{
    // The sign is tested before the cast, which would turn a negative offset into a huge value.
    if (offset < 0 || static_cast<std::size_t>(offset) + bytes > capacity)
        throw GraphicsException("The data lies outside the buffer (" + std::to_string(capacity) + " bytes).");
}

} // namespace

VertexBuffer::VertexBuffer(GraphicsDevice& device, const VertexDeclaration& decl, int count, BufferUsage)
    : GraphicsResource(device), declaration(decl), vertexCount(count)
{
    if (count < 0 || decl.VertexStride() <= 0)
        throw GraphicsException("A vertex buffer needs a vertex size and a vertex count of at least 0.");
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    // Widening the count first makes the product 64-bit on 64-bit platforms. The null pointer
    // reserves storage with undefined contents until SetBytes fills it.
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(count) * decl.VertexStride(), nullptr, GL_DYNAMIC_DRAW);
}

VertexBuffer::~VertexBuffer()
{
    Dispose();
}

void VertexBuffer::ReleaseGL()
{
    // Done before the name is deleted, since OpenGL may reuse it for another buffer.
    Device().ForgetBuffers(this, nullptr);
    glDeleteBuffers(1, &buffer);
    buffer = 0;
}

void VertexBuffer::SetBytes(int offset, const void* data, std::size_t bytes)
{
    CheckRange(offset, bytes, static_cast<std::size_t>(vertexCount) * static_cast<std::size_t>(declaration.VertexStride()));
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    glBufferSubData(GL_COPY_WRITE_BUFFER, offset, static_cast<GLsizeiptr>(bytes), data);
}

void VertexBuffer::GetBytes(int offset, void* data, std::size_t bytes) const
{
    CheckRange(offset, bytes, static_cast<std::size_t>(vertexCount) * static_cast<std::size_t>(declaration.VertexStride()));
    glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    glGetBufferSubData(GL_COPY_READ_BUFFER, offset, static_cast<GLsizeiptr>(bytes), data);
}

} // namespace Framework
