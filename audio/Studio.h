/*
 * Small value handles through which a program reaches the audio system. A handle holds a System
 * pointer with an index, or with a slot and generation for an instance, and owns nothing, so
 * copying or dropping one leaves the sound as it was. System fills handles in through its lookup
 * calls, an EventDescription creates an EventInstance, and that one hands out ParameterInstance
 * handles. A default-built handle is invalid until such a call fills it. Calls report through a
 * Result and write answers through pointer arguments.
 */
#pragma once
#include "AudioTypes.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace Audio {

class System;
class EventInstance;

struct ParameterDescription {
    std::string name;
    int index = -1;
    float minimum = 0.0f;
    float maximum = 0.0f;
    float defaultValue = 0.0f;
};

// A loaded event or snapshot; valid while its bank stays loaded.
class EventDescription {
public:
    // Tests only that a lookup filled the handle in; it can't tell whether the System behind the
    // pointer still exists.
    bool IsValid() const { return system && event >= 0; }
    Result CreateInstance(EventInstance* instance) const;
    Result GetLength(int* milliseconds) const;
    Result GetPath(std::string* path) const;
    Result GetMinimumDistance(float* metres) const;
    Result GetMaximumDistance(float* metres) const;
    Result GetParameterCount(int* count) const;
    Result GetParameterDescriptionByIndex(int index, ParameterDescription* parameter) const;
    Result GetParameterDescriptionByName(std::string_view name, ParameterDescription* parameter) const;
    Result IsSnapshot(bool* snapshot) const;
    // Compares the pointer and the index, so two lookups of one path on the same System give equal
    // descriptions.
    bool operator==(const EventDescription&) const = default;

private:
    friend class System;
    friend class EventInstance;
    System* system = nullptr;
    int event = -1;
};

class ParameterInstance;

// An instance handle: slot and generation. Calls on a freed instance fail with
// ERR_INVALID_HANDLE and do nothing.
class EventInstance {
public:
    bool IsValid() const;
    Result GetDescription(EventDescription* description) const;
    Result Set3DAttributes(const Attributes3D& attributes);
    Result Get3DAttributes(Attributes3D* attributes) const;
    Result SetVolume(float volume);
    Result GetVolume(float* volume) const;
    Result Start();
    Result Stop(StopMode mode);
    Result Release();
    Result SetPaused(bool paused);
    Result GetPaused(bool* paused) const;
    Result GetPlaybackState(PlaybackState* state) const;
    Result SetTimelinePosition(int milliseconds);
    Result GetTimelinePosition(int* milliseconds) const;
    Result SetProperty(EventProperty property, float value);
    Result GetProperty(EventProperty property, float* value) const;
    Result SetParameterValue(std::string_view name, float value);
    Result SetParameterValueByIndex(int index, float value);
    Result GetParameterValue(std::string_view name, float* value) const;
    Result GetParameterValueByIndex(int index, float* value) const;
    Result GetParameter(std::string_view name, ParameterInstance* parameter) const;
    // Forgets the handle only. The instance is neither stopped nor released, so call Release first
    // if no other copy of the handle remains.
    void Clear() { *this = EventInstance{}; }
    bool operator==(const EventInstance&) const = default;

private:
    friend class System;
    friend class EventDescription;
    friend class ParameterInstance;
    System* system = nullptr;
    uint32_t slot = 0;
    // Instance records start at generation 1, so a cleared handle with its 0 doesn't match the
    // first user of slot 0.
    uint32_t generation = 0;
};

class ParameterInstance {
public:
    // Rests on the instance's own check, so a parameter handle stops being valid along with its
    // instance, even though the index stays set.
    bool IsValid() const { return instance.IsValid() && index >= 0; }
    Result GetDescription(ParameterDescription* parameter) const;
    Result SetValue(float value);
    Result GetValue(float* value) const;
    void Clear() { *this = ParameterInstance{}; }

private:
    friend class EventInstance;
    EventInstance instance;
    int index = -1;
};

class Bus {
public:
    bool IsValid() const { return system && index >= 0; }
    Result SetVolume(float volume);
    Result GetVolume(float* volume) const;
    Result GetPath(std::string* path) const;
    bool operator==(const Bus&) const = default;

private:
    friend class System;
    System* system = nullptr;
    // Place in the System's bus table, where the root "bus:/" is 0; -1 therefore marks an empty
    // handle.
    int index = -1;
};

class VCA {
public:
    bool IsValid() const { return system && index >= 0; }
    Result SetVolume(float volume);
    Result GetVolume(float* volume) const;

private:
    friend class System;
    System* system = nullptr;
    int index = -1;
};

class Bank {
public:
    bool IsValid() const { return system && index >= 0; }
    Result LoadSampleData();
    // ERR_FORMAT or ERR_FILE_* with state ERROR when a sample failed; GetLoadingError says why.
    Result GetSampleLoadingState(LoadingState* state) const;
    std::string GetLoadingError() const;
    Result GetPath(std::string* path) const;

private:
    friend class System;
    System* system = nullptr;
    int index = -1;
};

} // namespace Audio
