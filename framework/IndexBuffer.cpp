/*
 * Wraps one OpenGL buffer object that holds a fixed number of indices. The constructor reserves
 * the storage, and SetBytes and GetBytes then copy byte ranges after checking the element size and
 * the bounds. Disposal tells the device to forget the buffer before its GL name is deleted.
 */
#include "IndexBuffer.h"

#include "GraphicsDevice.h"
#include "GraphicsException.h"

#include <epoxy/gl.h>

#include <string>

namespace Framework {

namespace {

std::size_t SizeOf(IndexElementSize size)
{
    return size == IndexElementSize::SixteenBits ? 2 : 4;
}

} // namespace

IndexBuffer::IndexBuffer(GraphicsDevice& device, IndexElementSize size, int count, BufferUsage)
    : GraphicsResource(device), elementSize(size), indexCount(count)
{
    // Checked before a GL name exists, so throwing here leaves nothing to delete.
    if (count < 0)
        throw GraphicsException("An index buffer needs an index count of at least 0.");
    // Uploads go through the copy target: the element-array binding belongs to the vertex array.
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(count * SizeOf(size)), nullptr, GL_DYNAMIC_DRAW);
}

IndexBuffer::~IndexBuffer()
{
    // Called at this level because virtual calls from the base destructor would no longer reach
    // this class's ReleaseGL.
    Dispose();
}

void IndexBuffer::ReleaseGL()
{
    // Must come before the deletion, as GL may give the freed name to a later buffer.
    Device().ForgetBuffers(nullptr, this);
    glDeleteBuffers(1, &buffer);
    buffer = 0;
}

void IndexBuffer::SetBytes(int offset, const void* data, std::size_t bytes, std::size_t size)
{
    if (size != SizeOf(elementSize))
        throw GraphicsException("The index type does not match the index buffer's element size.");
    // The sign test comes first because a negative offset would wrap to a huge unsigned value. Six
    // 16-bit indices make 12 bytes: offset 8 with 4 bytes fits, with 6 bytes it throws.
    if (offset < 0 || static_cast<std::size_t>(offset) + bytes > static_cast<std::size_t>(indexCount) * size)
        throw GraphicsException("The data lies outside the index buffer.");
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    glBufferSubData(GL_COPY_WRITE_BUFFER, offset, static_cast<GLsizeiptr>(bytes), data);
}

void IndexBuffer::GetBytes(int offset, void* data, std::size_t bytes, std::size_t size) const
{
    if (size != SizeOf(elementSize))
        throw GraphicsException("The index type does not match the index buffer's element size.");
    if (offset < 0 || static_cast<std::size_t>(offset) + bytes > static_cast<std::size_t>(indexCount) * size)
        throw GraphicsException("The data lies outside the index buffer.");
    // The copy-read target also leaves the vertex array's element binding alone.
    glBindBuffer(GL_COPY_READ_BUFFER, buffer);
    glGetBufferSubData(GL_COPY_READ_BUFFER, offset, static_cast<GLsizeiptr>(bytes), data);
}

} // namespace Framework
