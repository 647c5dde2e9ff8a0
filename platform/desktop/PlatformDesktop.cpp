/*
 * Chooses at construction which storefront backend serves the player and then forwards platform
 * calls to it. Candidates are tried in order until one has a library that loads and a start that
 * yields a backend. If none does, local user, achievement and workshop objects take its place, so
 * the accessors only have to test backend. The code also locates the per-user data folder and
 * starts the program anew.
 */
#include "desktop/PlatformDesktop.h"
#include "PlatformExceptions.h"
#include "desktop/GlobalSettings.h"
#include "nostore/AchievementsDesktop.h"
#include "nostore/UGCDesktop.h"
#include "nostore/UserDesktop.h"
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <pwd.h>
#include <spawn.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace PlatformAPI {

namespace {

constexpr const char* runningProgram = "/proc/self/exe";

std::filesystem::path UserDataFolder()
{
    // Relative values are to be ignored, as if unset.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') {
        return xdg;
    }
    const char* home = std::getenv("HOME");
    std::string homeFolder = home != nullptr ? home : "";
    if (homeFolder.empty() || homeFolder[0] != '/') {
        // getpwuid_r stores the strings that entry points to in this buffer, so the folder is
        // copied out before the buffer goes.
        std::vector<char> buffer(16384);
        passwd entry{};
        passwd* found = nullptr;
        // A user without an entry still gives the result 0 but leaves found null, so both are
        // tested.
        if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
            found->pw_dir != nullptr && found->pw_dir[0] == '/') {
            homeFolder = found->pw_dir;
        } else {
            throw PlatformException("The per-user data folder is unknown: neither XDG_DATA_HOME nor HOME is set.");
        }
    }
    return std::filesystem::path(homeFolder) / ".local" / "share";
}

} // namespace

PlatformDesktop::PlatformDesktop() : PlatformDesktop(DesktopOptions{})
{
}

PlatformDesktop::PlatformDesktop(DesktopOptions options)
    : executable(options.executable.empty() ? std::filesystem::path(runningProgram) : options.executable)
{
    // Built before any storefront starts, because start receives this object and may already use
    // it.
    storage = std::make_unique<StorageDesktop>(
        *this, options.dataRoot.empty() ? GetLocalDataDirectory() : options.dataRoot);

    FunctionLoader& loader = options.loader != nullptr ? *options.loader : FunctionLoader::System();
    // Only an unset list brings in the defaults; a list that is set but empty means no storefront
    // at all.
    const std::vector<StorefrontCandidate> storefronts =
        options.storefronts ? std::move(*options.storefronts) : DefaultStorefronts();
    for (const StorefrontCandidate& candidate : storefronts) {
        for (const auto& name : candidate.preloadLibraries) {
            // The result is ignored: a failed preload does not rule the candidate out.
            loader.LoadLibrary(name);
        }
        if (candidate.library.empty()) {
            continue;
        }
        const LibraryHandle library = loader.LoadLibrary(candidate.library);
        if (library == nullptr) {
            continue;
        }
        // A loaded library is not enough. When start returns no backend, the next candidate gets
        // its turn.
        backend = candidate.start(loader, library, *this);
        if (backend) {
            break;
        }
    }

    if (!backend) {
        user = std::make_unique<UserDesktop>("", "Default", true);
        achievements = std::make_unique<AchievementsDesktop>();
        ugc = std::make_unique<UGCDesktop>();
    }
    // Must follow the choice above, since Achievements() dereferences either the backend or the
    // local object.
    Achievements().RefreshAchievements();
}

PlatformDesktop::~PlatformDesktop() = default;

std::string PlatformDesktop::Name() const
{
    return backend ? backend->Name() : std::string();
}

PlatformAPI::Achievements& PlatformDesktop::Achievements()
{
    return backend ? backend->Achievements() : *achievements;
}

PlatformAPI::User& PlatformDesktop::CurrentUser()
{
    return backend ? backend->CurrentUser() : *user;
}

PlatformAPI::UGC& PlatformDesktop::UGC()
{
    return backend ? backend->UGC() : *ugc;
}

void PlatformDesktop::Update()
{
    if (backend) {
        backend->Update();
    }
}

void PlatformDesktop::Shutdown()
{
    if (backend) {
        backend->Shutdown();
    }
}

PlatformLanguage PlatformDesktop::DetectLanguage()
{
    return backend ? backend->DetectLanguage() : PlatformLanguage::English;
}

bool PlatformDesktop::IsAuthenticatedOrGuestMode(bool& failed)
{
    return backend ? backend->IsAuthenticatedOrGuestMode(failed) : Platform::IsAuthenticatedOrGuestMode(failed);
}

// Starts a second process and returns; ending this one is left to the caller.
void PlatformDesktop::Restart()
{
    // The program by absolute path with a plain argument vector: no search path, no shell.
    std::string program = executable.string();
    std::string name = program;
    // Only the name passed as the first argument is resolved; the program to start remains the
    // link. If the link cannot be read, the game name stands in.
    if (executable == runningProgram) {
        std::error_code error;
        const auto resolved = std::filesystem::read_symlink(executable, error);
        name = error ? std::string(GlobalSettings::gameName) : resolved.string();
    }
    std::string delay = "-delay";
    std::string milliseconds = "2000";
    // posix_spawn wants writable strings and a null at the end, hence the local string objects.
    char* argv[] = {name.data(), delay.data(), milliseconds.data(), nullptr};
    pid_t child = 0;
    // The error number is returned rather than put in errno, so result is what gets described
    // below.
    const int result = posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ);
    if (result != 0) {
        throw PlatformException("Restart: could not start '" + program + "': " + std::strerror(result));
    }
}

std::filesystem::path PlatformDesktop::GetLocalDataDirectory()
{
    // With HOME set to /home/player and no XDG_DATA_HOME, this gives
    // /home/player/.local/share/Drelka/Vorlune.
    return UserDataFolder() / GlobalSettings::studioName / GlobalSettings::gameName;
}

} // namespace PlatformAPI
