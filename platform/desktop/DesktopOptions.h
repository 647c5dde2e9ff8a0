#pragma once
#include "desktop/FunctionLoader.h"
#include "desktop/StorefrontCandidate.h"
#include <filesystem>
#include <optional>
#include <vector>

namespace PlatformAPI {

// What a desktop platform is built from; every member has the running system's default.
struct DesktopOptions {
    // null: the operating system's loader
    FunctionLoader* loader = nullptr;
    // empty: PlatformDesktop::GetLocalDataDirectory()
    std::filesystem::path dataRoot;
    // unset: DefaultStorefronts()
    std::optional<std::vector<StorefrontCandidate>> storefronts;
    // empty: the running program ("/proc/self/exe")
    std::filesystem::path executable;
};

} // namespace PlatformAPI
