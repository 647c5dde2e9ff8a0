/*
 * Stores effect parameter values on the CPU and checks their types. Each setter first calls
 * Require, which throws on a mismatch before anything changes, then copies the value and raises
 * the version. That counter tells an effect pass that its program holds an outdated value. Numbers
 * of every type, bool and int included, are kept as floats in one flat array, while a texture is
 * kept as a pointer outside it.
 */
#include "EffectParameter.h"

#include "GraphicsException.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

namespace Framework {

namespace {

// Gives the type names used in error messages; the last return covers a value outside the enum.
const char* TypeName(EffectParameterType type)
{
    switch (type) {
    case EffectParameterType::Bool: return "bool";
    case EffectParameterType::Int32: return "int";
    case EffectParameterType::Single: return "float";
    case EffectParameterType::Vector2: return "Vector2";
    case EffectParameterType::Vector3: return "Vector3";
    case EffectParameterType::Vector4: return "Vector4";
    case EffectParameterType::Matrix: return "Matrix";
    case EffectParameterType::Texture2D: return "Texture2D";
    }
    return "?";
}

} // namespace

EffectParameter::EffectParameter(std::string parameterName, EffectParameterType parameterType, int count)
    : name(std::move(parameterName)), type(parameterType), elements(count)
{
    // A plain value has elements 0 but still needs room for one. A plain Vector3 gets 3 floats, a
    // Vector2 array of 4 gets 8, and a texture gets none.
    data.assign(static_cast<std::size_t>(std::max(1, elements) * ComponentsPerElement()), 0.0f);
}

int EffectParameter::ComponentsPerElement() const
{
    switch (type) {
    case EffectParameterType::Vector2: return 2;
    case EffectParameterType::Vector3: return 3;
    case EffectParameterType::Vector4: return 4;
    case EffectParameterType::Matrix: return 16;
    case EffectParameterType::Texture2D: return 0;
    default: return 1;
    }
}

// The exception works one way: an int or bool parameter accepts a float, but a float parameter
// refuses an int or a bool.
void EffectParameter::Require(EffectParameterType wanted, bool) const
{
    // int and bool uniforms also take whole numbers given as float.
    const bool integral = (type == EffectParameterType::Int32 || type == EffectParameterType::Bool) &&
                          (wanted == EffectParameterType::Int32 || wanted == EffectParameterType::Bool ||
                           wanted == EffectParameterType::Single);
    if (type != wanted && !integral)
        throw GraphicsException("Effect parameter \"" + name + "\" is a " + TypeName(type) + ", not a " +
                                TypeName(wanted) + ".");
}

// Extra input is dropped, and a short input leaves the remaining entries unchanged. The version
// rises even if the values are the same.
void EffectParameter::Store(const float* values, std::size_t count)
{
    std::memcpy(data.data(), values, std::min(count, data.size()) * sizeof(float));
    ++version;
}

void EffectParameter::SetValue(bool value) { Require(EffectParameterType::Bool, false); const float v = value ? 1.0f : 0.0f; Store(&v, 1); }
void EffectParameter::SetValue(int value) { Require(EffectParameterType::Int32, false); const float v = static_cast<float>(value); Store(&v, 1); }
void EffectParameter::SetValue(float value) { Require(EffectParameterType::Single, false); Store(&value, 1); }
// The bit cast compiles only if T is exactly N floats in size and trivially copyable.
template <std::size_t N, typename T>
static std::array<float, N> Floats(const T& value)
{
    return std::bit_cast<std::array<float, N>>(value);
}

template <std::size_t N, typename T>
void EffectParameter::StoreEach(std::span<const T> values)
{
    // Only whole elements are copied. Four matrices given to an array of three meet 48 floats of
    // storage, and 48 / 16 limits the copy to three.
    const std::size_t count = std::min(values.size(), data.size() / N);
    for (std::size_t i = 0; i < count; ++i) {
        const auto f = Floats<N>(values[i]);
        std::copy(f.begin(), f.end(), data.begin() + static_cast<std::ptrdiff_t>(i * N));
    }
    ++version;
}

// On an array parameter, the single-value setters change only the first element.
void EffectParameter::SetValue(Vector2 value) { Require(EffectParameterType::Vector2, false); Store(Floats<2>(value).data(), 2); }
void EffectParameter::SetValue(Vector3 value) { Require(EffectParameterType::Vector3, false); Store(Floats<3>(value).data(), 3); }
void EffectParameter::SetValue(Vector4 value) { Require(EffectParameterType::Vector4, false); Store(Floats<4>(value).data(), 4); }
void EffectParameter::SetValue(const Matrix& value) { Require(EffectParameterType::Matrix, false); Store(Floats<16>(value).data(), 16); }

void EffectParameter::SetValue(std::span<const float> values)
{
    // Vector and matrix parameters refuse a flat list of floats; int and bool arrays accept one.
    Require(EffectParameterType::Single, true);
    Store(values.data(), values.size());
}

void EffectParameter::SetValue(std::span<const Vector2> values)
{
    Require(EffectParameterType::Vector2, true);
    static_assert(sizeof(Vector2) == 2 * sizeof(float));
    StoreEach<2>(values);
}

void EffectParameter::SetValue(std::span<const Vector4> values)
{
    Require(EffectParameterType::Vector4, true);
    static_assert(sizeof(Vector4) == 4 * sizeof(float));
    StoreEach<4>(values);
}

void EffectParameter::SetValue(std::span<const Matrix> values)
{
    Require(EffectParameterType::Matrix, true);
    static_assert(sizeof(Matrix) == 16 * sizeof(float));
    StoreEach<16>(values);
}

void EffectParameter::SetValue(const Texture2D* value)
{
    Require(EffectParameterType::Texture2D, false);
    // The pointer is not owned. Null is accepted and clears the parameter.
    texture = value;
    ++version;
}

// Makes no type check: it returns the first stored float, such as the X of a vector, or 0 for a
// texture.
float EffectParameter::GetValueSingle() const { return data.empty() ? 0.0f : data[0]; }
// Once Require has passed, the storage holds at least one full element, so the fixed indexes are
// in range. An array gives its first element.
Vector2 EffectParameter::GetValueVector2() const { Require(EffectParameterType::Vector2, false); return {data[0], data[1]}; }
Vector3 EffectParameter::GetValueVector3() const { Require(EffectParameterType::Vector3, false); return {data[0], data[1], data[2]}; }
Vector4 EffectParameter::GetValueVector4() const { Require(EffectParameterType::Vector4, false); return {data[0], data[1], data[2], data[3]}; }

Matrix EffectParameter::GetValueMatrix() const
{
    Require(EffectParameterType::Matrix, false);
    std::array<float, 16> a{};
    std::copy_n(data.begin(), 16, a.begin());
    return std::bit_cast<Matrix>(a);
}

// Searches only the uniforms of the latest build, in order. A parameter dropped by a reload is no
// longer found, though old pointers to it remain valid.
EffectParameter* EffectParameterCollection::operator[](std::string_view parameterName) const
{
    for (EffectParameter* p : active)
        if (p->Name() == parameterName)
            return p;
    return nullptr;
}

} // namespace Framework
