#pragma once
// Watches a folder and its subfolders for files whose name matches a pattern ("demo.*": a
// literal text, where "*" stands for any run of characters and "?" for one) and reports each
// change of a file's contents. The handler runs on the watcher's own thread.
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <unordered_map>

namespace Zividuz::Engine {

class FileWatcher {
public:
    // The changed file's name (relative to the folder) and the kind of change ("Changed").
    using Handler = std::function<void(const std::string& fileName, const std::string& change)>;

    // Starts watching at once; fails naming the folder when it cannot be watched.
    FileWatcher(std::filesystem::path folder, std::string pattern, Handler handler);
    ~FileWatcher();
    FileWatcher(const FileWatcher&) = delete;
    FileWatcher& operator=(const FileWatcher&) = delete;

    const std::filesystem::path& Folder() const { return folder; }
    const std::string& Pattern() const { return pattern; }

    static bool Matches(std::string_view pattern, std::string_view name);

private:
    void AddTree(const std::filesystem::path& root);
    void Run();

    std::filesystem::path folder;
    std::string pattern;
    Handler handler;
    int inotify = -1;
    int wake = -1;
    // Watch descriptor → its folder relative to `folder`; only the watcher thread touches it
    // after the constructor.
    std::unordered_map<int, std::filesystem::path> folders;
    std::thread thread;
};

} // namespace Zividuz::Engine
