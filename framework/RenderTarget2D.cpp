/*
 * Adds an optional depth renderbuffer, owned by this class, to a Texture2D. The constructor
 * allocates it at the texture's size, and ReleaseGL frees it before handing over to the base
 * class.
 */
#include "RenderTarget2D.h"

#include "GraphicsDevice.h"
#include "GraphicsException.h"

#include <epoxy/gl.h>

namespace Framework {

RenderTarget2D::RenderTarget2D(GraphicsDevice& device, int w, int h, bool mipmap, SurfaceFormat f, DepthFormat depth,
                               int samples, RenderTargetUsage u)
    : Texture2D(device, w, h, mipmap, f), depthFormat(depth), multiSampleCount(samples), usage(u)
{
    // depthBuffer is then never generated here, and ReleaseGL tests it before deleting.
    if (depthFormat == DepthFormat::None)
        return;
    const GLenum internal = depthFormat == DepthFormat::Depth16   ? GL_DEPTH_COMPONENT16
                            : depthFormat == DepthFormat::Depth24 ? GL_DEPTH_COMPONENT24
                                                                  : GL_DEPTH24_STENCIL8;
    glGenRenderbuffers(1, &depthBuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
    glRenderbufferStorage(GL_RENDERBUFFER, internal, w, h);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
}

RenderTarget2D::~RenderTarget2D()
{
    // Done in this destructor because, once the base destructor runs, virtual calls no longer
    // reach this class's overrides.
    Dispose();
}

void RenderTarget2D::ReleaseGL()
{
    Device().ForgetRenderTarget(this);
    if (depthBuffer)
        glDeleteRenderbuffers(1, &depthBuffer);
    // Zeroed so that a repeated release does not delete the same name twice.
    depthBuffer = 0;
    Texture2D::ReleaseGL();
}

} // namespace Framework
