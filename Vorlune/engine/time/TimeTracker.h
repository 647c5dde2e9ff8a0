#pragma once
// Measures a period from a start time in engine seconds and reports progress. A new tracker
// counts as finished (its start lies far in the past) until Set.
#include "engine/time/IEngineTime.h"

namespace Zividuz::Engine {

class TimeTracker {
public:
    static constexpr double farPast = -922337203685.4766;

    TimeTracker(const IEngineTime& engine, float period) : engine(&engine), period(period) {}

    void Reset() { time = farPast; }
    void Set() { time = Now(); }
    void Set(float newPeriod)
    {
        time = Now();
        period = newPeriod;
    }
    // A new period for the running measure; the start stays.
    void SetPeriod(float newPeriod) { period = newPeriod; }
    // Finished from now on.
    void Finish();
    // Finished as if the period were the given one; the stored period stays.
    void Finish(float assumedPeriod);
    void SetProgress(float newPeriod, float progress);
    // For a loaded tracker: the saved period and the time elapsed when it was saved.
    void RestoreState(float newPeriod, double timeDifference);

    bool IsFinished() const { return Now() - time >= period; }
    float Period() const { return period; }
    double StartTime() const { return time; }
    double TimeDifference() const { return Now() - time; }
    // 1 for a zero period; otherwise the elapsed share of the period, clamped to [0, 1].
    float Progress() const;
    float ProgressSeconds() const;
    float GetCustomProgress(float duration) const;

private:
    double Now() const { return engine->Time(); }

    const IEngineTime* engine;
    double time = farPast;
    float period;
};

} // namespace Zividuz::Engine
