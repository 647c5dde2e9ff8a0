/*
 * Finds the checkout through an environment variable or the working directory, and ties a
 * temporary folder's life to an object.
 */
#include "TestSupport.h"

#include <cstdlib>
#include <random>
#include <system_error>

namespace TestSupport {

std::filesystem::path SourceDir()
{
    if (const char* dir = std::getenv("VORLUNE_SOURCE_DIR"))
        return dir;
    return std::filesystem::current_path();
}

TempDir::TempDir()
{
    std::random_device rd;
    for (;;) {
        path = std::filesystem::temp_directory_path() / ("vorlune_test_" + std::to_string(rd()));
        std::error_code ec;
        // False for a name already taken, so the loop draws another number instead of sharing a
        // folder.
        if (std::filesystem::create_directory(path, ec))
            return;
    }
}

TempDir::~TempDir()
{
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

} // namespace TestSupport
