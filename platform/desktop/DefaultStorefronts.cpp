/*
 * Lists the Steam candidate before the Galaxy one; the desktop platform tries them in this order
 * and keeps the first that starts.
 */
#include "desktop/StorefrontCandidate.h"
#include "galaxy/PlatformDesktopGalaxy.h"
#include "steam/PlatformDesktopSteam.h"

namespace PlatformAPI {

std::vector<StorefrontCandidate> DefaultStorefronts()
{
    std::vector<StorefrontCandidate> storefronts;
    storefronts.push_back(SteamStorefront(SteamAppIdOfBuild()));
    storefronts.push_back(GalaxyStorefront(GalaxyCredentials::FromBuildAndEnvironment()));
    return storefronts;
}

} // namespace PlatformAPI
