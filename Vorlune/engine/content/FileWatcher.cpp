/*
 * Turns inotify events for a folder tree into handler calls on a background thread. The
 * constructor opens two descriptors, watches the existing folders and starts Run last, so the
 * thread finds its map filled. Run sleeps in poll, adds new subfolders as they appear and passes
 * matching file changes on, until the destructor signals the eventfd.
 */
#include "engine/content/FileWatcher.h"

#include "engine/threads/ThreadIdentity.h"
#include "engine/errors/EngineException.h"
#include "engine/output/Out.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace Zividuz::Engine {

namespace {

// Contents written (in place, or a new file moved over the old one by an editor's safe save).
constexpr uint32_t fileEvents = IN_CLOSE_WRITE | IN_MOVED_TO;
// IN_CREATE is there for new subfolders; IN_ONLYDIR makes adding a watch fail on anything but a
// folder.
constexpr uint32_t folderEvents = fileEvents | IN_CREATE | IN_ONLYDIR;

} // namespace

bool FileWatcher::Matches(std::string_view pattern, std::string_view name)
{
    // Iterative glob with one back-tracking point: the last "*" seen.
    size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        // With "demo.*" and "demo.json", five characters match one by one, then "*" absorbs
        // "json".
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            // On a mismatch the last "*" swallows one more character and matching resumes right
            // behind it.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    // Stars left over at the end match the empty text.
    while (p < pattern.size() && pattern[p] == '*')
        ++p;
    return p == pattern.size();
}

FileWatcher::FileWatcher(std::filesystem::path watched, std::string filePattern, Handler onChange)
    : folder(std::move(watched)), pattern(std::move(filePattern)), handler(std::move(onChange))
{
    inotify = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (inotify < 0 || wake < 0) {
        // Read before the close calls, which may change errno.
        const std::string reason = std::strerror(errno);
        if (inotify >= 0)
            close(inotify);
        if (wake >= 0)
            close(wake);
        throw EngineException("Can't watch " + folder.string() + ": " + reason);
    }
    // A throwing constructor skips the destructor, so both descriptors are closed here.
    try {
        AddTree(folder);
    } catch (...) {
        close(inotify);
        close(wake);
        throw;
    }
    thread = std::thread([this] { Run(); });
}

FileWatcher::~FileWatcher()
{
    const uint64_t one = 1;
    if (write(wake, &one, sizeof one) < 0)
        Out::Error("The file watcher of " + folder.string() + " could not be woken.");
    // Joined before closing, because the thread still polls both descriptors.
    if (thread.joinable())
        thread.join();
    close(inotify);
    close(wake);
}

void FileWatcher::AddTree(const std::filesystem::path& root)
{
    std::error_code error;
    const auto add = [this](const std::filesystem::path& path) {
        const int descriptor = inotify_add_watch(inotify, path.c_str(), folderEvents);
        if (descriptor < 0)
            throw EngineException("Can't watch " + path.string() + ": " + std::strerror(errno));
        // The root itself is stored as ".", which Run normalises away, giving "demo.json" rather
        // than "./demo.json".
        folders[descriptor] = path.lexically_normal().lexically_relative(folder.lexically_normal());
    };
    add(root);
    for (std::filesystem::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error))
        if (it->is_directory(error))
            add(it->path());
}

void FileWatcher::Run()
{
    ThreadIdentity::InitChildThread("file_watcher");
    alignas(inotify_event) char buffer[16 * 1024];
    pollfd waits[2] = {{inotify, POLLIN, 0}, {wake, POLLIN, 0}};
    for (;;) {
        if (poll(waits, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // Checked before inotify, so stopping drops changes not yet read.
        if (waits[1].revents != 0)
            return;
        const ssize_t length = read(inotify, buffer, sizeof buffer);
        if (length <= 0)
            continue;
        for (ssize_t offset = 0; offset < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
            // Records vary in length: the header is followed by len bytes of padded name.
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            // Events without a name concern the watched folder itself or a queue overflow.
            if (event->len == 0)
                continue;
            const std::string name = event->name;
            const auto where = folders.find(event->wd);
            if (where == folders.end())
                continue;
            if ((event->mask & IN_ISDIR) != 0) {
                // A new subfolder is watched from now on.
                if ((event->mask & (IN_CREATE | IN_MOVED_TO)) != 0) {
                    try {
                        AddTree((folder / where->second / name).lexically_normal());
                    } catch (const std::exception& failure) {
                        Out::Error(failure.what());
                    }
                }
                continue;
            }
            // The pattern sees the bare name, without its subfolder.
            if ((event->mask & fileEvents) == 0 || !Matches(pattern, name))
                continue;
            const std::filesystem::path relative = (where->second / name).lexically_normal();
            // An exception leaving the thread would terminate the program, so a failing handler is
            // only reported.
            try {
                handler(relative.generic_string(), "Changed");
            } catch (const std::exception& failure) {
                Out::Error(failure.what());
            }
        }
    }
}

} // namespace Zividuz::Engine
