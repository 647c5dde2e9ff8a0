/*
 * Plays a scripted camera move as a chain of legs, each running from previousSweep to currentSweep
 * under one timer. The builder calls fill the point list, Sweep starts it, Upadate waits for the
 * timer, and Next fires the event of the point being left and shifts the pair along. The position
 * getters only read that pair and the timer. Initialize or a load must come before playing, since
 * they supply the timer. The rest turns the same state into save records and back.
 */
#include "engine/camera/CameraSweep.h"

#include "engine/camera/Camera.h"
#include "engine/errors/EngineException.h"
#include "engine/services/IEngine.h"
#include "engine/services/GameSystem.h"
#include "engine/objects/Interface.h"
#include "saves/DataInstances.h"
#include "saves/SavedTypes.h"
#include "saves/SaveRegistrations.h"

#include "FrameworkTypes.h"

#include <algorithm>
#include <string>

namespace Zividuz::Engine {

using Framework::Vector2;

namespace {

constexpr size_t initialRoom = 10;

AABB Around(Vector2 p)
{
    return {p.X - Camera::margin, p.Y - Camera::margin, p.X + Camera::margin, p.Y + Camera::margin};
}

float LegTime(float time)
{
    // A time of 0.25 gives 1 and 3 stays 3. The minimum stands first because std::max returns its
    // first argument when the comparison fails, so NaN also becomes 1.
    return std::max(CameraSweep::minPointTime, time);
}

} // namespace

// A live moving target makes the stored fixed one irrelevant, so that is compared only when both
// handles are empty. Points that differ only in time count as equal.
bool SweepPoint::Equals(const SweepPoint& other) const
{
    GameObject* moving = dynamicTarget.Value();
    return moving == other.dynamicTarget.Value() && (moving || target == other.target) &&
           sweepEvent == other.sweepEvent && wrapper == other.wrapper;
}

CameraSweep::CameraSweep()
{
    sweep.reserve(initialRoom);
}

CameraSweep::CameraSweep(const IEngineTime& engine, int32_t flags) : CameraSweep()
{
    Initialize(engine, flags);
}

void CameraSweep::Initialize(const IEngineTime& engine, int32_t newFlags)
{
    timeTracker.emplace(engine, defaultLegTime);
    flags = newFlags;
}

CameraSweep& CameraSweep::SweepTo(Vector2 position, float time)
{
    SweepPoint point;
    point.hasTarget = true;
    point.target = position;
    point.time = LegTime(time);
    sweep.push_back(point);
    return *this;
}

CameraSweep& CameraSweep::SweepTo(GameObject* object, float time)
{
    if (!object)
        return *this;
    SweepPoint point;
    point.hasTarget = true;
    // The handle filters by interface here, which lets PositionOf call the _Followable_ methods on
    // whatever it yields after a mere null check.
    point.dynamicTarget = Handle<>(object, Interface::FOLLOWABLE);
    point.time = LegTime(time);
    sweep.push_back(point);
    return *this;
}

CameraSweep& CameraSweep::SweepNotify(CameraSweepEvent* sweepEvent, float time)
{
    // hasTarget stays false until Next fills in the place during play. With a null event the point
    // simply stands for the followed object.
    SweepPoint point;
    point.sweepEvent = sweepEvent;
    point.time = LegTime(time);
    sweep.push_back(point);
    return *this;
}

// Puts both ends of the leg on the start position, so GetPosition stands still until Next brings
// in a point. Replacing currentSweep also drops the event of a sweep cut short, which Next would
// otherwise fire.
void CameraSweep::Start(Camera& camera)
{
    camera.PrepareForSweep();
    SweepPoint start;
    start.wrapper = true;
    previousSweep = start;
    currentSweep = start;
    sweep.clear();
    currentIndex = 0;
}

void CameraSweep::Sweep(Camera& camera, const CameraSweep& script)
{
    Start(camera);
    flags = script.flags;
    // Start empties this list: played on itself, a sweep only returns.
    if (&script != this)
        sweep.insert(sweep.end(), script.sweep.begin(), script.sweep.end());
    // A default point has neither target nor wrapper flag, so PositionOf resolves it to the
    // followed object. A script of two points thus plays three legs, and an empty script still
    // plays one.
    sweep.push_back(SweepPoint{});
    isSweeping = !sweep.empty();
    Next();
}

void CameraSweep::Sweep()
{
    // Called for its exception alone, so that a sweep without a timer fails before its state
    // changes.
    PlayingTimer();
    currentIndex = 0;
    isSweeping = !sweep.empty();
    Next();
}

// Asks for the timer only while sweeping, so an idle sweep without one does not throw. One call
// advances by one leg at most and returns false already when it ends the last.
bool CameraSweep::Upadate()
{
    if (isSweeping && PlayingTimer().IsFinished())
        Next();
    return isSweeping;
}

void CameraSweep::Next()
{
    // Must run before the pair shifts, while currentSweep is still the point just reached.
    // Standing outside the branch, it also serves the last point.
    if (currentSweep.sweepEvent)
        currentSweep.sweepEvent->Notify();
    // With three points the index becomes 1, 2 and 3 as the legs begin; the fourth call finds 3
    // equal to the size and ends the sweep.
    if (currentIndex >= 0 && currentIndex < static_cast<int32_t>(sweep.size())) {
        previousSweep = currentSweep;
        currentSweep = sweep[static_cast<size_t>(currentIndex)];
        ++currentIndex;
        // A waiting point stays where the camera is.
        if (currentSweep.sweepEvent) {
            // After a fixed point at (100, 50) the wait holds (100, 50); with hasTarget left false
            // the camera would head for the followed object.
            currentSweep.hasTarget = previousSweep.hasTarget;
            currentSweep.target = previousSweep.target;
        }
        PlayingTimer().Set(currentSweep.time);
    } else {
        sweep.clear();
        isSweeping = false;
    }
}

void CameraSweep::FastForward()
{
    PlayingTimer().Finish();
}

TimeTracker& CameraSweep::PlayingTimer()
{
    if (!timeTracker)
        throw EngineException("A camera sweep made without the engine can't be played.");
    return *timeTracker;
}

Vector2 CameraSweep::PositionOf(const SweepPoint& point, const Camera& camera, float lerp)
{
    // The order decides: the start position wins, then a live moving target over the stored one.
    // Without a target the followed object counts, or the camera's own place if there is none.
    if (point.wrapper)
        return camera.SweepInitPosition();
    if (point.hasTarget) {
        if (GameObject* moving = point.dynamicTarget.Value())
            return moving->_Followable_Position(lerp);
        return point.target;
    }
    if (GameObject* followed = camera.Followed())
        return followed->_Followable_Position(lerp);
    return camera.WorldPosition();
}

Vector2 CameraSweep::GetPosition(const Camera& camera, float lerp) const
{
    if (previousSweep.Equals(currentSweep))
        return PositionOf(currentSweep, camera, lerp);
    const Vector2 a = PositionOf(previousSweep, camera, lerp);
    const Vector2 b = PositionOf(currentSweep, camera, lerp);
    const float t = std::clamp(timeTracker ? timeTracker->Progress() : 1.0f, 0.0f, 1.0f);
    // Smoothstep, with zero speed at both ends of the leg: t = 0.25 gives 0.1875 - 0.03125 =
    // 0.15625.
    const float s = 3.0f * t * t - 2.0f * t * t * t;
    return {a.X + (b.X - a.X) * s, a.Y + (b.Y - a.Y) * s};
}

Vector2 CameraSweep::GetTarget(const Camera& camera, float lerp) const
{
    return PositionOf(currentSweep, camera, lerp);
}

// Answers for the leg's destination alone, without easing. Objects supply their own box and return
// early; the other cases share the box built around the position at the end.
Vector2 CameraSweep::GetChamberPositionAndAABB(const Camera& camera, AABB& box) const
{
    const SweepPoint& point = currentSweep;
    Vector2 position;
    if (point.wrapper) {
        position = camera.SweepInitPosition();
    } else if (!point.hasTarget) {
        if (GameObject* followed = camera.Followed()) {
            box = followed->get__Followable_AABB();
            return followed->get__Followable_ChamberPosition();
        }
        position = camera.WorldPosition();
    } else if (GameObject* moving = point.dynamicTarget.Value()) {
        box = moving->get__Followable_AABB();
        return moving->get__Followable_ChamberPosition();
    } else {
        position = point.target;
    }
    box = Around(position);
    return position;
}

// ---- saving ----

namespace {

CameraSweep::DataSweepPoint SavePoint(Saves::DataInstances& instances, const SweepPoint& point)
{
    CameraSweep::DataSweepPoint data;
    data.target = point.target;
    data.dynamicTarget = instances.Save(point.dynamicTarget.Value());
    data.sweepEvent = instances.Save(point.sweepEvent);
    data.hasTarget = point.hasTarget;
    data.wrapper = point.wrapper;
    data.time = point.time;
    return data;
}

SweepPoint LoadPoint(Saves::DataInstances& instances, const CameraSweep::DataSweepPoint& data)
{
    SweepPoint point;
    point.target = data.target;
    // A target that is not followable gets an empty handle.
    point.dynamicTarget = Handle<>(instances.Load<GameObject>(data.dynamicTarget), Interface::FOLLOWABLE);
    point.sweepEvent = instances.Load<CameraSweepEvent>(data.sweepEvent);
    point.hasTarget = data.hasTarget;
    point.wrapper = data.wrapper;
    point.time = data.time;
    return point;
}

} // namespace

void CameraSweep::Data::OnSave(Saves::DataInstances& instances, CameraSweep& live)
{
    // The record may have been filled before, so a sweep without a timer resets that part instead
    // of keeping old values.
    if (live.timeTracker)
        timeTracker.CopyFrom(*live.timeTracker);
    else
        timeTracker = Saves::CopiedData::TimeTracker{};
    previousSweep = SavePoint(instances, live.previousSweep);
    currentSweep = SavePoint(instances, live.currentSweep);
    currentIndex = live.currentIndex;
    isSweeping = live.isSweeping;
    flags = live.flags;
    sweep.clear();
    sweep.reserve(live.sweep.size());
    for (const SweepPoint& point : live.sweep)
        sweep.push_back(SavePoint(instances, point));
}

void CameraSweep::Data::OnLoad(Saves::DataInstances& instances, Saves::World* world, CameraSweep& live)
{
    if (!world)
        throw EngineException("Zividuz.Engine.CameraSweep+Data: a sweep loads only into a running game world.");
    Load(instances, world->Engine(), live);
}

// An index equal to the size is valid, as the last leg is then playing: with three points 0 to 3
// pass and 4 throws. The sign is tested first because the cast would turn a negative index into a
// huge one.
void CameraSweep::Data::Load(Saves::DataInstances& instances, const IEngineTime& engine, CameraSweep& live) const
{
    // Next reads the point at currentIndex; saves can be edited.
    if (currentIndex < 0 || static_cast<size_t>(currentIndex) > sweep.size())
        throw EngineException("Zividuz.Engine.CameraSweep+Data.currentIndex: " + std::to_string(currentIndex) +
                              " is outside 0 to " + std::to_string(sweep.size()) + ", the number of saved points.");
    live.timeTracker.emplace(engine, defaultLegTime);
    timeTracker.CopyTo(*live.timeTracker);
    live.flags = flags;
    live.previousSweep = LoadPoint(instances, previousSweep);
    live.currentSweep = LoadPoint(instances, currentSweep);
    live.currentIndex = currentIndex;
    live.isSweeping = isSweeping;
    for (const DataSweepPoint& point : sweep)
        live.sweep.push_back(LoadPoint(instances, point));
}

// The registered names are strings apart from the member pointers, so renaming a C++ member leaves
// them unchanged. A new field also needs SavePoint and LoadPoint.
void CameraSweep::DataSweepPoint::Describe(Reflection::TypeBuilder<DataSweepPoint>& type)
{
    type.Name("Zividuz.Engine.CameraSweep+DataSweepPoint", vorluneModule);
    type.Field("target", &DataSweepPoint::target);
    type.Field("dynamicTarget", &DataSweepPoint::dynamicTarget);
    type.Field("sweepEvent", &DataSweepPoint::sweepEvent);
    type.Field("hasTarget", &DataSweepPoint::hasTarget);
    type.Field("wrapper", &DataSweepPoint::wrapper);
    type.Field("time", &DataSweepPoint::time);
}

void CameraSweep::Data::Describe(Reflection::TypeBuilder<Data>& type)
{
    type.Name("Zividuz.Engine.CameraSweep+Data", vorluneModule).Base<Saves::DataModel<>>();
    type.Field("sweep", &Data::sweep);
    type.Field("previousSweep", &Data::previousSweep);
    type.Field("currentSweep", &Data::currentSweep);
    type.Field("timeTracker", &Data::timeTracker);
    type.Field("isSweeping", &Data::isSweeping);
    type.Field("flags", &Data::flags);
    type.Field("currentIndex", &Data::currentIndex);
}

namespace {
const Reflection::Registration<CameraSweep::Data> sweepDataRegistration;
const Reflection::Registration<CameraSweepEvent::Data> sweepEventDataRegistration;
} // namespace

void RegisterSavedTypes()
{
    Saves::SavedTypes::Add("CameraSweepEvent", Reflection::TypeOf<CameraSweepEvent::Data>());
    Saves::SavedTypes::Add("CameraSweep", Reflection::TypeOf<CameraSweep::Data>());
}

namespace {
// Hands over the function's address during static initialisation; the types are not added by this
// line itself.
const Saves::SaveRegistration saveRecords(&RegisterSavedTypes);
}

} // namespace Zividuz::Engine
