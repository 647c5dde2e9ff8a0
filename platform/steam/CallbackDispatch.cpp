/*
 * Drains Steam's message queue once per frame and routes what it finds. Initialize must come
 * first, since it switches the library to manual dispatch and obtains the pipe that RunCallbacks
 * uses. A caller registers a handle with NewSteamAPICall, and a later completion message for that
 * handle fetches the result and runs the callback once.
 */
#include "steam/CallbackDispatch.h"
#include "Platform.h"
#include <cstring>
#include <vector>

namespace PlatformAPI {

void CallbackDispatch::Initialize()
{
    api.ManualDispatchInit();
    hSteamPipe = api.GetHSteamPipe();
}

void CallbackDispatch::NewSteamAPICall(SteamAPICall callHandle, SteamAPICallCompletedCallback onComplete)
{
    // Register before the frame that delivers the completion; a completion without a waiting entry
    // is dropped.
    activeAPICalls.try_emplace(callHandle, std::move(onComplete));
}

void CallbackDispatch::RunFrame(HSteamPipe pipe)
{
    api.ManualDispatchRunFrame(pipe);
    CallbackMsg message{};
    while (api.ManualDispatchGetNextCallback(pipe, &message)) {
        try {
            Dispatch(pipe, message);
        } catch (...) {
            // The fetched message has to be released even when a handler throws. The exception
            // then leaves the loop, and messages still queued wait for the next RunFrame.
            api.ManualDispatchFreeLastCallback(pipe);
            throw;
        }
        api.ManualDispatchFreeLastCallback(pipe);
    }
}

void CallbackDispatch::Dispatch(HSteamPipe pipe, const CallbackMsg& message)
{
    if (message.iCallback == static_cast<std::int32_t>(CallbackType::SteamAPICallCompleted)) {
        CompleteCall(pipe, message);
    } else if (message.iCallback == static_cast<std::int32_t>(CallbackType::UserStatsReceived) &&
               OnUserStatsReceived.HasSubscribers()) {
        // A body shorter than the record is not read.
        if (message.pubParam == nullptr || message.cubParam < static_cast<std::int32_t>(sizeof(UserStatsReceived))) {
            return;
        }
        UserStatsReceived stats{};
        std::memcpy(&stats, message.pubParam, sizeof stats);
        OnUserStatsReceived.Invoke(stats);
    }
}

void CallbackDispatch::CompleteCall(HSteamPipe pipe, const CallbackMsg& message)
{
    Platform::Log("Steam API call completed.");
    if (message.pubParam == nullptr || message.cubParam < static_cast<std::int32_t>(sizeof(SteamAPICallCompleted))) {
        return;
    }
    SteamAPICallCompleted completed{};
    std::memcpy(&completed, message.pubParam, sizeof completed);

    // The completion message carries only the handle, type and size of the result; the record
    // itself is fetched separately into this buffer.
    std::vector<std::byte> buffer(completed.cubParam);
    bool failed = false;
    const bool ok = api.ManualDispatchGetAPICallResult(pipe, completed.hAsyncCall, buffer.data(),
                                                       static_cast<std::int32_t>(completed.cubParam),
                                                       completed.iCallback, &failed);
    const auto waiting = activeAPICalls.find(completed.hAsyncCall);
    if (waiting == activeAPICalls.end()) {
        return;
    }
    // Taken out of the map before it runs, because the callback may register further calls, and an
    // insertion can invalidate the iterator. The entry is also gone if the callback throws.
    SteamAPICallCompletedCallback callback = std::move(waiting->second);
    activeAPICalls.erase(waiting);

    SteamAPICallFailure error = SteamAPICallFailure::None;
    // ok tells whether the result could be fetched, failed whether the call itself went wrong;
    // either one leads to asking for a reason.
    if (!ok || failed) {
        error = static_cast<SteamAPICallFailure>(api.GetAPICallFailureReason(api.SteamUtils(), completed.hAsyncCall));
        // A result that cannot be fetched is a failure even when the library names no reason,
        // so the waiting caller hears of it.
        if (!ok && error == SteamAPICallFailure::None) {
            error = SteamAPICallFailure::InvalidHandle;
        }
        if (!ok) {
            std::fill(buffer.begin(), buffer.end(), std::byte{0});
        }
    }
    callback(completed, buffer.data(), error);
}

} // namespace PlatformAPI
