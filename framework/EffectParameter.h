#pragma once
#include "Matrix.h"
#include "Vector2.h"
#include "Vector3.h"
#include "Vector4.h"

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Framework {

class Texture2D;

enum class EffectParameterType { Bool, Int32, Single, Vector2, Vector3, Vector4, Matrix, Texture2D };

// A uniform of an effect, by name. Values are kept here and reach the shader when a pass is
// applied (and again before each draw if they changed). Setting a value of another type
// than the uniform's throws GraphicsException.
class EffectParameter {
public:
    EffectParameter(std::string name, EffectParameterType type, int elements);

    const std::string& Name() const { return name; }
    EffectParameterType ParameterType() const { return type; }
    // Array length; 0 for a single value.
    int Elements() const { return elements; }

    void SetValue(bool value);
    void SetValue(int value);
    void SetValue(float value);
    void SetValue(Vector2 value);
    void SetValue(Vector3 value);
    void SetValue(Vector4 value);
    void SetValue(const Matrix& value);
    // Arrays: the first min(count, Elements) entries are set.
    void SetValue(std::span<const float> values);
    void SetValue(std::span<const Vector2> values);
    void SetValue(std::span<const Vector4> values);
    void SetValue(std::span<const Matrix> values);
    // The texture must outlive its use here; a texture released earlier is dropped.
    void SetValue(const Texture2D* texture);
    void SetValue(const Texture2D& texture) { SetValue(&texture); }

    float GetValueSingle() const;
    Vector2 GetValueVector2() const;
    Vector3 GetValueVector3() const;
    Vector4 GetValueVector4() const;
    Matrix GetValueMatrix() const;
    const Texture2D* GetValueTexture2D() const { return texture; }

private:
    friend class Effect;
    friend class EffectPass;
    void Require(EffectParameterType wanted, bool array) const;
    void Store(const float* values, std::size_t count);
    template <std::size_t N, typename T>
    void StoreEach(std::span<const T> values);
    int ComponentsPerElement() const;

    std::string name;
    EffectParameterType type;
    int elements;
    std::vector<float> data;
    const Texture2D* texture = nullptr;
    uint64_t version = 1;
    int textureUnit = -1;
};

// Lookup by name; an absent name gives nullptr.
class EffectParameterCollection {
public:
    EffectParameter* operator[](std::string_view name) const;
    std::size_t Count() const { return active.size(); }
    const std::vector<EffectParameter*>& All() const { return active; }

private:
    friend class Effect;
    // Every parameter ever made by this effect (kept across reloads so pointers stay valid).
    std::unordered_map<std::string, std::unique_ptr<EffectParameter>> all;
    std::vector<EffectParameter*> active;
};

} // namespace Framework
