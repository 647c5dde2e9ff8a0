#pragma once
#include <filesystem>
#include <string>

namespace TestSupport {

// The checkout's root (tests run with it as working directory; VORLUNE_SOURCE_DIR overrides).
std::filesystem::path SourceDir();

// A fresh empty folder under the system's temp folder, removed when the object dies.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& Path() const { return path; }
private:
    std::filesystem::path path;
};

} // namespace TestSupport
