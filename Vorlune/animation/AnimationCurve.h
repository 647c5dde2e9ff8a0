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

template <class TData>
class BlendColor : public TwoCurves<TData, Framework::Color> {
public:
    using TwoCurves<TData, Framework::Color>::TwoCurves;
    Framework::Color GetValue(TData& data, float r, float t) const override
    {
        return Framework::Color::Lerp(this->a->GetValue(data, r, t), this->b->GetValue(data, r, t), r);
    }
};

template <class TData>
class BlendVector2 : public TwoCurves<TData, Framework::Vector2> {
public:
    using TwoCurves<TData, Framework::Vector2>::TwoCurves;
    Framework::Vector2 GetValue(TData& data, float r, float t) const override
    {
        const Framework::Vector2 va = this->a->GetValue(data, r, t);
        return va + (this->b->GetValue(data, r, t) - va) * r;
    }
};

// The sum of the two values, not their difference, scales the random value: kept as designed.
template <class TData>
class BlendFloat : public TwoCurves<TData, float> {
public:
    using TwoCurves<TData, float>::TwoCurves;
    float GetValue(TData& data, float r, float t) const override
    {
        const float va = this->a->GetValue(data, r, t);
        return va + (va + this->b->GetValue(data, r, t)) * r;
    }
};

template <class TData>
class BlendInt : public TwoCurves<TData, int32_t> {
public:
    using TwoCurves<TData, int32_t>::TwoCurves;
    int32_t GetValue(TData& data, float r, float t) const override
    {
        const auto va = static_cast<float>(this->a->GetValue(data, r, t));
        const auto vb = static_cast<float>(this->b->GetValue(data, r, t));
        return Framework::SaturatingCast<int32_t>((va + vb) * r + va);
    }
};

template <class TData>
class LerpColorCurves : public TwoCurves<TData, Framework::Color> {
public:
    using TwoCurves<TData, Framework::Color>::TwoCurves;
    Framework::Color GetValue(TData& data, float r, float t) const override
    {
        return Framework::Color::Lerp(this->a->GetValue(data, r, t), this->b->GetValue(data, r, t), t);
    }
};

template <class TData>
class LerpVector2Curves : public TwoCurves<TData, Framework::Vector2> {
public:
    using TwoCurves<TData, Framework::Vector2>::TwoCurves;
    Framework::Vector2 GetValue(TData& data, float r, float t) const override
    {
        const Framework::Vector2 va = this->a->GetValue(data, r, t);
        return va + (this->b->GetValue(data, r, t) - va) * t;
    }
};

template <class TData>
class LerpFloatCurves : public TwoCurves<TData, float> {
public:
    using TwoCurves<TData, float>::TwoCurves;
    float GetValue(TData& data, float r, float t) const override
    {
        const float va = this->a->GetValue(data, r, t);
        return va + (va + this->b->GetValue(data, r, t)) * t;
    }
};

template <class TData>
class LerpIntCurves : public TwoCurves<TData, int32_t> {
public:
    using TwoCurves<TData, int32_t>::TwoCurves;
    int32_t GetValue(TData& data, float r, float t) const override
    {
        const auto va = static_cast<float>(this->a->GetValue(data, r, t));
        const auto vb = static_cast<float>(this->b->GetValue(data, r, t));
        return Framework::SaturatingCast<int32_t>((va + vb) * t + va);
    }
};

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
