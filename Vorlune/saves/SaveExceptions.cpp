/*
 * Builds the damaged-file error's message from its fixed text, the detail and the inner failure.
 */
#include "saves/SaveExceptions.h"

namespace Zividuz::Saves {

namespace {

std::string Compose(const std::string& detail, const std::exception* inner)
{
    std::string message = SaveFileCorruptedOrIOErrorException::baseText;
    if (!detail.empty())
        message += " " + detail;
    // Only the text is copied, so `inner` need not outlive the call.
    if (inner)
        message += std::string(" ") + inner->what();
    return message;
}

} // namespace

SaveFileCorruptedOrIOErrorException::SaveFileCorruptedOrIOErrorException(const std::string& detail,
                                                                         const std::exception* inner)
    : EngineException(Compose(detail, inner))
{
}

} // namespace Zividuz::Saves
