#pragma once
// A short scripted camera move: a list of points, each reached over its own eased leg. Level
// objects, circuits and scripts build a sweep once (SweepTo, SweepNotify) and hand it to the
// camera's own sweep (Sweep), which copies the points, adds the way back to the followed
// object and plays them.
#include "engine/camera/CameraSweepEvent.h"
#include "engine/camera/CameraSweepFlag.h"
#include "engine/math/AABB.h"
#include "engine/objects/Handle.h"
#include "engine/time/TimeTracker.h"
#include "saves/CopiedData.h"
#include "saves/DataModel.h"
#include "saves/Ref.h"

#include "Reflection.h"
#include "Vector2.h"
#include "VorluneModule.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace Zividuz::Saves {
class DataInstances;
}

namespace Zividuz::Engine {

class Camera;
class IEngineTime;

struct SweepPoint {
    // A fixed or moving target; false: the followed object itself.
    bool hasTarget = false;
    // The position where the sweep started.
    bool wrapper = false;
    Framework::Vector2 target;
    // Empty when the object was not followable or has been recycled.
    Handle<> dynamicTarget;
    CameraSweepEvent* sweepEvent = nullptr;
    // Seconds the leg toward this point takes.
    float time = 1.0f;

    // Same moving target (or both none), same fixed target unless this one moves, same event
    // and wrapper flag.
    bool Equals(const SweepPoint& other) const;
};

class CameraSweep {
public:
    static constexpr float defaultLegTime = 0.2f;
    static constexpr float minPointTime = 1.0f;

    // The saved form of a point; objects by their instance numbers.
    struct DataSweepPoint {
        Framework::Vector2 target;
        int32_t dynamicTarget = Saves::Ref::invalidIndex;
        int32_t sweepEvent = Saves::Ref::invalidIndex;
        bool hasTarget = false;
        bool wrapper = false;
        float time = 0.0f;

        static void Describe(Reflection::TypeBuilder<DataSweepPoint>& type);
    };

    // The saved state of a playing sweep; the game world's record keeps one for the camera.
    struct Data : Saves::DataModel<CameraSweep> {
        std::vector<DataSweepPoint> sweep;
        DataSweepPoint previousSweep;
        DataSweepPoint currentSweep;
        Saves::CopiedData::TimeTracker timeTracker;
        bool isSweeping = false;
        int32_t flags = 0;
        int32_t currentIndex = 0;

        void OnSave(Saves::DataInstances& instances, CameraSweep& live) override;
        // Into the sweep of a new level, timed by the world's engine clock.
        void OnLoad(Saves::DataInstances& instances, Saves::World* world, CameraSweep& live) override;
        // A bad currentIndex fails before the sweep is touched.
        void Load(Saves::DataInstances& instances, const IEngineTime& engine, CameraSweep& live) const;

        static void Describe(Reflection::TypeBuilder<Data>& type);
    };

    // Flags DEFAULT, no points and no timer: such a sweep is built and handed on, not played.
    CameraSweep();
    CameraSweep(const IEngineTime& engine, int32_t flags);
    void Initialize(const IEngineTime& engine, int32_t flags);

    // Each appends one point and returns this sweep; a point's time is at least 1 s.
    CameraSweep& SweepTo(Framework::Vector2 position, float time);
    // Nothing for no object; a followable one is followed while it lives, others aim at (0, 0).
    CameraSweep& SweepTo(GameObject* object, float time);
    // Waits where the camera is and fires the event when the next leg begins.
    CameraSweep& SweepNotify(CameraSweepEvent* sweepEvent, float time);
    void Clear() { sweep.clear(); }

    // Called on the camera's own sweep: plays the script's points and then returns to the
    // followed object in one second.
    void Sweep(Camera& camera, const CameraSweep& script);
    // Plays this sweep's own list from its start.
    void Sweep();
    void Start(Camera& camera);
    // Moves on when the current leg is done; true while sweeping.
    bool Upadate();
    void Next();
    void FastForward();

    Framework::Vector2 GetPosition(const Camera& camera, float lerp) const;
    Framework::Vector2 GetTarget(const Camera& camera, float lerp) const;
    Framework::Vector2 GetChamberPositionAndAABB(const Camera& camera, AABB& box) const;

    bool IsSweeping() const { return isSweeping; }
    bool IsFlagSetAndSweeping(int32_t flagBits) const { return isSweeping && (flags & flagBits) == flagBits; }
    bool IsFlagSetAndSweeping(CameraSweepFlag flag) const { return IsFlagSetAndSweeping(static_cast<int32_t>(flag)); }

    const std::vector<SweepPoint>& Points() const { return sweep; }
    const SweepPoint& PreviousSweep() const { return previousSweep; }
    const SweepPoint& CurrentSweep() const { return currentSweep; }
    int32_t CurrentIndex() const { return currentIndex; }
    const TimeTracker* Timer() const { return timeTracker ? &*timeTracker : nullptr; }

    int32_t flags = static_cast<int32_t>(CameraSweepFlag::DEFAULT);

    // Its name only: circuit nodes refer to sweeps through a save's instance table.
    static void Describe(Reflection::TypeBuilder<CameraSweep>& type)
    {
        type.Name("Zividuz.Engine.CameraSweep", vorluneModule);
    }

private:
    static Framework::Vector2 PositionOf(const SweepPoint& point, const Camera& camera, float lerp);
    TimeTracker& PlayingTimer();

    bool isSweeping = false;
    std::optional<TimeTracker> timeTracker;
    SweepPoint previousSweep;
    SweepPoint currentSweep;
    int32_t currentIndex = 0;
    std::vector<SweepPoint> sweep;
};

// Fills the table of saved types with the camera sweep's records.
void RegisterSavedTypes();

} // namespace Zividuz::Engine
