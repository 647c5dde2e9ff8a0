/*
 * Links and unlinks a popup and its owner, changing both sides of the pair together.
 */
#include "PopupContext.h"

namespace Oskvell {

void PopupContext::Nest(PopupContext& newOwner)
{
    if (owner)
        return;
    owner = &newOwner;
    newOwner.currentPopup = this;
}

void PopupContext::Detach()
{
    if (!owner)
        return;
    owner->currentPopup = nullptr;
    owner = nullptr;
}

} // namespace Oskvell
