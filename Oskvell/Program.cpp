/*
 * Runs the tool and routes platform messages into the log meanwhile. Locals unwind in reverse
 * order: first the window, then the subscription, then the log, so shutdown messages can still be
 * written.
 */
#include "Program.h"

#include "Log.h"
#include "Main.h"
#include "Platform.h"

#include <clocale>
#include <locale>

namespace Oskvell {

namespace {

struct LogClosed {
    ~LogClosed() { Log::Close(); }
};

} // namespace

void Program::Main()
{
    Log::Open();
    LogClosed closed;
    // Number and text formatting never depends on the user's locale.
    std::setlocale(LC_ALL, "C");
    std::locale::global(std::locale::classic());
    const auto token = PlatformAPI::Platform::OnLogMessage().Subscribe(&Platform_OnLogMessage);
    struct Unsubscribed {
        PlatformAPI::Event<const std::string&>::Token token;
        ~Unsubscribed() { PlatformAPI::Platform::OnLogMessage().Unsubscribe(token); }
    } unsubscribed{token};
    // Qualified because plain Main names this member function here.
    Oskvell::Main main;
    main.Run();
}

void Program::Platform_OnLogMessage(const std::string& message)
{
    Log::WriteText(message);
}

} // namespace Oskvell
