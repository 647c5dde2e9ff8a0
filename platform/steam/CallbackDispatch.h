#pragma once
#include "Event.h"
#include "steam/SteamAPI.h"
#include <cstddef>
#include <functional>
#include <unordered_map>

namespace PlatformAPI {

// The finished call, its result record (callCompleted.cubParam bytes, valid only during the
// call; zero-filled when the call failed) and the failure reason (None when it succeeded).
using SteamAPICallCompletedCallback =
    std::function<void(const SteamAPICallCompleted& callCompleted, const std::byte* callbackData, SteamAPICallFailure error)>;
using UserStatsReceivedCallback = std::function<void(const UserStatsReceived& stats)>;

// The library's manual dispatch: once per step the program fetches each pending message,
// hands finished calls to the callback waiting for their handle and the statistics message
// to its subscribers. Runs on the thread that calls RunFrame.
class CallbackDispatch {
public:
    explicit CallbackDispatch(const SteamAPI& api) : api(api) {}

    Event<const UserStatsReceived&> OnUserStatsReceived;

    void Initialize();
    void RunCallbacks() { RunFrame(hSteamPipe); }
    // Keeps the first callback registered for a handle; a second one is dropped.
    void NewSteamAPICall(SteamAPICall callHandle, SteamAPICallCompletedCallback onComplete);
    void RunFrame(HSteamPipe pipe);

    HSteamPipe Pipe() const { return hSteamPipe; }
    std::size_t ActiveCalls() const { return activeAPICalls.size(); }

private:
    void Dispatch(HSteamPipe pipe, const CallbackMsg& message);
    void CompleteCall(HSteamPipe pipe, const CallbackMsg& message);

    const SteamAPI& api;
    std::unordered_map<SteamAPICall, SteamAPICallCompletedCallback> activeAPICalls;
    HSteamPipe hSteamPipe = 0;
};

} // namespace PlatformAPI
