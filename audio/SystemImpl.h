#pragma once
#include "Mixer.h"
#include "SampleLoader.h"
#include "StudioRecords.h"
#include "System.h"

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Audio {

// The lock guards what both threads see: the instances, the volumes, the listener and the
// graph waiting for the mixer. The sound thread only ever tries it: when a main-thread call
// holds it, the mixer plays on from its own copies and catches up at the next callback.
// Nothing is allocated while it is held.
struct System::Impl {
    System& owner;
    explicit Impl(System& o) : owner(o) {}

    mutable std::mutex lock;
    std::vector<Instance> instances;
    int liveInstances = 0;
    Attributes3D listener;
    std::vector<float> busVolumes;
    std::vector<float> vcaVolumes;
    std::unique_ptr<MixGraph> pendingGraph; // for the mixer to take
    std::unique_ptr<MixGraph> retiredGraph; // the mixer's old one, freed on the main thread

    // The main thread's alone.
    std::vector<std::unique_ptr<EventDef>> events;
    std::unordered_map<std::string, int> eventByPath;
    std::vector<BusInfo> buses;
    std::unordered_map<std::string, int> busByPath;
    std::vector<std::string> vcaPaths;
    std::unordered_map<std::string, int> vcaByPath;
    std::vector<std::unique_ptr<BankState>> banks;
    std::vector<float> silence; // output of the deviceless clock
    SDL_AudioDeviceID device = 0;
    bool sdlAudio = false;
    std::chrono::steady_clock::time_point lastClock;

    // The sound thread's alone (or the caller's of Render and of the deviceless clock).
    Mixer mixer;

    SampleLoader loader;
    std::atomic<uint64_t> callbacks = 0;
    std::atomic<uint64_t> callbacksOnOwnState = 0;

    int AddBus(const std::string& path);
    std::unique_ptr<MixGraph> BuildGraph() const;
    Instance* Resolve(uint32_t slot, uint32_t generation);
    void Free(Instance& i);
    // Under the lock: hands the main thread's changes to the mixer, and after the mix, the
    // mixer's progress back.
    void Send();
    void Receive();
    void MixLocked(float* out, int frames);
    static void Callback(void* user, Uint8* stream, int bytes);
};

} // namespace Audio
