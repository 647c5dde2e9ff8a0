#pragma once
#include "nostore/UGCDesktop.h"

namespace PlatformAPI {

// No workshop on this storefront.
class UGCDesktopGalaxy final : public UGCDesktop {
};

} // namespace PlatformAPI
