#pragma once
#include "AudioTypes.h"
#include "Studio.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace Audio {

class CoreSystem {
public:
    // sampleRate 0 takes the layer's default rate; only stereo output is made.
    Result SetSoftwareFormat(int sampleRate, SpeakerMode mode, int rawSpeakers);
    Result GetSoftwareFormat(int* sampleRate, SpeakerMode* mode) const;

private:
    friend class System;
    int sampleRate = 0;
    SpeakerMode mode = SpeakerMode::STEREO;
};

enum class OutputMode {
    Device, // an SDL audio device; without one the mixer runs silent on Update's clock
    Pull,   // no device: Render mixes on request (tests, benchmarks)
};

// The studio system: banks, events, buses, VCAs, snapshots, one listener and the mixer.
// Every call but the mixing itself is made on one thread; the mixing never waits for one.
class System {
public:
    static Result Create(System** system);
    Result GetCoreSystem(CoreSystem** core);
    // Chosen before Initialize.
    void SetOutputMode(OutputMode mode) { outputMode = mode; }
    // A test's way to see the no-device path.
    void ForceDeviceOpenFailure(bool fail) { forceDeviceFailure = fail; }
    Result Initialize(int maxChannels, StudioInitFlags studioFlags, InitFlags flags, void* extraDriverData);
    // Release frees the system itself; the pointer is dangling afterwards.
    Result Release();

    // bankFile names the bank in messages; sampleFolder holds its "Samples" folder.
    Result LoadBankMemory(std::span<const char> manifest, std::string_view bankFile, std::string_view sampleFolder,
                          LoadBankFlags flags, Bank* bank);
    Result GetEvent(std::string_view path, EventDescription* description);
    Result GetBus(std::string_view path, Bus* bus);
    Result GetVCA(std::string_view path, VCA* vca);
    Result SetListenerAttributes(int listener, const Attributes3D& attributes);
    Result GetListenerAttributes(int listener, Attributes3D* attributes) const;
    Result Update();

    // What the last failed call found wrong, naming the file, object and property.
    const std::string& GetLastError() const { return lastError; }
    // Empty while a device plays; SDL's reason when it could not be opened.
    const std::string& GetDeviceError() const { return deviceError; }
    bool HasDevice() const;
    int GetOutputRate() const;
    int GetLiveInstanceCount() const;

    // Pull mode: mixes frames of interleaved stereo into out.
    Result Render(float* out, int frames);
    // Test hooks: hold the sample loader (banks queued meanwhile stay LOADING); wait until it
    // is idle; make the next Update fail.
    void HoldSampleLoading(bool hold);
    void WaitForSampleLoading();
    void FailNextUpdate(Result result) { nextUpdateFailure = result; }
    // Runs work while holding the lock that every main-thread call takes.
    void WhileHoldingTheLock(const std::function<void()>& work);
    struct CallbackCounts {
        uint64_t completed = 0;
        uint64_t onOwnState = 0; // mixed without the main thread's latest changes
    };
    CallbackCounts GetCallbackCounts() const;

    struct Impl;

private:
    friend class EventDescription;
    friend class EventInstance;
    friend class ParameterInstance;
    friend class Bus;
    friend class VCA;
    friend class Bank;
    System();
    ~System();
    void InstallBuses();
    std::unique_ptr<Impl> impl;
    CoreSystem core;
    OutputMode outputMode = OutputMode::Device;
    bool forceDeviceFailure = false;
    bool initialized = false;
    Result nextUpdateFailure = Result::OK;
    std::string lastError;
    std::string deviceError;
};

} // namespace Audio
