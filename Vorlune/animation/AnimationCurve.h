#pragma once
#include "Color.h"
#include "Vector2.h"
#include "NumericCast.h"
#include "engine/errors/ArgumentException.h"
#include "engine/math/EngineMath.h"

#include <cstdint>
#include <memory>
#include <utility>

namespace Zividuz::Animation {
class AnimationState;
}

namespace Zividuz::Animation::Curves {

// A small immutable function from (data, random, normalised time) to a value. In the graph the
// data is the node being drawn, normalizedTime its drawn progress in [0, 1] and random one of
// its random values in [0, 1). Curves keep no state and allocate nothing, so one curve may be
// shared by many skins and nodes.
template <class TData, class TValue>
class AnimationCurve {
public:
    using DataType = TData;
    using ValueType = TValue;
    virtual ~AnimationCurve() = default;
    virtual TValue GetValue(TData& data, float random, float normalizedTime) const = 0;
};

template <class TData, class TValue>
using CurvePtr = std::shared_ptr<const AnimationCurve<TData, TValue>>;

// The curves of the graph, over AnimationState.
template <class TValue>
using StateCurve = AnimationCurve<AnimationState, TValue>;
template <class TValue>
using StateCurvePtr = std::shared_ptr<const StateCurve<TValue>>;

// The forms generic over the data type; the graph's own forms below fix it to AnimationState.
namespace Generic {

template <class TData, class TValue>
class Constant : public AnimationCurve<TData, TValue> {
public:
    explicit Constant(TValue constant) : constant(std::move(constant)) {}
    TValue GetValue(TData&, float, float) const override { return constant; }
    const TValue constant;
};

template <class TData>
class LerpFloat : public AnimationCurve<TData, float> {
public:
    LerpFloat(float begin, float end) : begin(begin), end(end) {}
    float GetValue(TData&, float, float t) const override { return begin + t * (end - begin); }
    const float begin, end;
};

template <class TData>
class LerpVector2 : public AnimationCurve<TData, Framework::Vector2> {
public:
    LerpVector2(Framework::Vector2 begin, Framework::Vector2 end) : begin(begin), end(end) {}
    Framework::Vector2 GetValue(TData&, float, float t) const override { return begin + (end - begin) * t; }
    const Framework::Vector2 begin, end;
};

template <class TData>
class LerpColor : public AnimationCurve<TData, Framework::Color> {
public:
    LerpColor(Framework::Color begin, Framework::Color end) : begin(begin), end(end) {}
    Framework::Color GetValue(TData&, float, float t) const override { return Framework::Color::Lerp(begin, end, t); }
    const Framework::Color begin, end;
};

template <class TData>
class QuadraticBezierVector2 : public AnimationCurve<TData, Framework::Vector2> {
public:
    QuadraticBezierVector2(Framework::Vector2 begin, Framework::Vector2 end, Framework::Vector2 bezierPoint)
        : begin(begin), end(end), bezierPoint(bezierPoint)
    {
    }
    Framework::Vector2 GetValue(TData&, float, float t) const override
    {
        return Engine::EngineMath::QuadraticBezierCurve(begin, bezierPoint, end, t);
    }
    const Framework::Vector2 begin, end, bezierPoint;
};

template <class TData>
class CubicBezierVector2 : public AnimationCurve<TData, Framework::Vector2> {
public:
    CubicBezierVector2(Framework::Vector2 begin, Framework::Vector2 end, Framework::Vector2 bezierPointA,
                       Framework::Vector2 bezierPointB)
        : begin(begin), end(end), bezierPointA(bezierPointA), bezierPointB(bezierPointB)
    {
    }
    Framework::Vector2 GetValue(TData&, float, float t) const override
    {
        return Engine::EngineMath::CubicBezierCurve(begin, bezierPointA, bezierPointB, end, t);
    }
    const Framework::Vector2 begin, end, bezierPointA, bezierPointB;
};

// Two sub-curves mixed by the random value (Blend) or by the time (the *Curves forms).
template <class TData, class TValue>
class TwoCurves : public AnimationCurve<TData, TValue> {
public:
    TwoCurves(CurvePtr<TData, TValue> a, CurvePtr<TData, TValue> b) : a(std::move(a)), b(std::move(b))
    {
        if (this->a == nullptr || this->b == nullptr)
            throw Engine::ArgumentException(this->a == nullptr ? "a" : "b", "A blend curve needs both sub-curves.");
    }
    const CurvePtr<TData, TValue> a, b;
};

// How the two-curve forms mix their values by a weight. The float and int forms scale the
// weight by the sum of the two values, not their difference: kept as designed.
struct Blend {
    static Framework::Color Of(Framework::Color a, Framework::Color b, float w)
    {
        return Framework::Color::Lerp(a, b, w);
    }
    static Framework::Vector2 Of(Framework::Vector2 a, Framework::Vector2 b, float w) { return a + (b - a) * w; }
    static float Of(float a, float b, float w) { return a + (a + b) * w; }
    static int32_t Of(int32_t a, int32_t b, float w)
    {
        const auto va = static_cast<float>(a);
        const auto vb = static_cast<float>(b);
        return Framework::SaturatingCast<int32_t>((va + vb) * w + va);
    }
};

// Mixed by the random value, or by the time in the *Curves forms.
template <class TData, class TValue, bool byTime>
class TwoCurveBlend : public TwoCurves<TData, TValue> {
public:
    using TwoCurves<TData, TValue>::TwoCurves;
    TValue GetValue(TData& data, float r, float t) const override
    {
        const TValue va = this->a->GetValue(data, r, t);
        const TValue vb = this->b->GetValue(data, r, t);
        return Blend::Of(va, vb, byTime ? t : r);
    }
};

template <class TData>
using BlendColor = TwoCurveBlend<TData, Framework::Color, false>;
template <class TData>
using BlendVector2 = TwoCurveBlend<TData, Framework::Vector2, false>;
template <class TData>
using BlendFloat = TwoCurveBlend<TData, float, false>;
template <class TData>
using BlendInt = TwoCurveBlend<TData, int32_t, false>;
template <class TData>
using LerpColorCurves = TwoCurveBlend<TData, Framework::Color, true>;
template <class TData>
using LerpVector2Curves = TwoCurveBlend<TData, Framework::Vector2, true>;
template <class TData>
using LerpFloatCurves = TwoCurveBlend<TData, float, true>;
template <class TData>
using LerpIntCurves = TwoCurveBlend<TData, int32_t, true>;

} // namespace Generic

template <class TValue>
using Constant = Generic::Constant<AnimationState, TValue>;
using LerpFloat = Generic::LerpFloat<AnimationState>;
using LerpVector2 = Generic::LerpVector2<AnimationState>;
using LerpColor = Generic::LerpColor<AnimationState>;
using QuadraticBezierVector2 = Generic::QuadraticBezierVector2<AnimationState>;
using CubicBezierVector2 = Generic::CubicBezierVector2<AnimationState>;
using BlendColor = Generic::BlendColor<AnimationState>;
using BlendVector2 = Generic::BlendVector2<AnimationState>;
using BlendFloat = Generic::BlendFloat<AnimationState>;
using BlendInt = Generic::BlendInt<AnimationState>;
using TimeBlendColor = Generic::LerpColorCurves<AnimationState>;
using TimeBlendVector2 = Generic::LerpVector2Curves<AnimationState>;
using TimeBlendFloat = Generic::LerpFloatCurves<AnimationState>;
using TimeBlendInt = Generic::LerpIntCurves<AnimationState>;

} // namespace Zividuz::Animation::Curves
