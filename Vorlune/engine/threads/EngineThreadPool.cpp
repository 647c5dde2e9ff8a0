/*
 * Hands jobs to workers through one ThreadState each. Start launches the workers and lists their
 * indices in freeThreads; AsyncDo takes an index, fills that state and sets its ready event. The
 * worker runs the job, clears the state, lists itself again and sets taskIsDone, on which AsyncDo
 * and WaitUntilAllIdle sleep. After JoinAll the pool takes no jobs until Start is called again.
 */
#include "engine/threads/EngineThreadPool.h"

#include "engine/errors/EngineException.h"
#include "engine/threads/ThreadIdentity.h"

#include <algorithm>
#include <string>

namespace Zividuz::Engine {

int EngineThreadPool::PoolSizeFor(int processorCount)
{
    // hardware_concurrency may return 0 when the count is unknown, which becomes 1 worker; 100
    // becomes 64.
    return std::clamp(processorCount, 1, maxPoolSize);
}

EngineThreadPool::EngineThreadPool() : EngineThreadPool(static_cast<int>(std::thread::hardware_concurrency()))
{
}

EngineThreadPool::EngineThreadPool(int processorCount) : poolSize(PoolSizeFor(processorCount))
{
    states.reserve(poolSize);
    for (int i = 0; i < poolSize; ++i) {
        // ThreadState holds a mutex and cannot be moved, so the vector stores pointers.
        states.push_back(std::make_unique<ThreadState>());
        states.back()->index = i;
    }
}

EngineThreadPool::~EngineThreadPool()
{
    // Jobs already handed out still run; only the counter check is skipped.
    WaitUntilAllIdle();
    StopWorkers();
}

void EngineThreadPool::ThreadState::Clear()
{
    ready.Reset();
    action = nullptr;
    data.reset();
    isUsed = false;
}

void EngineThreadPool::Start()
{
    isActive = true;
    executed = 0;
    scheduled = 0;
    {
        std::lock_guard lock(lockObj);
        freeThreads.clear();
    }
    threads.reserve(poolSize);
    for (int i = 0; i < poolSize; ++i) {
        ThreadState& state = *states[i];
        // Also drops a ready signal left from an earlier stop, when a worker saw isActive false
        // before it waited.
        state.Clear();
        threads.emplace_back([this, &state] { WorkerLoop(state); });
        std::lock_guard lock(lockObj);
        freeThreads.push_back(i);
    }
}

void EngineThreadPool::WorkerLoop(ThreadState& state)
{
    ThreadIdentity::InitChildThread("thread_pool");
    while (isActive) {
        state.ready.WaitOne();
        if (!isActive)
            break;
        if (state.isUsed) {
            state.action(state.data);
            // Must come before the index is listed as free: afterwards the scheduler may already
            // have put the next job in this state, and clearing would wipe it.
            state.Clear();
            // Raised before the worker reports itself idle, so the total is complete once all
            // indices are back.
            ++executed;
        }
        std::lock_guard lock(lockObj);
        freeThreads.push_back(state.index);
        // Several of these signals can merge into one, so waiters look at freeThreads again after
        // each wake-up instead of counting signals.
        taskIsDone.Set();
    }
}

void EngineThreadPool::AsyncDo(Job job, std::any data)
{
    // Without workers nothing would ever free one: fail instead of waiting for ever.
    if (!isActive)
        throw EngineException("The thread pool is not running.");
    int index = -1;
    for (;;) {
        {
            std::lock_guard lock(lockObj);
            if (!freeThreads.empty()) {
                // The worker listed last is taken first.
                index = freeThreads.back();
                freeThreads.pop_back();
                break;
            }
        }
        taskIsDone.WaitOne();
    }
    if (index == -1)
        throw EngineException("Thread pool desynchronization: one of the threads finished the task, but can't obtain any free thread.");
    ThreadState& state = *states[index];
    if (state.isUsed)
        throw EngineException("Thread pool desynchronization: thread is already in use.");
    ++scheduled;
    state.action = std::move(job);
    state.data = std::move(data);
    state.isUsed = true;
    // Comes last, because the worker reads the other fields as soon as it wakes.
    state.ready.Set();
}

void EngineThreadPool::WaitForAll()
{
    WaitUntilAllIdle();
    for (auto& state : states)
        state->Clear();
    // Both counters restart at 0 for the next batch; on a mismatch they keep their values.
    if (scheduled == executed) {
        scheduled = 0;
        executed = 0;
        return;
    }
    throw EngineException("Thread pool desynchronization: scheduled (" + std::to_string(scheduled)
                          + ") != executed (" + std::to_string(executed.load()) + ")");
}

void EngineThreadPool::WaitUntilAllIdle()
{
    // Not started (or already joined): nothing runs, and no worker would ever report in.
    if (!isActive)
        return;
    for (;;) {
        {
            std::lock_guard lock(lockObj);
            if (static_cast<int>(freeThreads.size()) >= poolSize)
                return;
        }
        taskIsDone.WaitOne();
    }
}

void EngineThreadPool::JoinAll()
{
    WaitForAll();
    StopWorkers();
}

void EngineThreadPool::StopWorkers()
{
    // Must be false before the signals below: a worker that woke and still saw true would wait
    // again, and join would never return.
    isActive = false;
    for (size_t i = 0; i < threads.size(); ++i) {
        states[i]->ready.Set();
        threads[i].join();
    }
    threads.clear();
    std::lock_guard lock(lockObj);
    freeThreads.clear();
}

} // namespace Zividuz::Engine
