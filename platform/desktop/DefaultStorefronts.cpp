#include "desktop/StorefrontCandidate.h"

namespace PlatformAPI {

std::vector<StorefrontCandidate> DefaultStorefronts()
{
    return {};
}

} // namespace PlatformAPI
