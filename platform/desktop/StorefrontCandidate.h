#pragma once
#include "desktop/FunctionLoader.h"
#include "desktop/StorefrontBackend.h"
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace PlatformAPI {

class PlatformDesktop;

// One entry of the desktop platform's back-end chain.
struct StorefrontCandidate {
    // Loaded first, their handles not kept.
    std::vector<std::string> preloadLibraries;
    // The library whose handle the back end binds; empty when there is none on this system.
    std::string library;
    // Binds the library and starts the back end; null when it did not start (after logging why).
    std::function<std::unique_ptr<StorefrontBackend>(FunctionLoader&, LibraryHandle, PlatformDesktop&)> start;
};

// Steam, then GOG Galaxy, with the library names of this operating system.
std::vector<StorefrontCandidate> DefaultStorefronts();

} // namespace PlatformAPI
