/*
 * Carries the behaviour shared by all platforms: user events are relayed to their subscribers, log
 * lines go out through one static event, and Unix timestamps become local date-times.
 * CreatePlatform returns a PlatformDesktop, whose constructor then chooses the storefront.
 */
#include "Platform.h"
#include "NumericCast.h"
#include "PlatformExceptions.h"
#include "desktop/PlatformDesktop.h"

namespace PlatformAPI {

Event<const std::string&>& Platform::OnLogMessage()
{
    // Built on first use, so a line logged during static initialisation still finds a finished
    // event.
    static Event<const std::string&> event;
    return event;
}

DateTime Platform::PlatformLocalTime() const
{
    return DateTime::Local(std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now()));
}

bool Platform::IsAuthenticatedOrGuestMode(bool& failed)
{
    (void)failed;
    return true;
}

void Platform::InvokeOnUserChange()
{
    OnUserChange.Invoke(CurrentUser());
}

void Platform::InvokeOnUserCanceled()
{
    OnUserCanceled.Invoke();
}

void Platform::Log(const std::string& message)
{
    OnLogMessage().Invoke(message);
}

DateTime Platform::UnixTimeStampToDateTime(double unixTimeStamp)
{
    const auto milliseconds = Framework::CheckedRoundHalfEven<std::int64_t>(unixTimeStamp * 1000.0);
    // Keep to what the calendar conversion can show (years 1 to 9999).
    constexpr std::int64_t limit = 253'402'300'799'000LL;
    // The empty result is tested first because the range tests dereference it. An input of 1.5
    // arrives as 1500 and passes.
    if (!milliseconds || *milliseconds > limit || *milliseconds < -62'135'596'800'000LL) {
        throw PlatformException("Value to add was out of range.");
    }
    return DateTime::Local(std::chrono::sys_time<std::chrono::milliseconds>(std::chrono::milliseconds(*milliseconds)));
}

void Platform::InitializeInternals()
{
}

std::unique_ptr<Platform> Platform::CreatePlatform()
{
    return std::make_unique<PlatformDesktop>();
}

} // namespace PlatformAPI
