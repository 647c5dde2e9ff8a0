#pragma once
// Compact copies of live objects owned elsewhere (physics points, bodies, joints, timers and
// sweeps): taken on save, written back into the existing live object on load. They share
// their names with the live types, hence a namespace of their own.
#include "saves/Copy.h"

#include "engine/time/SweepFloat.h"
#include "engine/time/SweepVector2.h"
#include "engine/time/TimeTracker.h"
#include "physics/joints/DistanceJoint.h"
#include "physics/PhysicalPoint.h"
#include "physics/joints/StretchableJoint.h"
#include "physics/bodies/SinglePointBody.h"

#include "FrameworkTypes.h"
#include "Reflection.h"
#include "VorluneModule.h"

#include <cstdint>

namespace Zividuz::Saves::CopiedData {

using Framework::Vector2;

class PhysicalPointSmall : public CopyOf<Physics::PhysicalPoint> {
public:
    Vector2 p, v;
    void CopyFrom(const Physics::PhysicalPoint& live) override;
    // Position, display position and both previous positions all become p: no implied motion.
    void CopyTo(Physics::PhysicalPoint& live) const override;
    static void Describe(Reflection::TypeBuilder<PhysicalPointSmall>& type);
};

class PhysicalPointMedium : public CopyOf<Physics::PhysicalPoint> {
public:
    Vector2 p, v;
    float m = 0;
    void CopyFrom(const Physics::PhysicalPoint& live) override;
    void CopyTo(Physics::PhysicalPoint& live) const override;
    static void Describe(Reflection::TypeBuilder<PhysicalPointMedium>& type);
};

class PhysicalPointFull : public CopyOf<Physics::PhysicalPoint> {
public:
    Vector2 p, v, f;
    float m = 0, d = 0, gM = 0;
    void CopyFrom(const Physics::PhysicalPoint& live) override;
    void CopyTo(Physics::PhysicalPoint& live) const override;
    static void Describe(Reflection::TypeBuilder<PhysicalPointFull>& type);
};

class DistanceJointSmall : public CopyOf<Physics::DistanceJoint> {
public:
    float distance = 0;
    void CopyFrom(const Physics::DistanceJoint& live) override;
    // Sets the inverse distance too (infinite for 0).
    void CopyTo(Physics::DistanceJoint& live) const override;
    static void Describe(Reflection::TypeBuilder<DistanceJointSmall>& type);
};

class StretchableJointSmall : public CopyOf<Physics::StretchableJoint> {
public:
    float distance = 0, springCoef = 0;
    void CopyFrom(const Physics::StretchableJoint& live) override;
    void CopyTo(Physics::StretchableJoint& live) const override;
    static void Describe(Reflection::TypeBuilder<StretchableJointSmall>& type);
};

class SinglePointBodySmall : public CopyOf<Physics::Bodies::SinglePointBody> {
public:
    PhysicalPointSmall point;
    float r = 0;
    uint64_t cW = 0, cF = 0;
    void CopyFrom(const Physics::Bodies::SinglePointBody& live) override;
    void CopyTo(Physics::Bodies::SinglePointBody& live) const override;
    static void Describe(Reflection::TypeBuilder<SinglePointBodySmall>& type);
};

class SinglePointBodyMedium : public CopyOf<Physics::Bodies::SinglePointBody> {
public:
    PhysicalPointMedium point;
    float r = 0;
    uint64_t cW = 0, cF = 0;
    void CopyFrom(const Physics::Bodies::SinglePointBody& live) override;
    void CopyTo(Physics::Bodies::SinglePointBody& live) const override;
    static void Describe(Reflection::TypeBuilder<SinglePointBodyMedium>& type);
};

class SinglePointBodyFull : public CopyOf<Physics::Bodies::SinglePointBody> {
public:
    PhysicalPointFull point;
    float r = 0, bC = 0;
    uint64_t cW = 0, cF = 0;
    void CopyFrom(const Physics::Bodies::SinglePointBody& live) override;
    void CopyTo(Physics::Bodies::SinglePointBody& live) const override;
    static void Describe(Reflection::TypeBuilder<SinglePointBodyFull>& type);
};

// The period and the seconds since the start: a restored timer keeps its progress relative
// to the moment it is loaded.
class TimeTracker : public CopyOf<Engine::TimeTracker> {
public:
    float p = 0;
    double dt = 0;
    void CopyFrom(const Engine::TimeTracker& live) override;
    void CopyTo(Engine::TimeTracker& live) const override;
    static void Describe(Reflection::TypeBuilder<TimeTracker>& type);
};

class SweepVector2 : public CopyOf<Engine::SweepVector2> {
public:
    float sweepSpeed = 0;
    Vector2 current, target;
    void CopyFrom(const Engine::SweepVector2& live) override;
    void CopyTo(Engine::SweepVector2& live) const override;
    static void Describe(Reflection::TypeBuilder<SweepVector2>& type);
};

class SweepFloat : public CopyOf<Engine::SweepFloat> {
public:
    float sweepSpeed = 0, current = 0, target = 0;
    void CopyFrom(const Engine::SweepFloat& live) override;
    void CopyTo(Engine::SweepFloat& live) const override;
    static void Describe(Reflection::TypeBuilder<SweepFloat>& type);
};

} // namespace Zividuz::Saves::CopiedData

// The live classes as the registry knows them: by name only (copies reach their members).
namespace Zividuz::Physics {
void DescribeType(Reflection::TypeBuilder<PhysicalPoint>& type);
void DescribeType(Reflection::TypeBuilder<DistanceJoint>& type);
void DescribeType(Reflection::TypeBuilder<StretchableJoint>& type);
} // namespace Zividuz::Physics

namespace Zividuz::Physics::Bodies {
void DescribeType(Reflection::TypeBuilder<SinglePointBody>& type);
} // namespace Zividuz::Physics::Bodies

namespace Zividuz::Engine {
void DescribeType(Reflection::TypeBuilder<TimeTracker>& type);
void DescribeType(Reflection::TypeBuilder<SweepVector2>& type);
void DescribeType(Reflection::TypeBuilder<SweepFloat>& type);
} // namespace Zividuz::Engine
