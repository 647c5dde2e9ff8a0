#pragma once
// Stand-ins for the save system's pieces that the camera sweep's records use: the instance
// numbering of one save and the saved form of a timer. The save binding replaces them.
#include "Reflection.h"
#include "VorluneModule.h"

#include <cstdint>

namespace Zividuz::Engine {

class GameObject;
class CameraSweepEvent;

class IDataInstances {
public:
    virtual ~IDataInstances() = default;
    // The object's number in this save (numbered on first use); null gives the number that
    // stands for no object.
    virtual int32_t SaveLowLevel(GameObject* object) = 0;
    virtual int32_t SaveLowLevel(CameraSweepEvent* event) = 0;
    // The object restored under the number, or null.
    virtual GameObject* LoadGameObject(int32_t number) = 0;
    virtual CameraSweepEvent* LoadSweepEvent(int32_t number) = 0;
};

// A saved timer: seconds since it started and its duration.
struct CopiedTimeTracker {
    double p = 0.0;
    float dt = 0.0f;

    static void Describe(Reflection::TypeBuilder<CopiedTimeTracker>& type)
    {
        type.Name("Zividuz.Engine.CopiedData+TimeTracker", vorluneModule);
        type.Field("p", &CopiedTimeTracker::p);
        type.Field("dt", &CopiedTimeTracker::dt);
    }
};

} // namespace Zividuz::Engine
