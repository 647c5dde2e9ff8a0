/*
 * Rewrites asset paths so that names spelled with either separator come out the same.
 */
#include "engine/content/HotReloadManager.h"

#include <algorithm>

namespace Zividuz::Engine {

std::string HotReloadManager::EnsureUnifiedSeparator(std::string_view path)
{
    std::string result(path);
    std::replace(result.begin(), result.end(), '\\', '/');
    return result;
}

} // namespace Zividuz::Engine
