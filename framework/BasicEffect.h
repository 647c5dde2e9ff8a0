#pragma once

#include "Effect.h"
#include "Matrix.h"

namespace Framework {

class GraphicsDevice;
class Texture2D;

// The framework's built-in effect: positions through World × View × Projection, coloured by
// the vertex colour and/or a texture. Its GLSL is part of the framework, so it needs no content.
class BasicEffect : public Effect {
public:
    explicit BasicEffect(GraphicsDevice& device);

    const Matrix& World() const { return world; }
    void SetWorld(const Matrix& value);
    const Matrix& View() const { return view; }
    void SetView(const Matrix& value);
    const Matrix& Projection() const { return projection; }
    void SetProjection(const Matrix& value);

    const Texture2D* Texture() const { return texture; }
    void SetTexture(const Texture2D* value);
    bool TextureEnabled() const { return textureEnabled; }
    void SetTextureEnabled(bool value);
    bool VertexColorEnabled() const { return vertexColorEnabled; }
    void SetVertexColorEnabled(bool value);

private:
    void UpdateMatrix();

    Matrix world = Matrix::Identity();
    Matrix view = Matrix::Identity();
    Matrix projection = Matrix::Identity();
    const Texture2D* texture = nullptr;
    bool textureEnabled = false;
    bool vertexColorEnabled = false;
};

} // namespace Framework
