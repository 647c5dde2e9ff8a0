/*
 * Loads the WAV samples of banks on one background thread, in the order they were queued. Queue
 * marks a bank and wakes Main, which takes one bank at a time and lets LoadSamples read its files
 * without holding the lock. The lock guards the queue, the flags and each bank's state and error,
 * while finished sample data reaches the mixer through the ready flag.
 */
#include "SampleLoader.h"

#include <fstream>

namespace Audio {

void SampleLoader::Start() { thread = std::thread([this] { Main(); }); }

// A bank being read is finished before the join returns, since LoadSamples doesn't look at stop.
void SampleLoader::Stop()
{
    if (!thread.joinable())
        return;
    {
        std::lock_guard guard(lock);
        stop = true;
    }
    wake.notify_all();
    thread.join();
}

bool SampleLoader::Queue(BankState& bank)
{
    {
        std::lock_guard guard(lock);
        // Test and change share one lock, so two callers can't both queue the bank. A bank in
        // ERROR is refused too.
        if (bank.state != LoadingState::UNLOADED)
            return false;
        bank.state = LoadingState::LOADING;
        queue.push_back(&bank);
    }
    wake.notify_all();
    return true;
}

LoadingState SampleLoader::State(const BankState& bank, Result* failure) const
{
    std::lock_guard guard(lock);
    if (failure)
        *failure = bank.failure;
    return bank.state;
}

std::string SampleLoader::Error(const BankState& bank) const
{
    std::lock_guard guard(lock);
    return bank.error;
}

void SampleLoader::Hold(bool hold)
{
    {
        std::lock_guard guard(lock);
        held = hold;
    }
    wake.notify_all();
}

void SampleLoader::WaitUntilIdle()
{
    std::unique_lock guard(lock);
    // A held queue counts as idle even when banks are waiting in it.
    wake.wait(guard, [&] { return !busy && (queue.empty() || held); });
}

void SampleLoader::Main()
{
    for (;;) {
        BankState* bank;
        {
            std::unique_lock guard(lock);
            wake.wait(guard, [&] { return stop || (!held && !queue.empty()); });
            if (stop)
                return;
            bank = queue.front();
            queue.pop_front();
            // Set under the same lock as the pop, so WaitUntilIdle can't take an emptied queue for
            // finished work.
            busy = true;
        }
        LoadSamples(*bank);
        {
            std::lock_guard guard(lock);
            busy = false;
        }
        wake.notify_all();
    }
}

void SampleLoader::LoadSamples(BankState& bank)
{
    for (auto& sample : bank.samples) {
        std::string error;
        Result failure = Result::ERR_FORMAT;
        SampleData data;
        std::error_code ec;
        const auto size = std::filesystem::file_size(sample->file, ec);
        if (ec) {
            error = "can't be read";
            failure = Result::ERR_FILE_NOTFOUND;
        } else if (size > maxAudioFileBytes) {
            error = "is larger than " + std::to_string(maxAudioFileBytes) + " bytes";
        } else {
            std::vector<uint8_t> bytes(static_cast<std::size_t>(size));
            std::ifstream in(sample->file, std::ios::binary);
            if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
                error = "can't be read";
                failure = Result::ERR_FILE_BAD;
            } else {
                error = ReadWav(bytes, bank.decompress, data);
            }
        }
        if (!error.empty()) {
            std::string message = "Bank \"" + bank.file + "\": sample \"" + sample->name + "\": " + error;
            std::lock_guard guard(lock);
            bank.state = LoadingState::ERROR;
            bank.failure = failure;
            bank.error = std::move(message);
            // The first bad sample ends the bank; those before it stay ready.
            return;
        }
        sample->data = std::move(data);
        // Must follow the move, because the mixer may read the data as soon as it sees the flag.
        sample->ready.store(true, std::memory_order_release);
    }
    std::lock_guard guard(lock);
    bank.state = LoadingState::LOADED;
}

} // namespace Audio
