#pragma once
#include "engine/localization/LocToken.h"

#include <string>

namespace Zividuz::Engine::UI {

class IUIHost;

// A caption's text: the token's text in the active language, or the token's own text for a
// literal (or without a language).
std::string ResolveCaption(const IUIHost& manager, const LocToken& token);

} // namespace Zividuz::Engine::UI
