#pragma once
#include "engine/threads/AutoResetEvent.h"

#include <any>
#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace Zividuz::Engine {

// The engine's fixed set of worker threads for batch jobs. Only the main thread schedules and
// waits; each job goes to one idle worker and AsyncDo blocks while all are busy. A failure
// inside a job is not caught: it ends the program through the crash handler.
class EngineThreadPool {
public:
    using Job = std::function<void(const std::any& data)>;

    static constexpr int maxPoolSize = 64;

    // min(logical processors, 64) workers; the second form takes the processor count.
    EngineThreadPool();
    explicit EngineThreadPool(int processorCount);
    // Lets jobs handed out finish, then stops the workers (without the check of WaitForAll).
    ~EngineThreadPool();
    EngineThreadPool(const EngineThreadPool&) = delete;
    EngineThreadPool& operator=(const EngineThreadPool&) = delete;

    void Start();
    void AsyncDo(Job job, std::any data);
    void WaitForAll();
    void JoinAll();

    int PoolSize() const { return poolSize; }
    static int PoolSizeFor(int processorCount);

private:
    // One worker's mailbox: written by the scheduler while the worker is idle, by the worker
    // while it is busy; the ready signal orders the hand-over.
    struct ThreadState {
        AutoResetEvent ready;
        int index = 0;
        bool isUsed = false;
        Job action;
        std::any data;
        void Clear();
    };

    void WorkerLoop(ThreadState& state);
    void WaitUntilAllIdle();
    void StopWorkers();

    const int poolSize;
    std::mutex lockObj;
    AutoResetEvent taskIsDone;
    std::vector<std::unique_ptr<ThreadState>> states;
    std::vector<std::thread> threads;
    std::vector<int> freeThreads; // guarded by lockObj
    int scheduled = 0;
    std::atomic<int> executed{0};
    std::atomic<bool> isActive{false};
};

} // namespace Zividuz::Engine
