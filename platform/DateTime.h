#pragma once
#include <chrono>
#include <cstdint>

namespace PlatformAPI {

// A calendar date and time of day on the local clock.
struct DateTime {
    std::int32_t year = 1;
    std::int32_t month = 1;
    std::int32_t day = 1;
    std::int32_t hour = 0;
    std::int32_t minute = 0;
    std::int32_t second = 0;
    std::int32_t millisecond = 0;

    // The instant shown on the local clock (the system's time zone).
    static DateTime Local(std::chrono::sys_time<std::chrono::milliseconds> instant);
    // The same instant shown in UTC.
    static DateTime Utc(std::chrono::sys_time<std::chrono::milliseconds> instant);

    // 100-nanosecond ticks since 0001-01-01 00:00:00 of the same clock.
    std::int64_t Ticks() const;

    friend bool operator==(const DateTime&, const DateTime&) = default;
};

} // namespace PlatformAPI
