/*
 * Turns instants into calendar fields, local or UTC, and calendar fields into a tick count. Local
 * and Utc share FromInstant and differ only in the C conversion function they pass.
 */
#include "DateTime.h"
#include <ctime>

namespace PlatformAPI {

namespace {

// `convert` is localtime_r or gmtime_r; milliseconds before 1970 still count forward
// within their second.
DateTime FromInstant(std::chrono::sys_time<std::chrono::milliseconds> instant,
                     std::tm* (*convert)(const std::time_t*, std::tm*))
{
    const auto ms = instant.time_since_epoch().count();
    auto whole = ms / 1000;
    auto rest = ms % 1000;
    // Division truncates toward zero, so a negative remainder borrows a second: -1 ms becomes
    // second -1 plus 999 ms, which is 23:59:59.999 on 1969-12-31 in UTC.
    if (rest < 0) {
        rest += 1000;
        whole -= 1;
    }
    const auto seconds = static_cast<std::time_t>(whole);
    std::tm parts{};
    convert(&seconds, &parts);
    // The C structure counts years from 1900 and months from 0.
    return DateTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday, parts.tm_hour,
                    parts.tm_min, parts.tm_sec, static_cast<std::int32_t>(rest)};
}

} // namespace

DateTime DateTime::Local(std::chrono::sys_time<std::chrono::milliseconds> instant)
{
    return FromInstant(instant, localtime_r);
}

DateTime DateTime::Utc(std::chrono::sys_time<std::chrono::milliseconds> instant)
{
    return FromInstant(instant, gmtime_r);
}

std::int64_t DateTime::Ticks() const
{
    using namespace std::chrono;
    const sys_days date = year_month_day{std::chrono::year{year}, std::chrono::month{static_cast<unsigned>(month)},
                                         std::chrono::day{static_cast<unsigned>(day)}};
    const sys_days origin = year_month_day{std::chrono::year{1}, January, std::chrono::day{1}};
    const std::int64_t days = (date - origin).count();
    const std::int64_t ms = ((days * 24 + hour) * 60 + minute) * 60'000LL + second * 1000LL + millisecond;
    // One millisecond is 10,000 ticks, so 0001-01-02 00:00 gives 86,400,000 ms, or 864,000,000,000
    // ticks.
    return ms * 10'000;
}

} // namespace PlatformAPI
