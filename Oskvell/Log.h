#pragma once

#include <filesystem>
#include <sstream>
#include <string>
#include <string_view>

namespace Oskvell {

// The tool's log "oskvell.txt" in the per-user data folder: truncated at each start, UTF-8,
// one line per entry with nothing added. A second running tool leaves the first one's log
// alone and runs without one.
class Log {
public:
    static constexpr std::string_view FileName = "oskvell.txt";

    // Opens the log in the platform's data folder (created if missing). Never throws: without
    // a log the tool still runs, and the reason goes to standard error.
    static void Open();
    static void Open(const std::filesystem::path& folder);
    // "{0}", "{1}", ... in the format take the arguments in order.
    template <typename... Args>
    static void WriteLine(std::string_view format, const Args&... args)
    {
        const std::string values[] = {ToText(args)..., std::string()};
        WriteText(Compose(format, values, sizeof...(Args)));
    }
    // The text as one line, unchanged.
    static void WriteText(std::string_view line);
    static void Close();
    static bool IsOpen();

    static std::string Compose(std::string_view format, const std::string* values, std::size_t count);

private:
    template <typename T>
    static std::string ToText(const T& value)
    {
        std::ostringstream text;
        text.imbue(std::locale::classic());
        text << value;
        return text.str();
    }
};

} // namespace Oskvell
