/*
 * Gives tests a throwaway desktop platform and whole-file read and write helpers, so that a test
 * can plant files under the data root and inspect what is there.
 */
#pragma once
#include "TestSupport.h"
#include "desktop/PlatformDesktop.h"
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

namespace PlatformTests {

// A desktop platform without any storefront whose data root is a fresh temporary folder.
struct NoStorePlatform {
    // Declared before the platform, so it is destroyed after it and the folder outlives its user.
    TestSupport::TempDir temp;
    std::unique_ptr<PlatformAPI::PlatformDesktop> platform;

    NoStorePlatform()
    {
        PlatformAPI::DesktopOptions options;
        options.dataRoot = temp.Path() / "root";
        // Sets the option to an empty list, which is different from leaving it unset.
        options.storefronts.emplace();
        platform = std::make_unique<PlatformAPI::PlatformDesktop>(std::move(options));
    }
    const std::filesystem::path Root() const { return temp.Path() / "root"; }
    PlatformAPI::Storage& Storage() { return platform->Storage(); }
};

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void WriteFile(const std::filesystem::path& path, const std::string& content)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace PlatformTests
