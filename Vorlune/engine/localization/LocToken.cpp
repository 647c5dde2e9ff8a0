/*
 * Creates tokens by resolving a name to its table index and keeping the name as text.
 */
#include "engine/localization/LocToken.h"

#include "engine/localization/LocalizationTokens.h"

namespace Zividuz::Engine {

const LocToken LocToken::EMPTY{};

LocToken LocToken::Create(std::string_view name)
{
    return LocToken(LocalizationTokens::TokenToIndex(name), std::string(name));
}

} // namespace Zividuz::Engine
