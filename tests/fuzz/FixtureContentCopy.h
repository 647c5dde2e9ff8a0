#pragma once
// The fixture content copied once per process into a folder of its own, so a harness may write
// level files into it while another harness's process runs beside it.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline const std::filesystem::path& FixtureContentCopy(const std::string& harness)
{
    static const std::filesystem::path root = [&] {
        const char* source = std::getenv("VORLUNE_SOURCE_DIR");
        const std::filesystem::path fixtures =
            std::filesystem::path(source ? source : ".") / "tests/fixtures/content";
        auto path = std::filesystem::temp_directory_path() /
                    ("vorlune_" + harness + "_" + std::to_string(getpid()));
        std::filesystem::remove_all(path);
        std::filesystem::copy(fixtures, path, std::filesystem::copy_options::recursive);
        return path;
    }();
    return root;
}
