#pragma once
#include "engine/output/IConsoleDisplay.h"
#include "engine/text/InvariantFloatText.h"
#include "engine/threads/Stopwatch.h"

#include <charconv>
#include <concepts>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace Zividuz::Engine {

// The front end of all developer output: plain, debug and error lines and the indented timing
// blocks of long steps. Every line goes, under one process-wide mutex, to the attached console
// display; output before a display is attached is dropped. Callable from any thread; a timing
// block belongs to one thread at a time. A line the display fails to take is dropped, never
// thrown to the caller.
class Out {
public:
    enum class LogLineMode { QUIET = 0, REPORT_LAST_MS = 1 };
    using Values = std::vector<std::string>;

    static constexpr char16_t debugColor = 0xE0E0;
    static constexpr char16_t errorColor = 0xE0C0;
    static constexpr char16_t titleColor = 0xE0B0;
    static constexpr char16_t valueColor = 0xE0A0;
    static constexpr char16_t timeColor = 0xE080;
    static constexpr std::string_view debugPrefix = "DEBUG: ";
    static constexpr std::string_view errorPrefix = "ERROR: ";

    // The values of the variadic forms are turned into text one by one (ToText); an empty
    // pack is an empty list. The forms taking `const Values*` accept an absent list (null).
    template <class... A> static void Log(const A&... values) { Write(0, {}, values...); }
    template <class... A> static void Debug(const A&... values) { Write(debugColor, debugPrefix, values...); }
    template <class... A> static void Error(const A&... values) { Write(errorColor, errorPrefix, values...); }
    static void WriteToConsole(char16_t colour, std::string_view prefix, const Values* values);

    template <class... A> static void InitStart(const A&... values)
    {
        const Values v{ToText(values)...};
        InitStartValues(&v);
    }
    template <class... A> static void InitLine(std::string_view step, const A&... values)
    {
        const Values v{ToText(values)...};
        InitLineValues(step, LogLineMode::QUIET, &v);
    }
    template <class... A> static void InitLine(std::string_view step, LogLineMode mode, const A&... values)
    {
        const Values v{ToText(values)...};
        InitLineValues(step, mode, &v);
    }
    static void InitStartValues(const Values* values);
    static void InitLineValues(std::string_view step, LogLineMode mode, const Values* values);
    static void InitDone();

    static void DebugPerfStart();
    static void DebugPerfCumulativeStart();
    static double DebugPerfStop();
    static void DebugPerfCumulativeStop();
    static void DebugPerfStopLog();
    static double CumulativeMS();

    // The engine host attaches the display it created and detaches it before destroying it.
    static void AttachConsoleDisplay(IConsoleDisplay* display);
    // Runs the action under the output mutex, so no line is being written meanwhile.
    static void Synchronized(const std::function<void()>& action);
    static void DetachConsoleDisplay(IConsoleDisplay* display);

    // Replaces the stopwatch's time source (nanoseconds); an empty one restores the clock.
    static void UseTimeSource(Stopwatch::TimeSource source);

    // The ordinary text form of a value: text as it is, bool as True/False, numbers in their
    // shortest form, an empty optional or null text as empty text.
    template <class T> static std::string ToText(const T& value);

private:
    template <class... A> static void Write(char16_t colour, std::string_view prefix, const A&... values)
    {
        const Values v{ToText(values)...};
        WriteToConsole(colour, prefix, &v);
    }
};

template <class T>
std::string Out::ToText(const T& value)
{
    using V = std::remove_cvref_t<T>;
    if constexpr (std::is_same_v<V, bool>) {
        return value ? "True" : "False";
    } else if constexpr (std::is_same_v<V, const char*> || std::is_same_v<V, char*>) {
        return value ? std::string(value) : std::string();
    } else if constexpr (std::is_convertible_v<const V&, std::string_view>) {
        return std::string(std::string_view(value));
    } else if constexpr (std::is_same_v<V, char>) {
        return std::string(1, value);
    } else if constexpr (std::is_integral_v<V> || std::is_enum_v<V>) {
        if constexpr (std::is_enum_v<V>)
            return std::to_string(static_cast<std::underlying_type_t<V>>(value));
        else
            return std::to_string(value);
    } else if constexpr (std::is_same_v<V, float> || std::is_same_v<V, double>) {
        return InvariantFloatText::ToString(value);
    } else if constexpr (std::is_floating_point_v<V>) {
        char text[64];
        const auto result = std::to_chars(text, text + sizeof text, value);
        return std::string(text, result.ptr);
    } else if constexpr (requires { value.has_value(); *value; }) {
        return value.has_value() ? ToText(*value) : std::string();
    } else if constexpr (requires { value.ToString(); }) {
        return std::string(value.ToString());
    } else {
        std::ostringstream s;
        s << value;
        return s.str();
    }
}

} // namespace Zividuz::Engine
