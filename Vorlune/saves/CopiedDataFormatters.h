/*
 * Formatters that write a value's fields one after another through a moving cursor and read them
 * back in the same order. The Image helpers copy a field and advance the cursor; the point
 * formatters also offer static functions that take the cursor by reference, which lets a body
 * formatter place a point's image ahead of its own fields. An image carries no tags or lengths, so
 * writer, reader and Size() must change together. Bounds are not checked here: the buffer must
 * hold Size() bytes.
 */
#pragma once
// Fixed-size byte images of references, compact copies and a few value types for the binary
// form of saves: little-endian fields packed without padding.
#include "saves/CopiedData.h"
#include "saves/Ref.h"

#include "CustomJsonFormatterOf.h"

#include <cstring>

namespace VorluneJson {
// A forward declaration is enough, as the serializer is named only by reference here.
class JsonSerializer;
}

namespace Zividuz::Saves::CopiedData {

namespace Image {
// The width written is that of the deduced T, so a changed member type changes the image. memcpy
// is used because a field may be unaligned, such as the double at offset 4 of a timer. Bytes are
// not swapped: the little-endian image comes from a little-endian host.
template <class T>
void Put(uint8_t*& at, T value)
{
    std::memcpy(at, &value, sizeof(T));
    at += sizeof(T);
}
// T cannot be deduced and must be spelled out to match the type that was written; a wrong width
// shifts every later field.
template <class T>
T Take(const uint8_t*& at)
{
    T value;
    std::memcpy(&value, at, sizeof(T));
    at += sizeof(T);
    return value;
}
inline void PutVector(uint8_t*& at, Vector2 value)
{
    Put(at, value.X);
    Put(at, value.Y);
}
inline Vector2 TakeVector(const uint8_t*& at)
{
    // X is read in its own statement because the evaluation order of function arguments is
    // unspecified: with both reads inside the call, X and Y could be exchanged.
    const float x = Take<float>(at);
    return Vector2(x, Take<float>(at));
}
} // namespace Image

class DataRefFormatter final : public VorluneJson::CustomJsonFormatterOf<Ref> {
public:
    int32_t Size() const override { return 4; }
    // `destination` is a by-value parameter, so Put advances this local pointer and the caller's
    // stays where it was.
    void SaveObject(const Ref& value, uint8_t* destination) override { Image::Put(destination, value.i); }
    Ref ReadObject(const uint8_t* source) override { return Ref{Image::Take<int32_t>(source)}; }
};

// Point images: p, v; the medium one then m; the full one then f, d, gM, m (mass last).
class PhysicalPointSmallFormatter final : public VorluneJson::CustomJsonFormatterOf<PhysicalPointSmall> {
public:
    // Four floats: p at offsets 0 and 4, v at 8 and 12.
    int32_t Size() const override { return 16; }
    // The cursor is taken by reference and left 16 bytes further on, where a body's r follows.
    static void SaveToData(const PhysicalPointSmall& value, uint8_t*& at)
    {
        Image::PutVector(at, value.p);
        Image::PutVector(at, value.v);
    }
    static void LoadFromData(PhysicalPointSmall& value, const uint8_t*& at)
    {
        value.p = Image::TakeVector(at);
        value.v = Image::TakeVector(at);
    }
    void SaveObject(const PhysicalPointSmall& value, uint8_t* destination) override { SaveToData(value, destination); }
    PhysicalPointSmall ReadObject(const uint8_t* source) override
    {
        PhysicalPointSmall value;
        LoadFromData(value, source);
        return value;
    }
};

class PhysicalPointMediumFormatter final : public VorluneJson::CustomJsonFormatterOf<PhysicalPointMedium> {
public:
    // The small point's 16 bytes plus m at offset 16.
    int32_t Size() const override { return 20; }
    static void SaveToData(const PhysicalPointMedium& value, uint8_t*& at)
    {
        Image::PutVector(at, value.p);
        Image::PutVector(at, value.v);
        Image::Put(at, value.m);
    }
    static void LoadFromData(PhysicalPointMedium& value, const uint8_t*& at)
    {
        value.p = Image::TakeVector(at);
        value.v = Image::TakeVector(at);
        value.m = Image::Take<float>(at);
    }
    void SaveObject(const PhysicalPointMedium& value, uint8_t* destination) override { SaveToData(value, destination); }
    PhysicalPointMedium ReadObject(const uint8_t* source) override
    {
        PhysicalPointMedium value;
        LoadFromData(value, source);
        return value;
    }
};

class PhysicalPointFullFormatter final : public VorluneJson::CustomJsonFormatterOf<PhysicalPointFull> {
public:
    // Three vectors take 24 bytes, then d sits at 24, gM at 28 and m at 32.
    int32_t Size() const override { return 36; }
    static void SaveToData(const PhysicalPointFull& value, uint8_t*& at)
    {
        Image::PutVector(at, value.p);
        Image::PutVector(at, value.v);
        Image::PutVector(at, value.f);
        Image::Put(at, value.d);
        Image::Put(at, value.gM);
        Image::Put(at, value.m);
    }
    // d, gM and m are all floats, so reading them in another order would raise no error and merely
    // exchange their values.
    static void LoadFromData(PhysicalPointFull& value, const uint8_t*& at)
    {
        value.p = Image::TakeVector(at);
        value.v = Image::TakeVector(at);
        value.f = Image::TakeVector(at);
        value.d = Image::Take<float>(at);
        value.gM = Image::Take<float>(at);
        value.m = Image::Take<float>(at);
    }
    void SaveObject(const PhysicalPointFull& value, uint8_t* destination) override { SaveToData(value, destination); }
    PhysicalPointFull ReadObject(const uint8_t* source) override
    {
        PhysicalPointFull value;
        LoadFromData(value, source);
        return value;
    }
};

class DistanceJointSmallFormatter final : public VorluneJson::CustomJsonFormatterOf<DistanceJointSmall> {
public:
    int32_t Size() const override { return 4; }
    void SaveObject(const DistanceJointSmall& value, uint8_t* destination) override { Image::Put(destination, value.distance); }
    DistanceJointSmall ReadObject(const uint8_t* source) override
    {
        DistanceJointSmall value;
        value.distance = Image::Take<float>(source);
        return value;
    }
};

class StretchableJointSmallFormatter final : public VorluneJson::CustomJsonFormatterOf<StretchableJointSmall> {
public:
    int32_t Size() const override { return 8; }
    void SaveObject(const StretchableJointSmall& value, uint8_t* destination) override
    {
        Image::Put(destination, value.distance);
        // Lands at offset 4, because the Put before it moved the pointer on.
        Image::Put(destination, value.springCoef);
    }
    StretchableJointSmall ReadObject(const uint8_t* source) override
    {
        StretchableJointSmall value;
        value.distance = Image::Take<float>(source);
        value.springCoef = Image::Take<float>(source);
        return value;
    }
};

// Body images: the point's image, r (and bC for the full one), cW, cF.
template <class Body, class PointFormatter, int32_t size, bool withBuoyancy>
class SinglePointBodyFormatterOf final : public VorluneJson::CustomJsonFormatterOf<Body> {
public:
    // The size is a template argument given by hand in the aliases below, not computed. Small: 16
    // for the point, 4 for r and 8 for each mask make 36. Medium: 20 + 4 + 16 = 40. Full: 36 + 4 +
    // 4 + 16 = 60. A change to a point's image must be carried into these numbers.
    int32_t Size() const override { return size; }
    void SaveObject(const Body& value, uint8_t* at) override
    {
        PointFormatter::SaveToData(value.point, at);
        Image::Put(at, value.r);
        // Has to be `if constexpr`: the small and medium copies have no bC, and an ordinary `if`
        // would still compile the access.
        if constexpr (withBuoyancy)
            Image::Put(at, value.bC);
        Image::Put(at, value.cW);
        Image::Put(at, value.cF);
    }
    Body ReadObject(const uint8_t* at) override
    {
        Body value;
        // Advances `at` past the point's image, so r is read from offset 16, 20 or 36 depending on
        // the point formatter.
        PointFormatter::LoadFromData(value.point, at);
        value.r = Image::Take<float>(at);
        if constexpr (withBuoyancy)
            value.bC = Image::Take<float>(at);
        value.cW = Image::Take<uint64_t>(at);
        value.cF = Image::Take<uint64_t>(at);
        return value;
    }
};

using SinglePointBodySmallFormatter = SinglePointBodyFormatterOf<SinglePointBodySmall, PhysicalPointSmallFormatter, 36, false>;
using SinglePointBodyMediumFormatter =
    SinglePointBodyFormatterOf<SinglePointBodyMedium, PhysicalPointMediumFormatter, 40, false>;
using SinglePointBodyFullFormatter = SinglePointBodyFormatterOf<SinglePointBodyFull, PhysicalPointFullFormatter, 60, true>;

class TimeTrackerFormatter final : public VorluneJson::CustomJsonFormatterOf<TimeTracker> {
public:
    // A float and a double packed together, with dt at offset 4. sizeof(TimeTracker) is no
    // substitute, since it also counts padding and the virtual table pointer.
    int32_t Size() const override { return 12; }
    void SaveObject(const TimeTracker& value, uint8_t* at) override
    {
        Image::Put(at, value.p);
        Image::Put(at, value.dt);
    }
    TimeTracker ReadObject(const uint8_t* at) override
    {
        TimeTracker value;
        value.p = Image::Take<float>(at);
        value.dt = Image::Take<double>(at);
        return value;
    }
};

// Sweeps: current, target, then the speed.
class SweepVector2Formatter final : public VorluneJson::CustomJsonFormatterOf<SweepVector2> {
public:
    // Two vectors of 8 bytes, then the speed at offset 16.
    int32_t Size() const override { return 20; }
    void SaveObject(const SweepVector2& value, uint8_t* at) override
    {
        Image::PutVector(at, value.current);
        Image::PutVector(at, value.target);
        Image::Put(at, value.sweepSpeed);
    }
    // The speed is read last although the class declares it first; following the declaration order
    // would take current.X for the speed.
    SweepVector2 ReadObject(const uint8_t* at) override
    {
        SweepVector2 value;
        value.current = Image::TakeVector(at);
        value.target = Image::TakeVector(at);
        value.sweepSpeed = Image::Take<float>(at);
        return value;
    }
};

class SweepFloatFormatter final : public VorluneJson::CustomJsonFormatterOf<SweepFloat> {
public:
    // Three floats: a sweep at 3 heading for 10 with speed 0.5 is stored as 3, 10, 0.5 at offsets
    // 0, 4 and 8.
    int32_t Size() const override { return 12; }
    void SaveObject(const SweepFloat& value, uint8_t* at) override
    {
        Image::Put(at, value.current);
        Image::Put(at, value.target);
        Image::Put(at, value.sweepSpeed);
    }
    // The three reads have the same type, so nothing but their order tells the values apart; it
    // must mirror SaveObject.
    SweepFloat ReadObject(const uint8_t* at) override
    {
        SweepFloat value;
        value.current = Image::Take<float>(at);
        value.target = Image::Take<float>(at);
        value.sweepSpeed = Image::Take<float>(at);
        return value;
    }
};

// Adds the formatters of this folder and of the framework's value types (Ref, Color, Vector2,
// Vector3, the points, joints, bodies, timer and sweeps) to a save serializer, before its
// first use. The level's progress counts add their own (Scene).
void AddSaveFormatters(VorluneJson::JsonSerializer& serializer);
// A formatter of a value type a higher layer owns (the overworld's progress counts), added
// once at start-up before the first save serializer is made; AddSaveFormatters adds it too.
void AddLayerFormatter(const Reflection::Type* type, void (*add)(VorluneJson::JsonSerializer& serializer));
// The types those formatters write.
std::vector<const Reflection::Type*> FormattedTypes();
// The compact-copy classes.
std::vector<const Reflection::Type*> CopyTypes();

} // namespace Zividuz::Saves::CopiedData
