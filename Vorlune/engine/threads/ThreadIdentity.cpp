/*
 * Records the main thread's id and gives child threads small numbers for their names.
 * InitChildThread takes a number on a thread's first call, and the thread_local ThreadNumber
 * returns it when the thread ends.
 */
#include "engine/threads/ThreadIdentity.h"

#include "engine/errors/EngineException.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>

#include <pthread.h>

namespace Zividuz::Engine {

namespace {

// Until it is set, the default id matches no running thread, so InitChildThread refuses nobody.
std::atomic<std::thread::id> mainThreadId{};

std::mutex numbersMutex;
std::set<int> numbersInUse;

int TakeNumber()
{
    std::lock_guard lock(numbersMutex);
    int n = 1;
    // The set is sorted, so the first mismatch is the lowest gap: with 1, 2 and 4 in use, n stops
    // at 3.
    for (int used : numbersInUse) {
        if (used != n)
            break;
        ++n;
    }
    numbersInUse.insert(n);
    return n;
}

// The number goes back when the thread ends.
struct ThreadNumber {
    // 0 means no number was taken, so there is nothing to return.
    int value = 0;
    ~ThreadNumber()
    {
        if (value == 0)
            return;
        std::lock_guard lock(numbersMutex);
        numbersInUse.erase(value);
    }
};

thread_local ThreadNumber threadNumber;

} // namespace

void ThreadIdentity::SetMainThreadId()
{
    mainThreadId.store(std::this_thread::get_id());
}

std::thread::id ThreadIdentity::MainThreadId()
{
    return mainThreadId.load();
}

void ThreadIdentity::InitChildThread(std::string_view prefix)
{
    if (std::this_thread::get_id() == mainThreadId.load())
        throw EngineException("This function needs to be called in a child thread.");
    // A repeated call keeps the number and only renames the thread.
    if (threadNumber.value == 0)
        threadNumber.value = TakeNumber();
    std::string name = std::string(prefix) + "_" + std::to_string(threadNumber.value);
    // Linux rejects a longer name outright instead of shortening it.
    name.resize(std::min<size_t>(name.size(), 15));
    pthread_setname_np(pthread_self(), name.c_str());
}

std::string ThreadIdentity::CurrentThreadName()
{
    char name[64] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return name;
}

} // namespace Zividuz::Engine
