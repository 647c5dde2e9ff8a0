#pragma once
#include "StudioRecords.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

namespace Audio {

// Reads the samples of queued banks on its own thread. A bank's loading state is guarded
// here, apart from the lock the mixer takes, so a slow file never holds up the mix.
class SampleLoader {
public:
    void Start();
    void Stop();
    // False when the bank was queued or loaded before.
    bool Queue(BankState& bank);
    LoadingState State(const BankState& bank, Result* failure) const;
    std::string Error(const BankState& bank) const;
    void Hold(bool hold);
    void WaitUntilIdle();

private:
    void Main();
    void LoadSamples(BankState& bank);

    std::thread thread;
    mutable std::mutex lock;
    std::condition_variable wake;
    std::deque<BankState*> queue;
    bool busy = false;
    bool held = false;
    bool stop = false;
};

} // namespace Audio
