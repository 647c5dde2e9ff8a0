/*
 * Gives platform tests control over a fake storefront library loaded at run time, and records what
 * the code under test does with it. FakeSteam opens the library, binds its controls by name and
 * resets its state; a test then sets values or pushes callbacks, runs the platform and reads the
 * call log back. LogCapture gathers platform log lines during its lifetime, and RecordingLoader
 * passes loads on to the system while noting the names and hiding chosen entry points.
 */
#pragma once
#include "Platform.h"
#include "desktop/FunctionLoader.h"
#include <algorithm>
#include "steam/SteamAPI.h"
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

namespace PlatformTests {

// The test's handle on the fake storefront library (libsteam_api.so on the test's library
// search path): its controls, and its entry points bound as the back end binds them.
class FakeSteam {
public:
    // Throws if the library or one of its controls is missing, so a constructed object has all its
    // pointers set.
    FakeSteam()
    {
        library = dlopen("libsteam_api.so", RTLD_LAZY);
        if (library == nullptr) {
            throw std::runtime_error("the fake storefront library is not on the search path");
        }
        reset = Control<void()>("FakeSteam_Reset");
        setValue = Control<void(const char*, std::int64_t)>("FakeSteam_SetValue");
        pushCallback = Control<void(std::int32_t, const void*, std::int32_t)>("FakeSteam_PushCallback");
        setCallResult = Control<void(std::uint64_t, const void*, std::int32_t, bool, bool)>("FakeSteam_SetCallResult");
        addSubscribed = Control<void(std::uint64_t, const char*)>("FakeSteam_AddSubscribed");
        log = Control<const char*()>("FakeSteam_Log");
        clearLog = Control<void()>("FakeSteam_ClearLog");
        // A library that is still loaded keeps its globals when it is opened again, so state left
        // by an earlier test has to be cleared here.
        reset();
    }
    ~FakeSteam() { dlclose(library); }
    FakeSteam(const FakeSteam&) = delete;
    FakeSteam& operator=(const FakeSteam&) = delete;

    PlatformAPI::LibraryHandle Library() const { return library; }

    PlatformAPI::SteamAPI Bind()
    {
        PlatformAPI::SteamAPI api;
        // Binds from the handle opened in the constructor, so the returned functions act on the
        // same library state as the controls.
        api.Bind(PlatformAPI::FunctionLoader::System(), library);
        return api;
    }

    void Set(const char* key, std::int64_t value) { setValue(key, value); }
    void AddSubscribed(std::uint64_t id, const char* folder) { addSubscribed(id, folder); }

    template <typename Record>
    void Push(std::int32_t id, const Record& record)
    {
        // The record crosses as raw bytes with the size of its static type, so Record must be the
        // exact structure the receiver expects for this id.
        pushCallback(id, &record, static_cast<std::int32_t>(sizeof record));
    }
    void PushUserStats(std::uint64_t gameID, std::int32_t result, std::uint64_t user)
    {
        Push(1101, PlatformAPI::UserStatsReceived{gameID, result, user});
    }
    // The result of call handle, and the message that it finished.
    template <typename Record>
    void CompleteCall(std::uint64_t handle, std::int32_t resultId, const Record& record, bool failed = false,
                      bool fetchable = true)
    {
        // The result is stored before the message is pushed, so it is already there when the
        // message is handled. The failed and fetchable flags travel with the stored result; the
        // message is the same either way.
        setCallResult(handle, &record, static_cast<std::int32_t>(sizeof record), failed, fetchable);
        Push(703, PlatformAPI::SteamAPICallCompleted{handle, resultId, static_cast<std::uint32_t>(sizeof record)});
    }

    std::vector<std::string> Log() const
    {
        std::vector<std::string> lines;
        // The text is copied and split at newlines, so the lines stay valid after ClearLog. A
        // final newline adds no empty entry.
        std::istringstream in(log());
        for (std::string line; std::getline(in, line);) {
            lines.push_back(line);
        }
        return lines;
    }
    bool Called(const std::string& line) const
    {
        for (const auto& l : Log()) {
            // Compares the whole line, arguments included; a prefix does not count.
            if (l == line) {
                return true;
            }
        }
        return false;
    }
    void ClearLog() { clearLog(); }

private:
    template <typename F>
    F* Control(const char* name)
    {
        auto* f = reinterpret_cast<F*>(dlsym(library, name));
        // dlsym gives null for an unknown name. Throwing here names the control, where a null
        // pointer would crash at its first use.
        if (f == nullptr) {
            throw std::runtime_error(std::string("fake library lacks ") + name);
        }
        return f;
    }

    void* library = nullptr;
    void (*reset)() = nullptr;
    void (*setValue)(const char*, std::int64_t) = nullptr;
    void (*pushCallback)(std::int32_t, const void*, std::int32_t) = nullptr;
    void (*setCallResult)(std::uint64_t, const void*, std::int32_t, bool, bool) = nullptr;
    void (*addSubscribed)(std::uint64_t, const char*) = nullptr;
    const char* (*log)() = nullptr;
    void (*clearLog)() = nullptr;
};

// Platform log lines while it lives.
class LogCapture {
public:
    LogCapture()
    {
        // The handler captures this, so the destructor must unsubscribe before lines goes away,
        // and the object has to stay where it was built.
        token = PlatformAPI::Platform::OnLogMessage().Subscribe([this](const std::string& line) { lines.push_back(line); });
    }
    ~LogCapture() { PlatformAPI::Platform::OnLogMessage().Unsubscribe(token); }
    bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    std::vector<std::string> lines;

private:
    PlatformAPI::Event<const std::string&>::Token token = 0;
};

// The system's loader, except that the named entry points are missing and every name asked
// for is recorded.
class RecordingLoader : public PlatformAPI::FunctionLoader {
public:
    std::vector<std::string> hidden;
    std::vector<std::string> libraries;
    std::vector<std::string> symbols;

    PlatformAPI::LibraryHandle LoadLibrary(const std::string& name) override
    {
        libraries.push_back(name);
        return System().LoadLibrary(name);
    }

protected:
    void* LoadSymbol(PlatformAPI::LibraryHandle library, const std::string& name) override
    {
        // Recorded before the hidden check, so a refused name still shows up in symbols.
        symbols.push_back(name);
        if (std::find(hidden.begin(), hidden.end(), name) != hidden.end()) {
            return nullptr;
        }
        return dlsym(library, name.c_str());
    }
};

} // namespace PlatformTests
