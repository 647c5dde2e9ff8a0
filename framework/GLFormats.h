/*
 * Translates the framework's enumerations into the values OpenGL calls expect, one switch per
 * enumeration, without touching a GL context or keeping state. The switches have no default label,
 * so a compiler can warn when a new enumerator lacks a case. The return after each switch catches
 * values outside the enumeration.
 */
#pragma once
// OpenGL enumerations for the framework's formats and states (internal to the framework).
#include "BlendState.h"
#include "DepthStencilState.h"
#include "PrimitiveType.h"
#include "SurfaceFormat.h"
#include "VertexDeclaration.h"

#include <epoxy/gl.h>

namespace Framework::GL {

// The three belong together in a texture upload: how the GPU stores a pixel, then which channels
// the caller's data has and their type.
struct PixelFormat {
    GLint internalFormat;
    GLenum format;
    GLenum type;
};

inline PixelFormat PixelFormatOf(SurfaceFormat f)
{
    switch (f) {
    case SurfaceFormat::Color: return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
    case SurfaceFormat::Single: return {GL_R32F, GL_RED, GL_FLOAT};
    case SurfaceFormat::Vector2: return {GL_RG32F, GL_RG, GL_FLOAT};
    case SurfaceFormat::Vector4: return {GL_RGBA32F, GL_RGBA, GL_FLOAT};
    case SurfaceFormat::HalfSingle: return {GL_R16F, GL_RED, GL_HALF_FLOAT};
    case SurfaceFormat::HalfVector2: return {GL_RG16F, GL_RG, GL_HALF_FLOAT};
    case SurfaceFormat::HalfVector4: return {GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT};
    // The single channel is stored as red, so a plain texture read gives the value in .r and 1 in
    // .a.
    case SurfaceFormat::Alpha8: return {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
    }
    return {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
}

inline GLenum BlendOf(Blend b)
{
    switch (b) {
    case Blend::One: return GL_ONE;
    case Blend::Zero: return GL_ZERO;
    case Blend::SourceColor: return GL_SRC_COLOR;
    case Blend::InverseSourceColor: return GL_ONE_MINUS_SRC_COLOR;
    case Blend::SourceAlpha: return GL_SRC_ALPHA;
    case Blend::InverseSourceAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    case Blend::DestinationColor: return GL_DST_COLOR;
    case Blend::InverseDestinationColor: return GL_ONE_MINUS_DST_COLOR;
    case Blend::DestinationAlpha: return GL_DST_ALPHA;
    case Blend::InverseDestinationAlpha: return GL_ONE_MINUS_DST_ALPHA;
    // Takes its value from the constant colour set with glBlendColor, not from either pixel.
    case Blend::BlendFactor: return GL_CONSTANT_COLOR;
    case Blend::InverseBlendFactor: return GL_ONE_MINUS_CONSTANT_COLOR;
    // For colour the factor is min(source alpha, 1 - destination alpha): 0.75 over 0.5 gives 0.5.
    // For alpha it is 1.
    case Blend::SourceAlphaSaturation: return GL_SRC_ALPHA_SATURATE;
    }
    return GL_ONE;
}

inline GLenum BlendFunctionOf(BlendFunction f)
{
    switch (f) {
    case BlendFunction::Add: return GL_FUNC_ADD;
    case BlendFunction::Subtract: return GL_FUNC_SUBTRACT;
    // Destination minus source, where Subtract is source minus destination. Min and Max ignore the
    // blend factors.
    case BlendFunction::ReverseSubtract: return GL_FUNC_REVERSE_SUBTRACT;
    case BlendFunction::Min: return GL_MIN;
    case BlendFunction::Max: return GL_MAX;
    }
    return GL_FUNC_ADD;
}

inline GLenum CompareOf(CompareFunction f)
{
    switch (f) {
    case CompareFunction::Always: return GL_ALWAYS;
    case CompareFunction::Never: return GL_NEVER;
    case CompareFunction::Less: return GL_LESS;
    case CompareFunction::LessEqual: return GL_LEQUAL;
    case CompareFunction::Equal: return GL_EQUAL;
    case CompareFunction::GreaterEqual: return GL_GEQUAL;
    case CompareFunction::Greater: return GL_GREATER;
    case CompareFunction::NotEqual: return GL_NOTEQUAL;
    }
    return GL_ALWAYS;
}

inline GLenum PrimitiveOf(PrimitiveType t)
{
    switch (t) {
    case PrimitiveType::TriangleList: return GL_TRIANGLES;
    case PrimitiveType::TriangleStrip: return GL_TRIANGLE_STRIP;
    case PrimitiveType::LineList: return GL_LINES;
    case PrimitiveType::LineStrip: return GL_LINE_STRIP;
    case PrimitiveType::PointList: return GL_POINTS;
    }
    return GL_TRIANGLES;
}

// The size, type and normalized arguments of glVertexAttribPointer.
struct AttributeFormat {
    GLint components;
    GLenum type;
    GLboolean normalized;
};

inline AttributeFormat AttributeFormatOf(VertexElementFormat f)
{
    switch (f) {
    case VertexElementFormat::Single: return {1, GL_FLOAT, GL_FALSE};
    case VertexElementFormat::Vector2: return {2, GL_FLOAT, GL_FALSE};
    case VertexElementFormat::Vector3: return {3, GL_FLOAT, GL_FALSE};
    case VertexElementFormat::Vector4: return {4, GL_FLOAT, GL_FALSE};
    // Normalized, so a byte of 255 reaches the shader as 1.0; the same byte in Byte4 arrives as
    // 255.0.
    case VertexElementFormat::Color: return {4, GL_UNSIGNED_BYTE, GL_TRUE};
    case VertexElementFormat::Byte4: return {4, GL_UNSIGNED_BYTE, GL_FALSE};
    case VertexElementFormat::Short2: return {2, GL_SHORT, GL_FALSE};
    case VertexElementFormat::Short4: return {4, GL_SHORT, GL_FALSE};
    case VertexElementFormat::HalfVector2: return {2, GL_HALF_FLOAT, GL_FALSE};
    case VertexElementFormat::HalfVector4: return {4, GL_HALF_FLOAT, GL_FALSE};
    }
    return {4, GL_FLOAT, GL_FALSE};
}

} // namespace Framework::GL
