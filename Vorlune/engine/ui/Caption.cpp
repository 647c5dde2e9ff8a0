/*
 * Resolves a token to display text, returned as a copy so the caller holds no view into the
 * localization.
 */
#include "engine/ui/Caption.h"

#include "engine/localization/Localization.h"
#include "engine/ui/IUIHost.h"

namespace Zividuz::Engine::UI {

std::string ResolveCaption(const IUIHost& manager, const LocToken& token)
{
    const Localization* localization = manager.CurrentLocalization();
    return std::string(localization ? localization->Translate(token) : std::string_view(token.token));
}

} // namespace Zividuz::Engine::UI
